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

// Kept golfers are written this many at a time: a club of 100,000 costs some 25 writes.
constexpr std::size_t RecordsPerWrite = 4096;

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

// ---- The intent record ----

// In the machine's own byte order (it never leaves this machine):
//   0 magic "FLPURGE1"   8 log length before   16 log length after   24 new file's device
//   32 its inode         40 its length         48 FNV-1a checksum of bytes 0 to 47
constexpr char IntentMagic[8] = {'F', 'L', 'P', 'U', 'R', 'G', 'E', '1'};
constexpr std::size_t IntentBody = 48;
using IntentBytes = std::array<std::uint8_t, IntentBody + 8>;

IntentBytes EncodeIntent(const PurgeIntent& intent) {
    IntentBytes bytes{};
    std::memcpy(bytes.data(), IntentMagic, sizeof IntentMagic);
    std::memcpy(bytes.data() + 8, &intent.logLengthBefore, 8);
    std::memcpy(bytes.data() + 16, &intent.logLengthAfter, 8);
    std::memcpy(bytes.data() + 24, &intent.filterDevice, 8);
    std::memcpy(bytes.data() + 32, &intent.filterInode, 8);
    std::memcpy(bytes.data() + 40, &intent.filterLength, 8);
    const std::uint64_t sum = ContentChecksum(bytes.data(), IntentBody);
    std::memcpy(bytes.data() + IntentBody, &sum, 8);
    return bytes;
}

// False for a record torn by a crash while it was written, or no record at all.
bool DecodeIntent(const IntentBytes& bytes, PurgeIntent& intent) {
    std::uint64_t sum = 0;
    std::memcpy(&sum, bytes.data() + IntentBody, 8);
    if (std::memcmp(bytes.data(), IntentMagic, sizeof IntentMagic) != 0 ||
        sum != ContentChecksum(bytes.data(), IntentBody))
        return false;
    std::memcpy(&intent.logLengthBefore, bytes.data() + 8, 8);
    std::memcpy(&intent.logLengthAfter, bytes.data() + 16, 8);
    std::memcpy(&intent.filterDevice, bytes.data() + 24, 8);
    std::memcpy(&intent.filterInode, bytes.data() + 32, 8);
    std::memcpy(&intent.filterLength, bytes.data() + 40, 8);
    return true;
}

// False when there is no whole intent record.
bool ReadIntent(const PurgePaths& paths, PurgeIntent& intent) {
    if (!NameExists(paths.intentFile.c_str(), PurgeIntentName))
        return false;
    int fd = OpenFile(paths.intentFile.c_str(), O_RDONLY, 0, PurgeIntentName);
    IntentBytes bytes{};
    const bool whole = FileLength(fd, PurgeIntentName) == static_cast<off_t>(bytes.size());
    if (whole)
        PreadAll(fd, bytes.data(), bytes.size(), 0, PurgeIntentName);
    CloseFile(fd, PurgeIntentName);
    return whole && DecodeIntent(bytes, intent);
}

// True when "Scores.Ran" is the purge's new file: rename() keeps a file's device and inode.
bool NewFileIsIn(const PurgePaths& paths, const PurgeIntent& intent) {
    struct stat info {};
    const int error = TryLstat(paths.dataFile.c_str(), info);
    if (error == ENOENT)
        return false;
    if (error != 0)
        FailWithErrno(error, DataFileName);
    return static_cast<std::uint64_t>(info.st_dev) == intent.filterDevice &&
           static_cast<std::uint64_t>(info.st_ino) == intent.filterInode;
}

// Takes this purge's lines out of the log again.
void CutLogBack(const PurgeIntent& intent) {
    if (!NameExists(DeletedLogName, DeletedLogName))
        return;
    int fd = OpenFile(DeletedLogName, O_WRONLY, 0, DeletedLogName);
    if (FileLength(fd, DeletedLogName) > intent.logLengthBefore) {
        TruncateFile(fd, intent.logLengthBefore, DeletedLogName);
        SyncFile(fd, DeletedLogName);
    }
    CloseFile(fd, DeletedLogName);
}

// Finishes the purge when its new file is in, or undoes it; the intent record goes last, so a
// crash in here leaves it to do all again.
PurgeRecovery SettleFromIntent(const PurgePaths& paths, const PurgeIntent& intent) {
    const bool done = NewFileIsIn(paths, intent);
    if (!done) {
        CutLogBack(intent);
        RemoveName(paths.filterFile.c_str(), FilterFileName);
    }
    RemoveName(paths.backupFile.c_str(), BackupFileName);
    FlushDirectoryOf(paths);
    RemoveName(paths.intentFile.c_str(), PurgeIntentName);
    FlushDirectoryOf(paths);
    return done ? PurgeRecovery::Completed : PurgeRecovery::Undone;
}

// Removes "GolfFILT.DAT", "Scores.Bak" and "Purge.Int"; true when any of them was there. The
// caller flushes the directory.
bool RemoveWorkingFiles(const PurgePaths& paths) {
    bool removed = RemoveName(paths.filterFile.c_str(), FilterFileName);
    removed = RemoveName(paths.backupFile.c_str(), BackupFileName) || removed;
    removed = RemoveName(paths.intentFile.c_str(), PurgeIntentName) || removed;
    return removed;
}

