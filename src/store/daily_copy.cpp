#include "store/daily_copy.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string_view>
#include <vector>

#include "platform/failure.h"
#include "platform/file_io.h"
#include "store/file_names.h"
#include "ui/screen.h"
#include "ui/screen_toolkit.h"

namespace fs = std::filesystem;

namespace {

long triedDay = 0;  // yyyymmdd of this run's last try at a copy, 0 for none yet

// Bytes are carried over in pieces of this size, so a large club needs no large buffer.
constexpr std::size_t CopyPieceBytes = 1 << 20;

struct CopyNames {
    std::string from;       // the file in the data directory
    std::string to;         // its copy in Backups
    std::string temporary;  // where the copy is written before it takes its name
};

CopyNames NamesFor(const char* file, const char* stem, const char* extension,
                   const std::string& day) {
    const std::string to = std::string(BackupFolderName) + "/" + stem + "-" + day + extension;
    return {file, to, to + ".tmp"};
}

// Copies the open source into the open target and flushes the target; 0 or an errno.
int CopyBytes(int source, int target) {
    struct stat info {};
    if (const int error = TryFstat(source, info))
        return error;
    std::vector<char> piece(std::min<std::size_t>(CopyPieceBytes, info.st_size));
    for (off_t at = 0; at < info.st_size;) {
        const std::size_t length =
            std::min<std::size_t>(piece.size(), static_cast<std::size_t>(info.st_size - at));
        if (const int error = TryPreadAll(source, piece.data(), length, at))
            return error;
        if (const int error = TryWriteAll(target, piece.data(), length))
            return error;
        at += static_cast<off_t>(length);
    }
    return TryFsync(target);
}

// One file copied whole under its temporary name, then renamed. On a failure the temporary
// file is removed and the line names the file that failed.
std::string CopyOneFile(const CopyNames& names) {
    int source = -1;
    if (const int error = TryOpen(names.from.c_str(), O_RDONLY, 0, source))
        return ErrorName(error) + ": " + names.from;
    int target = -1;
    int error = TryOpen(names.temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644, target);
    std::string failed = names.to;
    if (error == 0) {
        error = CopyBytes(source, target);
        const int closeError = TryClose(target);
        error = error != 0 ? error : closeError;
    }
    const int sourceCloseError = TryClose(source);
    if (error == 0 && sourceCloseError != 0) {
        error = sourceCloseError;
        failed = names.from;
    }
    if (error == 0)
        error = TryRename(names.temporary.c_str(), names.to.c_str());
    if (error != 0) {
        TryUnlink(names.temporary.c_str());
        return ErrorName(error) + ": " + failed;
    }
    return "";
}

// 0 when the name is there, ENOENT when it is not, another errno when that cannot be told.
int LookUp(const std::string& name) {
    struct stat info {};
    return TryLstat(name.c_str(), info);
}

int MakeBackupFolder() {
    const int error = TryMakeDirectory(BackupFolderName, 0755);
    if (error != EEXIST)
        return error;
    struct stat info {};
    if (const int statError = TryLstat(BackupFolderName, info))
        return statError;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

// The day of a copy's name ("Scores-2024-03-07.Ran" gives "2024-03-07"), "" for any other
// name: files the secretary put in the folder are left alone.
std::string DayOfCopy(const std::string& name) {
    for (const auto& [stem, extension] : {std::pair{"Scores-", ".Ran"}, {"DELETED-", ".seq"}}) {
        const std::string prefix = stem;
        const std::size_t length = prefix.size() + 10 + std::string(extension).size();
        if (name.size() == length && name.rfind(prefix, 0) == 0 &&
            name.compare(prefix.size() + 10, std::string::npos, extension) == 0)
            return name.substr(prefix.size(), 10);
    }
    return "";
}

// The copies in the folder: (day, name) of each, in no order.
std::vector<std::pair<std::string, std::string>> CopiesIn(const std::string& folder) {
    std::error_code error;
    std::vector<std::pair<std::string, std::string>> copies;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (const std::string day = DayOfCopy(name); !day.empty())
            copies.emplace_back(day, name);
    }
    return copies;
}

// Removes the copies of every day up to today but the newest DailyCopiesKept. A copy dated
// after today means the clock is wrong now or was wrong then: it is kept and not counted, and
// today's copy, just made, is always among those kept.
void RemoveOldCopies(const std::string& today) {
    const std::vector<std::pair<std::string, std::string>> copies = CopiesIn(BackupFolderName);
    std::set<std::string> days;
    for (const auto& copy : copies) {
        if (copy.first <= today)
            days.insert(copy.first);
    }
    if (days.size() <= static_cast<std::size_t>(DailyCopiesKept))
        return;
    const std::string oldestKept = *std::prev(days.end(), DailyCopiesKept);
    for (const auto& [day, name] : copies) {
        if (day < oldestKept)
            TryUnlink((std::string(BackupFolderName) + "/" + name).c_str());
    }
}

// Whether the name is a copy's temporary name ("Scores-2024-03-07.Ran.tmp").
bool IsUnfinishedCopy(const std::string& name) {
    constexpr std::string_view Temporary = ".tmp";
    return name.size() > Temporary.size() &&
           name.compare(name.size() - Temporary.size(), Temporary.size(), Temporary) == 0 &&
           !DayOfCopy(name.substr(0, name.size() - Temporary.size())).empty();
}

// The screen as it was is put back after the key, so the change goes on where it stood.
void ShowCopyFailure(const std::string& failure) {
    const ScreenGrid before = Screen;
    std::string line = "No safety copy: " + failure + ". Press a key";
    line.resize(std::min<std::size_t>(line.size(), ScreenColumns));
    ClearRegion(21, 23, 1, ScreenColumns);
    CenterText(22, line);
    WaitAnyKey();
    Screen = before;
    MarkWholeScreenChanged();
}

}  // namespace

