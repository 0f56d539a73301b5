// The command line: `fairlow [OPTIONS] [DIR]`.
//
// GNU conventions through getopt_long: long options, `--name=value` or `--name value`, unique
// abbreviations, options and the operand in any order, `--` ends the options. DIR is the club's
// data directory; every file Fairlow keeps lives there. A path given on the command line is
// made absolute against the directory Fairlow was started in while the line is parsed, so it
// still names the same place after the program has moved into DIR.
//
// To add an option: a field in ProgramOptions, a row in CommandLineOptions (options.cpp) and a
// case in ApplyOption. The usage text of --help is made from the same table. To add a mode: a
// ProgramMode, its option as above and a row in ModeRows (options.cpp) naming the routine that
// runs it, beside it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "print/print_destination.h"

// What this run of the program does. The modes other than Interactive never touch a terminal.
enum class ProgramMode {
    Interactive,  // the screens, in DIR
    Check,        // --check: report damage in DIR's files, change nothing
    Export,       // --export: the club as CSV or a workbook, change nothing
    ExportLog,    // --export-log: DELETED.seq as CSV on standard output, change nothing
    Import,       // --import FILE.csv: golfers added from a spreadsheet's CSV
    PdfFrom,      // --pdf-from FILE OUT.pdf: a printer file made earlier rendered as a PDF
    Help,         // --help: the usage text on standard output
    Version,      // --version: "fairlow VERSION"
};

// Everything the command line chose; filled by ParseCommandLine, read by main.
struct ProgramOptions {
    ProgramMode mode = ProgramMode::Interactive;
    std::string dataDirGiven = ".";  // DIR as typed, for messages
    std::string dataDir;             // DIR made absolute against the starting directory
    // Where finished print jobs go: --printer QUEUE or FAIRLOW_PRINTER, --pdf DIR or
    // FAIRLOW_PDF_DIR (made absolute like DIR), else PRINTER.PRN. An option wins over both
    // variables.
    PrintDestinationSetting printing;
    std::string pdfFromPrinterFile;  // --pdf-from: the printer file, only read
    std::string pdfFromOutput;       // --pdf-from: the PDF written (the operand)
    // --export --output FILE: the file written (made absolute like DIR); empty or "-" for
    // standard output. A name ending in ".xlsx" is a workbook, any other a CSV file.
    std::string exportOutput;
    std::string exportOutputGiven;  // as typed, for messages
    std::string importFile;         // --import: the CSV read (made absolute like DIR)
    std::string importFileGiven;    // as typed, for messages
    bool dryRun = false;            // --dry-run: the import checks and tells, writing nothing
};

// Exit statuses of the program.
inline constexpr int ExitOk = 0;
inline constexpr int ExitFailed = 1;      // a refused DIR, a failure, or damage found by --check
inline constexpr int ExitUsage = 2;       // a command line Fairlow does not understand
inline constexpr int ExitUnreadable = 2;  // --check or --export: the file cannot be read

// Parses argv (argv[0] the program's name). True when the line is understood; false with the
// one-line reason in *error (naming what was wrong and pointing to --help), for exit status 2.
bool ParseCommandLine(const std::vector<std::string>& args, ProgramOptions& options,
                      std::string* error);

// Runs a mode without a terminal, writing only to the two streams; gives the exit status.
using ModeRoutine = int (*)(const ProgramOptions& options, std::ostream& out, std::ostream& err);
// The routine of the chosen mode (its row in ModeRows); nullptr for the interactive program.
ModeRoutine ModeRoutineOf(ProgramMode mode);

// The usage text of --help, ending in a newline.
std::string UsageText();
// "fairlow VERSION", without a newline.
std::string VersionText();

// A path from the command line, absolute against the directory the program was started in.
std::string FromStartingDirectory(const std::string& path);

// True when DIR can serve the chosen mode: it exists, is a directory, and for the interactive
// program can be written (the lock, the golfer file and the backups are made there). Otherwise
// false with one line naming DIR in *why.
bool DataDirectoryUsable(const ProgramOptions& options, std::string* why);
