#include "print/printer_output.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "platform/failure.h"
#include "platform/file_io.h"
#include "platform/platform.h"
#include "print/print_destination.h"

std::string PrinterPending;
int PrinterPatienceMs = 10000;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int RetryMs = 100;  // a pipe without a reader, or a lock held, is tried this often

struct OpenJob {
    ReportKind report = ReportKind::Record;
    std::size_t written = 0;            // bytes of the job already written to "PRINTER.PRN"
    std::vector<std::size_t> pageEnds;  // offsets into the job's bytes
};

struct PrinterFile {
    int fd = -1;         // "PRINTER.PRN" while a job writes to it
    bool plain = false;  // a plain file, held under the flock; otherwise a pipe or a device
};

OpenJob job;                 // the job since the last menu wait
PrinterFile printer;         // the printer file while it is open
bool printerFailed = false;  // "PRINTER.PRN" failed in this run: the run's end leaves it alone
long writeCount = 0;         // write calls on the printer file

bool ToPrinterFile() {
    return PrintDestination.way == PrintWay::PrinterFile;
}

[[noreturn]] void DeviceTimeout() {
    throw ProgramFailure(std::string("Device timeout: ") + PrinterFileName);
}

// A stop asked for (Ctrl-C, a hang-up) while the printer is waited on ends the wait at once;
// the run's end then leaves the printer alone rather than wait on it again.
void StopIfAsked() {
    if (Platform.stopRequested) {
        printerFailed = true;
        throw StopRequested();
    }
}

void Pause(int milliseconds) {
    poll(nullptr, 0, milliseconds);
    StopIfAsked();
}

Clock::time_point PatienceFrom(Clock::time_point start) {
    return start + std::chrono::milliseconds(PrinterPatienceMs);
}

int MillisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// The descriptor of the name opened for appending, or -1 while it is a pipe without a reader.
int OpenByName() {
    int fd = -1;
    const int error =
        TryOpen(PrinterFileName, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK, 0644, fd);
    if (error == ENXIO)
        return -1;
    if (error != 0)
        FailWithErrno(error, PrinterFileName);
    return fd;
}

// False when the lock was not given before the deadline. A file system that keeps no flocks
// gives the file unlocked, as it gives it to every other program.
bool TakeLock(int fd, Clock::time_point deadline) {
    for (;;) {
        const int error = TryLock(fd, LOCK_EX | LOCK_NB);
        if (error != EAGAIN)
            return true;
        if (MillisecondsUntil(deadline) == 0)
            return false;
        Pause(RetryMs);
    }
}

