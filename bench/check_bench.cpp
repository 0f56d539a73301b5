// --check of a million golfers of whom 100,000 share one key, beside the floor of a plain read
// of the same file in 1 MiB blocks; its peak memory in a forked child beside the file's size;
// and a check of a golfer file that is a FIFO, which must come back at once.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "club_fixture.h"
#include "store/file_check.h"
#include "store/golfer_record.h"

namespace {

constexpr long Golfers = 1000000;
constexpr long SharedKeyEvery = 10;  // 100,000 golfers carry the key SMITHJ

// The club file, made once per process under TMPDIR and removed at its end.
const std::filesystem::path& SharedKeyClub() {
    static const std::filesystem::path dir = [] {
        const std::filesystem::path made = ClubMasters::Get().Dir() / "shared-key";
        std::filesystem::create_directories(made);
        std::ofstream out(made / "Scores.Ran", std::ios::binary | std::ios::trunc);
        std::vector<char> block;
        for (long i = 0; i < Golfers; ++i) {
            GolferRecord golfer = BenchGolfer(i);
            if (i % SharedKeyEvery == 0)
                SetField(golfer.KeyName, "SMITHJ");
            const RecordBytes bytes = EncodeRecord(golfer);
            block.insert(block.end(), bytes.begin(), bytes.end());
            if (block.size() >= (1U << 20) || i + 1 == Golfers) {
                out.write(block.data(), static_cast<std::streamsize>(block.size()));
                block.clear();
            }
        }
        return made;
    }();
    return dir;
}

// The floor: the file read in 1 MiB blocks through the page cache, nothing done with it.
bool PlainRead(const std::filesystem::path& file) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::vector<char> block(std::size_t{1} << 20);
    ssize_t got = 0;
    while ((got = read(fd, block.data(), block.size())) > 0)
        benchmark::DoNotOptimize(block.data());
    close(fd);
    return got == 0;
}

// The check as the command line runs it, its lines written to a string.
bool CheckClub(const std::filesystem::path& dir, std::string* out) {
    std::ostringstream lines, errors;
    const int status = RunFileCheck(dir.string(), dir.string(), lines, errors);
    *out = lines.str();
    return status == 1 && errors.str().empty();
}

void BM_CheckAMillionGolfersWith100000OfOneKey(benchmark::State& state) {
    const std::filesystem::path& dir = SharedKeyClub();
    double checkSeconds = 0;
    double floorSeconds = 0;
    std::string lines;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (!CheckClub(dir, &lines))
            state.SkipWithError("the check did not report the shared key");
        checkSeconds += SecondsSince(start);
        state.PauseTiming();
        start = std::chrono::steady_clock::now();
        if (!PlainRead(dir / "Scores.Ran"))
            state.SkipWithError("the plain read failed");
        floorSeconds += SecondsSince(start);
        state.ResumeTiming();
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["check_s"] = checkSeconds / runs;
    state.counters["plain_read_s"] = floorSeconds / runs;
    state.counters["ratio_to_read"] = checkSeconds / floorSeconds;
    state.counters["output_bytes"] = static_cast<double>(lines.size());
    state.SetLabel(FileSystemName(dir));
}

// The peak memory of the check in a child of its own, beside the size of the file it read.
void BM_CheckPeakMemoryOfAMillionGolfersWith100000OfOneKey(benchmark::State& state) {
    const std::filesystem::path& dir = SharedKeyClub();
    ChildPeak peak;
    for (auto _ : state) {
        peak = PeakMemoryInChild([&dir] {
            std::string lines;
            return CheckClub(dir, &lines);
        });
        if (peak.status != 0)
            state.SkipWithError("the check in the child did not report the shared key");
    }
    ReportPeakMemory(state, peak,
                     static_cast<double>(std::filesystem::file_size(dir / "Scores.Ran")));
}

// A FIFO in the golfer file's place: refused at once, never waited on for a writer.
void BM_CheckAFifo(benchmark::State& state) {
    const std::filesystem::path dir = ClubMasters::Get().Dir() / "fifo";
    std::filesystem::create_directories(dir);
    const std::filesystem::path fifo = dir / "Scores.Ran";
    if (!std::filesystem::exists(fifo) && mkfifo(fifo.c_str(), 0644) != 0) {
        state.SkipWithError("mkfifo failed");
        return;
    }
    for (auto _ : state) {
        std::ostringstream lines, errors;
        if (RunFileCheck(dir.string(), dir.string(), lines, errors) != 2)
            state.SkipWithError("the FIFO was not refused");
    }
    state.SetLabel(FileSystemName(dir));
}

}  // namespace

BENCHMARK(BM_CheckAMillionGolfersWith100000OfOneKey)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CheckPeakMemoryOfAMillionGolfersWith100000OfOneKey)->Iterations(1);
BENCHMARK(BM_CheckAFifo)->Unit(benchmark::kMicrosecond);
