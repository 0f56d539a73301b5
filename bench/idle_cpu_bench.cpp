// The live program idle at the main menu: how much of a core it uses while it only keeps the
// clock on row 2 turning. Runs build/fairlow on a pseudo-terminal for ten seconds and reads its
// CPU time from /proc/PID/schedstat (nanoseconds: the tick counts of /proc/PID/stat cannot
// resolve a tenth of a percent). Reports "cpu_percent" of one core and "wakeups_per_s" (the
// times it was scheduled to run, about one a second when it sleeps between clock turns), and how
// the clock turns: "updates_per_s" (one a second: no second skipped or drawn twice) and
// "turn_lag_ms_max", the latest after the start of its real second that an update arrived.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pty_program.h"

namespace {

namespace fs = std::filesystem;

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

// Milliseconds since the current second of the system clock began.
double MsIntoSecond() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(now).count() %
                               1000000) /
           1000.0;
}

struct Watch {
    int updates = 0;
    double latestLagMs = 0;
};

// Reads the program's output for `seconds`, noting when each update came.
Watch WatchClock(PtyProgram& program, double seconds) {
    Watch watch;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        const double left =
            std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count();
        if (program.ReadOnce(std::max(0.0, left)) > 0) {
            ++watch.updates;
            watch.latestLagMs = std::max(watch.latestLagMs, MsIntoSecond());
        }
    }
    return watch;
}

void BM_IdleAtMainMenu(benchmark::State& state) {
    std::string pattern = (fs::temp_directory_path() / "fairlow-idle-XXXXXX").string();
    const fs::path directory = mkdtemp(pattern.data());
    for (auto _ : state) {
        PtyProgram program;
        if (!program.Start(FAIRLOW_BINARY, directory, "xterm-256color", "C.UTF-8") ||
            !program.ReadUntil("Press any key", 10) || (program.Type(" "), false) ||
            !program.ReadUntil("F A I R L O W", 10)) {
            state.SkipWithError("the program did not reach its main menu");
            break;
        }
        program.ReadUntil("", 1.0);  // let the menu settle into its wait
        const Schedstat before = ReadSchedstat(program.pid);
        const auto start = std::chrono::steady_clock::now();
        const Watch watch = WatchClock(program, 10.0);
        const Schedstat after = ReadSchedstat(program.pid);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        program.Type("\x1b");
        program.Finish(2.0);
        state.counters["cpu_percent"] =
            100.0 * static_cast<double>(after.runNs - before.runNs) / (seconds * 1e9);
        state.counters["wakeups_per_s"] =
            static_cast<double>(after.timeslices - before.timeslices) / seconds;
        state.counters["updates_per_s"] = watch.updates / seconds;
        state.counters["turn_lag_ms_max"] = watch.latestLagMs;
    }
    fs::remove_all(directory);
}

}  // namespace

BENCHMARK(BM_IdleAtMainMenu)->Iterations(1)->Unit(benchmark::kSecond);
