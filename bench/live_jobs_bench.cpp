// The club list and the purge as the secretary runs them: build/fairlow on a pseudo-terminal of
// its own (tests/pty_program.h), timed black-box from the key that starts the job to the main
// menu being back on the screen, at 100,000 and 1,000,000 golfers. Beside each, its floor in the
// same iteration on the same club file:
//   - the club list (Enter on the list's entry screen, to the menu): the golfer file copied once
//     in 1 MiB blocks through the page cache;
//   - the purge of every tenth golfer (Enter at the confirmation, then a key after "Press any key
//     to continue...", to the menu), with the day's safety copy already made: the golfer file
//     copied, flushed to disk, renamed over "Scores.Ran" and the directory flushed; that copy
//     is the club the purge then works on. The day's copy of the same club is made before the
//     floor, not between the floor and the purge: on a machine that hands freed memory back to
//     its host (a virtual machine with free page reporting), pages freed a moment ago are
//     cheap and fresh ones dear, and a 301 MB copy made in between took the cheap pages the
//     floor had just freed, so that the purge alone paid for fresh ones.
// The counters give the floor's median, the ratio of the medians and the program's own peak
// resident memory (VmHWM, start-up index included); the label names the file system.
// Apart: Esc typed while a 2,000,000-golfer list prints. esc_to_menu_ms is the time from the
// Esc's write to the first byte of the menu, over_esc_delay_ms that time less the key decoder's
// Esc delay (the most of the runs); stopped counts the lists the Esc ended early, each after a
// whole golfer line and the closing rule.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "club_fixture.h"
#include "print/printer_output.h"
#include "pty_program.h"
#include "reports/purge_files.h"
#include "store/daily_copy.h"
#include "store/data_file.h"
#include "term/key_decode.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double PatienceSeconds = 120;
// Row 16 of the main menu; no screen of the list or the purge shows it.
constexpr const char* MenuText = "Exit Program.";
const std::string ClosingRule = std::string(77, '=') + "\r\n";

// The program's peak resident memory so far, in bytes (VmHWM).
double PeakResidentBytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    while (status >> word) {
        if (word == "VmHWM:") {
            double kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
    }
    return 0;
}

// Types the keys and reads until the text has come after them; false when it did not in time.
bool TypeAndWaitFor(PtyProgram& program, const std::string& keys, const std::string& text) {
    const std::size_t from = program.output.size();
    program.Type(keys);
    return program.ReadUntil(text, PatienceSeconds, from);
}

// Reads until the program has sent nothing for a moment: it is waiting for a key.
void ReadUntilQuiet(PtyProgram& program) {
    while (program.ReadOnce(0.05) > 0) {
    }
}

// The program in the current directory, through its welcome screen (the start-up index) to the
// main menu.
bool StartAtMainMenu(PtyProgram& program) {
    return program.Start(FAIRLOW_BINARY, fs::current_path().string(), "xterm-256color",
                         "C.UTF-8") &&
           program.ReadUntil("Press any key", PatienceSeconds) &&
           TypeAndWaitFor(program, " ", MenuText);
}

// From the main menu to the list's last wait, the key that starts the printing.
bool OpenTheList(PtyProgram& program) {
    const bool ready = TypeAndWaitFor(program, "3", "golf group:") &&
                       TypeAndWaitFor(program, "hilltop\r", "Date to be put on list.");
    program.Type("03/07/24\r");
    ReadUntilQuiet(program);
    return ready;
}

