// The loop every renderer benchmark times: the bytes the terminal renderer sends for one change
// of the screen, measured on the off-screen terminal. The time includes opening and closing
// that terminal; the bytes are the result.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>

#include "term/offscreen_terminal.h"
#include "ui/screen.h"

// Renders `after` over `before` (a full repaint of `after` when `full` is set) on every
// iteration, and reports the bytes of one render as the counter "bytes".
inline void RenderBench(benchmark::State& state, const ScreenGrid& before, const ScreenGrid& after,
                        bool full) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = full ? RenderBytesFullRepaint(after) : RenderBytesForChange(before, after);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
