// The command line: what each line chooses, and what the real program answers before it ever
// touches the terminal or a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "pty_program.h"
#include "shell/options.h"
#include "shell/outside_terminal.h"

namespace fs = std::filesystem;

namespace {

// One command line that must parse, with what it must choose. The words leave out the program's
// name because the test puts "fairlow" in front of them, as argv does.
struct ParseCase {
    std::vector<std::string> words;  // after the program's name
    ProgramMode mode;
    // Compared with dataDirGiven, so it is the operand letter for letter, and "." when the line
    // names no directory.
    std::string dir;  // the data directory as given
};

TEST(CommandLine, ChoosesTheModeAndTheDataDirectory) {
    // The cases also fix what happens when modes meet. Help takes over a line that also has
    // --version or --check, and the same mode given twice counts once. Two different working
    // modes, such as --export with --check, are refused in a later test.
    const ParseCase cases[] = {
        {{}, ProgramMode::Interactive, "."},
        {{"club"}, ProgramMode::Interactive, "club"},
        {{"--", "--help"}, ProgramMode::Interactive, "--help"},  // after --, a directory name
        {{"--help"}, ProgramMode::Help, "."},
        {{"-h"}, ProgramMode::Help, "."},
        {{"--he"}, ProgramMode::Help, "."},  // a unique abbreviation
        {{"--version"}, ProgramMode::Version, "."},
        {{"-V"}, ProgramMode::Version, "."},
        {{"club", "--version"}, ProgramMode::Version, "club"},  // options after the operand
        {{"--version", "--help"}, ProgramMode::Help, "."},      // help wins
        {{"--check", "club"}, ProgramMode::Check, "club"},
        {{"club", "--export"}, ProgramMode::Export, "club"},
        {{"--import", "in.csv", "--dry-run", "club"}, ProgramMode::Import, "club"},
        {{"club", "--export", "-o", "-"}, ProgramMode::Export, "club"},
        {{"--check", "--check"}, ProgramMode::Check, "."},
        {{"--check", "--help"}, ProgramMode::Help, "."},
    };
    for (const ParseCase& c : cases) {
        std::vector<std::string> args = {"fairlow"};
        args.insert(args.end(), c.words.begin(), c.words.end());
        // Fresh options for each case, so a mode or directory left by one line cannot make the
        // next one pass.
        ProgramOptions options;
        std::string error;
        // A refused line ends the test here, since the options would mean nothing. For the case
        // without words the message shows "fairlow", the last argument there is.
        ASSERT_TRUE(ParseCommandLine(args, options, &error)) << args.back() << ": " << error;
        EXPECT_EQ(options.mode, c.mode) << args.back();
        EXPECT_EQ(options.dataDirGiven, c.dir) << args.back();
    }
}

TEST(CommandLine, TheDataDirectoryIsTakenFromTheStartingDirectory) {
    Session s;
    ProgramOptions options;
    std::string error;
    // Paths compare element by element without looking at the disk, so equality with the current
    // directory plus "golf" holds only if parsing has already folded "club/.." away. No directory
    // named club has to exist.
    ASSERT_TRUE(ParseCommandLine({"fairlow", "club/../golf"}, options, &error)) << error;
    EXPECT_EQ(fs::path(options.dataDir), fs::current_path() / "golf");
    // The same options are parsed into again: an absolute directory must replace the earlier one
    // and stay as it was typed.
    ASSERT_TRUE(ParseCommandLine({"fairlow", "/srv/golf"}, options, &error)) << error;
    EXPECT_EQ(options.dataDir, "/srv/golf");
}

TEST(CommandLine, ALineNotUnderstoodNamesTheWordAndPointsToHelp) {
    // Whole messages are compared, so a change of wording must be made here too. In "-hx" the h is
    // a valid option, and the message names just the letter that failed, as '-x'.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--colour"}, "fairlow: unknown option '--colour'; see 'fairlow --help'"},
        {{"-x"}, "fairlow: unknown option '-x'; see 'fairlow --help'"},
        {{"-hx"}, "fairlow: unknown option '-x'; see 'fairlow --help'"},
        {{"--help=yes"}, "fairlow: option '--help' takes no argument; see 'fairlow --help'"},
        {{"one", "two"},
         "fairlow: one data directory only, but 'two' follows 'one'; see 'fairlow --help'"},
        {{"--check", "one", "two"},
         "fairlow: one data directory only, but 'two' follows 'one'; see 'fairlow --help'"},
        {{"--export", "--check"},
         "fairlow: --export and --check cannot be used together; see 'fairlow --help'"},
        {{"--import", "in.csv", "--export"},
         "fairlow: --import and --export cannot be used together; see 'fairlow --help'"},
        {{"--check", "-o", "club.xlsx"},
         "fairlow: --output goes with --export only; see 'fairlow --help'"},
        {{"--dry-run"}, "fairlow: --dry-run goes with --import only; see 'fairlow --help'"},
        {{"--import"}, "fairlow: option '--import' needs an argument; see 'fairlow --help'"},
    };
    for (const auto& [words, expected] : cases) {
        std::vector<std::string> args = {"fairlow"};
        args.insert(args.end(), words.begin(), words.end());
        ProgramOptions options;
        std::string error;
        // Not an ASSERT, so one line wrongly accepted does not keep the remaining ones from being
        // tried.
        EXPECT_FALSE(ParseCommandLine(args, options, &error)) << words.back();
        EXPECT_EQ(error, expected);
    }
}