// When "Scores.Ran" is missing (a crash of some other program in the middle of a swap), it is
// restored from "Scores.Bak", the old club with the marks still set, or failing that from
// "GolfFILT.DAT", the only golfers left. True when it did either.
bool RestoreMissingDataFile(const PurgePaths& paths) {
    if (NameExists(paths.dataFile.c_str(), DataFileName))
        return false;
    if (NameExists(paths.backupFile.c_str(), BackupFileName)) {
        RenameFile(paths.backupFile.c_str(), paths.dataFile.c_str(), DataFileName);
        return true;
    }
    if (NameExists(paths.filterFile.c_str(), FilterFileName)) {
        RenameFile(paths.filterFile.c_str(), paths.dataFile.c_str(), DataFileName);
        return true;
    }
    return false;
}

}  // namespace

PurgePaths PurgePathsFor(const DataFilePlace& place) {
    return {place.directory, place.path, BesideDataFile(place, FilterFileName),
            BesideDataFile(place, BackupFileName), BesideDataFile(place, PurgeIntentName)};
}

void RemovePurgeLeftOvers(const PurgePaths& paths) {
    if (RemoveWorkingFiles(paths))
        FlushDirectoryOf(paths);
}

void CreateFilterFile(const PurgePaths& paths, FilterFile& file) {
    file.fd = OpenFile(paths.filterFile.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644, FilterFileName);
    const struct stat info = FileInfo(file.fd, FilterFileName);
    file.device = static_cast<std::uint64_t>(info.st_dev);
    file.inode = static_cast<std::uint64_t>(info.st_ino);
    file.length = 0;
    file.pending.clear();
    file.pending.reserve(RecordsPerWrite * RecordLength);
    file.records = 0;
    PassStep(FilterFileCreated);
}

void PutFilterRecord(FilterFile& file, const std::uint8_t* record) {
    file.pending.insert(file.pending.end(), record, record + RecordLength);
    ++file.records;
    if (file.pending.size() >= RecordsPerWrite * RecordLength) {
        WriteBytes(file.fd, file.pending, FilterFileName);
        file.length += static_cast<std::int64_t>(file.pending.size());
        file.pending.clear();
    }
}

void FinishFilterFile(FilterFile& file, const std::vector<std::uint8_t>& tail) {
    file.pending.insert(file.pending.end(), tail.begin(), tail.end());
    WriteBytes(file.fd, file.pending, FilterFileName);
    file.length += static_cast<std::int64_t>(file.pending.size());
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

PurgeIntent WritePurgeIntent(const PurgePaths& paths, const FilterFile& file,
                             const DeletedLog& log) {
    PurgeIntent intent;
    intent.logLengthBefore = log.lengthBefore;
    intent.logLengthAfter = log.lengthBefore;
    if (!log.pending.empty()) {
        intent.logLengthAfter += static_cast<std::int64_t>(log.joint.size() + log.pending.size());
    }
    intent.filterDevice = file.device;
    intent.filterInode = file.inode;
    intent.filterLength = file.length;
    const IntentBytes bytes = EncodeIntent(intent);
    int fd = OpenFile(paths.intentFile.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644, PurgeIntentName);
    try {
        WriteAll(fd, bytes.data(), bytes.size(), PurgeIntentName);
        SyncFile(fd, PurgeIntentName);
    } catch (const ProgramFailure&) {
        TryClose(fd);
        throw;
    }
    CloseFile(fd, PurgeIntentName);
    // The intent's name, and the log's if the purge created it, must be on disk before the
    // log is touched.
    FlushDirectoryOf(paths);
    if (paths.directory != ".")
        SyncDirectory(".", CurrentDirectoryName);
    PassStep(IntentWritten);
    return intent;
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

void UndoUnfinishedPurge(const PurgePaths& paths, FilterFile& file, DeletedLog& log,
                         const PurgeIntent* intent) {
    if (file.fd >= 0)
        TryClose(file.fd);
    file.fd = -1;
    if (log.fd >= 0)
        TryClose(log.fd);
    log.fd = -1;
    try {
        if (intent != nullptr) {
            SettleFromIntent(paths, *intent);
        } else {
            // The log is as it was and "Scores.Ran" the old club: only working files to go.
            RemovePurgeLeftOvers(paths);
        }
    } catch (const ProgramFailure&) {
        // Left for the next start-up, which reads the intent record again.
    }
}

PurgeRecovery SettleInterruptedPurge(const PurgePaths& paths) {
    bool changed = RestoreMissingDataFile(paths);
    PurgeRecovery recovery = PurgeRecovery::None;
    PurgeIntent intent;
    if (ReadIntent(paths, intent)) {
        recovery = SettleFromIntent(paths, intent);
    } else if (NameExists(paths.dataFile.c_str(), DataFileName)) {
        // "Scores.Ran" is whole; a torn intent record was written before the log was touched.
        changed = RemoveWorkingFiles(paths) || changed;
    }
    if (changed)
        FlushDirectoryOf(paths);
    return recovery;
}

PurgeRecovery RecoverInterruptedPurge() {
    return SettleInterruptedPurge(PurgePathsFor(FindDataFilePlace()));
}
