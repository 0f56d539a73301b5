#include "store/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "ui/failure.h"

static int lockFd = -1;  // the current directory, held open and flock'ed while the program runs

bool LockDataDirectory(std::string* why) {
    if (lockFd >= 0)
        return true;
    const int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *why = ErrorName(errno) + ": current directory";
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        *why = error == EWOULDBLOCK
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
    close(lockFd);  // closing the descriptor releases the lock
    lockFd = -1;
}
