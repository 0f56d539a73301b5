// Prompted input: editing keys, the answer rules and "Redo from start".
#include "ui/prompt_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "platform/platform.h"
#include "ui/screen.h"

namespace {

using namespace keys;

// Each test scripts its whole input first and only then calls the prompt, which takes its keys
// from `Platform.scriptKeys`; the Enter that ends an answer must therefore be queued before the
// call. The tests then compare the returned value with the rows left on the screen. Screen and key
// queue are global, so `SetUp` empties both, and a test places the cursor itself where the
// prompt's position matters.
class Prompt : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearScreen();
        Platform.scripted = true;
        Platform.scriptKeys.clear();
    }
    // Queues one key per character, since a key is a string of its own; named keys such as Enter
    // go through `Press`.
    void Typed(std::string_view text) {
        for (char ch : text)
            Platform.scriptKeys.emplace_back(1, ch);
    }
    void Press(const std::string& key) { Platform.scriptKeys.push_back(key); }
};

TEST_F(Prompt, TextAnswerRules) {
    struct Case {
        const char* line;
        bool valid;
        const char* answer;
    };
    // Blanks around an unquoted answer are dropped, while quotes keep blanks and commas. Text
    // after the closing quote, or a bare comma, refuses the line; a quote left open is accepted.
    const Case cases[] = {
        {"  Smith  ", true, "Smith"},
        {"", true, ""},
        {"\" two  blanks \"", true, " two  blanks "},
        {"\"a,b\"  ", true, "a,b"},
        {"\"a\"b", false, ""},
        {"a,b", false, ""},
        {"\" \"", true, " "},
        {"\"open", true, "open"},
    };
    for (const Case& c : cases) {
        std::string answer;
        EXPECT_EQ(ParseTextAnswer(c.line, &answer), c.valid) << c.line;
        if (c.valid) {
            EXPECT_EQ(answer, c.answer) << c.line;
        }
    }
}

TEST_F(Prompt, BackspaceAndEscEditTheLine) {
    MoveCursor(5, 7);
    Typed("abx");
    Press(Backspace);
    Typed("c");
    Press(Esc);  // erases "abc" on screen and in the answer
    Typed("Jones");
    Press(Enter);
    EXPECT_EQ(PromptText("Name", Mark::Question), "Jones");
    EXPECT_EQ(ScreenRowText(5), "      Name? Jones");
    EXPECT_EQ(Screen.cursorRow, 6);
    EXPECT_EQ(Screen.cursorColumn, 1);
}

TEST_F(Prompt, SameRowKeepsTheCursorAfterTheAnswer) {
    MoveCursor(7, 1);
    Typed("p");
    Press(Enter);
    EXPECT_EQ(PromptText("Enter choice", Mark::Question, After::SameRow), "p");
    EXPECT_EQ(Screen.cursorRow, 7);
    // "Enter choice" and "? " fill columns 1 to 14, so "p" lands in column 15 and the cursor rests
    // in 16.
    EXPECT_EQ(Screen.cursorColumn, 16);
}

TEST_F(Prompt, ExtendedKeysDoNothingAtAPrompt) {
    MoveCursor(3, 1);
    Press(PgDn);
    Typed("7");
    Press(Enter);
    EXPECT_EQ(PromptLine("  Key: "), "7");
}

TEST_F(Prompt, WholeLineKeepsBlanksAndCommas) {
    MoveCursor(5, 7);
    Typed(" a, b ");
    Press(Enter);
    EXPECT_EQ(PromptLine("         Key Name: "), " a, b ");
    // Six blanks left of column 7 and the prompt's own nine make 15; the answer's trailing blank
    // does not show in the row text.
    EXPECT_EQ(ScreenRowText(5), std::string(15, ' ') + "Key Name:  a, b");
}

TEST_F(Prompt, RefusedAnswersAreAskedAgainBelow) {
    MoveCursor(10, 7);
    Typed("a,b");
    Press(Enter);
    Typed("ok");
    Press(Enter);
    EXPECT_EQ(PromptText("Group", Mark::Question), "ok");
    EXPECT_EQ(ScreenRowText(10), "      Group? a,b");
    EXPECT_EQ(ScreenRowText(11), "Redo from start");
    // The second asking starts at column 1, not at the original column 7.
    EXPECT_EQ(ScreenRowText(12), "Group? ok");
}

TEST_F(Prompt, NumberAnswersThatDoNotFitAreRefused) {
    struct Case {
        std::vector<std::string> answers;  // refused ones first, the accepted one last
        int value;
    };
    // Whole numbers must fit -32768 to 32767. Halves go to the even neighbour, so 2.5 gives 2 but
    // 3.5 gives 4, and an empty answer counts as 0.
    const std::vector<Case> cases = {
        {{"abc", "12x", "32768", "-32769", "1e9", "85"}, 85},
        {{"2.5"}, 2},
        {{"3.5"}, 4},
        {{"-32768"}, -32768},
        {{""}, 0},
    };
    for (const Case& c : cases) {
        ClearScreen();
        MoveCursor(4, 2);
        for (const std::string& answer : c.answers) {
            Typed(answer);
            Press(Enter);
        }
        EXPECT_EQ(PromptInteger(":", Mark::None), c.value);
        int redo = 0;
        for (int row = 1; row <= 25; ++row)
            redo += ScreenRowText(row) == "Redo from start";
        // Each refusal leaves one "Redo from start" row: six answers, the last accepted, give
        // five.
        EXPECT_EQ(redo, static_cast<int>(c.answers.size()) - 1);
    }
}

TEST_F(Prompt, SingleAnswersMustBeFinite) {
    MoveCursor(4, 2);
    // 1e39 and -1e40 are well-formed numbers but lie beyond the range of a float, about 3.4e38.
    for (const char* answer : {"1e39", "-1e40", "x", "70.5"}) {
        Typed(answer);
        Press(Enter);
    }
    EXPECT_EQ(PromptSingle("CR:", Mark::None), 70.5f);
}

TEST_F(Prompt, RedoNeverRunsPastRowTwentyThree) {
    MoveCursor(22, 7);
    for (int i = 0; i < 5; ++i) {
        Typed("x");
        Press(Enter);
    }
    Typed("4");
    Press(Enter);
    // The keys are only queued so far, so the count starts just before the prompt reads them.
    Platform.bellCount = 0;
    EXPECT_EQ(PromptInteger("Date:", Mark::None), 4);
    EXPECT_EQ(ScreenRowText(24), "");
    EXPECT_EQ(ScreenRowText(25), "");
    EXPECT_EQ(Platform.bellCount, 5);  // each refusal asked again in place is heard
    EXPECT_EQ(ScreenRowText(22), "      Date:4");
}

TEST_F(Prompt, TypingStopsAtTheEndOfRowTwentyThree) {
    MoveCursor(23, 70);
    Typed(std::string(20, 'z'));
    Press(Enter);
    const std::string answer = PromptLine("");
    // Columns 70 to 80 hold 11 characters; the other nine are dropped, and Enter still ends the
    // line.
    EXPECT_EQ(answer, std::string(11, 'z'));
    EXPECT_EQ(ScreenRowText(24), "");
}

}  // namespace
