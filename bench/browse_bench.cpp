// The browse screen on a club file of 100,000 golfers: finding a golfer by key prefix, paging
// to the next golfer, and the bytes the terminal renderer sends for one PgDn.
//
// Each timed operation reports the records it read from the file as "reads_per_op": finding and
// paging read the one golfer they show, never more. The render benchmark takes the screen as the
// browse leaves it before and after a PgDn between two golfers and reports the bytes the renderer
// sends for that change ("bytes") against those of a full repaint of the same screen
// ("full_repaint_bytes").
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "club_fixture.h"
#include "handicap/show_record.h"
#include "platform/platform.h"
#include "render_bytes.h"
#include "screens/browse_records.h"
#include "store/data_file.h"
#include "store/golfer_record.h"
#include "store/key_index.h"
#include "term/offscreen_terminal.h"
#include "ui/screen.h"
#include "ui/screen_toolkit.h"
#include "ui/wait_key.h"

namespace {

constexpr long ClubSize = 100000;

// The club file, made current and indexed as at start-up, with a scripted platform so nothing
// is drawn on a terminal and the clock stands still.
class IndexedClub {
  public:
    IndexedClub() : directory_(ClubSize) {
        Platform.scripted = true;
        Platform.fixedClock = ClockReading{2024, 3, 7, 9, 5, 3};
        BuildKeyIndex();
    }
    ~IndexedClub() { CloseDataFile(); }

  private:
    ClubDirectory directory_;
};

// Prefixes of keys spread over the whole index: the first five characters of every 97th key.
std::vector<std::string> SearchPrefixes() {
    std::vector<std::string> prefixes;
    for (long pos = 1; pos <= RecordCount; pos += 97)
        prefixes.push_back(IndexKey(pos).substr(0, 5));
    return prefixes;
}

void BM_FindKeyPrefix(benchmark::State& state) {
    IndexedClub club;
    const std::vector<std::string> prefixes = SearchPrefixes();
    std::size_t next = 0;
    const long readsBefore = DataFileReadCount();
    for (auto _ : state) {
        if (!FindKeyPrefix(prefixes[next], RecordBuffer)) {
            state.SkipWithError("a prefix of an indexed key was not found");
            break;
        }
        benchmark::DoNotOptimize(RecordBuffer);
        next = (next + 1) % prefixes.size();
    }
    state.counters["reads_per_op"] = benchmark::Counter(
        static_cast<double>(DataFileReadCount() - readsBefore), benchmark::Counter::kAvgIterations);
}

// One PgDn: the golfer of the next index position read from the file and drawn.
void BM_BrowsePgDn(benchmark::State& state) {
    IndexedClub club;
    ClearScreen();
    DrawScreenFrame();
    long pos = RecordCount / 2;
    const long readsBefore = DataFileReadCount();
    for (auto _ : state) {
        pos = pos % RecordCount + 1;
        LoadIndexedRecord(pos, RecordBuffer);
        ShowRecord(RecordBuffer);
        benchmark::DoNotOptimize(Screen);
    }
    state.counters["reads_per_op"] = benchmark::Counter(
        static_cast<double>(DataFileReadCount() - readsBefore), benchmark::Counter::kAvgIterations);
}

// Runs the browse from the main menu's frame with the keys given, up to the next key it waits
// for, and returns the screen it leaves.
ScreenGrid BrowseScreenAfter(const std::vector<std::string>& keys) {
    ClearScreen();
    DrawScreenFrame();
    Platform.scriptKeys.assign(keys.begin(), keys.end());
    try {
        BrowseRecords(RecordBuffer);
    } catch (const ScriptEnded&) {
    }
    return Screen;
}

// The keys that find a golfer by its whole key name.
std::vector<std::string> FindKeys(const std::string& key) {
    std::vector<std::string> keys{KeyEnter};
    for (char ch : key)
        keys.emplace_back(1, ch);
    keys.push_back(KeyEnter);
    return keys;
}

// The time measured is that of the measuring itself (an offscreen terminal session that paints
// the first screen and then the change), not of a PgDn on a live terminal; the counters are the
// result.
void BM_BrowsePgDnRenderBytes(benchmark::State& state) {
    IndexedClub club;
    const std::string first = IndexKey(RecordCount / 2);
    std::vector<std::string> keys = FindKeys(first);
    const ScreenGrid before = BrowseScreenAfter(keys);
    keys.push_back(KeyPgDn);
    const ScreenGrid after = BrowseScreenAfter(keys);
    if (IndexPos != RecordCount / 2 + 1) {
        state.SkipWithError("the PgDn did not reach the next golfer");
        return;
    }
    RenderBench(state, before, after, false);
    state.counters["full_repaint_bytes"] = static_cast<double>(RenderBytesFullRepaint(after));
}

}  // namespace

BENCHMARK(BM_FindKeyPrefix)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrowsePgDn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrowsePgDnRenderBytes)->Unit(benchmark::kMicrosecond);
