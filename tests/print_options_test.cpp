// Where printouts go, as the command line and the environment choose it, and what the real
// program answers at start to a PDF folder or a print queue it cannot use, and to --pdf-from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "paper_support.h"
#include "print_server.h"
#include "shell/options.h"

namespace {

// The two variables set (or unset, for nullopt) for one case.
class PrintEnvironment {
  public:
    // Takes effect on the whole process at once, so the object has to exist before
    // ParseCommandLine is called. An empty string and nullopt are different inputs: the first sets
    // the variable to nothing, the second removes it.
    PrintEnvironment(std::optional<std::string> printer, std::optional<std::string> folder) {
        Set("FAIRLOW_PRINTER", printer);
        Set("FAIRLOW_PDF_DIR", folder);
    }
    // Unsets both variables rather than restoring earlier values, so a value the test run was
    // started with is gone after the first case.
    ~PrintEnvironment() {
        unsetenv("FAIRLOW_PRINTER");
        unsetenv("FAIRLOW_PDF_DIR");
    }

  private:
    // setenv copies the value, so the optional need not outlive the call; the 1 makes it overwrite
    // a value already there.
    static void Set(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
};

// One row: the words after the program name, the two variables, and the choice expected from them.
// Only the expected field that matches the way is compared: folder for PdfFolder, queue otherwise.
struct ChoiceCase {
    std::vector<std::string> words;
    std::optional<std::string> printerVariable, folderVariable;
    PrintWay way;
    std::string queue, folder;  // the folder relative to the starting directory
};

TEST(PrintOptions, AnOptionWinsOverTheEnvironmentAndTheEnvironmentOverThePrinterFile) {
    // ParseCommandLine runs inside the test process, so a relative folder such as "out" comes out
    // as s.Dir()/out only while the session's directory is the current one.
    Session s;
    const ChoiceCase cases[] = {
        {{}, std::nullopt, std::nullopt, PrintWay::PrinterFile, "", ""},
        {{}, "", "", PrintWay::PrinterFile, "", ""},  // set but empty counts as not set
        {{"--printer", "office"}, std::nullopt, std::nullopt, PrintWay::Queue, "office", ""},
        {{"--printer=default"}, std::nullopt, std::nullopt, PrintWay::Queue, "default", ""},
        {{"--pdf", "out"}, std::nullopt, std::nullopt, PrintWay::PdfFolder, "", "out"},
        {{}, "office", std::nullopt, PrintWay::Queue, "office", ""},
        {{}, std::nullopt, "mail", PrintWay::PdfFolder, "", "mail"},
        {{"--pdf", "out"}, "office", std::nullopt, PrintWay::PdfFolder, "", "out"},
        {{"--printer", "front"}, "office", "mail", PrintWay::Queue, "front", ""},
        {{"club", "--pdf", "out"}, std::nullopt, std::nullopt, PrintWay::PdfFolder, "", "out"},
    };
    for (const ChoiceCase& c : cases) {
        // Lives for one pass of the loop, so its destructor clears the variables before the next
        // row sets its own.
        PrintEnvironment environment(c.printerVariable, c.folderVariable);
        // The parser expects the program name first, as in argv; the row's words follow it.
        std::vector<std::string> args = {"fairlow"};
        args.insert(args.end(), c.words.begin(), c.words.end());
        // Fresh for each row, so a choice left by the row before cannot make this one pass.
        ProgramOptions options;
        std::string error;
        ASSERT_TRUE(ParseCommandLine(args, options, &error)) << error;
        EXPECT_EQ(options.printing.way, c.way) << testing::PrintToString(c.words);
        // The folder is kept as an absolute path: the program moves into DIR before printing.
        const std::string folder = c.folder.empty() ? "" : (s.Dir() / c.folder).string();
        // For the printer file both expected texts are empty, so the target must be empty too.
        // With "--pdf out" and FAIRLOW_PRINTER=office the way is PdfFolder and the target
        // s.Dir()/out; "office" must leave no trace.
        EXPECT_EQ(options.printing.target, c.way == PrintWay::PdfFolder ? folder : c.queue)
            << testing::PrintToString(c.words);
    }
}

TEST(PrintOptions, ConflictingOrEmptyChoicesAreRefused) {
    // Each row holds the words, one value given to both variables, and the exact message.
    const std::tuple<std::vector<std::string>, std::optional<std::string>, std::string> cases[] = {
        {{"--printer", "office", "--pdf", "out"},
         std::nullopt,
         "fairlow: --printer and --pdf cannot be used together; see 'fairlow --help'"},
        {{"--printer", ""}, std::nullopt, "fairlow: --printer needs a name; see 'fairlow --help'"},
        {{"--pdf="}, std::nullopt, "fairlow: --pdf needs a name; see 'fairlow --help'"},
        {{},
         "both",
         "fairlow: FAIRLOW_PRINTER and FAIRLOW_PDF_DIR cannot both be set; see 'fairlow --help'"},
        {{"--pdf-from", "PRINTER.PRN"},
         std::nullopt,
         "fairlow: --pdf-from takes a printer file and the PDF file to write; see 'fairlow "
         "--help'"},
        {{"--pdf-from", "PRINTER.PRN", "a.pdf", "b.pdf"},
         std::nullopt,
         "fairlow: --pdf-from takes a printer file and the PDF file to write; see 'fairlow "
         "--help'"},
        {{"--pdf-from", "PRINTER.PRN", "a.pdf", "--check"},
         std::nullopt,
         "fairlow: --pdf-from and --check cannot be used together; see 'fairlow --help'"},
    };
    for (const auto& [words, both, message] : cases) {
        // The same value goes to both variables: "both" sets the two of them and so makes the
        // conflict, nullopt unsets them so that the words alone are at fault.
        PrintEnvironment environment(both, both);
        std::vector<std::string> args = {"fairlow"};
        args.insert(args.end(), words.begin(), words.end());
        ProgramOptions options;
        std::string error;
        EXPECT_FALSE(ParseCommandLine(args, options, &error)) << testing::PrintToString(words);
        // The parser's text has no line end; the program's own output, checked further down, has
        // one.
        EXPECT_EQ(error, message);
    }
}

TEST(PrintOptions, PdfFromTakesThePrinterFileAndThePdf) {
    ProgramOptions options;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"fairlow", "--pdf-from", "old.prn", "old.pdf"}, options, &error))
        << error;
    EXPECT_EQ(options.mode, ProgramMode::PdfFrom);
    // Both names are kept as typed, unlike the --pdf folder, which is made absolute.
    EXPECT_EQ(options.pdfFromPrinterFile, "old.prn");
    EXPECT_EQ(options.pdfFromOutput, "old.pdf");
}

