// The golfer file replaced whole, all or nothing, and put right by content after a crash.
//
// The purge of marked golfers replaces "Scores.Ran" with a new file built beside it (and
// appends its dropped golfers to "DELETED.seq"); so may any other operation that rewrites the
// whole club. Before anything the secretary could lose is touched, the intent record
// "Purge.Int" is written: what proves each side of the change by its bytes, never by where the
// file happens to be stored, so a folder copied with `cp -r`, tar or rsync, or moved to another
// disk, is put right as the original would be:
//   - the old golfer file's length and checksum, and the new file's;
//   - when the log is appended to: its length before, the length and checksum of its last line
//     before (the line the new lines go after), its length after and the checksum of the new
//     lines.
// At start-up a whole intent record decides:
//   - "Scores.Ran" is the new file and the log holds the new lines: the change is completed
//     (the working files removed);
//   - "Scores.Ran" is the old file and the log is as before, or holds part or all of the new
//     lines after its proven old end: the change is undone (the log cut back to its old length);
//   - "Scores.Ran" is missing (moved away by hand): "Scores.Bak" proven to be the old file, or
//     "GolfFILT.DAT" proven to be the new one, is put back under the name first;
//   - anything else (a file changed by hand, a log from elsewhere): nothing is changed, every
//     file is kept, the welcome screen names what was found, and a new replacement is refused
//     until the secretary settles it (the guide says how).
// Without a whole intent record nothing outside the working files was touched: "GolfFILT.DAT"
// and "Scores.Bak" beside a "Scores.Ran" are removed (and the secretary told); without a
// "Scores.Ran" they are never taken as the club, since nothing proves them whole.
//
// The checksum is read in one pass over each file, only when an intent record is found. It is
// XXH3 (64 bits, libxxhash), which takes a file of a million golfers in a few hundredths of a
// second; intent records written before it came in ("FLPURGE2") carry a slower word mix of the
// program's own, which is still read, so a change cut short by a crash is settled whichever
// version wrote it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#define XXH_STATIC_LINKING_ONLY  // the running state as a plain member, not on the heap
#include <xxhash.h>

// A file's length and checksum; length -1 for a file that is not there.
struct FileProof {
    std::int64_t length = -1;
    std::uint64_t checksum = 0;
};
// The same length and checksum: the same bytes, as far as the checksum can tell.
bool SameProof(const FileProof& a, const FileProof& b);

// How a checksum is taken: XXH3 in every record written now; the word mix only to read an
// intent record of an earlier version.
enum class ChecksumKind { Xxh3, WordMix };

// A checksum taken over bytes that come in pieces (a file written block by block).
struct RunningChecksum {
    RunningChecksum() : RunningChecksum(ChecksumKind::Xxh3) {}
    explicit RunningChecksum(ChecksumKind how);

    ChecksumKind kind;
    XXH3_state_t state;       // Xxh3
    std::uint64_t hash = 0;   // WordMix: the words so far
    std::uint64_t carry = 0;  // WordMix: bytes of a word not yet whole
    unsigned carried = 0;     // WordMix: how many
    std::int64_t length = 0;  // bytes taken so far
};
void AddToChecksum(RunningChecksum& sum, const void* bytes, std::size_t length);
FileProof ProofOf(const RunningChecksum& sum);
FileProof ProofOfBytes(const void* bytes, std::size_t length,
                       ChecksumKind kind = ChecksumKind::Xxh3);
// Reads the file once: 0 (proof.length -1 when it is not there) or the errno of the failure.
int ProveFile(const std::string& path, FileProof& proof, ChecksumKind kind = ChecksumKind::Xxh3);

// Where the files of a replacement are: the golfer file (followed through a symbolic link) and
// the working files beside it; the log in the data directory itself.
struct ReplacementPaths {
    std::string folder;      // the data directory
    std::string directory;   // the folder that holds the golfer file
    std::string dataFile;    // the golfer file itself
    std::string filterFile;  // "GolfFILT.DAT" beside it
    std::string backupFile;  // "Scores.Bak" beside it
    std::string intentFile;  // "Purge.Int" beside it
    std::string logFile;     // "DELETED.seq" in the data directory
};
// For the data directory `folder` ("." for the current one).
ReplacementPaths ReplacementPathsIn(const std::string& folder);

// What the intent record holds.
struct ReplacementIntent {
    ChecksumKind checksums = ChecksumKind::Xxh3;  // how its proofs were taken
    FileProof oldFile;
    FileProof newFile;
    bool logTouched = false;  // false: the log is not part of this change
    std::int64_t logLengthBefore = 0;
    FileProof lastOldLine;  // the log's last line before the change (length 0 for an empty log)
    std::int64_t logLengthAfter = 0;
    std::uint64_t newLinesChecksum = 0;  // of the log's bytes from logLengthBefore to after
};
// The log's part of an intent: its length now and the proof of its last line, read from the
// open log; the new lines are added by the caller.
void ProveLogBefore(int logFd, std::int64_t length, ReplacementIntent& intent);

// Writes the intent record (it must not exist), flushes it and the directories that hold it
// and the log. Failures end the program naming "Purge.Int".
void WriteReplacementIntent(const ReplacementPaths& paths, const ReplacementIntent& intent);

// What a start-up will do with the files an interrupted replacement left.
enum class ReplacementVerdict {
    Nothing,      // no working file
    LeftOvers,    // no whole intent record: the working files go, "Scores.Ran" stays
    Complete,     // the new file is in: finish
    Undo,         // the old file is in: take the log back
    Unsettled,    // neither can be proven: change nothing
    ClubMissing,  // no "Scores.Ran" and nothing proven to take its place: do not start
};
struct ReplacementFinding {
    ReplacementVerdict verdict = ReplacementVerdict::Nothing;
    std::string adoptFrom;  // Complete, Undo: the working file that becomes "Scores.Ran" first
    std::string found;      // Unsettled, ClubMissing: what was found, for the secretary
    bool filterFileLeft = false;
    bool backupFileLeft = false;
    bool intentLeft = false;
    ReplacementIntent intent;  // Complete, Undo
};
// Reads the files and changes nothing (the check calls it too). Failures to read end the
// program naming the file.
ReplacementFinding JudgeInterruptedReplacement(const ReplacementPaths& paths);

// Start-up: acts on the finding. Returns the line for the welcome screen ("" for none); a
// ClubMissing finding ends the program with one line naming the files, before anything changed.
std::string SettleInterruptedReplacement(const ReplacementPaths& paths);

// The lines `fairlow --check` gives for the working files: what start-up will do with each.
void DescribeReplacementFiles(const ReplacementPaths& paths, std::vector<std::string>& findings);

// The line on the welcome screen for an unsettled replacement, and the one line by which a new
// one is refused while it stands ("" when there is none).
std::string UnsettledReplacementLine(const ReplacementPaths& paths);
