/*
 * Keeps the one grid that is drawn into and marks rows whose cells change, so a renderer can skip
 * the rest. MoveCursor stores any position unchecked. PutScreenChar checks the bounds and then
 * advances the cursor, so successive calls lay out a text.
 */
#include "ui/screen.h"

namespace {

ScreenGrid BlankScreen() {
    ScreenGrid grid{};
    for (auto& row : grid.cells)
        row.fill(' ');
    grid.rowChanged.fill(true);
    return grid;
}

}  // namespace

ScreenGrid Screen = BlankScreen();

void ResetScreen() {
    Screen = BlankScreen();
}

// Unlike ResetScreen, this keeps the cursor's visibility and shape.
void ClearScreen() {
    for (auto& row : Screen.cells)
        row.fill(' ');
    Screen.rowChanged.fill(true);
    MoveCursor(1, 1);
}

void MoveCursor(int row, int column) {
    Screen.cursorRow = row;
    Screen.cursorColumn = column;
}

void ShowCursor(bool visible) {
    Screen.cursorVisible = visible;
}

void SetCursorShape(int scanStart, int scanEnd) {
    Screen.cursorScanStart = scanStart;
    Screen.cursorScanEnd = scanEnd;
}

void PutScreenChar(std::uint8_t ch) {
    if (Screen.cursorColumn > ScreenColumns) {
        Screen.cursorRow += 1;
        Screen.cursorColumn = 1;
    }
    const int row = Screen.cursorRow;
    const int column = Screen.cursorColumn;
    if (row >= 1 && row <= ScreenRows && column >= 1) {
        auto& cell = Screen.cells[row - 1][column - 1];
        // Rewriting the same byte leaves the row unmarked, so it causes no repaint.
        if (cell != ch) {
            cell = ch;
            Screen.rowChanged[row - 1] = true;
        }
    }
    Screen.cursorColumn = column + 1;
}

std::string ScreenRowBytes(int row) {
    const auto& cells = Screen.cells[row - 1];
    return std::string(cells.begin(), cells.end());
}

std::string ScreenRowText(int row) {
    std::string text = ScreenRowBytes(row);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so everything is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

void MarkWholeScreenChanged() {
    Screen.rowChanged.fill(true);
}