TEST(PrintOptions, TheProgramRefusesAFolderOrQueueItCannotUseInOneLine) {
    Session s;
    PrintEnvironment environment(std::nullopt, std::nullopt);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // program runs. It gives the second row a path that exists but is no folder.
    std::ofstream("a-file") << "x";
    // Status 1 stands for a destination that fails when tried, 2 for a command line that is wrong
    // in itself.
    const std::tuple<std::vector<std::string>, int, std::string> cases[] = {
        {{"--pdf", "missing"},
         1,
         "fairlow: cannot write PDF files in " + (s.Dir() / "missing").string() +
             ": File not found\n"},
        {{"--pdf", "a-file"},
         1,
         "fairlow: cannot write PDF files in " + (s.Dir() / "a-file").string() +
             ": Not a directory\n"},
        {{"--printer", "q", "--pdf", "."},
         2,
         "fairlow: --printer and --pdf cannot be used together; see 'fairlow --help'\n"},
    };
    for (const auto& [words, status, err] : cases) {
        const ProgramResult answer = RunProgram(words, s.Dir(), s.Dir());
        EXPECT_EQ(answer.status, status) << testing::PrintToString(words);
        EXPECT_EQ(answer.err, err);
    }
    // Refused before anything else: no lock, no golfer file, no printer file.
    EXPECT_FALSE(s.Exists("Scores.Ran"));
    // Checked once after the loop, which covers all three runs, since they share the directory.
    EXPECT_FALSE(s.Exists("PRINTER.PRN"));
}

// A queue the print server does not know is refused at start; a print server that cannot be
// reached is no reason to refuse, and the program goes on to look for its terminal.
TEST(PrintOptions, AnUnknownQueueIsRefusedButAServerDownIsNot) {
    Session s;
    PrintEnvironment environment(std::nullopt, std::nullopt);
    {
        TestPrintServer server;
        REQUIRE_PRINT_SERVER(server);
        const ProgramResult answer = RunProgram({"--printer", "no-such-queue"}, s.Dir(), s.Dir());
        EXPECT_EQ(answer.status, 1);
        EXPECT_EQ(answer.err, "fairlow: print queue no-such-queue is not known to CUPS\n");
        // The same words are run again with the server gone, so the server is the only difference
        // between the two answers.
        server.Stop();
        const ProgramResult down = RunProgram({"--printer", "no-such-queue"}, s.Dir(), s.Dir());
        EXPECT_EQ(
            down.err,
            "fairlow: Fairlow must be started in a terminal (its input or output is not one).\n");
    }
    // Holds for both runs: the refused one and the one that stopped for want of a terminal.
    EXPECT_FALSE(s.Exists("Scores.Ran"));
}

TEST(PrintOptions, PdfFromRendersThePrinterFileAndLeavesItAsItWas) {
    Session s;
    // Pins the paper to A4, so the sheets compared below do not depend on the locale of the
    // machine.
    PinnedPaperLocale paper("C");
    std::string bytes;
    // 70 lines are more than one sheet holds: 66 go on the first and 4 on the second. The byte
    // 0x81 is the printer's ü, so the text has to be converted on its way to the PDF.
    for (int i = 1; i <= 70; ++i)
        bytes += "Page line " + std::to_string(i) + "  M\x81ller\r\n";
    // Written in binary so that the file holds exactly these bytes, which are compared again after
    // the run.
    std::ofstream("PRINTER.PRN", std::ios::binary) << bytes;
    const ProgramResult answer =
        RunProgram({"--pdf-from", "PRINTER.PRN", "old.pdf"}, s.Dir(), s.Dir());
    EXPECT_EQ(answer.status, 0) << answer.err;
    EXPECT_EQ(answer.err, "");
    EXPECT_EQ(s.FileBytes("PRINTER.PRN"), bytes);
    const std::vector<std::string> lines = PrinterLinesOf(bytes);
    // One continuous stream: a sheet every 66 lines.
    ExpectSheets(ReadPdf((s.Dir() / "old.pdf").string()),
                 {{lines.begin(), lines.begin() + 66}, {lines.begin() + 66, lines.end()}},
                 A4Paper());

    // With no printer file to read, the run must fail before it creates the PDF, leaving no empty
    // x.pdf behind.
    const ProgramResult missing = RunProgram({"--pdf-from", "NONE.PRN", "x.pdf"}, s.Dir(), s.Dir());
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "fairlow: File not found: NONE.PRN\n");
    EXPECT_FALSE(s.Exists("x.pdf"));
}

}  // namespace
