// fairlow --check and --export: damage found in files made to have it, a clean club reported
// clean, and the CSV read back by a parser of the test's own, golfer for golfer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "reports/export_club.h"
#include "reports/export_columns.h"
#include "reports/export_log.h"
#include "reports/purge_files.h"
#include "shell/options.h"
#include "shell/outside_terminal.h"
#include "store/data_dir_lock.h"
#include "store/file_check.h"

namespace {

// ---- an RFC 4180 reader, written apart from the program's writer ----

// Rows of fields; every row must end in CR LF, and CR or LF stand only inside quotes.
// Throws on anything else, so a malformed file fails the test that reads it.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
    // Each pass of this loop reads one field, quoted or not, and what stands after it decides the
    // rest: a comma starts the next field of the same row, CR LF closes the row, and anything else
    // throws. An empty text gives no rows at all, so callers check the row count before they
    // index.
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '"') {
            // The for steps over the opening quote first, so a quoted field may hold commas, CR
            // and LF without ending the row. Running out of text in here is the unclosed case.
            for (++i;; ++i) {
                if (i >= text.size())
                    throw std::runtime_error("a quoted field is not closed");
                // The doubled quote has to be tested before the single one, or its first half
                // would close the field. In "Jo ""Jo""" each pair adds one quote and the last
                // quote, with no other behind it, closes: the field is Jo "Jo".
                if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else if (text[i] == '"') {
                    ++i;
                    break;
                } else {
                    field += text[i];
                }
            }
        }
        // After a quoted field this normally stands on a comma or CR already and adds nothing; for
        // a plain field it takes everything up to the separator.
        while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
            if (text[i] == '"')
                throw std::runtime_error("a quote inside an unquoted field");
            field += text[i++];
        }
        if (i < text.size() && text[i] == ',') {
            row.push_back(field);
            field.clear();
            ++i;
            // The row stays open, so the next pass reads the field after the comma. Two commas
            // side by side therefore give an empty field, which the tests on rounds never entered
            // depend on.
            continue;
        }
        // At the end of the text compare has fewer than two characters to look at and reports a
        // difference, so a last row without its line end throws just as a lone LF does.
        if (text.compare(i, 2, "\r\n") != 0)
            throw std::runtime_error("a row that does not end in CR LF");
        row.push_back(field);
        field.clear();
        rows.push_back(row);
        row.clear();
        i += 2;
    }
    return rows;
}

// stof stops quietly at the first character that is not part of a number, so the count of used
// characters is compared with the length: 70.5x would give 70.5 but fail here. An empty cell makes
// stof throw, so callers pass only cells that must be filled.
float ReadFloat(const std::string& text) {
    std::size_t used = 0;
    const float value = std::stof(text, &used);
    EXPECT_EQ(used, text.size()) << text;
    return value;
}

// Comparing bytes is stricter than ==: 0 and -0 differ, and a NaN matches itself. It is used to
// show that the exported decimal text carries enough digits to rebuild the very same float.
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The directory goes through the real command-line parser, so messages can name it as it was
// given. Passing "." reaches the files a test has just made, which shows that the session's
// directory is the current one while the test runs.
ProgramResult RunMode(ProgramMode mode, const std::string& dir) {
    ProgramOptions options;
    std::string error;
    EXPECT_TRUE(ParseCommandLine({"fairlow", dir}, options, &error)) << error;
    // Set after the parse, so it replaces whatever mode the parse left; one helper then serves the
    // check and both exports.
    options.mode = mode;
    return RunOptionsInProcess(options);
}

// Append mode creates a file that is not there yet, and an empty text still leaves an empty file
// behind, which several cases need. Binary mode keeps CR and LF as given. The folder must exist
// already, because ofstream makes none.
void AppendBytes(const Session& s, const std::string& name, const std::string& bytes) {
    std::ofstream(s.Dir() / name, std::ios::binary | std::ios::app) << bytes;
}

// A club of three sound golfers: one marked, one with no rounds and a blank count, and a log
// of whole lines.
std::vector<GolferRecord> SmallClub() {
    // The file order is SMITH (1), BROWN (2), JONES (3), and findings number the records that way.
    // The export sorts by key instead, so there BROWN comes first and SMITH last.
    GolferRecord marked = MakeGolfer("SMITH", "Smith", "Ann", "03/01/24",
                                     {{301, 88, 70.5f, 113.0f}, {215, 91, 71.2f, 125.0f}});
    // This one star is the "1 marked" in every summary line expected for this club.
    marked.Mark[0] = '*';
    GolferRecord blank = MakeGolfer("BROWN", "Brown", "Bob");
    // Three blanks in the count must pass the check without a finding, unlike the texts "x1" and
    // "2.5" tried further down.
    SetField(blank.TotalScores, "   ");
    return {marked, blank, MakeGolfer("JONES", "Jones", "Cy", "", {{100, 80, 69.0f, 0.0f}})};
}

// gtest builds a new fixture for each test, so a test may damage or replace these files without
// touching what the next one starts from.
class FileCheck : public testing::Test {
  protected:
    void SetUp() override {
        session.WriteGolfers(SmallClub());
        // The check finds nothing wrong with this line because it ends in CR LF. Its contents are
        // not in the form --export-log reads, and a later test expects that mode to leave the same
        // line out.
        AppendBytes(session, "DELETED.seq", "OLD,Old,Al,01/02/20,5,12.3\r\n");
    }
    Session session;
};

TEST_F(FileCheck, ASoundClubIsCleanAndCountsItsMarkedGolfers) {
    const ProgramResult result = RunMode(ProgramMode::Check, ".");
    // The status tells the outcomes apart: 0 for no finding, 1 when there are findings, 2 when the
    // file asked for could not be read.
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "Scores.Ran: 3 golfers, 1 marked, no damage found\n");
    EXPECT_EQ(result.err, "");
}

// One row of the damage table. A case either changes a golfer before the file is written or adds
// bytes to a file afterwards. The findings are listed in the order printed, without their line
// ends, and an empty list means the check must call the club undamaged.
struct DamageCase {
    const char* what;
    int record;  // the golfer (1..3) changed, 0 for none
    // Called only when record is not 0, so the two go together: a golfer number needs a function,
    // and 0 goes with nullptr. Being a plain function pointer, it accepts only lambdas that
    // capture nothing.
    void (*damage)(GolferRecord&);
    const char* file;   // a file to add to, or nullptr
    const char* bytes;  // what is added to it
    std::vector<std::string> findings;
};

