#include "ui/line_writer.h"

#include <cstdint>
#include <string>

#include "ui/number_text.h"
#include "ui/printer.h"
#include "ui/screen.h"

LineWriter ScreenOut{WriterTarget::TextScreen};
LineWriter PrinterOut{WriterTarget::Printer};

int CurrentColumn(const LineWriter& writer) {
    return writer.target == WriterTarget::TextScreen ? Screen.cursorColumn : writer.printerColumn;
}

static void PutChar(LineWriter& writer, std::uint8_t ch) {
    if (writer.target == WriterTarget::TextScreen) {
        PutScreenChar(ch);
        return;
    }
    // A printer obeys control bytes; one from a stored field must not reach it as one.
    if (ch < 32 || ch == 127)
        ch = ' ';
    PrinterSend(static_cast<char>(ch));
    if (writer.printerColumn == LineWidth) {
        PrinterSend('\r');
        PrinterSend('\n');
        PrinterLineDone();
        writer.printerColumn = 1;
    } else {
        ++writer.printerColumn;
    }
}

void EndLine(LineWriter& writer) {
    if (writer.target == WriterTarget::TextScreen) {
        MoveCursor(Screen.cursorRow + 1, 1);
        return;
    }
    PrinterSend('\r');
    PrinterSend('\n');
    PrinterLineDone();
    writer.printerColumn = 1;
}

static void WriteItem(LineWriter& writer, std::string_view item) {
    if (item.empty())
        return;
    const int column = CurrentColumn(writer);
    const int left = LineWidth - column + 1;
    if (static_cast<int>(item.size()) > left && column != 1)
        EndLine(writer);
    for (char ch : item)
        PutChar(writer, static_cast<std::uint8_t>(ch));
}

void WriteText(LineWriter& writer, std::string_view text) {
    WriteItem(writer, text);
}

void WriteNumber(LineWriter& writer, int value) {
    WriteItem(writer, NumberForm(long{value}));
}
void WriteNumber(LineWriter& writer, long value) {
    WriteItem(writer, NumberForm(value));
}
void WriteNumber(LineWriter& writer, float value) {
    WriteItem(writer, NumberForm(value));
}

void WritePicture(LineWriter& writer, float value) {
    WriteItem(writer, PictureForm(value));
}

void TabTo(LineWriter& writer, int column) {
    if (column < 1)
        column = 1;
    // A line has no column past its last one; tabbing beyond it would write blanks for ever.
    if (column > LineWidth)
        column = LineWidth;
    if (CurrentColumn(writer) > column)
        EndLine(writer);
    while (CurrentColumn(writer) < column)
        PutChar(writer, ' ');
}

void NextZone(LineWriter& writer) {
    constexpr int zoneWidth = 14;
    const int column = CurrentColumn(writer);
    const int blanks = zoneWidth - (column - 1) % zoneWidth;
    const int left = LineWidth - column + 1;
    if (blanks + zoneWidth > left) {
        if (column != 1)
            EndLine(writer);
        return;
    }
    for (int i = 0; i < blanks; ++i)
        PutChar(writer, ' ');
}

void WriteAt(int row, int column, std::string_view text) {
    MoveCursor(row, column);
    WriteText(ScreenOut, text);
}
