#include "print/print_destination.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <sstream>
#include <string_view>

#include "platform/failure.h"
#include "platform/file_io.h"
#include "platform/platform.h"
#include "print/pdf_sheets.h"
#include "print/print_queue.h"
#include "text/cp437.h"
#include "text/fit_text.h"

PrintDestinationSetting PrintDestination;

namespace {

constexpr int MostNamesTried = 999;  // "-2" to "-999" after a name that is taken

// "2026-12-24_0930_club-list.pdf", or "...club-list-2.pdf" for the second of that minute.
std::string PdfFileName(const ClockReading& now, ReportKind report, int attempt) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d_%02d%02d_", now.year, now.month, now.day,
                  now.hour, now.minute);
    std::string name = stamp + ReportFileWord(report);
    if (attempt > 1)
        name += "-" + std::to_string(attempt);
    return name + ".pdf";
}

std::string InFolder(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// Opens a new file under the first free name; the path opened is left in *path.
int CreateFreshPdf(const std::string& folder, ReportKind report, std::string* path) {
    const ClockReading now = ReadClock();
    for (int attempt = 1; attempt <= MostNamesTried; ++attempt) {
        *path = InFolder(folder, PdfFileName(now, report, attempt));
        int fd = -1;
        const int error = TryOpen(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644, fd);
        if (error == 0)
            return fd;
        if (error != EEXIST)
            FailWithErrno(error, *path);
    }
    FailWithErrno(EEXIST, *path);
}

// Draws the sheets into the open file and flushes it to the disk; 0 or the errno. A printout
// may be the only copy of a schedule, so it is on the disk before the secretary goes on.
int DrawIntoFile(int fd, const std::vector<SheetLines>& sheets, const std::string& title) {
    PdfSink sink;
    sink.fd = fd;
    const int error = DrawPdf(sheets, LocalePaper(), title, sink);
    if (error != 0)
        return error;
    return TryFsync(fd);
}

// Writes a whole PDF file or, failing, removes what was written and reports the file.
void WritePdfFile(int fd, const std::string& path, const std::vector<SheetLines>& sheets,
                  const std::string& title) {
    int error = 0;
    try {
        error = DrawIntoFile(fd, sheets, title);
    } catch (...) {
        TryClose(fd);
        TryUnlink(path.c_str());
        throw;
    }
    const int closed = TryClose(fd);
    if (error == 0)
        error = closed;
    if (error != 0) {
        TryUnlink(path.c_str());
        FailWithErrno(error, path);
    }
}

bool CheckPdfFolder(const std::string& folder, std::string* why);

// A folder that went away since the start (a memory stick pulled out) fails the job as a
// refusing queue does: the job is kept and the run goes on. Any other failure of the file (a
// full disk) is the run's failure, as for every file Fairlow writes.
JobDelivery SaveJobInFolder(const PrintJob& job, const std::string& folder) {
    std::string path;
    try {
        const int fd = CreateFreshPdf(folder, job.report, &path);
        WritePdfFile(fd, path, SheetsOfJob(job), ReportTitle(job.report));
    } catch (const ProgramFailure&) {
        std::string why;
        if (!CheckPdfFolder(folder, &why))
            return {false, why, ""};
        throw;
    }
    return {true, "", SavedPdfNotice(path)};
}

bool CheckPdfFolder(const std::string& folder, std::string* why) {
    struct stat info {};
    int error = TryStat(folder.c_str(), info);
    if (error == 0 && !S_ISDIR(info.st_mode))
        error = ENOTDIR;
    // Whether this user may write there: access touches no file, so it is not one of the file
    // layer's calls.
    if (error == 0 && access(folder.c_str(), W_OK | X_OK) != 0)
        error = errno;
    if (error == 0)
        return true;
    *why = "cannot write PDF files in " + folder + ": " + ErrorName(error);
    return false;
}

// The font is needed for every job; without it nothing could be printed this run.
bool CheckFont(std::string* why) {
    try {
        LayoutFor(A4Paper());
    } catch (const ProgramFailure& failure) {
        *why = failure.what();
        return false;
    }
    return true;
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The printer file's bytes, or false with the failure line.
bool ReadWholeFile(const std::string& path, std::string* bytes, struct stat* info,
                   std::string* why) {
    int fd = -1;
    int error = TryOpen(path.c_str(), O_RDONLY | O_CLOEXEC, 0, fd);
    if (error == 0)
        error = TryFstat(fd, *info);
    if (error == 0) {
        bytes->resize(static_cast<std::size_t>(info->st_size));
        error = TryPreadAll(fd, bytes->data(), bytes->size(), 0);
    }
    if (fd >= 0)
        TryClose(fd);
    if (error != 0)
        *why = ErrorName(error) + ": " + path;
    return error == 0;
}

// The sheets of a printer file with its index: each job and each report page on sheets of its
// own; bytes past the last job the index names (or all of them, without an index) every 66
// lines.
std::vector<SheetLines> SheetsOfIndexedFile(const std::string& bytes, const std::string& index) {
    std::vector<SheetLines> sheets;
    std::istringstream lines(index);
    std::string kind;
    std::size_t offset = 0;
    std::size_t jobStart = 0;
    PrintJob job;
    while (lines >> kind >> offset) {
        if (offset <= jobStart || offset > bytes.size())
            continue;  // not of this file: an index kept beside another one
        if (kind == "page") {
            job.pageEnds.push_back(offset - jobStart);
        } else if (kind == "job") {
            job.bytes = bytes.substr(jobStart, offset - jobStart);
            for (SheetLines& sheet : SheetsOfJob(job))
                sheets.push_back(std::move(sheet));
            job = {};
            jobStart = offset;
        }
    }
    for (SheetLines& sheet : SheetsOfStream(std::string_view(bytes).substr(jobStart)))
        sheets.push_back(std::move(sheet));
    return sheets;
}

// The index beside a printer file ("IN.idx"), or "" when there is none.
bool ReadIndexOf(const std::string& printerFile, std::string* index, std::string* why) {
    const std::string path = printerFile + ".idx";
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 && errno == ENOENT)
        return true;
    return ReadWholeFile(path, index, &info, why);
}

}  // namespace