TEST_F(FileCheck, FindsEachKindOfDamageInAFileMadeToHaveIt) {
    // The advice at the end of a finding depends on which screen can change the value: C for the
    // numbers of a round, R for the count and the texts. The handicap cannot be typed, so its
    // advice is to save a round and have it worked out again.
    const std::string browseC = "; correct it with C in the browse screen";
    const std::string countFix = "; set it with R in the browse screen (field 5)";
    const std::string retype = ", printed as blanks; type it again with R in the browse screen";
    const std::string handicapFix =
        "; correct a round with C in the browse screen and save it, and Fairlow works the "
        "handicap out again";
    // Several cases sit on a limit. The 24 bytes of the first one cover the 20-byte key field, so
    // the whole key can be named, while a single byte gives only "begins P". A handicap of 99.94
    // passes, being 99.9 to one decimal, and -10.06 is refused, being -10.1.
    const DamageCase cases[] = {
        {"a record cut short holding a whole key",
         0,
         nullptr,
         "Scores.Ran",
         "PARTIALKEY          03/0",
         {"record 4: the last 24 bytes of Scores.Ran are a record cut short, holding the key "
          "PARTIALKEY; Fairlow does not show that golfer and --export leaves it out; no day's copy "
          "in Backups holds PARTIALKEY: add the golfer again with 1 at the main menu"}},
        {"one byte of a record",
         0,
         nullptr,
         "Scores.Ran",
         "P",
         {"record 4: the last byte of Scores.Ran is a record cut short, holding a key that "
          "begins P; Fairlow does not show that golfer and --export leaves it out; no day's copy "
          "in Backups holds the club whole"}},
        {"a count that is no number",
         3,
         [](GolferRecord& g) { SetField(g.TotalScores, "x1"); },
         nullptr,
         nullptr,
         {"record 3 JONES: rounds posted \"x1 \" is not a whole number" + countFix}},
        {"a count with a fraction",
         3,
         [](GolferRecord& g) { SetField(g.TotalScores, "2.5"); },
         nullptr,
         nullptr,
         {"record 3 JONES: rounds posted \"2.5\" is not a whole number" + countFix}},
        {"a negative count",
         3,
         [](GolferRecord& g) { SetField(g.TotalScores, "-3"); },
         nullptr,
         nullptr,
         {"record 3 JONES: rounds posted -3 is outside 0 to 99" + countFix}},
        {"a handicap that is not a number",
         1,
         [](GolferRecord& g) { g.Handicap = std::numeric_limits<float>::quiet_NaN(); },
         nullptr,
         nullptr,
         {"record 1 SMITH: the handicap is not a number (-10 to 99.9)" + handicapFix}},
        {"a handicap of a shifted file",
         1,
         [](GolferRecord& g) { g.Handicap = -2e29f; },
         nullptr,
         nullptr,
         {"record 1 SMITH: the handicap -2e+29 is outside -10 to 99.9" + handicapFix}},
        {"handicaps at the ends of the range",
         1,
         [](GolferRecord& g) { g.Handicap = 99.94f; },
         nullptr,
         nullptr,
         {}},
        {"a handicap just past the end",
         1,
         [](GolferRecord& g) { g.Handicap = -10.06f; },
         nullptr,
         nullptr,
         {"record 1 SMITH: the handicap -10.06 is outside -10 to 99.9" + handicapFix}},
        {"a round's values that no club holds",
         3,
         [](GolferRecord& g) {
             // All four values are out of range, and the check must gather them into one line for
             // the round, in the order date, score, rating, slope. 3e-41 is above zero but far
             // below 25, and slope 40 is neither 0 nor within 55 to 155.
             Round(g, 1) = {-5, 650, 3e-41f, 40.0f};
             Round(g, 2) = {0, 9, 25.0f, 155.0f};  // the lowest and highest allowed
             // Score 200 and rating 90 are the top ends, and slope 0 passes although it is below
             // 55. Rounds 2 and 3 therefore add nothing to the expected line.
             Round(g, 3) = {0, 200, 90.0f, 0.0f};
         },
         nullptr,
         nullptr,
         {"record 3 JONES: round 1 date -5 is below 0 (a date is the number as typed), score 650 "
          "is outside 9 to 200, course rating 3e-41 is outside 25 to 90, slope 40 is outside 0 or "
          "55 to 155; correct them with C in the browse screen"}},
        {"a score alone out of range",
         3,
         [](GolferRecord& g) { Round(g, 1).Score = 8; },
         nullptr,
         nullptr,
         {"record 3 JONES: round 1 score 8 is outside 9 to 200" + browseC}},
        {"an infinite rating and a NaN slope",
         3,
         [](GolferRecord& g) {
             // Neither value can be caught or printed like an ordinary number: every ordered
             // comparison with a NaN is false, so a plain "below or above" test would let it
             // through. The finding names the kind of value and gives the range in brackets.
             Round(g, 1).CourseRating = -std::numeric_limits<float>::infinity();
             Round(g, 1).Slope = std::numeric_limits<float>::quiet_NaN();
         },
         nullptr,
         nullptr,
         {"record 3 JONES: round 1 course rating is minus infinity (25 to 90), slope is not a "
          "number (0 or 55 to 155); correct them with C in the browse screen"}},
        {"control bytes in two texts",
         3,
         [](GolferRecord& g) {
             // Characters are counted from 1: J, o, CR, n, e, s, LF puts the control bytes at 3
             // and 7. The findings follow the order of the fields in the record, so the start date
             // is reported first although it is set second here.
             SetField(g.LastName, "Jo\rnes\n");
             // 7F hex is above the printable characters, not below the blank, and must count as a
             // control byte all the same.
             SetField(g.StartDate, std::string("\x7f", 1));
         },
         nullptr,
         nullptr,
         {"record 3 JONES: control bytes in the start date (character 1)" + retype,
          "record 3 JONES: control bytes in the last name (characters 3, 7)" + retype}},
        {"a key name twice",
         2,
         [](GolferRecord& g) { SetField(g.KeyName, "SMITH"); },
         nullptr,
         nullptr,
         {"key SMITH: records 1, 2 (2 records); Fairlow finds only one of them by its key: rename "
          "one of them with R in the browse screen"}},
        {"a purge's new file left over",
         0,
         nullptr,
         "GolfFILT.DAT",
         "",
         {"GolfFILT.DAT: the new golfer file of a deletion that stopped before its intent "
          "record, no golfer deleted; Fairlow removes it at its next start"}},
        {"a purge's old file left over",
         0,
         nullptr,
         "Scores.Bak",
         "",
         {"Scores.Bak: an old golfer file's second name, left by an earlier deletion; Fairlow "
          "removes it at its next start and keeps Scores.Ran"}},
        {"a journal that is no whole entry",
         0,
         nullptr,
         "Scores.Jnl",
         "FLJOURN2 torn",
         {"Scores.Jnl: no whole entry (cut short while it was written, before any golfer was "
          "changed); Fairlow throws it away at its next start"}},
        {"an empty journal", 0, nullptr, "Scores.Jnl", "", {}},
        {"a log line cut short",
         0,
         nullptr,
         "DELETED.seq",
         "CUT,Cu",
         {"DELETED.seq: the last line has no CR LF end (a log write cut short); the next purge "
          "ends it before it adds its own lines, nothing else needs doing"}},
        {"a log line ended by LF alone",
         0,
         nullptr,
         "DELETED.seq",
         "LF,Lf\n",
         {"DELETED.seq: the last line has no CR LF end (a log write cut short); the next purge "
          "ends it before it adds its own lines, nothing else needs doing"}},
        {"a Backups that is a file",
         0,
         nullptr,
         "Backups",
         "copies?",
         {"Backups is a file, not the folder of the day's copies, so no copy can be made; move it "
          "out of the club's folder"}},
    };
    // The session is made inside the loop, so a journal, a leftover purge file or a Backups file
    // of one case cannot turn up as a finding in the next.
    for (const DamageCase& c : cases) {
        Session s;
        std::vector<GolferRecord> club = SmallClub();
        // Record 0 has to be skipped: its index would be -1 turned into a huge unsigned number,
        // and the function pointer of those cases is null.
        if (c.record != 0)
            c.damage(club[static_cast<std::size_t>(c.record - 1)]);
        s.WriteGolfers(club);
        AppendBytes(s, "DELETED.seq", "OLD,Old,Al,01/02/20,5,12.3\r\n");
        // Added after the golfers and the sound log line are written, so the bytes land behind
        // them: "CUT,Cu" becomes an unfinished second line of the log, and "P" an unfinished
        // fourth record.
        if (c.file != nullptr)
            AppendBytes(s, c.file, c.bytes);

        const ProgramResult result = RunMode(ProgramMode::Check, ".");
        std::string expected;
        for (const std::string& line : c.findings)
            expected += line + "\n";
        // The count stays at 3 golfers even where a fourth record was begun, because only whole
        // records of 301 bytes are counted. One finding takes the singular.
        expected += "Scores.Ran: 3 golfers, 1 marked, " + std::to_string(c.findings.size()) +
                    (c.findings.size() == 1 ? " finding\n" : " findings\n");
        // This replaces the text built above, which would otherwise read "0 findings", with the
        // wording for an undamaged club.
        if (c.findings.empty())
            expected = "Scores.Ran: 3 golfers, 1 marked, no damage found\n";
        EXPECT_EQ(result.out, expected) << c.what;
        EXPECT_EQ(result.status, c.findings.empty() ? 0 : 1) << c.what;
    }
}

