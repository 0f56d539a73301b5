// The files of the purge of marked golfers, and the order that keeps the club whole.
//
//   "GolfFILT.DAT"  the new golfer file: the kept golfers as 301-byte records, in key order,
//                   then any partial record that stood at the end of the old file, unchanged
//   "DELETED.seq"   the lasting log of dropped golfers, one CR LF line each, appended to
//   "Scores.Bak"    a second name (a hard link) of the old golfer file while the new one is
//                   renamed over "Scores.Ran"; removed straight after
//
// A whole golfer file stands under "Scores.Ran" at every instant: the old one until the new one
// is whole and flushed to disk, then the new one, because rename() replaces the name in one step.
// The order of a purge:
//   1. any "GolfFILT.DAT" or "Scores.Bak" left by an interrupted run is removed (the open
//      "Scores.Ran" is whole), and "GolfFILT.DAT" is created anew, never appended to;
//   2. the kept golfers are written to it in large blocks, and it is flushed to disk;
//   3. the log lines of the dropped golfers are appended to "DELETED.seq" and flushed;
//   4. "Scores.Bak" is made a second name of the old file; "GolfFILT.DAT" is renamed over
//      "Scores.Ran" and the directory flushed; "Scores.Bak" is removed and the directory flushed.
// The log lines go to disk before the swap, so no dropped golfer is ever missing from the log.
// A crash after step 3 but before the rename is on disk leaves the marked golfers in the club,
// and the next purge logs them a second time: a repeated line, never a lost golfer.
// A failure (a full disk, a refused rename) before the rename takes back the log lines of this
// run and removes "GolfFILT.DAT", so the club and the log stand as they were.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "store/golfer_record.h"

inline constexpr const char* FilterFileName = "GolfFILT.DAT";
inline constexpr const char* BackupFileName = "Scores.Bak";
inline constexpr const char* DeletedLogName = "DELETED.seq";

// The new golfer file while it is built; records wait in memory and go out a block at a time.
struct FilterFile {
    int fd = -1;
    std::vector<std::uint8_t> pending;  // encoded records not yet written
    long records = 0;                   // records put so far; the next record number less one
};

// "DELETED.seq" while the purge runs; the lines wait in memory until the new golfer file is
// on disk, so a crash while the club is read leaves no line of a golfer still in the club.
struct DeletedLog {
    int fd = -1;
    off_t lengthBefore = 0;  // the log's length when the purge opened it
    bool written = false;    // lines of this run may be in the file
    std::string pending;     // lines not yet written
};

// Steps after which a test can end the process, as a crash or a power cut would.
enum PurgeStep : int {
    FilterFileCreated = 1,  // "GolfFILT.DAT" exists, empty
    FilterRecordsWritten,   // the kept golfers are written, not yet flushed
    FilterFileFlushed,      // "GolfFILT.DAT" is whole and on disk
    DeletedLogFlushed,      // the log lines are on disk
    BackupLinked,           // "Scores.Bak" names the old golfer file
    FilterFileRenamed,      // the new file is "Scores.Ran", the directory flushed
    BackupRemoved,          // "Scores.Bak" is gone
};
// Test seams, zero in the program: the step after which the process ends at once with
// PurgeCrashExitCode, and an error that link() is taken to give (as on a file system that has
// no hard links).
extern int PurgeCrashAfterStep;
extern int PurgeLinkError;
inline constexpr int PurgeCrashExitCode = 86;

// Removes left-overs of an interrupted purge; called with "Scores.Ran" open and whole.
void RemovePurgeLeftOvers();

void CreateFilterFile(FilterFile& file);
void PutFilterRecord(FilterFile& file, const GolferRecord& record);
// Writes what waits, then the tail bytes, flushes the file to disk and closes it. The tail is
// the partial record at the end of "Scores.Ran" (store/data_file.h): no golfer and never read,
// but the purge carries it over as every append to the golfer file does, since bytes another
// program left there are not the purge's to destroy.
void FinishFilterFile(FilterFile& file, const std::vector<std::uint8_t>& tail);

// The log line of a dropped golfer: 47 comma-separated fields and CR LF.
std::string DeletedLine(const GolferRecord& record);
void OpenDeletedLog(DeletedLog& log);
void AddDeletedLine(DeletedLog& log, const GolferRecord& record);
// Appends the waiting lines (after ending a line torn by an earlier crash) and flushes the log.
void WriteDeletedLog(DeletedLog& log);
void CloseDeletedLog(DeletedLog& log);

// Step 4 of the order above; "Scores.Ran" must be closed.
void SwapInFilterFile();

// After a failure of the purge: when "GolfFILT.DAT" was not yet renamed, takes the log back to
// its length before the purge and removes "GolfFILT.DAT" and "Scores.Bak". Closes both files.
// Never throws: the failure that brought it here is the one to report.
void UndoUnfinishedPurge(FilterFile& file, DeletedLog& log);
