// What each signal does to a live run, tried in a child process so the test's own signals stay
// as they were.
#include "shell/signals.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/platform.h"

namespace {

// Runs `body` in a child with the run's signal handlers installed; gives the child's exit
// status, or 128 + the signal that killed it.
template <typename Body>
int InChild(Body body) {
    const pid_t child = fork();
    if (child == 0) {
        Platform = PlatformState{};
        InstallSignalHandlers();
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(Signals, EachStopSignalAsksTheRunToStopAndIsRemembered) {
    for (const int signal : StopSignals) {
        const int status = InChild([signal] {
            raise(signal);
            // 1: the handler ran, asked for the stop and kept the signal for the exit status.
            return Platform.stopRequested && StopSignalReceived() == signal ? 1 : 2;
        });
        EXPECT_EQ(status, 1) << "signal " << signal;
    }
}

TEST(Signals, AWriteToAPipeWithoutAReaderFailsWithEpipe) {
    const int status = InChild([] {
        int ends[2];
        if (pipe(ends) != 0)
            return 3;
        close(ends[0]);
        const ssize_t written = write(ends[1], "x", 1);
        return written < 0 && errno == EPIPE ? 1 : 2;
    });
    EXPECT_EQ(status, 1) << "128 + 13 would be SIGPIPE killing the program";
}

TEST(Signals, AWritePastTheFileSizeLimitFailsWithEfbig) {
    const std::string name =
        (std::filesystem::temp_directory_path() / ("fairlow-fsize-" + std::to_string(getpid())))
            .string();
    const int status = InChild([&name] {
        const rlimit limit{4, 4};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 3;
        FILE* file = std::fopen(name.c_str(), "w");
        if (file == nullptr)
            return 4;
        const int fd = fileno(file);
        const ssize_t first = write(fd, "1234", 4);
        const ssize_t second = write(fd, "5", 1);
        const int error = errno;
        std::fclose(file);
        return first == 4 && second < 0 && error == EFBIG ? 1 : 2;
    });
    std::filesystem::remove(name);
    EXPECT_EQ(status, 1) << "128 + 25 would be SIGXFSZ killing the program";
}

}  // namespace