std::string SavedPdfNotice(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string name =
        Utf8TextToCp437(slash == std::string::npos ? path : path.substr(slash + 1));
    const std::string folder =
        Utf8TextToCp437(slash == std::string::npos ? "." : path.substr(0, slash));
    const std::string text = "Saved as " + name + " in ";
    constexpr std::size_t RowWidth = 80;
    return text + FitFromLeft(folder, RowWidth > text.size() + 3 ? RowWidth - text.size() : 3);
}

JobDelivery DeliverJob(const PrintJob& job) {
    switch (PrintDestination.way) {
        case PrintWay::Queue:
            return SendSheetsToQueue(SheetsOfJob(job), ReportTitle(job.report),
                                     PrintDestination.target);
        case PrintWay::PdfFolder:
            return SaveJobInFolder(job, PrintDestination.target);
        case PrintWay::PrinterFile:
            break;
    }
    return {false, "No print queue or PDF folder was chosen", ""};
}

std::string PrintServerNote;

bool CheckPrintDestination(std::string* why) {
    PrintServerNote.clear();
    switch (PrintDestination.way) {
        case PrintWay::Queue:
            if (!CheckFont(why))
                return false;
            switch (FindPrintQueue(PrintDestination.target, why)) {
                case QueueAtStart::Known:
                    return true;
                case QueueAtStart::Unknown:
                    return false;
                case QueueAtStart::ServerUnknown:
                    PrintServerNote = PrintServerUnreachable;
                    return true;
            }
            return true;
        case PrintWay::PdfFolder:
            return CheckFont(why) && CheckPdfFolder(PrintDestination.target, why);
        case PrintWay::PrinterFile:
            break;
    }
    return true;
}

bool RenderPrinterFileAsPdf(const std::string& printerFile, const std::string& pdfFile,
                            std::string* why) {
    std::string bytes;
    std::string index;
    struct stat input {};
    if (!ReadWholeFile(printerFile, &bytes, &input, why) || !ReadIndexOf(printerFile, &index, why))
        return false;
    struct stat output {};
    if (TryStat(pdfFile.c_str(), output) == 0 && output.st_dev == input.st_dev &&
        output.st_ino == input.st_ino) {
        *why = "The PDF would overwrite the printer file: " + pdfFile;
        return false;
    }
    try {
        const int fd =
            OpenFile(pdfFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644, pdfFile);
        WritePdfFile(fd, pdfFile, SheetsOfIndexedFile(bytes, index), BaseName(printerFile));
    } catch (const ProgramFailure& failure) {
        *why = failure.what();
        return false;
    }
    return true;
}

void ReleasePdfLibraries() {
    ForgetPrintQueue();
    ReleasePdfFonts();
}
