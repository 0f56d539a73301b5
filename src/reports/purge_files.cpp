#include "reports/purge_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "platform/failure.h"
#include "platform/file_io.h"
#include "text/blank_bytes.h"
#include "text/number_text.h"

int PurgeCrashAfterStep = 0;
int PurgeLinkError = 0;

namespace {

constexpr const char* CurrentDirectoryName = "current directory";

constexpr std::size_t LogPieceBytes = std::size_t{1} << 20;

void PassStep(PurgeStep step) {
    if (PurgeCrashAfterStep == step)
        _exit(PurgeCrashExitCode);
}

void WriteBytes(int fd, const std::vector<std::uint8_t>& bytes, const char* name) {
    WriteAll(fd, bytes.data(), bytes.size(), name);
}

// A name made, renamed or removed is on disk only once its directory is flushed.
void FlushDirectoryOf(const PurgePaths& paths) {
    SyncDirectory(paths.directory.c_str(),
                  paths.directory == "." ? CurrentDirectoryName : paths.directory);
}

// The errors by which link() says the file system has no hard links.
bool NoHardLinks(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS ||
           error == EMLINK;
}

// The line of a golfer with twenty rounds, three-digit scores and course ratings such as 71.5
// (quoted texts 75 bytes, handicap 5, rounds 180, line end 1): room is made for this many bytes
// a line ahead, and longer lines grow the text as they come.
constexpr std::size_t UsualLineLength = 261;

// A line while it is built: put together in a small buffer and added to the log's text in one
// piece, since adding its 47 fields one by one to a text of many megabytes costs more than
// working them out. A line is seldom half as long as the buffer. Each step takes the place of
// the next byte and gives back the place after what it put.
struct LineBuffer {
    std::array<char, 1024> bytes;
};

[[gnu::noinline]] char* MoveLineOut(LineBuffer& line, std::string& out, const char* at) {
    out.append(line.bytes.data(), static_cast<std::size_t>(at - line.bytes.data()));
    return line.bytes.data();
}

// A place with room for `length` more bytes (at most the buffer's size): what the buffer holds
// is added to the text first when they would not fit.
inline char* RoomFor(LineBuffer& line, std::string& out, char* at, std::size_t length) {
    if (static_cast<std::size_t>(line.bytes.data() + line.bytes.size() - at) < length) [[unlikely]]
        return MoveLineOut(line, out, at);
    return at;
}

// A text field quoted, with its comma. Each byte goes over as it stands or, a control byte, as
// a blank, in one loop without branches that the compiler takes many bytes at a time.
template <std::size_t N>
char* PutText(LineBuffer& line, std::string& out, char* at, const std::array<char, N>& field) {
    static_assert(N + 3 <= sizeof(LineBuffer::bytes));
    at = RoomFor(line, out, at, N + 3);
    at[0] = '"';
    for (std::size_t i = 0; i < N; ++i) {
        const char ch = field[i];
        at[i + 1] = PrintsAsBlank(static_cast<unsigned char>(ch)) ? ' ' : ch;
    }
    at[N + 1] = '"';
    at[N + 2] = ',';
    return at + N + 3;
}

// The digits of the scores a club meets, each with its comma, ready to be copied whole: "-99,"
// to "999,".
constexpr int LowestTabledScore = -99;
constexpr int HighestTabledScore = 999;
struct ScoreText {
    std::array<char, 7> digits;  // with the comma
    std::uint8_t length;
};
constexpr std::array<ScoreText, HighestTabledScore - LowestTabledScore + 1> ScoreTexts = [] {
    std::array<ScoreText, HighestTabledScore - LowestTabledScore + 1> texts{};
    for (int score = LowestTabledScore; score <= HighestTabledScore; ++score) {
        ScoreText& text = texts[static_cast<std::size_t>(score - LowestTabledScore)];
        std::size_t length = 0;
        if (score < 0)
            text.digits[length++] = '-';
        const int size = score < 0 ? -score : score;
        for (int place = size >= 100 ? 100 : size >= 10 ? 10 : 1; place > 0; place /= 10)
            text.digits[length++] = static_cast<char>('0' + size / place % 10);
        text.digits[length++] = ',';
        text.length = static_cast<std::uint8_t>(length);
    }
    return texts;
}();

// The digits of a score, as IntegerDigits writes them, with the comma.
inline char* PutScore(LineBuffer& line, std::string& out, char* at, std::int16_t score) {
    constexpr std::size_t Longest = sizeof(ScoreText::digits);  // "-32768,"
    at = RoomFor(line, out, at, Longest);
    if (score >= LowestTabledScore && score <= HighestTabledScore) [[likely]] {
        const ScoreText& text = ScoreTexts[static_cast<std::size_t>(score - LowestTabledScore)];
        std::memcpy(at, text.digits.data(), Longest);
        return at + text.length;
    }
    at = std::to_chars(at, at + Longest - 1, score).ptr;
    *at = ',';
    return at + 1;
}

SingleDigitsSlot& SlotOf(std::uint32_t bits, SingleDigitsMemo& memo) {
    return memo.slots[(bits * 2654435761U) >> (32 - SingleDigitsSlotBits)];
}

// Room for a slot's digits copied whole and a comma.
constexpr std::size_t SlotRoom = sizeof(SingleDigitsSlot::digits) + 1;

// Works out digits not in their slot and puts them there, or, when they are too long for a
// slot, puts them in the line as they are.
[[gnu::noinline]] char* PutNewSingleDigits(LineBuffer& line, std::string& out, char* at,
                                           float value, SingleDigitsMemo& memo) {
    const std::string digits = SingleDigits(value);
    SingleDigitsSlot& slot = SlotOf(std::bit_cast<std::uint32_t>(value), memo);
    if (digits.empty() || digits.size() > slot.digits.size()) {
        for (const char ch : digits) {
            at = RoomFor(line, out, at, 1);
            *at++ = ch;
        }
        return RoomFor(line, out, at, SlotRoom);
    }
    slot.bits = std::bit_cast<std::uint32_t>(value);
    slot.length = static_cast<std::uint8_t>(digits.size());
    std::memcpy(slot.digits.data(), digits.data(), digits.size());
    at = RoomFor(line, out, at, SlotRoom);
    std::memcpy(at, digits.data(), digits.size());
    return at + digits.size();
}

// The digits of a handicap or a course rating, with the comma. The slot is copied whole, which
// costs less than copying just its digits, and the line then takes only those.
inline char* PutSingleDigits(LineBuffer& line, std::string& out, char* at, float value,
                             SingleDigitsMemo& memo) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const SingleDigitsSlot& slot = SlotOf(bits, memo);
    if (slot.length != 0 && slot.bits == bits) [[likely]] {
        at = RoomFor(line, out, at, SlotRoom);
        std::memcpy(at, slot.digits.data(), slot.digits.size());
        at += slot.length;
    } else {
        at = PutNewSingleDigits(line, out, at, value, memo);
    }
    *at = ',';
    return at + 1;
}

