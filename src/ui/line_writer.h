// The two line writers, screen and printer, and the rules by which every text reaches them.
//
// Both writers have lines of 80 columns and a current column (1 at the start of a line). The
// screen writer's position is the screen cursor; the printer writer has only its column, which
// starts at 1 with the program and is never reset otherwise.
//
// The rules, the same for both writers:
//   - a text or number item that does not fit in the columns left on the line, when the column
//     is not 1, ends the line first, then is written whole (an over-long item runs on);
//   - on the printer, a character written in column 80 sends CR LF at once, so an EndLine right
//     after it leaves an empty printed line; on the screen, a character past column 80 goes to
//     column 1 of the next row, and an EndLine right after column 80 moves down one row only;
//   - print zones start at columns 1, 15, 29, 43, 57 and 71;
//   - nothing but printable bytes and CR LF ever goes to the printer: a control byte inside a
//     stored field is printed as a blank.
#pragma once

#include <span>
#include <string_view>

// TextScreen, not Screen: that name is the grid's, and would hide it wherever both are included.
enum class WriterTarget { TextScreen, Printer };

struct LineWriter {
    WriterTarget target;
    int printerColumn = 1;  // the printer's current column; the screen's is the cursor column
};

extern LineWriter ScreenOut;   // writes at the screen cursor
extern LineWriter PrinterOut;  // writes to the printer (see print/printer_output.h)
// The printer writer back at column 1, as the program starts.
void ResetLineWriters();

inline constexpr int LineWidth = 80;

int CurrentColumn(const LineWriter& writer);
void WriteText(LineWriter& writer, std::string_view text);
// The number form: sign position, digits, trailing blank, written as one item.
void WriteNumber(LineWriter& writer, int value);
void WriteNumber(LineWriter& writer, long value);
void WriteNumber(LineWriter& writer, float value);
// The picture "##.#", the only one in use; no blanks before or after the field.
void WritePicture(LineWriter& writer, float value);
void TabTo(LineWriter& writer, int column);
void NextZone(LineWriter& writer);
// The items one to a print zone: each written as WriteText writes it, with NextZone between
// one and the next, the same bytes as those calls one after another. A printer line that
// starts at column 1 and whose items each fit a zone (13 characters, no control byte) goes out
// in one piece: the club list prints a million such lines.
void WriteInZones(LineWriter& writer, std::span<const std::string_view> items);
void EndLine(LineWriter& writer);

// Screen shorthand used by every screen: move the cursor, then write the text.
void WriteAt(int row, int column, std::string_view text);