// True when the name still stands for the open file; false when it was moved away (and perhaps
// made anew) while the lock was awaited.
bool StillNamed(int fd) {
    struct stat opened {};
    struct stat named {};
    if (const int error = TryFstat(fd, opened))
        FailWithErrno(error, PrinterFileName);
    if (TryStat(PrinterFileName, named) != 0)
        return false;
    return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

void OpenPrinterFile() {
    const Clock::time_point deadline = PatienceFrom(Clock::now());
    for (;;) {
        const int fd = OpenByName();
        if (fd < 0) {
            if (MillisecondsUntil(deadline) == 0)
                DeviceTimeout();
            Pause(RetryMs);
            continue;
        }
        struct stat info {};
        if (const int error = TryFstat(fd, info)) {
            TryClose(fd);
            FailWithErrno(error, PrinterFileName);
        }
        if (!S_ISREG(info.st_mode)) {
            printer = {fd, false};
            return;
        }
        if (!TakeLock(fd, deadline)) {
            TryClose(fd);
            DeviceTimeout();
        }
        if (StillNamed(fd)) {
            printer = {fd, true};
            return;
        }
        TryClose(fd);  // the old file is the mover's now; the name is opened again
    }
}

// A pipe or a device takes what it can; the program waits for room with poll and gives up when
// nothing was taken for the whole patience.
void WriteWithoutBlocking(const char* bytes, std::size_t length) {
    std::size_t done = 0;
    Clock::time_point lastProgress = Clock::now();
    while (done < length) {
        std::size_t written = 0;
        const int error = TryWriteSome(printer.fd, bytes + done, length - done, written);
        if (error == 0) {
            done += written;
            lastProgress = Clock::now();
            continue;
        }
        if (error == EAGAIN) {
            const int left = MillisecondsUntil(PatienceFrom(lastProgress));
            if (left == 0)
                DeviceTimeout();
            pollfd room{printer.fd, POLLOUT, 0};
            poll(&room, 1, left);
            StopIfAsked();
            continue;
        }
        FailWithErrno(error, PrinterFileName);
    }
}

// Runs a step on "PRINTER.PRN"; a failure lets go of the file and is remembered, so the run's
// end does not wait on it a second time.
template <typename Step>
void OnPrinterFile(Step step) {
    try {
        step();
    } catch (...) {
        printerFailed = true;
        if (printer.fd >= 0)
            TryClose(printer.fd);
        printer = {};
        throw;
    }
}

void WriteToPrinterFile(const std::string& bytes) {
    if (bytes.empty())
        return;
    OnPrinterFile([&] {
        if (printer.fd < 0)
            OpenPrinterFile();
        ++writeCount;
        if (printer.plain) {
            WriteAll(printer.fd, bytes.data(), bytes.size(), PrinterFileName);
        } else {
            WriteWithoutBlocking(bytes.data(), bytes.size());
        }
    });
}

// Closing the file also gives up its lock.
void LetGoOfPrinterFile() {
    if (printer.fd < 0)
        return;
    OnPrinterFile([] {
        CloseFile(printer.fd, PrinterFileName);
        printer = {};
    });
}

void WritePending() {
    WriteToPrinterFile(PrinterPending);
    job.written += PrinterPending.size();
    PrinterPending.clear();
}

// A whole job appended to "PRINTER.PRN" at once: one the queue refused, or one the run's end
// found open.
void AppendJobToPrinterFile(const std::string& bytes) {
    WriteToPrinterFile(bytes);
    LetGoOfPrinterFile();
}

// Hands the finished job to the queue or the folder. A job that is not delivered goes to
// "PRINTER.PRN" (EndPrintJob then says so on the message rows). When the delivery fails
// outright (a PDF file that cannot be written) the bytes stay queued, for the run's end to
// append.
JobDelivery DeliverFinishedJob() {
    PrintJob finished{job.report, std::move(PrinterPending), std::move(job.pageEnds)};
    PrinterPending.clear();
    JobDelivery delivery;
    try {
        delivery = DeliverJob(finished);
    } catch (...) {
        PrinterPending = std::move(finished.bytes);
        job.pageEnds = std::move(finished.pageEnds);
        throw;
    }
    job = {};
    if (!delivery.delivered)
        AppendJobToPrinterFile(finished.bytes);
    return delivery;
}

}  // namespace

bool PrintJobHasBytes() {
    return job.written > 0 || !PrinterPending.empty();
}

void BeginPrintJob(ReportKind report) {
    job = {};
    job.report = report;
}

void MarkPageEnd() {
    job.pageEnds.push_back(job.written + PrinterPending.size());
}

void PrinterLineDone() {
    if (ToPrinterFile() && PrinterPending.size() >= PrinterBlockSize)
        WritePending();
}

void FlushPrinter() {
    if (ToPrinterFile())
        WritePending();
}

JobDelivery SendOffPrintJob() {
    if (!ToPrinterFile() && !PrinterPending.empty())
        return DeliverFinishedJob();
    WritePending();
    LetGoOfPrinterFile();
    job = {};
    return {true, "", ""};
}

void ClosePrinter() {
    if (printerFailed) {
        // The failure of "PRINTER.PRN" has been reported; trying it again could only wait.
        ResetPrinter();
        return;
    }
    // Whatever the way, what the open job printed so far is appended to "PRINTER.PRN".
    WritePending();
    LetGoOfPrinterFile();
    job = {};
}

void ResetPrinter() {
    if (printer.fd >= 0)
        TryClose(printer.fd);
    printer = {};
    job = {};
    PrinterPending.clear();
    printerFailed = false;
}

PrintJob PrintJobSoFar() {
    return PrintJob{job.report, PrinterPending, job.pageEnds};
}

long PrinterWriteCount() {
    return writeCount;
}
