/*
 * Settles a replacement of the golfer file that was cut short, by comparing what lies on disk with
 * an intent record written before the log was touched. JudgeInterruptedReplacement is the shared
 * step: it sees which names exist, reads the record, proves the golfer file and the log by length
 * and checksum, and gives a verdict without changing anything. SettleInterruptedReplacement acts
 * on that verdict, while DescribeReplacementFiles puts the same verdict into words. On the writing
 * side, ProveLogBefore fills the log's part of the intent, and WriteReplacementIntent must have
 * returned before the log is written to. Proofs are taken with the kind of checksum that the
 * record's magic names.
 */
#include "store/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/failure.h"
#include "platform/file_io.h"
#include "store/data_file.h"
#include "store/file_names.h"

namespace {

constexpr const char* CurrentDirectoryName = "current directory";

// Files are read for their proof in pieces of this size.
constexpr std::size_t ProofPieceBytes = 1 << 20;
// The last line of the log is looked for this far back from its end.
constexpr std::size_t MostLastLineBytes = 4096;

// ---- The word mix of the intent records of earlier versions ("FLPURGE2"), kept to settle a
// change one of them left: FNV-1a over 64-bit words, the last word padded and the length mixed
// in. Each word waits on the one before, which held a million golfers' purge to the speed of one
// multiplication per 8 bytes; XXH3 (file_replacement.h) takes every record written now.

constexpr std::uint64_t ChecksumPrime = 1099511628211ULL;

// The 64-bit offset basis of FNV-1a, the hash before the first word is mixed in.
constexpr std::uint64_t WordMixStart = 14695981039346656037ULL;

// A multiplication carries bits upwards only, so the high half of a word would not reach the low
// bits of the hash; the shift folds it back down. Changing any step here makes the records with
// the older magic unprovable.
void MixWord(std::uint64_t& hash, std::uint64_t word) {
    hash ^= word;
    hash *= ChecksumPrime;
    hash ^= hash >> 29;
}

// Collects single bytes until they fill a word, the first byte lowest: 0x11 then 0x22 leave carry
// 0x2211 and carried 2. On a little-endian machine the eighth byte completes the same word that
// AddToWordMix would have copied in one go.
void TakeByte(RunningChecksum& sum, std::uint8_t byte) {
    sum.carry |= static_cast<std::uint64_t>(byte) << (8 * sum.carried);
    if (++sum.carried == 8) {
        MixWord(sum.hash, sum.carry);
        sum.carry = 0;
        sum.carried = 0;
    }
}

// ---- The intent record, in the machine's own byte order (it never leaves this machine):
//   0 magic "FLPURGE3" (its proofs XXH3), or "FLPURGE2" (the word mix) from an earlier version
//   8 old file length       16 old file checksum     24 new file length     32 new checksum
//   40 log touched (0/1)    48 log length before     56 last old line length
//   64 its checksum         72 log length after      80 checksum of the new lines
//   88 FNV-1a checksum of bytes 0 to 87
constexpr char IntentMagic[8] = {'F', 'L', 'P', 'U', 'R', 'G', 'E', '3'};
// Still accepted by DecodeIntent, though EncodeIntent no longer writes it.
constexpr char WordMixIntentMagic[8] = {'F', 'L', 'P', 'U', 'R', 'G', 'E', '2'};
// The bytes that the record's own checksum covers; with the 8 bytes of that checksum behind them a
// whole record is 96 bytes.
constexpr std::size_t IntentBody = 88;
using IntentBytes = std::array<std::uint8_t, IntentBody + 8>;

// The width written is that of T, so a value must have the type that DecodeIntent takes at the
// same offset. Nothing checks that the value ends within the record.
template <typename T>
void Put(IntentBytes& to, std::size_t at, const T& value) {
    std::memcpy(to.data() + at, &value, sizeof value);
}

template <typename T>
T Take(const IntentBytes& from, std::size_t at) {
    // Copied rather than read through a cast pointer, as a byte array promises no alignment for T.
    T value{};
    std::memcpy(&value, from.data() + at, sizeof value);
    return value;
}

// The magic written stands for XXH3 whatever intent.checksums says, so the proofs in the intent
// must have been taken with that kind. The array starts zeroed, which keeps the record the same
// for the same intent.
IntentBytes EncodeIntent(const ReplacementIntent& intent) {
    IntentBytes bytes{};
    std::memcpy(bytes.data(), IntentMagic, sizeof IntentMagic);
    Put(bytes, 8, intent.oldFile.length);
    Put(bytes, 16, intent.oldFile.checksum);
    Put(bytes, 24, intent.newFile.length);
    Put(bytes, 32, intent.newFile.checksum);
    // Widened to 64 bits to fill its 8-byte field, as DecodeIntent takes it back in that width.
    Put(bytes, 40, static_cast<std::int64_t>(intent.logTouched ? 1 : 0));
    Put(bytes, 48, intent.logLengthBefore);
    Put(bytes, 56, intent.lastOldLine.length);
    Put(bytes, 64, intent.lastOldLine.checksum);
    Put(bytes, 72, intent.logLengthAfter);
    Put(bytes, 80, intent.newLinesChecksum);
    // Comes last, since it covers the magic and the fields put in above.
    Put(bytes, IntentBody, ContentChecksum(bytes.data(), IntentBody));
    return bytes;
}

// False for a record torn by a crash while it was written, or no record of this kind at all.
bool DecodeIntent(const IntentBytes& bytes, ReplacementIntent& intent) {
    const bool xxh3 = std::memcmp(bytes.data(), IntentMagic, sizeof IntentMagic) == 0;
    const bool wordMix =
        std::memcmp(bytes.data(), WordMixIntentMagic, sizeof WordMixIntentMagic) == 0;
    // Both magics share one layout and one closing checksum, so one test serves the two. The
    // intent is left as it was when this fails; no field is taken from a doubtful record.
    if ((!xxh3 && !wordMix) ||
        Take<std::uint64_t>(bytes, IntentBody) != ContentChecksum(bytes.data(), IntentBody))
        return false;
    // The kind goes with the intent from here on: the golfer files and the log must be summed the
    // same way as when the record was made, or no proof would match.
    intent.checksums = xxh3 ? ChecksumKind::Xxh3 : ChecksumKind::WordMix;
    intent.oldFile = {Take<std::int64_t>(bytes, 8), Take<std::uint64_t>(bytes, 16)};
    intent.newFile = {Take<std::int64_t>(bytes, 24), Take<std::uint64_t>(bytes, 32)};
    intent.logTouched = Take<std::int64_t>(bytes, 40) != 0;
    intent.logLengthBefore = Take<std::int64_t>(bytes, 48);
    intent.lastOldLine = {Take<std::int64_t>(bytes, 56), Take<std::uint64_t>(bytes, 64)};
    intent.logLengthAfter = Take<std::int64_t>(bytes, 72);
    intent.newLinesChecksum = Take<std::uint64_t>(bytes, 80);
    return true;
}

// False when the record is not whole.
bool ReadIntent(const ReplacementPaths& paths, ReplacementIntent& intent) {
    int fd = OpenFile(paths.intentFile.c_str(), O_RDONLY, 0, PurgeIntentName);
    IntentBytes bytes{};
    bool whole = false;
    try {
        // A record of any length but 96 bytes is refused before reading, so one cut short gives
        // false here and not a read failure.
        whole = FileLength(fd, PurgeIntentName) == static_cast<off_t>(bytes.size());
        if (whole)
            PreadAll(fd, bytes.data(), bytes.size(), 0, PurgeIntentName);
    } catch (const ProgramFailure&) {
        TryClose(fd);
        throw;
    }
    CloseFile(fd, PurgeIntentName);
    return whole && DecodeIntent(bytes, intent);
}

// A name made, renamed or removed is on disk only once its directory is flushed.
void FlushDirectory(const std::string& directory) {
    SyncDirectory(directory.c_str(), directory == "." ? CurrentDirectoryName : directory);
}

// ---- The log as the intent record knows it ----

struct LogState {
    bool oldEndProven = false;  // its first logLengthBefore bytes end with the proven last line
    // Stays -1 when the change did not touch the log, and is 0 for a log that does not exist.
    std::int64_t length = -1;
    bool asAfter = false;    // it holds exactly the new lines after that end
    bool upToAfter = false;  // its old end proven and no longer than after the change
};

// The checksum of the log's bytes from `from` to `to`, read in pieces; false when it is shorter.
bool ChecksumOfRange(int fd, std::int64_t from, std::int64_t to, ChecksumKind kind,
                     FileProof& proof) {
    RunningChecksum sum(kind);
    // An empty range gives an empty buffer and no pass of the loop below; the result is then the
    // proof of zero bytes, which is what ProveLogBefore records for an empty log.
    std::vector<std::uint8_t> piece(std::min<std::size_t>(
        ProofPieceBytes, static_cast<std::size_t>(std::max<std::int64_t>(to - from, 0))));
    for (std::int64_t at = from; at < to;) {
        const std::size_t length =
            std::min<std::size_t>(piece.size(), static_cast<std::size_t>(to - at));
        PreadAll(fd, piece.data(), length, at, DeletedLogName);
        AddToChecksum(sum, piece.data(), length);
        at += static_cast<std::int64_t>(length);
    }
    proof = ProofOf(sum);
    return true;
}

// Compares the log with the lengths in the intent. Say it held 100 bytes before with a last line
// of 20, and 160 after: bytes 80 to 100 must match the old last line, and at length 160 bytes 100
// to 160 must match the new lines. At 130 bytes the new lines are partly written, so only
// upToAfter holds. At 60 the old end is gone, and at 200 something else was appended; neither
// upToAfter nor asAfter holds then.
LogState JudgeLog(const ReplacementPaths& paths, const ReplacementIntent& intent) {
    LogState state;
    // An import leaves the log alone, so the log must not stand in the way of either verdict.
    if (!intent.logTouched) {
        state.oldEndProven = state.asAfter = state.upToAfter = true;
        return state;
    }
    if (!NameExists(paths.logFile.c_str(), DeletedLogName)) {
        // A log the change created and had not yet written to: as before.
        state.oldEndProven = intent.logLengthBefore == 0;
        state.length = 0;
    } else {
        int fd = OpenFile(paths.logFile.c_str(), O_RDONLY, 0, DeletedLogName);
        try {
            state.length = FileLength(fd, DeletedLogName);
            // A log shorter than before cannot contain the old end, and the range read below would
            // run past its end.
            if (state.length >= intent.logLengthBefore) {
                FileProof line;
                ChecksumOfRange(fd, intent.logLengthBefore - intent.lastOldLine.length,
                                intent.logLengthBefore, intent.checksums, line);
                state.oldEndProven = SameProof(line, intent.lastOldLine);
            }
            if (state.oldEndProven && state.length == intent.logLengthAfter) {
                FileProof lines;
                ChecksumOfRange(fd, intent.logLengthBefore, intent.logLengthAfter, intent.checksums,
                                lines);
                // The checksum alone is enough, as the test above has already fixed the length of
                // the range.
                state.asAfter = lines.checksum == intent.newLinesChecksum;
            }
        } catch (const ProgramFailure&) {
            TryClose(fd);
            throw;
        }
        CloseFile(fd, DeletedLogName);
    }
    state.upToAfter = state.oldEndProven && state.length <= intent.logLengthAfter;
    return state;
}

// A read error is thrown and not handed on as a proof that differs, because JudgeByIntent would
// otherwise take an unreadable file for a changed one and choose its verdict by that.
FileProof ProofOrFail(const std::string& path, const char* name, ChecksumKind kind) {
    FileProof proof;
    if (const int error = ProveFile(path, proof, kind))
        FailWithErrno(error, name);
    return proof;
}

// "Scores.Bak", "GolfFILT.DAT", or both, as the secretary finds them.
std::string LeftNames(const ReplacementFinding& finding) {
    if (finding.backupFileLeft && finding.filterFileLeft)
        return std::string(BackupFileName) + " and " + FilterFileName;
    return finding.backupFileLeft ? BackupFileName : FilterFileName;
}

// Keeps the flags of what was found and adds the sentence that SettleInterruptedReplacement throws
// and DescribeReplacementFiles lists. With no working file left, the sentence names the intent
// record instead.
ReplacementFinding Missing(ReplacementFinding finding) {
    finding.verdict = ReplacementVerdict::ClubMissing;
    const std::string left = finding.backupFileLeft || finding.filterFileLeft
                                 ? LeftNames(finding) + " cannot be proven whole"
                                 : std::string(PurgeIntentName) + " cannot be settled";
    finding.found = std::string(DataFileName) + " is missing and " + left +
                    "; Fairlow does not start (see the guide)";
    return finding;
}

// The verdict for a state that matches neither end of the change; SettleInterruptedReplacement
// removes and renames nothing for it, so the files stay for someone to look at.
ReplacementFinding Unsettled(ReplacementFinding finding, const std::string& found) {
    finding.verdict = ReplacementVerdict::Unsettled;
    finding.found = found;
    return finding;
}

ReplacementFinding JudgeByIntent(const ReplacementPaths& paths, ReplacementFinding finding,
                                 bool dataThere) {
    // Refers into the finding that is returned, so the decoded record travels with the verdict and
    // CutLogBack later gets its length from there.
    ReplacementIntent& intent = finding.intent;
    if (!ReadIntent(paths, intent)) {
        // Torn while it was written: the log was not yet touched nor the new file renamed in,
        // which "GolfFILT.DAT" still under its own name shows.
        if (dataThere && finding.filterFileLeft) {
            finding.verdict = ReplacementVerdict::LeftOvers;
            return finding;
        }
        if (!dataThere)
            return Missing(finding);
        return Unsettled(finding, std::string(PurgeIntentName) + " cannot be read");
    }
    const LogState log = JudgeLog(paths, intent);
    if (dataThere) {
        const FileProof data = ProofOrFail(paths.dataFile, DataFileName, intent.checksums);
        // The order of the tests matters. Complete needs the new golfer file and all the new
        // lines; it is asked first, so a change whose old and new files are equal counts as
        // complete once its log is. The old golfer file with a log anywhere between its two
        // lengths is undone, even if all the new lines are already in it, since the new file did
        // not get its name.
        if (SameProof(data, intent.newFile) && log.asAfter) {
            finding.verdict = ReplacementVerdict::Complete;
        } else if (SameProof(data, intent.oldFile) && log.upToAfter) {
            finding.verdict = ReplacementVerdict::Undo;
        } else if (SameProof(data, intent.newFile)) {
            return Unsettled(finding, std::string(DeletedLogName) + " is not the log it left");
        } else if (SameProof(data, intent.oldFile)) {
            return Unsettled(finding,
                             std::string(DeletedLogName) + " is not the log it started from");
        } else {
            return Unsettled(
                finding, std::string(DataFileName) + " is neither the club before nor after it");
        }
        return finding;
    }
    // Without a golfer file the old one is tried first. A finished log also satisfies upToAfter,
    // so when both working files are whole the change is undone, and the new file is adopted only
    // if the old one is absent or does not match.
    if (finding.backupFileLeft && log.upToAfter &&
        SameProof(ProofOrFail(paths.backupFile, BackupFileName, intent.checksums),
                  intent.oldFile)) {
        finding.verdict = ReplacementVerdict::Undo;
        finding.adoptFrom = paths.backupFile;
        return finding;
    }
    // The new golfer file may be adopted only with the full set of new lines in the log; otherwise
    // golfers would be dropped with no line telling of them.
    if (finding.filterFileLeft && log.asAfter &&
        SameProof(ProofOrFail(paths.filterFile, FilterFileName, intent.checksums),
                  intent.newFile)) {
        finding.verdict = ReplacementVerdict::Complete;
        finding.adoptFrom = paths.filterFile;
        return finding;
    }
    return Missing(finding);
}

// Takes the change's lines out of the log again.
void CutLogBack(const ReplacementPaths& paths, const ReplacementIntent& intent) {
    // A log that the change had not yet created has nothing to take out.
    if (!intent.logTouched || !NameExists(paths.logFile.c_str(), DeletedLogName))
        return;
    int fd = OpenFile(paths.logFile.c_str(), O_WRONLY, 0, DeletedLogName);
    try {
        // Cuts only a log that is longer than before. This makes a second run after a crash
        // harmless, and a shorter log is not stretched, as truncating to a greater length would
        // fill it with zero bytes.
        if (FileLength(fd, DeletedLogName) > intent.logLengthBefore) {
            TruncateFile(fd, intent.logLengthBefore, DeletedLogName);
            SyncFile(fd, DeletedLogName);
        }
    } catch (const ProgramFailure&) {
        TryClose(fd);
        throw;
    }
    CloseFile(fd, DeletedLogName);
}

// Called once the golfer file stands under its own name. One or both of the working names may be
// gone already, for instance after a rename that adopted one. The first flush puts their removal
// on disk before the intent record is touched.
void RemoveWorkingFiles(const ReplacementPaths& paths) {
    RemoveName(paths.filterFile.c_str(), FilterFileName);
    RemoveName(paths.backupFile.c_str(), BackupFileName);
    FlushDirectory(paths.directory);
    // The intent record goes last, so a crash before this leaves it to decide all again.
    RemoveName(paths.intentFile.c_str(), PurgeIntentName);
    FlushDirectory(paths.directory);
}

// Files beside a linked golfer file are named by the full path of their folder.
std::string PrefixOf(const ReplacementPaths& paths) {
    if (paths.directory == paths.folder)
        return "";
    // The error code form does not throw; if the path cannot be resolved, the directory is named
    // as it was given.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::canonical(paths.directory, error);
    return (error ? paths.directory : folder.string()) + "/";
}

}  // namespace

