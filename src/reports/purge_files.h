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
//      and its directory flushed: the old and the new golfer file's length and checksum, and
//      the log's length, the proof of its last line and its length and checksum after this
//      purge's lines (store/file_replacement.h);
//   4. the log lines are appended (in pieces of a megabyte), flushed, and the log closed;
//   5. "Scores.Bak" is made a second name of the old file; "GolfFILT.DAT" is renamed over
//      "Scores.Ran" and the directory flushed: from here on the purge is done;
//   6. "Scores.Bak" and the intent record are removed and the directory flushed.
// At start-up the intent record decides by the files' bytes (store/file_replacement.h): the
// purge is finished when "Scores.Ran" is the new file, undone when it is the old one, and left
// as it is, with a line on the welcome screen, when neither can be proven (a folder put
// together from different copies, a file changed by hand); a new purge is then refused until
// the secretary settles it. A torn intent record means the crash came before step 4, so
// nothing but working files is left to remove. A failure while the purge runs (a full disk, a
// refused rename) settles the files the same way before the program ends.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "store/data_file.h"
#include "store/file_names.h"
#include "store/file_replacement.h"
#include "store/golfer_record.h"

// The purge's files: those of the golfer file's replacement, beside the golfer file.
using PurgePaths = ReplacementPaths;

// The new golfer file while it is built; its records go out a chunk at a time.
struct FilterFile {
    int fd = -1;
    std::vector<std::uint8_t> pending;  // bytes not yet written (a whole new file, for an import)
    long records = 0;                   // records put so far; the next record number less one
    RunningChecksum written;            // of the bytes written so far
};

// The digits of the handicaps and course ratings met so far: a club has few distinct ones, and
// working them out is most of the cost of a line. Each value has one slot, chosen from its
// bits; a value that comes to a slot held by another takes it over.
struct SingleDigitsSlot {
    std::uint32_t bits = 0;         // the value's bits
    std::uint8_t length = 0;        // of the digits; 0 while the slot is empty
    std::array<char, 15> digits{};  // the longest digits of a float ("-.0000001234567") fit
};
inline constexpr int SingleDigitsSlotBits = 10;
struct SingleDigitsMemo {
    std::array<SingleDigitsSlot, std::size_t{1} << SingleDigitsSlotBits> slots{};
};

// "DELETED.seq" while the purge runs; the lines wait in memory until the intent record is on
// disk, so a crash before that leaves the log untouched.
struct DeletedLog {
    int fd = -1;
    off_t lengthBefore = 0;  // the log's length when the purge opened it
    std::string joint;       // what ends a last line torn by some earlier program ("" or CR LF)
    SingleDigitsMemo singleDigits;
    // The joint, then the lines not yet written: the bytes that go to the log at step 4.
    std::string pending;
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
// Puts records as they stand in the golfer file (301 bytes each), one after the other, and
// writes them at once: the purge puts a chunk of some 4,096 golfers at a time.
void PutFilterRecords(FilterFile& file, const std::vector<std::uint8_t>& records);
// Writes what waits, then the tail bytes, flushes the file to disk and closes it. The tail is
// the partial record at the end of "Scores.Ran" (store/data_file.h): no golfer and never read,
// but the purge carries it over as every append to the golfer file does, since bytes another
// program left there are not the purge's to destroy.
void FinishFilterFile(FilterFile& file, const std::vector<std::uint8_t>& tail);

// The log line of a dropped golfer: 47 comma-separated fields and CR LF. A control byte inside
// a text field is written as a blank, as the printer does, so a line is always one golfer.
std::string DeletedLine(const GolferRecord& record);
void OpenDeletedLog(DeletedLog& log);
// Makes room for about this many lines at once, so the lines of a large purge are not copied
// to ever larger blocks of fresh memory as they grow.
void ReserveDeletedLines(DeletedLog& log, long lines);
void AddDeletedLine(DeletedLog& log, const GolferRecord& record);

// Step 3: the old golfer file's proof is given, since the purge has just read it whole; the
// log is null for a replacement that writes no log lines.
void WritePurgeIntent(const PurgePaths& paths, const FileProof& oldFile, const FilterFile& file,
                      const DeletedLog* log);
// Step 4: ends a last line torn by some earlier program first (the joint), so appended lines
// start on lines of their own.
void WriteDeletedLog(DeletedLog& log);
// Step 5; "Scores.Ran" must be closed.
void SwapInFilterFile(const PurgePaths& paths);
// Step 6.
void SettlePurge(const PurgePaths& paths);

// After a failure of the purge: closes both files, then finishes or undoes the purge as a
// start-up would. Never throws: the failure that brought it here is the one to report; what it
// cannot do, the next start-up does.
void UndoUnfinishedPurge(const PurgePaths& paths, FilterFile& file, DeletedLog* log);

// Called at start-up before the golfer file is opened: finishes or undoes a purge that was cut
// short, or leaves one that cannot be proven either way (store/file_replacement.h). Returns the
// line for the welcome screen, "" when there was nothing to do.
std::string RecoverInterruptedPurge();

// The line that refuses a new purge while an earlier one is not settled, "" when there is none.
std::string PurgeRefusal();

// The golfer file replaced whole by the given bytes, all or nothing, as the purge replaces it
// and with its recovery, without touching "DELETED.seq". "Scores.Ran" must be open; it is
// closed, and the caller opens and indexes the new one (BuildKeyIndex). A replacement that is
// not settled refuses it (ProgramFailure with the line of PurgeRefusal); failures end the
// program with the files as they were.
void ReplaceGolferFile(const std::vector<std::uint8_t>& newFileBytes);
