#include "ui/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "ui/failure.h"

static int printerFd = -1;   // "PRINTER.PRN", open from the first printed byte to the end
static std::string pending;  // bytes of the line being printed

static void OpenPrinter() {
    printerFd = open(PrinterFileName, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (printerFd < 0)
        FailWithErrno(errno, PrinterFileName);
}

static void SendPending() {
    if (pending.empty())
        return;
    if (printerFd < 0)
        OpenPrinter();
    std::size_t sent = 0;
    while (sent < pending.size()) {
        const ssize_t n = write(printerFd, pending.data() + sent, pending.size() - sent);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            FailWithErrno(n < 0 ? errno : EIO, PrinterFileName);
        sent += static_cast<std::size_t>(n);
    }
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
        close(printerFd);
    printerFd = -1;
}
