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
    int fd = -1;               // "PRINTER.PRN" while a job writes to it
    bool plain = false;        // a plain file, held under the flock; otherwise a pipe or a device
    std::size_t jobStart = 0;  // a plain file's length when the job opened it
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
            printer = {fd, false, 0};
            return;
        }
        if (!TakeLock(fd, deadline)) {
            TryClose(fd);
            DeviceTimeout();
        }
        if (StillNamed(fd)) {
            printer = {fd, true, 0};
            // The length is read again under the lock: another job may have ended meanwhile.
            if (const int error = TryFstat(fd, info))
                FailWithErrno(error, PrinterFileName);
            printer.jobStart = static_cast<std::size_t>(info.st_size);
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

// The index lines of a job of `length` bytes that started at `start` in the file.
std::string IndexLines(std::size_t start, std::size_t length,
                       const std::vector<std::size_t>& pageEnds) {
    std::string lines;
    for (const std::size_t end : pageEnds) {
        if (end > 0 && end < length)
            lines += "page " + std::to_string(start + end) + "\n";
    }
    return lines + "job " + std::to_string(start + length) + "\n";
}

// Appends the job's page ends and its end to "PRINTER.PRN.idx". A printer file that this job
// started anew starts its index anew too: an index left beside a file that was moved away
// belongs to that file. The index only helps to cut sheets later; one that cannot be written
// is removed rather than left half written, and the run goes on (the printout itself is safe
// in "PRINTER.PRN"), so its failures are not thrown.
void AppendToIndex(std::size_t start, std::size_t length,
                   const std::vector<std::size_t>& pageEnds) {
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (start == 0 ? O_TRUNC : O_APPEND);
    int fd = -1;
    int error = TryOpen(PrinterIndexName, flags, 0644, fd);
    if (error == 0) {
        const std::string lines = IndexLines(start, length, pageEnds);
        error = TryWriteAll(fd, lines.data(), lines.size());
        const int closed = TryClose(fd);
        if (error == 0)
            error = closed;
    }
    if (error != 0)
        TryUnlink(PrinterIndexName);
}

// Closing the file also gives up its lock. A plain file's index is appended after the file is
// closed (so a failed close is the printer's failure, as ever) but still under the lock, which
// a second descriptor of the file holds until the index is written. `length` is the job's
// bytes in the file.
void LetGoOfPrinterFile(std::size_t length, const std::vector<std::size_t>& pageEnds) {
    if (printer.fd < 0)
        return;
    const bool indexed = printer.plain && length > 0;
    const std::size_t start = printer.jobStart;
    const int lockHolder = indexed ? fcntl(printer.fd, F_DUPFD_CLOEXEC, 0) : -1;
    try {
        OnPrinterFile([] {
            CloseFile(printer.fd, PrinterFileName);
            printer = {};
        });
    } catch (...) {
        if (lockHolder >= 0)
            close(lockHolder);
        throw;
    }
    if (lockHolder >= 0) {
        AppendToIndex(start, length, pageEnds);
        close(lockHolder);
    }
}

void WritePending() {
    WriteToPrinterFile(PrinterPending);
    job.written += PrinterPending.size();
    PrinterPending.clear();
}

// A whole job appended to "PRINTER.PRN" at once: one the queue refused.
void AppendJobToPrinterFile(const std::string& bytes, const std::vector<std::size_t>& pageEnds) {
    WriteToPrinterFile(bytes);
    LetGoOfPrinterFile(bytes.size(), pageEnds);
}

// The open job's bytes are all in the file (or none was printed): the file is let go.
void FinishJobInPrinterFile() {
    WritePending();
    LetGoOfPrinterFile(job.written, job.pageEnds);
    job = {};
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
        AppendJobToPrinterFile(finished.bytes, finished.pageEnds);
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
    FinishJobInPrinterFile();
    return {true, "", ""};
}

void ClosePrinter() {
    if (printerFailed) {
        // The failure of "PRINTER.PRN" has been reported; trying it again could only wait.
        ResetPrinter();
        return;
    }
    // Whatever the way, what the open job printed so far is appended to "PRINTER.PRN".
    FinishJobInPrinterFile();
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
