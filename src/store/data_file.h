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
// record goes to disk can leave a golfer part old and part new, and a write that failed may
// have reached the disk in part. Every write of a record goes
//   1. into the journal first: the record number, where the bytes go, the file's length
//      before, the bytes that stood there (the old record; for an append the partial record
//      at the end, or nothing), the new bytes, the key name, and a checksum; flushed;
//   2. then into "Scores.Ran", flushed;
//   3. then the journal is cut to nothing and flushed.
// A write cut short is undone, never redone: the screen had not said the golfer was saved.
// When "Scores.Ran" is opened, a whole entry is compared with the file by content (never by
// where the file is stored, so a folder copied elsewhere is put right the same way): when the
// bytes where the write went are the old ones, the new ones or a mix of the two (a torn write),
// the old record is put back and the file cut to its old length, and the welcome screen names
// the golfer; bytes that are none of these were changed by other means and are left alone,
// with a line saying so. A torn entry means the write never began: it is thrown away, and the
// welcome screen says so. Either way the journal is then removed. A write that fails is taken
// back at once in the same way, so the golfer is simply as before; when even that fails, the
// entry stays for the next start-up. The journal is cleared before a purge, which renumbers
// the records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/large_table.h"
#include "store/file_names.h"
#include "store/golfer_record.h"

// Where the golfer file really is: "Scores.Ran" or the file its symbolic link points to.
struct DataFilePlace {
    std::string path;       // the golfer file itself
    std::string directory;  // the directory that holds it ("." for the current one)
};
// Follows "Scores.Ran" (or the given path of it) through any symbolic links to the file they
// name (which may not exist).
DataFilePlace FindDataFilePlace(const std::string& start = DataFileName);
// The path of a file of the given name beside the golfer file.
std::string BesideDataFile(const DataFilePlace& place, const char* name);

// Opens "Scores.Ran" for reading and writing, creating it empty when it does not exist.
void OpenDataFile();
// Closes "Scores.Ran" and removes an empty journal. A failed close ends the program naming the
// file, once both descriptors are let go.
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
// Every whole record of the open file at once, for a job that takes them in an order of its own
// (the purge, in key order): record n at bytes + (n - 1) * RecordLength. The file's own pages
// are mapped where the system can read them in ahead, so nothing is copied and no memory as
// large as the file is taken; elsewhere the records are read into memory of their own. Only
// reading: the file must not be written while they are held.
struct AllRecords {
    const std::uint8_t* bytes = nullptr;
    long count = 0;
    MappedFile mapped;                                                  // the file's own pages
    std::vector<std::uint8_t, LargeTableAllocator<std::uint8_t>> copy;  // or the bytes read

    AllRecords() = default;
    AllRecords(const AllRecords&) = delete;
    AllRecords& operator=(const AllRecords&) = delete;
    ~AllRecords() { Unmap(mapped); }
};
// Counted as records read, as ReadRecordBytes counts them; a failure ends the program naming
// "Scores.Ran".
void TakeAllRecords(AllRecords& records);
// The bytes of a partial record at the end of the open file (none when its length is whole).
const std::vector<std::uint8_t>& DataFileTrailingBytes();
// The welcome screen's line for a partial record at the end of the open file, naming the key
// its bytes still hold, since that golfer is not counted and not shown; "" when the length is
// whole.
std::string PartRecordNote();
// What the journal says and how it fits the golfer file.
enum class JournalVerdict {
    Unreadable,    // no whole entry: thrown away, no golfer changed
    NotBegun,      // the record is as it was: only the journal goes
    Undo,          // the record is the new one or a mix: the old one goes back
    ChangedSince,  // the record is neither: left as it is
};
struct JournalJudgement {
    JournalVerdict verdict = JournalVerdict::Unreadable;
    long recordNumber = 0;
    std::string key;  // the golfer's key name, trimmed
};
// The welcome screen's line for what the start-up did with a journal.
std::string JournalNote(const JournalJudgement& judgement);
// The line of the last opening of "Scores.Ran" that found a journal, once ("" for none).
std::string TakeJournalRecoveryNote();
// For `fairlow --check`: what the next start-up does with the journal of the data directory
// `folder`, as one line ("" when there is no entry). Reads only.
std::string DescribeRecordJournal(const std::string& folder);

// Records read from the file so far in this run, for benchmarks and tests that count reads.
long DataFileReadCount();
