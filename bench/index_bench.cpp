// Start-up indexing of club files of 1,000, 10,000 and 100,000 golfers, against the floor of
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

#include "store/data_file.h"
#include "store/golfer_record.h"
#include "store/key_index.h"
#include "ui/platform.h"

namespace {

// A directory holding a "Scores.Ran" of n golfers with keys in no particular order.
class ClubFile {
public:
    explicit ClubFile(long golfers) {
        dir_ = std::filesystem::temp_directory_path() /
               ("fairlow-bench-" + std::to_string(getpid()) + "-" + std::to_string(golfers));
        std::filesystem::create_directories(dir_);
        std::ofstream out(dir_ / "Scores.Ran", std::ios::binary | std::ios::trunc);
        for (long i = 0; i < golfers; ++i) {
            GolferRecord golfer;
            // A multiplicative scramble gives distinct keys out of order.
            const unsigned long key = (static_cast<unsigned long>(i) * 2654435761UL) % 100000007UL;
            SetField(golfer.KeyName, "G" + std::to_string(key));
            SetTotalScores(golfer, 5);
            const RecordBytes bytes = EncodeRecord(golfer);
            out.write(reinterpret_cast<const char*>(bytes.data()), RecordLength);
        }
    }
    ~ClubFile() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    const std::filesystem::path& Dir() const { return dir_; }

private:
    std::filesystem::path dir_;
};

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
    ClubFile club(golfers);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(club.Dir());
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
    std::filesystem::current_path(previous);
    const auto runs = static_cast<double>(state.iterations());
    state.counters["floor_ms"] = 1000 * floorSeconds / runs;
    state.counters["ratio_to_floor"] = buildSeconds / floorSeconds;
    state.SetItemsProcessed(state.iterations() * golfers);
}

}  // namespace

BENCHMARK(BM_BuildKeyIndex)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