std::string FileBytes(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

void ReportProgram(benchmark::State& state, const std::vector<double>& jobSeconds,
                   const std::vector<double>& floorSeconds, double peakBytes) {
    state.counters["floor_ms"] = 1000 * Median(floorSeconds);
    state.counters["ratio_to_floor"] = Median(jobSeconds) / Median(floorSeconds);
    state.counters["peak_MB"] = peakBytes / 1e6;
    state.SetLabel(FileSystemName("."));
}

void BM_LiveClubList(benchmark::State& state) {
    const long golfers = state.range(0);
    ClubDirectory club(golfers);
    sync();  // the fixture's own writing is not left to compete with the timed runs
    PtyProgram program;
    if (!StartAtMainMenu(program)) {
        state.SkipWithError("the program did not reach its main menu");
        return;
    }
    std::vector<double> listSeconds;
    std::vector<double> floorSeconds;
    std::uintmax_t printedBytes = 0;
    for (auto _ : state) {
        fs::remove(PrinterFileName);
        fs::remove("Floor.copy");
        auto start = Clock::now();
        if (!CopyInBlocks(DataFileName, "Floor.copy")) {
            state.SkipWithError("the floor's copy failed");
            break;
        }
        floorSeconds.push_back(SecondsSince(start));
        if (!OpenTheList(program)) {
            state.SkipWithError("the list's entry screen did not come");
            break;
        }
        start = Clock::now();
        if (!TypeAndWaitFor(program, "\r", MenuText)) {
            state.SkipWithError("the menu did not come back after the list");
            break;
        }
        listSeconds.push_back(SecondsSince(start));
        state.SetIterationTime(listSeconds.back());
        printedBytes = fs::file_size(PrinterFileName);
    }
    fs::remove("Floor.copy");
    ReportProgram(state, listSeconds, floorSeconds, PeakResidentBytes(program.pid));
    state.counters["printed_MB"] = static_cast<double>(printedBytes) / 1e6;
    program.Type("\x1b");
    program.Finish(5);
}

// The club laid out afresh through the floor's steps, no log; false when a step failed.
bool LayOutClubThroughTheFloor(long golfers) {
    fs::remove(DeletedLogName);
    return CopyFlushRenameFloor(ClubMasters::Get().File(golfers).c_str(), DataFileName);
}

// Today's safety copy of the club the floor lays out next, where the program looks for it, made
// whole and flushed as the program makes it; false when a step failed.
bool PlaceTodaysCopy(long golfers) {
    fs::remove_all(BackupFolderName);
    std::error_code error;
    fs::create_directory(BackupFolderName, error);
    const std::string copy =
        std::string(BackupFolderName) + "/Scores-" + DayName(ReadClock()) + ".Ran";
    return !error && CopyInBlocks(ClubMasters::Get().File(golfers).c_str(), copy.c_str(), true);
}

void BM_LivePurge(benchmark::State& state) {
    const long golfers = state.range(0);
    ClubDirectory club(golfers);
    sync();
    std::vector<double> purgeSeconds;
    std::vector<double> floorSeconds;
    double peakBytes = 0;
    for (auto _ : state) {
        if (!PlaceTodaysCopy(golfers)) {
            state.SkipWithError("the day's safety copy failed");
            break;
        }
        auto start = Clock::now();
        if (!LayOutClubThroughTheFloor(golfers)) {
            state.SkipWithError("the floor's copy failed");
            break;
        }
        floorSeconds.push_back(SecondsSince(start));
        PtyProgram program;
        if (!StartAtMainMenu(program) ||
            !TypeAndWaitFor(program, "6", "F I L T E R   R E C O R D S")) {
            state.SkipWithError("the purge's confirmation did not come");
            break;
        }
        ReadUntilQuiet(program);
        start = Clock::now();
        if (!TypeAndWaitFor(program, "\r", "Press any key to continue...") ||
            !TypeAndWaitFor(program, " ", MenuText)) {
            state.SkipWithError("the menu did not come back after the purge");
            break;
        }
        purgeSeconds.push_back(SecondsSince(start));
        state.SetIterationTime(purgeSeconds.back());
        peakBytes = PeakResidentBytes(program.pid);
        program.Type("\x1b");
        program.Finish(5);
    }
    ReportProgram(state, purgeSeconds, floorSeconds, peakBytes);
}

// Esc while the golfer lines print: the time from its write to the menu's first byte.
void BM_LiveClubListEsc(benchmark::State& state) {
    const long golfers = state.range(0);
    ClubDirectory club(golfers);
    sync();
    PtyProgram program;
    if (!StartAtMainMenu(program)) {
        state.SkipWithError("the program did not reach its main menu");
        return;
    }
    // The whole list once, untimed: a list the Esc ended is shorter.
    fs::remove(PrinterFileName);
    if (!OpenTheList(program) || !TypeAndWaitFor(program, "\r", MenuText)) {
        state.SkipWithError("the whole list did not print");
        return;
    }
    const std::uintmax_t wholeListBytes = fs::file_size(PrinterFileName);
    std::vector<double> escSeconds;
    int stopped = 0;
    for (auto _ : state) {
        fs::remove(PrinterFileName);
        if (!OpenTheList(program) || !TypeAndWaitFor(program, "\r", "quit printing")) {
            state.SkipWithError("the list did not start");
            break;
        }
        // Well inside the golfer lines.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::size_t before = program.output.size();
        const auto start = Clock::now();
        program.Type("\x1b");
        while (program.output.size() == before) {
            if (program.ReadOnce(PatienceSeconds) < 0) {
                state.SkipWithError("the program ended");
                return;
            }
        }
        escSeconds.push_back(SecondsSince(start));
        state.SetIterationTime(escSeconds.back());
        if (!program.ReadUntil(MenuText, PatienceSeconds, before)) {
            state.SkipWithError("the menu did not come back after Esc");
            break;
        }
        const std::string printed = FileBytes(PrinterFileName);
        // Ended early by the Esc: shorter than the whole list, after a whole golfer line and the
        // closing rule.
        if (printed.size() < wholeListBytes && EndsWith(printed, "\r\n" + ClosingRule))
            ++stopped;
    }
    if (escSeconds.empty())
        return;
    state.counters["esc_to_menu_ms"] = 1000 * Median(escSeconds);
    const auto [fastest, slowest] = std::minmax_element(escSeconds.begin(), escSeconds.end());
    state.counters["esc_min_ms"] = 1000 * *fastest;
    state.counters["esc_max_ms"] = 1000 * *slowest;
    state.counters["over_esc_delay_ms"] = 1000 * *slowest - EscDelayMs;
    state.counters["esc_delay_ms"] = EscDelayMs;
    state.counters["stopped"] = stopped;
    state.SetLabel(FileSystemName("."));
    program.Type("\x1b");
    program.Finish(5);
}

}  // namespace

BENCHMARK(BM_LiveClubList)
    ->Arg(100000)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveClubList)
    ->Arg(1000000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LivePurge)->Arg(100000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LivePurge)
    ->Arg(1000000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// Two million golfers: a million now print in about the Esc delay itself, and an Esc decided
// after the list had ended would reach the main menu instead.
BENCHMARK(BM_LiveClubListEsc)
    ->Arg(2000000)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
