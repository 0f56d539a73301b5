// fairlow --export --output FILE: a CSV file, or a workbook read back by a real reader of
// spreadsheets (Debian's python3-openpyxl; LibreOffice too where it is installed), written whole
// or not at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "handicap/compute_handicap.h"
#include "harness.h"
#include "platform/file_io.h"
#include "shell/options.h"
#include "shell/outside_terminal.h"
#include "store/score_history.h"

namespace fs = std::filesystem;

namespace {

GolferRecord ComputedGolfer(GolferRecord golfer) {
    UnpackRounds(golfer);
    CalculateHandicap(golfer);
    return golfer;
}

// Three golfers: five rounds and a date the program writes, none and a date that is no date,
// and one marked with an accent in its name; and a log of one purged golfer.
void WriteSmallClub(const Session& s) {
    std::vector<TestRound> five;
    for (const int score : {90, 92, 88, 95, 91})
        five.push_back({301, score, 70.5f, 113.0f});
    GolferRecord marked = ComputedGolfer(
        MakeGolfer("M\x9aLLER", "M\x81ller", "Jo", "1/2/2024", {{215, 91, 71.3f, 125.0f}}));
    marked.Mark[0] = '*';
    s.WriteGolfers({ComputedGolfer(MakeGolfer("SMITH", "Smith", "Ann", "03/07/24", five)),
                    ComputedGolfer(MakeGolfer("BROWN", "Brown", "Bob", "7 March")), marked});
    std::string line =
        "\"OLDIE               \",\"02/11/22\",\"Oldie          \",\"Al        \","
        "\"*\",14.5,\" 3 \",85,70.5,88,71.2,90,70";
    for (int k = 4; k <= 20; ++k)
        line += ",0,0";
    std::ofstream("DELETED.seq", std::ios::binary) << line << "\r\n";
}

// What openpyxl reads of the workbook: one line per fact, so the test compares plain text.
const char* const ReadBack = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print("sheets", wb.sheetnames)
g = wb["Golfers"]
print("frozen", g.freeze_panes, "filter", g.auto_filter.ref)
print("header", [c.value for c in g[1]][:9])
print("bold", g["A1"].font.b)
names = [c.value for c in g[1]]
for row in g.iter_rows(min_row=2, values_only=False):
    cells = {names[i]: row[i] for i in range(len(names))}
    def show(name):
        c = cells[name]
        return "%s=%s:%r" % (name, type(c.value).__name__, c.value)
    print(" ".join(show(n) for n in ["key name", "last name", "start date", "start date as typed",
          "rounds posted", "handicap", "marked", "round 1 (newest) score",
          "round 1 (newest) course rating", "round 2 score"]))
    if cells["start date"].is_date:
        print("date format", cells["start date"].number_format)
print("width A", g.column_dimensions["A"].width >= len("key name"))
d = wb["Deleted"]
print("deleted", d.max_row, d.freeze_panes, [c.value for c in d[2]][:11])
)";

