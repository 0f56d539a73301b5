#include "store/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/failure.h"
#include "platform/file_io.h"
#include "store/data_file.h"

namespace {

int lockFd = -1;        // the current directory, held open and flock'ed while the program runs
int targetLockFd = -1;  // the directory of a linked golfer file's target, when it is another one

constexpr const char* CurrentDirectoryName = "current directory";

// The folder that holds the real golfer file, as the secretary can find it.
std::string RealFolder(const DataFilePlace& place) {
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(place.directory, error);
    return error ? place.directory : real.string();
}

// Opens and locks the directory; 0, or the errno (EAGAIN: another Fairlow holds it).
int LockDirectory(const char* directory, int& fd) {
    if (const int error = TryOpen(directory, O_RDONLY | O_DIRECTORY, 0, fd))
        return error;
    if (const int error = TryLock(fd, LOCK_EX | LOCK_NB)) {
        TryClose(fd);
        fd = -1;
        return error;
    }
    return 0;
}

bool SameDirectory(const char* a, const char* b) {
    struct stat one {};
    struct stat other {};
    return TryStat(a, one) == 0 && TryStat(b, other) == 0 && one.st_dev == other.st_dev &&
           one.st_ino == other.st_ino;
}

std::string Refusal(int error, const char* directory, const DataFilePlace& place) {
    if (error == EAGAIN)
        return "Fairlow is already running on the golfer file in " + RealFolder(place) +
               "; close it there first.";
    return ErrorName(error) + ": " + directory;
}

}  // namespace

bool LockDataDirectory(std::string* why) {
    if (lockFd >= 0)
        return true;
    DataFilePlace place;
    try {
        place = FindDataFilePlace();
    } catch (const ProgramFailure& failure) {
        *why = failure.what();
        return false;
    }
    if (const int error = LockDirectory(".", lockFd); error != 0) {
        *why = Refusal(error, CurrentDirectoryName, place);
        return false;
    }
    // The target's folder may be missing (a link to nowhere): the golfer file is then made
    // here by no one, and the open at start-up says so.
    struct stat target {};
    if (TryStat(place.directory.c_str(), target) == ENOENT ||
        SameDirectory(".", place.directory.c_str()))
        return true;
    if (const int error = LockDirectory(place.directory.c_str(), targetLockFd); error != 0) {
        *why = Refusal(error, place.directory.c_str(), place);
        UnlockDataDirectory();
        return false;
    }
    return true;
}

void UnlockDataDirectory() {
    // Closing a descriptor releases its lock; a failed close has let it go all the same.
    if (targetLockFd >= 0)
        TryClose(targetLockFd);
    targetLockFd = -1;
    if (lockFd >= 0)
        TryClose(lockFd);
    lockFd = -1;
}

bool DirectoryLockHeld(const std::string& directory) {
    struct stat info {};
    if (stat(directory.c_str(), &info) != 0)
        return false;
    // A line of the table: "1: FLOCK  ADVISORY  WRITE 1234 08:01:131074 0 EOF", the device's
    // major and minor number in hexadecimal, the inode in decimal.
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream words(line);
        std::string number, kind, mode, access, pid, file;
        words >> number >> kind;
        if (kind == "->")
            words >> kind;  // a waiter for the lock above it
        words >> mode >> access >> pid >> file;
        unsigned deviceMajor = 0, deviceMinor = 0;
        unsigned long long inode = 0;
        if (kind == "FLOCK" &&
            std::sscanf(file.c_str(), "%x:%x:%llu", &deviceMajor, &deviceMinor, &inode) == 3 &&
            deviceMajor == major(info.st_dev) && deviceMinor == minor(info.st_dev) &&
            inode == info.st_ino)
            return true;
    }
    return false;
}
