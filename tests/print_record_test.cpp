// The printed record of one golfer: the choice screen, the two modes and every printed byte.
#include "reports/print_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "store/golfer_record.h"
#include "ui/screen.h"
#include "ui/wait_key.h"

namespace {

using namespace keys;

const std::string CrLf = "\r\n";

// The text padded with blanks so that what follows it starts in the given printer column.
std::string UpTo(std::string text, std::size_t column) {
    if (text.size() < column - 1)
        text.resize(column - 1, ' ');
    return text;
}

std::string Padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

struct Identity {
    std::string key, startDate, lastName, firstName;
    std::string handicap;     // the four printed columns of the picture (or more, after "%")
    std::string totalScores;  // the three characters of the field
};

// The nine lines of the identity block, column by column.
std::string IdentityBlock(const Identity& id) {
    const std::string rule = std::string(6, ' ') + CrLf + std::string(77, '=') + CrLf;
    return rule +                                                                        //
           std::string(6, ' ') + "(1)    Key Name: " + Padded(id.key, 20) + CrLf +       //
           std::string(41, ' ') + "(2) Start Date: " + Padded(id.startDate, 8) + CrLf +  //
           std::string(6, ' ') + "(3)   Last Name: " + Padded(id.lastName, 15) + "   " +
           "(4) First Name: " + Padded(id.firstName, 10) + CrLf +                      //
           std::string(6, ' ') + "(5) Current Handicap:" + " " + id.handicap + CrLf +  //
           std::string(6, ' ') + "(6) Total Scores:" + id.totalScores + CrLf +         //
           rule;
}

// One round line from its labels and the four numbers in their printed form.
std::string RoundLine(const std::string& slot, const std::string& date, const std::string& score,
                      const std::string& rating, const std::string& slope) {
    std::string line = UpTo("", 3) + "Date" + slot + ":" + date;
    line = UpTo(line, 23) + "Score" + slot + ":" + score;
    line = UpTo(line, 43) + "Crs Rtg" + slot + ":" + rating;
    line = UpTo(line, 63) + "Slope" + slot + ":" + slope;
    return line + CrLf;
}

std::string Slot(int k) {
    return k < 10 ? " " + std::to_string(k) : std::to_string(k);
}

std::string EmptyRound(int k) {
    return RoundLine(Slot(k), " 0 ", " 0 ", " 0 ", " 0 ");
}

std::string ClosingLines() {
    return std::string(79, '=') + CrLf + CrLf + CrLf;
}

GolferRecord Smith() {
    GolferRecord g = MakeGolfer("SMITH", "Smith", "John", "01/15/24",
                                {{30124, 85, 71.3f, 113.0f}, {-2, 92, 70.5f, 0.5f}});
    g.Handicap = 14.46f;
    return g;
}

Identity SmithIdentity() {
    return {"SMITH", "01/15/24", "Smith", "John", "14.5", " 2 "};
}

std::string SmithAll() {
    std::string expected = IdentityBlock(SmithIdentity());
    expected += RoundLine(" 1", " 30124 ", " 85 ", " 71.3 ", " 113 ");
    expected += RoundLine(" 2", "-2 ", " 92 ", " 70.5 ", " .5 ");
    for (int k = 3; k <= 20; ++k)
        expected += EmptyRound(k);
    return expected + ClosingLines();
}

// Prints the golfer with the typed answer, calling the routine the browse screen calls on P.
void PrintWithAnswer(Session& s, const std::string& typed) {
    s.TypeLine(typed);
    s.RunScreen("SMITH", [] { PrintRecord(RecordBuffer); });
}

TEST(PrintRecord, TheAnswerChoosesTheMode) {
    struct Case {
        std::string typed;    // the keys typed before Enter
        std::string answer;   // what LastKey holds afterwards
        std::string printed;  // "all", "partial" or "none"
    };
    const std::vector<Case> cases = {
        {"", "", "all"},
        {"A", "A", "all"},
        {"a", "a", "all"},
        {"x", "x", "all"},
        {"Partial", "Partial", "all"},
        {"   ", "", "all"},  // unquoted blanks are trimmed away: an empty answer
        {"p", "p", "partial"},
        {"P", "P", "partial"},
        {"  p ", "p", "partial"},
        {"\" \"", " ", "none"},  // the quoted blank prints nothing
    };
    for (const Case& c : cases) {
        Session s;
        s.WriteGolfers({Smith()});
        PrintWithAnswer(s, c.typed);
        const std::string expected = c.printed == "all"       ? SmithAll()
                                     : c.printed == "partial" ? IdentityBlock(SmithIdentity())
                                                              : "";
        EXPECT_EQ(s.Printed(), expected) << "typed [" << c.typed << "]";
        EXPECT_EQ(LastKey, c.answer) << "typed [" << c.typed << "]";
        EXPECT_EQ(LineCount(s.Printed()), c.printed == "all"       ? 32u
                                          : c.printed == "partial" ? 9u
                                                                   : 0u)
            << "typed [" << c.typed << "]";
    }
}

TEST(PrintRecord, ChoiceScreenAsksOnRowSevenAndKeepsTheCursorThere) {
    Session s;
    s.WriteGolfers({Smith()});
    s.Type("a");  // the script ends before Enter: the screen is as the operator sees it
    s.RunScreen("SMITH", [] { PrintRecord(RecordBuffer); });
    ExpectScreen(s, R"(
Printing record of John      Smith


-----------------------------------------------------------------------------
Enter <A>ll to print all personal and other data.
Enter <P>artial to only name and handicap data
Enter choice? a
)");
    EXPECT_EQ(s.CursorRow(), 7);
    EXPECT_EQ(s.CursorColumn(), 16);
    EXPECT_EQ(s.Printed(), "");
}

TEST(PrintRecord, ReturnsToTheBrowseTitleOverTheFrame) {
    for (const std::string& typed : {std::string("a"), std::string("p")}) {
        Session s;
        s.WriteGolfers({Smith()});
        PrintWithAnswer(s, typed);
        ExpectScreen(s, R"(
╔══════════════╦════════════════════════════════════════════════╦══════════════╗
║              ║     B  R  O  W  S  E   R  E  C  O  R  D  S     ║              ║
╠══════════════╩════════════════════════════════════════════════╩══════════════╣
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
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝
)");
    }
}

TEST(PrintRecord, QuotedBlankLeavesABlankScreen) {
    Session s;
    s.WriteGolfers({Smith()});
    PrintWithAnswer(s, "\" \"");
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(s.Text(row), "") << row << "\n" << s.Dump();
    EXPECT_FALSE(s.Exists("PRINTER.PRN"));
}

TEST(PrintRecord, HandicapGoesThroughThePicture) {
    struct Case {
        float handicap;
        std::string printed;  // from column 29 on
    };
    // 99.95 reads as the 99.95 typed (seven digits) and rounds up to 100.0, which needs more
    // than four places: it is printed whole after "%", running past column 32.
    const Case cases[] = {{5.0f, " 5.0"},   {0.0f, " 0.0"},     {14.46f, "14.5"},  {-2.5f, "-2.5"},
                          {99.94f, "99.9"}, {99.95f, "%100.0"}, {-9.95f, "%-10.0"}};
    for (const Case& c : cases) {
        Session s;
        GolferRecord g = Smith();
        g.Handicap = c.handicap;
        s.WriteGolfers({g});
        PrintWithAnswer(s, "p");
        Identity id = SmithIdentity();
        id.handicap = c.printed;
        EXPECT_EQ(s.Printed(), IdentityBlock(id)) << c.handicap;
    }
}

TEST(PrintRecord, FieldsPrintWithAllTheirCharacters) {
    Session s;
    GolferRecord g = MakeGolfer("ABCDEFGHIJKLMNOPQRST", "Featherstonhau", "Maximilian", "12/31/99");
    SetField(g.TotalScores, " 12");  // printed straight after the label's colon
    s.WriteGolfers({g});
    s.TypeLine("p");
    s.RunScreen("ABCDEFGHIJKLMNOPQRST", [] { PrintRecord(RecordBuffer); });
    EXPECT_EQ(s.Printed(), IdentityBlock({"ABCDEFGHIJKLMNOPQRST", "12/31/99", "Featherstonhau",
                                          "Maximilian", " 0.0", " 12"}));
    EXPECT_NE(s.Printed().find("(6) Total Scores: 12\r\n"), std::string::npos);
}

TEST(PrintRecord, ControlBytesInStoredFieldsPrintAsBlanks) {
    Session s;
    GolferRecord g = Smith();
    SetField(g.LastName, "Sm\x0cith");  // a form feed would eject the page
    SetField(g.FirstName,
             "Jo\x1b"
             "E");  // an escape would start a printer command
    SetField(g.StartDate,
             "01\x07"
             "5\x0d"
             "24");
    g.KeyName[4] = '\x0a';  // a line feed inside the key itself
    s.WriteGolfers({g});
    s.TypeLine("a");
    s.RunScreen("SMIT\n", [] { PrintRecord(RecordBuffer); });
    Identity id = SmithIdentity();
    id.key = "SMIT ";
    id.lastName = "Sm ith";
    id.firstName = "Jo E";
    id.startDate = "01 5 24";
    std::string expected = IdentityBlock(id);
    expected += RoundLine(" 1", " 30124 ", " 85 ", " 71.3 ", " 113 ");
    expected += RoundLine(" 2", "-2 ", " 92 ", " 70.5 ", " .5 ");
    for (int k = 3; k <= 20; ++k)
        expected += EmptyRound(k);
    expected += ClosingLines();
    EXPECT_EQ(s.Printed(), expected);
    // Nothing below the blank reaches the printer except the CR LF that end the lines.
    const std::string printed = s.Printed();
    for (std::size_t i = 0; i < printed.size(); ++i) {
        const auto byte = static_cast<unsigned char>(printed[i]);
        if (byte == '\r') {
            ASSERT_EQ(printed[i + 1], '\n') << i;
            ++i;
            continue;
        }
        EXPECT_GE(byte, 32) << "byte " << i;
        EXPECT_NE(byte, 127) << "byte " << i;
    }
}

TEST(PrintRecord, WideNumbersKeepTheLineRules) {
    Session s;
    GolferRecord g = Smith();
    // The slope's ten characters end in column 80: the printer ends that line by itself, and
    // the line end after it leaves an empty printed line.
    Round(g, 1) = RoundEntry{-32768, 32767, 71.34567f, 113.4567f};
    s.WriteGolfers({g});
    PrintWithAnswer(s, "");
    std::string expected = IdentityBlock(SmithIdentity());
    expected += RoundLine(" 1", "-32768 ", " 32767 ", " 71.34567 ", " 113.4567 ") + CrLf;
    expected += RoundLine(" 2", "-2 ", " 92 ", " 70.5 ", " .5 ");
    for (int k = 3; k <= 20; ++k)
        expected += EmptyRound(k);
    expected += ClosingLines();
    EXPECT_EQ(s.Printed(), expected);
}

TEST(PrintRecord, TwentyRoundsWithTwoDigitLabels) {
    Session s;
    std::vector<TestRound> rounds;
    for (int k = 1; k <= 20; ++k) {
        const auto tenth = static_cast<float>(k) / 10.0f;
        rounds.push_back({100 + k, 70 + k, 70.0f + tenth, 110.0f + static_cast<float>(k)});
    }
    GolferRecord g = MakeGolfer("SMITH", "Smith", "John", "01/15/24", rounds);
    g.Handicap = 14.46f;
    s.WriteGolfers({g});
    PrintWithAnswer(s, "A");
    Identity id = SmithIdentity();
    id.totalScores = " 20";
    std::string expected = IdentityBlock(id);
    const char* ratings[] = {"",     "70.1", "70.2", "70.3", "70.4", "70.5", "70.6",
                             "70.7", "70.8", "70.9", "71",   "71.1", "71.2", "71.3",
                             "71.4", "71.5", "71.6", "71.7", "71.8", "71.9", "72"};
    for (int k = 1; k <= 20; ++k) {
        expected += RoundLine(
            Slot(k), " " + std::to_string(100 + k) + " ", " " + std::to_string(70 + k) + " ",
            std::string(" ") + ratings[k] + " ", " " + std::to_string(110 + k) + " ");
    }
    expected += ClosingLines();
    EXPECT_EQ(s.Printed(), expected);
    EXPECT_NE(s.Printed().find("  Date10: 110 "), std::string::npos);
    EXPECT_NE(s.Printed().find("Crs Rtg20: 72 "), std::string::npos);
}

TEST(PrintRecord, LeavesTheRecordAndTheFileAsTheyWere) {
    Session s;
    s.WriteGolfers({Smith(), MakeGolfer("JONES", "Jones", "Ann")});
    const std::string before = s.FileBytes("Scores.Ran");
    s.TypeLine("a");
    RecordBytes loaded{};
    s.RunScreen("SMITH", [&] {
        loaded = EncodeRecord(RecordBuffer);
        PrintRecord(RecordBuffer);
    });
    EXPECT_EQ(EncodeRecord(RecordBuffer), loaded);
    EXPECT_EQ(s.FileBytes("Scores.Ran"), before);
}

TEST(PrintRecord, ConsecutivePrintoutsFollowEachOther) {
    Session s;
    s.WriteGolfers({Smith()});
    s.TypeLine("p").TypeLine("a");
    s.RunScreen("SMITH", [] {
        PrintRecord(RecordBuffer);
        PrintRecord(RecordBuffer);
    });
    EXPECT_EQ(s.Printed(), IdentityBlock(SmithIdentity()) + SmithAll());
}

}  // namespace

