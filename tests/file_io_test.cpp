// The file layer: whole writes and reads, the failure line it gives, and the faults a test plants.
#include "platform/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "harness.h"
#include "platform/failure.h"

namespace {

// Resets the plan whatever the test did.
struct PlannedFaults {
    explicit PlannedFaults(FileFaultPlan plan) { FileFaults = plan; }
    ~PlannedFaults() { FileFaults = FileFaultPlan{}; }
};

std::string Failure(auto action) {
    try {
        action();
    } catch (const ProgramFailure& failure) {
        return failure.what();
    }
    return "";
}

TEST(FileIo, WritesReadsAndNamesTheFileOfAFailure) {
    Session s;
    int fd = OpenFile("data", O_RDWR | O_CREAT, 0644, "data");
    WriteAll(fd, "hello ", 6, "data");
    PwriteAll(fd, "world", 5, 6, "data");
    char back[11] = {};
    PreadAll(fd, back, 11, 0, "data");
    EXPECT_EQ(std::string(back, 11), "hello world");
    EXPECT_EQ(FileLength(fd, "data"), 11);
    // Reading past the end is a failure, not a short answer.
    EXPECT_EQ(Failure([&] { PreadAll(fd, back, 2, 10, "data"); }), "Device I/O error: data");
    CloseFile(fd, "data");
    EXPECT_EQ(fd, -1);

    EXPECT_EQ(Failure([] { OpenFile("missing/x", O_RDONLY, 0, "Scores.Ran"); }),
              "File not found: Scores.Ran");
    EXPECT_TRUE(NameExists("data", "data"));
    EXPECT_TRUE(RemoveName("data", "data"));
    EXPECT_FALSE(RemoveName("data", "data"));
    EXPECT_FALSE(NameExists("data", "data"));
}

TEST(FileIo, TheChosenCallFailsWithTheChosenErrorOnceOrFromThenOn) {
    Session s;
    int fd = OpenFile("data", O_RDWR | O_CREAT, 0644, "data");
    {
        // Calls 1 (write) and 3 (write) pass; call 2 (fsync) fails once.
        PlannedFaults plan({FileFault::Fail, 2, EIO, false, 0});
        EXPECT_EQ(TryWriteAll(fd, "ab", 2), 0);
        EXPECT_EQ(TryFsync(fd), EIO);
        EXPECT_EQ(TryWriteAll(fd, "cd", 2), 0);
        EXPECT_EQ(FileFaults.calls, 3);
    }
    {
        PlannedFaults plan({FileFault::Fail, 1, ENOSPC, true, 0});
        EXPECT_EQ(Failure([&] { WriteAll(fd, "ef", 2, "Scores.Ran"); }), "Disk full: Scores.Ran");
        EXPECT_EQ(TryFdatasync(fd), ENOSPC);
        EXPECT_EQ(TryRename("data", "other"), ENOSPC);
    }
    EXPECT_EQ(FileLength(fd, "data"), 4);  // the failed write wrote nothing
    CloseFile(fd, "data");
}

// The end of a child that plants a fault and makes calls.
int ChildEndsWith(FileFault fault, long at) {
    const pid_t child = fork();
    if (child == 0) {
        FileFaults = {fault, at, 0, false, 0};
        int fd = -1;
        TryOpen("data", O_WRONLY | O_CREAT | O_TRUNC, 0644, fd);
        TryWriteAll(fd, "0123456789", 10);
        TryFsync(fd);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 1000 + WEXITSTATUS(status);
}

TEST(FileIo, ACrashKillsTheProcessAtTheCallAndATornWriteLeavesHalfItsBytes) {
    Session s;
    struct Case {
        FileFault fault;
        long at;
        int end;  // the signal that ended the child, or 1000 + its exit code
        std::string bytes;
        bool exists;
    };
    const Case cases[] = {
        {FileFault::Crash, 1, SIGKILL, "", false},          // before the open
        {FileFault::Crash, 2, SIGKILL, "", true},           // before the write
        {FileFault::Tear, 2, SIGKILL, "01234", true},       // half the write
        {FileFault::Tear, 3, SIGKILL, "0123456789", true},  // a torn fsync is a crash
        {FileFault::Crash, 4, 1000, "0123456789", true},    // no fourth call
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        unlink("data");
        EXPECT_EQ(ChildEndsWith(c.fault, c.at), c.end);
        EXPECT_EQ(s.Exists("data"), c.exists);
        EXPECT_EQ(s.FileBytes("data"), c.bytes);
    }
}

}  // namespace
