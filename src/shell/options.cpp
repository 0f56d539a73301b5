#include "shell/options.h"

#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "platform/failure.h"
#include "print/print_destination.h"
#include "reports/export_club.h"
#include "reports/export_log.h"
#include "reports/export_workbook.h"
#include "reports/import_club.h"
#include "store/file_check.h"

#ifndef FAIRLOW_VERSION
#error "FAIRLOW_VERSION comes from the project version in CMakeLists.txt"
#endif
#ifndef FAIRLOW_DOC_DIR
#error "FAIRLOW_DOC_DIR is where cmake --install puts the guide, from CMakeLists.txt"
#endif

namespace {

enum OptionId : int {
    OptionHelp = 'h',
    OptionVersion = 'V',
    OptionOutput = 'o',
    OptionCheck = 256,  // long options without a short letter are numbered past every char
    OptionExport,
    OptionExportLog,
    OptionPrinter,
    OptionPdf,
    OptionPdfFrom,
    OptionImport,
    OptionDryRun,
};

// One row per option: getopt_long's table and the usage text are both made from these.
struct CommandLineOption {
    const char* name;      // the long name, without "--"
    OptionId id;           // what ApplyOption does; the short letter when there is one
    const char* argument;  // the argument's name in the usage text, nullptr for none
    const char* help;      // one line for --help
};

constexpr CommandLineOption CommandLineOptions[] = {
    {"check", OptionCheck, nullptr, "report damage in DIR's golfer file and log"},
    {"export", OptionExport, nullptr, "write every golfer of DIR as CSV on standard output"},
    {"export-log", OptionExportLog, nullptr, "write DIR's log of removed golfers as CSV"},
    {"output", OptionOutput, "FILE", "--export into FILE (.xlsx: a workbook, else CSV)"},
    {"import", OptionImport, "FILE.csv", "add the golfers of a CSV file to DIR's club"},
    {"dry-run", OptionDryRun, nullptr, "--import only checks and tells, writes nothing"},
    {"printer", OptionPrinter, "QUEUE", "send each printout as a PDF to a CUPS queue"},
    {"pdf", OptionPdf, "FOLDER", "save each printout as a PDF file in FOLDER"},
    {"pdf-from", OptionPdfFrom, "IN OUT", "render the printer file IN as the PDF file OUT"},
    {"help", OptionHelp, nullptr, "show this text and exit"},
    {"version", OptionVersion, nullptr, "show the version and exit"},
};

bool HasShortLetter(OptionId id) {
    return id < 256;
}

std::vector<option> GetoptTable() {
    std::vector<option> table;
    for (const CommandLineOption& row : CommandLineOptions) {
        table.push_back(
            {row.name, row.argument != nullptr ? required_argument : no_argument, nullptr, row.id});
    }
    table.push_back({nullptr, 0, nullptr, 0});
    return table;
}

// ":" first: a missing argument is reported as ':' rather than '?', and getopt stays quiet.
std::string ShortOptionLetters() {
    std::string letters = ":";
    for (const CommandLineOption& row : CommandLineOptions) {
        if (!HasShortLetter(row.id))
            continue;
        letters += static_cast<char>(row.id);
        if (row.argument != nullptr)
            letters += ':';
    }
    return letters;
}

// ---- the modes ----

// The check and the export read DIR; one that cannot be read is a golfer file that cannot be.
bool ReadableDataDirectory(const ProgramOptions& options, std::ostream& err) {
    std::string why;
    if (DataDirectoryUsable(options, &why))
        return true;
    err << why << "\n";
    return false;
}

// Whether the text reached standard output is told for every mode by RunWithoutTerminal.
int RunHelpMode(const ProgramOptions&, std::ostream& out, std::ostream&) {
    out << UsageText();
    return ExitOk;
}

int RunVersionMode(const ProgramOptions&, std::ostream& out, std::ostream&) {
    out << VersionText() << '\n';
    return ExitOk;
}

int RunCheckMode(const ProgramOptions& options, std::ostream& out, std::ostream& err) {
    if (!ReadableDataDirectory(options, err))
        return ExitUnreadable;
    return RunFileCheck(options.dataDir, options.dataDirGiven, out, err);
}

int RunExportMode(const ProgramOptions& options, std::ostream& out, std::ostream& err) {
    if (!ReadableDataDirectory(options, err))
        return ExitUnreadable;
    const ExportTarget target{options.exportOutput, options.exportOutputGiven};
    if (IsWorkbookName(target.path))
        return RunWorkbookExport(options.dataDir, options.dataDirGiven, target, err);
    return RunExport(options.dataDir, options.dataDirGiven, target, out, err);
}

// A dry run only reads DIR; the import itself writes there.
int RunImportMode(const ProgramOptions& options, std::ostream& out, std::ostream& err) {
    std::string why;
    if (!DataDirectoryUsable(options, &why)) {
        err << why << "\n";
        return ExitFailed;
    }
    return RunImport({options.importFile, options.importFileGiven, options.dataDir,
                      options.dataDirGiven, options.dryRun},
                     out, err);
}

int RunExportLogMode(const ProgramOptions& options, std::ostream& out, std::ostream& err) {
    if (!ReadableDataDirectory(options, err))
        return ExitUnreadable;
    return RunExportLog(options.dataDir, options.dataDirGiven, out, err);
}

// The printer file is only read; the PDF is written whole or not at all.
int RunPdfFromMode(const ProgramOptions& options, std::ostream&, std::ostream& err) {
    std::string why;
    if (RenderPrinterFileAsPdf(options.pdfFromPrinterFile, options.pdfFromOutput, &why))
        return ExitOk;
    err << "fairlow: " << why << "\n";
    return ExitFailed;
}

// One row per mode an option asks for; the interactive program is what runs when none does.
// ApplyOption, the messages, DataDirectoryUsable and RunWithoutTerminal all read this table,
// so a mode has its option, its use of DIR and its routine in one place.
struct ModeRow {
    ProgramMode mode;
    OptionId option;  // the option that asks for it
    bool winsAlone;   // answered whatever else the line asks (rows first in the table win)
    bool onlyReads;   // changes no file of the club, so DIR need only be readable
    ModeRoutine run;  // runs it without a terminal and gives the exit status
};

constexpr ModeRow ModeRows[] = {
    {ProgramMode::Help, OptionHelp, true, true, RunHelpMode},
    {ProgramMode::Version, OptionVersion, true, true, RunVersionMode},
    {ProgramMode::Check, OptionCheck, false, true, RunCheckMode},
    {ProgramMode::Export, OptionExport, false, true, RunExportMode},
    {ProgramMode::ExportLog, OptionExportLog, false, true, RunExportLogMode},
    {ProgramMode::PdfFrom, OptionPdfFrom, false, true, RunPdfFromMode},
    {ProgramMode::Import, OptionImport, false, false, RunImportMode},
};

const ModeRow* ModeRowOf(ProgramMode mode) {
    for (const ModeRow& row : ModeRows) {
        if (row.mode == mode)
            return &row;
    }
    return nullptr;
}

const ModeRow* ModeRowOfOption(OptionId option) {
    for (const ModeRow& row : ModeRows) {
        if (row.option == option)
            return &row;
    }
    return nullptr;
}

constexpr const CommandLineOption* OptionRowOf(OptionId id) {
    for (const CommandLineOption& row : CommandLineOptions) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

// A mode whose option is missing from CommandLineOptions could never be asked for, and two
// rows for one mode or one option would leave the second unread.
constexpr bool EveryModeHasItsOwnOption() {
    for (const ModeRow& row : ModeRows) {
        if (OptionRowOf(row.option) == nullptr || row.run == nullptr)
            return false;
        for (const ModeRow& other : ModeRows) {
            if (&other != &row && (other.mode == row.mode || other.option == row.option))
                return false;
        }
    }
    return true;
}
static_assert(EveryModeHasItsOwnOption(), "each row of ModeRows has its own mode and option");

std::string OptionNameOf(const ModeRow& mode) {
    return std::string("--") + OptionRowOf(mode.option)->name;
}

std::string PointToHelp(const std::string& what) {
    return "fairlow: " + what + "; see 'fairlow --help'";
}

// The print ways asked for on the command line, in the order given (an option given again
// takes its latest argument); checked against each other and the environment once the whole
// line is read.
struct PrintChoice {
    const PrintWayRow* way = nullptr;
    std::string target;
};
using PrintChoices = std::vector<PrintChoice>;

const PrintWayRow* PrintWayOfOption(OptionId id) {
    for (const CommandLineOption& option : CommandLineOptions) {
        if (option.id != id)
            continue;
        for (const PrintWayRow& way : PrintWays) {
            if (std::string_view(way.option) == option.name)
                return &way;
        }
    }
    return nullptr;
}

void ChoosePrintWay(const PrintWayRow* way, std::string target, PrintChoices& choices) {
    for (PrintChoice& choice : choices) {
        if (choice.way == way) {
            choice.target = std::move(target);
            return;
        }
    }
    choices.push_back({way, std::move(target)});
}

// The modes asked for, in the order given.
using ModeChoice = std::vector<const ModeRow*>;

void ApplyOption(OptionId id, const char* argument, ModeChoice& modes, PrintChoices& printing,
                 ProgramOptions& options) {
    if (const ModeRow* mode = ModeRowOfOption(id))
        modes.push_back(mode);
    if (const PrintWayRow* way = PrintWayOfOption(id))
        ChoosePrintWay(way, argument, printing);
    switch (id) {
        case OptionHelp:  // a mode and nothing more, taken from ModeRows above
        case OptionVersion:
        case OptionCheck:
        case OptionExport:
        case OptionExportLog:
            break;
        case OptionPrinter:  // a print way, taken from PrintWays
        case OptionPdf:
            break;
        case OptionPdfFrom:
            options.pdfFromPrinterFile = argument;
            break;
        case OptionOutput:
            options.exportOutputGiven = argument;
            options.exportOutput = options.exportOutputGiven == "-"
                                       ? ""
                                       : FromStartingDirectory(options.exportOutputGiven);
            break;
        case OptionImport:
            options.importFileGiven = argument;
            options.importFile = FromStartingDirectory(argument);
            break;
        case OptionDryRun:
            options.dryRun = true;
            break;
    }
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The way print jobs go: an option first, then the environment, else the printer file. Two
// ways cannot be chosen together, on the command line or in the environment.
bool ChoosePrinting(PrintChoices choices, ProgramOptions& options, std::string* error) {
    const bool fromOptions = !choices.empty();
    if (!fromOptions) {
        for (const PrintWayRow& way : PrintWays) {
            const std::string value = Environment(way.variable);
            if (!value.empty())
                choices.push_back({&way, value});
        }
    }
    if (choices.size() > 1) {
        *error = PointToHelp(fromOptions ? std::string("--") + choices[0].way->option + " and --" +
                                               choices[1].way->option + " cannot be used together"
                                         : std::string(choices[0].way->variable) + " and " +
                                               choices[1].way->variable + " cannot both be set");
        return false;
    }
    if (choices.empty())
        return true;
    const PrintChoice& choice = choices.front();
    if (choice.target.empty()) {
        *error = PointToHelp(std::string("--") + choice.way->option + " needs a name");
        return false;
    }
    options.printing = {choice.way->way,
                        choice.way->folder ? FromStartingDirectory(choice.target) : choice.target};
    return true;
}

// --output belongs to --export and --dry-run to --import.
bool TakesItsOptions(const ProgramOptions& options, std::string* error) {
    if (!options.exportOutputGiven.empty() && options.mode != ProgramMode::Export) {
        *error = PointToHelp("--output goes with --export only");
        return false;
    }
    if (options.dryRun && options.mode != ProgramMode::Import) {
        *error = PointToHelp("--dry-run goes with --import only");
        return false;
    }
    return true;
}

// --help and --version win over the others, in the table's order; any other two modes on one
// line are refused.
bool ChooseMode(const ModeChoice& modes, ProgramOptions& options, std::string* error) {
    for (const ModeRow& row : ModeRows) {
        if (row.winsAlone && std::find(modes.begin(), modes.end(), &row) != modes.end()) {
            options.mode = row.mode;
            return true;
        }
    }
    for (const ModeRow* mode : modes) {
        if (mode != modes.front()) {
            *error = PointToHelp(OptionNameOf(*modes.front()) + " and " + OptionNameOf(*mode) +
                                 " cannot be used together");
            return false;
        }
    }
    options.mode = modes.empty() ? ProgramMode::Interactive : modes.front()->mode;
    return TakesItsOptions(options, error);
}

// The words left after the options: at most one, the data directory; for --pdf-from exactly
// one, the PDF to write.
bool TakeOperands(const std::vector<std::string>& operands, ProgramOptions& options,
                  std::string* error) {
    if (options.mode == ProgramMode::PdfFrom) {
        if (operands.size() != 1) {
            *error = PointToHelp("--pdf-from takes a printer file and the PDF file to write");
            return false;
        }
        options.pdfFromOutput = operands[0];
        return true;
    }
    if (operands.size() > 1) {
        *error = PointToHelp("one data directory only, but '" + operands[1] + "' follows '" +
                             operands[0] + "'");
        return false;
    }
    if (!operands.empty() && operands[0].empty()) {
        *error = PointToHelp(
            "the data directory is an empty name (leave it out for the current "
            "directory)");
        return false;
    }
    if (!operands.empty())
        options.dataDirGiven = operands[0];
    options.dataDir = FromStartingDirectory(options.dataDirGiven);
    return true;
}

// The long options a word such as "--p" or "--pdf=x" abbreviates, when it is no option's whole
// name.
std::vector<std::string> LongOptionsStartingWith(const std::string& word) {
    const std::string typed = word.substr(2, word.find('=') - 2);
    std::vector<std::string> names;
    for (const CommandLineOption& row : CommandLineOptions) {
        if (typed == row.name)
            return {};
        if (std::string_view(row.name).starts_with(typed))
            names.push_back(std::string("--") + row.name);
    }
    return names;
}

// After getopt_long answered '?'. optopt is 0 for an unknown or ambiguous long option, else the
// option's letter: an unknown short option, or a long option given an argument it does not take.
std::string UnknownOptionError(const std::vector<char*>& argv) {
    const std::string word = argv[optind - 1];
    if (optopt == 0 && word.starts_with("--")) {
        const std::vector<std::string> names = LongOptionsStartingWith(word);
        if (names.size() > 1) {
            std::string list;
            for (const std::string& name : names)
                list += (list.empty() ? "" : ", ") + name;
            return PointToHelp("ambiguous option '" + word.substr(0, word.find('=')) +
                               "': it could be " + list);
        }
    }
    if (optopt == 0)
        return PointToHelp("unknown option '" + word + "'");
    if (word.rfind("--", 0) == 0 && word.find('=') != std::string::npos)
        return PointToHelp("option '" + word.substr(0, word.find('=')) + "' takes no argument");
    return PointToHelp(std::string("unknown option '-") + static_cast<char>(optopt) + "'");
}

std::string MissingArgumentError(const std::vector<char*>& argv) {
    return PointToHelp("option '" + std::string(argv[optind - 1]) + "' needs an argument");
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& args, ProgramOptions& options,
                      std::string* error) {
    std::vector<std::string> words = args;  // getopt_long reorders the words it is given
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::vector<option> table = GetoptTable();
    const std::string letters = ShortOptionLetters();

    ModeChoice modes;
    PrintChoices printing;
    optind = 0;  // 0, not 1: glibc starts a fresh scan, so the line can be parsed again (tests)
    opterr = 0;
    for (;;) {
        const int id = getopt_long(static_cast<int>(words.size()), argv.data(), letters.c_str(),
                                   table.data(), nullptr);
        if (id == -1)
            break;
        if (id == '?') {
            *error = UnknownOptionError(argv);
            return false;
        }
        if (id == ':') {
            *error = MissingArgumentError(argv);
            return false;
        }
        ApplyOption(static_cast<OptionId>(id), optarg, modes, printing, options);
    }
    const std::vector<std::string> operands(argv.begin() + optind, argv.end() - 1);
    return ChooseMode(modes, options, error) && TakeOperands(operands, options, error) &&
           ChoosePrinting(printing, options, error);
}

std::string UsageText() {
    std::string text =
        "Usage: fairlow [OPTIONS] [DIR]\n"
        "Keep a golf club's golfers, rounds and handicaps; print the club list, a\n"
        "golfer's record and tee-off schedules.\n"
        "\n"
        "DIR is the club's data directory (the current directory when none is given):\n"
        "the golfer file Scores.Ran, the log DELETED.seq, the printer file PRINTER.PRN\n"
        "and the day's safety copies in Backups/ (the newest 14 days) are kept there.\n"
        "\n"
        "Options:\n";
    // The option column is as wide as its widest entry, so every help text starts in one column.
    std::vector<std::string> lefts;
    std::size_t width = 0;
    for (const CommandLineOption& row : CommandLineOptions) {
        std::string left = "  ";
        left += HasShortLetter(row.id) ? std::string("-") + static_cast<char>(row.id) + ", "
                                       : std::string("    ");
        left += std::string("--") + row.name;
        if (row.argument != nullptr)
            left += std::string(" ") + row.argument;
        width = std::max(width, left.size() + 2);
        lefts.push_back(left);
    }
    for (std::size_t i = 0; i < lefts.size(); ++i) {
        lefts[i].resize(width, ' ');
        text += lefts[i] + CommandLineOptions[i].help + "\n";
    }
    text +=
        "\n"
        "Printouts go to PRINTER.PRN in DIR unless --printer or --pdf, or the\n"
        "environment's FAIRLOW_PRINTER=QUEUE or FAIRLOW_PDF_DIR=FOLDER, say otherwise; an\n"
        "option wins over both. QUEUE \"default\" is CUPS's default queue. A queue\n"
        "that refuses a printout leaves it in PRINTER.PRN.\n"
        "\n"
        "Exit status: 0 when all went well; 1 when DIR cannot be used, the program\n"
        "stopped on a failure, --check found damage, --export could not write its\n"
        "file or --import refused its file; 2 for a command line that is not\n"
        "understood, or when --check or --export cannot read the golfer file.\n"
        "\n"
        "More in 'man fairlow', and step by step in the secretary's guide, guide.md\n"
        "(installed in " FAIRLOW_DOC_DIR ").\n";
    return text;
}

ModeRoutine ModeRoutineOf(ProgramMode mode) {
    const ModeRow* row = ModeRowOf(mode);
    return row != nullptr ? row->run : nullptr;
}

std::string VersionText() {
    return std::string("fairlow ") + FAIRLOW_VERSION;
}

std::string FromStartingDirectory(const std::string& path) {
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    if (absolute.empty())
        return path;
    // "." and "golf/" name the folder itself: no "/" at the end, the way the title shows it.
    std::string normal = absolute.lexically_normal().string();
    if (normal.size() > 1 && normal.ends_with('/'))
        normal.pop_back();
    return normal;
}

bool DataDirectoryUsable(const ProgramOptions& options, std::string* why) {
    const std::string& dir = options.dataDirGiven;
    struct stat info {};
    if (stat(options.dataDir.c_str(), &info) != 0) {
        *why = errno == ENOENT ? "fairlow: the data directory " + dir + " does not exist"
                               : "fairlow: " + ErrorName(errno) + ": " + dir;
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        *why = "fairlow: " + dir + " is not a directory";
        return false;
    }
    const ModeRow* mode = ModeRowOf(options.mode);
    const bool onlyReads = mode != nullptr && (mode->onlyReads || options.dryRun);
    if (access(options.dataDir.c_str(), onlyReads ? (R_OK | X_OK) : (R_OK | W_OK | X_OK)) != 0) {
        *why = "fairlow: the data directory " + dir + " cannot be " +
               (onlyReads ? "read" : "written") + " (" + ErrorName(errno) + ")";
        return false;
    }
    return true;
}