void AppendDeletedLine(std::string& out, const GolferRecord& record, SingleDigitsMemo& digits) {
    LineBuffer line;
    char* at = line.bytes.data();
    at = PutText(line, out, at, record.KeyName);
    at = PutText(line, out, at, record.StartDate);
    at = PutText(line, out, at, record.LastName);
    at = PutText(line, out, at, record.FirstName);
    at = PutText(line, out, at, record.Mark);
    at = PutSingleDigits(line, out, at, record.Handicap, digits);
    at = PutText(line, out, at, record.TotalScores);
    for (const RoundEntry& round : record.Rounds) {
        at = PutScore(line, out, at, round.Score);
        at = PutSingleDigits(line, out, at, round.CourseRating, digits);
    }
    // The last field's comma, always the last byte put, becomes the line's end.
    at[-1] = '\r';
    at = RoomFor(line, out, at, 1);
    *at++ = '\n';
    out.append(line.bytes.data(), static_cast<std::size_t>(at - line.bytes.data()));
}

// The joint is written only in front of new lines: a purge that drops no golfer leaves the log
// as it was.
bool HasNewLines(const DeletedLog& log) {
    return log.pending.size() > log.joint.size();
}

// What ends the log's last line, so that appended lines start on lines of their own.
std::string LineEndAfter(int fd, off_t length) {
    if (length == 0)
        return "";
    char last = 0;
    PreadAll(fd, &last, 1, length - 1, DeletedLogName);
    if (last == '\n')
        return "";
    if (last == '\r')
        return "\n";
    return "\r\n";  // a line torn by some earlier program
}

}  // namespace

void RemovePurgeLeftOvers(const PurgePaths& paths) {
    bool removed = RemoveName(paths.filterFile.c_str(), FilterFileName);
    removed = RemoveName(paths.backupFile.c_str(), BackupFileName) || removed;
    if (removed)
        FlushDirectoryOf(paths);
}

void CreateFilterFile(const PurgePaths& paths, FilterFile& file) {
    file.fd = OpenFile(paths.filterFile.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644, FilterFileName);
    file.written = {};
    file.pending.clear();
    file.records = 0;
    PassStep(FilterFileCreated);
}

void PutFilterRecords(FilterFile& file, const std::vector<std::uint8_t>& records) {
    file.records += static_cast<long>(records.size() / RecordLength);
    if (!file.pending.empty()) {
        file.pending.insert(file.pending.end(), records.begin(), records.end());
        WriteBytes(file.fd, file.pending, FilterFileName);
        AddToChecksum(file.written, file.pending.data(), file.pending.size());
        file.pending.clear();
        return;
    }
    WriteBytes(file.fd, records, FilterFileName);
    AddToChecksum(file.written, records.data(), records.size());
}

void FinishFilterFile(FilterFile& file, const std::vector<std::uint8_t>& tail) {
    file.pending.insert(file.pending.end(), tail.begin(), tail.end());
    WriteBytes(file.fd, file.pending, FilterFileName);
    AddToChecksum(file.written, file.pending.data(), file.pending.size());
    file.pending.clear();
    PassStep(FilterRecordsWritten);
    SyncFile(file.fd, FilterFileName);
    CloseFile(file.fd, FilterFileName);
    PassStep(FilterFileFlushed);
}