// The export of a damaged club writes every whole record it has, and says on standard error
// what --check would say, so the sheet is not taken for the whole club.
TEST_F(FileCheck, AnExportOfADamagedClubWritesWhatItCanAndNamesEachFinding) {
    // The club gets one damaged value inside a whole record and one record cut short, because the
    // export treats them differently: the first golfer is still written, the second is left out.
    std::vector<GolferRecord> club = SmallClub();
    club[1].Handicap = std::numeric_limits<float>::quiet_NaN();
    session.WriteGolfers(club);
    // These 30 bytes are far short of the 301 a record takes, so they can only be reported, not
    // exported.
    AppendBytes(session, "Scores.Ran", "LOSTKEY   and a few more bytes");
    const ProgramResult check = RunMode(ProgramMode::Check, ".");
    ASSERT_EQ(check.status, 1);
    std::string findings;  // every line of the check but its summary
    // The expected standard error is derived from the check's own output, so the two modes cannot
    // drift apart in wording. rfind with position 0 matches only at the start of the line. A
    // finding about a shifted file starts with the same words as the summary, so this filter suits
    // only damage of the kind made here.
    for (const std::string& line : Lines(check.out)) {
        if (line.rfind("Scores.Ran: ", 0) != 0)
            findings += "fairlow: " + line + "\n";
    }

    const ProgramResult result = RunMode(ProgramMode::Export, ".");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, findings);
    EXPECT_NE(result.err.find("BROWN"), std::string::npos) << result.err;
    const auto rows = ReadCsv(result.out);
    // The header and the three whole golfers. The row count is asserted first because the lines
    // below index into the rows.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1][0], "BROWN");
    EXPECT_EQ(rows[1][6], "");  // the NaN handicap
    EXPECT_EQ(rows[3][0], "SMITH");
}

// Both modes must work while the directory is locked, and must leave the bytes, the time stamp and
// the list of files as they were.
TEST_F(FileCheck, ReadsBesideARunningFairlowAndChangesNothing) {
    std::string why;
    // An assertion, because without the lock actually held the rest would prove nothing about
    // reading beside a working program.
    ASSERT_TRUE(LockDataDirectory(&why)) << why;  // as a Fairlow working in the directory does
    const std::string before = session.FileBytes("Scores.Ran");
    // Rewriting the file with the same bytes would pass a comparison of contents, so the time of
    // the last write is kept as well.
    const auto stamp = std::filesystem::last_write_time(session.Dir() / "Scores.Ran");
    EXPECT_EQ(RunMode(ProgramMode::Check, ".").status, 0);
    EXPECT_EQ(RunMode(ProgramMode::Export, ".").status, 0);
    UnlockDataDirectory();
    EXPECT_EQ(session.FileBytes("Scores.Ran"), before);
    EXPECT_EQ(std::filesystem::last_write_time(session.Dir() / "Scores.Ran"), stamp);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(session.Dir()))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no set order, so they are sorted before the
    // comparison. The list shows that no lock file, working file or output file stays behind.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"DELETED.seq", "Scores.Ran"}));
}

// A linked "Scores.Ran": the purge works beside the file the link names, and so does the check.
TEST(CheckAndExport, ALinkedGolferFileIsCheckedWithTheWorkingFilesBesideItsTarget) {
    // Only the link stands in the data directory; the real file has another name in another
    // folder. That separates a check that follows the link from one that looks beside "Scores.Ran"
    // itself.
    Session s;
    std::filesystem::create_directory(s.Dir() / "club");
    s.WriteGolfers(SmallClub());
    std::filesystem::rename(s.Dir() / "Scores.Ran", s.Dir() / "club" / "golfers.dat");
    // A relative link target is resolved from the folder the link stands in, so this reaches
    // club/golfers.dat whatever the current directory is.
    std::filesystem::create_symlink("club/golfers.dat", s.Dir() / "Scores.Ran");
    AppendBytes(s, "club/GolfFILT.DAT", "");

    const ProgramResult result = RunMode(ProgramMode::Check, ".");
    // The finding names the leftover by its resolved path, so the expected path is made canonical
    // too; the test's own directory may itself be reached through a link. The summary still says
    // Scores.Ran, the name the club is known by.
    const std::string besideTarget =
        (std::filesystem::canonical(s.Dir() / "club") / "GolfFILT.DAT").string();
    EXPECT_EQ(result.out, besideTarget +
                              ": the new golfer file of a deletion that stopped before its intent "
                              "record, no golfer deleted; Fairlow removes it at its next start\n"
                              "Scores.Ran: 3 golfers, 1 marked, 1 finding\n");
    EXPECT_EQ(result.status, 1);
}

