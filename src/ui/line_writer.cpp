#include "ui/line_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "print/printer_output.h"
#include "text/blank_bytes.h"
#include "text/number_text.h"
#include "ui/screen.h"

LineWriter ScreenOut{WriterTarget::TextScreen};
LineWriter PrinterOut{WriterTarget::Printer};

void ResetLineWriters() {
    ScreenOut = LineWriter{WriterTarget::TextScreen};
    PrinterOut = LineWriter{WriterTarget::Printer};
}

int CurrentColumn(const LineWriter& writer) {
    return writer.target == WriterTarget::TextScreen ? Screen.cursorColumn : writer.printerColumn;
}

static void PutChar(LineWriter& writer, std::uint8_t ch) {
    if (writer.target == WriterTarget::TextScreen) {
        PutScreenChar(ch);
        return;
    }
    // A printer obeys control bytes; one from a stored field must not reach it as one.
    if (PrintsAsBlank(ch))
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

// Printer bytes that all land on the current line before column 80: queued as one run, with the
// column moved on once, rather than a byte at a time.
static void PutPrinterRun(LineWriter& writer, std::string_view bytes) {
    const bool printable = std::all_of(bytes.begin(), bytes.end(), [](char byte) {
        const auto ch = static_cast<std::uint8_t>(byte);
        return !PrintsAsBlank(ch);
    });
    if (printable) {
        PrinterSendRun(bytes);
    } else {
        for (char byte : bytes) {
            const auto ch = static_cast<std::uint8_t>(byte);
            PrinterSend(PrintsAsBlank(ch) ? ' ' : byte);
        }
    }
    writer.printerColumn += static_cast<int>(bytes.size());
}

// True when the bytes can go as one run: they end before the printer's column 80.
static bool FitsBeforeLastColumn(const LineWriter& writer, std::size_t length) {
    return writer.target == WriterTarget::Printer &&
           writer.printerColumn + static_cast<int>(length) - 1 < LineWidth;
}

static void PutBlanks(LineWriter& writer, int count) {
    static constexpr std::string_view blanks =
        "                                        "
        "                                        ";
    if (count > 0 && FitsBeforeLastColumn(writer, static_cast<std::size_t>(count))) {
        PutPrinterRun(writer, blanks.substr(0, static_cast<std::size_t>(count)));
        return;
    }
    for (int i = 0; i < count; ++i)
        PutChar(writer, ' ');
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
    if (FitsBeforeLastColumn(writer, item.size())) {
        PutPrinterRun(writer, item);
        return;
    }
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
    PutBlanks(writer, column - CurrentColumn(writer));
}

void NextZone(LineWriter& writer) {
    const int column = CurrentColumn(writer);
    const int blanks = ZoneWidth - (column - 1) % ZoneWidth;
    const int left = LineWidth - column + 1;
    if (blanks + ZoneWidth > left) {
        if (column != 1)
            EndLine(writer);
        return;
    }
    PutBlanks(writer, blanks);
}

void WriteAt(int row, int column, std::string_view text) {
    MoveCursor(row, column);
    WriteText(ScreenOut, text);
}

// True when the items, from the printer's column 1, each end inside their own zone: the zones
// then start at columns 1, 15, 29, 43 and 57 whatever the items hold, and the last ends before
// column 71, so no item meets the fit rule and no NextZone ends the line.
static bool FitTheirZones(const LineWriter& writer, std::span<const std::string_view> items) {
    constexpr std::size_t zonesBeforeTheEnd = 5;
    if (writer.target != WriterTarget::Printer || writer.printerColumn != 1 ||
        items.size() > zonesBeforeTheEnd)
        return false;
    return std::all_of(items.begin(), items.end(), FitsItsZone);
}

bool FitsItsZone(std::string_view item) {
    return item.size() < ZoneWidth && std::none_of(item.begin(), item.end(), [](char byte) {
               return PrintsAsBlank(static_cast<std::uint8_t>(byte));
           });
}

void WriteInZones(LineWriter& writer, std::span<const std::string_view> items) {
    if (!FitTheirZones(writer, items)) {
        bool first = true;
        for (std::string_view item : items) {
            if (!first)
                NextZone(writer);
            first = false;
            WriteText(writer, item);
        }
        return;
    }
    // The line is put together here and queued in one piece: item k at the start of zone k,
    // blanks up to it.
    std::array<char, LineWidth> line;
    std::size_t length = 0;
    std::size_t zoneStart = 0;
    for (std::string_view item : items) {
        std::fill(line.begin() + static_cast<std::ptrdiff_t>(length),
                  line.begin() + static_cast<std::ptrdiff_t>(zoneStart), ' ');
        std::copy(item.begin(), item.end(), line.begin() + static_cast<std::ptrdiff_t>(zoneStart));
        length = zoneStart + item.size();
        zoneStart += ZoneWidth;
    }
    PrinterSendRun(std::string_view(line.data(), length));
    writer.printerColumn += static_cast<int>(length);
}

void WritePrintableLine(LineWriter& writer, std::string_view line) {
    if (writer.target == WriterTarget::Printer && writer.printerColumn == 1 &&
        line.size() < LineWidth) {
        PrinterSendRun(line);
    } else {
        WriteText(writer, line);
    }
    EndLine(writer);
}