bool SameProof(const FileProof& a, const FileProof& b) {
    return a.length == b.length && a.checksum == b.checksum;
}

// XXH3 needs its state reset before the first update, while the word mix needs only its starting
// hash. The kind cannot change afterwards without spoiling the sum.
RunningChecksum::RunningChecksum(ChecksumKind how) : kind(how), state{} {
    if (kind == ChecksumKind::Xxh3)
        XXH3_64bits_reset(&state);
    else
        hash = WordMixStart;
}

namespace {

// Makes the result independent of how the bytes are cut into pieces. After a piece of 5 bytes, a
// piece of 12 first gives 3 to fill the waiting word, then 8 as one whole word, and leaves 1
// waiting for the next call.
void AddToWordMix(RunningChecksum& sum, const std::uint8_t* from, std::size_t length) {
    while (length > 0 && sum.carried != 0) {
        TakeByte(sum, *from++);
        --length;
    }
    for (; length >= 8; length -= 8, from += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, from, 8);
        MixWord(sum.hash, word);
    }
    while (length > 0) {
        TakeByte(sum, *from++);
        --length;
    }
}

// Finishes on a copy of the hash, so the sum itself can go on. At most 7 bytes wait, which leaves
// the top byte of the word free for their count: 3 waiting bytes fill bits 0 to 23 and the 3 goes
// in from bit 56. That and the length tell a file from the same file with zero bytes added.
std::uint64_t WordMixOf(const RunningChecksum& sum) {
    std::uint64_t hash = sum.hash;
    if (sum.carried != 0)
        MixWord(hash, sum.carry ^ (static_cast<std::uint64_t>(sum.carried) << 56));
    MixWord(hash, static_cast<std::uint64_t>(sum.length));
    return hash;
}

}  // namespace

