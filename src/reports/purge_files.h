// The files of the purge of marked golfers, and the order that keeps the club whole.
//
//   "GolfFILT.DAT"  the new golfer file: the kept golfers as 301-byte records, in key order,
//                   then any partial record that stood at the end of the old file, unchanged
//   "DELETED.seq"   the lasting log of dropped golfers, one CR LF line each, appended to
//   "Scores.Bak"    a second name (a hard link) of the old golfer file while the new one is
//                   renamed over "Scores.Ran"; removed straight after
//   "Purge.Int"     the intent record: what the purge is about to change, so that a start-up
//                   after a crash can finish the purge or undo it
// The working files live beside the golfer file (beside the file a linked "Scores.Ran" points
// to, so the rename stays on one file system and the link stays); "DELETED.seq" stays in the
// current directory.
//
// After a crash at any instant the pair ("Scores.Ran", "DELETED.seq") is one of two states:
// the purge done (the marked golfers gone, each logged once, every line whole) or not done (the
// marked golfers there, none of this purge's lines in the log). A whole golfer file stands
// under "Scores.Ran" at every instant: the old one until the new one has replaced it with
// rename(), which swaps the name in one step. The order of a purge:
//   1. the record journal is cleared (store/data_file.h); any "GolfFILT.DAT", "Scores.Bak" or
//      "Purge.Int" left by an earlier run is removed, and "GolfFILT.DAT" is created anew;
//   2. the kept golfers are written to it in large blocks; it is flushed to disk and closed;
//   3. "DELETED.seq" is opened (created when missing) and the intent record written, flushed
//      and its directory flushed: the log's length now and after this purge's lines, and the
//      device, inode and length of the whole new file, under a checksum;
//   4. the log lines are appended in one write, flushed, and the log closed;
//   5. "Scores.Bak" is made a second name of the old file; "GolfFILT.DAT" is renamed over
//      "Scores.Ran" and the directory flushed: from here on the purge is done;
//   6. "Scores.Bak" and the intent record are removed and the directory flushed.
// At start-up a whole intent record decides (RecoverInterruptedPurge below): when "Scores.Ran" is
// the new file (its device and inode) the purge is finished (step 6); otherwise it is undone:
// the log is cut back to its length before the purge and "GolfFILT.DAT" removed, then the
// intent record. Either one can be cut short by another crash and simply runs again. A torn
// intent record means the crash came before step 4, so nothing but working files is left to
// remove. A failure while the purge runs (a full disk, a refused rename) settles the files the
// same way before the program ends.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "store/data_file.h"
#include "store/file_names.h"
#include "store/golfer_record.h"

// The paths of the purge's files for a golfer file at the given place.
struct PurgePaths {
    std::string directory;   // where the golfer file and the working files are
    std::string dataFile;    // the golfer file itself
    std::string filterFile;  // "GolfFILT.DAT" beside it
    std::string backupFile;  // "Scores.Bak" beside it
    std::string intentFile;  // "Purge.Int" beside it
};
PurgePaths PurgePathsFor(const DataFilePlace& place);

// The new golfer file while it is built; records wait in memory and go out a block at a time.
struct FilterFile {
    int fd = -1;
    std::vector<std::uint8_t> pending;  // records not yet written
    long records = 0;                   // records put so far; the next record number less one
    std::uint64_t device = 0;           // its identity, which survives the rename
    std::uint64_t inode = 0;
    std::int64_t length = 0;  // bytes written
};

// "DELETED.seq" while the purge runs; the lines wait in memory until the intent record is on
// disk, so a crash before that leaves the log untouched.
struct DeletedLog {
    int fd = -1;
    off_t lengthBefore = 0;  // the log's length when the purge opened it
    std::string joint;       // what ends a last line torn by some earlier program ("" or CR LF)
    // The digits of each distinct handicap and course rating met so far: a club has few, and
    // working them out is most of the cost of a line.
    std::unordered_map<std::uint32_t, std::string> singleDigits;
    std::string pending;  // lines not yet written
};