TEST(ExportFile, TheWorkbookReadsBackWithNumbersDatesTextsAndAFrozenFilteredHeader) {
    Session s;
    WriteSmallClub(s);
    const ProgramResult result = RunWordsInProcess({"--export", "-o", "club.xlsx"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_FALSE(s.Exists("club.xlsx.tmp"));
    std::ofstream("read_back.py") << ReadBack;
    const ShellResult read = Shell("/usr/bin/python3 read_back.py club.xlsx 2>&1");
    ASSERT_EQ(read.status, 0) << read.output;
    EXPECT_EQ(read.output,
              "sheets ['Golfers', 'Deleted']\n"
              "frozen A2 filter A1:CK4\n"
              "header ['key name', 'last name', 'first name', 'start date', 'start date as "
              "typed', 'rounds posted', 'handicap', 'differentials averaged', 'marked']\n"
              "bold True\n"
              "key name=str:'BROWN' last name=str:'Brown' start date=str:'7 March' start date as "
              "typed=str:'7 March' rounds posted=int:0 handicap=NoneType:None marked=str:'no' "
              "round 1 (newest) score=NoneType:None round 1 (newest) course rating=NoneType:None "
              "round 2 score=NoneType:None\n"
              "key name=str:'MÜLLER' last name=str:'Müller' start date=datetime:datetime.datetime("
              "2024, 1, 2, 0, 0) start date as typed=str:'1/2/2024' rounds posted=int:1 "
              "handicap=NoneType:None marked=str:'yes' round 1 (newest) score=int:91 round 1 "
              "(newest) course rating=float:71.3 round 2 score=NoneType:None\n"
              "date format yyyy-mm-dd\n"
              "key name=str:'SMITH' last name=str:'Smith' start date=datetime:datetime.datetime("
              "2024, 3, 7, 0, 0) start date as typed=str:'03/07/24' rounds posted=int:5 "
              "handicap=float:16.8 marked=str:'no' round 1 (newest) score=int:90 round 1 (newest) "
              "course rating=float:70.5 round 2 score=int:92\n"
              "date format yyyy-mm-dd\n"
              "width A True\n"
              "deleted 2 A2 ['OLDIE', 'Oldie', 'Al', datetime.datetime(2022, 2, 11, 0, 0), "
              "'02/11/22', 3, None, 0, 'yes', 85, 70.5]\n");
}

// A log line that is not of the log's form is left out of the "Deleted" sheet and named, as
// --export-log names it, and the check's finding about it follows; the workbook is still
// written, and the status says something was wrong.
TEST(ExportFile, ALogLineLeftOutOfTheWorkbookIsNamed) {
    Session s;
    WriteSmallClub(s);
    std::ofstream("DELETED.seq", std::ios::binary | std::ios::app) << "\"TORN    \",\"03/0";
    const ProgramResult result = RunWordsInProcess({"--export", "-o", "club.xlsx"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err.rfind("fairlow: DELETED.seq line 2: cut short", 0), 0u) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 2) << result.err;
    EXPECT_NE(result.err.find("\nfairlow: DELETED.seq: the last line has no CR LF end"),
              std::string::npos)
        << result.err;
    EXPECT_TRUE(s.Exists("club.xlsx"));
}

// LibreOffice is large and no part of the build; where it is installed it converts the
// workbook as a secretary's spreadsheet would read it.
TEST(ExportFile, LibreOfficeConvertsTheWorkbookWithNamesAndNumbersRight) {
    if (Shell("command -v soffice >/dev/null 2>&1").status != 0)
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    Session s;
    WriteSmallClub(s);
    ASSERT_EQ(RunWordsInProcess({"--export", "-o", "club.xlsx"}).status, 0);
    const ShellResult converted = Shell(
        "HOME=$PWD soffice --headless --convert-to csv --outdir out club.xlsx >/dev/null 2>&1");
    ASSERT_EQ(converted.status, 0);
    const std::string csv = FileText(s.Dir() / "out" / "club.csv");
    EXPECT_NE(csv.find("MÜLLER,Müller,Jo,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",16.8,"), std::string::npos) << csv;
}

TEST(ExportFile, ACsvFileHoldsWhatStandardOutputWouldAndNothingElseIsLeft) {
    Session s;
    WriteSmallClub(s);
    const ProgramResult toStdout = RunWordsInProcess({"--export"});
    const ProgramResult toDash = RunWordsInProcess({"--export", "--output", "-"});
    const ProgramResult toFile = RunWordsInProcess({"--export", "--output=club.csv"});
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(toDash.out, toStdout.out);
    EXPECT_EQ(FileText(s.Dir() / "club.csv"), toStdout.out);
    EXPECT_FALSE(s.Exists("club.csv.tmp"));
}

// A relative FILE is taken from where Fairlow started, not from DIR.
TEST(ExportFile, ARelativeFileIsFromTheStartingDirectory) {
    Session s;
    fs::create_directory("club");
    std::ofstream("club/Scores.Ran", std::ios::binary)
        << GolferFileBytes({MakeGolfer("A", "Ames", "Al")});
    ASSERT_EQ(RunWordsInProcess({"--export", "club", "-o", "a.xlsx"}).status, 0);
    EXPECT_TRUE(s.Exists("a.xlsx"));
    EXPECT_FALSE(fs::exists("club/a.xlsx"));
}

// Every file call of the export fails in turn (reading the club, writing the file, the check
// after it): the file is never left half written nor under its temporary name, a failure of
// the file's own writing names it in one line and leaves the old file as it was, and the one
// call after the rename (the folder's flush) finds the new file whole already.
TEST(ExportFile, AFailureAtAnyCallLeavesTheOldFileOrTheWholeNewOne) {
    Session s;
    WriteSmallClub(s);
    const std::string whole = RunWordsInProcess({"--export"}).out;
    std::ofstream("club.csv") << "the old file";
    long writeFailures = 0;
    for (long call = 1;; ++call) {
        FileFaults = {};
        FileFaults.fault = FileFault::Fail;
        FileFaults.error = ENOSPC;
        FileFaults.at = call;
        const ProgramResult result = RunWordsInProcess({"--export", "-o", "club.csv"});
        const bool reached = FileFaults.calls >= call;
        FileFaults = {};
        if (!reached)
            break;
        SCOPED_TRACE("file call " + std::to_string(call) + ": " + result.err);
        const std::string now = FileText(s.Dir() / "club.csv");
        EXPECT_TRUE(now == "the old file" || now == whole) << now;
        EXPECT_FALSE(s.Exists("club.csv.tmp"));
        if (result.err.find("club.csv") != std::string::npos) {
            ++writeFailures;
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.err, "fairlow: cannot write club.csv: Disk full\n");
        }
        std::ofstream("club.csv") << "the old file";
    }
    EXPECT_GE(writeFailures, 5);  // open, write, flush, close, rename at least
}

// The workbook's own writes are libxlsxwriter's: a file size limit makes them fail part way.
TEST(ExportFile, AWorkbookThatCannotBeWrittenWholeLeavesNothingBehind) {
    Session s;
    std::vector<GolferRecord> club;
    for (int i = 0; i < 2000; ++i)
        club.push_back(MakeGolfer("G" + std::to_string(i), "Last", "First", "03/07/24",
                                  {{301, 88, 70.5f, 113.0f}}));
    s.WriteGolfers(club);
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4000, 4000};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(RunWordsInProcess({"--export", "-o", "club.xlsx"}).status);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_FALSE(s.Exists("club.xlsx"));
    EXPECT_FALSE(s.Exists("club.xlsx.tmp"));

    fs::create_directory("folder");
    std::ofstream("folder/plain");
    const ProgramResult notAFolder =
        RunWordsInProcess({"--export", "-o", "folder/plain/club.xlsx"});
    EXPECT_EQ(notAFolder.status, 1);
    EXPECT_EQ(notAFolder.err, "fairlow: cannot write folder/plain/club.xlsx: Not a directory\n");
}

}  // namespace
