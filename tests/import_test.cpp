// fairlow --import: an export brought into an empty club gives the same golfers byte for byte,
// every kind of bad file and bad row is refused with nothing written, and a kill at any file
// call of the import leaves the club all before or all after it once the next start-up or
// import has settled it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "handicap/compute_handicap.h"
#include "harness.h"
#include "platform/file_io.h"
#include "reports/export_columns.h"
#include "reports/import_club.h"
#include "shell/options.h"
#include "shell/outside_terminal.h"
#include "store/data_dir_lock.h"
#include "store/score_history.h"

namespace fs = std::filesystem;

namespace {

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A golfer as the screens leave it: its handicap and count worked out from its rounds.
GolferRecord ComputedGolfer(GolferRecord golfer) {
    UnpackRounds(golfer);
    CalculateHandicap(golfer);
    return golfer;
}

// Golfers whose texts hold no control bytes: accents, quotes and commas in names, blank and
// ISO-looking start dates, every round count from 0 to 20, some marked.
std::vector<GolferRecord> VariedClub(int count) {
    std::vector<GolferRecord> club;
    for (int i = 0; i < count; ++i) {
        const int n = (i * 37) % count;  // a scrambled file order
        std::vector<TestRound> rounds;
        for (int k = 0; k < n % 21; ++k) {
            rounds.push_back({100 + 37 * k % 1100, 65 + (n + 3 * k) % 50,
                              67.5f + static_cast<float>((n + k) % 9) * 0.3f,
                              k % 5 == 4 ? 0.0f : 113.0f + static_cast<float>((n * k) % 40)});
        }
        const std::string key = "G" + std::to_string(n) + (n % 7 == 0 ? "\x94" : "");
        const std::string last = n % 5 == 0 ? "O\"Neil, " + std::to_string(n) : "M\x81ller";
        const char* start = n % 4 == 0 ? "" : n % 4 == 1 ? "03/07/24" : "7.4.2019";
        GolferRecord golfer =
            ComputedGolfer(MakeGolfer(key, last, n % 3 == 0 ? "Jos\x82" : "Ann", start, rounds));
        golfer.Mark[0] = n % 11 == 0 ? '*' : ' ';
        club.push_back(golfer);
    }
    return club;
}

std::vector<GolferRecord> InKeyOrder(std::vector<GolferRecord> club) {
    std::stable_sort(club.begin(), club.end(), [](const GolferRecord& a, const GolferRecord& b) {
        return FieldText(a.KeyName) < FieldText(b.KeyName);  // unsigned byte order
    });
    return club;
}

TEST(Import, AnExportImportedIntoAnEmptyClubGivesTheSameGolfersByteForByte) {
    Session s;
    const std::vector<GolferRecord> club = VariedClub(300);
    fs::create_directory("old");
    fs::create_directory("new");
    std::ofstream("old/Scores.Ran", std::ios::binary) << GolferFileBytes(club);
    const ProgramResult exported = RunWordsInProcess({"--export", "old", "--output", "club.csv"});
    ASSERT_EQ(exported.status, 0) << exported.err;

    const ProgramResult imported = RunWordsInProcess({"--import", "club.csv", "new"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.err, "");
    EXPECT_EQ(imported.out,
              "club.csv: 300 golfers added to new (28 of them marked for "
              "deletion); the club now has 300 golfers\n");
    EXPECT_EQ(FileText("new/Scores.Ran"), GolferFileBytes(InKeyOrder(club)));
    // And the club made so exports as the same file again.
    ASSERT_EQ(RunWordsInProcess({"--export", "new", "-o", "again.csv"}).status, 0);
    EXPECT_EQ(FileText("again.csv"), FileText("club.csv"));
}

// ---- the CSV as spreadsheets write it ----

// Round 1 without the "(newest)" of the export's header, which the import also knows.
const std::string Header =
    "key name,last name,first name,start date,round 1 date as typed,round 1 score,"
    "round 1 course rating,round 1 slope";

TEST(Import, QuotesLineEndsAByteOrderMarkAndHeaderSpellingsReadTheSame) {
    const std::vector<GolferRecord> expected = {
        ComputedGolfer(
            MakeGolfer("SMITH, J", "O\"Neil", "Ann", "03/07/24", {{301, 88, 70.5f, 113}})),
        ComputedGolfer(MakeGolfer("JONES", "Jones", "Bo", "", {}))};
    const std::string rows[] = {"\"Smith, J\",\"O\"\"Neil\",Ann,2024-03-07,301,88,70.5,113",
                                "jones,Jones,Bo,,,,,"};
    struct Variant {
        const char* name;
        std::string csv;
    };
    const Variant variants[] = {
        {"CR LF", Header + "\r\n" + rows[0] + "\r\n" + rows[1] + "\r\n"},
        {"LF, no last line end", Header + "\n" + rows[0] + "\n" + rows[1]},
        {"a byte-order mark and a trailing empty line",
         "\xEF\xBB\xBF" + Header + "\r\n" + rows[0] + "\r\n" + rows[1] + "\r\n\r\n"},
        {"header in capitals and blanks",
         "KEY NAME, Last Name ,FirstName,Start  Date,Round 1 (Newest) Date As Typed,ROUND 1 "
         "SCORE,round1(newest)courserating,round 1 slope\r\n" +
             rows[0] + "\r\n" + rows[1] + "\r\n"},
        {"every field quoted",
         "\"key name\",\"last name\",\"first name\",\"start date\",\"round 1 date as typed\","
         "\"round 1 score\",\"round 1 course rating\",\"round 1 slope\"\r\n" +
             rows[0] + "\r\n\"jones\",\"Jones\",\"Bo\",\"\",\"\",\"\",\"\",\"\"\r\n"},
    };
    for (const Variant& variant : variants) {
        Session s;
        WriteText("in.csv", variant.csv);
        const ProgramResult result = RunWordsInProcess({"--import", "in.csv"});
        EXPECT_EQ(result.status, 0) << variant.name << ": " << result.err;
        EXPECT_EQ(s.FileBytes("Scores.Ran"), GolferFileBytes(expected)) << variant.name;
    }
}

// The start date as typed wins where the row has one; the ISO one is taken back to the screens'
// form where it has not; a text that is no ISO date stands as it is.
TEST(Import, TheStartDateIsTheTypedOneOrTheIsoOneInTheScreensForm) {
    Session s;
    WriteText("in.csv",
              "key name,last name,first name,start date,start date as typed\r\n"
              "A,Ames,Al,2024-03-07,3/7/24\r\nB,Bell,Bo,2019-07-04,\r\nC,Cole,Cy,7 March,\r\n"
              "D,Dunn,Di,,\r\n");
    ASSERT_EQ(RunWordsInProcess({"--import", "in.csv"}).status, 0);
    const std::vector<GolferRecord> golfers = s.Golfers();
    ASSERT_EQ(golfers.size(), 4u);
    EXPECT_EQ(FieldText(golfers[0].StartDate), "3/7/24  ");
    EXPECT_EQ(FieldText(golfers[1].StartDate), "07/04/19");
    EXPECT_EQ(FieldText(golfers[2].StartDate), "7 March ");
    EXPECT_EQ(FieldText(golfers[3].StartDate), "        ");
}

// The export's name of a column, whatever the table calls it now.
std::string NameOf(ColumnField field) {
    for (const ExportColumn& column : ExportColumns()) {
        if (column.field == field)
            return column.name;
    }
    return "";
}

std::string RoundHeaders(int rounds) {
    std::string header;
    for (const ExportColumn& column : ExportColumns()) {
        if (column.round >= 1 && column.round <= rounds)
            header += "," + column.name;
    }
    return header;
}

TEST(Import, MarksCountsAndTheHandicapColumnAreTakenAsTheFileSaysOrComparedOnly) {
    Session s;
    const std::string csv =
        "key name,last name,first name," + NameOf(ColumnField::Marked) + "," +
        NameOf(ColumnField::RoundsPosted) + "," + NameOf(ColumnField::Handicap) + RoundHeaders(5) +
        "\r\nA,Ames,Al,yes,,16.80,1,90,70.5,113,2,92,70.5,113,3,88,70.5,113,4,95,70.5,113,5,91,"
        "70.5,113\r\nB,Bell,Bo,no,,9.9,1,90,70.5,113" +
        std::string(16, ',') + "\r\nC,Cole,Cy,,2,," + std::string(19, ',') + "\r\n";
    WriteText("in.csv", csv);
    const ProgramResult result = RunWordsInProcess({"--import", "in.csv"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              "in.csv row 3, handicap: B has 9.9 in the file; with fewer than 5 rounds Fairlow "
              "gives none\n"
              "in.csv: 3 golfers added to . (1 of them marked for deletion); the club now has 3 "
              "golfers\n");
    const std::vector<GolferRecord> golfers = s.Golfers();
    ASSERT_EQ(golfers.size(), 3u);
    EXPECT_EQ(golfers[0].Mark[0], '*');
    EXPECT_EQ(FieldText(golfers[0].TotalScores), " 5 ");
    EXPECT_FLOAT_EQ(golfers[0].Handicap, 17.5f * 0.96f);  // the lowest of the five, as computed
    EXPECT_EQ(golfers[1].Mark[0], ' ');
    EXPECT_EQ(FieldText(golfers[1].TotalScores), " 1 ");
    EXPECT_EQ(FieldText(golfers[2].TotalScores), " 2 ");
}

// ---- files refused, with nothing written ----

struct BadFile {
    const char* name;
    std::string csv;
    std::string firstLine;  // the first line on standard error
    int badRows = 1;        // for a fault of some rows: how many
};

// Test names and failure messages show the case by its name.
void PrintTo(const BadFile& c, std::ostream* out) {
    *out << c.name;
}

std::string OneRow(const std::string& row) {
    return Header + "\r\n" + row + "\r\n";
}

const std::string NoRowEnd = "; no golfer was added";

const BadFile BadFiles[] = {
    {"an empty file", "", "fairlow: in.csv is empty"},
    {"a byte-order mark and blank lines only", "\xEF\xBB\xBF\r\n\r\n", "fairlow: in.csv is empty"},
    {"Latin-1 text", OneRow("MUELLER,M\xfcller,Al,,,,,"),
     "fairlow: in.csv is not UTF-8 text (line 2); save it from the spreadsheet as CSV in UTF-8"},
    {"no first name column", "key name,last name\r\nA,Ames\r\n",
     "fairlow: in.csv has no column \"first name\"; the key name, last name and first name are "
     "needed"},
    {"a misspelt header", "key name,last name,frist name\r\nA,Ames,Al\r\n",
     "fairlow: in.csv has the column \"frist name\", which is not one of Fairlow's: "},
    {"a column twice", "key name,last name,first name,Key Name\r\nA,Ames,Al,B\r\n",
     "fairlow: in.csv has the column \"Key Name\" twice"},
    {"a header and no golfer", Header + "\r\n", "fairlow: in.csv has a header but no golfer"},
    {"a quote inside an unquoted field", OneRow("A,Am\"es,Al,,,,,"),
     "fairlow: in.csv is not CSV after row 1: "},
    {"an empty key", OneRow(" ,Ames,Al,,,,,"), "fairlow: in.csv row 2, key name: is empty"},
    {"a key longer than its field", OneRow("ABCDEFGHIJKLMNOPQRSTU,Ames,Al,,,,,"),
     "fairlow: in.csv row 2, key name: \"ABCDEFGHIJKLMNOPQRSTU\" is 21 characters long; it holds "
     "at most "
     "20"},
    {"a last name longer than its field", OneRow("A,Abcdefghijklmnop,Al,,,,,"),
     "fairlow: in.csv row 2, last name: \"Abcdefghijklmnop\" is 16 characters long; it holds at "
     "most 15"},
    {"a first name longer than its field", OneRow("A,Ames,Abcdefghijk,,,,,"),
     "fairlow: in.csv row 2, first name: \"Abcdefghijk\" is 11 characters long; it holds at most "
     "10"},
    {"a start date longer than its field", OneRow("A,Ames,Al,March 7 24,,,,"),
     "fairlow: in.csv row 2, start date: \"March 7 24\" is 10 characters long; it holds at most 8"},
    {"a letter with no stand-in", OneRow("A,Ames\xe2\x82\xac,Al,,,,,"),
     "fairlow: in.csv row 2, last name: \"\xe2\x82\xac\" has no stand-in in the program's "
     "character set"},
    {"a control character", OneRow("A,\"Am\tes\",Al,,,,,"),
     "fairlow: in.csv row 2, last name: holds a control character"},
    {"a line end inside a name, one row as a spreadsheet counts it",
     OneRow("A,\"Am\r\nes\",Al,,,,,") + "B,Bell,Bo,,,,,\r\nb,Bell,Bo,,,,,\r\n",
     "fairlow: in.csv row 2, last name: holds a control character", 2},
    {"a round without its score", OneRow("A,Ames,Al,,301,,70.5,113"),
     "fairlow: in.csv row 2, round 1 (newest) score: is empty, but the round's other values are "
     "given"},
    {"a score out of range", OneRow("A,Ames,Al,,301,300,70.5,113"),
     "fairlow: in.csv row 2, round 1 (newest) score: 300 is outside 9 to 200"},
    {"a course rating that is no number", OneRow("A,Ames,Al,,301,88,7O.5,113"),
     "fairlow: in.csv row 2, round 1 (newest) course rating: \"7O.5\" is not a number"},
    {"a slope out of range", OneRow("A,Ames,Al,,301,88,70.5,20"),
     "fairlow: in.csv row 2, round 1 (newest) slope: 20 is outside 55 to 155"},
    {"a negative round date", OneRow("A,Ames,Al,,-5,88,70.5,113"),
     "fairlow: in.csv row 2, round 1 (newest) date as typed: -5 is outside 0 to 32767"},
    {"a round date with a fraction", OneRow("A,Ames,Al,,3.5,88,70.5,113"),
     "fairlow: in.csv row 2, round 1 (newest) date as typed: \"3.5\" is not a whole number"},
    {"a mark that is neither yes nor no",
     "key name,last name,first name,marked\r\nA,Ames,Al,maybe\r\n",
     "fairlow: in.csv row 2, marked: \"maybe\" is neither yes nor no"},
    {"a value past the header's columns", OneRow("A,Ames,Al,,,,,,extra"),
     "fairlow: in.csv row 2, column 9: a value past the header's 8 columns"},
    {"a key twice in the file, once in lower case",
     Header + "\r\nSMITH,Smith,Al,,,,,\r\nsmith,Smith,Bo,,,,,\r\n",
     "fairlow: in.csv row 3, key name: \"SMITH\" is also in row 2"},
    {"a key already in the club", OneRow("Clark,Clark,Di,,,,,"),
     "fairlow: in.csv row 2, key name: \"CLARK\" is already in the club"},
    {"a key already in the club but for trailing blanks", OneRow("CLARK  ,Clark,Di,,,,,"),
     "fairlow: in.csv row 2, key name: \"CLARK\" is already in the club"},
};

class RefusedFile : public testing::TestWithParam<BadFile> {};

TEST_P(RefusedFile, IsOneLineOrOneLinePerBadRowAndNothingIsWritten) {
    Session s;
    s.WriteGolfers({MakeGolfer("CLARK", "Clark", "Di")});
    const std::string before = s.FileBytes("Scores.Ran");
    WriteText("in.csv", GetParam().csv);
    for (const bool dryRun : {true, false}) {
        const ProgramResult result = dryRun ? RunWordsInProcess({"--import", "in.csv", "--dry-run"})
                                            : RunWordsInProcess({"--import", "in.csv"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        const std::string first = result.err.substr(0, result.err.find('\n'));
        EXPECT_EQ(first.substr(0, GetParam().firstLine.size()), GetParam().firstLine) << result.err;
        const bool rowError = GetParam().firstLine.rfind("fairlow: in.csv row ", 0) == 0;
        const int lines = rowError ? GetParam().badRows + 1 : 1;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), lines) << result.err;
        if (GetParam().badRows == 2) {
            EXPECT_NE(result.err.find("fairlow: in.csv row 4, key name: \"B\" is also in row 3\n"),
                      std::string::npos)
                << result.err;
        }
        if (rowError) {
            const std::string summary =
                GetParam().badRows == 1 ? "1 row has an error" : "2 rows have errors";
            EXPECT_NE(result.err.find("fairlow: in.csv: " + summary + "; no golfer was added\n"),
                      std::string::npos)
                << result.err;
        }
    }
    EXPECT_EQ(s.FileBytes("Scores.Ran"), before);
    EXPECT_FALSE(s.Exists("Backups"));
    EXPECT_FALSE(s.Exists("GolfFILT.DAT"));
}

INSTANTIATE_TEST_SUITE_P(Import, RefusedFile, testing::ValuesIn(BadFiles));

TEST(Import, AMisspeltHeaderIsRefusedNamingEveryColumnFairlowKnows) {
    Session s;
    WriteText("in.csv", "key name,frist name\r\nA,Al\r\n");
    const ProgramResult result = RunWordsInProcess({"--import", "in.csv"});
    std::string known;
    for (const ExportColumn& column : ExportColumns()) {
        if (column.round == 0)
            known += (known.empty() ? "" : ", ") + column.name;
    }
    EXPECT_NE(result.err.find(known), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("(N from 1 to 20)"), std::string::npos) << result.err;
}

TEST(Import, FiftyBadRowsAreShownAndTheRestCounted) {
    Session s;
    std::string csv = Header + "\r\n";
    for (int i = 0; i < 73; ++i)
        csv += "K" + std::to_string(i) + ",Ames,Al,,301,300,70.5,113\r\n";
    WriteText("in.csv", csv);
    const ProgramResult result = RunWordsInProcess({"--import", "in.csv"});
    EXPECT_EQ(result.status, 1);
    std::vector<std::string> lines;
    std::istringstream err(result.err);
    for (std::string line; std::getline(err, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 52u) << result.err;
    EXPECT_EQ(lines[0], "fairlow: in.csv row 2, round 1 (newest) score: 300 is outside 9 to 200");
    EXPECT_EQ(lines[49], "fairlow: in.csv row 51, round 1 (newest) score: 300 is outside 9 to 200");
    EXPECT_EQ(lines[50], "fairlow: ... and 23 more rows with errors");
    EXPECT_EQ(lines[51], "fairlow: in.csv: 73 rows have errors; no golfer was added");
    EXPECT_FALSE(s.Exists("Scores.Ran"));
}

TEST(Import, AFileThatCannotBeReadIsOneLine) {
    Session s;
    fs::create_directory("folder.csv");
    EXPECT_EQ(RunWordsInProcess({"--import", "missing.csv"}).err,
              "fairlow: cannot read missing.csv: File not found\n");
    EXPECT_EQ(RunWordsInProcess({"--import", "folder.csv"}).err,
              "fairlow: cannot read folder.csv: not a plain file\n");
}

// A named pipe under the golfer file's name is refused, never waited on, and left as it is.
TEST(Import, AGolferFileThatIsANamedPipeIsRefusedInOneLine) {
    Session s;
    WriteText("in.csv", OneRow("A,Ames,Al,,301,88,70.5,113"));
    ASSERT_EQ(mkfifo("Scores.Ran", 0644), 0);
    for (const bool dryRun : {true, false}) {
        const ProgramResult result = dryRun ? RunWordsInProcess({"--import", "in.csv", "--dry-run"})
                                            : RunWordsInProcess({"--import", "in.csv"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_NE(result.err.find("Scores.Ran"), std::string::npos) << result.err;
    }
    EXPECT_TRUE(fs::is_fifo("Scores.Ran"));
}

// ---- a dry run, and the club's lock ----

TEST(Import, ADryRunSaysWhatWouldBeAddedAndWritesNothing) {
    Session s;
    WriteText("in.csv", OneRow("A,Ames,Al,,301,88,70.5,113"));
    const ProgramResult result = RunWordsInProcess({"--import", "in.csv", "--dry-run"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              "in.csv: 1 golfer would be added to . (0 of them marked for deletion); nothing was "
              "written\n");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("."))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"in.csv"});
}

// The real program on the other side of the lock: a Fairlow holding the folder.
TEST(Import, AFairlowRunningInTheFolderRefusesTheImportAndTheDryRunSaysSo) {
    Session s;
    fs::create_directory("club");
    fs::create_directory("outputs");
    WriteText("in.csv", OneRow("A,Ames,Al,,301,88,70.5,113"));
    const pid_t holder = fork();
    if (holder == 0) {
        if (chdir("club") != 0)
            _exit(2);
        std::string why;
        if (!LockDataDirectory(&why))
            _exit(3);
        pause();
        _exit(0);
    }
    // Wait until the lock is taken: the import must meet it.
    for (int i = 0; i < 5000 && !DirectoryLockHeld((s.Dir() / "club").string()); ++i)
        usleep(1000);
    ASSERT_TRUE(DirectoryLockHeld((s.Dir() / "club").string()));
    const ProgramResult refused = RunProgram({"--import", "in.csv", "club"}, s.Dir(), "outputs");
    const ProgramResult dry =
        RunProgram({"--import", "in.csv", "club", "--dry-run"}, s.Dir(), "outputs");
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
    EXPECT_NE(refused.err.find("already running"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists("club/Scores.Ran"));
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_NE(dry.out.find("Fairlow is running in club: the import itself is refused until it "
                           "ends there\n"),
              std::string::npos)
        << dry.out;
    EXPECT_FALSE(DirectoryLockHeld((s.Dir() / "club").string()));
}

// A Fairlow started while an import runs is refused: the import holds the club's lock from
// before it reads the club until its golfers are in. The import is held still inside that
// time by a log that is a named pipe (the day's safety copy waits to read it) until the test
// writes to the pipe.
TEST(Import, AFairlowStartedWhileTheImportRunsIsRefused) {
    Session s;
    fs::create_directory("club");
    fs::create_directory("outputs");
    fs::create_directory("outputs2");
    WriteText("in.csv", OneRow("A,Ames,Al,,301,88,70.5,113"));
    ASSERT_EQ(mkfifo("club/DELETED.seq", 0644), 0);
    const pid_t importer = fork();
    if (importer == 0)
        _exit(RunProgram({"--import", "in.csv", "club"}, s.Dir(), "outputs").status);
    for (int i = 0; i < 5000 && !DirectoryLockHeld((s.Dir() / "club").string()); ++i)
        usleep(1000);
    ASSERT_TRUE(DirectoryLockHeld((s.Dir() / "club").string()));
    const ProgramResult second = RunProgram({"club"}, s.Dir(), "outputs2");
    {
        std::ofstream pipe("club/DELETED.seq");  // the copy reads an empty log and goes on
    }
    int status = 0;
    waitpid(importer, &status, 0);
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("already running"), std::string::npos) << second.err;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << FileText("outputs/stderr.txt");
    EXPECT_EQ(fs::file_size("club/Scores.Ran"), static_cast<std::uintmax_t>(RecordLength));
}

// ---- a kill, a torn write or a failure at every file call ----

// The files the import changes.
struct Outcome {
    std::string club;
    std::string log;
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& outcome, std::ostream* out) {
    *out << "golfer file of " << outcome.club.size() << " bytes, log of " << outcome.log.size();
}

Outcome OutcomeOf(const Session& s) {
    return {s.FileBytes("Scores.Ran"), s.FileBytes("DELETED.seq")};
}

const std::string EarlierLog = "\"EARLIER\"\r\n";

void WriteImportFixture(Session& s) {
    s.WriteGolfers({MakeGolfer("CLARK", "Clark", "Di", "06/30/21"),
                    MakeGolfer("BROWN", "Brown", "Cy", "12/12/23", {{412, 90, 71.2f, 118}})});
    WriteText("DELETED.seq", EarlierLog);
    WriteText("in.csv", Header +
                            "\r\nADAMS,Adams,Bob,,501,88,70.5,120\r\nDUNN,Dunn,Ed,,,,,\r\n"
                            "EVANS,Evans,Flo,2024-01-05,610,95,72,130\r\n");
}

// The exit code of a child that never reached the planned call.
constexpr int FaultNotReached = 50;

struct ChildImport {
    int exitCode = -1;  // 128 + the signal that killed it
    std::string err;
};

// The import in a child process with the fault planted, so that it may be killed.
ChildImport ImportInChild(const FileFaultPlan& plan) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        FileFaults = plan;
        const ProgramResult result = RunWordsInProcess({"--import", "in.csv"});
        const ssize_t ignored = write(pipeEnds[1], result.err.data(), result.err.size());
        (void)ignored;
        _exit(FileFaults.calls < plan.at ? FaultNotReached : result.status);
    }
    close(pipeEnds[1]);
    ChildImport end;
    char buffer[512];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        end.err.append(buffer, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return end;
}

struct FaultKind {
    const char* name;
    FileFault fault;
    int error;
    bool settleByImport;  // the next import settles the club, not the next start-up
};

void PrintTo(const FaultKind& kind, std::ostream* out) {
    *out << kind.name;
}

const FaultKind FaultKinds[] = {
    {"a kill, then a start-up", FileFault::Crash, 0, false},
    {"a kill, then the next import", FileFault::Crash, 0, true},
    {"a torn write, then a start-up", FileFault::Tear, 0, false},
    {"an I/O error, then a start-up", FileFault::Fail, EIO, false},
};

class ImportAtEveryFileCall : public testing::TestWithParam<FaultKind> {};

// After each run and the settling the club is all before or all after the import, the log as
// it was, no working file left; a failure said so in one line, true to what happened.
TEST_P(ImportAtEveryFileCall, LeavesTheClubAllBeforeOrAllAfter) {
    Outcome before, after;
    {
        Session s;
        WriteImportFixture(s);
        before = OutcomeOf(s);
        ASSERT_EQ(RunWordsInProcess({"--import", "in.csv"}).status, 0);
        after = OutcomeOf(s);
    }
    ASSERT_NE(before.club, after.club);
    long toldImport = 0;  // restarts that finished or undid an import cut short
    long call = 1;
    for (;; ++call) {
        Session s;
        s.SkipFlushes();
        WriteImportFixture(s);
        FileFaultPlan plan;
        plan.fault = GetParam().fault;
        plan.error = GetParam().error;
        plan.at = call;
        plan.skipFlushes = true;
        const ChildImport run = ImportInChild(plan);
        if (run.exitCode == FaultNotReached)
            break;
        SCOPED_TRACE("file call " + std::to_string(call) + ", " + run.err);
        // A failure inside the day's safety copy is said and the import goes on; so it does past
        // a failed close of a file it has flushed, or of the lock.
        if (GetParam().fault == FileFault::Fail && run.exitCode == 0) {
            EXPECT_TRUE(run.err.empty() || run.err.rfind("fairlow: no safety copy: ", 0) == 0);
            EXPECT_EQ(OutcomeOf(s), after);
        } else if (GetParam().fault == FileFault::Fail) {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
            const bool added =
                run.err.find("the golfers were added all the same") != std::string::npos;
            EXPECT_EQ(OutcomeOf(s), added ? after : before);
        }
        if (GetParam().settleByImport) {
            const ProgramResult again = RunWordsInProcess({"--import", "in.csv"});
            EXPECT_EQ(OutcomeOf(s), after);
            EXPECT_TRUE(again.status == 0 ||
                        again.err.find("is already in the club") != std::string::npos)
                << again.err;
        } else {
            const RunResult restart = s.Run();  // start-up to the welcome screen
            EXPECT_EQ(restart.end, RunEnd::ScriptEnded) << restart.failure;
            const Outcome now = OutcomeOf(s);
            EXPECT_TRUE(now == before || now == after) << now.club.size() << " bytes";
            // What start-up settled is told as the import it was.
            EXPECT_EQ(s.ScreenText().find("interrupted deletion"), std::string::npos)
                << s.ScreenText();
            if (s.ScreenText().find("An interrupted import of golfers was") != std::string::npos)
                ++toldImport;
        }
        EXPECT_EQ(WorkingFilesLeft(s), std::vector<std::string>{});
    }
    EXPECT_GT(call, 20);  // the import's file calls were all reached, not a few of them
    if (GetParam().fault != FileFault::Fail && !GetParam().settleByImport) {
        EXPECT_GT(toldImport, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Import, ImportAtEveryFileCall, testing::ValuesIn(FaultKinds));

}  // namespace
