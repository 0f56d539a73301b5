// Where a finished print job goes when it is not appended to "PRINTER.PRN": a CUPS print queue,
// or a folder of PDF files. Both take the job as a PDF that Fairlow draws itself, one sheet for
// each page of the report (see print/pdf_sheets.h).
//
// The way is chosen once, when Fairlow starts (--printer QUEUE or --pdf DIR, or their
// environment variables), and checked then: a folder that cannot be written or a queue that
// the print server does not know is refused before anything else happens. The printer
// (print/printer_output.cpp) reads PrintDestination at the end of every job and hands the job to
// DeliverJob unless the way is the printer file.
#pragma once

#include <string>

#include "print/print_job.h"

enum class PrintWay {
    PrinterFile,  // appended to "PRINTER.PRN" in the data directory (the default)
    Queue,        // sent to a CUPS queue as a PDF
    PdfFolder,    // saved as a PDF file in a folder
};

// The ways a job can go other than the printer file, each chosen by its command-line option or
// else its environment variable; the command line reads this table for both and for what may
// not be chosen together.
struct PrintWayRow {
    const char* option;    // the long option, without "--"
    const char* variable;  // the environment variable
    PrintWay way;
    bool folder;  // the target is a folder, taken from the directory Fairlow was started in
};
inline constexpr PrintWayRow PrintWays[] = {
    {"printer", "FAIRLOW_PRINTER", PrintWay::Queue, false},
    {"pdf", "FAIRLOW_PDF_DIR", PrintWay::PdfFolder, true},
};

struct PrintDestinationSetting {
    PrintWay way = PrintWay::PrinterFile;
    std::string target;  // Queue: the CUPS destination ("default" for the user's or the
                         // server's default); PdfFolder: the folder the PDF files go to
};

// Set by the shell from the command line before the run; read at each job's end.
extern PrintDestinationSetting PrintDestination;

// Delivers a finished job to PrintDestination's queue or folder.
// A queue that cannot be reached, does not confirm the job in time or refuses it, and a PDF
// folder that went away, are not failures of the run: the answer is not delivered and says
// why, and the caller keeps the bytes in "PRINTER.PRN". A PDF file that cannot be written
// otherwise (a full disk) throws ProgramFailure naming the file, and no part of that file is
// left behind.
JobDelivery DeliverJob(const PrintJob& job);
// The message row's line after a job saved as a PDF: "Saved as <file> in <folder>", the folder
// shortened from the left ("...") to fit the row, in code page 437 for the screen.
std::string SavedPdfNotice(const std::string& path);

// The start-up check of PrintDestination: false with one line in *why when the folder cannot be
// written or the print server does not know the queue. A server that cannot be reached is no
// reason not to start: the check passes and leaves PrintServerNote for the welcome screen.
bool CheckPrintDestination(std::string* why);

// The welcome screen's line after the check, or empty.
extern std::string PrintServerNote;
inline constexpr const char* PrintServerUnreachable =
    "The print server cannot be reached; reports are kept in PRINTER.PRN until it can";

// Renders a printer file made earlier as a PDF: with its index beside it ("IN.idx", see
// print/printer_output.h) each job and each report page on sheets of its own, without one as
// one continuous stream (a sheet every 66 lines). The printer file is only read. False with one
// line in *why on a failure.
bool RenderPrinterFileAsPdf(const std::string& printerFile, const std::string& pdfFile,
                            std::string* why);

// Lets go of what cairo and fontconfig keep for the whole process, so the leak checker of the
// sanitizer build sees nothing left at exit.
void ReleasePdfLibraries();