TEST(CheckAndExport, AGolferFileThatCannotBeReadIsOneLineAndStatusTwo) {
    Session s;
    // An existing but empty folder, so that "club/" tests a file that is not there and "elsewhere"
    // tests a directory that is not there. Both give status 2, with different messages.
    std::filesystem::create_directory(s.Dir() / "club");
    for (const ProgramMode mode : {ProgramMode::Check, ProgramMode::Export}) {
        const ProgramResult missing = RunMode(mode, ".");
        EXPECT_EQ(missing.status, 2);
        EXPECT_EQ(missing.out, "");
        EXPECT_EQ(missing.err, "fairlow: cannot read Scores.Ran: File not found\n");
        // The file is named by the directory as it was given, not as the program resolved it.
        const ProgramResult inFolder = RunMode(mode, "club/");
        EXPECT_EQ(inFolder.status, 2);
        EXPECT_EQ(inFolder.err, "fairlow: cannot read club/Scores.Ran: File not found\n");
        const ProgramResult noDir = RunMode(mode, "elsewhere");
        EXPECT_EQ(noDir.status, 2);
        EXPECT_EQ(noDir.err, "fairlow: the data directory elsewhere does not exist\n");
        // Neither mode may create an empty golfer file while trying to open one.
        EXPECT_FALSE(s.Exists("Scores.Ran"));
    }
}

// ---- findings about the file as a whole ----

// Golfers G01..Gnn; from golfer `lfFrom` on, round 1's date is 10, a byte LF in the record.
std::vector<GolferRecord> NumberedClub(int count, int lfFrom = 1000) {
    // Date 100 is stored without any byte of value 10, so the choice of date alone decides which
    // records a line-end conversion can touch. The default of 1000 leaves every record of these
    // small clubs without one.
    std::vector<GolferRecord> club;
    for (int n = 1; n <= count; ++n) {
        const std::string key = std::string(n < 10 ? "G0" : "G") + std::to_string(n);
        club.push_back(MakeGolfer(key, "Last", "First", "01/02/24",
                                  {{n >= lfFrom ? 10 : 100, 88, 70.5f, 113.0f}}));
    }
    return club;
}

// Does what a text-mode transfer does to a binary file: each LF grows to CR LF and every later
// byte moves one place on. With one LF per record from record 5 to 20, that makes 16 added bytes.
std::string WithLineEndsConverted(const std::string& bytes) {
    std::string converted;
    for (const char ch : bytes) {
        if (ch == '\n')
            converted += '\r';
        converted += ch;
    }
    return converted;
}

TEST(FileCheckShifts, AShiftedFileIsOneLineNamingTheRecordWhereTheShiftStarts) {
    const std::string club = GolferFileBytes(NumberedClub(20, 5));
    // Byte 100 of record 8, counted from 0: seven whole records are 2,107 bytes, and this is
    // 2,207. A change here lies well inside the record, which is why the finding allows for that
    // record or the one before it.
    const std::size_t inRecord8 = 7 * 301 + 100;
    // The last record shown wrongly follows from the new length. Twenty records are 6,020 bytes:
    // with 3 more there are still 20 whole ones, but with 5 fewer only 19, so that finding ends at
    // record 19. Losing the very last byte moves nothing behind it, so it counts as a record cut
    // short, and an overwritten byte moves nothing at all.
    struct Case {
        const char* what;
        std::string bytes;
        std::string finding;  // "" for none
    } cases[] = {
        {"a line-end conversion", WithLineEndsConverted(club),
         "Scores.Ran: from record 5 (G05) on, the records are shifted by a line-end conversion: "
         "a CR was put before each of 16 LFs, as a text-mode transfer does, so Fairlow shows "
         "records 5 to 20 wrongly; no day's copy in Backups holds the club unshifted"},
        {"three bytes put in", std::string(club).insert(inRecord8, "abc"),
         "Scores.Ran: from record 8 (G08) on, the records are shifted: 3 bytes were put in in "
         "that record or the one before it, so Fairlow shows records 8 to 20 wrongly; no day's "
         "copy in Backups holds the club unshifted"},
        {"five bytes lost", std::string(club).erase(inRecord8, 5),
         "Scores.Ran: from record 8 (G08) on, the records are shifted: 5 bytes were lost in that "
         "record or the one before it, so Fairlow shows records 8 to 19 wrongly; no day's "
         "copy in Backups holds the club unshifted"},
        {"one byte lost in the last record", club.substr(0, club.size() - 1),
         "record 20: the last 300 bytes of Scores.Ran are a record cut short, holding the key "
         "G20; Fairlow does not show that golfer and --export leaves it out; no day's copy in "
         "Backups holds G20: add the golfer again with 1 at the main menu"},
        {"one record's mark overwritten", std::string(club).replace(6 * 301 + 60, 1, "X"), ""},
    };
    for (const Case& c : cases) {
        Session s;
        // The bytes are written raw, since a shifted file cannot be made from a list of whole
        // records.
        AppendBytes(s, "Scores.Ran", c.bytes);
        const ProgramResult result = RunMode(ProgramMode::Check, ".");
        const std::vector<std::string> lines = Lines(result.out);
        // The last line is the summary and is cut off below with end() - 1, which would step
        // before the beginning of an empty list.
        ASSERT_FALSE(lines.empty()) << c.what;
        EXPECT_EQ(
            std::vector<std::string>(lines.begin(), lines.end() - 1),
            c.finding.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.finding})
            << c.what;
        EXPECT_EQ(result.status, c.finding.empty() ? 0 : 1) << c.what;
    }
}

// The next step names the newest day's copy that holds what the damage took.
TEST(FileCheckShifts, TheNextStepNamesTheNewestCopyThatHoldsTheClubBeforeTheDamage) {
    const std::string club = GolferFileBytes(NumberedClub(8));
    // Seven records, so this copy is sound in itself but does not hold G08.
    const std::string without8 = club.substr(0, 7 * 301);
    // In every case the copy of the 18th is the newer one but cannot help, being short of the
    // golfer or shifted itself, so the finding must go back to the 17th. Taking 200 bytes off
    // 2,408 leaves seven records and 101 bytes; byte 400 lies in record 2, which starts at 301.
    struct Case {
        const char* what;
        std::string now;
        std::string copy17, copy18;  // Backups/Scores-2024-06-17.Ran and -18
        std::string finding;
    } cases[] = {
        {"the newest copy lacks the golfer", club.substr(0, club.size() - 200), club, without8,
         "record 8: the last 101 bytes of Scores.Ran are a record cut short, holding the key G08; "
         "Fairlow does not show that golfer and --export leaves it out; "
         "Backups/Scores-2024-06-17.Ran holds G08 whole (the club before the first change of "
         "2024-06-17): restore it as the guide says"},
        {"the newest copy is shifted too", std::string(club).insert(400, "\x01\x02"), club,
         std::string(club).insert(400, "\x01\x02"),
         "Scores.Ran: from record 2 (G02) on, the records are shifted: 2 bytes were put in in "
         "that record or the one before it, so Fairlow shows records 2 to 8 wrongly; "
         "Backups/Scores-2024-06-17.Ran holds the club unshifted (the club before the first "
         "change of 2024-06-17): restore it as the guide says"},
        {"a golfer's score garbled since the copy",
         [] {
             // Index 2 is the third golfer, G03. Only the present file is garbled; the copy of the
             // 17th still holds a score within 9 to 200, which is what "without it" says.
             std::vector<GolferRecord> garbled = NumberedClub(8);
             Round(garbled[2], 1).Score = 650;
             return GolferFileBytes(garbled);
         }(),
         club, std::string(club).insert(400, "\x01\x02"),
         "record 3 G03: round 1 score 650 is outside 9 to 200; correct it with C in the browse "
         "screen; Backups/Scores-2024-06-17.Ran holds G03 without it"},
    };
    for (const Case& c : cases) {
        Session s;
        AppendBytes(s, "Scores.Ran", c.now);
        // The folder has to be made first, because writing a file into it does not create it.
        std::filesystem::create_directory(s.Dir() / "Backups");
        AppendBytes(s, "Backups/Scores-2024-06-17.Ran", c.copy17);
        AppendBytes(s, "Backups/Scores-2024-06-18.Ran", c.copy18);
        const ProgramResult result = RunMode(ProgramMode::Check, ".");
        const std::vector<std::string> lines = Lines(result.out);
        ASSERT_EQ(lines.size(), 2u) << result.out;
        EXPECT_EQ(lines[0], c.finding) << c.what;
    }
}

