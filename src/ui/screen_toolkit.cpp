/*
 * Draws texts, blanks and frames by placing the cursor and writing through ScreenOut, so later
 * writes replace earlier ones and the drawing order matters. Boxes and banner rings share
 * DrawOutline and differ in their glyph sets. The message routines draw on the rows below the
 * frame, wait for a key and then blank those rows, without bringing back what stood there.
 */
#include "ui/screen_toolkit.h"

#include <string>

#include "platform/platform.h"
#include "ui/line_writer.h"
#include "ui/prompt_input.h"
#include "ui/screen.h"

// An odd spare column falls on the right: if LineWidth is 80, a 27-character text starts at (80 -
// 27) / 2 + 1 = 27. Text two or more characters over LineWidth gets a start column below 1.
void CenterText(int row, std::string_view text) {
    const int column = (LineWidth - static_cast<int>(text.size())) / 2 + 1;
    MoveCursor(row, column);
    WriteText(ScreenOut, text);
    EndLine(ScreenOut);
}

void ClearRegion(int firstRow, int lastRow, int firstColumn, int width) {
    // A negative width would turn into a huge size in the cast, so it counts as 0.
    const std::string blanks(static_cast<std::size_t>(width > 0 ? width : 0), ' ');
    for (int row = firstRow; row <= lastRow; ++row) {
        MoveCursor(row, firstColumn);
        WriteText(ScreenOut, blanks);
        EndLine(ScreenOut);
    }
}

void ClearWorkArea() {
    // Columns 2 to 79 only, and row 20 is skipped, so the standard frame stays intact.
    ClearRegion(4, 19, 2, 78);
    ClearRegion(21, 23, 1, 80);
}

namespace {

// The glyph sets are filled by position, so reordering these fields would mix up the corners and
// sides.
struct BoxGlyphs {
    std::uint8_t topLeft, topRight, bottomLeft, bottomRight, vertical, horizontal;
};

void PutGlyph(int row, int column, std::uint8_t glyph) {
    MoveCursor(row, column);
    WriteText(ScreenOut, std::string(1, static_cast<char>(glyph)));
    EndLine(ScreenOut);
}

// Corners, then the sides row by row, then the top and bottom lines; the bottom line of a
// double box (and of every banner ring) is left without ending its line.
void DrawOutline(int top, int left, int bottom, int right, const BoxGlyphs& g, bool endBottom) {
    PutGlyph(top, left, g.topLeft);
    PutGlyph(top, right, g.topRight);
    PutGlyph(bottom, left, g.bottomLeft);
    PutGlyph(bottom, right, g.bottomRight);
    for (int row = top + 1; row <= bottom - 1; ++row) {
        PutGlyph(row, left, g.vertical);
        PutGlyph(row, right, g.vertical);
    }
    // Corners in the same or neighbouring columns leave no room for a line between them.
    const std::string line(static_cast<std::size_t>(right - left > 1 ? right - left - 1 : 0),
                           static_cast<char>(g.horizontal));
    MoveCursor(top, left + 1);
    WriteText(ScreenOut, line);
    EndLine(ScreenOut);
    MoveCursor(bottom, left + 1);
    WriteText(ScreenOut, line);
    if (endBottom)
        EndLine(ScreenOut);
}

constexpr BoxGlyphs DoubleGlyphs{Glyph::DoubleTopLeft,    Glyph::DoubleTopRight,
                                 Glyph::DoubleBottomLeft, Glyph::DoubleBottomRight,
                                 Glyph::DoubleVertical,   Glyph::DoubleHorizontal};
constexpr BoxGlyphs SingleGlyphs{Glyph::SingleTopLeft,    Glyph::SingleTopRight,
                                 Glyph::SingleBottomLeft, Glyph::SingleBottomRight,
                                 Glyph::SingleVertical,   Glyph::SingleHorizontal};

BoxGlyphs Uniform(std::uint8_t glyph) {
    return {glyph, glyph, glyph, glyph, glyph, glyph};
}

}  // namespace

void DrawBox(int top, int left, int bottom, int right) {
    DrawOutline(top, left, bottom, right, SingleGlyphs, true);
}

void DrawDoubleBox(int top, int left, int bottom, int right) {
    DrawOutline(top, left, bottom, right, DoubleGlyphs, false);
}

void DrawScreenFrame() {
    DrawDoubleBox(1, 1, 20, 80);
    MoveCursor(3, 2);
    WriteText(ScreenOut, std::string(78, static_cast<char>(Glyph::DoubleHorizontal)));
    // The tees come after the lines because they replace cells the lines have already filled.
    PutGlyph(3, 1, Glyph::DoubleTeeLeft);
    PutGlyph(3, 80, Glyph::DoubleTeeRight);
    for (int column : {16, 65}) {
        PutGlyph(1, column, Glyph::DoubleTeeDown);
        PutGlyph(3, column, Glyph::DoubleTeeUp);
        PutGlyph(2, column, Glyph::DoubleVertical);
    }
}

// The given corners are those of the inner double box; the two rings reach two cells further out,
// so a banner that fits the screen needs top and left of at least 3.
void DrawBanner(int top, int left, int bottom, int right) {
    DrawDoubleBox(top, left, bottom, right);
    DrawOutline(top - 1, left - 1, bottom + 1, right + 1, Uniform(Glyph::LightShade), false);
    DrawOutline(top - 2, left - 2, bottom + 2, right + 2, Uniform(Glyph::FullBlock), false);
}

void WaitAnyKey() {
    // The cursor stays hidden afterwards; a caller that wants it must show it again.
    ShowCursor(false);
    (void)ReadKey();
}

void MessageBox(std::string_view text) {
    StartTone(100, 12);
    ClearRegion(21, 23, 1, 80);
    DrawBox(21, 10, 23, 71);
    CenterText(22, text);
    // Drawn after the box, since the hint replaces the middle of its bottom line.
    CenterText(23, " Press any key to continue ");
    WaitAnyKey();
    ClearRegion(21, 23, 1, 80);
}

void ScoreCountError() {
    SoundBell();
    CenterText(22, " You must enter a number between 1 and 20 ");
    CenterText(23, "        Press any key to continue         ");
    WaitAnyKey();
    ClearRegion(22, 23, 1, 80);
    // Blanks columns 7 to 36 of row 8; the line end then moves the cursor on, so the caller must
    // place it again.
    MoveCursor(8, 7);
    WriteText(ScreenOut, std::string(30, ' '));
    EndLine(ScreenOut);
}

void ShowWelcomeNote(std::string_view text) {
    constexpr int FirstNoteRow = 20, LastNoteRow = 22;
    for (int row = FirstNoteRow; row <= LastNoteRow; ++row) {
        if (!ScreenRowText(row).empty())
            continue;
        // Cut before centring, so that a long note keeps its beginning. If all three rows are
        // taken, the note is dropped.
        CenterText(row, text.substr(0, WelcomeNoteWidth));
        return;
    }
}