std::string DayName(const ClockReading& day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year, day.month, day.day);
    return text;
}

std::string MakeDailyCopy(const ClockReading& day) {
    const std::string name = DayName(day);
    const CopyNames club = NamesFor(DataFileName, "Scores", ".Ran", name);
    const CopyNames log = NamesFor(DeletedLogName, "DELETED", ".seq", name);
    const int copied = LookUp(club.to);
    if (copied == 0)
        return "";
    if (copied != ENOENT && copied != ENOTDIR)  // ENOTDIR: "Backups" is no folder, see below
        return ErrorName(copied) + ": " + club.to;
    if (const int error = MakeBackupFolder())
        return ErrorName(error) + ": " + BackupFolderName;
    const int logFound = LookUp(log.from);
    if (logFound != 0 && logFound != ENOENT)
        return ErrorName(logFound) + ": " + log.from;
    if (logFound == 0) {
        if (std::string failure = CopyOneFile(log); !failure.empty())
            return failure;
    }
    if (std::string failure = CopyOneFile(club); !failure.empty())
        return failure;
    // The new names reach the disk before the change they guard against is written.
    if (const int error = TrySyncDirectory(BackupFolderName))
        return ErrorName(error) + ": " + BackupFolderName;
    RemoveOldCopies(name);
    return "";
}

void TakeDailyCopy() {
    const ClockReading now = ReadClock();
    const long today = now.year * 10000L + now.month * 100L + now.day;
    if (today == triedDay)
        return;
    triedDay = today;
    if (const std::string failure = MakeDailyCopy(now); !failure.empty())
        ShowCopyFailure(failure);
}

void RemoveUnfinishedCopies() {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(BackupFolderName, error)) {
        const std::string name = entry.path().filename().string();
        if (IsUnfinishedCopy(name))
            TryUnlink((std::string(BackupFolderName) + "/" + name).c_str());
    }
}

std::vector<std::string> CopiesAfter(const std::string& folder, const ClockReading& today) {
    const std::string day = DayName(today);
    std::vector<std::string> names;
    for (const auto& [copyDay, name] : CopiesIn(folder)) {
        if (copyDay > day)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string ClockNote(const ClockReading& today) {
    if (CopiesAfter(BackupFolderName, today).empty())
        return "";
    return "The computer's date is before the newest safety copy: check the clock";
}

void ForgetDailyCopy() {
    triedDay = 0;
}