TEST(FileCheckDuplicates, EachKeyIsOneLineWithItsRecordsAndALongListIsCut) {
    // The club is large enough for record numbers above a thousand, so the test also covers the
    // comma in "4,512" and equal keys that lie thousands of records apart.
    Session s;
    std::vector<GolferRecord> club;
    for (int n = 1; n <= 4512; ++n)
        club.push_back(MakeGolfer("K" + std::to_string(n)));
    for (const int n : {9, 10, 4512})
        SetField(club[static_cast<std::size_t>(n - 1)].KeyName, "SMITHJ");
    // Records 100 to 124 are 25 golfers with one key. The line lists the first ten and counts the
    // other 15.
    for (int n = 100; n < 125; ++n)
        SetField(club[static_cast<std::size_t>(n - 1)].KeyName, "SAME");
    s.WriteGolfers(club);
    const ProgramResult result = RunMode(ProgramMode::Check, ".");
    // The lines come in key order, not in order of the first record: SAME starts at record 100 yet
    // stands before SMITHJ, which starts at 9.
    EXPECT_EQ(result.out,
              "key SAME: records 100, 101, 102, 103, 104, 105, 106, 107, 108, 109 and 15 more "
              "(25 records); Fairlow finds only one of them by its key: rename all but one with R "
              "in the browse screen\n"
              "key SMITHJ: records 9, 10, 4,512 (3 records); Fairlow finds only one of them by its "
              "key: rename all but one with R in the browse screen\n"
              "Scores.Ran: 4,512 golfers, 0 marked, 2 findings\n");
    EXPECT_EQ(result.status, 1);
}

TEST(FileCheckDuplicates, LinesAboutSingleRecordsStopAfterAHundredWithACount) {
    Session s;
    std::vector<GolferRecord> club = NumberedClub(60);
    // Each golfer gets two findings, one for the count and one for the first name, so 60 golfers
    // give 120 and pass the limit of 100 lines.
    for (GolferRecord& golfer : club)
        SetField(golfer.TotalScores, "x");  // and a control byte in each first name
    for (GolferRecord& golfer : club)
        SetField(golfer.FirstName, "A\tB");
    s.WriteGolfers(club);
    const std::vector<std::string> lines = Lines(RunMode(ProgramMode::Check, ".").out);
    // 100 findings, the line that counts the other 20, and the summary.
    ASSERT_EQ(lines.size(), 102u);
    // Index 99 is the hundredth line. With two findings a golfer and the count reported first,
    // that is the control byte of record 50.
    EXPECT_EQ(lines[99].substr(0, 19), "record 50 G50: cont");
    EXPECT_EQ(lines[100], "... and 20 more findings about single records, not listed");
    // The summary counts the lines printed above it: 100 findings and the "more" line make 101,
    // not the 120 that exist.
    EXPECT_EQ(lines[101], "Scores.Ran: 60 golfers, 0 marked, 101 findings");
}

// A FIFO would hold a reader until some writer came, a device would give bytes for ever: the
// check and the export refuse both at once, and name what is in the file's place.
TEST(FileCheckKinds, AGolferFileThatIsNoPlainFileIsRefusedWithoutWaiting) {
    const struct {
        const char* what;
        // The makers return void because a gtest ASSERT leaves the function it stands in with a
        // plain return. A failed one ends only the maker, and the expectations after the call
        // still run.
        void (*make)(const std::filesystem::path&);
        const char* kind;
    } cases[] = {
        {"a FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
         "a named pipe (FIFO)"},
        {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); },
         "a folder"},
        {"a device",
         [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); },
         "a character device"},
    };
    for (const auto& c : cases) {
        for (const ProgramMode mode : {ProgramMode::Check, ProgramMode::Export}) {
            Session s;
            // The thing is made under the golfer file's own name, so both modes meet it where they
            // expect the club. The device is reached through a link, so the kind must be judged by
            // what the link leads to.
            c.make(s.Dir() / "Scores.Ran");
            const ProgramResult result = RunMode(mode, ".");
            // Status 2, not 1: nothing was read, so there is nothing to call a finding.
            EXPECT_EQ(result.status, 2) << c.what;
            EXPECT_EQ(result.out, "") << c.what;
            EXPECT_EQ(result.err, std::string("fairlow: cannot read Scores.Ran: it is ") + c.kind +
                                      ", not a golfer file; nothing was read\n")
                << c.what;
        }
    }
}

// The golfer file itself is sound here, so the check can do its work: a wrong log or Backups is
// reported as a finding with status 1 and the summary still follows.
TEST(FileCheckKinds, ALogOrACopiesFolderOfTheWrongKindIsAFinding) {
    const std::string moveIt = "; move it out of the club's folder";
    const struct {
        const char* what;
        // Unlike the test before, this gets the data directory, because each case makes a thing of
        // a different name in it.
        void (*make)(const std::filesystem::path&);
        std::string finding;
    } cases[] = {
        {"a log that is a folder",
         [](const std::filesystem::path& d) {
             std::filesystem::create_directory(d / "DELETED.seq");
         },
         "DELETED.seq is a folder, not the log of removed golfers, so a purge cannot add to it" +
             moveIt},
        {"a log that is a FIFO",
         [](const std::filesystem::path& d) {
             ASSERT_EQ(mkfifo((d / "DELETED.seq").c_str(), 0644), 0);
         },
         "DELETED.seq is a named pipe (FIFO), not the log of removed golfers, so a purge cannot "
         "add to it" +
             moveIt},
        {"a copies folder that is a FIFO",
         [](const std::filesystem::path& d) {
             ASSERT_EQ(mkfifo((d / "Backups").c_str(), 0644), 0);
         },
         "Backups is a named pipe (FIFO), not the folder of the day's copies, so no copy can be "
         "made" +
             moveIt},
    };
    for (const auto& c : cases) {
        Session s;
        s.WriteGolfers(SmallClub());
        c.make(s.Dir());
        const ProgramResult result = RunMode(ProgramMode::Check, ".");
        EXPECT_EQ(result.out, c.finding + "\nScores.Ran: 3 golfers, 1 marked, 1 finding\n")
            << c.what;
        EXPECT_EQ(result.status, 1) << c.what;
    }
}

