// The real program on a pseudo-terminal of its own: the test or benchmark is the terminal. It
// reads every byte the program sends (so they can be checked byte for byte, in any locale) and
// writes what a keyboard would. Shared by the live tests and the idle benchmark.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

struct PtyProgram {
    pid_t pid = -1;
    int master = -1;
    std::string output;  // everything the program has sent so far
    int reads = 0;       // reads that brought bytes

    // Starts `binary` in `directory` on an 80x25 pseudo-terminal with the terminal type and the
    // locale (LC_ALL) given, and the command-line words `args`.
    bool Start(const std::string& binary, const std::string& directory, const char* termType,
               const char* locale, std::vector<std::string> args = {}) {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            return false;
        const std::string slaveName = ptsname(master);
        pid = fork();
        if (pid == 0) {
            setsid();
            const int slave = open(slaveName.c_str(), O_RDWR);
            ioctl(slave, TIOCSCTTY, 0);
            winsize size{};
            size.ws_row = 25;
            size.ws_col = 80;
            ioctl(slave, TIOCSWINSZ, &size);
            dup2(slave, 0);
            dup2(slave, 1);
            dup2(slave, 2);
            if (slave > 2)
                close(slave);
            close(master);
            if (chdir(directory.c_str()) != 0)
                _exit(126);
            setenv("TERM", termType, 1);
            setenv("LC_ALL", locale, 1);
            std::vector<char*> argv = {const_cast<char*>(binary.c_str())};
            for (std::string& arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(binary.c_str(), argv.data());
            _exit(127);
        }
        return pid > 0;
    }

    void Type(const std::string& bytes) const {
        if (write(master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            return;
    }

    // Waits up to `seconds` for one read of what the program sends: 1 when bytes came, 0 when
    // none did in time, -1 when the program has gone.
    int ReadOnce(double seconds) {
        pollfd input{master, POLLIN, 0};
        if (poll(&input, 1, static_cast<int>(seconds * 1000) + 1) <= 0)
            return 0;
        char buffer[4096];
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0)
            return -1;
        output.append(buffer, static_cast<std::size_t>(got));
        ++reads;
        return 1;
    }

    // Reads what the program sends until `text` has appeared after `from` (true), or for
    // `seconds` when no text is given; false when the time ran out first or the program ended.
    bool ReadUntil(const std::string& text, double seconds, std::size_t from = 0) {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (text.empty() || output.find(text, from) == std::string::npos) {
            const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
            if (left < 0)
                return text.empty();
            if (ReadOnce(left) < 0)
                return false;
        }
        return true;
    }

    // Waits for the program to end (SIGTERM after `seconds`); its exit status, or 128 + the
    // signal that ended it.
    int Finish(double seconds) {
        int status = 0;
        if (pid > 0) {
            ReadUntil("", seconds);
            if (waitpid(pid, &status, WNOHANG) != pid) {
                kill(pid, SIGTERM);
                // A sanitizer build whose leak check is caught by the signal can wait for
                // ever: after a grace period it is killed, so nothing outlives the test.
                if (!WaitForExit(5, status)) {
                    kill(pid, SIGKILL);
                    waitpid(pid, &status, 0);
                }
            }
            pid = -1;
            // What it sent on its way out.
            while (ReadOnce(0) > 0) {
            }
        }
        if (master >= 0)
            close(master);
        master = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Waits up to `seconds` for the program to end; false when it is still running.
    bool WaitForExit(double seconds, int& status) const {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (waitpid(pid, &status, WNOHANG) != pid) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            usleep(10000);
        }
        return true;
    }

    ~PtyProgram() { Finish(0); }
};