TEST(CommandLine, HelpListsEveryOptionAndVersionIsTheProjectVersion) {
    const std::string usage = UsageText();
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the usage line comes first.
    EXPECT_EQ(usage.rfind("Usage: fairlow [OPTIONS] [DIR]\n", 0), 0u) << usage;
    // Where an option takes arguments, their names are part of the text looked for, so "--pdf-from
    // IN OUT" must appear with both.
    for (const char* option : {"--help", "--version", "-h", "-V", "--check", "--export",
                               "--printer QUEUE", "--pdf FOLDER", "--pdf-from IN OUT"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    // Read in an 80-column terminal, no line may wrap.
    std::istringstream lines(usage);
    // getline drops the newline, so the size is the length of the text alone and a line of exactly
    // 80 passes.
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 80u) << line;
    EXPECT_EQ(VersionText(), std::string("fairlow ") + FAIRLOW_VERSION);

    const std::pair<ProgramMode, std::string> answers[] = {
        {ProgramMode::Help, usage},
        {ProgramMode::Version, VersionText() + "\n"},
    };
    for (const auto& [mode, expected] : answers) {
        std::ostringstream out, err;
        ProgramOptions options;
        options.mode = mode;
        // Starts at a value neither mode should give, so a 0 afterwards shows that the call set
        // it.
        int status = -1;
        ASSERT_TRUE(RunWithoutTerminal(options, out, err, &status));
        EXPECT_EQ(status, 0);
        EXPECT_EQ(out.str(), expected);
        EXPECT_EQ(err.str(), "");
    }
    std::ostringstream out, err;
    ProgramOptions options;
    int status = -1;
    // Options left at their defaults ask for no answer of this kind. The false result tells the
    // caller so, and the status is not looked at.
    EXPECT_FALSE(RunWithoutTerminal(options, out, err, &status));
}

// ---- the real program ----

class Program : public testing::Test {
  protected:
    // The members below are initialised before this body runs, so both paths are ready. The two
    // directories are siblings: captured output placed in one does not show up among the files of
    // the other.
    Program() {
        fs::create_directory(outputs_);
        fs::create_directory(start_);
    }
    // The files the program left in the directory it was started in.
    std::vector<std::string> FilesInStart() const {
        // Lists one level only, in whatever order the file system gives. The tests therefore
        // compare with no name or a single one; expecting more would need a sort.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(start_))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // Must stay declared before the two paths: members are initialised in the order of
    // declaration, and both paths call Dir() on it.
    Session session_;  // a fresh directory; the program's outputs and start directory go in it
    fs::path outputs_ = session_.Dir() / "outputs";
    fs::path start_ = session_.Dir() / "start";
};

TEST_F(Program, HelpAndVersionAnswerOnStandardOutputAndTouchNothing) {
    const ProgramResult help = RunProgram({"--help"}, start_, outputs_);
    EXPECT_EQ(help.status, 0);
    // The process must print exactly what UsageText returns in the test itself, which ties the
    // program to the text checked above.
    EXPECT_EQ(help.out, UsageText());
    EXPECT_EQ(help.err, "");
    const ProgramResult version = RunProgram({"--version"}, start_, outputs_);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, VersionText() + "\n");
    EXPECT_EQ(version.err, "");
    EXPECT_EQ(FilesInStart(), std::vector<std::string>{});
}

TEST_F(Program, ALineNotUnderstoodIsOneLineOnStandardErrorAndStatusTwo) {
    // Three different reasons for refusal: an unknown option, a second directory, and two modes
    // that clash. The first entry spells out its type because the list's element type is deduced
    // from it; the bare braces then convert to that type.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"--frobnicate"}, {"one", "two"}, {"--check", "--export"}}) {
        const ProgramResult result = RunProgram(words, start_, outputs_);
        // Status 2 is for a line not understood; the tests below expect 1 for a directory that
        // cannot serve and for damage found.
        EXPECT_EQ(result.status, 2) << words[0];
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_NE(result.err.find("'fairlow --help'"), std::string::npos) << result.err;
    }
    EXPECT_EQ(FilesInStart(), std::vector<std::string>{});
}

