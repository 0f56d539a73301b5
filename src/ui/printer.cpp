#include "ui/printer.h"

#include <fcntl.h>

#include <string>

#include "ui/failure.h"
#include "ui/file_io.h"

std::string PrinterPending;

namespace {

int printerFd = -1;   // "PRINTER.PRN", open from the first written block until the report is done
long writeCount = 0;  // blocks written to the printer file

void WritePending() {
    if (PrinterPending.empty())
        return;
    if (printerFd < 0)
        printerFd = OpenFile(PrinterFileName, O_WRONLY | O_APPEND | O_CREAT, 0644, PrinterFileName);
    ++writeCount;
    WriteAll(printerFd, PrinterPending.data(), PrinterPending.size(), PrinterFileName);
    PrinterPending.clear();
}

}  // namespace

void PrinterLineDone() {
    if (PrinterPending.size() >= PrinterBlockSize)
        WritePending();
}

void FlushPrinter() {
    WritePending();
}

void ClosePrinter() {
    WritePending();
    // A close that fails may mean bytes that were taken never reach the paper.
    CloseFile(printerFd, PrinterFileName);
}

long PrinterWriteCount() {
    return writeCount;
}
