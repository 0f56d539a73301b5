#include "store/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/failure.h"
#include "platform/file_io.h"

static int lockFd = -1;  // the current directory, held open and flock'ed while the program runs

bool LockDataDirectory(std::string* why) {
    if (lockFd >= 0)
        return true;
    int fd = -1;
    if (const int error = TryOpen(".", O_RDONLY | O_DIRECTORY, 0, fd); error != 0) {
        *why = ErrorName(error) + ": current directory";
        return false;
    }
    if (const int error = TryLock(fd, LOCK_EX | LOCK_NB); error != 0) {
        TryClose(fd);
        *why = error == EAGAIN
                   ? "Fairlow is already running in this directory; close it there first."
                   : ErrorName(error) + ": current directory";
        return false;
    }
    lockFd = fd;
    return true;
}

void UnlockDataDirectory() {
    if (lockFd < 0)
        return;
    TryClose(lockFd);  // closing the descriptor releases the lock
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
