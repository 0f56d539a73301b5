#include "ui/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "ui/failure.h"
#include "ui/file_io.h"

static int printerFd = -1;   // "PRINTER.PRN", open from the first printed byte to the end
static std::string pending;  // bytes of the line being printed

static void OpenPrinter() {
    printerFd = OpenFile(PrinterFileName, O_WRONLY | O_APPEND | O_CREAT, 0644, PrinterFileName);
}

static void SendPending() {
    if (pending.empty())
        return;
    if (printerFd < 0)
        OpenPrinter();
    WriteAll(printerFd, pending.data(), pending.size(), PrinterFileName);
    pending.clear();
}

void PrinterSend(char byte) {
    pending.push_back(byte);
}

void PrinterLineDone() {
    SendPending();
}

void ClosePrinter() {
    SendPending();
    if (printerFd >= 0)
        TryClose(printerFd);
    printerFd = -1;
}