void AddToChecksum(RunningChecksum& sum, const void* bytes, std::size_t length) {
    sum.length += static_cast<std::int64_t>(length);
    if (sum.kind == ChecksumKind::Xxh3) {
        // An empty vector may give a null pointer, which is thus kept from XXH3.
        if (length > 0)
            XXH3_64bits_update(&sum.state, bytes, length);
        return;
    }
    AddToWordMix(sum, static_cast<const std::uint8_t*>(bytes), length);
}

FileProof ProofOf(const RunningChecksum& sum) {
    const std::uint64_t checksum =
        sum.kind == ChecksumKind::Xxh3 ? XXH3_64bits_digest(&sum.state) : WordMixOf(sum);
    return {sum.length, checksum};
}

FileProof ProofOfBytes(const void* bytes, std::size_t length, ChecksumKind kind) {
    RunningChecksum sum(kind);
    AddToChecksum(sum, bytes, length);
    return ProofOf(sum);
}

// Returns an errno value, or 0. Zero does not mean that a file was read: a missing name or
// something other than a plain file also gives 0, with the proof left empty. The proof is filled
// only after every read and the close succeeded.
int ProveFile(const std::string& path, FileProof& proof, ChecksumKind kind) {
    proof = {};
    int fd = -1;
    // Without blocking: a pipe or a device under the name proves nothing and is not waited for.
    if (const int error = TryOpen(path.c_str(), O_RDONLY | O_NONBLOCK, 0, fd))
        return error == ENOENT || error == ENXIO ? 0 : error;
    // The kind is asked of the open descriptor and not of the path, so it is surely that of the
    // file read below. The size found here also bounds the reading; bytes appended meanwhile are
    // not summed.
    struct stat info {};
    int error = TryFstat(fd, info);
    if (error == 0 && !S_ISREG(info.st_mode)) {
        TryClose(fd);
        return 0;
    }
    RunningChecksum sum(kind);
    if (error == 0) {
        std::vector<std::uint8_t> piece(
            std::min<std::size_t>(ProofPieceBytes, static_cast<std::size_t>(info.st_size)));
        for (off_t at = 0; error == 0 && at < info.st_size;) {
            const std::size_t length =
                std::min<std::size_t>(piece.size(), static_cast<std::size_t>(info.st_size - at));
            error = TryPreadAll(fd, piece.data(), length, at);
            AddToChecksum(sum, piece.data(), length);
            at += static_cast<off_t>(length);
        }
    }
    const int closeError = TryClose(fd);
    if (error == 0)
        error = closeError;
    if (error == 0)
        proof = ProofOf(sum);
    return error;
}

