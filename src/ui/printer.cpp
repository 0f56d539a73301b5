#include "ui/printer.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/screen.h"
#include "ui/screen_toolkit.h"

namespace {

constexpr int MessageRow = 22;

// The screen's row as it was, put back after a message.
void PutBackRow(int row, const std::string& cells) {
    const int cursorRow = Screen.cursorRow;
    const int cursorColumn = Screen.cursorColumn;
    MoveCursor(row, 1);
    for (char cell : cells)
        PutScreenChar(static_cast<std::uint8_t>(cell));
    MoveCursor(cursorRow, cursorColumn);
}

// One line on the message rows until a key, which is thrown away; the row is then as before.
void ShowJobKeptInPrinterFile(const std::string& refusal) {
    std::string line = std::string("Kept in ") + PrinterFileName + ", not printed: " + refusal;
    if (line.size() > static_cast<std::size_t>(ScreenColumns))
        line.resize(static_cast<std::size_t>(ScreenColumns));
    const std::string before = ScreenRowBytes(MessageRow);
    ClearRegion(MessageRow, MessageRow, 1, ScreenColumns);
    CenterText(MessageRow, line);
    WaitAnyKey();
    PutBackRow(MessageRow, before);
}

}  // namespace

void StartPrintJob(ReportKind report) {
    if (PrintJobHasBytes())
        EndPrintJob();
    BeginPrintJob(report);
}

void EndPrintJob() {
    const JobDelivery delivery = SendOffPrintJob();
    if (!delivery.delivered)
        ShowJobKeptInPrinterFile(delivery.refusal);
}
