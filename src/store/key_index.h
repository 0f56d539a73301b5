// The key-name index: every golfer's (record number, key name), sorted by key name.
//
// Golfers are found by key name, never by record number. The index is built from the file at
// start and after the purge, and grows by one entry for each golfer added; it has no fixed size.
// Positions 1..RecordCount are in use (position 0 is an unused slot, so positions read as the
// screens count them) and are in ascending key order after every build and addition.
//
// Key order: the 20-character blank-padded keys compared byte by byte as unsigned values. The
// searches compare trimmed keys, a text that is a beginning of a longer one counting as smaller.
// Both orders agree for key names without characters below the blank, as typed keys are.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "store/golfer_record.h"

struct IndexEntry {
    long recordNumber = 0;         // 1..RecordCount
    std::array<char, 20> keyName;  // blank-padded as KeyName in the record
};

extern std::vector<IndexEntry> KeyIndex;  // [1..RecordCount] in key order; [0] unused
extern long RecordCount;  // records in "Scores.Ran" = entries in use; shown by the main menu
extern long IndexPos;     // position of the golfer the last successful search loaded
// No entries, no golfer found, as the program starts (BuildKeyIndex fills the index).
void ResetKeyIndex();

// Opens the data file, reads every record once, fills and sorts the index, reports on row 18.
// RecordBuffer holds the file's last record afterwards.
void BuildKeyIndex();
// The index of the golfer file a purge has just written, made without reading it: the new file
// holds the golfers of the index positions marked kept (keptPositions[pos], pos 1..RecordCount)
// as records 1, 2, ... in index order, and lastKept is its last record. The kept entries stay
// in their order and take their new record numbers; the file is opened and only its length
// looked at, and when that does not tell the same count the index is built from the file after
// all. Reports on row 18 and leaves RecordBuffer as BuildKeyIndex does.
void IndexKeptGolfers(const std::vector<bool>& keptPositions, const RecordBytes& lastKept);
// Sorts positions 1..RecordCount. Entries with equal keys keep their order.
void SortKeyIndex();
// Adds (recordNumber, key) as position RecordCount + 1, raises RecordCount, and sorts.
void AddIndexEntry(long recordNumber, const std::array<char, 20>& keyName);
// Gives the entry at position pos a new key and moves it to its place in key order, so the
// searches know the new key at once. Returns the entry's new position; the entries between
// the old and the new place move up or down by one.
long ChangeIndexKey(long pos, const std::array<char, 20>& keyName);

// True when some key begins with the prefix: IndexPos is then the first such position and that
// golfer is read into the record. False leaves IndexPos and the record as they were.
bool FindKeyPrefix(std::string_view prefix, GolferRecord& record);
// As FindKeyPrefix, for a key equal to the given key (which carries no trailing blanks).
bool FindExactKey(std::string_view key, GolferRecord& record);
// The position of the key, or 0 when no entry has it; reads nothing and changes nothing.
long ExactKeyPosition(std::string_view key);
// Reads the golfer of index position pos into the record and makes pos the IndexPos.
void LoadIndexedRecord(long pos, GolferRecord& record);
// Writes the record under the record number of position IndexPos: a changed golfer goes back
// to the place it was read from.
void WriteIndexedRecord(const GolferRecord& record);

// The key of position pos with trailing blanks removed.
std::string IndexKey(long pos);
