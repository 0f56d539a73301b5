#include "reports/purge_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "reports/delete_marked.h"
#include "store/data_file.h"
#include "ui/failure.h"
#include "ui/file_io.h"
#include "ui/number_text.h"

int PurgeCrashAfterStep = 0;
int PurgeLinkError = 0;

namespace {

// Kept golfers are written this many at a time: a club of 100,000 costs some 25 writes.
constexpr std::size_t RecordsPerWrite = 4096;

constexpr const char* DirectoryName = "current directory";

void PassStep(PurgeStep step) {
    if (PurgeCrashAfterStep == step)
        _exit(PurgeCrashExitCode);
}

void WriteBytes(int fd, const std::vector<std::uint8_t>& bytes, const char* name) {
    WriteAll(fd, bytes.data(), bytes.size(), name);
}

void FlushDirectory() {
    SyncDirectory(".", DirectoryName);
}

bool NameExists(const char* name) {
    return ::NameExists(name, name);
}

bool RemoveName(const char* name) {
    return ::RemoveName(name, name);
}

void RenameFile(const char* from, const char* to) {
    ::RenameFile(from, to, to);
}

// The errors by which link() says the file system has no hard links.
bool NoHardLinks(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS ||
           error == EMLINK;
}

template <std::size_t N>
void AppendText(std::string& line, const std::array<char, N>& field) {
    line += '"';
    line.append(field.data(), N);
    line += "\",";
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
    return "\r\n";  // a line torn by a crash while it was appended
}

}  // namespace

void RemovePurgeLeftOvers() {
    RemoveName(FilterFileName);
    RemoveName(BackupFileName);
}

void CreateFilterFile(FilterFile& file) {
    file.fd = OpenFile(FilterFileName, O_WRONLY | O_CREAT | O_EXCL, 0644, FilterFileName);
    file.pending.clear();
    file.pending.reserve(RecordsPerWrite * RecordLength);
    file.records = 0;
    PassStep(FilterFileCreated);
}

void PutFilterRecord(FilterFile& file, const GolferRecord& record) {
    const RecordBytes bytes = EncodeRecord(record);
    file.pending.insert(file.pending.end(), bytes.begin(), bytes.end());
    ++file.records;
    if (file.pending.size() >= RecordsPerWrite * RecordLength) {
        WriteBytes(file.fd, file.pending, FilterFileName);
        file.pending.clear();
    }
}

void FinishFilterFile(FilterFile& file, const std::vector<std::uint8_t>& tail) {
    file.pending.insert(file.pending.end(), tail.begin(), tail.end());
    WriteBytes(file.fd, file.pending, FilterFileName);
    file.pending.clear();
    PassStep(FilterRecordsWritten);
    SyncFile(file.fd, FilterFileName);
    CloseFile(file.fd, FilterFileName);
    PassStep(FilterFileFlushed);
}

std::string DeletedLine(const GolferRecord& record) {
    std::string line;
    line.reserve(400);
    AppendText(line, record.KeyName);
    AppendText(line, record.StartDate);
    AppendText(line, record.LastName);
    AppendText(line, record.FirstName);
    AppendText(line, record.Mark);
    line += SingleDigits(record.Handicap) + ",";
    AppendText(line, record.TotalScores);
    for (const RoundEntry& round : record.Rounds) {
        line += IntegerDigits(round.Score) + "," + SingleDigits(round.CourseRating) + ",";
    }
    line.back() = '\r';
    line += '\n';
    return line;
}

void OpenDeletedLog(DeletedLog& log) {
    log.fd = OpenFile(DeletedLogName, O_RDWR | O_APPEND | O_CREAT, 0644, DeletedLogName);
    log.lengthBefore = FileLength(log.fd, DeletedLogName);
    log.written = false;
    log.pending.clear();
}

void AddDeletedLine(DeletedLog& log, const GolferRecord& record) {
    log.pending += DeletedLine(record);
}

void WriteDeletedLog(DeletedLog& log) {
    if (!log.pending.empty()) {
        log.pending.insert(0, LineEndAfter(log.fd, log.lengthBefore));
        log.written = true;
        WriteAll(log.fd, log.pending.data(), log.pending.size(), DeletedLogName);
        log.pending.clear();
    }
    // Flushed even with no line: a log the purge created must be on disk before the swap.
    SyncFile(log.fd, DeletedLogName);
    FlushDirectory();
    PassStep(DeletedLogFlushed);
}

void CloseDeletedLog(DeletedLog& log) {
    CloseFile(log.fd, DeletedLogName);
}

void SwapInFilterFile() {
    // "Scores.Bak" is a second name of the old file, so "Scores.Ran" never goes missing. Where
    // the file system has no hard links the rename alone replaces the old file just as safely.
    int linkError = PurgeLinkError;
    if (linkError == 0)
        linkError = TryLink(DataFileName, BackupFileName);
    if (linkError != 0 && !NoHardLinks(linkError))
        FailWithErrno(linkError, BackupFileName);
    PassStep(BackupLinked);
    RenameFile(FilterFileName, DataFileName);
    FlushDirectory();
    PassStep(FilterFileRenamed);
    if (linkError == 0) {
        RemoveName(BackupFileName);
        FlushDirectory();
    }
    PassStep(BackupRemoved);
}

void UndoUnfinishedPurge(FilterFile& file, DeletedLog& log) {
    if (file.fd >= 0)
        TryClose(file.fd);
    file.fd = -1;
    // Only a "GolfFILT.DAT" seen standing proves the new file was not renamed in: the log lines
    // of golfers already gone from the club must never be taken back.
    struct stat info {};
    if (TryLstat(FilterFileName, info) == 0) {
        // The old club still stands as "Scores.Ran" with its marked golfers: their lines of
        // this run are taken back, and the unfinished new file goes.
        if (log.written && TryFtruncate(log.fd, log.lengthBefore) == 0)
            TryFsync(log.fd);
        TryUnlink(FilterFileName);
        TryUnlink(BackupFileName);
        TrySyncDirectory(".");
    }
    if (log.fd >= 0)
        TryClose(log.fd);
    log.fd = -1;
}

void RecoverInterruptedPurge() {
    bool changed = false;
    if (!NameExists(DataFileName)) {
        if (NameExists(BackupFileName)) {
            RenameFile(BackupFileName, DataFileName);
            changed = true;
        } else if (NameExists(FilterFileName)) {
            RenameFile(FilterFileName, DataFileName);
            changed = true;
        }
    }
    if (NameExists(DataFileName)) {
        changed = RemoveName(FilterFileName) || changed;
        changed = RemoveName(BackupFileName) || changed;
    }
    if (changed)
        FlushDirectory();
}
