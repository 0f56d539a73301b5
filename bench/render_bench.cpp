// Bytes the terminal renderer sends: a full repaint of a screen against the small changes the
// program makes while it runs (the clock's tick, one row of a list, a page of the work area).
// Each benchmark reports the bytes of one render as the counter "bytes"; its time includes
// opening and closing the off-screen terminal the bytes are measured on.
#include <benchmark/benchmark.h>

#include <string>

#include "render_bytes.h"
#include "ui/line_writer.h"
#include "ui/screen.h"
#include "ui/screen_toolkit.h"

namespace {

// The standard frame with every row of the work area filled with one letter.
ScreenGrid FramedScreen(char fill) {
    ClearScreen();
    DrawScreenFrame();
    CenterText(2, "   B R O W S E    R E C O R D S   ");
    WriteAt(2, 68, "09:05:03");
    for (int row = 4; row <= 19; ++row)
        WriteAt(row, 2, std::string(78, fill));
    ShowCursor(false);
    return Screen;
}

void BM_FullRepaint(benchmark::State& state) {
    const ScreenGrid screen = FramedScreen('S');
    RenderBench(state, screen, screen, true);
}
BENCHMARK(BM_FullRepaint);

void BM_ClockTick(benchmark::State& state) {
    const ScreenGrid before = FramedScreen('S');
    WriteAt(2, 68, "09:05:04");
    RenderBench(state, before, Screen, false);
}
BENCHMARK(BM_ClockTick);

void BM_OneRowChanged(benchmark::State& state) {
    const ScreenGrid before = FramedScreen('S');
    WriteAt(10, 3, "JONES MARY      Jones          Mary     20.1");
    RenderBench(state, before, Screen, false);
}
BENCHMARK(BM_OneRowChanged);

// Every line of the work area changes but the frame stays.
void BM_PageOfWorkArea(benchmark::State& state) {
    const ScreenGrid before = FramedScreen('S');
    const ScreenGrid after = FramedScreen('T');
    RenderBench(state, before, after, false);
}
BENCHMARK(BM_PageOfWorkArea);

}  // namespace