// The golfer file may be reached through a link into another directory. Its working files go
// beside the real file, so that a rename stays within one directory, while the log stays in the
// folder given. Hence directory and folder can differ, and both matter when names are flushed.
ReplacementPaths ReplacementPathsIn(const std::string& folder) {
    const bool here = folder == ".";
    const std::string start = here ? DataFileName : folder + "/" + DataFileName;
    const DataFilePlace place = FindDataFilePlace(start);
    ReplacementPaths paths;
    paths.folder = folder;
    paths.directory = place.directory;
    paths.dataFile = place.path;
    paths.filterFile = BesideDataFile(place, FilterFileName);
    paths.backupFile = BesideDataFile(place, BackupFileName);
    paths.intentFile = BesideDataFile(place, PurgeIntentName);
    paths.logFile = here ? DeletedLogName : folder + "/" + DeletedLogName;
    return paths;
}

// Sets the length after equal to the length before, so the caller must raise logLengthAfter and
// fill newLinesChecksum once the new lines are known. For a log ending "A\r\nB\r\n" the search
// starts at the last byte, stops behind the "\n" of the first line and proves "B\r\n". A last line
// longer than the 4096 bytes read is proven by those bytes alone, and an empty log by zero bytes.
void ProveLogBefore(int logFd, std::int64_t length, ReplacementIntent& intent) {
    intent.logTouched = true;
    intent.logLengthBefore = length;
    intent.logLengthAfter = length;
    const std::int64_t from =
        std::max<std::int64_t>(0, length - static_cast<std::int64_t>(MostLastLineBytes));
    std::vector<std::uint8_t> end(static_cast<std::size_t>(length - from));
    PreadAll(logFd, end.data(), end.size(), from, DeletedLogName);
    // The line runs from after the line end before its own last byte.
    std::size_t start = end.size() <= 1 ? 0 : end.size() - 1;
    while (start > 0 && end[start - 1] != '\n')
        --start;
    intent.lastOldLine = ProofOfBytes(end.data() + start, end.size() - start);
}

