// Bytes the terminal renderer sends: a full repaint of a screen against the small changes the
// program makes while it runs (the clock's tick, one row of a list, a page of the browse screen).
// Each benchmark reports the bytes of one render as the counter "bytes"; its time includes
// opening and closing the off-screen terminal the bytes are measured on.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "ui/screen.h"
#include "ui/terminal.h"

namespace {

void PutText(ScreenGrid& grid, int row, int column, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        grid.cells[row - 1][column - 1 + i] = static_cast<std::uint8_t>(text[i]);
    }
}

// A screen like the record screens: the double frame with its title bar and a full work area.
ScreenGrid RecordLikeScreen(char fill) {
    ScreenGrid grid{};
    for (auto& row : grid.cells)
        row.fill(' ');
    grid.rowChanged.fill(true);
    grid.cursorVisible = false;
    for (int column = 2; column <= 79; ++column) {
        grid.cells[0][column - 1] = 0xCD;
        grid.cells[2][column - 1] = 0xCD;
        grid.cells[19][column - 1] = 0xCD;
    }
    for (int row = 2; row <= 19; ++row) {
        grid.cells[row - 1][0] = 0xBA;
        grid.cells[row - 1][79] = 0xBA;
    }
    grid.cells[0][0] = 0xC9;
    grid.cells[0][79] = 0xBB;
    grid.cells[19][0] = 0xC8;
    grid.cells[19][79] = 0xBC;
    PutText(grid, 2, 6, "03/07/24");
    PutText(grid, 2, 30, "   Browse the Records   ");
    PutText(grid, 2, 68, "09:05:03");
    for (int row = 6; row <= 19; ++row) {
        PutText(grid, row, 3, std::string(1, fill) + "MITH JOHN      Smith          John     12.4");
    }
    return grid;
}

void ReportBytes(benchmark::State& state, std::size_t bytes) {
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_FullRepaint(benchmark::State& state) {
    const ScreenGrid screen = RecordLikeScreen('S');
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = RenderBytesFullRepaint(screen);
        benchmark::DoNotOptimize(bytes);
    }
    ReportBytes(state, bytes);
}
BENCHMARK(BM_FullRepaint);

void BM_ClockTick(benchmark::State& state) {
    const ScreenGrid before = RecordLikeScreen('S');
    ScreenGrid after = before;
    PutText(after, 2, 68, "09:05:04");
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = RenderBytesForChange(before, after);
        benchmark::DoNotOptimize(bytes);
    }
    ReportBytes(state, bytes);
}
BENCHMARK(BM_ClockTick);

void BM_OneRowChanged(benchmark::State& state) {
    const ScreenGrid before = RecordLikeScreen('S');
    ScreenGrid after = before;
    PutText(after, 10, 3, "JONES MARY      Jones          Mary     20.1");
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = RenderBytesForChange(before, after);
        benchmark::DoNotOptimize(bytes);
    }
    ReportBytes(state, bytes);
}
BENCHMARK(BM_OneRowChanged);

// A page of the list moves on: every line of the work area changes but the frame stays.
void BM_PageOfWorkArea(benchmark::State& state) {
    const ScreenGrid before = RecordLikeScreen('S');
    const ScreenGrid after = RecordLikeScreen('T');
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = RenderBytesForChange(before, after);
        benchmark::DoNotOptimize(bytes);
    }
    ReportBytes(state, bytes);
}
BENCHMARK(BM_PageOfWorkArea);

}  // namespace