// A full disk behind standard output: the lines did not arrive, and the reading modes say so.
TEST(CheckAndExport, AStandardOutputThatCannotBeWrittenIsReportedByEachReadingMode) {
    // This needs the real program in a shell, as its standard output has to be a device. On Linux
    // /dev/full can be opened, but each write to it fails as on a full disk.
    Session s;
    s.WriteGolfers(SmallClub());
    for (const char* mode : {"--check", "--export", "--export-log"}) {
        // The order of the redirections matters: standard error is first joined to the captured
        // output, and only then is standard output sent to /dev/full. The other way round the
        // message would go there too. The echo belongs to the shell, so the status still arrives.
        const ShellResult result =
            Shell(ShellQuoted(FAIRLOW_BINARY) + " " + mode + " " + ShellQuoted(s.Dir().string()) +
                  " 2>&1 >/dev/full; echo \"status $?\"");
        EXPECT_EQ(result.output, "fairlow: cannot write to standard output: Disk full\nstatus 1\n")
            << mode;
    }
}

// ---- the export ----

std::string ExpectedHeader() {
    // Nine columns about the golfer and four for each of 20 rounds make 89. Only round 1 carries
    // the word "newest", as the rounds are stored newest first.
    std::string header =
        "key name,last name,first name,start date,start date as typed,rounds posted,handicap,"
        "differentials averaged,marked";
    for (int k = 1; k <= 20; ++k) {
        const std::string n = std::to_string(k) + (k == 1 ? " (newest)" : "");
        header += ",round " + n + " date as typed,round " + n + " score,round " + n +
                  " course rating,round " + n + " slope";
    }
    return header;
}

TEST(Export, ARowQuotesWhatNeedsItAndEndsInCrLf) {
    Session s;
    std::vector<TestRound> rounds = {{301, 88, 70.5f, 113.0f}, {215, 91, 71.3f, 125.0f}};
    // These bring the golfer to five rounds, the fewest for which a handicap is exported. A date
    // of 0 in a round that was played must come out as 0, not as an empty cell.
    for (int k = 3; k <= 5; ++k)
        rounds.push_back({0, 80 + k, 70.0f, 0.0f});  // a round whose date was left 0
    // The names hold single bytes of the DOS code page, 9A hex for Ü and 81 for ü, which the
    // export must turn into UTF-8. A \x escape takes in every hex digit that follows, so a letter
    // from A to F right behind one would change the byte.
    GolferRecord golfer = MakeGolfer("M\x9aLLER", "M\x81ller, Jr", "Jo \"Jo\"", "1/2/24  ", rounds);
    // Just below 16.8 on purpose: the handicap column rounds to one decimal, so cutting the digits
    // off instead would show 16.7.
    golfer.Handicap = 16.799999f;
    golfer.Mark[0] = '*';
    s.WriteGolfers({golfer});
    const ProgramResult result = RunMode(ProgramMode::Export, s.Dir().string());
    ASSERT_EQ(result.status, 0) << result.err;
    // The header is compared on its own and with its line end, so a fault in it is reported apart
    // from one in the golfer's row.
    const std::size_t headerEnd = result.out.find("\r\n") + 2;
    EXPECT_EQ(result.out.substr(0, headerEnd), ExpectedHeader() + "\r\n");
    std::string expected =
        "MÜLLER,\"Müller, Jr\",\"Jo \"\"Jo\"\"\",2024-01-02,1/2/24,5,16.8,1,yes,"
        "301,88,70.5,113,215,91,71.3,125,0,83,70,0,0,84,70,0,0,85,70,0";
    // Fifteen rounds of four empty cells. The text above ends in a slope without a comma, so each
    // group of four commas opens exactly four cells, and the row has 29 + 60 = 89.
    for (int k = 6; k <= 20; ++k)
        expected += ",,,,";  // rounds never entered
    EXPECT_EQ(result.out.substr(headerEnd), expected + "\r\n");
    EXPECT_EQ(result.err, "");
}

// The handicap is left empty where it averages no differential, so a spreadsheet does not
// take a golfer with three rounds for a scratch golfer.
TEST(Export, HandicapIsEmptyBelowFiveRoundsAndTheCountOfDifferentialsSaysWhy) {
    struct Case {
        float handicap;
        const char* count;
        const char* roundsPosted;
        const char* handicapColumn;
        const char* averaged;
    };
    // The averaged column follows from the count alone: none below 5 rounds, 1 at 5, 4 at 12, 7 at
    // 17, and 10 from 20 on. A count is read as far as it is a number, so 2.5 gives 2 and x1 gives
    // 0. With 8 rounds and a NaN, two differentials are counted but the handicap stays empty.
    const Case cases[] = {
        {0.0f, " 5 ", "5", "0.0", "1"},  // a real scratch golfer
        {0.0f, " 4 ", "4", "", "0"},
        {3.1f, " 1 ", "1", "", "0"},
        {7.26f, " 12", "12", "7.3", "4"},
        {-2.5f, " 20", "20", "-2.5", "10"},
        {9.0f, " 99", "99", "9.0", "10"},
        {12345.6f, " 17", "17", "12345.6", "7"},
        {-1.0f, "-3 ", "-3", "", "0"},
        {6.0f, "x1 ", "0", "", "0"},
        {std::numeric_limits<float>::quiet_NaN(), " 8 ", "8", "", "2"},
        {std::numeric_limits<float>::infinity(), "2.5", "2", "", "0"},
    };
    for (const Case& c : cases) {
        Session s;
        GolferRecord golfer = MakeGolfer("A");
        golfer.Handicap = c.handicap;
        SetField(golfer.TotalScores, c.count);
        s.WriteGolfers({golfer});
        // Only the text is read here. Some rows hold values the check reports, such as 12345.6 or
        // a count of -3, so the status is not 0 for all of them.
        const auto rows = ReadCsv(RunMode(ProgramMode::Export, ".").out);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1][5], c.roundsPosted) << c.count;
        EXPECT_EQ(rows[1][6], c.handicapColumn) << c.count << " " << c.handicap;
        EXPECT_EQ(rows[1][7], c.averaged) << c.count;
    }
}

