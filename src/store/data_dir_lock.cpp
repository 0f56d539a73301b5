#include "store/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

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