void WriteReplacementIntent(const ReplacementPaths& paths, const ReplacementIntent& intent) {
    const IntentBytes bytes = EncodeIntent(intent);
    // O_EXCL makes this fail when a record is already there, so an unsettled change is not
    // overwritten by a new one.
    int fd = OpenFile(paths.intentFile.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644, PurgeIntentName);
    try {
        WriteAll(fd, bytes.data(), bytes.size(), PurgeIntentName);
        SyncFile(fd, PurgeIntentName);
    } catch (const ProgramFailure&) {
        TryClose(fd);
        throw;
    }
    CloseFile(fd, PurgeIntentName);
    // The intent's name, and the log's if the change created it, must be on disk before the
    // log is touched.
    FlushDirectory(paths.directory);
    // The log's name stands in the folder, which is another directory when the golfer file is
    // linked.
    if (paths.directory != paths.folder)
        FlushDirectory(paths.folder);
}

ReplacementFinding JudgeInterruptedReplacement(const ReplacementPaths& paths) {
    ReplacementFinding finding;
    finding.filterFileLeft = NameExists(paths.filterFile.c_str(), FilterFileName);
    finding.backupFileLeft = NameExists(paths.backupFile.c_str(), BackupFileName);
    finding.intentLeft = NameExists(paths.intentFile.c_str(), PurgeIntentName);
    const bool dataThere = NameExists(paths.dataFile.c_str(), DataFileName);
    // The record decides alone when there is one; the rules below apply to working files without
    // it.
    if (finding.intentLeft)
        return JudgeByIntent(paths, finding, dataThere);
    // Returned untouched even if the golfer file is missing too, as nothing here points to a
    // replacement.
    if (!finding.filterFileLeft && !finding.backupFileLeft)
        return finding;
    // With no record there is no proof to hold a leftover file against, so none is adopted however
    // whole it may look.
    if (!dataThere)
        return Missing(finding);
    finding.verdict = ReplacementVerdict::LeftOvers;
    return finding;
}