TEST_F(Program, ADataDirectoryThatCannotServeIsRefusedInOneLineNamingIt) {
    std::ofstream(start_ / "plain-file") << "x";
    fs::create_directory(start_ / "locked");
    // Mode 0555 lets everyone read and enter the directory but not write in it.
    chmod((start_ / "locked").c_str(), 0555);
    struct Case {
        std::string dir;
        std::string expected;
    };
    const Case cases[] = {
        {"missing", "fairlow: the data directory missing does not exist\n"},
        {"plain-file", "fairlow: plain-file is not a directory\n"},
        {"locked", "fairlow: the data directory locked cannot be written (Permission denied)\n"},
    };
    for (const Case& c : cases) {
        // As an ordinary user, since root may write into any directory.
        const ProgramResult result = RunProgram({c.dir}, start_, outputs_, true);
        EXPECT_EQ(result.status, 1) << c.dir;
        EXPECT_EQ(result.out, "") << c.dir;  // the terminal was never started
        EXPECT_EQ(result.err, c.expected);
    }
    // An iterator equal to the default one is at its end, so the directory is still empty: finding
    // out that it cannot be written left nothing behind.
    EXPECT_EQ(fs::directory_iterator(start_ / "locked"), fs::directory_iterator());
    // Removing an entry needs write permission on its directory, so the mode is put back. The
    // checks above are all EXPECTs, so a failed one does not skip this line.
    chmod((start_ / "locked").c_str(), 0755);
}

