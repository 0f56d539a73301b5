// Deleting the marked golfers (one in ten) from club files of 10,000 and 100,000 golfers, beside
// the floor of copying the same file once (one read, one write, a flush and a rename), and the
// cost of reading every golfer on its own in key order, as the purge does.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "club_fixture.h"
#include "reports/delete_marked.h"
#include "store/data_file.h"
#include "store/golfer_record.h"
#include "store/key_index.h"
#include "ui/platform.h"

namespace {

// A fresh "Scores.Ran" from the club's master copy, and no log.
void LayOutClub() {
    std::filesystem::copy_file("Club.master", "Scores.Ran",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove("DELETED.seq");
}

void BM_DeleteMarked(benchmark::State& state) {
    ClubDirectory club(state.range(0), "Club.master");
    Platform.scripted = true;  // nothing is drawn on a terminal
    for (auto _ : state) {
        state.PauseTiming();
        LayOutClub();
        BuildKeyIndex();  // as at start-up
        Platform.scriptKeys = {"\r", " "};
        state.ResumeTiming();
        DeleteMarked(RecordBuffer);
        state.PauseTiming();
        CloseDataFile();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["kept"] = static_cast<double>(RecordCount);
}

// The floor: the file copied once under a new name, flushed, and renamed over the old one.
void BM_CopyFileOnceFloor(benchmark::State& state) {
    ClubDirectory club(state.range(0), "Club.master");
    std::vector<char> bytes(static_cast<std::size_t>(state.range(0)) * RecordLength);
    for (auto _ : state) {
        state.PauseTiming();
        LayOutClub();
        state.ResumeTiming();
        const int in = open("Scores.Ran", O_RDONLY);
        const ssize_t got = read(in, bytes.data(), bytes.size());
        close(in);
        const int out = open("Copy.new", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const ssize_t put = write(out, bytes.data(), static_cast<std::size_t>(got));
        fsync(out);
        close(out);
        std::rename("Copy.new", "Scores.Ran");
        benchmark::DoNotOptimize(put);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One read per golfer in key order, the purge's way of loading each golfer through its entry.
void BM_ReadEachGolferInKeyOrder(benchmark::State& state) {
    ClubDirectory club(state.range(0), "Club.master");
    Platform.scripted = true;
    LayOutClub();
    BuildKeyIndex();
    GolferRecord record;
    for (auto _ : state) {
        for (long i = 1; i <= RecordCount; ++i)
            LoadIndexedRecord(i, record);
        benchmark::DoNotOptimize(record);
    }
    CloseDataFile();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_DeleteMarked)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyFileOnceFloor)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ReadEachGolferInKeyOrder)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
