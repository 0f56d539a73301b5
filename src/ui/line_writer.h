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
// The width of a print zone: zones start at columns 1, 15, 29, 43, 57 and 71.
inline constexpr int ZoneWidth = 14;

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
// True when the item fits a print zone whole, blanks after it: at most 13 characters, none of
// them a control byte.
bool FitsItsZone(std::string_view item);
// The items one to a print zone: each written as WriteText writes it, with NextZone between
// one and the next, the same bytes as those calls one after another. A printer line that
// starts at column 1 and whose items (five at most) each fit their zones goes out in one piece.
void WriteInZones(LineWriter& writer, std::span<const std::string_view> items);
void EndLine(LineWriter& writer);
// A whole line from column 1, ending before column 80, whose bytes the caller has found all
// printable (a line laid out by zones from items that each fit theirs): the same bytes as
// WriteText then EndLine, queued with its line end without another look at each byte. The club
// list prints a million such lines.
void WritePrintableLine(LineWriter& writer, std::string_view line);

// Screen shorthand used by every screen: move the cursor, then write the text.
void WriteAt(int row, int column, std::string_view text);
