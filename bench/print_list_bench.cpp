// Printing the club list of 10,000, 100,000 and 1,000,000 golfers to "PRINTER.PRN", each beside
// its floor measured in the same iteration on the same "Scores.Ran": the file copied once
// through the page cache in 1 MiB blocks. The counters give the floor's median time and the
// ratio of the medians; the label names the file system the figures were taken on.
// Apart: the list's peak memory at 1,000,000 golfers, start-up index included, measured in a
// forked child, and the printed lines alone (the line writer's share of the work).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "club_fixture.h"
#include "platform/platform.h"
#include "reports/print_list.h"
#include "shell/run.h"
#include "store/data_file.h"
#include "store/golfer_record.h"
#include "store/key_index.h"
#include "ui/line_writer.h"
#include "ui/printer.h"

namespace {

void IndexTheClub() {
    ResetProgramState();
    Platform.scripted = true;  // nothing is drawn on a terminal; every Esc poll finds no key
    Platform.scriptKeys.clear();
    BuildKeyIndex();
}

void QueueEntryAnswers() {
    Platform.scriptKeys.clear();
    for (char ch : std::string("hilltop\r03/07/24\r\r"))
        Platform.scriptKeys.emplace_back(1, ch);
}

// The whole report: entry screen, every golfer, and the job's end, when the last block goes out.
void PrintTheList() {
    QueueEntryAnswers();
    PrintList(RecordBuffer);
    ClosePrinter();
}

void BM_PrintList(benchmark::State& state) {
    const long golfers = state.range(0);
    ClubDirectory club(golfers);
    sync();  // the fixture's own writing is not left to compete with the timed runs
    IndexTheClub();
    std::vector<double> listSeconds;
    std::vector<double> floorSeconds;
    for (auto _ : state) {
        std::filesystem::remove(PrinterFileName);
        std::filesystem::remove("Floor.copy");
        auto start = std::chrono::steady_clock::now();
        if (!CopyInBlocks(DataFileName, "Floor.copy")) {
            state.SkipWithError("the floor's copy failed");
            break;
        }
        floorSeconds.push_back(SecondsSince(start));
        start = std::chrono::steady_clock::now();
        PrintTheList();
        listSeconds.push_back(SecondsSince(start));
        state.SetIterationTime(listSeconds.back());
    }
    state.counters["floor_ms"] = 1000 * Median(floorSeconds);
    state.counters["ratio_to_floor"] = Median(listSeconds) / Median(floorSeconds);
    state.counters["printed_MB"] =
        static_cast<double>(std::filesystem::file_size(PrinterFileName)) / 1e6;
    state.SetLabel(FileSystemName("."));
    CloseDataFile();
    state.SetItemsProcessed(state.iterations() * golfers);
}

// Start-up index and the whole list in a child of its own, so that only the program's memory is
// counted; the counters set it beside the size of the club file.
void BM_PrintListPeakMemory(benchmark::State& state) {
    const long golfers = state.range(0);
    ClubDirectory club(golfers);
    const double fileBytes = static_cast<double>(std::filesystem::file_size(DataFileName));
    ChildPeak peak;
    std::vector<IndexEntry>(1).swap(KeyIndex);  // an index left by an earlier benchmark
    for (auto _ : state) {
        std::filesystem::remove(PrinterFileName);
        peak = PeakMemoryInChild([] {
            IndexTheClub();
            PrintTheList();
            return std::filesystem::file_size(PrinterFileName) > 0;
        });
        if (peak.status != 0)
            state.SkipWithError("the list did not run through in the child");
    }
    ReportPeakMemory(state, peak, fileBytes);
}

// The line writer's share: one golfer line per golfer through the printer, nothing read.
void BM_PrintGolferLinesOnly(benchmark::State& state) {
    ClubDirectory club(1);
    for (auto _ : state) {
        std::filesystem::remove(PrinterFileName);
        for (long i = 0; i < state.range(0); ++i) {
            WriteText(PrinterOut, "Last12345678");
            NextZone(PrinterOut);
            WriteText(PrinterOut, "First");
            NextZone(PrinterOut);
            WriteText(PrinterOut, "01/01/24");
            NextZone(PrinterOut);
            WriteNumber(PrinterOut, 12L);
            NextZone(PrinterOut);
            WritePicture(PrinterOut, 14.46f);
            EndLine(PrinterOut);
        }
        ClosePrinter();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_PrintListPeakMemory)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintList)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
// At a million golfers a run takes long enough that the framework would stop after one; three
// give the medians something to choose from.
BENCHMARK(BM_PrintList)
    ->Arg(1000000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintGolferLinesOnly)->Arg(100000)->Unit(benchmark::kMillisecond);
