#include "ui/printer.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/clock_key.h"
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

std::string MessageLine(std::string line) {
    if (line.size() > static_cast<std::size_t>(ScreenColumns))
        line.resize(static_cast<std::size_t>(ScreenColumns));
    return line;
}

// The row under a notice of the job's end, put back at the next key; empty when none shows.
std::string rowUnderNotice;
bool noticeShown = false;

void ShowOnMessageRow(const std::string& line) {
    ClearRegion(MessageRow, MessageRow, 1, ScreenColumns);
    CenterText(MessageRow, MessageLine(line));
}

// One line on the message rows until a key, which is thrown away; the row is then as before.
// The date and the clock go on while it waits.
void ShowJobKeptInPrinterFile(const std::string& refusal) {
    const std::string before = ScreenRowBytes(MessageRow);
    ShowOnMessageRow(std::string("Kept in ") + PrinterFileName + ", not printed: " + refusal);
    ReadKeyWithClock();  // thrown away: LastKey is the menu's
    PutBackRow(MessageRow, before);
}

// A job delivered with a word to say (a stopped queue): the line stays until the next key.
void ShowDeliveryNotice(const std::string& notice) {
    rowUnderNotice = ScreenRowBytes(MessageRow);
    noticeShown = true;
    ShowOnMessageRow(notice);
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
    else if (!delivery.notice.empty())
        ShowDeliveryNotice(delivery.notice);
}

void PutBackPrintNoticeRow() {
    if (!noticeShown)
        return;
    noticeShown = false;
    PutBackRow(MessageRow, rowUnderNotice);
}