// Returns the line to show, empty when there was nothing to settle, and throws when the golfer
// file is missing and cannot be put back. An unsettled change gives a line but no exception and
// leaves all files as they are.
std::string SettleInterruptedReplacement(const ReplacementPaths& paths) {
    const ReplacementFinding finding = JudgeInterruptedReplacement(paths);
    switch (finding.verdict) {
        case ReplacementVerdict::Nothing:
            return "";
        case ReplacementVerdict::ClubMissing:
            throw ProgramFailure(finding.found);
        case ReplacementVerdict::Unsettled:
            return "Deletion not settled: " + finding.found;
        case ReplacementVerdict::LeftOvers:
            RemoveWorkingFiles(paths);
            // The new golfer file or a torn record shows a change that stopped early; the old
            // file's second name alone is what remains of a finished one.
            if (finding.filterFileLeft || finding.intentLeft)
                return "A deletion of marked records did not finish; no golfer was deleted";
            return std::string(BackupFileName) + ", left by an earlier deletion, was removed";
        case ReplacementVerdict::Complete:
        case ReplacementVerdict::Undo:
            break;
    }
    // The golfer file comes first, on disk before anything else is changed. A crash after the
    // rename finds it equal to the old or the new proof in the record, so the next run reaches the
    // same verdict through the branch for a golfer file that is there.
    if (!finding.adoptFrom.empty()) {
        RenameFile(finding.adoptFrom.c_str(), paths.dataFile.c_str(), DataFileName);
        FlushDirectory(paths.directory);
    }
    if (finding.verdict == ReplacementVerdict::Undo)
        CutLogBack(paths, finding.intent);
    RemoveWorkingFiles(paths);
    const bool complete = finding.verdict == ReplacementVerdict::Complete;
    // Only the purge appends to the log; a replacement that leaves it alone is an import.
    const bool deletion = finding.intent.logTouched;
    if (!finding.adoptFrom.empty()) {
        return std::string(DataFileName) + " was put back from " +
               (complete ? FilterFileName : BackupFileName) + "; the " +
               (deletion ? "deletion" : "import") + " was " + (complete ? "completed" : "undone");
    }
    const std::string what =
        deletion ? "An interrupted deletion of marked records" : "An interrupted import of golfers";
    return what + (complete ? " was completed" : " was undone");
}

