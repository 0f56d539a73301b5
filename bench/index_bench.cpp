// Start-up indexing of club files of 1,000 to 1,000,000 golfers, against the floor of
// reading the same file in one read and sorting its keys.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "club_fixture.h"
#include "platform/platform.h"
#include "store/data_file.h"
#include "store/golfer_record.h"
#include "store/key_index.h"

namespace {

// The floor: one read of the whole file and a sort of its keys, nothing else.
void ReadAndSortKeys(const std::filesystem::path& file, long golfers) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes(static_cast<std::size_t>(golfers) * RecordLength);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::vector<std::array<char, 20>> keys(static_cast<std::size_t>(golfers));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::memcpy(keys[i].data(), bytes.data() + i * RecordLength, 20);
    }
    std::sort(keys.begin(), keys.end());
    benchmark::DoNotOptimize(keys.data());
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Start-up indexing; the counters give the floor's time for the same file and the ratio.
void BM_BuildKeyIndex(benchmark::State& state) {
    const long golfers = state.range(0);
    ClubDirectory club(golfers);
    Platform.scripted = true;  // nothing is drawn on a terminal
    double buildSeconds = 0;
    double floorSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        BuildKeyIndex();
        CloseDataFile();
        benchmark::DoNotOptimize(KeyIndex.data());
        buildSeconds += SecondsSince(start);
        state.PauseTiming();
        start = std::chrono::steady_clock::now();
        ReadAndSortKeys("Scores.Ran", golfers);
        floorSeconds += SecondsSince(start);
        state.ResumeTiming();
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["floor_ms"] = 1000 * floorSeconds / runs;
    state.counters["ratio_to_floor"] = buildSeconds / floorSeconds;
    state.SetItemsProcessed(state.iterations() * golfers);
}

}  // namespace

BENCHMARK(BM_BuildKeyIndex)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
