// The correct-score-data screen: the title screen, the menu, the four correction items with
// their skipping and refusals, and S that recomputes the handicap and writes the golfer once.
// Run on its own and from the browse screen.
#include "screens/correct_scores.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "handicap/show_record.h"
#include "harness.h"
#include "platform/platform.h"
#include "store/golfer_record.h"
#include "store/key_index.h"
#include "store/score_history.h"
#include "ui/screen.h"

namespace {

using namespace keys;

// Rounds 1 to 5, every value different, so a value landing in the wrong place shows.
std::vector<TestRound> FiveRounds() {
    return {{101, 90, 70.5f, 113},
            {102, 92, 71.0f, 120},
            {103, 88, 69.5f, 125},
            {104, 95, 72.0f, 130},
            {105, 91, 70.0f, 118}};
}

// SMITH is record 1; JONES stands after it in the file and must never change.
std::vector<GolferRecord> Club() {
    GolferRecord smith = MakeGolfer("SMITH", "Smith", "John", "01/01/24", FiveRounds());
    smith.Handicap = 1.5f;  // not what the rounds give
    return {smith, MakeGolfer("JONES", "Jones", "Jim", "03/03/24", FiveRounds())};
}

// The record as readable text, so a failure shows which value differs.
std::string Describe(const GolferRecord& record) {
    std::string text = FieldText(record.KeyName) + "|" + FieldText(record.TotalScores) + "|" +
                       std::to_string(record.Handicap) + "|" + FieldText(record.Mark) + "\n";
    for (int k = 1; k <= RoundsPerRecord; ++k) {
        const RoundEntry& round = Round(record, k);
        char line[96];
        std::snprintf(line, sizeof line, "%2d: %d %d %.9g %.9g\n", k, round.RoundDate, round.Score,
                      static_cast<double>(round.CourseRating), static_cast<double>(round.Slope));
        text += line;
    }
    return text;
}

std::string CenteredRow(std::string_view text) {
    const std::size_t left = (80 - text.size()) / 2;
    return std::string(left, ' ') + std::string(text) + std::string(80 - left - text.size(), ' ');
}

// Runs the screen on SMITH, drawn as the browse screen draws it; true when it returned before
// the keys ran out. ScoreHistory starts out holding another golfer's rounds, as it may.
bool RunCorrect(Session& s) {
    bool returned = false;
    s.RunScreen("SMITH", [&] {
        ClearScreen();
        ShowRecord(RecordBuffer);
        for (std::size_t slot = 1; slot <= 20; ++slot)
            ScoreHistory.scores[slot] = 150;
        CorrectScores(RecordBuffer);
        returned = true;
    });
    return returned;
}

// One correction item: the round answer, then (when it is not empty) the value answer.
Session& Item(Session& s, std::string_view round, std::string_view value = "") {
    s.TypeLine(round);
    if (!round.empty())
        s.TypeLine(value);
    return s;
}

// Enter at the title screen, a key for a correction pass, and the four items.
Session& Pass(Session& s, std::string_view dateRound, std::string_view date,
              std::string_view scoreRound, std::string_view score, std::string_view ratingRound,
              std::string_view rating, std::string_view slopeRound, std::string_view slope) {
    s.Key("X");
    Item(s, dateRound, date);
    Item(s, scoreRound, score);
    Item(s, ratingRound, rating);
    return Item(s, slopeRound, slope);
}

Session& SkipAll(Session& s) {
    return Pass(s, "", "", "", "", "", "", "", "");
}

TEST(CorrectScoresScreen, TitleScreenThenTheFramedMenu) {
    Session s;
    s.WriteGolfers(Club());
    EXPECT_FALSE(RunCorrect(s));
    ExpectScreen(s, R"(

     03/07/24          C O R R E C T   S C O R E  D A T A          09:05:03

                        Press <Enter> to correct records
                       Press <Esc> to return to Main Menu
)");

    s.Key(Enter);
    RunCorrect(s);
    ExpectScreen(s, R"(
╔══════════════╦════════════════════════════════════════════════╦══════════════╗
║    03/07/24  ║       C O R R E C T   S C O R E  D A T A       ║  09:05:03    ║
╠══════════════╩════════════════════════════════════════════════╩══════════════╣
║                                                                              ║
║     (1) Key Name: SMITH              (2) Start Date: 01/01/24                ║
║     (3) Last Name: Smith             (4) First Name: John                    ║
║     (5) Total Scores:  5             (6) Current handicap is:   1.5          ║
║     (7) Handicap is based on 1 lowest scores.                                ║
║     * * D = Date - S = Score - C = Course Rating - R = Slope Rating * *      ║
║D 1: 101   S 1: 90 C 1: 70.5 R 1: 113 D11: 0     S11: 0   C11: 0     R11: 0   ║
║D 2: 102   S 2: 92 C 2: 71   R 2: 120 D12: 0     S12: 0   C12: 0     R12: 0   ║
║D 3: 103   S 3: 88 C 3: 69.5 R 3: 125 D13: 0     S13: 0   C13: 0     R13: 0   ║
║D 4: 104   S 4: 95 C 4: 72   R 4: 130 D14: 0     S14: 0   C14: 0     R14: 0   ║
║D 5: 105   S 5: 91 C 5: 70   R 5: 118 D15: 0     S15: 0   C15: 0     R15: 0   ║
║D 6: 0     S 6: 0  C 6: 0    R 6: 0   D16: 0     S16: 0   C16: 0     R16: 0   ║
║D 7: 0     S 7: 0  C 7: 0    R 7: 0   D17: 0     S17: 0   C17: 0     R17: 0   ║
║D 8: 0     S 8: 0  C 8: 0    R 8: 0   D18: 0     S18: 0   C18: 0     R18: 0   ║
║D 9: 0     S 9: 0  C 9: 0    R 9: 0   D19: 0     S19: 0   C19: 0     R19: 0   ║
║D10: 0     S10: 0  C10: 0    R10: 0   D20: 0     S20: 0   C20: 0     R20: 0   ║
╚══════════════════════════════════════════════════════════════════════════════╝
      Press <S> to save this record as shown and display new handicap
      Press <Esc> to quit without saving changes.
      Press any other key to make correction (s)
)");
}

TEST(CorrectScoresScreen, EachItemAsksForTheRoundOnRow21AndTheValueOnRow22) {
    const std::string prompts[4][2] = {
        {"Enter number of Score date to be corrected: ", "Corrected Score Date is:"},
        {"Enter number of Score to be corrected: ", "Corrected Score is:"},
        {"Enter number of the course rating to be corrected:", "Corrected Course Rating is:"},
        {"Enter number of the slope value to be corrected:", "Corrected Slope Value is:"}};
    for (int item = 0; item < 4; ++item) {
        Session s;
        s.WriteGolfers(Club());
        s.Keys({Enter, "X"});
        for (int skipped = 0; skipped < item; ++skipped)
            s.TypeLine("");
        RunCorrect(s);
        EXPECT_EQ(s.Row(21).substr(0, 9), std::string(9, ' ')) << item << "\n" << s.Dump();
        EXPECT_EQ(s.At(21, 10, prompts[item][0] + "? "), prompts[item][0] + "? ") << item;
        EXPECT_EQ(s.CursorRow(), 21);
        EXPECT_EQ(s.CursorColumn(), 12 + static_cast<int>(prompts[item][0].size()));

        s.Keys({Enter, "X"});
        for (int skipped = 0; skipped < item; ++skipped)
            s.TypeLine("");
        s.TypeLine("4");
        RunCorrect(s);
        EXPECT_EQ(s.At(22, 10, prompts[item][1] + "? "), prompts[item][1] + "? ") << item << "\n"
                                                                                  << s.Dump();
        EXPECT_EQ(s.CursorRow(), 22);
        EXPECT_EQ(s.CursorColumn(), 12 + static_cast<int>(prompts[item][1].size()));
    }
}

// After an item, rows 21 to 23 are blanked from column 10 to column 76 only: what lies left
// or right of that stays until the menu clears the rows.
TEST(CorrectScoresScreen, AfterEachItemRows21To23AreBlankedFromColumn10For67Columns) {
    const std::string scorePrompt = "Enter number of Score to be corrected: ? ";
    {
        // The round answer runs on to column 80; the value prompt and answer are on row 22.
        Session s;
        s.WriteGolfers(Club());
        s.Keys({Enter, "X"});
        Item(s, "3" + std::string(20, ' ') + "wxyz", "201");
        RunCorrect(s);
        EXPECT_EQ(s.Row(21), std::string(9, ' ') + scorePrompt + std::string(26, ' ') + "wxyz")
            << s.Dump();
        EXPECT_EQ(s.Text(22), "");
        EXPECT_EQ(s.Text(23), "");
    }
    {
        // A refused round answer leaves "Redo from start" on row 22 and the prompt asked anew
        // at column 1 of row 23; their first nine columns stay.
        Session s;
        s.WriteGolfers(Club());
        s.Keys({Enter, "X"}).TypeLine("1,2");
        Item(s, "3", "201");
        RunCorrect(s);
        EXPECT_EQ(s.Text(21), std::string(9, ' ') + scorePrompt.substr(0, 40)) << s.Dump();
        EXPECT_EQ(s.Text(22), "Redo from");
        EXPECT_EQ(s.Text(23), "Enter num");
    }
}

// A pass ends with the whole screen cleared, so the menu after it draws the frame, the title
// and the record anew.
TEST(CorrectScoresScreen, TheMenuAfterAPassRedrawsFrameTitleAndRecord) {
    Session s;
    s.WriteGolfers(Club());
    s.Key(Enter);
    RunCorrect(s);
    const std::string firstMenu = s.ScreenText();
    SkipAll(s.Key(Enter));
    RunCorrect(s);
    EXPECT_EQ(s.ScreenText(), firstMenu);
}

TEST(CorrectScoresSave, EnterThenSSavesTheHandicapOfTheGolfersOwnRoundsAndWaitsForAKey) {
    Session s;
    std::vector<GolferRecord> club = Club();
    club[0] = MakeGolfer("SMITH", "Smith", "John", "01/01/24",
                         {{1, 90, 70.5f, 113},
                          {2, 92, 70.5f, 113},
                          {3, 88, 70.5f, 113},
                          {4, 95, 70.5f, 113},
                          {5, 91, 70.5f, 113}});
    s.WriteGolfers(club);
    const std::string jones = s.FileBytes("Scores.Ran").substr(301);
    s.Keys({Enter, "S"});
    EXPECT_FALSE(RunCorrect(s));  // waiting for the key after S
    const GolferRecord saved = s.Golfers()[0];
    EXPECT_EQ(saved.Handicap, 16.8f);  // 17.5 x 0.96 as a 32-bit float
    GolferRecord expected = club[0];
    expected.Handicap = 16.8f;
    EXPECT_EQ(Describe(saved), Describe(expected));
    EXPECT_EQ(s.FileBytes("Scores.Ran").substr(301), jones);
    // The record with its new handicap stays on screen, with nothing below it.
    EXPECT_EQ(s.At(7, 66, "16.8"), "16.8") << s.Dump();
    EXPECT_EQ(s.Row(4).substr(1, 78), std::string(78, ' '));
    for (int row = 21; row <= 23; ++row)
        EXPECT_EQ(s.Text(row), "") << row;

    s.Keys({Enter, "S", Any});
    EXPECT_FALSE(RunCorrect(s));
    EXPECT_EQ(s.Row(4).substr(1, 78), CenteredRow("Press <Enter> to correct records").substr(1, 78))
        << s.Dump();
}

TEST(CorrectScoresPass, SkippedItemsLeaveTheRoundsAsTheyWere) {
    struct Case {
        const char* what;
        std::vector<std::string> answers;  // typed lines after the key that starts the pass
    };
    const Case cases[] = {
        {"every round answer empty", {"", "", "", ""}},
        {"every value answer empty", {"3", "", "1", "", "5", "", "20", ""}},
    };
    for (const Case& c : cases) {
        Session s;
        s.WriteGolfers(Club());
        s.Keys({Enter, "X"});
        for (const std::string& answer : c.answers)
            s.TypeLine(answer);
        EXPECT_FALSE(RunCorrect(s));
        EXPECT_EQ(Describe(RecordBuffer), Describe(Club()[0])) << c.what;
        EXPECT_EQ(s.Text(21),
                  "      Press <S> to save this record as shown and display new handicap")
            << c.what << "\n"
            << s.Dump();
        EXPECT_EQ(s.At(12, 13, "S 3: 88 "), "S 3: 88 ") << c.what;
    }
}

TEST(CorrectScoresPass, EachItemChangesOnlyItsValueOfTheRoundAddressed) {
    struct Case {
        int item;  // 0 date, 1 score, 2 course rating, 3 slope value
        std::string round;
        std::string value;
        int k;
        RoundEntry corrected;  // round k afterwards
    };
    const Case cases[] = {
        {1, "3", "85", 3, {103, 85, 69.5f, 125}},
        {0, "1", "999", 1, {999, 90, 70.5f, 113}},
        {0, "2", "12.5", 2, {12, 92, 71.0f, 120}},
        {1, "5", "85.5", 5, {105, 86, 70.0f, 118}},
        {1, "4", "  77 strokes", 4, {104, 77, 72.0f, 130}},
        {1, "4", "par", 4, {104, 0, 72.0f, 130}},
        {2, "2", "68.2", 2, {102, 92, 68.2f, 120}},
        {3, "5", "1e2", 5, {105, 91, 70.0f, 100}},
        {1, "2.5", "80", 2, {102, 80, 71.0f, 120}},  // halves go to the even round
        {1, "3.5", "80", 4, {104, 80, 72.0f, 130}},
        {1, "  4th", "80", 4, {104, 80, 72.0f, 130}},
        {2, "1e1", "66", 10, {0, 0, 66.0f, 0}},  // an empty round can be corrected too
        {3, "20.5", "140", 20, {0, 0, 0.0f, 140}},
    };
    for (const Case& c : cases) {
        Session s;
        s.WriteGolfers(Club());
        s.Keys({Enter, "X"});
        for (int item = 0; item < 4; ++item) {
            if (item == c.item) {
                Item(s, c.round, c.value);
            } else {
                s.TypeLine("");
            }
        }
        s.Key("S");
        RunCorrect(s);
        GolferRecord expected = Club()[0];
        Round(expected, c.k) = c.corrected;
        GolferRecord saved = s.Golfers()[0];
        saved.Handicap = expected.Handicap;  // S recomputed it; the rounds are the point here
        EXPECT_EQ(Describe(saved), Describe(expected)) << c.round << " " << c.value;
        EXPECT_EQ(Describe(s.Golfers()[1]), Describe(Club()[1]));
    }
}

TEST(CorrectScoresPass, AllFourItemsInOnePassAndCorrectionsOverSeveralPasses) {
    Session s;
    s.WriteGolfers(Club());
    s.Key(Enter);
    Pass(s, "1", "201", "1", "81", "1", "69", "1", "121");
    Pass(s, "2", "202", "", "", "", "", "5", "115");
    s.Key("S");
    RunCorrect(s);
    GolferRecord expected = Club()[0];
    Round(expected, 1) = {201, 81, 69.0f, 121};
    Round(expected, 2).RoundDate = 202;
    Round(expected, 5).Slope = 115;
    GolferRecord saved = s.Golfers()[0];
    saved.Handicap = expected.Handicap;
    EXPECT_EQ(Describe(saved), Describe(expected));
}

TEST(CorrectScoresRefusal, RoundNumbersOutsideOneToTwentyAreAskedAgainWithAMessage) {
    for (const std::string answer :
         {"word", "0", "21", "-5", "99999", "1e9", "1e999", "20.6", "0.5", "-0"}) {
        Session s;
        s.WriteGolfers(Club());
        s.Keys({Enter, "X"}).TypeLine("").TypeLine(answer);
        EXPECT_FALSE(RunCorrect(s));
        const std::string prompt = "Enter number of Score to be corrected: ? ";
        EXPECT_EQ(s.Text(21), std::string(9, ' ') + prompt.substr(0, prompt.size() - 1))
            << answer << "\n"
            << s.Dump();
        EXPECT_EQ(s.Text(22), "") << answer;
        EXPECT_EQ(s.Text(23), "         You must enter a number between 1 and 20") << answer;
        EXPECT_EQ(Platform.bellCount, 1) << answer;
        EXPECT_EQ(s.CursorRow(), 21);
        EXPECT_EQ(s.CursorColumn(), 10 + static_cast<int>(prompt.size()));

        // Refused again, then a good round: the value goes there, and nothing goes anywhere else.
        s.Keys({Enter, "X"}).TypeLine("").TypeLine(answer).TypeLine(answer).TypeLine("3");
        s.TypeLine("85").TypeLine("").TypeLine("");
        EXPECT_FALSE(RunCorrect(s));
        GolferRecord expected = Club()[0];
        Round(expected, 3).Score = 85;
        EXPECT_EQ(Describe(RecordBuffer), Describe(expected)) << answer;
        EXPECT_EQ(ScoreHistory.dates[0], 0);
        EXPECT_EQ(ScoreHistory.scores[0], 0);
        EXPECT_EQ(ScoreHistory.courseRatings[0], 0.0f);
        EXPECT_EQ(ScoreHistory.slopes[0], 0.0f);
        EXPECT_EQ(Platform.bellCount, 2);
        EXPECT_EQ(s.Text(23), "      Press any other key to make correction (s)") << s.Dump();
    }
}

TEST(CorrectScoresRefusal, ValuesTheRoundCannotHoldAreAskedAgainAndNeverWrapped) {
    struct Case {
        int item;
        std::string value;
    };
    const Case cases[] = {
        {0, "32768"},  {0, "-32769"}, {0, "240312"},  {0, "1e9"},   {1, "32767.5"}, {1, "1e999"},
        {1, "-99999"}, {2, "1e39"},   {2, "-3.5e38"}, {3, "1e999"}, {3, "5e38"},
    };
    for (const Case& c : cases) {
        Session s;
        s.WriteGolfers(Club());
        s.Keys({Enter, "X"});
        for (int item = 0; item < c.item; ++item)
            s.TypeLine("");
        Item(s, "3", c.value);
        EXPECT_FALSE(RunCorrect(s));
        EXPECT_EQ(s.Text(23), "         Redo from start") << c.value << "\n" << s.Dump();
        EXPECT_EQ(s.CursorRow(), 22) << c.value;
        EXPECT_EQ(s.Row(22).substr(0, 9), std::string(9, ' '));
        EXPECT_EQ(Describe(RecordBuffer), Describe(Club()[0])) << c.value;

        s.Keys({Enter, "X"});
        for (int item = 0; item < c.item; ++item)
            s.TypeLine("");
        Item(s, "3", c.value).TypeLine("7");
        for (int item = c.item + 1; item < 4; ++item)
            s.TypeLine("");
        EXPECT_FALSE(RunCorrect(s));
        GolferRecord expected = Club()[0];
        RoundEntry& round = Round(expected, 3);
        if (c.item == 0)
            round.RoundDate = 7;
        if (c.item == 1)
            round.Score = 7;
        if (c.item == 2)
            round.CourseRating = 7;
        if (c.item == 3)
            round.Slope = 7;
        EXPECT_EQ(Describe(RecordBuffer), Describe(expected)) << c.value;
    }
}

TEST(CorrectScoresRefusal, ValuesAtTheEdgeOfTheRangeAreStored) {
    Session s;
    s.WriteGolfers(Club());
    s.Key(Enter);
    Pass(s, "1", "32767", "1", "-32768.5", "1", "3.4e38", "1", "-1e-50");
    Pass(s, "2", "-32768", "2", "32766.5", "", "", "", "");
    RunCorrect(s);
    const RoundEntry& first = Round(RecordBuffer, 1);
    EXPECT_EQ(first.RoundDate, 32767);
    EXPECT_EQ(first.Score, -32768);
    EXPECT_EQ(first.CourseRating, 3.4e38f);
    EXPECT_EQ(first.Slope, 0.0f);
    EXPECT_EQ(Round(RecordBuffer, 2).RoundDate, -32768);
    EXPECT_EQ(Round(RecordBuffer, 2).Score, 32766);
}

TEST(CorrectScoresCount, PassKeepsTheCountAsReadAndSCapsItAtTwenty) {
    std::vector<TestRound> rounds;
    for (int k = 1; k <= 25; ++k)
        rounds.push_back({k, 80 + k % 7, 70.0f, 113});
    const GolferRecord smith = MakeGolfer("SMITH", "Smith", "John", "01/01/24", rounds);
    ASSERT_EQ(FieldText(smith.TotalScores), " 25");
    {
        // A pass alone: the count is written back as read, and the file is untouched.
        Session s;
        s.WriteGolfers({smith});
        const std::string before = s.FileBytes("Scores.Ran");
        SkipAll(s.Key(Enter)).Keys({Esc, Esc});
        EXPECT_TRUE(RunCorrect(s));
        EXPECT_EQ(FieldText(RecordBuffer.TotalScores), " 25");
        EXPECT_EQ(s.FileBytes("Scores.Ran"), before);
    }
    {
        Session s;
        s.WriteGolfers({smith});
        SkipAll(s.Key(Enter));
        RunCorrect(s);
        EXPECT_EQ(s.At(7, 7, "(5) Total Scores:  25"), "(5) Total Scores:  25") << s.Dump();
    }
    {
        // The count is written back in the count form, whatever text it was read from.
        struct Case {
            std::string stored;
            std::string rewritten;
        };
        const Case cases[] = {{"25 ", " 25"}, {"7x ", " 7 "}, {"abc", " 0 "}, {"  4", " 4 "}};
        for (const Case& c : cases) {
            Session s;
            GolferRecord odd = smith;
            SetField(odd.TotalScores, c.stored);
            s.WriteGolfers({odd});
            SkipAll(s.Key(Enter));
            RunCorrect(s);
            EXPECT_EQ(FieldText(RecordBuffer.TotalScores), c.rewritten) << c.stored;
        }
    }
    for (bool afterPass : {false, true}) {
        Session s;
        s.WriteGolfers({smith});
        s.Key(Enter);
        if (afterPass)
            SkipAll(s);
        s.Key("S");
        RunCorrect(s);
        EXPECT_EQ(FieldText(s.Golfers()[0].TotalScores), " 20") << afterPass;
        EXPECT_EQ(s.At(8, 7, "(7) Handicap is based on 10 "), "(7) Handicap is based on 10 ");
    }
}

TEST(CorrectScoresLeave, EscKeepsCorrectionsInMemoryUntilTheBrowseScreen) {
    Session s;
    s.WriteGolfers(Club());
    const std::string before = s.FileBytes("Scores.Ran");
    // Esc at the menu: the title screen; Enter there shows the correction again.
    s.Key(Enter);
    Pass(s, "", "", "3", "85", "", "", "", "").Keys({Esc, Enter});
    EXPECT_FALSE(RunCorrect(s));
    EXPECT_EQ(s.At(12, 13, "S 3: 85 "), "S 3: 85 ") << s.Dump();
    EXPECT_EQ(s.FileBytes("Scores.Ran"), before);

    // S after that still saves it.
    s.Key(Enter);
    Pass(s, "", "", "3", "85", "", "", "", "").Keys({Esc, Enter, "S"});
    RunCorrect(s);
    EXPECT_EQ(Round(s.Golfers()[0], 3).Score, 85);

    // Esc at the title screen leaves for the browse screen with nothing written.
    Session t;
    t.WriteGolfers(Club());
    const std::string untouched = t.FileBytes("Scores.Ran");
    t.Key(Enter);
    Pass(t, "", "", "3", "70", "", "", "", "").Keys({Esc, Esc});
    EXPECT_TRUE(RunCorrect(t));
    EXPECT_EQ(t.FileBytes("Scores.Ran"), untouched);
}

// From the browse screen: C on the golfer shown; the browse then shows what the file holds.
TEST(CorrectScoresFromBrowse, BrowseShowsTheSavedCorrectionAndForgetsAnUnsavedOne) {
    Session s;
    s.WriteGolfers(Club());
    s.Keys({Any, "5", Enter}).TypeLine("smi").Keys({"C", Enter});
    Pass(s, "", "", "3", "85", "", "", "", "").Keys({"S", Any, Esc});
    s.Run();
    EXPECT_EQ(s.At(12, 13, "S 3: 85 "), "S 3: 85 ") << s.Dump();
    EXPECT_EQ(s.Text(23).find("Press <R> to revise a Record"), 11u) << s.Dump();
    const float handicap = s.Golfers()[0].Handicap;
    EXPECT_NE(handicap, 1.5f);

    s.Keys({Any, "5", Enter}).TypeLine("smi").Keys({"C", Enter});
    Pass(s, "", "", "3", "70", "", "", "", "").Keys({Esc, Esc});
    s.Run();
    EXPECT_EQ(s.At(12, 13, "S 3: 85 "), "S 3: 85 ") << s.Dump();
    EXPECT_EQ(s.Golfers()[0].Handicap, handicap);
}

}  // namespace
