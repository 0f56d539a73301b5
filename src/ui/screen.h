// The in-memory text screen: the truth of what Fairlow shows.
//
// 25 rows of 80 cells, each one byte of code page 437, plus the cursor (position, whether it is
// shown, and its shape as the first and last scan line of the 14-line character cell). Every
// screen routine draws here; the terminal renderer only copies changed rows out, and tests read
// the grid directly. Rows and columns are 1-based, as every screen layout is written.
//
// The cursor is also the screen LineWriter's position. Its column may stand at 81, just past the
// right edge: the next character then goes to column 1 of the next row, while an EndLine moves
// down one row only. Rows beyond 25 are never shown; writes there are dropped, so nothing scrolls.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int ScreenRows = 25;
inline constexpr int ScreenColumns = 80;

struct ScreenGrid {
    std::array<std::array<std::uint8_t, ScreenColumns>, ScreenRows> cells;  // code page 437 bytes
    std::array<bool, ScreenRows> rowChanged;  // set by every write, cleared by the renderer
    int cursorRow = 1;                        // 1..25 (may run past 25: nothing is shown there)
    int cursorColumn = 1;                     // 1..81
    bool cursorVisible = true;
    int cursorScanStart = 11;  // 0..13 with scanEnd 13 is a block, 11..13 an underline
    int cursorScanEnd = 13;
};

extern ScreenGrid Screen;  // the one screen; written by every screen routine, read by the renderer
// The screen as a fresh process has it: blank, every row to be sent, the cursor at the top left.
void ResetScreen();

void ClearScreen();
void MoveCursor(int row, int column);
void ShowCursor(bool visible);
void SetCursorShape(int scanStart, int scanEnd);

// Puts one byte in the cell at the cursor and advances the cursor by the screen writer's rule.
void PutScreenChar(std::uint8_t ch);

// Row r (1..25) as its 80 bytes, and with trailing blanks removed (tests compare these).
std::string ScreenRowBytes(int row);
std::string ScreenRowText(int row);
// Marks every row as changed, so the next render repaints them all (after a resize).
void MarkWholeScreenChanged();
