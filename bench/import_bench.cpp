// Importing a CSV of 100,000 golfers (the export of the benchmarks' club, full cards) into an
// empty club, beside its floor measured in the same iteration: the CSV copied once in 1 MiB
// blocks and the golfer file the import made copied once, each flushed to disk, renamed and
// its directory flushed (a job that reads the one and writes the other, with nothing to parse
// or check). The counters give the floor's median time and the ratio of the medians; the
// label names the file system. Apart: the import's peak memory, measured in a forked child,
// beside the size of the CSV.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "club_fixture.h"
#include "reports/export_club.h"
#include "reports/import_club.h"
#include "store/golfer_record.h"

namespace fs = std::filesystem;

namespace {

constexpr long ImportedGolfers = 100000;

// The club of the fixture exported as CSV to "club.csv" in the current directory.
bool ExportTheClub() {
    std::ostringstream out, err;
    const fs::path here = fs::current_path();
    return RunExport(here.string(), ".", {(here / "club.csv").string(), "club.csv"}, out, err) == 0;
}

// The import into a fresh, empty club folder "new"; true when every golfer went in.
bool ImportIntoEmptyClub() {
    std::error_code ignored;
    fs::remove_all("new", ignored);
    fs::create_directory("new");
    const fs::path here = fs::current_path();
    std::ostringstream out, err;
    const int status =
        RunImport({(here / "club.csv").string(), "club.csv", (here / "new").string(), "new", false},
                  out, err);
    return status == 0 && fs::file_size("new/Scores.Ran") ==
                              static_cast<std::uintmax_t>(ImportedGolfers) * RecordLength;
}

void BM_ImportCsv(benchmark::State& state) {
    ClubDirectory club(ImportedGolfers);
    if (!ExportTheClub()) {
        state.SkipWithError("the export failed");
        return;
    }
    sync();
    std::vector<double> importSeconds, floorSeconds;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (!ImportIntoEmptyClub()) {
            state.SkipWithError("the import did not bring every golfer in");
            break;
        }
        importSeconds.push_back(SecondsSince(start));
        state.SetIterationTime(importSeconds.back());
        start = std::chrono::steady_clock::now();
        if (!CopyFlushRenameFloor("club.csv", "floor.csv") ||
            !CopyFlushRenameFloor("new/Scores.Ran", "floor.ran")) {
            state.SkipWithError("the floor's copy failed");
            break;
        }
        floorSeconds.push_back(SecondsSince(start));
    }
    state.counters["floor_ms"] = 1000 * Median(floorSeconds);
    state.counters["ratio_to_floor"] = Median(importSeconds) / Median(floorSeconds);
    state.counters["csv_MB"] = static_cast<double>(fs::file_size("club.csv")) / 1e6;
    state.SetLabel(FileSystemName("."));
    state.SetItemsProcessed(state.iterations() * ImportedGolfers);
}

void BM_ImportCsvPeakMemory(benchmark::State& state) {
    ClubDirectory club(ImportedGolfers);
    if (!ExportTheClub()) {
        state.SkipWithError("the export failed");
        return;
    }
    const double csvBytes = static_cast<double>(fs::file_size("club.csv"));
    ChildPeak peak;
    for (auto _ : state) {
        peak = PeakMemoryInChild(ImportIntoEmptyClub);
        if (peak.status != 0)
            state.SkipWithError("the import did not run through in the child");
    }
    ReportPeakMemory(state, peak, csvBytes);
}

}  // namespace

BENCHMARK(BM_ImportCsvPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportCsv)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
