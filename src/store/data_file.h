// "Scores.Ran": the golfer data file, fixed 301-byte records numbered from 1, no header.
//
// Record n occupies bytes 301 (n - 1) to 301 n - 1. The record count is the file length divided
// by 301, rounded down: a trailing part of a record (left by some other program) is not counted
// and never read as a record. Every write is the whole record at its offset, flushed to disk
// before the call returns. An append goes where that trailing part stood, and the trailing
// bytes are written again after the new record in the same write, so they are never lost. An
// append that fails part way (a full disk) is cut back, so no torn record is ever left behind.
// Failures end the program (platform/failure.h), naming the error and "Scores.Ran".
//
// "Scores.Ran" may be a symbolic link: the file it points to is the golfer file, and every
// working file (the journal below, the purge's files) lives beside that file, so a rename
// never crosses file systems and the link itself stays as the secretary made it.
//
// The journal "Scores.Jnl": records are not aligned to disk pages, so a power cut while a
// record written over an old one goes to disk can leave a golfer part old and part new. Such a
// write (a golfer rewritten in place, or an append over a trailing partial record) goes
//   1. into the journal first: the record number, where the bytes go, the bytes, the key name,
//      the golfer file's device, inode and length, and a checksum; flushed;
//   2. then into "Scores.Ran", flushed;
//   3. then the journal is cut to nothing and flushed.
// When "Scores.Ran" is opened, a journal entry that is whole (its checksum holds) and matches
// the file (same device and inode, a length the write could have left) is written again, so
// the golfer is the new one whatever the cut tore; an entry that is torn or belongs to another
// file is discarded. Either way the journal is then removed. A write that fails after step 1
// leaves its entry for the next start-up (the golfer ends whole, as written); an append that
// fails is cut back as above and its entry cleared. The journal is cleared before a purge,
// which renumbers the records. Appends at a whole length need no journal: a torn one is cut
// back, or is a partial record never counted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/file_names.h"
#include "store/golfer_record.h"

// Where the golfer file really is: "Scores.Ran" or the file its symbolic link points to.
struct DataFilePlace {
    std::string path;       // the golfer file itself
    std::string directory;  // the directory that holds it ("." for the current one)
};
// Follows "Scores.Ran" through any symbolic links to the file they name (which may not exist).
DataFilePlace FindDataFilePlace();
// The path of a file of the given name beside the golfer file.
std::string BesideDataFile(const DataFilePlace& place, const char* name);

// Opens "Scores.Ran" for reading and writing, creating it empty when it does not exist.
void OpenDataFile();
// Closes "Scores.Ran" and removes an empty journal.
void CloseDataFile();
// Empties the journal and flushes it; a purge calls this before it renumbers the records.
void ClearRecordJournal();
// Whole records in the file.
long DataFileRecordCount();
// Reads record n (1..count) into the record.
void ReadRecord(long n, GolferRecord& record);
// Writes the record as record n (1..count + 1; count + 1 appends) and flushes it to disk.
void WriteRecord(long n, const GolferRecord& record);
// Reads records first..first + count - 1 as raw bytes in one read (for building the index).
void ReadRecordBytes(long first, long count, std::vector<std::uint8_t>& bytes);
// The same into memory of the caller's with room for count records.
void ReadRecordBytes(long first, long count, std::uint8_t* bytes);
// The bytes of a partial record at the end of the open file (none when its length is whole).
const std::vector<std::uint8_t>& DataFileTrailingBytes();
// Records read from the file so far in this run, for benchmarks and tests that count reads.
long DataFileReadCount();
