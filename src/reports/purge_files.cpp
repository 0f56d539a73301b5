#include "reports/purge_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "reports/delete_marked.h"
#include "store/data_file.h"
#include "ui/failure.h"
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

void WriteAll(int fd, const char* from, std::size_t length, const char* name) {
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = write(fd, from + done, length - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            FailWithErrno(errno, name);
        if (n == 0)
            FailWithErrno(ENOSPC, name);
        done += static_cast<std::size_t>(n);
    }
}

void WriteAll(int fd, const std::vector<std::uint8_t>& bytes, const char* name) {
    WriteAll(fd, reinterpret_cast<const char*>(bytes.data()), bytes.size(), name);
}

void FlushFile(int fd, const char* name) {
    if (fsync(fd) != 0)
        FailWithErrno(errno, name);
}

void CloseFile(int& fd, const char* name) {
    const int closing = fd;
    fd = -1;
    if (closing >= 0 && close(closing) != 0 && errno != EINTR)
        FailWithErrno(errno, name);
}

// A rename, a new name or a removed name is on disk only once the directory is flushed.
void FlushDirectory() {
    const int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        FailWithErrno(errno, DirectoryName);
    if (fsync(fd) != 0) {
        const int error = errno;
        close(fd);
        FailWithErrno(error, DirectoryName);
    }
    close(fd);
}

bool NameExists(const char* name) {
    struct stat info {};
    if (lstat(name, &info) == 0)
        return true;
    if (errno != ENOENT)
        FailWithErrno(errno, name);
    return false;
}

// True when the name was there and is now gone.
bool RemoveName(const char* name) {
    if (unlink(name) == 0)
        return true;
    if (errno != ENOENT)
        FailWithErrno(errno, name);
    return false;
}

void RenameFile(const char* from, const char* to) {
    if (rename(from, to) != 0)
        FailWithErrno(errno, to);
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
    const ssize_t n = pread(fd, &last, 1, length - 1);
    if (n < 0)
        FailWithErrno(errno, DeletedLogName);
    if (n != 1)
        FailWithErrno(EIO, DeletedLogName);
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
    file.fd = open(FilterFileName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (file.fd < 0)
        FailWithErrno(errno, FilterFileName);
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
        WriteAll(file.fd, file.pending, FilterFileName);
        file.pending.clear();
    }
}

void FinishFilterFile(FilterFile& file, const std::vector<std::uint8_t>& tail) {
    file.pending.insert(file.pending.end(), tail.begin(), tail.end());
    WriteAll(file.fd, file.pending, FilterFileName);
    file.pending.clear();
    PassStep(FilterRecordsWritten);
    FlushFile(file.fd, FilterFileName);
    CloseFile(file.fd, FilterFileName);
    PassStep(FilterFileFlushed);
}

std::vector<std::uint8_t> DataFileTail() {
    std::vector<std::uint8_t> tail;
    const int fd = open(DataFileName, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        FailWithErrno(errno, DataFileName);
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        const int error = errno;
        close(fd);
        FailWithErrno(error, DataFileName);
    }
    tail.resize(static_cast<std::size_t>(info.st_size % RecordLength));
    std::size_t done = 0;
    while (done < tail.size()) {
        const ssize_t n = pread(fd, tail.data() + done, tail.size() - done,
                                info.st_size - static_cast<off_t>(tail.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            close(fd);
            FailWithErrno(error, DataFileName);
        }
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    return tail;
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
    log.fd = open(DeletedLogName, O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (log.fd < 0)
        FailWithErrno(errno, DeletedLogName);
    struct stat info {};
    if (fstat(log.fd, &info) != 0)
        FailWithErrno(errno, DeletedLogName);
    log.lengthBefore = info.st_size;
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
    FlushFile(log.fd, DeletedLogName);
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
    if (linkError == 0 && link(DataFileName, BackupFileName) != 0)
        linkError = errno;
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
        close(file.fd);
    file.fd = -1;
    // Only a "GolfFILT.DAT" seen standing proves the new file was not renamed in: the log lines
    // of golfers already gone from the club must never be taken back.
    struct stat info {};
    if (lstat(FilterFileName, &info) == 0) {
        // The old club still stands as "Scores.Ran" with its marked golfers: their lines of
        // this run are taken back, and the unfinished new file goes.
        if (log.written && ftruncate(log.fd, log.lengthBefore) == 0)
            fsync(log.fd);
        unlink(FilterFileName);
        unlink(BackupFileName);
        const int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            fsync(dir);
            close(dir);
        }
    }
    if (log.fd >= 0)
        close(log.fd);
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
