// The live program idle at the main menu: how much of a core it uses while it only keeps the
// clock on row 2 turning. Runs build/fairlow on a pseudo-terminal for ten seconds and reads its
// CPU time from /proc/PID/schedstat (nanoseconds: the tick counts of /proc/PID/stat cannot
// resolve a tenth of a percent). Reports "cpu_percent" of one core and "wakeups_per_s" (the
// times it was scheduled to run, about one a second when it sleeps between clock turns), and how
// the clock turns: "updates_per_s" (one a second: no second skipped or drawn twice) and
// "turn_lag_ms_max", the latest an update arrived after the real second began.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Schedstat {
    std::uint64_t runNs = 0;
    std::uint64_t timeslices = 0;
};

Schedstat ReadSchedstat(pid_t pid) {
    Schedstat stat;
    std::uint64_t waitNs = 0;
    std::ifstream file("/proc/" + std::to_string(pid) + "/schedstat");
    file >> stat.runNs >> waitNs >> stat.timeslices;
    return stat;
}

// The program on the slave side of a new pseudo-terminal, in a directory of its own.
struct LiveProgram {
    pid_t pid = -1;
    int master = -1;
    std::string output;      // everything it has sent so far
    int updates = 0;         // reads that brought bytes
    double latestLagMs = 0;  // the latest, past the start of its real second, a read came
};

// Milliseconds since the current second of the system clock began.
double MsIntoSecond() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(now).count() %
                               1000000) /
           1000.0;
}

LiveProgram StartOnPty(const fs::path& directory) {
    LiveProgram program;
    program.master = posix_openpt(O_RDWR | O_NOCTTY);
    if (program.master < 0 || grantpt(program.master) != 0 || unlockpt(program.master) != 0)
        return program;
    const std::string slaveName = ptsname(program.master);
    program.pid = fork();
    if (program.pid == 0) {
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
        close(program.master);
        if (chdir(directory.c_str()) != 0)
            _exit(126);
        setenv("TERM", "xterm-256color", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        execl(FAIRLOW_BINARY, FAIRLOW_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    return program;
}

// Reads what the program sends for `seconds`, or until `text` has appeared when one is given.
bool Drain(LiveProgram& program, double seconds, const std::string& text = "") {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
        if (!text.empty() && program.output.find(text) != std::string::npos)
            return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd input{program.master, POLLIN, 0};
        if (poll(&input, 1, static_cast<int>(left.count()) + 1) <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = read(program.master, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        program.output.append(buffer, static_cast<std::size_t>(got));
        ++program.updates;
        program.latestLagMs = std::max(program.latestLagMs, MsIntoSecond());
    }
    return text.empty() || program.output.find(text) != std::string::npos;
}

void Stop(LiveProgram& program) {
    if (program.pid > 0) {
        if (write(program.master, "\x1b", 1) == 1)
            Drain(program, 2.0, "\x1b[?1049l");
        kill(program.pid, SIGTERM);
        waitpid(program.pid, nullptr, 0);
    }
    if (program.master >= 0)
        close(program.master);
}

void BM_IdleAtMainMenu(benchmark::State& state) {
    std::string pattern = (fs::temp_directory_path() / "fairlow-idle-XXXXXX").string();
    const fs::path directory = mkdtemp(pattern.data());
    for (auto _ : state) {
        LiveProgram program = StartOnPty(directory);
        if (program.pid <= 0 || !Drain(program, 10.0, "Press any key") ||
            write(program.master, " ", 1) != 1 || !Drain(program, 10.0, "F A I R L O W")) {
            state.SkipWithError("the program did not reach its main menu");
            Stop(program);
            break;
        }
        Drain(program, 1.0);  // let the menu settle into its wait
        program.updates = 0;
        program.latestLagMs = 0;
        const Schedstat before = ReadSchedstat(program.pid);
        const auto start = Clock::now();
        Drain(program, 10.0);
        const Schedstat after = ReadSchedstat(program.pid);
        const double elapsedNs = static_cast<double>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count());
        const int updates = program.updates;
        const double lag = program.latestLagMs;
        Stop(program);
        state.counters["updates_per_s"] = updates / (elapsedNs / 1e9);
        state.counters["turn_lag_ms_max"] = lag;
        state.counters["cpu_percent"] =
            100.0 * static_cast<double>(after.runNs - before.runNs) / elapsedNs;
        state.counters["wakeups_per_s"] =
            static_cast<double>(after.timeslices - before.timeslices) / (elapsedNs / 1e9);
    }
    fs::remove_all(directory);
}

}  // namespace

BENCHMARK(BM_IdleAtMainMenu)->Iterations(1)->Unit(benchmark::kSecond);