TEST(Export, StartDatesThatReadAsDatesAreIsoAndTheTextAsTypedIsKept) {
    // The month comes first, the two separators must be the same, and the year has two or four
    // digits. Two-digit years from 69 on belong to the 1900s and those up to 68 to the 2000s. 1900
    // has no 29 February and 2000 has one, so the century rule for leap years counts. Blanks
    // around the date are allowed, a sign is not.
    const struct {
        const char* typed;
        const char* iso;  // "" where it is no date
    } cases[] = {
        {"07/04/18", "2018-07-04"},
        {"7/4/18", "2018-07-04"},
        {"12/31/99", "1999-12-31"},
        {"01/01/69", "1969-01-01"},
        {"01/01/68", "2068-01-01"},
        {"1/1/00", "2000-01-01"},
        {"7/4/2018", "2018-07-04"},
        {"07-04-18", "2018-07-04"},
        {"07.04.18", "2018-07-04"},
        {"02/29/24", "2024-02-29"},
        {"02/29/23", ""},
        {"2/29/1900", ""},
        {"2/29/2000", "2000-02-29"},
        {"13/01/18", ""},
        {"00/10/18", ""},
        {"04/31/18", ""},
        {"04/00/18", ""},
        {"07/04/018", ""},
        {"07/04/8", ""},
        {"07/04-18", ""},
        {"7/4", ""},
        {"July 4", ""},
        {"", ""},
        {"070418", ""},
        {"+7/4/18", ""},
        {"07/04/1", ""},
        {" 7/4/18 ", "2018-07-04"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsoDateOfTyped(c.typed), c.iso) << c.typed;

    // The function gives an empty text for what is no date, but the export does not leave the cell
    // empty: "Spring" stands in both date columns, so nothing typed is lost. Where the text is a
    // date, the two columns differ.
    Session s;
    s.WriteGolfers({MakeGolfer("A", "", "", "7/4/18"), MakeGolfer("B", "", "", "Spring")});
    const auto rows = ReadCsv(RunMode(ProgramMode::Export, ".").out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][3], "2018-07-04");
    EXPECT_EQ(rows[1][4], "7/4/18");
    EXPECT_EQ(rows[2][3], "Spring");
    EXPECT_EQ(rows[2][4], "Spring");
}

// A blank key (some other program wrote the record) is an empty first field, and the row keeps
// every column after it in its place.
TEST(Export, AnEmptyFirstFieldStillLeavesEveryColumnInPlace) {
    // The row starts with a comma. A writer that leaves out the separator while the row is still
    // empty would lose the first column and move every other one to the left.
    Session s;
    s.WriteGolfers({MakeGolfer("", "Nokey", "Ann")});
    const auto rows = ReadCsv(RunMode(ProgramMode::Export, ".").out);
    ASSERT_EQ(rows.size(), 2u);
    // Stops the test before the cells are indexed; equal lengths are also what shows that no
    // column was lost.
    ASSERT_EQ(rows[1].size(), rows[0].size());
    EXPECT_EQ(rows[1][0], "");
    EXPECT_EQ(rows[1][1], "Nokey");
}

// ---- the log of removed golfers ----

std::string ExpectedLogHeader() {
    // The log holds only a score and a rating for each round, so there are two columns a round and
    // 9 + 40 = 49 in all. Unlike the other header helper, this one includes the line end.
    std::string header =
        "key name,last name,first name,start date,start date as typed,rounds posted,handicap,"
        "differentials averaged,marked";
    for (int k = 1; k <= 20; ++k) {
        const std::string n = std::to_string(k) + (k == 1 ? " (newest)" : "");
        header += ",round " + n + " score,round " + n + " course rating";
    }
    return header + "\r\n";
}

TEST(ExportLog, NoLogIsTheHeaderAlone) {
    Session s;
    s.WriteGolfers(SmallClub());
    const ProgramResult result = RunMode(ProgramMode::ExportLog, ".");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, ExpectedLogHeader());
    EXPECT_EQ(result.err, "");
    // Asking for a log that does not exist must not create it.
    EXPECT_FALSE(s.Exists("DELETED.seq"));
}

// Lines as the purge writes them, and one as the description of the log gives it, each one
// row with the export's cells.
TEST(ExportLog, EachLogLineIsOneRowOfTheExportsCells) {
    // Three golfers for three ways a row is filled: six rounds with a handicap, a single round
    // without one, and a line written out by hand with padded fields.
    Session s;
    std::vector<TestRound> six;
    for (int k = 0; k < 6; ++k)
        six.push_back({600 + k, 85 + k, 70.5f, 113.0f});
    GolferRecord quoted = MakeGolfer("O'NEILJ", "O\"Neil, Jr", "J\x82r\x93me", "07/04/18", six);
    quoted.Handicap = 14.2f;
    quoted.Mark[0] = '*';
    GolferRecord few = MakeGolfer("FEWR", "Few", "Ray", "Spring", {{629, 90, 71.2f, 125.0f}});
    few.Mark[0] = '*';
    // The log has its own order: key, start date, last name, first name, mark, handicap, count,
    // then the pairs. The export puts the names before the date and the mark last, so the cells
    // have to be rearranged, not copied.
    const std::string typedLine =
        "\"SMITHJ              \",\"03/01/24\",\"Smith          \",\"John      \",\"*\",14.5,"
        "\" 3 \",85,70.5,88,71.2,90,70" +
        [] {
            // Rounds 4 to 20 as pairs of zeros. With the three real pairs before them the line has
            // the full 20.
            std::string pairs;
            for (int k = 4; k <= 20; ++k)
                pairs += ",0,0";
            return pairs;
        }() +
        "\r\n";
    AppendBytes(s, "DELETED.seq", DeletedLine(quoted) + DeletedLine(few) + typedLine);

    const ProgramResult result = RunMode(ProgramMode::ExportLog, ".");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const auto rows = ReadCsv(result.out);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(result.out.substr(0, result.out.find("\r\n") + 2), ExpectedLogHeader());
    for (const auto& row : rows)
        EXPECT_EQ(row.size(), 49u);
    // The nine cells about the golfer and the first two rounds.
    const std::vector<std::string> first(rows[1].begin(), rows[1].begin() + 13);
    EXPECT_EQ(first, (std::vector<std::string>{"O'NEILJ", "O\"Neil, Jr", "Jérôme", "2018-07-04",
                                               "07/04/18", "6", "14.2", "1", "yes", "85", "70.5",
                                               "86", "70.5"}));
    // Score cells stand at 9 + 2 * (round - 1), so this is round 6, whose score was set to 85 + 5.
    EXPECT_EQ(rows[1][9 + 2 * 5], "90");
    EXPECT_EQ(rows[1][9 + 2 * 6], "");  // round 7 was never entered
    const std::vector<std::string> second(rows[2].begin(), rows[2].begin() + 13);
    EXPECT_EQ(second, (std::vector<std::string>{"FEWR", "Few", "Ray", "Spring", "Spring", "1", "",
                                                "0", "yes", "90", "71.2", "", ""}));
    // Nine cells and three rounds. The handicap 14.5 stands in the log line but is left empty
    // here, because three rounds are too few, the same rule as in the export of the club.
    const std::vector<std::string> third(rows[3].begin(), rows[3].begin() + 15);
    EXPECT_EQ(third,
              (std::vector<std::string>{"SMITHJ", "Smith", "John", "2024-03-01", "03/01/24", "3",
                                        "", "0", "yes", "85", "70.5", "88", "71.2", "90", "70"}));
    // The score of round 4: the log line says 0, but the count is 3, so the cell is empty.
    EXPECT_EQ(rows[3][15], "");
}

