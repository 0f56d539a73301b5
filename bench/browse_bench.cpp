// The browse screen on a club file of 100,000 golfers: finding a golfer by key prefix, paging
// to the next golfer, and the bytes the terminal renderer sends for one PgDn.
//
// Each timed operation reports the records it read from the file as "reads_per_op": finding and
// paging read the one golfer they show, never more. The render benchmark takes the screen as the
// browse leaves it before and after a PgDn between two golfers and reports the bytes the renderer
// sends for that change against those of a full repaint of the same screen.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "handicap/show_record.h"
#include "screens/browse_records.h"
#include "shell/wait_key.h"
#include "store/data_file.h"
#include "store/golfer_record.h"
#include "store/key_index.h"
#include "ui/platform.h"
#include "ui/screen.h"
#include "ui/screen_toolkit.h"
#include "ui/terminal.h"

namespace {

constexpr long ClubSize = 100000;

// A golfer with a full card of 20 rounds, its values varying from golfer to golfer.
GolferRecord BenchGolfer(long i) {
    GolferRecord golfer;
    // A multiplicative scramble gives distinct keys out of file order.
    const unsigned long key = (static_cast<unsigned long>(i) * 2654435761UL) % 100000007UL;
    SetField(golfer.KeyName, "G" + std::to_string(key));
    SetField(golfer.LastName, "Lastname" + std::to_string(i % 1000));
    SetField(golfer.FirstName, "First" + std::to_string(i % 100));
    SetField(golfer.StartDate, "01/02/24");
    SetTotalScores(golfer, RoundsPerRecord);
    golfer.Handicap = static_cast<float>(i % 300) / 10.0f;
    for (int k = 1; k <= RoundsPerRecord; ++k) {
        RoundEntry& round = Round(golfer, k);
        round.RoundDate = static_cast<std::int16_t>(100 + (i + k) % 1100);
        round.Score = static_cast<std::int16_t>(68 + (i * 7 + k) % 40);
        round.CourseRating = 68.0f + static_cast<float>((i + k) % 60) / 10.0f;
        round.Slope = static_cast<float>(105 + (i * 3 + k) % 40);
    }
    return golfer;
}

// A directory holding the club file, made current and indexed as at start-up, with a scripted
// platform so nothing is drawn on a terminal and the clock stands still.
class IndexedClub {
  public:
    IndexedClub() {
        dir_ = std::filesystem::temp_directory_path() /
               ("fairlow-browse-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        {
            std::ofstream out(dir_ / DataFileName, std::ios::binary | std::ios::trunc);
            for (long i = 0; i < ClubSize; ++i) {
                const RecordBytes bytes = EncodeRecord(BenchGolfer(i));
                out.write(reinterpret_cast<const char*>(bytes.data()), RecordLength);
            }
        }
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
        Platform.scripted = true;
        Platform.fixedClock = ClockReading{2024, 3, 7, 9, 5, 3};
        BuildKeyIndex();
    }
    ~IndexedClub() {
        CloseDataFile();
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(dir_, ignored);
    }

  private:
    std::filesystem::path dir_;
    std::filesystem::path previous_;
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
    std::size_t changeBytes = 0;
    for (auto _ : state) {
        changeBytes = RenderBytesForChange(before, after);
        benchmark::DoNotOptimize(changeBytes);
    }
    state.counters["pgdn_bytes"] = static_cast<double>(changeBytes);
    state.counters["full_repaint_bytes"] = static_cast<double>(RenderBytesFullRepaint(after));
}

}  // namespace

BENCHMARK(BM_FindKeyPrefix)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrowsePgDn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrowsePgDnRenderBytes)->Unit(benchmark::kMicrosecond);
