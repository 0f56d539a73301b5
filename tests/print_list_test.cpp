// The printed club list: the entry screen, the heading, the golfer lines in key order, the page
// footers of the continuous paper, Esc while printing, and the closing line.
#include "reports/print_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/failure.h"
#include "store/golfer_record.h"
#include "store/key_index.h"
#include "store/score_history.h"
#include "ui/line_writer.h"
#include "ui/printer.h"
#include "ui/wait_key.h"

namespace {

using namespace keys;

const std::string CrLf = "\r\n";

std::string Padded(std::string text, std::size_t width) {
    if (text.size() < width)
        text.resize(width, ' ');
    return text;
}

std::string Rule(char ch) {
    return std::string(77, ch) + CrLf;
}

// The twelve heading lines of the first page.
std::string Heading(const std::string& group, const std::string& date) {
    return CrLf + CrLf + CrLf + CrLf + CrLf + Rule('=') +                             //
           std::string(19, ' ') + " * * * " + group + " * * * " + CrLf + Rule('-') +  //
           " LIST DATE :" + date + CrLf + Rule('=') +                                 //
           Padded(" LAST NAME", 14) + Padded("FIRST NAME", 14) + Padded("START DATE", 14) +
           Padded("TOTAL SCORES", 14) + "HANDICAP" + CrLf + Rule('=');
}

// A golfer line with every value inside its 14-column zone: columns 1, 15, 29, 43 and 57.
std::string GolferLine(const std::string& last, const std::string& first, const std::string& date,
                       const std::string& count, const std::string& handicap) {
    return Padded(last, 14) + Padded(first, 14) + Padded(date, 14) + Padded(count, 14) + handicap +
           CrLf;
}

std::string Footer(int page) {
    return CrLf + CrLf + "Page #: " + std::to_string(page) + " " + CrLf + CrLf + CrLf + CrLf;
}

std::string Closing() {
    return Rule('=');
}

// The entry screen answered: group name, list date, and the key that starts the printout.
Session& AnswerEntryScreen(Session& s, const std::string& group = "hilltop",
                           const std::string& date = "Mar 7 2024") {
    return s.TypeLine(group).TypeLine(date).Key(Enter);
}

// Through the main menu, as the operator does it.
RunResult PrintFromMenu(Session& s, const std::string& group = "hilltop",
                        const std::string& date = "Mar 7 2024") {
    s.Keys({Any, "3"});
    AnswerEntryScreen(s, group, date);
    return s.Run();
}

// "G0001", "G0002", ...: keys whose order is the order of their numbers.
std::string NumberedKey(int i) {
    const std::string digits = std::to_string(i);
    return "G" + std::string(4 - digits.size(), '0') + digits;
}

// n golfers with keys G0001.. written in reverse key order, so the list must follow the index.
std::vector<GolferRecord> NumberedGolfers(int n) {
    std::vector<GolferRecord> golfers;
    for (int i = n; i >= 1; --i) {
        const std::string key = NumberedKey(i);
        GolferRecord g =
            MakeGolfer(key, "Last" + key, "First", "01/01/24", {{101, 80, 70.0f, 113.0f}});
        g.Handicap = 10.0f;
        golfers.push_back(g);
    }
    return golfers;
}

std::string NumberedLine(int i) {
    return GolferLine("Last" + NumberedKey(i), "First", "01/01/24", " 1 ", "10.0");
}

TEST(PrintList, EntryScreenAsksForGroupAndDate) {
    Session s;
    s.Keys({Any, "3"}).TypeLine("hilltop").TypeLine("Mar 7 2024");
    s.Run();  // the script ends at the key that would start the printout
    ExpectScreen(s, R"(
╔══════════════╦════════════════════════════════════════════════╦══════════════╗
║    03/07/24  ║        P R I N T  E N T I R E  L I S T         ║  09:05:03    ║
╠══════════════╩════════════════════════════════════════════════╩══════════════╣
║                 Press <Enter> to print a list of all records                 ║
║                      Press <Esc> to return to Main Menu                      ║
║                                                                              ║
║     Input name of your golf group:? hilltop                                  ║
║     Enter Date to be put on list.? Mar 7 2024                                ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝
)");
    EXPECT_EQ(s.Printed(), "");
}

TEST(PrintList, EscOnTheEntryScreenPrintsNothing) {
    Session s;
    s.WriteGolfers(NumberedGolfers(3));
    s.Keys({Any, "3"}).TypeLine("hilltop").TypeLine("Mar 7 2024").Key(Esc);
    s.Run();
    EXPECT_FALSE(s.Exists("PRINTER.PRN"));
    EXPECT_EQ(s.At(4, 20, "There are currently 3 records"), "There are currently 3 records")
        << s.Dump();
}

TEST(PrintList, EmptyFilePrintsTheHeadingAndTheClosingLine) {
    Session s;
    EXPECT_EQ(PrintFromMenu(s, "Hilltop Golf Group", "march 7th").end, RunEnd::ScriptEnded);
    // The group name is upper-cased, the date kept as typed.
    EXPECT_EQ(s.Printed(), Heading("HILLTOP GOLF GROUP", "march 7th") + Closing());
    EXPECT_EQ(LineCount(s.Printed()), 13u);
    // Back at the main menu.
    EXPECT_EQ(s.At(4, 20, "There are currently 0 records"), "There are currently 0 records")
        << s.Dump();
}

TEST(PrintList, GolfersPrintInKeyOrderWithTheirValues) {
    Session s;
    GolferRecord young = MakeGolfer("YOUNG", "Young", "Amy", "02/02/24",
                                    {{101, 80, 70.0f, 113.0f}, {102, 81, 70.0f, 113.0f}});
    young.Handicap = 99.95f;  // needs five places: "%" and the value, past column 60
    GolferRecord adams = MakeGolfer("ADAMS", "Adams", "Bo", "1/1/24");
    SetField(adams.TotalScores, "X5 ");  // not a number at its start: a count of 0
    adams.Handicap = -2.5f;
    GolferRecord baker = MakeGolfer("BAKER", "Bakerstonefie", "Christopher", "12/31/2023");
    SetField(baker.TotalScores, " 12");
    baker.Handicap = 5.0f;
    s.WriteGolfers({young, adams, baker});
    PrintFromMenu(s);
    EXPECT_EQ(s.Printed(),
              Heading("HILLTOP", "Mar 7 2024") +                        //
                  GolferLine("Adams", "Bo", "1/1/24", " 0 ", "-2.5") +  //
                  GolferLine("Bakerstonefie", "Christophe", "12/31/20", " 12 ", " 5.0") +
                  GolferLine("Young", "Amy", "02/02/24", " 2 ", "%100.0") + Closing());
}

TEST(PrintList, PagesOfSixtySixLinesWithFooters) {
    struct Case {
        int golfers;
        std::vector<int> footersAfter;  // golfer lines after which a footer is printed
    };
    const Case cases[] = {{1, {}},    {47, {}},         {48, {48}},
                          {49, {48}}, {108, {48, 108}}, {109, {48, 108}}};
    for (const Case& c : cases) {
        Session s;
        s.WriteGolfers(NumberedGolfers(c.golfers));
        PrintFromMenu(s);
        std::string expected = Heading("HILLTOP", "Mar 7 2024");
        int page = 0;
        std::vector<std::size_t> footerEnds;
        for (int i = 1; i <= c.golfers; ++i) {
            expected += NumberedLine(i);
            for (int after : c.footersAfter) {
                if (after == i) {
                    expected += Footer(++page);
                    footerEnds.push_back(LineCount(expected));
                }
            }
        }
        expected += Closing();
        EXPECT_EQ(s.Printed(), expected) << c.golfers << " golfers";
        // Every full page, the first with its heading, is 66 lines of the continuous paper.
        for (std::size_t p = 0; p < footerEnds.size(); ++p) {
            EXPECT_EQ(footerEnds[p], 66 * (p + 1)) << c.golfers << " golfers, page " << p + 1;
        }
    }
}

TEST(PrintList, FortyEightGolfersPutTheClosingLineOnTheNextSheet) {
    Session s;
    s.WriteGolfers(NumberedGolfers(48));
    PrintFromMenu(s);
    const std::string printed = s.Printed();
    const std::string tail = NumberedLine(48) + CrLf + CrLf + "Page #: 1 " + CrLf + CrLf + CrLf +
                             CrLf + std::string(77, '=') + CrLf;
    ASSERT_GE(printed.size(), tail.size());
    EXPECT_EQ(printed.substr(printed.size() - tail.size()), tail);
    EXPECT_EQ(LineCount(printed), 67u);  // the closing line is the first of the second sheet
}

TEST(PrintList, LongLastNamesMoveTheLaterValuesOnByAZone) {
    for (const std::string& last :
         {std::string("Vanderbiltsons"), std::string("Vanderbiltsonss")}) {
        Session s;
        GolferRecord g = MakeGolfer("VAN", last, "John", "01/01/24",
                                    {{1, 80, 70.0f, 113.0f},
                                     {2, 80, 70.0f, 113.0f},
                                     {3, 80, 70.0f, 113.0f},
                                     {4, 80, 70.0f, 113.0f},
                                     {5, 80, 70.0f, 113.0f}});
        g.Handicap = 5.0f;
        s.WriteGolfers({g});
        PrintFromMenu(s);
        // First name under START DATE, start date under TOTAL SCORES, the count under HANDICAP;
        // no zone is left for the handicap, which starts the next printed line.
        EXPECT_EQ(s.Printed(), Heading("HILLTOP", "Mar 7 2024") + Padded(last, 28) +
                                   Padded("John", 14) + Padded("01/01/24", 14) + " 5 " + CrLf +
                                   " 5.0" + CrLf + Closing())
            << last;
    }
}

TEST(PrintList, ALongLastNameStillCountsAsOneLineOfThePage) {
    Session s;
    std::vector<GolferRecord> golfers = NumberedGolfers(48);
    SetField(golfers.back().LastName, "Vanderbiltsons");  // G0001, the first in key order
    s.WriteGolfers(golfers);
    PrintFromMenu(s);
    std::string expected = Heading("HILLTOP", "Mar 7 2024") + Padded("Vanderbiltsons", 28) +
                           Padded("First", 14) + Padded("01/01/24", 14) + " 1 " + CrLf + "10.0" +
                           CrLf;
    for (int i = 2; i <= 48; ++i)
        expected += NumberedLine(i);
    expected += Footer(1) + Closing();
    EXPECT_EQ(s.Printed(), expected);
}

TEST(PrintList, GroupNameLengthAgainstTheRestOfTheLine) {
    struct Case {
        std::size_t length;
        std::string line7;  // what the heading's seventh line becomes
    };
    const auto text = [](std::size_t n) { return " * * * " + std::string(n, 'G') + " * * * "; };
    const Case cases[] = {
        {46, std::string(19, ' ') + text(46) + CrLf},
        // Ends in column 80: the printer ends that line by itself, the line end leaves an empty
        // one.
        {47, std::string(19, ' ') + text(47) + CrLf + CrLf},
        // Does not fit after column 20: the blanks end a line of their own.
        {48, std::string(19, ' ') + CrLf + text(48) + CrLf},
    };
    for (const Case& c : cases) {
        Session s;
        PrintFromMenu(s, std::string(c.length, 'g'));
        const std::string expected = CrLf + CrLf + CrLf + CrLf + CrLf + Rule('=') + c.line7 +
                                     Rule('-') + " LIST DATE :Mar 7 2024" + CrLf;
        EXPECT_EQ(s.Printed().substr(0, expected.size()), expected) << c.length;
    }
}

TEST(PrintList, EscDuringPrintingEndsTheListWithTheClosingLine) {
    struct Case {
        int pollsBeforeEsc;  // golfers whose poll finds no key
    };
    for (const Case c : {Case{0}, Case{2}, Case{4}}) {
        Session s;
        s.WriteGolfers(NumberedGolfers(5));
        s.Keys({Any, "3"});
        AnswerEntryScreen(s);
        for (int i = 0; i < c.pollsBeforeEsc; ++i)
            s.Key(NoKey);
        s.Key(Esc);
        s.Run();
        std::string expected = Heading("HILLTOP", "Mar 7 2024");
        for (int i = 1; i <= c.pollsBeforeEsc; ++i)
            expected += NumberedLine(i);
        expected += Closing();
        EXPECT_EQ(s.Printed(), expected) << c.pollsBeforeEsc;
        // The golfer in hand when Esc was read is the last one looked up.
        EXPECT_EQ(IndexPos, c.pollsBeforeEsc + 1);
        EXPECT_EQ(WorkKey, IndexKey(IndexPos));
        EXPECT_EQ(TrimmedField(RecordBuffer.KeyName), WorkKey);
        EXPECT_EQ(WorkLastName, "Last" + WorkKey);
    }
}

// An index that was not built from this file, as no screen leaves it: every position still
// prints the golfer of its own record number, and a number past the file's end is a failure
// before any golfer line.
TEST(PrintList, EachPositionPrintsTheGolferOfItsOwnRecordNumber) {
    struct Case {
        const char* name;
        std::vector<long> recordNumbers;  // positions 1..3, over a file of 3 golfers
        std::vector<int> linesOf;         // the numbered golfers printed, in order
        bool fails;
    };
    // NumberedGolfers writes golfer 3 as record 1 and golfer 1 as record 3.
    const std::vector<Case> cases = {
        {"as built", {3, 2, 1}, {1, 2, 3}, false},
        {"one record at two positions", {3, 3, 1}, {1, 1, 3}, false},
        {"a record at no position", {3, 1, 1}, {1, 3, 3}, false},
        {"a record number past the end", {3, 4, 1}, {}, true},
    };
    for (const Case& c : cases) {
        Session s;
        s.WriteGolfers(NumberedGolfers(3));
        AnswerEntryScreen(s);
        bool failed = false;
        s.RunScreen("", [&] {
            for (std::size_t pos = 1; pos <= c.recordNumbers.size(); ++pos)
                KeyIndex[pos].recordNumber = c.recordNumbers[pos - 1];
            try {
                PrintList(RecordBuffer);
            } catch (const ProgramFailure& failure) {
                failed = std::string(failure.what()) == "Bad record number: Scores.Ran";
            }
        });
        EXPECT_EQ(failed, c.fails) << c.name;
        std::string expected = Heading("HILLTOP", "Mar 7 2024");
        for (const int golfer : c.linesOf)
            expected += NumberedLine(golfer);
        if (!c.fails)
            expected += Closing();
        EXPECT_EQ(s.Printed(), expected) << c.name;
    }
}

TEST(PrintList, OtherKeysDuringPrintingAreThrownAway) {
    Session s;
    s.WriteGolfers(NumberedGolfers(4));
    s.Keys({Any, "3"});
    AnswerEntryScreen(s);
    s.Keys({"X", NoKey, "9", F1});  // one per golfer; none of them reaches the main menu
    s.Run();
    std::string expected = Heading("HILLTOP", "Mar 7 2024");
    for (int i = 1; i <= 4; ++i)
        expected += NumberedLine(i);
    EXPECT_EQ(s.Printed(), expected + Closing());
    EXPECT_EQ(Platform.bellCount, 0);
    EXPECT_EQ(s.Text(22), "") << s.Dump();
}

TEST(PrintList, ScreenWhilePrintingAsksForEsc) {
    Session s;
    s.WriteGolfers(NumberedGolfers(3));
    AnswerEntryScreen(s);
    s.Keys({NoKey, Esc});
    s.RunScreen("", [] { PrintList(RecordBuffer); });
    EXPECT_EQ(s.At(14, 27, "Press <Esc> to quit printing"), "Press <Esc> to quit printing")
        << s.Dump();
    // The paper notice was cleared with the rest of the work area before printing began.
    for (int row : {7, 8, 9, 10})
        EXPECT_EQ(Utf8(s.Text(row)), "║" + std::string(78, ' ') + "║") << row;
}

TEST(PrintList, LeavesTheLastGolferInHand) {
    Session s;
    s.WriteGolfers(NumberedGolfers(3));
    AnswerEntryScreen(s);
    s.RunScreen("", [] { PrintList(RecordBuffer); });
    EXPECT_EQ(IndexPos, 3);
    EXPECT_EQ(TrimmedField(RecordBuffer.KeyName), "G0003");
    EXPECT_EQ(WorkKey, "G0003");
    EXPECT_EQ(WorkLastName, "LastG0003");
    EXPECT_EQ(WorkFirstName, "First");
    EXPECT_EQ(WorkDate, "01/01/24");
    EXPECT_EQ(LastKey, KeyEnter);  // the key that started the printout
}

TEST(PrintList, AnyKeyButEscOnTheEntryScreenStartsThePrintout) {
    struct Case {
        std::string key;
        std::string lastKey;  // the key as the key reader hands it on
    };
    const Case cases[] = {{"n", "N"}, {"y", "Y"}, {" ", " "}, {PgDn, PgDn}, {F1, F1}};
    for (const Case& c : cases) {
        Session s;
        s.WriteGolfers(NumberedGolfers(2));
        s.TypeLine("hilltop").TypeLine("Mar 7 2024").Key(c.key);
        s.RunScreen("", [] { PrintList(RecordBuffer); });
        EXPECT_EQ(s.Printed(),
                  Heading("HILLTOP", "Mar 7 2024") + NumberedLine(1) + NumberedLine(2) + Closing())
            << "key [" << c.key << "]";
        EXPECT_EQ(LastKey, c.lastKey) << "key [" << c.key << "]";
    }
}

TEST(PrintList, EveryGolferOnceWhenKeysRepeatOrSortOutOfSearchOrder) {
    // Files made elsewhere: the same key name twice, and a key with a byte below the blank, so
    // the padded sort order and the trimmed search order disagree and a search by key misses it.
    Session s;
    GolferRecord smithJohn = MakeGolfer("SMITH", "Smith", "John", "01/01/24");
    GolferRecord smithMary = MakeGolfer("SMITH", "Smith", "Mary", "02/02/24");
    GolferRecord able = MakeGolfer(std::string("A\x01", 2), "Able", "Ann", "03/03/24");
    GolferRecord adams = MakeGolfer("A", "Adams", "Al", "04/04/24");
    s.WriteGolfers({smithJohn, able, smithMary, adams});
    PrintFromMenu(s);
    EXPECT_EQ(s.Printed(), Heading("HILLTOP", "Mar 7 2024") +                            //
                               GolferLine("Able", "Ann", "03/03/24", " 0 ", " 0.0") +    //
                               GolferLine("Adams", "Al", "04/04/24", " 0 ", " 0.0") +    //
                               GolferLine("Smith", "John", "01/01/24", " 0 ", " 0.0") +  //
                               GolferLine("Smith", "Mary", "02/02/24", " 0 ", " 0.0") + Closing());
}

// A thousand golfers, each with a count and a handicap of its own: more distinct values than
// the list keeps worked out at once, so values that share a place there must not be mixed up.
TEST(PrintList, EachGolferGetsItsOwnCountAndHandicapAmongManyDistinctOnes) {
    Session s;
    std::vector<GolferRecord> golfers;
    std::vector<std::string> lines;
    for (int i = 1; i <= 1000; ++i) {
        const std::string key = NumberedKey(i);
        GolferRecord g = MakeGolfer(key, "L" + key, "First", "01/01/24");
        const long count = i * 7 % 1000;
        SetField(g.TotalScores, CountText(count));
        g.Handicap = static_cast<float>(i - 1) / 10.0f;  // 0.0 to 99.9
        char handicap[8];
        std::snprintf(handicap, sizeof handicap, "%4.1f", static_cast<double>(g.Handicap));
        golfers.push_back(g);
        lines.push_back(GolferLine("L" + key, "First", "01/01/24",
                                   " " + std::to_string(count) + " ", handicap));
    }
    s.WriteGolfers(golfers);
    PrintFromMenu(s);
    const std::string printed = s.Printed();
    std::size_t at = 0;
    for (const std::string& line : lines) {
        const std::size_t found = printed.find(line, at);
        ASSERT_NE(found, std::string::npos) << "not printed after the one before: " << line;
        at = found + line.size();
    }
}

TEST(PrintList, ControlBytesInStoredFieldsPrintAsBlanks) {
    Session s;
    GolferRecord g = MakeGolfer("SMITH", "Sm\x0cith",
                                "Jo\x1b"
                                "E",
                                "01\x07"
                                "5\x0d"
                                "24");
    s.WriteGolfers({g});
    PrintFromMenu(s);
    EXPECT_EQ(s.Printed(), Heading("HILLTOP", "Mar 7 2024") +
                               GolferLine("Sm ith", "Jo E", "01 5 24", " 0 ", " 0.0") + Closing());
}

// The golfers' lines as the line writer's own calls print them, one value after another with
// NextZone between, on a printer of its own after the list's run.
std::string LinesCallByCall(const Session& s, const std::vector<GolferRecord>& golfers) {
    std::filesystem::remove(s.Dir() / "PRINTER.PRN");
    PrinterOut.printerColumn = 1;
    for (const GolferRecord& g : golfers) {
        WriteText(PrinterOut, TrimmedField(g.LastName));
        NextZone(PrinterOut);
        WriteText(PrinterOut, TrimmedField(g.FirstName));
        NextZone(PrinterOut);
        WriteText(PrinterOut, TrimmedField(g.StartDate));
        NextZone(PrinterOut);
        WriteNumber(PrinterOut, TotalScoresValue(g));
        NextZone(PrinterOut);
        WritePicture(PrinterOut, g.Handicap);
        EndLine(PrinterOut);
    }
    ClosePrinter();
    return s.Printed();
}

// Whatever a golfer's fields hold, the list prints the golfer's line as those calls print it:
// names at and past the width of a zone, control bytes anywhere in the texts, blank fields,
// round counts of every form, handicaps whose pictures fit their zone or run past it, and a key
// name that two golfers share.
TEST(PrintList, EveryGolferLinePrintsAsTheLineWritersCallsPrintIt) {
    struct Case {
        const char* key;  // the cases' keys sort in table order
        std::string last;
        std::string first;
        std::string date;
        std::string totalScores;
        float handicap;
    };
    const std::vector<Case> cases = {
        {"K01", "Smith", "John", "01/02/24", " 5 ", 14.46f},
        {"K02", "ABCDEFGHIJKLM", "ABCDEFGHIJ", "12/31/20", " 12", 0.0f},
        {"K03", "ABCDEFGHIJKLMN", "John", "01/01/24", "  5", 5.0f},
        {"K04", "ABCDEFGHIJKLMNO", "", "", "100", -2.5f},
        {"K05", "ABCDEFGHIJKLM O", "Ann", "02/02/24", " 7 ", 3.25f},
        {"K06", "", "", "", "   ", 0.0f},
        {"K07", "Sm\x0cith",
         "Jo\x1b"
         "E",
         "01\x07"
         "5\x0d"
         "24",
         "X5 ", 99.95f},
        {"K08", "ABCDEFGHIJKLM\x7f", "ABCDEFGHI\x01", "01/01/2\x09", " 1 ", 1.05f},
        {"K09", "Lee", "Al", "1/1/24", "-3 ", -0.04f},
        {"K10", "Odd", "Bo", "03/03/24", "999", 1.0e20f},
        {"K11", "Nan", "Cy", "04/04/24", "1.5", std::numeric_limits<float>::quiet_NaN()},
        {"K12", "Twin", "Dee", "05/05/24", "2.5", -99.95f},
        {"K12", "Twin", "Eve", "06/06/24", " 20", 54.0f},
        {"K13", "ABCDEFGHIJKL\x01", "First", "07/07/24", " 0 ", -7.75f},
    };
    std::vector<GolferRecord> golfers;
    for (const Case& c : cases) {
        GolferRecord g = MakeGolfer(c.key, c.last, c.first, c.date);
        SetField(g.TotalScores, c.totalScores);
        g.Handicap = c.handicap;
        golfers.push_back(g);
    }
    Session s;
    s.WriteGolfers(golfers);
    PrintFromMenu(s);
    const std::string listed = s.Printed();
    EXPECT_EQ(listed, Heading("HILLTOP", "Mar 7 2024") + LinesCallByCall(s, golfers) + Closing());
}

}  // namespace