TEST(ExportLog, ALineNotOfTheLogsFormIsLeftOutAndNamed) {
    Session s;
    // A whole line, its CR LF included, so that copies of it can be joined as they are.
    const std::string whole = DeletedLine(MakeGolfer("KEPT", "Kept", "Kay"));
    AppendBytes(s, "DELETED.seq",
                whole + "OLD,Old,Al,01/02/20,5,12.3\r\n" + whole + whole.substr(0, 60));
    const ProgramResult result = RunMode(ProgramMode::ExportLog, ".");
    EXPECT_EQ(result.status, 1);
    // The header and the two whole lines.
    EXPECT_EQ(ReadCsv(result.out).size(), 3u);
    EXPECT_EQ(result.err,
              "fairlow: DELETED.seq line 2: not a line of the log's form, left out\n"
              "fairlow: DELETED.seq line 4: cut short (no line end), left out\n");
}

TEST(ExportLog, ALogThatIsAFolderCannotBeRead) {
    Session s;
    std::filesystem::create_directory(s.Dir() / "DELETED.seq");
    const ProgramResult result = RunMode(ProgramMode::ExportLog, ".");
    // The check calls the same folder a finding with status 1, but here the log is the one thing
    // asked for, so it is a failed read with status 2, and not even the header is written.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "fairlow: cannot read DELETED.seq: it is a folder, not the log of removed golfers\n");
}

// A club of 1,000 golfers with names that need quoting and accents, stored out of key order.
std::vector<GolferRecord> ThousandGolfers() {
    std::vector<GolferRecord> club;
    for (int i = 0; i < 1000; ++i) {
        // 389 shares no factor with 1,000, so n takes each value from 0 to 999 exactly once: 0,
        // 389, 778, 167 and so on. No key comes twice, which the clean check below relies on.
        const int n = (i * 389) % 1000;  // a scrambled file order
        std::vector<TestRound> rounds;
        for (int k = 0; k < n % 21; ++k) {
            // Every value stays inside the check's ranges: scores 70 to 109, ratings up to about
            // 69.9, slopes 113 to 126. Slopes in thirds have no short decimal form, so they test
            // whether the export writes enough digits.
            rounds.push_back({100 + k, 70 + (n + k) % 40, 68.0f + static_cast<float>(k) * 0.1f,
                              113.0f + static_cast<float>((n * k) % 40) / 3.0f});
        }
        // Every seventh key ends in the code-page byte for ö, which tests both the sort order and
        // the change to UTF-8.
        const std::string key = "G" + std::to_string(n) + (n % 7 == 0 ? "\x94" : "");
        const std::string last = n % 5 == 0 ? "O\"Neil, " + std::to_string(n) : "Last" + key;
        GolferRecord golfer =
            MakeGolfer(key, last, n % 3 == 0 ? "Jos\x82" : "Ann", "3/7/24", rounds);
        // From 0 to about 42.7, well inside the range the check allows.
        golfer.Handicap = static_cast<float>(n % 300) / 7.0f;
        golfer.Mark[0] = n % 11 == 0 ? '*' : ' ';
        club.push_back(golfer);
    }
    return club;
}

TEST(Export, AThousandGolferClubIsCleanAndReadsBackGolferForGolfer) {
    Session s;
    const std::vector<GolferRecord> club = ThousandGolfers();
    s.WriteGolfers(club);
    const ProgramResult check = RunMode(ProgramMode::Check, ".");
    EXPECT_EQ(check.status, 0);
    // The marked golfers are the multiples of 11 from 0 to 990, which is 91.
    EXPECT_EQ(check.out, "Scores.Ran: 1,000 golfers, 91 marked, no damage found\n");

    const ProgramResult result = RunMode(ProgramMode::Export, ".");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.substr(0, 3), "\xEF\xBB\xBF");  // no byte-order mark
    const auto rows = ReadCsv(result.out);
    ASSERT_EQ(rows.size(), 1001u);

    std::vector<GolferRecord> sorted = club;
    std::sort(sorted.begin(), sorted.end(), [](const GolferRecord& a, const GolferRecord& b) {
        // The byte 94 hex counts as larger than any digit, so the golfer numbered 7, whose key is
        // G7 and that byte, comes after G799 and the byte. With signed characters it would come
        // before G70, and the rows would no longer match.
        return FieldText(a.KeyName) < FieldText(b.KeyName);  // unsigned byte order
    });
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const GolferRecord& g = sorted[i];
        const std::vector<std::string>& row = rows[i + 1];
        // 89 cells, asserted before any is indexed; the last one read below is 9 + 4 * 19 + 3 =
        // 88.
        ASSERT_EQ(row.size(), 9u + 80u) << i;
        EXPECT_EQ(row[0], Utf8(TrimmedField(g.KeyName)));
        EXPECT_EQ(row[1], Utf8(TrimmedField(g.LastName)));
        EXPECT_EQ(row[2], Utf8(TrimmedField(g.FirstName)));
        EXPECT_EQ(row[3], "2024-03-07");
        EXPECT_EQ(row[4], "3/7/24");
        EXPECT_EQ(std::stol(row[5]), TotalScoresValue(g));
        // The handicap is written to one decimal, so it can be off by half a tenth at most. Below
        // five rounds the cell must be empty whatever the record holds.
        if (TotalScoresValue(g) >= 5)
            EXPECT_NEAR(ReadFloat(row[6]), g.Handicap, 0.05f) << row[0];
        else
            EXPECT_EQ(row[6], "") << row[0];
        EXPECT_EQ(row[8], g.Mark[0] == '*' ? "yes" : "no");
        for (int k = 1; k <= RoundsPerRecord; ++k) {
            const RoundEntry& round = Round(g, k);
            // The first cell of round k: 9 for round 1, 13 for round 2, 85 for round 20.
            const std::size_t at = 9 + 4 * static_cast<std::size_t>(k - 1);
            if (k > TotalScoresValue(g)) {
                // The four texts are joined because the result is empty only when each of them is.
                EXPECT_EQ(row[at] + row[at + 1] + row[at + 2] + row[at + 3], "") << k;
                continue;
            }
            EXPECT_EQ(std::stoi(row[at]), round.RoundDate);
            EXPECT_EQ(std::stoi(row[at + 1]), round.Score);
            // Unlike the handicap, ratings and slopes must come back exactly, down to the last
            // bit.
            EXPECT_TRUE(SameBits(ReadFloat(row[at + 2]), round.CourseRating)) << row[at + 2];
            EXPECT_TRUE(SameBits(ReadFloat(row[at + 3]), round.Slope)) << row[at + 3];
        }
    }
}

}  // namespace
