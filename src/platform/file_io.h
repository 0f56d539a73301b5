// Every call Fairlow makes on a file: one small layer, so a failure reads the same everywhere
// and a test can make any one call go wrong.
//
// Two levels:
//   Try...   the core. Each returns 0 or the errno of the failure, carries a short read or
//            write on to the end, never throws and allocates nothing, so it may be called from
//            a signal handler (the terminal's emergency restore does). The calls that can wait
//            on a pipe, a device or a lock (open, read, write, ftruncate, flock) are made
//            again when a signal interrupts them (EINTR; the handlers are installed without
//            SA_RESTART). The others (stat, rename, link, unlink, mkdir, readlink, the
//            flushes) do not wait on a signal on a local file system, so an EINTR from one is
//            a failure like any other; a close is never made again, as Linux has let the
//            descriptor go whatever close answered.
//   the rest throwing wrappers on top: a failure ends the program through FailWithErrno with
//            the name the secretary knows the file by ("Disk full: Scores.Ran").
//
// A call that fails on purpose: FileFaults below counts every call of the core (a whole
// WriteAll is one call, however many write()s it takes) and, at the call a test chose, makes
// it fail with an errno, end the process as a kill -9 would, or write half its bytes and then
// end the process (a write torn by a power cut). In the program FileFaults stays zero and the
// layer costs one increment and one comparison per call.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// ---- Faults a test plants ----

enum class FileFault {
    None,
    Fail,   // the call gives `error` and does nothing
    Crash,  // the process is killed before the call acts
    Tear,   // a write puts half its bytes and the process is killed; any other call: Crash
};

// The kinds of call, so a plan can count one kind only ("the second close").
enum class FileCall {
    Any,
    Open,
    Close,
    Read,
    Write,
    Sync,  // fsync, fdatasync and the flush of a directory
    Truncate,
    Stat,
    Rename,
    Link,
    Unlink,
    ReadLink,
    MakeDirectory,
    Lock,
};

struct FileFaultPlan {
    FileFault fault = FileFault::None;
    long at = 0;                    // the counted call (1, 2, ...) that goes wrong
    int error = 0;                  // the errno of FileFault::Fail
    bool persistent = false;        // Fail: every call from `at` on fails, not only that one
    long calls = 0;                 // calls counted so far
    long tornLength = -1;           // Tear: the bytes the torn write puts (-1: half of them)
    FileCall only = FileCall::Any;  // the kind of call counted
    // Flushes are counted and may fail but are not made: no test can cut the power, and a
    // test that runs an operation hundreds of times should not wait for the disk each time.
    bool skipFlushes = false;
};

// Written by tests only; counted by every core call.
extern FileFaultPlan FileFaults;

// ---- The core: 0 or an errno; async-signal-safe; never throws ----

int TryWriteAll(int fd, const void* bytes, std::size_t length);
int TryPwriteAll(int fd, const void* bytes, std::size_t length, off_t offset);
// EIO when the file ends before `length` bytes were read.
int TryPreadAll(int fd, void* bytes, std::size_t length, off_t offset);
// One write that may take fewer bytes than asked (a pipe or a device opened without blocking):
// `written` is what it took; EAGAIN when it took nothing for want of room.
int TryWriteSome(int fd, const void* bytes, std::size_t length, std::size_t& written);
int TryOpen(const char* name, int flags, mode_t mode, int& fd);
// A close interrupted by a signal has still let the descriptor go (Linux): that counts as done.
int TryClose(int fd);
int TryFsync(int fd);
int TryFdatasync(int fd);
int TryFtruncate(int fd, off_t length);
int TryFstat(int fd, struct stat& info);
int TryLstat(const char* name, struct stat& info);
int TryStat(const char* name, struct stat& info);
// flock(2) with `operation` (LOCK_EX | LOCK_NB and the like).
int TryLock(int fd, int operation);
int TryRename(const char* from, const char* to);
int TryLink(const char* from, const char* to);
int TryUnlink(const char* name);
int TryMakeDirectory(const char* name, mode_t mode);
// The target a symbolic link names, as a text of `length` bytes in `target` (not terminated).
int TryReadLink(const char* name, char* target, std::size_t size, std::size_t& length);
// Opens the directory, flushes it (names made, renamed or removed in it reach the disk) and
// closes it; the errno of the flush or, failing that, of the close.
int TrySyncDirectory(const char* directory);

// The first `length` bytes of a file, mapped for reading: the page cache's own pages, so a
// job that takes a large file's records in an order of its own neither copies the file nor
// needs memory as large as it. The pages are read in by the call itself, so a disk's read
// error is this call's errno (counted as a read) rather than a signal at the first touch.
// ENOTSUP where the system cannot read a mapping in ahead (Linux before 5.14): the caller
// reads the bytes instead. The file must not shrink while it is mapped: another program
// cutting it short would end this one (SIGBUS); the golfer file is held under the folder's
// lock while Fairlow runs.
struct MappedFile {
    const std::uint8_t* bytes = nullptr;
    std::size_t length = 0;
};
int TryMapForReading(int fd, std::size_t length, MappedFile& mapped);
// Lets a mapping go; an empty one is left alone.
void Unmap(MappedFile& mapped) noexcept;

// The FNV-1a checksum by which a small record of the program's own (the journal, the purge's
// intent) proves that it was written whole.
std::uint64_t ContentChecksum(const void* bytes, std::size_t length);

// ---- Throwing wrappers: `name` is the file as the failure line shows it ----

void WriteAll(int fd, const void* bytes, std::size_t length, std::string_view name);
void PwriteAll(int fd, const void* bytes, std::size_t length, off_t offset, std::string_view name);
void PreadAll(int fd, void* bytes, std::size_t length, off_t offset, std::string_view name);
// The descriptor of the opened file. A file to be made in a folder that is not there names the
// first folder of its path that is missing: "Folder not found: /mnt/usb (for /mnt/usb/x.pdf)".
int OpenFile(const char* path, int flags, mode_t mode, std::string_view name);
// The first folder of the path that does not exist ("" when its own folder is there).
std::string MissingFolderOf(const std::string& path);
// Lets the descriptor go (fd becomes -1 before the close is tried); -1 is left alone.
void CloseFile(int& fd, std::string_view name);
void SyncFile(int fd, std::string_view name);
void SyncFileData(int fd, std::string_view name);
void TruncateFile(int fd, off_t length, std::string_view name);
off_t FileLength(int fd, std::string_view name);
struct stat FileInfo(int fd, std::string_view name);
// True when the name stands in the directory (a link counts as itself, not its target).
bool NameExists(const char* path, std::string_view name);
void RenameFile(const char* from, const char* to, std::string_view name);
// True when the name was there and is now gone; false when it was not there.
bool RemoveName(const char* path, std::string_view name);
void SyncDirectory(const char* directory, std::string_view name);

// "a folder", "a named pipe (FIFO)", "a character device", ... for a stat mode, as a line
// refusing a file of the wrong kind names it.
std::string FileKindName(unsigned mode);
