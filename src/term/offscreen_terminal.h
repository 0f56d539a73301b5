// The off-screen measuring session: what the renderer sends to an 80x25 terminal, written into
// a temporary file instead of a terminal, for the tests and the benchmarks. It is driven exactly
// as the live terminal is (the same set-up, glyphs and renderer), and any live session stays
// current around it.
#pragma once

#include <cstddef>
#include <string>

#include "ui/screen.h"

// The terminal measured on: its terminfo type and the LC_CTYPE locale whose code set it uses.
struct OffscreenTerminal {
    const char* termType = "xterm-256color";
    const char* ctypeLocale = "C.UTF-8";
};

// A full repaint paints the grid onto a terminal whose contents are unknown (start-up, a
// resize); a change renders `before` first and gives only what rendering `after` then sends.
// "" when the terminal type or the locale is not installed.
std::string RenderOutputFullRepaint(const ScreenGrid& grid, const OffscreenTerminal& terminal = {});
std::string RenderOutputForChange(const ScreenGrid& before, const ScreenGrid& after,
                                  const OffscreenTerminal& terminal = {});
std::size_t RenderBytesFullRepaint(const ScreenGrid& grid);
std::size_t RenderBytesForChange(const ScreenGrid& before, const ScreenGrid& after);

// Whether the locale can be set for LC_CTYPE on this machine.
bool CtypeLocaleInstalled(const char* locale);
