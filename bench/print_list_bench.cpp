// Printing the club list of 1,000, 10,000 and 100,000 golfers, against the floor of copying the
// same "Scores.Ran" once (one read of the whole file, one write of its bytes to another file).
// Alongside, the two parts of the printout that cost per golfer: loading every golfer through
// its index entry, and the printed lines alone.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "club_fixture.h"
#include "reports/print_list.h"
#include "shell/run.h"
#include "store/data_file.h"
#include "store/golfer_record.h"
#include "store/key_index.h"
#include "ui/line_writer.h"
#include "ui/platform.h"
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

void BM_PrintList(benchmark::State& state) {
    ClubDirectory club(state.range(0));
    IndexTheClub();
    for (auto _ : state) {
        std::filesystem::remove(PrinterFileName);
        QueueEntryAnswers();
        PrintList(RecordBuffer);
        ClosePrinter();
    }
    state.counters["printed_bytes"] =
        static_cast<double>(std::filesystem::file_size(PrinterFileName));
    CloseDataFile();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One part of the printout: every golfer loaded through its index entry, nothing printed.
void BM_LoadEveryIndexedRecord(benchmark::State& state) {
    ClubDirectory club(state.range(0));
    IndexTheClub();
    for (auto _ : state) {
        for (long i = 1; i <= RecordCount; ++i)
            LoadIndexedRecord(i, RecordBuffer);
        benchmark::DoNotOptimize(RecordBuffer);
    }
    CloseDataFile();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The other part: one golfer line per golfer through the printer writer, nothing read.
void BM_PrintGolferLinesOnly(benchmark::State& state) {
    ClubDirectory club(state.range(0));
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

// The floor: the file read in one read and its bytes written to another file in one write.
void BM_CopyClubFileFloor(benchmark::State& state) {
    ClubDirectory club(state.range(0));
    const auto size = static_cast<std::size_t>(state.range(0)) * RecordLength;
    std::vector<char> bytes(size);
    for (auto _ : state) {
        const int in = open(DataFileName, O_RDONLY);
        const int out = open("Scores.Copy", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0) {
            state.SkipWithError("cannot open the copy files");
            break;
        }
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = read(in, bytes.data() + done, size - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        std::size_t written = 0;
        while (written < done) {
            const ssize_t n = write(out, bytes.data() + written, done - written);
            if (n <= 0)
                break;
            written += static_cast<std::size_t>(n);
        }
        close(in);
        close(out);
        benchmark::DoNotOptimize(written);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_PrintList)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyClubFileFloor)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadEveryIndexedRecord)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintGolferLinesOnly)->Arg(100000)->Unit(benchmark::kMillisecond);
