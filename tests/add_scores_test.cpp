// Posting rounds for a golfer: the screen called on its own with the golfer loaded as the browse
// screen loads it, and a few scenarios through the main menu and the browse screen's A.
#include "screens/add_scores.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "store/golfer_record.h"
#include "store/key_index.h"
#include "ui/screen.h"

namespace {

using namespace keys;

// One round's answers as typed text, so that values a numeric field would refuse can be given as
// well.
struct TypedRound {
    std::string date, score, rating, slope;
};

// Answers the four prompts in the order the screen asks them. No count comes first, as it does
// when a golfer is added: the screen takes one round at a time and then asks whether to save.
Session& TypeRound(Session& s, const TypedRound& r) {
    return s.TypeLine(r.date).TypeLine(r.score).TypeLine(r.rating).TypeLine(r.slope);
}

// Runs AddScores on the golfer with the key; true when the screen returned by itself.
bool RunAddScores(Session& s, std::string_view key) {
    // Set only after AddScores has returned. When the keys run out while the screen still waits
    // for one, that line is not reached and the result is false, which is how the tests tell a
    // screen that was left from one that is still asking.
    bool returned = false;
    s.RunScreen(key, [&] {
        AddScores(RecordBuffer);
        returned = true;
    });
    return returned;
}

// SMITH with three rounds (newest first), record 2 of the file; key order ADAMS, JONES, SMITH.
std::vector<GolferRecord> Club() {
    // The file order differs from the key order on purpose: SMITH is record 2 but is shown as 3 of
    // 3, so a save that took the place in key order for the record number would write over ADAMS.
    return {MakeGolfer("JONES", "Jones", "Jim", "", {{11, 85, 70, 113}}),
            MakeGolfer("SMITH", "Smith", "John", "01/01/24",
                       {{103, 93, 71, 120}, {102, 92, 71, 120}, {101, 91, 71, 120}}),
            MakeGolfer("ADAMS", "Adams", "Ann")};
}

// Cuts one record out of the file. Numbers start at 1 and a record is 301 bytes long, so record 2
// begins at offset 301.
std::string RecordBytes(const Session& s, int recordNumber) {
    return s.FileBytes("Scores.Ran").substr(static_cast<std::size_t>(recordNumber - 1) * 301, 301);
}

// The date follows SMITH's newest, 103, and the rating and slope differ from the 71 and 120 of the
// older rounds, so the new round can be told apart in each field.
const TypedRound NewRound{"104", "94", "70.5", "113"};

// Over the browse screen's frame and golfer, as the operator sees it.
TEST(AddScores, PromptsForTheNewRoundBelowTheRecord) {
    Session s;
    s.WriteGolfers(Club());
    // The keys end with the A, so the run stops at the first prompt with SMITH's record above it.
    s.Keys({Any, "2", Enter}).TypeLine("SMI").Key("A").Run();
    ExpectScreen(s, R"(
╔══════════════╦════════════════════════════════════════════════╦══════════════╗
║    03/07/24  ║      A D D  S C O R E S  T O  R E C O R D      ║  09:05:03    ║
╠══════════════╩════════════════════════════════════════════════╩══════════════╣
║         Record Number: 3 of 3                                                ║
║     (1) Key Name: SMITH              (2) Start Date: 01/01/24                ║
║     (3) Last Name: Smith             (4) First Name: John                    ║
║     (5) Total Scores:  3             (6) Current handicap is:   0.0          ║
║     (7) Handicap is based on 0 lowest scores.                                ║
║     * * D = Date - S = Score - C = Course Rating - R = Slope Rating * *      ║
║D 1: 103   S 1: 93 C 1: 71   R 1: 120 D11: 0     S11: 0   C11: 0     R11: 0   ║
║D 2: 102   S 2: 92 C 2: 71   R 2: 120 D12: 0     S12: 0   C12: 0     R12: 0   ║
║D 3: 101   S 3: 91 C 3: 71   R 3: 120 D13: 0     S13: 0   C13: 0     R13: 0   ║
║D 4: 0     S 4: 0  C 4: 0    R 4: 0   D14: 0     S14: 0   C14: 0     R14: 0   ║
║D 5: 0     S 5: 0  C 5: 0    R 5: 0   D15: 0     S15: 0   C15: 0     R15: 0   ║
║D 6: 0     S 6: 0  C 6: 0    R 6: 0   D16: 0     S16: 0   C16: 0     R16: 0   ║
║D 7: 0     S 7: 0  C 7: 0    R 7: 0   D17: 0     S17: 0   C17: 0     R17: 0   ║
║D 8: 0     S 8: 0  C 8: 0    R 8: 0   D18: 0     S18: 0   C18: 0     R18: 0   ║
║D 9: 0     S 9: 0  C 9: 0    R 9: 0   D19: 0     S19: 0   C19: 0     R19: 0   ║
║D10: 0     S10: 0  C10: 0    R10: 0   D20: 0     S20: 0   C20: 0     R20: 0   ║
╚══════════════════════════════════════════════════════════════════════════════╝
      Date:
)");
    EXPECT_EQ(s.CursorRow(), 21);
    EXPECT_EQ(s.CursorColumn(), 12);

    // Run starts again from the welcome screen, so the way in has to be typed once more. The slope
    // is typed without Enter: an Enter would finish the round, and the save question would replace
    // the four answers.
    s.Keys({Any, "2", Enter}).TypeLine("SMI").Key("A");
    s.Type("104").Key(Enter).Type("94").Key(Enter).Type("70.5").Key(Enter).Type("113").Run();
    ExpectRows(s, 21, R"(
      Date:104                         New Score:94
      New Course Rating:70.5           New Slope Value:113
)");
}

TEST(AddScores, NewRoundComesFirstAndTheCountGoesUp) {
    Session s;
    s.WriteGolfers(Club());
    const std::string before = s.FileBytes("Scores.Ran");
    TypeRound(s, NewRound);
    // With no key left for the save question, the run ends there. The record on the screen already
    // holds the new round, while the file does not.
    RunAddScores(s, "SMITH");
    // Nothing is written before the operator asks for it.
    EXPECT_EQ(s.FileBytes("Scores.Ran"), before);
    // Four rounds are still too few for a handicap, so it stays 0.0, based on 0 scores. The older
    // rounds have each moved down one place.
    ExpectRows(s, 7, R"(
      (5) Total Scores:  4             (6) Current handicap is:   0.0
      (7) Handicap is based on 0 lowest scores.
      * * D = Date - S = Score - C = Course Rating - R = Slope Rating * *
 D 1: 104   S 1: 94 C 1: 70.5 R 1: 113 D11: 0     S11: 0   C11: 0     R11: 0
 D 2: 103   S 2: 93 C 2: 71   R 2: 120 D12: 0     S12: 0   C12: 0     R12: 0
 D 3: 102   S 3: 92 C 3: 71   R 3: 120 D13: 0     S13: 0   C13: 0     R13: 0
 D 4: 101   S 4: 91 C 4: 71   R 4: 120 D14: 0     S14: 0   C14: 0     R14: 0
 D 5: 0     S 5: 0  C 5: 0    R 5: 0   D15: 0     S15: 0   C15: 0     R15: 0
)");
    ExpectRows(s, 21, R"(
      Press <S> to save this record as shown.
      Press <Esc> to quit without saving changes.

)");

    // The golfer is loaded anew from the file, where the round of the first run was never saved.
    // That is why one more round makes 4 and not 5.
    TypeRound(s, NewRound).Key("S");
    RunAddScores(s, "SMITH");
    EXPECT_EQ(s.Text(21), "      Enter another Score ? (Y/N)") << s.Dump();
    EXPECT_TRUE(Shows(s, 10, 2, "D 1: 104 "));
    const std::vector<GolferRecord> golfers = s.Golfers();
    const GolferRecord& smith = golfers[1];
    EXPECT_EQ(FieldText(smith.TotalScores), " 4 ");
    EXPECT_EQ(Round(smith, 1).RoundDate, 104);
    EXPECT_EQ(Round(smith, 1).Score, 94);
    EXPECT_EQ(Round(smith, 1).CourseRating, 70.5f);
    EXPECT_EQ(Round(smith, 1).Slope, 113.0f);
    // The older rounds follow with their dates going down: round 2 is 103, round 4 is 101.
    for (int k = 2; k <= 4; ++k)
        EXPECT_EQ(Round(smith, k).RoundDate, 105 - k) << k;
    EXPECT_EQ(Round(smith, 5).RoundDate, 0);
    // Only SMITH's own record changed.
    Session fresh;
    // A second file made from the same golfers stands for the state before the save, to compare
    // the neighbouring records byte by byte.
    fresh.WriteGolfers(Club());
    EXPECT_EQ(RecordBytes(s, 1), RecordBytes(fresh, 1));
    EXPECT_EQ(RecordBytes(s, 3), RecordBytes(fresh, 3));
    EXPECT_NE(RecordBytes(s, 2), RecordBytes(fresh, 2));
}

TEST(AddScores, TwentyRoundsDropTheOldestAndCountOn) {
    // Rounds 1..19 are 10 over par; round 20, 10 under, drops out when the new round comes in.
    std::vector<TestRound> rounds;
    for (int k = 1; k <= 20; ++k)
        rounds.push_back({100 + k, k == 20 ? 60 : 80, 70.0f, 113.0f});
    Session s;
    s.WriteGolfers({MakeGolfer("SMITH", "Smith", "John", "", rounds)});
    // The new round equals its course rating, a differential of 0. The N after the save leaves the
    // screen, so the result must be true.
    TypeRound(s, {"200", "70", "70", "113"}).Keys({"S", "N"});
    EXPECT_TRUE(RunAddScores(s, "SMITH"));
    const GolferRecord smith = s.Golfers()[0];
    // The count goes on past the 20 rounds a record can hold; it tells how many were posted, not
    // how many are kept.
    EXPECT_EQ(FieldText(smith.TotalScores), " 21");
    // The ten lowest of the twenty held: the new 0 and nine 10s.
    EXPECT_EQ(static_cast<double>(smith.Handicap), 8.639999389648438);
    EXPECT_EQ(Round(smith, 1).RoundDate, 200);
    EXPECT_EQ(Round(smith, 2).RoundDate, 101);
    // The last place now holds what was round 19, date 119; date 120 is gone.
    EXPECT_EQ(Round(smith, 20).RoundDate, 119);
    EXPECT_EQ(Round(smith, 20).Score, 80);
}

TEST(AddScores, RoundsOfOneVisitAccumulate) {
    struct Case {
        const char* name;
        std::vector<std::string> afterFirstRound;  // keys between the two rounds
    };
    // Three ways to get from the first round to the second, with or without a save between them.
    // Enter at the save question is not an S and saves nothing; at the next question it asks for
    // another round. The end must be the same, because the last S writes the record with both
    // rounds in it.
    const Case cases[] = {
        {"saved after each", {"S", "Y"}},
        {"another key, then saved once", {"X", "Y"}},
        {"Enter at both questions", {Enter, Enter}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        s.WriteGolfers(Club());
        TypeRound(s, {"104", "94", "70.5", "113"});
        for (const std::string& key : c.afterFirstRound)
            s.Key(key);
        TypeRound(s, {"105", "95", "72", "125"}).Keys({"S", "n"});
        EXPECT_TRUE(RunAddScores(s, "SMITH"));
        const GolferRecord smith = s.Golfers()[1];
        EXPECT_EQ(FieldText(smith.TotalScores), " 5 ");
        EXPECT_EQ(Round(smith, 1).RoundDate, 105);
        EXPECT_EQ(Round(smith, 1).Slope, 125.0f);
        EXPECT_EQ(Round(smith, 2).RoundDate, 104);
        EXPECT_EQ(Round(smith, 3).RoundDate, 103);
        EXPECT_EQ(Round(smith, 5).RoundDate, 101);
        // Five rounds now: the lowest differential is the oldest, (91 - 71) x 113 / 120.
        EXPECT_EQ(static_cast<double>(smith.Handicap), 18.079999923706055);
    }
}

TEST(AddScores, AnotherKeyAtTheSaveQuestionWritesNothing) {
    Session s;
    s.WriteGolfers(Club());
    const std::string before = s.FileBytes("Scores.Ran");
    // X declines the save without leaving the screen: the question about another score follows, as
    // it does after an S.
    TypeRound(s, NewRound).Key("X");
    RunAddScores(s, "SMITH");
    EXPECT_EQ(s.FileBytes("Scores.Ran"), before);
    EXPECT_EQ(s.Text(21), "      Enter another Score ? (Y/N)");
    // The round is still held: the record screen shows it first.
    EXPECT_TRUE(Shows(s, 10, 2, "D 1: 104 "));
    EXPECT_TRUE(Shows(s, 7, 7, "(5) Total Scores:  4 "));
}

TEST(AddScores, EscAtTheSaveQuestionLeavesAndKeepsWhatWasSaved) {
    Session s;
    s.WriteGolfers(Club());
    TypeRound(s, {"104", "94", "70.5", "113"}).Keys({"S", "Y"});
    // Esc at this question differs from another key: it leaves the screen at once, without asking
    // for another score. The round just typed is lost, and the count stays at the 4 that was saved
    // before.
    TypeRound(s, {"105", "95", "72", "125"}).Key(Esc);
    EXPECT_TRUE(RunAddScores(s, "SMITH"));
    const GolferRecord smith = s.Golfers()[1];
    EXPECT_EQ(FieldText(smith.TotalScores), " 4 ");
    EXPECT_EQ(Round(smith, 1).RoundDate, 104);
    EXPECT_EQ(Round(smith, 2).RoundDate, 103);
}

TEST(AddScores, TheNextRoundQuestion) {
    // N, n and Esc end the screen; the keys in the second loop, F1 among them, go on to another
    // round.
    for (const std::string& key : {std::string("N"), std::string("n"), Esc}) {
        Session s;
        s.WriteGolfers(Club());
        TypeRound(s, NewRound).Keys({"S", key});
        EXPECT_TRUE(RunAddScores(s, "SMITH")) << key;
    }
    for (const std::string& key : {std::string("Y"), std::string("y"), Enter, F1}) {
        Session s;
        s.WriteGolfers(Club());
        TypeRound(s, NewRound).Keys({"S", key});
        // The screen has not returned: it waits at a new Date prompt with no key left to read. The
        // empty row 22 shows that the lines of the question have been cleared.
        EXPECT_FALSE(RunAddScores(s, "SMITH")) << key;
        EXPECT_TRUE(Shows(s, 21, 1, "      Date: ")) << key;
        EXPECT_EQ(s.Text(22), "") << key;
    }
}

TEST(AddScores, AnswersThatDoNotFitTheirFieldAreAskedAgain) {
    Session s;
    s.WriteGolfers(Club());
    // The date prompt is on row 21, so there is room for the message on row 22 and a new prompt on
    // row 23, which begins in column 1 without the six blanks of the first.
    s.TypeLine("40000");
    RunAddScores(s, "SMITH");
    EXPECT_EQ(s.Text(22), "Redo from start") << s.Dump();
    EXPECT_EQ(s.Text(23), "Date:");
    EXPECT_EQ(s.CursorRow(), 23);
    EXPECT_EQ(s.CursorColumn(), 6);

    // On row 22 there is no room below: the prompt is asked again in its own place.
    s.TypeLine("104").TypeLine("94").TypeLine("x");
    RunAddScores(s, "SMITH");
    EXPECT_EQ(s.Text(22), "      New Course Rating:") << s.Dump();
    EXPECT_EQ(s.Text(23), "");
    EXPECT_EQ(s.CursorColumn(), 25);

    // One source line for each field, with the refused answers first and the accepted one last. A
    // wrongly accepted answer would push the rest into the fields behind it.
    s.TypeLine("40000").TypeLine("-32768");
    // 32768 is one too large for the 16-bit score. The accepted answer shows that an integer may
    // be typed with an exponent, as 3.2767e4 is 32767.
    s.TypeLine("32768").TypeLine("12 3").TypeLine("3.2767e4");
    s.TypeLine("1e39").TypeLine("nan").TypeLine("70.25");
    // Infinity and a comma are refused, while an empty line is a valid answer.
    s.TypeLine("-inf").TypeLine("1,2").TypeLine("").Keys({"S", "N"});
    EXPECT_TRUE(RunAddScores(s, "SMITH"));
    const RoundEntry round = Round(s.Golfers()[1], 1);
    EXPECT_EQ(round.RoundDate, -32768);
    EXPECT_EQ(round.Score, 32767);
    EXPECT_EQ(round.CourseRating, 70.25f);
    EXPECT_EQ(round.Slope, 0.0f);  // an empty answer is 0
}

TEST(AddScores, RunningCountPastNinetyNine) {
    struct Case {
        const char* before;
        const char* after;
    };
    // The field has three characters. 99 still has its leading blank, 100 needs the full width,
    // and at 999 the count stops, since 1000 would not fit.
    for (const Case& c :
         {Case{" 99", "100"}, Case{"100", "101"}, Case{"998", "999"}, Case{"999", "999"}}) {
        SCOPED_TRACE(c.before);
        std::vector<TestRound> rounds(20, {1, 80, 70.0f, 113.0f});
        GolferRecord golfer = MakeGolfer("SMITH", "", "", "", rounds);
        // The count is set by hand, because the 20 rounds a record can hold do not bring it this
        // far.
        SetField(golfer.TotalScores, c.before);
        Session s;
        s.WriteGolfers({golfer});
        TypeRound(s, NewRound).Keys({"S"});
        RunAddScores(s, "SMITH");
        EXPECT_TRUE(Shows(s, 7, 7, std::string("(5) Total Scores: ") + c.after));
        // The handicap goes by the rounds held and not by the count: twenty rounds use the ten
        // lowest.
        EXPECT_TRUE(Shows(s, 8, 7, "(7) Handicap is based on 10 lowest scores."));
        EXPECT_EQ(FieldText(s.Golfers()[0].TotalScores), c.after);
    }
}

// Through the main menu and the browse screen.

TEST(AddScoresFromBrowse, SavedRoundsAreShownWhenTheBrowseReloadsTheGolfer) {
    {
        Session s;
        s.WriteGolfers(Club());
        s.Keys({Any, "2", Enter}).TypeLine("SMI").Key("A");
        TypeRound(s, NewRound).Keys({"S", "N"});
        // After the N the browse screen reads the golfer from the file again, so the rows below
        // show what was saved and not what was left in memory.
        s.Run();
        EXPECT_TRUE(Shows(s, 10, 2, "D 1: 104   S 1: 94 "));
        EXPECT_TRUE(Shows(s, 11, 2, "D 2: 103   S 2: 93 "));
        EXPECT_TRUE(Shows(s, 7, 7, "(5) Total Scores:  4 "));
        EXPECT_TRUE(Shows(s, 4, 7, "    Record Number: 3 of 3 "));
        EXPECT_EQ(FieldText(s.Golfers()[1].TotalScores), " 4 ");
    }
    // A key other than S first, then a second round and one S for both.
    Session s;
    s.WriteGolfers(Club());
    s.Keys({Any, "2", Enter}).TypeLine("SMI").Key("A");
    // X leaves the first round unsaved but held, and Y asks for the second; the one S that follows
    // has to write both.
    TypeRound(s, NewRound).Keys({"X", "Y"});
    TypeRound(s, {"105", "95", "72", "125"}).Keys({"S", "N"});
    s.Run();
    EXPECT_TRUE(Shows(s, 10, 2, "D 1: 105   S 1: 95 "));
    EXPECT_TRUE(Shows(s, 11, 2, "D 2: 104   S 2: 94 "));
    EXPECT_TRUE(Shows(s, 7, 7, "(5) Total Scores:  5 "));
    EXPECT_EQ(FieldText(s.Golfers()[1].TotalScores), " 5 ");
}

TEST(AddScoresFromBrowse, UnsavedRoundsAreGoneWhenTheBrowseReloads) {
    // Two ways out without a save: Esc at the save question, or another key there and then N at
    // the next one.
    for (const std::vector<std::string>& keys :
         {std::vector<std::string>{Esc}, std::vector<std::string>{"X", "N"}}) {
        Session s;
        s.WriteGolfers(Club());
        const std::string before = s.FileBytes("Scores.Ran");
        s.Keys({Any, "2", Enter}).TypeLine("SMI").Key("A");
        TypeRound(s, NewRound);
        for (const std::string& key : keys)
            s.Key(key);
        s.Run();
        EXPECT_EQ(s.FileBytes("Scores.Ran"), before);
        // The reload has replaced the golfer in memory, so the typed round 104 is gone from the
        // screen too and 103 is first again.
        EXPECT_TRUE(Shows(s, 10, 2, "D 1: 103   S 1: 93 "));
        EXPECT_TRUE(Shows(s, 7, 7, "(5) Total Scores:  3 "));
    }
}

TEST(AddScoresFromBrowse, TwentyRoundGolferGetsATwentyFirst) {
    std::vector<TestRound> rounds;
    for (int k = 1; k <= 20; ++k)
        rounds.push_back({100 + k, 80, 70.0f, 113.0f});
    Session s;
    // SMITH is record 1 but second in key order, so the save has to go by the record number here
    // as well.
    s.WriteGolfers({MakeGolfer("SMITH", "Smith", "John", "", rounds), MakeGolfer("ADAMS")});
    s.Keys({Any, "2", Enter}).TypeLine("smi").Key("A");
    TypeRound(s, {"200", "70", "70", "113"}).Keys({"S", "N"});
    s.Run();
    EXPECT_TRUE(Shows(s, 7, 7, "(5) Total Scores:  21")) << s.Dump();
    // 8.64 as above, shown with one decimal.
    EXPECT_TRUE(Shows(s, 7, 66, " 8.6"));
    EXPECT_TRUE(Shows(s, 10, 2, "D 1: 200 "));
    // Place 20 is at the foot of the right-hand column and holds the former round 19; date 120 has
    // dropped out.
    EXPECT_TRUE(Shows(s, 19, 40, "D20: 119 "));
}

}  // namespace
