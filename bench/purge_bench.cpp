// Deleting the marked golfers (one in ten) from club files of 10,000, 100,000 and 1,000,000
// golfers, each beside its floor measured in the same iteration on the same club: the file
// copied once in 1 MiB blocks, flushed to disk, renamed over "Scores.Ran" and the directory
// flushed. The floor's copy is the "Scores.Ran" the purge then works on. The counters give the
// floor's median time and the ratio of the medians; the label names the file system (an fsync
// costs nothing on tmpfs). The purge is timed with the day's safety copy of the club already
// made, as it is after the first change of a day; that copy's own cost is the counter
// safety_copy_ms, taken in the same iteration.
// Apart: the purge's peak memory at 1,000,000 golfers, start-up index included, measured in a
// forked child.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "club_fixture.h"
#include "platform/platform.h"
#include "reports/delete_marked.h"
#include "reports/purge_files.h"
#include "shell/run.h"
#include "store/daily_copy.h"
#include "store/data_file.h"
#include "store/golfer_record.h"
#include "store/key_index.h"

namespace {

// The whole purge as the menu runs it: Enter to confirm, a key after the report.
void PurgeTheClub() {
    Platform.scriptKeys = {"\r", " "};
    DeleteMarked(RecordBuffer);
}

// A fresh club under "Scores.Ran" through the floor's own steps, and no log; false when a step
// of the floor failed.
bool LayOutClubThroughTheFloor(long golfers) {
    std::filesystem::remove(DeletedLogName);
    return CopyFlushRenameFloor(ClubMasters::Get().File(golfers).c_str(), DataFileName);
}

void BM_DeleteMarked(benchmark::State& state) {
    const long golfers = state.range(0);
    ClubDirectory club(golfers);
    sync();  // the fixture's own writing is not left to compete with the timed runs
    ResetProgramState();
    Platform.scripted = true;  // nothing is drawn on a terminal
    std::vector<double> purgeSeconds;
    std::vector<double> floorSeconds;
    std::vector<double> copySeconds;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (!LayOutClubThroughTheFloor(golfers)) {
            state.SkipWithError("the floor's copy failed");
            break;
        }
        floorSeconds.push_back(SecondsSince(start));
        BuildKeyIndex();  // as at start-up
        std::filesystem::remove_all(BackupFolderName);
        start = std::chrono::steady_clock::now();
        if (!MakeDailyCopy(ReadClock()).empty()) {
            state.SkipWithError("the day's safety copy failed");
            break;
        }
        copySeconds.push_back(SecondsSince(start));
        start = std::chrono::steady_clock::now();
        PurgeTheClub();
        purgeSeconds.push_back(SecondsSince(start));
        state.SetIterationTime(purgeSeconds.back());
        CloseDataFile();
    }
    state.counters["floor_ms"] = 1000 * Median(floorSeconds);
    state.counters["ratio_to_floor"] = Median(purgeSeconds) / Median(floorSeconds);
    state.counters["safety_copy_ms"] = 1000 * Median(copySeconds);
    state.counters["kept"] = static_cast<double>(RecordCount);
    state.SetLabel(FileSystemName("."));
    state.SetItemsProcessed(state.iterations() * golfers);
}

// Start-up index and the whole purge in a child of its own, so that only the program's memory
// is counted; the counters set it beside the size of the club file.
void BM_DeleteMarkedPeakMemory(benchmark::State& state) {
    const long golfers = state.range(0);
    ClubDirectory club(golfers);
    const double fileBytes = static_cast<double>(std::filesystem::file_size(DataFileName));
    ChildPeak peak;
    std::vector<IndexEntry>(1).swap(KeyIndex);  // an index left by an earlier benchmark
    for (auto _ : state) {
        if (!LayOutClubThroughTheFloor(golfers)) {
            state.SkipWithError("the club could not be laid out");
            break;
        }
        peak = PeakMemoryInChild([golfers] {
            ResetProgramState();
            Platform.scripted = true;
            BuildKeyIndex();
            PurgeTheClub();
            return RecordCount == golfers - golfers / 10;
        });
        if (peak.status != 0)
            state.SkipWithError("the purge did not run through in the child");
    }
    ReportPeakMemory(state, peak, fileBytes);
}

}  // namespace

BENCHMARK(BM_DeleteMarkedPeakMemory)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteMarked)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
// At a million golfers a run takes long enough that the framework would stop after one; three
// give the medians something to choose from.
BENCHMARK(BM_DeleteMarked)
    ->Arg(1000000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