namespace {

using namespace keys;

TEST(PrintRecord, FromTheBrowseScreenPrintsTheGolferShown) {
    Session s;
    GolferRecord jones = MakeGolfer("SMITHERS", "Smithers", "Ann", "02/02/24");
    jones.Handicap = 5.0f;
    s.WriteGolfers({jones, Smith()});
    // SMI finds SMITH, the first in key order; P prints it in part, PgDn moves on to SMITHERS,
    // and P (typed in lower case) prints that one whole.
    s.Keys({Any, "5", Enter}).TypeLine("SMI").Key("P").TypeLine("p");
    s.Key(PgDn).Key("p").TypeLine("");
    s.Run();
    std::string smithers =
        IdentityBlock({"SMITHERS", "02/02/24", "Smithers", "Ann", " 5.0", " 0 "});
    for (int k = 1; k <= 20; ++k)
        smithers += EmptyRound(k);
    smithers += ClosingLines();
    EXPECT_EQ(s.Printed(), IdentityBlock(SmithIdentity()) + smithers);
    // Back on the browse screen, showing the golfer that was printed.
    const std::string position = "    Record Number: 2 of 2 ";
    EXPECT_EQ(s.At(4, 7, position), position) << s.Dump();
    EXPECT_NE(s.Text(21).find("<P> to print"), std::string::npos) << s.Dump();
}

}  // namespace
