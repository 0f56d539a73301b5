// The line writer rules and number forms, on the printer (bytes) and on the screen (cells).
#include "ui/line_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "platform/platform.h"
#include "text/number_text.h"
#include "ui/printer.h"
#include "ui/prompt_input.h"
#include "ui/screen.h"
#include "ui/wait_key.h"

namespace {

// The value is a float, so a case holds the nearest single-precision number: 16.8f is stored as
// about 16.7999992, and the expected text shows what the form makes of it.
struct NumberCase {
    float value;
    const char* digits;
};

TEST(NumberForms, SingleDigitsUseSevenSignificantDigitsPlainDecimal) {
    // Seven digits is the limit for plain decimal: 1234567 stays as it is, while 1.0e7f needs
    // eight and moves to an exponent. 12345678 is first rounded to seven digits, which gives
    // 1.234568E+07. A zero before the point is dropped, also after a minus sign. 16.8f and
    // 16.799999237060547f are the same float and must read alike.
    const NumberCase cases[] = {
        {113.0f, "113"},
        {70.5f, "70.5"},
        {0.5f, ".5"},
        {0.0f, "0"},
        {-2.5f, "-2.5"},
        {-0.25f, "-.25"},
        {16.8f, "16.8"},
        {71.2f, "71.2"},
        {1234567.0f, "1234567"},
        {0.001f, ".001"},
        {16.799999237060547f, "16.8"},
        {1.0e7f, "1E+07"},
        {12345678.0f, "1.234568E+07"},
        {100.0f, "100"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SingleDigits(c.value), c.digits) << c.value;
}

TEST(NumberForms, NumberFormHasSignPositionAndTrailingBlank) {
    // The first column belongs to the sign: a blank for zero and above, the minus sign below zero.
    // The blank at the end is part of the item, so it counts when the writer asks whether the item
    // fits.
    EXPECT_EQ(NumberForm(5L), " 5 ");
    EXPECT_EQ(NumberForm(-3L), "-3 ");
    EXPECT_EQ(NumberForm(0L), " 0 ");
    EXPECT_EQ(NumberForm(113.0f), " 113 ");
    EXPECT_EQ(NumberForm(0.5f), " .5 ");
    EXPECT_EQ(NumberForm(-70.5f), "-70.5 ");
}

TEST(NumberForms, DamagedFloatsReadPlainly) {
    EXPECT_EQ(SingleDigits(std::numeric_limits<float>::quiet_NaN()), "NaN");
    EXPECT_EQ(SingleDigits(std::numeric_limits<float>::infinity()), "Inf");
    EXPECT_EQ(SingleDigits(-std::numeric_limits<float>::infinity()), "-Inf");
    // The percent sign marks a value that the four-column picture cannot show. NaN gets it too,
    // although its three letters would fit.
    EXPECT_EQ(PictureForm(std::numeric_limits<float>::quiet_NaN()), "%NaN");
    EXPECT_EQ(PictureForm(std::numeric_limits<float>::infinity()), "%Inf");
    // Only the start is compared, because the float nearest to 1.0e20 is not a round number and
    // its later digits are of no interest here.
    EXPECT_EQ(PictureForm(1.0e20f).substr(0, 4), "%100");  // huge but readable, never a crash
}

TEST(NumberForms, PictureRoundsToOneDecimalInFourColumns) {
    // The picture holds four columns, so 99.96 becomes 100.0, five characters, and gets the
    // percent sign; -12.34 does the same because its minus sign takes a column. A half goes up:
    // 2.25 is exact in binary and gives 2.3. 99.95f is stored just below 99.95, so rounding the
    // exact binary value would give 99.9, yet 100.0 is wanted. A small negative value must not
    // show as -0.0.
    const NumberCase cases[] = {
        {14.46f, "14.5"},   {5.0f, " 5.0"},     {0.0f, " 0.0"},      {-2.5f, "-2.5"},
        {123.4f, "%123.4"}, {99.94f, "99.9"},   {99.96f, "%100.0"},  {16.799999f, "16.8"},
        {7.26f, " 7.3"},    {0.04f, " 0.0"},    {0.05f, " 0.1"},     {-0.04f, " 0.0"},
        {2.25f, " 2.3"},    {99.95f, "%100.0"}, {-12.34f, "%-12.3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PictureForm(c.value), c.digits) << c.value;
}

TEST(NumberForms, NumberAtStartReadsLikeTheClubsFiles) {
    struct Case {
        const char* text;
        double value;
    };
    // Reading stops at the first character that cannot belong to a number, so "8:00" gives 8.
    // Blanks inside are passed over ("1 2" is 12), an exponent letter without digits is ignored
    // ("1e" is 1), and text without a number gives 0.
    const Case cases[] = {
        {" 5 ", 5},   {" 12", 12},  {"100", 100}, {"   ", 0},    {"abc", 0},
        {"3.6", 3.6}, {"-3 ", -3},  {"8:00", 8},  {"0800", 800}, {"1 2", 12},
        {".5x", 0.5}, {"2e2", 200}, {"", 0},      {"+7", 7},     {"1e", 1},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(NumberAtStart(c.text), c.value) << c.text;
    // Beyond a double's range: infinite when too large, zero when too small, whatever the
    // exponent alone says.
    const std::string manyDigits = "1" + std::string(400, '0') + "e-50";
    // With its 400 zeros the digit stands for 1e-401, and the exponent lifts it only to 1e-351,
    // still below the smallest double. The string before it is the mirror case: 1e400 times 1e-50
    // is 1e350, too large. Both strings must outlive the table, which keeps only pointers into
    // them.
    const std::string manyZeros = "0." + std::string(400, '0') + "1e50";
    // The digits and the exponent have to be judged together. 100000e304 is 1e309 and too large
    // although 304 alone would fit, while 0.00001e313 is 1e308 and fits although 313 alone would
    // not.
    const Case outOfRange[] = {
        {"1e999", HUGE_VAL},
        {"-1e999", -HUGE_VAL},
        {"1e-999", 0},
        {"100000e304", HUGE_VAL},
        {"1000000000e-340", 0},
        {"0.00001e313", 1e308},
        {"+1e99999999999999999999", HUGE_VAL},
        {manyDigits.c_str(), HUGE_VAL},
        {manyZeros.c_str(), 0},
    };
    for (const auto& c : outOfRange)
        EXPECT_DOUBLE_EQ(NumberAtStart(c.text), c.value) << c.text;
}

TEST(NumberForms, RoundHalfEven) {
    // A tie goes to the even neighbour, so 2.5 goes down to 2 and 3.5 up to 4; 3.6 is no tie and
    // simply goes to the nearest. NaN has no nearest integer and gives 0.
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfEven(3.6), 4);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    EXPECT_EQ(RoundHalfEven(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(NumberForms, NumberAnswersMustBeNumbersAsAWhole) {
    // An empty answer counts as 0 and is accepted. Otherwise the whole text must be a number apart
    // from blanks around it: "12abc" is refused here, where NumberAtStart would read the 12.
    EXPECT_EQ(ParseNumberAnswer(""), 0.0);
    EXPECT_EQ(ParseNumberAnswer("  42 "), 42.0);
    EXPECT_EQ(ParseNumberAnswer("-70.5"), -70.5);
    EXPECT_EQ(ParseNumberAnswer(".5"), 0.5);
    EXPECT_EQ(ParseNumberAnswer("1e3"), 1000.0);
    EXPECT_FALSE(ParseNumberAnswer("abc"));
    EXPECT_FALSE(ParseNumberAnswer("12abc"));
    EXPECT_FALSE(ParseNumberAnswer("1,2"));
    EXPECT_FALSE(ParseNumberAnswer("."));
    EXPECT_FALSE(ParseNumberAnswer("-"));
}

// Printer cases: the operations run on a fresh printer in an empty directory, and the bytes of
// "PRINTER.PRN" are compared whole.
class PrinterWriter : public ::testing::Test {
  protected:
    // The printer's column is global and outlives a test, so a line left open by an earlier test
    // would shift the fit rule and the tabs of the next one.
    void SetUp() override { PrinterOut.printerColumn = 1; }
    // The printer is closed before its file is read, so this ends the current job; a later write
    // has to open the file again.
    std::string Printed() {
        ClosePrinter();
        return session.Printed();
    }
    Session session;
};

TEST_F(PrinterWriter, ItemThatDoesNotFitStartsANewLine) {
    WriteText(PrinterOut, std::string(75, 'a'));
    // After 75 characters the column is 76 and five columns are left. The item needs six, so it
    // moves to the next line whole instead of being split.
    WriteText(PrinterOut, "bcdefg");
    EndLine(PrinterOut);
    EXPECT_EQ(Printed(), std::string(75, 'a') + "\r\nbcdefg\r\n");
}

TEST_F(PrinterWriter, TabPastTheColumnEndsTheLineFirst) {
    WriteText(PrinterOut, std::string(43, 'x'));
    // The column is 44, already past 42. The line is ended, and 41 blanks on the new one put the
    // "y" in column 42.
    TabTo(PrinterOut, 42);
    WriteText(PrinterOut, "y");
    EndLine(PrinterOut);
    EXPECT_EQ(Printed(), std::string(43, 'x') + "\r\n" + std::string(41, ' ') + "y\r\n");
}

TEST_F(PrinterWriter, EightyCharactersThenEndLineLeaveAnEmptyLine) {
    WriteText(PrinterOut, std::string(79, 'a'));
    EndLine(PrinterOut);
    // The 80th character fills the line, and the printer ends it at once. The EndLine that follows
    // therefore adds an empty line, which 79 characters do not cause.
    WriteText(PrinterOut, std::string(80, 'b'));
    EndLine(PrinterOut);
    EXPECT_EQ(Printed(), std::string(79, 'a') + "\r\n" + std::string(80, 'b') + "\r\n\r\n");
}

TEST_F(PrinterWriter, OverlongItemRunsOnAndTabToCurrentColumnWritesNothing) {
    WriteText(PrinterOut, "ab");
    // 80 of the 85 characters fill the new line and end it; the other five leave the column at 6.
    WriteText(PrinterOut, std::string(85, 'c'));  // does not fit: new line, then runs on
    TabTo(PrinterOut, 6);                         // column 6 already: nothing
    WriteText(PrinterOut, "d");
    TabTo(PrinterOut, 0);  // below 1 counts as 1: ends the line
    WriteText(PrinterOut, "e");
    EndLine(PrinterOut);
    EXPECT_EQ(Printed(), "ab\r\n" + std::string(80, 'c') + "\r\n" + "ccccc" + "d\r\ne\r\n");
}

TEST_F(PrinterWriter, NextZoneMovesToZoneStartsAndEndsTheLineFromFiftySeven) {
    NextZone(PrinterOut);                         // 1 -> 15
    WriteText(PrinterOut, "a");                   // column 16
    NextZone(PrinterOut);                         // -> 29
    WriteText(PrinterOut, std::string(14, 'b'));  // 29..42, column 43 (a zone start)
    // Column 43 is already a zone start, yet the move still goes a whole zone on and writes 14
    // blanks.
    NextZone(PrinterOut);                         // 43 -> 57
    WriteText(PrinterOut, "c");
    TabTo(PrinterOut, 57);  // 58 > 57: new line, blanks to 57
    NextZone(PrinterOut);   // from 57 the line is ended
    WriteText(PrinterOut, "d");
    EndLine(PrinterOut);
    EXPECT_EQ(Printed(), std::string(14, ' ') + "a" + std::string(13, ' ') + std::string(14, 'b') +
                             std::string(14, ' ') + "c\r\n" + std::string(56, ' ') + "\r\nd\r\n");
}

// WriteInZones prints what WriteText with NextZone between the items prints, in one piece or
// item by item: items that fit their zones, an empty one, one that fills its zone, a control
// byte, a start past column 1, six items, and items that meet the fit rule.
TEST_F(PrinterWriter, ItemsInZonesPrintAsWriteTextAndNextZoneDo) {
    struct Case {
        std::string before;  // printed first on the line
        std::vector<std::string> items;
    };
    // The 14 letters fill their zone, so the next item starts at 29 and not at 15. Of the six
    // single letters the fifth stands at 57, from where the line is ended and "f" starts a new
    // one. After 40 "w" the next zone is 43 with 38 columns left, so the 40 "v" go to a new line.
    const std::vector<Case> cases = {
        {"", {"SMITH", "John", "01/02/24", " 20 ", "14.5"}},
        {"", {"", "John", "", " 0 ", ""}},
        {"", {"ABCDEFGHIJKLM", "ABCDEFGHIJ", "01/02/24", "-999 ", "99.9"}},
        {"", {"ABCDEFGHIJKLMN", "John", "01/02/24", " 20 ", "14.5"}},
        {"", {std::string("SM\x1bTH", 5), "John"}},
        {"x", {"SMITH", "John"}},
        {"", {"a", "b", "c", "d", "e", "f"}},
        {"", {std::string(40, 'w'), std::string(40, 'v'), "z"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const auto printBoth = [&](bool inZones) {
            // The file of the previous run must be gone, or both outputs would add up. That run
            // has closed the printer through Printed, so the next write starts a new file.
            std::filesystem::remove("PRINTER.PRN");
            PrinterOut.printerColumn = 1;
            WriteText(PrinterOut, c.before);
            const std::vector<std::string_view> views(c.items.begin(), c.items.end());
            if (inZones) {
                WriteInZones(PrinterOut, views);
            } else {
                for (std::size_t i = 0; i < views.size(); ++i) {
                    if (i > 0)
                        NextZone(PrinterOut);
                    WriteText(PrinterOut, views[i]);
                }
            }
            // The column is read before EndLine sets it back, and it becomes part of the compared
            // text. Two ways that print the same bytes but leave the printer at different columns
            // would still fail.
            const int column = PrinterOut.printerColumn;
            EndLine(PrinterOut);
            return Printed() + " column " + std::to_string(column);
        };
        const std::string alone = printBoth(false);
        EXPECT_EQ(printBoth(true), alone) << c.before << c.items.size();
    }
}

TEST_F(PrinterWriter, TabBeyondTheLineStopsAtItsLastColumn) {
    WriteText(PrinterOut, "a");
    // The target is held to 80: from column 2, 78 blanks reach it. The "b" then fills the line,
    // which ends itself, and EndLine adds the empty line.
    TabTo(PrinterOut, 200);  // must not write blanks for ever
    WriteText(PrinterOut, "b");
    EndLine(PrinterOut);
    EXPECT_EQ(Printed(), "a" + std::string(78, ' ') + "b\r\n\r\n");
}

TEST_F(PrinterWriter, NumbersAndPictureAreItemsUnderTheFitRule) {
    WriteText(PrinterOut, std::string(76, '-'));
    WriteNumber(PrinterOut, -123);  // "-123 " needs 5 columns, 4 left
    // The number's trailing blank and the picture's leading one stand side by side, hence two
    // blanks between -123 and 5.0.
    WritePicture(PrinterOut, 5.0f);
    EndLine(PrinterOut);
    EXPECT_EQ(Printed(), std::string(76, '-') + "\r\n-123  5.0\r\n");
}

TEST_F(PrinterWriter, ControlBytesOfStoredFieldsPrintAsBlanks) {
    // The literal is split because a hex escape takes in every hex digit that follows, so "\x0cB"
    // would be read as one character. Control bytes and 0x7f become blanks; 0x82 is a code page
    // 437 letter and is kept.
    WriteText(PrinterOut, std::string("A\x0c"
                                      "B\x1b"
                                      "C\x7f\x82",
                                      7));
    EndLine(PrinterOut);
    EXPECT_EQ(Printed(), "A B C \x82\r\n");
}

TEST_F(PrinterWriter, AFileRemovedWhileAMenuWaitsIsStartedAnew) {
    WriteText(PrinterOut, "first report");
    EndLine(PrinterOut);
    Platform.scripted = true;
    Platform.scriptKeys = {" "};
    WaitKeyWithClock();  // a menu waits for its key: the file is let go
    std::filesystem::rename("PRINTER.PRN", "sent.prn");  // as "lp PRINTER.PRN && rm ..." would
    // If the wait had kept the file open, this text would have followed the renamed file into
    // sent.prn.
    WriteText(PrinterOut, "second report");
    EndLine(PrinterOut);
    EXPECT_EQ(Printed(), "second report\r\n");
    EXPECT_EQ(session.FileBytes("sent.prn"), "first report\r\n");
}

TEST_F(PrinterWriter, APromptKeepsTheFileSoAScheduleIsOneJob) {
    WriteText(PrinterOut, "line one");
    EndLine(PrinterOut);
    Platform.scripted = true;
    Platform.scriptKeys = {"x", "\r"};
    // Unlike WaitKeyWithClock, the prompt leaves the printer's file open. An open file follows its
    // rename, so "line two" lands in job.prn behind "line one".
    PromptText("First player", Mark::Question);
    std::filesystem::rename("PRINTER.PRN", "job.prn");
    WriteText(PrinterOut, "line two");
    EndLine(PrinterOut);
    ClosePrinter();
    EXPECT_EQ(session.FileBytes("job.prn"), "line one\r\nline two\r\n");
}

TEST(ScreenWriter, CharacterPastColumnEightyGoesToTheNextRow) {
    ClearScreen();
    MoveCursor(3, 79);
    WriteText(ScreenOut, "ab");  // fits exactly: columns 79 and 80
    // Column 81 means that the row is full but the cursor has not moved down yet. The printer
    // breaks a full line at once; the screen waits, so the EndLine below goes down one row and not
    // two.
    EXPECT_EQ(Screen.cursorColumn, 81);
    EndLine(ScreenOut);  // right after column 80: one row down only
    EXPECT_EQ(Screen.cursorRow, 4);
    EXPECT_EQ(Screen.cursorColumn, 1);
    MoveCursor(5, 79);
    WriteText(ScreenOut, "xyz");  // does not fit: starts at column 1 of row 6
    EXPECT_EQ(ScreenRowText(5), "");
    EXPECT_EQ(ScreenRowText(6), "xyz");
    MoveCursor(7, 1);
    WriteText(ScreenOut, std::string(82, 'q'));  // over-long item runs on into row 8
    // The first 80 characters fill row 7 and the remaining two run on into row 8.
    EXPECT_EQ(ScreenRowText(8), "qq");
    EXPECT_EQ(ScreenRowText(3).substr(78), "ab");
}

TEST(ScreenWriter, TabBeyondTheLineStopsAtItsLastColumn) {
    ClearScreen();
    MoveCursor(4, 1);
    WriteText(ScreenOut, "a");
    // The target 81 is held to 80, so the cursor stays in row 4 and the "b" takes the last cell
    // without touching row 5.
    TabTo(ScreenOut, 81);
    EXPECT_EQ(Screen.cursorRow, 4);
    EXPECT_EQ(Screen.cursorColumn, 80);
    WriteText(ScreenOut, "b");
    EXPECT_EQ(ScreenRowText(4), "a" + std::string(78, ' ') + "b");
    EXPECT_EQ(ScreenRowText(5), "");
}

}  // namespace