// What the intent record holds.
struct PurgeIntent {
    std::int64_t logLengthBefore = 0;
    std::int64_t logLengthAfter = 0;  // with this purge's lines (and the end of a torn line)
    std::uint64_t filterDevice = 0;
    std::uint64_t filterInode = 0;
    std::int64_t filterLength = 0;
};

// What a start-up found of an interrupted purge.
enum class PurgeRecovery {
    None,       // nothing, or only working files that changed nothing
    Completed,  // the new file was in: the purge was finished
    Undone,     // the old file was still in: this purge's log lines were taken back
};

// Steps after which a test can end the process, as a crash or a power cut would.
enum PurgeStep : int {
    FilterFileCreated = 1,  // "GolfFILT.DAT" exists, empty
    FilterRecordsWritten,   // the kept golfers are written, not yet flushed
    FilterFileFlushed,      // "GolfFILT.DAT" is whole and on disk
    IntentWritten,          // the intent record is on disk
    DeletedLogFlushed,      // the log lines are on disk
    BackupLinked,           // "Scores.Bak" names the old golfer file
    FilterFileRenamed,      // the new file is "Scores.Ran", the directory flushed
    PurgeSettled,           // "Scores.Bak" and the intent record are gone
};
// Test seams, zero in the program: the step after which the process ends at once with
// PurgeCrashExitCode, and an error that link() is taken to give (as on a file system that has
// no hard links).
extern int PurgeCrashAfterStep;
extern int PurgeLinkError;
inline constexpr int PurgeCrashExitCode = 86;

// Removes left-overs of an earlier run; called with "Scores.Ran" open and whole.
void RemovePurgeLeftOvers(const PurgePaths& paths);

void CreateFilterFile(const PurgePaths& paths, FilterFile& file);
// Puts one record as it stands in the golfer file (301 bytes).
void PutFilterRecord(FilterFile& file, const std::uint8_t* record);
// Writes what waits, then the tail bytes, flushes the file to disk and closes it. The tail is
// the partial record at the end of "Scores.Ran" (store/data_file.h): no golfer and never read,
// but the purge carries it over as every append to the golfer file does, since bytes another
// program left there are not the purge's to destroy.
void FinishFilterFile(FilterFile& file, const std::vector<std::uint8_t>& tail);

// The log line of a dropped golfer: 47 comma-separated fields and CR LF. A control byte inside
// a text field is written as a blank, as the printer does, so a line is always one golfer.
std::string DeletedLine(const GolferRecord& record);
void OpenDeletedLog(DeletedLog& log);
void AddDeletedLine(DeletedLog& log, const GolferRecord& record);

// Step 3: returns what the record holds.
PurgeIntent WritePurgeIntent(const PurgePaths& paths, const FilterFile& file,
                             const DeletedLog& log);
// Step 4: ends a last line torn by some earlier program first (the joint), so appended lines
// start on lines of their own.
void WriteDeletedLog(DeletedLog& log);
// Step 5; "Scores.Ran" must be closed.
void SwapInFilterFile(const PurgePaths& paths);
// Step 6.
void SettlePurge(const PurgePaths& paths);

// After a failure of the purge: closes both files, then finishes or undoes the purge as a
// start-up would (the intent is null when the log was not yet touched: the working files are
// just removed). Never throws: the failure that brought it here is the one to report; what it
// cannot do, the next start-up does.
void UndoUnfinishedPurge(const PurgePaths& paths, FilterFile& file, DeletedLog& log,
                         const PurgeIntent* intent);

// Start-up: reads the intent record, when there is one, and finishes or undoes the purge.
PurgeRecovery SettleInterruptedPurge(const PurgePaths& paths);

// Called at start-up before the golfer file is opened: puts right what an interrupted purge
// left behind. When "Scores.Ran" is missing it is restored from "Scores.Bak" (the old club, the
// marks still set), or failing that from "GolfFILT.DAT", the only golfers left in the directory.
// A whole intent record then finishes or undoes the purge; left-over working files are removed.
PurgeRecovery RecoverInterruptedPurge();