std::string DeletedLine(const GolferRecord& record) {
    SingleDigitsMemo digits;
    std::string line;
    AppendDeletedLine(line, record, digits);
    return line;
}

void OpenDeletedLog(DeletedLog& log) {
    log.fd = OpenFile(DeletedLogName, O_RDWR | O_APPEND | O_CREAT, 0644, DeletedLogName);
    log.lengthBefore = FileLength(log.fd, DeletedLogName);
    log.joint = LineEndAfter(log.fd, log.lengthBefore);
    log.pending = log.joint;
}

void ReserveDeletedLines(DeletedLog& log, long lines) {
    if (lines > 0)
        log.pending.reserve(log.pending.size() + static_cast<std::size_t>(lines) * UsualLineLength);
}

void AddDeletedLine(DeletedLog& log, const GolferRecord& record) {
    AppendDeletedLine(log.pending, record, log.singleDigits);
}

void WritePurgeIntent(const PurgePaths& paths, const FileProof& oldFile, const FilterFile& file,
                      const DeletedLog* log) {
    ReplacementIntent intent;
    intent.oldFile = oldFile;
    intent.newFile = ProofOf(file.written);
    if (log != nullptr) {
        ProveLogBefore(log->fd, log->lengthBefore, intent);
        if (HasNewLines(*log)) {
            RunningChecksum lines;
            AddToChecksum(lines, log->pending.data(), log->pending.size());
            intent.logLengthAfter += lines.length;
            intent.newLinesChecksum = ProofOf(lines).checksum;
        } else {
            intent.newLinesChecksum = ProofOfBytes("", 0).checksum;
        }
    }
    WriteReplacementIntent(paths, intent);
    PassStep(IntentWritten);
}

void WriteDeletedLog(DeletedLog& log) {
    if (HasNewLines(log)) {
        // In pieces of a megabyte: one write of tens of megabytes has the kernel look for large
        // runs of free memory to cache it in, which a virtual machine may have to be handed
        // first, and one such write was seen to take twenty times as long as the pieces.
        for (std::size_t at = 0; at < log.pending.size(); at += LogPieceBytes) {
            const std::size_t length = std::min(LogPieceBytes, log.pending.size() - at);
            WriteAll(log.fd, log.pending.data() + at, length, DeletedLogName);
        }
        log.pending.clear();
        SyncFile(log.fd, DeletedLogName);
    }
    CloseFile(log.fd, DeletedLogName);
    PassStep(DeletedLogFlushed);
}

void SwapInFilterFile(const PurgePaths& paths) {
    // "Scores.Bak" is a second name of the old file while the new one is renamed in. Where the
    // file system has no hard links the rename alone replaces the old file just as safely.
    int linkError = PurgeLinkError;
    if (linkError == 0)
        linkError = TryLink(paths.dataFile.c_str(), paths.backupFile.c_str());
    if (linkError != 0 && !NoHardLinks(linkError))
        FailWithErrno(linkError, BackupFileName);
    PassStep(BackupLinked);
    RenameFile(paths.filterFile.c_str(), paths.dataFile.c_str(), DataFileName);
    FlushDirectoryOf(paths);
    PassStep(FilterFileRenamed);
}

void SettlePurge(const PurgePaths& paths) {
    RemoveName(paths.backupFile.c_str(), BackupFileName);
    RemoveName(paths.intentFile.c_str(), PurgeIntentName);
    FlushDirectoryOf(paths);
    PassStep(PurgeSettled);
}

void UndoUnfinishedPurge(const PurgePaths& paths, FilterFile& file, DeletedLog* log) {
    if (file.fd >= 0)
        TryClose(file.fd);
    file.fd = -1;
    if (log != nullptr && log->fd >= 0)
        TryClose(log->fd);
    if (log != nullptr)
        log->fd = -1;
    try {
        SettleInterruptedReplacement(paths);
    } catch (const ProgramFailure&) {
        // Left for the next start-up, which reads the intent record again.
    }
}

std::string RecoverInterruptedPurge() {
    return SettleInterruptedReplacement(ReplacementPathsIn("."));
}

std::string PurgeRefusal() {
    return UnsettledReplacementLine(ReplacementPathsIn("."));
}

void ReplaceGolferFile(const std::vector<std::uint8_t>& newFileBytes) {
    const PurgePaths paths = ReplacementPathsIn(".");
    if (const std::string refusal = PurgeRefusal(); !refusal.empty())
        throw ProgramFailure(refusal);
    FilterFile file;
    try {
        ClearRecordJournal();
        RemovePurgeLeftOvers(paths);
        FileProof oldFile;
        if (const int error = ProveFile(paths.dataFile, oldFile))
            FailWithErrno(error, DataFileName);
        CreateFilterFile(paths, file);
        file.pending = newFileBytes;
        FinishFilterFile(file, {});
        WritePurgeIntent(paths, oldFile, file, nullptr);
        CloseDataFile();
        SwapInFilterFile(paths);
        SettlePurge(paths);
    } catch (...) {
        UndoUnfinishedPurge(paths, file, nullptr);
        throw;
    }
}
