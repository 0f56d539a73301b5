// The screen toolkit against exact screen rows.
#include "ui/screen_toolkit.h"

#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "platform/platform.h"
#include "ui/line_writer.h"
#include "ui/questions.h"
#include "ui/screen.h"

namespace {

using namespace keys;

// Runs a toolkit routine on a cleared screen with the given keys waiting.
class Toolkit : public ::testing::Test {
  protected:
    // Screen and Platform are globals, so the rows, waiting keys and sound counts of one test
    // would otherwise carry over into the next. The counts have to start at 0 because tests
    // compare them with exact totals.
    void SetUp() override {
        ClearScreen();
        Platform.scripted = true;
        Platform.scriptKeys.clear();
        Platform.bellCount = 0;
        Platform.toneCount = 0;
    }
    // Replaces whatever keys were still waiting instead of adding to them. Each string is one key
    // press, even for keys such as PgDn, and presses are taken from the front.
    void Press(std::initializer_list<std::string> keys) {
        Platform.scriptKeys.assign(keys.begin(), keys.end());
    }
    // Gives UTF-8 without trailing blanks, so a blank row compares equal to "". A box character
    // takes three bytes here but one in ScreenRowBytes, where offset n is simply column n + 1.
    static std::string Row(int row) { return Utf8(ScreenRowText(row)); }
};

TEST_F(Toolkit, CenterTextLeavesTheOddBlankOnTheRight) {
    struct Case {
        std::string text;
        int column;
    };
    // The start column works out as (80 - length) / 2 + 1, rounded down. The 27-character text
    // leaves 53 blanks, 26 on the left and 27 on the right, so it starts at column 27, as does the
    // 28-character one.
    const Case cases[] = {{" Press any key to continue ", 27},
                          {"Press any key to continue...", 27},
                          {std::string(80, 'x'), 1},
                          {" You must enter a number between 1 and 20 ", 20}};
    for (const Case& c : cases) {
        ClearScreen();
        CenterText(5, c.text);
        // The search finds the first visible character, so a text with a leading blank shows up
        // one column later than it starts: 28 for a start at 27.
        EXPECT_EQ(ScreenRowBytes(5).find_first_not_of(' ') + 1,
                  static_cast<std::size_t>(c.column) + (c.text[0] == ' ' ? 1 : 0))
            << c.text;
        EXPECT_EQ(Screen.cursorRow, 6);
        EXPECT_EQ(Screen.cursorColumn, 1);
    }
    ClearScreen();
    CenterText(7, "");
    EXPECT_EQ(Screen.cursorRow, 8);  // the cursor went to column 41 of row 7, then the line ended
}

TEST_F(Toolkit, ClearWorkAreaLeavesTheFrame) {
    DrawScreenFrame();
    // Fills the side columns and the rows below the frame too. The second DrawScreenFrame puts the
    // border back, leaving x only where ClearWorkArea has to erase it.
    for (int row = 4; row <= 23; ++row)
        WriteAt(row, 1, std::string(80, 'x'));
    DrawScreenFrame();
    ClearWorkArea();
    EXPECT_EQ(Row(1),
              "╔══════════════╦════════════════════════════════════════════════╦══════════════╗");
    EXPECT_EQ(Row(2),
              "║              ║                                                ║              ║");
    EXPECT_EQ(Row(3),
              "╠══════════════╩════════════════════════════════════════════════╩══════════════╣");
    for (int row = 4; row <= 19; ++row) {
        EXPECT_EQ(Row(row), "║" + std::string(78, ' ') + "║") << row;
    }
    EXPECT_EQ(
        Row(20), "╚" + [] {
            std::string line;
            for (int i = 0; i < 78; ++i)
                line += "═";
            return line;
        }() + "╝");
    for (int row = 21; row <= 23; ++row)
        EXPECT_EQ(Row(row), "") << row;
}

TEST_F(Toolkit, ClearRegionWithFirstRowAfterLastWritesNothing) {
    WriteAt(5, 1, "keep");
    ClearRegion(6, 5, 1, 80);
    EXPECT_EQ(Row(5), "keep");
}

TEST_F(Toolkit, DrawBoxOutlinesAndLeavesTheInside) {
    WriteAt(8, 26, "inside");
    DrawBox(7, 25, 9, 55);
    EXPECT_EQ(
        Row(7), std::string(24, ' ') + "┌" + [] {
            std::string line;
            for (int i = 0; i < 29; ++i)
                line += "─";
            return line;
        }() + "┐");
    // Columns 25 to 55 leave 29 between the sides: the 6 letters written beforehand and 23 blanks.
    EXPECT_EQ(Row(8), std::string(24, ' ') + "│inside" + std::string(23, ' ') + "│");
}

TEST_F(Toolkit, CornersComeFirstBottomAfterTop) {
    // With top and bottom on one row the bottom corners, drawn after the top ones, are what
    // stays; the line between them is drawn last.
    DrawBox(5, 10, 5, 20);
    EXPECT_EQ(Row(5), std::string(9, ' ') + "└─────────┘");
    DrawDoubleBox(6, 10, 6, 20);
    EXPECT_EQ(Row(6), std::string(9, ' ') + "╚═════════╝");
    // Corners in one column leave no room for a line, and drawing them is no failure.
    DrawBox(8, 30, 10, 30);
    // The right corner is drawn after the left one in the same column, so it is the one that
    // remains, at the top and at the bottom.
    EXPECT_EQ(Row(8), std::string(29, ' ') + "┐");
    EXPECT_EQ(Row(9), std::string(29, ' ') + "│");
    EXPECT_EQ(Row(10), std::string(29, ' ') + "┘");
}

TEST_F(Toolkit, OnlyTheSingleBoxEndsItsBottomLine) {
    struct Case {
        const char* routine;
        void (*draw)();
        int row;
        int column;
    };
    // The cursor shows what was drawn last. DrawBox moves on to the start of the next row, 23 + 1.
    // DrawDoubleBox stops on its right corner, since the line after the corners ends at column 79.
    // The banner stops two rows and two columns beyond the corner it was given.
    const Case cases[] = {
        {"DrawBox", [] { DrawBox(21, 10, 23, 71); }, 24, 1},
        {"DrawDoubleBox", [] { DrawDoubleBox(1, 1, 20, 80); }, 20, 80},
        {"DrawBanner", [] { DrawBanner(10, 20, 14, 61); }, 16, 63},  // the full-block ring
    };
    for (const Case& c : cases) {
        ClearScreen();
        c.draw();
        EXPECT_EQ(Screen.cursorRow, c.row) << c.routine;
        EXPECT_EQ(Screen.cursorColumn, c.column) << c.routine;
    }
}

TEST_F(Toolkit, MessageBoxShortTextKeepsTheBoxAndEndsCleared) {
    Press({Any});
    // The box is drawn, then the key clears it again; stop before the key to see the box.
    Platform.scriptKeys.clear();
    // With no keys waiting, the wait for a key throws ScriptEnded before the box is cleared, which
    // leaves it on screen for the checks.
    try {
        MessageBox("That Key Name was not Found");
    } catch (const ScriptEnded&) {
    }
    EXPECT_EQ(Platform.toneCount, 1);
    // The 9 blanks are one byte each and the corner is three in UTF-8, hence 9 + 3.
    EXPECT_EQ(Row(21).substr(0, 9 + 3), std::string(9, ' ') + "┌");
    const std::string row22 = ScreenRowBytes(22);
    EXPECT_EQ(row22[9], '\xb3');
    EXPECT_EQ(row22[70], '\xb3');
    EXPECT_EQ(row22.substr(26, 27), "That Key Name was not Found");
    const std::string row23 = ScreenRowBytes(23);
    // The prompt is written over the bottom border, so the line is still visible at offset 25,
    // just left of it.
    EXPECT_EQ(row23.substr(26, 27), " Press any key to continue ");
    EXPECT_EQ(row23[9], '\xc0');
    EXPECT_EQ(row23[25], '\xc4');
    EXPECT_EQ(row23[70], '\xd9');
    EXPECT_FALSE(Screen.cursorVisible);

    Press({Any});
    MessageBox("That Key Name was not Found");
    for (int row = 21; row <= 23; ++row)
        EXPECT_EQ(Row(row), "") << row;
}

TEST_F(Toolkit, MessageBoxLongTextWritesOverTheSides) {
    Platform.scriptKeys.clear();
    try {
        MessageBox(std::string(64, 'm'));
    } catch (const ScriptEnded&) {
    }
    // 64 characters centre at column 9 and run to column 72, covering the sides at columns 10 and
    // 71.
    EXPECT_EQ(ScreenRowBytes(22).substr(8, 64), std::string(64, 'm'));
}

TEST_F(Toolkit, WaitAnyKeyConsumesAnExtendedKeyWhole) {
    Press({PgDn, "x"});
    WaitAnyKey();
    ASSERT_EQ(Platform.scriptKeys.size(), 1u);
    EXPECT_EQ(Platform.scriptKeys.front(), "x");
}

TEST_F(Toolkit, WaitForEnterOrEscIgnoresEveryOtherKey) {
    Press({"x", PgDn, " ", Enter, Esc});
    // The first call passes over three keys and returns on Enter; the second finds Esc at once.
    EXPECT_TRUE(WaitForEnterOrEsc());
    EXPECT_FALSE(WaitForEnterOrEsc());
    EXPECT_TRUE(Platform.scriptKeys.empty());
}

TEST_F(Toolkit, TheSaveQuestionAsksOnRows21To23AndLeavesThemBlank) {
    for (int row = 21; row <= 23; ++row)
        WriteAt(row, 1, std::string(80, 'x'));  // whatever stood there before the question
    Press({});
    EXPECT_THROW(AskSaveQuestion(7, "Press <S> to save.", "Press any other key to go on."),
                 ScriptEnded);
    // Column 7 means six blanks before the text.
    EXPECT_EQ(Row(21), "      Press <S> to save.");
    EXPECT_EQ(Row(22), "      Press <Esc> to quit without saving changes.");
    EXPECT_EQ(Row(23), "      Press any other key to go on.");
    // The rows still hold the previous question, which the throw left standing, so an empty row 23
    // also shows that old text is erased before the new question is written.
    EXPECT_THROW(AskSaveQuestion(3, "Press <S> to save.", ""), ScriptEnded);
    EXPECT_EQ(Row(23), "") << "no line for the other keys";

    struct Case {
        std::string key;
        SaveChoice choice;
    };
    // S is read upper-cased, as every key is; Esc leaves; anything else goes on.
    for (const Case& c : {Case{"s", SaveChoice::Save}, Case{"S", SaveChoice::Save},
                          Case{Esc, SaveChoice::Quit}, Case{"N", SaveChoice::Other},
                          Case{Enter, SaveChoice::Other}, Case{PgDn, SaveChoice::Other}}) {
        Press({c.key});
        EXPECT_EQ(AskSaveQuestion(7, "Press <S> to save.", "Other keys go on."), c.choice);
        for (int row = 21; row <= 23; ++row)
            EXPECT_EQ(Row(row), "") << row;
    }
}

TEST_F(Toolkit, ScoreCountErrorErasesThePromptForTheNextTry) {
    WriteAt(8, 7, "How many Scores to Enter?: abc");
    Press({Any});
    ScoreCountError();
    EXPECT_EQ(Platform.bellCount, 1);
    EXPECT_EQ(Row(8), "");
    EXPECT_EQ(Row(22), "");
    EXPECT_EQ(Row(23), "");

    WriteAt(8, 7, "How many Scores to Enter?: 0");
    Platform.scriptKeys.clear();
    try {
        ScoreCountError();
    } catch (const ScriptEnded&) {
    }
    // Both lines are 42 wide and start at column 20. The 25-character prompt is padded with 8
    // blanks on the left and 9 on the right to match the message above it.
    EXPECT_EQ(ScreenRowBytes(22).substr(19, 42), " You must enter a number between 1 and 20 ");
    EXPECT_EQ(ScreenRowBytes(23).substr(19, 42), "        Press any key to continue         ");
}

}  // namespace