TEST_F(Program, CheckAndExportReadADirectoryNamedFromWhereTheProgramStarted) {
    fs::create_directory(start_ / "golf");
    GolferRecord golfer = MakeGolfer("SMITH", "Smith", "Ann");
    const RecordBytes record = EncodeRecord(golfer);
    // The temporary stream is closed at the end of the statement, so the file holds one whole
    // record before the program starts.
    std::ofstream(start_ / "golf" / "Scores.Ran", std::ios::binary)
        .write(reinterpret_cast<const char*>(record.data()), RecordLength);

    const ProgramResult clean = RunProgram({"--check", "golf"}, start_, outputs_);
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_EQ(clean.out, "Scores.Ran: 1 golfer, 0 marked, no damage found\n");
    const ProgramResult csv = RunProgram({"golf", "--export"}, start_, outputs_);
    EXPECT_EQ(csv.status, 0) << csv.err;
    // The leading line break pins the row to the start of a line, after at least one earlier line.
    EXPECT_NE(csv.out.find("\r\nSMITH,Smith,Ann,,,0,,0,no,,,,,"), std::string::npos) << csv.out;

    // Four bytes after one whole record: the length is no longer a multiple of RecordLength, and
    // the tail becomes record 2 in the report. It adds a finding, while the count stays at 1
    // golfer.
    std::ofstream(start_ / "golf" / "Scores.Ran", std::ios::binary | std::ios::app) << "torn";
    const ProgramResult damaged = RunProgram({"--check", "golf"}, start_, outputs_);
    EXPECT_EQ(damaged.status, 1);
    EXPECT_EQ(damaged.out,
              "record 2: the last 4 bytes of Scores.Ran are a record cut short, holding a key "
              "that begins torn; Fairlow does not show that golfer and --export leaves it out; "
              "no day's copy in Backups holds the club whole\n"
              "Scores.Ran: 1 golfer, 0 marked, 1 finding\n");
    EXPECT_EQ(FilesInStart(), std::vector<std::string>{"golf"});
}

// The interactive program given a data directory: every file it keeps is made there, none in
// the directory it was started in.
TEST_F(Program, TheInteractiveProgramKeepsItsFilesInTheDataDirectory) {
    fs::create_directory(start_ / "golf");
    // Kept to the end, where the day's copy is compared with these bytes.
    const RecordBytes record = EncodeRecord(MakeGolfer("SMITH", "Smith", "Ann"));
    std::ofstream(start_ / "golf" / "Scores.Ran", std::ios::binary)
        .write(reinterpret_cast<const char*>(record.data()), RecordLength);
    PtyProgram program;
    ASSERT_TRUE(
        program.Start(FAIRLOW_BINARY, start_.string(), "xterm-256color", "C.UTF-8", {"golf"}));
    // Each key is sent only after the screen that expects it has appeared, and a missing screen
    // ends the test, since later keys would go to the wrong place.
    ASSERT_TRUE(program.ReadUntil("Press any key to continue...", 10)) << program.output;
    program.Type(" ");
    ASSERT_TRUE(program.ReadUntil("F A I R L O W", 10)) << program.output;
    program.Type("2");
    ASSERT_TRUE(program.ReadUntil("Press <Enter> to view a record", 10)) << program.output;
    program.Type("\r");
    ASSERT_TRUE(program.ReadUntil("Key Name:", 10)) << program.output;
    // Three lower-case letters are enough to reach the golfer whose key is SMITH.
    program.Type("smi\r");
    ASSERT_TRUE(program.ReadUntil("Record Number:", 10)) << program.output;
    // The menu's title is already in the output from the first visit. Searching from this point on
    // makes the next wait match the menu drawn after the mark.
    const std::size_t shown = program.output.size();
    // The first change of the day (the mark shows nowhere on the screen), then back to the menu.
    program.Type("M\x1b");
    ASSERT_TRUE(program.ReadUntil("F A I R L O W", 10, shown)) << program.output;
    program.Type("\x1b");
    // Escape at the menu is a normal end with status 0, so no signal is needed to stop the
    // program.
    EXPECT_EQ(program.Finish(10), 0);

    char today[16];
    const std::time_t now = std::time(nullptr);
    std::strftime(today, sizeof today, "%Y-%m-%d", std::localtime(&now));
    const std::string copy =
        FileText(start_ / "golf" / "Backups" / ("Scores-" + std::string(today) + ".Ran"));
    // The copy must equal the record as it was before the mark, which shows that it was taken
    // ahead of the change.
    EXPECT_EQ(copy, std::string(reinterpret_cast<const char*>(record.data()), RecordLength));
    // The mark is the byte at offset 60 of the record, and it has reached the file itself.
    EXPECT_EQ(FileText(start_ / "golf" / "Scores.Ran")[60], '*');
    EXPECT_EQ(FilesInStart(), std::vector<std::string>{"golf"});
}

}  // namespace
