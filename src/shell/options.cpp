#include "shell/options.h"

#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/failure.h"

#ifndef FAIRLOW_VERSION
#error "FAIRLOW_VERSION comes from the project version in CMakeLists.txt"
#endif

namespace {

enum OptionId : int {
    OptionHelp = 'h',
    OptionVersion = 'V',
    OptionCheck = 256,  // long options without a short letter are numbered past every char
    OptionExport,
    OptionPrinter,
    OptionPdf,
    OptionPdfFrom,
};

// One row per option: getopt_long's table and the usage text are both made from these.
struct CommandLineOption {
    const char* name;      // the long name, without "--"
    OptionId id;           // what ApplyOption does; the short letter when there is one
    const char* argument;  // the argument's name in the usage text, nullptr for none
    const char* help;      // one line for --help
};

const CommandLineOption CommandLineOptions[] = {
    {"check", OptionCheck, nullptr, "report damage in DIR's golfer file and log"},
    {"export", OptionExport, nullptr, "write every golfer of DIR as CSV on standard output"},
    {"printer", OptionPrinter, "QUEUE", "send each printout as a PDF to a CUPS queue"},
    {"pdf", OptionPdf, "DIR", "save each printout as a PDF file in DIR"},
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

std::string PointToHelp(const std::string& what) {
    return "fairlow: " + what + "; see 'fairlow --help'";
}

// The modes asked for, in the order given; --help and --version win over the others.
struct ModeChoice {
    bool help = false;
    bool version = false;
    std::vector<ProgramMode> work;  // --check, --export, --pdf-from
};

// The print destination options as given; checked against each other and the environment
// once the whole line is read.
struct PrintChoice {
    bool printerGiven = false;
    bool pdfGiven = false;
    std::string queue, folder;
};

void ApplyOption(OptionId id, const char* argument, ModeChoice& modes, PrintChoice& printing,
                 ProgramOptions& options) {
    switch (id) {
        case OptionHelp:
            modes.help = true;
            break;
        case OptionVersion:
            modes.version = true;
            break;
        case OptionCheck:
            modes.work.push_back(ProgramMode::Check);
            break;
        case OptionExport:
            modes.work.push_back(ProgramMode::Export);
            break;
        case OptionPrinter:
            printing.printerGiven = true;
            printing.queue = argument;
            break;
        case OptionPdf:
            printing.pdfGiven = true;
            printing.folder = argument;
            break;
        case OptionPdfFrom:
            modes.work.push_back(ProgramMode::PdfFrom);
            options.pdfFromPrinterFile = argument;
            break;
    }
}

const char* ModeOptionName(ProgramMode mode) {
    switch (mode) {
        case ProgramMode::Check:
            return "--check";
        case ProgramMode::PdfFrom:
            return "--pdf-from";
        default:
            return "--export";
    }
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The way print jobs go: an option first, then the environment, else the printer file.
bool ChoosePrinting(PrintChoice choice, ProgramOptions& options, std::string* error) {
    if (choice.printerGiven && choice.pdfGiven) {
        *error = PointToHelp("--printer and --pdf cannot be used together");
        return false;
    }
    if (!choice.printerGiven && !choice.pdfGiven) {
        choice.queue = Environment("FAIRLOW_PRINTER");
        choice.folder = Environment("FAIRLOW_PDF_DIR");
        if (!choice.queue.empty() && !choice.folder.empty()) {
            *error = PointToHelp("FAIRLOW_PRINTER and FAIRLOW_PDF_DIR cannot both be set");
            return false;
        }
        choice.printerGiven = !choice.queue.empty();
        choice.pdfGiven = !choice.folder.empty();
    }
    if ((choice.printerGiven && choice.queue.empty()) ||
        (choice.pdfGiven && choice.folder.empty())) {
        *error =
            PointToHelp(std::string(choice.printerGiven ? "--printer" : "--pdf") + " needs a name");
        return false;
    }
    if (choice.printerGiven)
        options.printing = {PrintWay::Queue, choice.queue, ""};
    else if (choice.pdfGiven)
        options.printing = {PrintWay::PdfFolder, "", FromStartingDirectory(choice.folder)};
    return true;
}

bool ChooseMode(const ModeChoice& modes, ProgramOptions& options, std::string* error) {
    if (modes.help) {
        options.mode = ProgramMode::Help;
        return true;
    }
    if (modes.version) {
        options.mode = ProgramMode::Version;
        return true;
    }
    for (const ProgramMode mode : modes.work) {
        if (mode != modes.work.front()) {
            *error = PointToHelp(std::string(ModeOptionName(modes.work.front())) + " and " +
                                 ModeOptionName(mode) + " cannot be used together");
            return false;
        }
    }
    options.mode = modes.work.empty() ? ProgramMode::Interactive : modes.work.front();
    return true;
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
    if (!operands.empty())
        options.dataDirGiven = operands[0];
    options.dataDir = FromStartingDirectory(options.dataDirGiven);
    return true;
}

// After getopt_long answered '?'. optopt is 0 for an unknown long option, else the option's
// letter: an unknown short option, or a long option given an argument it does not take.
std::string UnknownOptionError(const std::vector<char*>& argv) {
    const std::string word = argv[optind - 1];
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
    PrintChoice printing;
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
        "environment's FAIRLOW_PRINTER=QUEUE or FAIRLOW_PDF_DIR=DIR, say otherwise; an\n"
        "option wins over both. QUEUE \"default\" is CUPS's default queue. A queue\n"
        "that refuses a printout leaves it in PRINTER.PRN.\n"
        "\n"
        "Exit status: 0 when all went well; 1 when DIR cannot be used, the program\n"
        "stopped on a failure, or --check found damage; 2 for a command line that is\n"
        "not understood, or when --check or --export cannot read the golfer file.\n";
    return text;
}

std::string VersionText() {
    return std::string("fairlow ") + FAIRLOW_VERSION;
}

std::string FromStartingDirectory(const std::string& path) {
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    return absolute.empty() ? path : absolute.lexically_normal().string();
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
    const bool onlyReads =
        options.mode == ProgramMode::Check || options.mode == ProgramMode::Export;
    if (access(options.dataDir.c_str(), onlyReads ? (R_OK | X_OK) : (R_OK | W_OK | X_OK)) != 0) {
        *why = "fairlow: the data directory " + dir + " cannot be " +
               (onlyReads ? "read" : "written") + " (" + ErrorName(errno) + ")";
        return false;
    }
    return true;
}