// Judges afresh and only adds lines to findings, so it can be called without settling anything; a
// file that cannot be read still throws from the judging. Its lines foretell what
// SettleInterruptedReplacement does with each verdict, so a change to one needs the same change in
// the other.
void DescribeReplacementFiles(const ReplacementPaths& paths, std::vector<std::string>& findings) {
    const ReplacementFinding finding = JudgeInterruptedReplacement(paths);
    const std::string prefix = PrefixOf(paths);
    const auto line = [&](const char* name, const std::string& text) {
        findings.push_back(prefix + name + ": " + text);
    };
    const char* const removes = "Fairlow removes it at its next start";
    switch (finding.verdict) {
        case ReplacementVerdict::Nothing:
            return;
        case ReplacementVerdict::ClubMissing:
            // Goes without the prefix, as the sentence names its files itself.
            findings.push_back(finding.found);
            return;
        case ReplacementVerdict::Unsettled:
            line(PurgeIntentName, "a deletion of marked records that is not settled (" +
                                      finding.found +
                                      "); Fairlow changes nothing at its next start and refuses "
                                      "a new deletion until it is settled (see the guide)");
            if (finding.filterFileLeft)
                line(FilterFileName, "kept as it is until the deletion is settled");
            if (finding.backupFileLeft)
                line(BackupFileName, "kept as it is until the deletion is settled");
            return;
        case ReplacementVerdict::LeftOvers:
            if (finding.intentLeft)
                line(PurgeIntentName, std::string("an intent record cut short while it was "
                                                  "written, no golfer deleted; ") +
                                          removes);
            if (finding.filterFileLeft)
                line(FilterFileName, std::string("the new golfer file of a deletion that stopped "
                                                 "before its intent record, no golfer deleted; ") +
                                         removes);
            if (finding.backupFileLeft)
                line(BackupFileName,
                     std::string("an old golfer file's second name, left by an earlier "
                                 "deletion; ") +
                         removes + " and keeps " + DataFileName);
            return;
        case ReplacementVerdict::Complete:
        case ReplacementVerdict::Undo:
            break;
    }
    const bool complete = finding.verdict == ReplacementVerdict::Complete;
    std::string what =
        complete ? "a deletion of marked records cut short after the new " +
                       std::string(DataFileName) + " was in; Fairlow completes it at its next start"
                 : "a deletion of marked records cut short before the new " +
                       std::string(DataFileName) + " was in; Fairlow undoes it at its next start";
    // Only an undone change shortens the log, and only if it touched it; the number shown is the
    // length CutLogBack cuts to.
    if (!complete && finding.intent.logTouched)
        what += " (" + std::string(DeletedLogName) + " cut back to " +
                std::to_string(finding.intent.logLengthBefore) + " bytes)";
    line(PurgeIntentName, what);
    const std::string adopted = " proven whole; " + std::string("Fairlow puts it back as ") +
                                DataFileName + " at its next start";
    // With the golfer file in place adoptFrom is empty, so both working files are told as removed.
    // Otherwise it equals one of the two paths, and that file alone is told as put back.
    if (finding.filterFileLeft)
        line(FilterFileName, finding.adoptFrom == paths.filterFile
                                 ? "the new golfer file," + adopted
                                 : "the new golfer file of that deletion; " + std::string(removes));
    if (finding.backupFileLeft)
        line(BackupFileName, finding.adoptFrom == paths.backupFile
                                 ? "the old golfer file," + adopted
                                 : "the old golfer file's second name; " + std::string(removes));
}

// Looks for the name alone and does not read or prove the record, so it costs little, and a record
// of any content gives the line.
std::string UnsettledReplacementLine(const ReplacementPaths& paths) {
    if (!NameExists(paths.intentFile.c_str(), PurgeIntentName))
        return "";
    return std::string(PurgeIntentName) +
           " is left by a deletion that is not settled; see fairlow --check";
}
