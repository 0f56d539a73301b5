/*
 * Makes the system calls on files and turns their outcomes into errno values or exceptions. A Try
 * function first asks PlannedFault, which consults the shared FileFaults plan and may answer with
 * an errno or end the process; only then does it make its own call. Writes take one more step,
 * since a torn write has to put part of its bytes before the process dies. The throwing functions
 * further down run a Try function and pass its errno to Check, though OpenFile, NameExists and
 * RemoveName look at ENOENT themselves first.
 */
#include "platform/file_io.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/failure.h"

FileFaultPlan FileFaults;

namespace {

// SIGKILL cannot be caught, so no handler, destructor or buffer flush runs, just as in a sudden
// death. The _exit keeps the promise of [[noreturn]].
[[noreturn]] void KillProcess() {
    kill(getpid(), SIGKILL);
    _exit(128 + SIGKILL);  // not reached
}

// Counts the call and acts out the planned fault. Returns the errno the call is to give (0:
// go on). A Tear of a write is left to the write, which knows its length.
int PlannedFault(FileCall kind) {
    FileFaultPlan& plan = FileFaults;
    // The count moves only while a fault is planned and the kind matches. With only = Close, opens
    // and writes in between leave it alone.
    if (plan.fault == FileFault::None || (plan.only != FileCall::Any && plan.only != kind))
        return 0;
    const bool isWrite = kind == FileCall::Write;
    const long call = ++plan.calls;
    // With at = 2, the second counted call is due, and with persistent the third and later ones
    // too. With at = 0 nothing is due, because the count is already 1 at the first test.
    const bool due = call == plan.at || (plan.persistent && call > plan.at && plan.at > 0);
    if (!due)
        return 0;
    switch (plan.fault) {
        case FileFault::Fail:
            return plan.error;
        case FileFault::Crash:
            KillProcess();
        case FileFault::Tear:
            if (!isWrite)
                KillProcess();
            // No errno is negative, so -1 can tell the write functions to tear. They are the only
            // callers that can receive it.
            return -1;
        case FileFault::None:
            break;
    }
    return 0;
}

// The write loops: `offset` < 0 writes at the file position (write), else at offset (pwrite).
int WriteLoop(int fd, const char* from, std::size_t length, off_t offset) {
    // A write may take fewer bytes than asked, so done carries the progress. If 4 of 10 bytes go
    // out, the next turn sends the 6 from from + 4, and pwrite moves its offset by the same 4.
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n =
            offset < 0 ? write(fd, from + done, length - done)
                       : pwrite(fd, from + done, length - done, offset + static_cast<off_t>(done));
        // An interrupted write that returns -1 has taken nothing, so done stays as it is and the
        // same bytes are offered again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        // No progress without an error would keep the loop turning forever, so it is reported as a
        // full disk.
        if (n == 0)
            return ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// A torn write: the planned part of the bytes reaches the file, then the process dies.
[[noreturn]] void TearWrite(int fd, const char* from, std::size_t length, off_t offset) {
    const long torn = FileFaults.tornLength;
    // Half is rounded down: 9 bytes put 4. A planned length beyond the write is cut to the write,
    // so tornLength 100 puts all 9.
    const std::size_t put =
        torn < 0 ? length / 2 : std::min(length, static_cast<std::size_t>(torn));
    // The result is dropped because the process dies next whether or not these bytes went out.
    WriteLoop(fd, from, put, offset);
    KillProcess();
}

// The sign of the plan's answer decides: positive is returned as the errno, negative tears the
// write, zero writes in full.
int FaultedWrite(int fd, const void* bytes, std::size_t length, off_t offset) {
    const char* from = static_cast<const char*>(bytes);
    const int planned = PlannedFault(FileCall::Write);
    if (planned > 0)
        return planned;
    if (planned < 0)
        TearWrite(fd, from, length, offset);
    return WriteLoop(fd, from, length, offset);
}

int ErrnoOf(int result) {
    return result == 0 ? 0 : errno;
}

}  // namespace

int TryWriteAll(int fd, const void* bytes, std::size_t length) {
    return FaultedWrite(fd, bytes, length, -1);
}

int TryPwriteAll(int fd, const void* bytes, std::size_t length, off_t offset) {
    return FaultedWrite(fd, bytes, length, offset);
}

// Unlike WriteLoop this stops after the first write that succeeds, leaving the caller to offer the
// rest from written onward. On an error written stays 0.
int TryWriteSome(int fd, const void* bytes, std::size_t length, std::size_t& written) {
    written = 0;
    const int planned = PlannedFault(FileCall::Write);
    if (planned > 0)
        return planned;
    if (planned < 0)
        TearWrite(fd, static_cast<const char*>(bytes), length, -1);
    for (;;) {
        const ssize_t n = write(fd, bytes, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno == EWOULDBLOCK ? EAGAIN : errno;
        // Taking nothing from a nonempty request counts as want of room. A request of 0 bytes
        // instead succeeds with written = 0.
        if (n == 0 && length > 0)
            return EAGAIN;
        written = static_cast<std::size_t>(n);
        return 0;
    }
}

// After a failure the buffer may already hold the leading bytes, so its content counts only when
// the result is 0.
int TryPreadAll(int fd, void* bytes, std::size_t length, off_t offset) {
    if (const int planned = PlannedFault(FileCall::Read))
        return planned;
    char* to = static_cast<char*>(bytes);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = pread(fd, to + done, length - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        // pread gives 0 at the end of the file; going on would repeat that answer without end.
        if (n == 0)
            return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int TryMapForReading(int fd, std::size_t length, MappedFile& mapped) {
    // Emptied before anything can fail, so after an error the caller holds an empty mapping that
    // Unmap leaves alone. A mapping still held in it must be let go beforehand.
    mapped = {};
    if (const int planned = PlannedFault(FileCall::Read))
        return planned;
    // mmap refuses a length of 0, so an empty file succeeds with the empty mapping.
    if (length == 0)
        return 0;
    void* base = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
    if (base == MAP_FAILED)
        return errno;
    int error = 0;
    while (madvise(base, length, MADV_POPULATE_READ) != 0) {
        if (errno == EINTR)
            continue;
        // EINVAL: the kernel does not know the advice. EFAULT: a page could not be read in,
        // which a read of the same bytes reports as EIO.
        error = errno == EINVAL ? ENOTSUP : errno == EFAULT ? EIO : errno;
        break;
    }
    // The errno was saved in error, so munmap cannot disturb it, and the caller gets no mapping to
    // release.
    if (error != 0) {
        munmap(base, length);
        return error;
    }
    mapped = {static_cast<const std::uint8_t*>(base), length};
    return 0;
}

// Clearing the struct makes a second call harmless. The cast is needed because munmap takes a
// pointer to non-const memory.
void Unmap(MappedFile& mapped) noexcept {
    if (mapped.bytes != nullptr)
        munmap(const_cast<std::uint8_t*>(mapped.bytes), mapped.length);
    mapped = {};
}

int TryOpen(const char* name, int flags, mode_t mode, int& fd) {
    fd = -1;
    if (const int planned = PlannedFault(FileCall::Open))
        return planned;
    for (;;) {
        // O_CLOEXEC is added whatever the caller's flags, so the descriptor does not pass to a
        // program started by exec. On failure fd is left at -1.
        fd = open(name, flags | O_CLOEXEC, mode);
        if (fd >= 0)
            return 0;
        if (errno != EINTR)
            return errno;
    }
}

int TryClose(int fd) {
    if (const int planned = PlannedFault(FileCall::Close)) {
        // The real descriptor is closed even when failure is planned; otherwise the test would
        // leak one.
        close(fd);  // a failed close has let the descriptor go all the same
        return planned;
    }
    // Closing again after EINTR could hit an unrelated file that has since been given the same
    // number.
    if (close(fd) == 0 || errno == EINTR)
        return 0;
    return errno;
}

int TryFsync(int fd) {
    if (const int planned = PlannedFault(FileCall::Sync))
        return planned;
    // Tested after PlannedFault, so a skipped flush has still been counted and can still be made
    // to fail.
    if (FileFaults.skipFlushes)
        return 0;
    return ErrnoOf(fsync(fd));
}

int TryFdatasync(int fd) {
    if (const int planned = PlannedFault(FileCall::Sync))
        return planned;
    if (FileFaults.skipFlushes)
        return 0;
    return ErrnoOf(fdatasync(fd));
}

int TryFtruncate(int fd, off_t length) {
    if (const int planned = PlannedFault(FileCall::Truncate))
        return planned;
    for (;;) {
        if (ftruncate(fd, length) == 0)
            return 0;
        if (errno != EINTR)
            return errno;
    }
}

int TryFstat(int fd, struct stat& info) {
    if (const int planned = PlannedFault(FileCall::Stat))
        return planned;
    return ErrnoOf(fstat(fd, &info));
}

// Describes a symbolic link itself, where TryStat follows it to its target.
int TryLstat(const char* name, struct stat& info) {
    if (const int planned = PlannedFault(FileCall::Stat))
        return planned;
    return ErrnoOf(lstat(name, &info));
}

int TryStat(const char* name, struct stat& info) {
    if (const int planned = PlannedFault(FileCall::Stat))
        return planned;
    return ErrnoOf(stat(name, &info));
}

int TryLock(int fd, int operation) {
    if (const int planned = PlannedFault(FileCall::Lock))
        return planned;
    for (;;) {
        if (flock(fd, operation) == 0)
            return 0;
        // Both spellings of "would block" come back as EAGAIN, so callers test for one value.
        // Without LOCK_NB in operation the call waits for the lock.
        if (errno != EINTR)
            return errno == EWOULDBLOCK ? EAGAIN : errno;
    }
}

int TryRename(const char* from, const char* to) {
    if (const int planned = PlannedFault(FileCall::Rename))
        return planned;
    return ErrnoOf(rename(from, to));
}

int TryLink(const char* from, const char* to) {
    if (const int planned = PlannedFault(FileCall::Link))
        return planned;
    return ErrnoOf(link(from, to));
}

int TryUnlink(const char* name) {
    if (const int planned = PlannedFault(FileCall::Unlink))
        return planned;
    return ErrnoOf(unlink(name));
}

int TryMakeDirectory(const char* name, mode_t mode) {
    if (const int planned = PlannedFault(FileCall::MakeDirectory))
        return planned;
    return ErrnoOf(mkdir(name, mode));
}

int TryReadLink(const char* name, char* target, std::size_t size, std::size_t& length) {
    length = 0;
    if (const int planned = PlannedFault(FileCall::ReadLink))
        return planned;
    const ssize_t n = readlink(name, target, size);
    if (n < 0)
        return errno;
    // readlink cuts a long target without saying so, so a full buffer may be a cut one. With size
    // 8, a target of 7 bytes is accepted and one of 8 refused.
    if (static_cast<std::size_t>(n) >= size)
        return ENAMETOOLONG;
    length = static_cast<std::size_t>(n);
    return 0;
}

int TrySyncDirectory(const char* directory) {
    if (const int planned = PlannedFault(FileCall::Sync))
        return planned;
    if (FileFaults.skipFlushes)
        return 0;
    // This open and the fsync below bypass the plan; the whole operation counts as one Sync, plus
    // one Close from TryClose.
    const int fd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = ErrnoOf(fsync(fd));
    // A failed close is a failure too, though the flush before it went well.
    const int closeError = TryClose(fd);
    return error != 0 ? error : closeError;
}

// Each byte is mixed in by exclusive or before the multiplication, which wraps modulo 2 to the
// 64th. Zero bytes give the starting value. Changing either constant or the order would make
// checksums stored earlier fail to match.
std::uint64_t ContentChecksum(const void* bytes, std::size_t length) {
    const auto* from = static_cast<const std::uint8_t*>(bytes);
    std::uint64_t hash = 14695981039346656037ULL;
    for (std::size_t i = 0; i < length; ++i) {
        hash ^= from[i];
        hash *= 1099511628211ULL;
    }
    return hash;
}

// ---- Throwing wrappers ----

namespace {

// FailWithErrno does not return, so code after a Check may rely on the call having succeeded.
void Check(int error, std::string_view name) {
    if (error != 0)
        FailWithErrno(error, name);
}

}  // namespace

void WriteAll(int fd, const void* bytes, std::size_t length, std::string_view name) {
    Check(TryWriteAll(fd, bytes, length), name);
}

void PwriteAll(int fd, const void* bytes, std::size_t length, off_t offset, std::string_view name) {
    Check(TryPwriteAll(fd, bytes, length, offset), name);
}

void PreadAll(int fd, void* bytes, std::size_t length, off_t offset, std::string_view name) {
    Check(TryPreadAll(fd, bytes, length, offset), name);
}

int OpenFile(const char* path, int flags, mode_t mode, std::string_view name) {
    int fd = -1;
    const int error = TryOpen(path, flags, mode, fd);
    // With O_CREAT a missing file would have been made, so ENOENT points to its folder. If no
    // missing folder is found, Check reports the plain ENOENT.
    if (error == ENOENT && (flags & O_CREAT) != 0) {
        const std::string folder = MissingFolderOf(path);
        if (!folder.empty())
            throw ProgramFailure("Folder not found: " + folder + " (for " + std::string(name) +
                                 ")");
    }
    Check(error, name);
    return fd;
}

// Walks up from the file's own folder, remembering the last one missing. For /mnt/usb/a/x.pdf with
// only /mnt there, it notes /mnt/usb/a, then /mnt/usb, and returns /mnt/usb on finding /mnt.
std::string MissingFolderOf(const std::string& path) {
    std::string missing;
    for (std::string folder = path;;) {
        const std::size_t slash = folder.find_last_of('/');
        // A bare name has no folder to test, and the root is taken to exist.
        if (slash == std::string::npos || slash == 0)
            return missing;
        folder.resize(slash);
        struct stat info {};
        // Another error, such as EACCES, also ends the walk, since it does not show that the
        // folder is missing.
        if (TryStat(folder.c_str(), info) != ENOENT)
            return missing;
        missing = folder;
    }
}

void CloseFile(int& fd, std::string_view name) {
    const int closing = fd;
    // Cleared before the close can throw, so cleanup that calls CloseFile again finds -1 and does
    // not close a reused number.
    fd = -1;
    if (closing >= 0)
        Check(TryClose(closing), name);
}

void SyncFile(int fd, std::string_view name) {
    Check(TryFsync(fd), name);
}

void SyncFileData(int fd, std::string_view name) {
    Check(TryFdatasync(fd), name);
}

void TruncateFile(int fd, off_t length, std::string_view name) {
    Check(TryFtruncate(fd, length), name);
}

struct stat FileInfo(int fd, std::string_view name) {
    struct stat info {};
    Check(TryFstat(fd, info), name);
    return info;
}

off_t FileLength(int fd, std::string_view name) {
    return FileInfo(fd, name).st_size;
}

bool NameExists(const char* path, std::string_view name) {
    struct stat info {};
    const int error = TryLstat(path, info);
    // Only ENOENT means no; another error throws rather than passing for an absent name.
    if (error == ENOENT)
        return false;
    Check(error, name);
    return true;
}

void RenameFile(const char* from, const char* to, std::string_view name) {
    Check(TryRename(from, to), name);
}

bool RemoveName(const char* path, std::string_view name) {
    // Removing without looking first leaves no gap in which the name could come or go between the
    // two steps.
    const int error = TryUnlink(path);
    if (error == ENOENT)
        return false;
    Check(error, name);
    return true;
}

void SyncDirectory(const char* directory, std::string_view name) {
    Check(TrySyncDirectory(directory), name);
}

std::string FileKindName(unsigned mode) {
    // The mask drops the permission bits, so a folder is recognised whatever its access rights.
    // Kinds without a case, a symbolic link among them, take the default.
    switch (mode & S_IFMT) {
        case S_IFDIR:
            return "a folder";
        case S_IFIFO:
            return "a named pipe (FIFO)";
        case S_IFCHR:
            return "a character device";
        case S_IFBLK:
            return "a block device";
        case S_IFSOCK:
            return "a socket";
        default:
            return "no plain file";
    }
}
