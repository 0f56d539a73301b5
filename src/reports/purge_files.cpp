#include "reports/purge_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>

#include "platform/failure.h"
#include "platform/file_io.h"
#include "text/blank_bytes.h"
#include "text/number_text.h"

int PurgeCrashAfterStep = 0;
int PurgeLinkError = 0;

namespace {

constexpr const char* CurrentDirectoryName = "current directory";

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

template <std::size_t N>
void AppendText(std::string& line, const std::array<char, N>& field) {
    line += '"';
    for (const char ch : field) {
        line += PrintsAsBlank(static_cast<unsigned char>(ch)) ? ' ' : ch;
    }
    line += "\",";
}

const std::string& CachedSingleDigits(float value,
                                      std::unordered_map<std::uint32_t, std::string>& digits) {
    const auto [entry, added] = digits.try_emplace(std::bit_cast<std::uint32_t>(value));
    if (added)
        entry->second = SingleDigits(value);
    return entry->second;
}

void AppendDeletedLine(std::string& out, const GolferRecord& record,
                       std::unordered_map<std::uint32_t, std::string>& digits) {
    AppendText(out, record.KeyName);
    AppendText(out, record.StartDate);
    AppendText(out, record.LastName);
    AppendText(out, record.FirstName);
    AppendText(out, record.Mark);
    out += CachedSingleDigits(record.Handicap, digits);
    out += ',';
    AppendText(out, record.TotalScores);
    for (const RoundEntry& round : record.Rounds) {
        out += IntegerDigits(round.Score);
        out += ',';
        out += CachedSingleDigits(round.CourseRating, digits);
        out += ',';
    }
    out.back() = '\r';
    out += '\n';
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
    std::unordered_map<std::uint32_t, std::string> digits;
    std::string line;
    AppendDeletedLine(line, record, digits);
    return line;
}

void OpenDeletedLog(DeletedLog& log) {
    log.fd = OpenFile(DeletedLogName, O_RDWR | O_APPEND | O_CREAT, 0644, DeletedLogName);
    log.lengthBefore = FileLength(log.fd, DeletedLogName);
    log.joint = LineEndAfter(log.fd, log.lengthBefore);
    log.pending.clear();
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
        if (!log->pending.empty()) {
            RunningChecksum lines;
            AddToChecksum(lines, log->joint.data(), log->joint.size());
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
    if (!log.pending.empty()) {
        log.pending.insert(0, log.joint);
        WriteAll(log.fd, log.pending.data(), log.pending.size(), DeletedLogName);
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
