// Adding golfers, run whole through the harness from the main menu's choice 1.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/platform.h"
#include "store/golfer_record.h"
#include "store/key_index.h"
#include "ui/screen.h"

namespace {

using namespace keys;

// The four answers to one round's prompts, kept as text so that they reach the screen just as an
// operator would type them.
struct TypedRound {
    std::string date, score, rating, slope;
};

// The welcome key, menu choice 1 and a key at the title screen.
Session& StartAdding(Session& s) {
    // The session is left at the Key Name prompt, so the next line typed is taken as the key.
    return s.Keys({Any, "1", Enter});
}

// Answers the four identity prompts in the order the screen asks them, last name before first, and
// leaves the session at the round count. The key must not match a stored one: the screen would
// then stop at its duplicate message, and the date and names would answer the wrong questions.
Session& TypeIdentity(Session& s, std::string_view key, std::string_view date = "01/02/24",
                      std::string_view last = "Smith", std::string_view first = "John") {
    return s.TypeLine(key).TypeLine(date).TypeLine(last).TypeLine(first);
}

// The rounds in the order the operator types them: the oldest first.
Session& TypeRounds(Session& s, const std::vector<TypedRound>& rounds) {
    // The count goes first because it decides how many rounds are asked, from the highest number
    // down to 1. With FiveRounds, 401 answers for round 5 and 405 for round 1. After the last
    // slope the session stands at the confirmation question, which the caller answers or leaves
    // open.
    s.TypeLine(std::to_string(rounds.size()));
    for (const TypedRound& r : rounds)
        s.TypeLine(r.date).TypeLine(r.score).TypeLine(r.rating).TypeLine(r.slope);
    return s;
}

// Scores 90, 92, 88, 95, 91 (typed in that order, so 91 becomes round 1) at 70.5 and 113.
const std::vector<TypedRound> FiveRounds = {{"401", "90", "70.5", "113"},
                                            {"402", "92", "70.5", "113"},
                                            {"403", "88", "70.5", "113"},
                                            {"404", "95", "70.5", "113"},
                                            {"405", "91", "70.5", "113"}};

// Builds binary text from numbers. Each value is cast to a char and appended by itself, so values
// above 0x7F can be listed as plain ints, and zero bytes are kept where a C string would end at
// the first of them.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string text;
    for (int b : bytes)
        text += static_cast<char>(b);
    return text;
}

bool ShowsTitleScreen(const Session& s) {
    // The heading alone would not do: the identity screen carries the same words in the same
    // columns of row 2. The two lines about Enter and Esc tell the title screen apart.
    return s.At(2, 23, "       A D D    R E C O R D S       ") ==
               "       A D D    R E C O R D S       " &&
           s.At(4, 26, "Press <Enter> to add a record") == "Press <Enter> to add a record" &&
           s.At(5, 24, "Press <Esc> to return to Main Menu") ==
               "Press <Esc> to return to Main Menu";
}

bool ShowsMainMenu(const Session& s) {
    return s.At(9, 20, "1 - <I>nsert new Golfers") == "1 - <I>nsert new Golfers";
}

TEST(AddGolfers, FiveRoundsAreStoredByteForByteAndShown) {
    // The record as the file must hold it, field by field.
    std::string expected = "SMITH" + std::string(15, ' ');         // KeyName, upper-cased
    // The date fills its 8 characters exactly, so it gets no padding; the other text fields are
    // filled up with blanks on the right.
    expected += "01/02/24";                                        // StartDate
    // The record holds the first name ahead of the last name, the reverse of the order in which
    // they are typed.
    expected += "John" + std::string(6, ' ');                      // FirstName
    expected += "Smith" + std::string(10, ' ');                    // LastName
    // Three characters: a leading blank, the number, then padding. A count of 12 fills the same
    // field as " 12".
    expected += " 5 ";                                             // TotalScores
    // A little-endian float. The lowest of the five is the 88: (88 - 70.5) x 113 / 113 = 17.5, and
    // 17.5 x 0.96 = 16.8, which as a float is the value given here.
    expected += Bytes({0x66, 0x66, 0x86, 0x41});                   // Handicap 16.799999237060547
    expected += " ";                                               // Mark
    const std::string rating = Bytes({0x00, 0x00, 0x8D, 0x42});    // 70.5
    const std::string slope = Bytes({0x00, 0x00, 0xE2, 0x42});     // 113
    // Each round takes 12 bytes: date and score as 16-bit integers with the low byte first, then
    // rating and slope as floats. 405 is 0x0195 and so is written 95 01; 91 is 0x5B.
    expected += Bytes({0x95, 0x01, 0x5B, 0x00}) + rating + slope;  // round 1: 405, 91
    expected += Bytes({0x94, 0x01, 0x5F, 0x00}) + rating + slope;  // round 2: 404, 95
    expected += Bytes({0x93, 0x01, 0x58, 0x00}) + rating + slope;  // round 3: 403, 88
    expected += Bytes({0x92, 0x01, 0x5C, 0x00}) + rating + slope;  // round 4: 402, 92
    expected += Bytes({0x91, 0x01, 0x5A, 0x00}) + rating + slope;  // round 5: 401, 90
    expected += std::string(15 * 12, '\0');                        // rounds 6 to 20
    // Checks the expected text itself before it is used: 20 + 8 + 10 + 15 + 3 + 4 + 1 = 61 bytes
    // of fields and 20 x 12 = 240 bytes of rounds make 301.
    ASSERT_EQ(expected.size(), 301u);

    {
        // This session gives no answer to the confirmation, so the run ends with the question
        // still on the screen and the file can be looked at before the save.
        Session s;
        TypeRounds(TypeIdentity(StartAdding(s), "smith"), FiveRounds);
        s.Run();
        // The finished record and the confirmation, before anything is written.
        EXPECT_EQ(s.FileBytes("Scores.Ran"), "");
        EXPECT_TRUE(Shows(s, 5, 2,
                          "     (1) Key Name: SMITH" + std::string(14, ' ') +
                              "(2) Start Date: 01/02/24" + std::string(16, ' ')));
        EXPECT_TRUE(Shows(s, 7, 7, "(5) Total Scores:  5 "));
        EXPECT_TRUE(Shows(s, 7, 66, "16.8"));
        // Five rounds are just enough for a handicap, which then rests on the single lowest one.
        EXPECT_TRUE(Shows(s, 8, 7, "(7) Handicap is based on 1 lowest scores."));
        EXPECT_TRUE(Shows(s, 10, 2, "D 1: 405   S 1: 91 C 1: 70.5 R 1: 113 D11: 0"));
        EXPECT_TRUE(Shows(s, 14, 2, "D 5: 401   S 5: 90 "));
        EXPECT_EQ(s.Text(23),
                  std::string(16, ' ') + "Is this correct and ready to put in file?  (Y/N)")
            << s.Dump();
    }
    // The same typing again, now with the Y that saves.
    Session s;
    TypeRounds(TypeIdentity(StartAdding(s), "smith"), FiveRounds).Key("Y");
    s.Run();
    const std::string file = s.FileBytes("Scores.Ran");
    ASSERT_EQ(file.size(), 301u);
    // Comparing byte by byte names the offset that differs, from which the field can be worked
    // out. The casts through unsigned char make a byte such as 0x86 print as 134 and not as a
    // negative number.
    for (std::size_t i = 0; i < file.size(); ++i) {
        EXPECT_EQ(static_cast<int>(static_cast<unsigned char>(file[i])),
                  static_cast<int>(static_cast<unsigned char>(expected[i])))
            << "byte " << i;
    }
    EXPECT_TRUE(ShowsTitleScreen(s)) << s.Dump();
    EXPECT_EQ(RecordCount, 1);
}

TEST(AddGolfers, LowercaseIAtTheMainMenuOpensTheScreen) {
    Session s;
    // StartAdding is not used here, since its Enter would already leave the title screen. The menu
    // takes the letter at once, without an Enter after it.
    s.Keys({Any, "i"}).Run();
    EXPECT_TRUE(ShowsTitleScreen(s)) << s.Dump();
    // The title screen's work area holds nothing but its two lines.
    EXPECT_EQ(Utf8(s.Row(6)), "║" + std::string(78, ' ') + "║");
}

TEST(AddGolfers, IdentityScreenPromptsAndHint) {
    Session s;
    // The first name is left unanswered, so the run ends at its prompt with the hint about
    // duplicate key names still showing. The key appears upper-cased, while the date and last name
    // stay as typed.
    StartAdding(s).TypeLine("jones").TypeLine("3/7/24").TypeLine("Jones");
    s.Run();
    ExpectScreen(s, R"(
╔══════════════╦════════════════════════════════════════════════╦══════════════╗
║    03/07/24  ║             A D D    R E C O R D S             ║  09:05:03    ║
╠══════════════╩════════════════════════════════════════════════╩══════════════╣
║                                                                              ║
║      (1)    Key Name: JONES                          (2) Date: 3/7/24        ║
║      (3)   Last Name: Jones           (4) First Name:                        ║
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
    For duplicate keynames, add a letter or number to differentiate, for
    example, JonesB or JonesD, or Jones1 or Jones2.
)");
    // The cursor stands one blank behind "First Name:", which ends in column 55.
    EXPECT_EQ(s.CursorRow(), 6);
    EXPECT_EQ(s.CursorColumn(), 57);
}

// Enter alone backs out at two places with different results: at the key it returns to the title
// screen, at the count it drops the identity just typed and goes on to the main menu. Neither
// writes a record.
TEST(AddGolfers, EmptyKeyGoesBackToTheTitleEmptyCountToTheMainMenu) {
    {
        Session s;
        StartAdding(s).Key(Enter);
        s.Run();
        EXPECT_TRUE(ShowsTitleScreen(s)) << s.Dump();
    }
    Session s;
    TypeIdentity(StartAdding(s), "JONES").Key(Enter);
    s.Run();
    EXPECT_TRUE(ShowsMainMenu(s)) << s.Dump();
    EXPECT_EQ(s.FileBytes("Scores.Ran"), "");
    EXPECT_TRUE(Shows(s, 4, 20, "There are currently 0 records"));
}

TEST(AddGolfers, DuplicateKeysAsTheyWillBeStored) {
    struct Case {
        const char* typed;
        const char* shown;  // the key in the message
    };
    // Two keys match when their stored forms do: upper-cased, cut to 20 characters, trailing
    // blanks ignored. The message, however, shows the whole text typed, upper-cased but neither
    // cut nor trimmed, so the third case is shown with all its 25 characters although only the
    // first 20 were compared.
    const Case cases[] = {
        {"smith", "SMITH"},
        {"SMITH   ", "SMITH   "},
        {"smithsonianSmithsoniANXYZ", "SMITHSONIANSMITHSONIANXYZ"},  // its first 20 are taken
        {"SmithSonianSmithSoni", "SMITHSONIANSMITHSONI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Session s;
        s.WriteGolfers({MakeGolfer("SMITHSONIANSMITHSONI"), MakeGolfer("SMITH")});
        const std::string before = s.FileBytes("Scores.Ran");
        StartAdding(s).TypeLine(c.typed);
        s.Run();
        const std::string message = std::string(" ") + c.shown + " is a duplicate Key Name ";
        // Centres the message on 80 columns, counted from 1. For "smith" it is 31 characters long:
        // (80 - 31) / 2 = 24 by integer division, so it starts in column 25 and the odd blank
        // falls on the right.
        const std::size_t column = (80 - message.size()) / 2 + 1;
        // The message lies over the second line of the hint, which stays on either side of it.
        EXPECT_TRUE(Shows(s, 22, static_cast<int>(column), message));
        EXPECT_EQ(s.Text(23), std::string(26, ' ') + " Press any key to continue");
        // Expecting exactly 1 in each pass relies on the count starting over with a new session,
        // because the earlier passes have rung the bell too.
        EXPECT_EQ(Platform.bellCount, 1);

        // The first session had to stop at the message to read it. This one repeats the typing
        // with one key more, to see where the screen goes next and that the file is unchanged.
        Session again;
        again.WriteGolfers({MakeGolfer("SMITHSONIANSMITHSONI"), MakeGolfer("SMITH")});
        StartAdding(again).TypeLine(c.typed).Key(Any);
        again.Run();
        EXPECT_TRUE(ShowsTitleScreen(again)) << again.Dump();
        EXPECT_EQ(again.FileBytes("Scores.Ran"), before);
    }
}

TEST(AddGolfers, KeysThatDifferFromAnExistingOneAreNotDuplicates) {
    // Near misses on each side: a key that is the start of a stored one, one that goes a letter
    // further, one with a leading blank, which counts where a trailing one does not, and the first
    // 19 letters of the 20-letter key.
    for (const char* typed : {"SMIT", "SMITHS", " SMITH", "SMITHSONIANSMITHSON"}) {
        SCOPED_TRACE(typed);
        Session s;
        s.WriteGolfers({MakeGolfer("SMITHSONIANSMITHSONI"), MakeGolfer("SMITH")});
        StartAdding(s).TypeLine(typed);
        s.Run();
        EXPECT_EQ(s.Text(22).find("duplicate"), std::string::npos) << s.Dump();
        // A missing message alone would not show that the key was accepted; the cursor at the next
        // prompt does.
        EXPECT_EQ(s.CursorRow(), 5);
        EXPECT_EQ(s.CursorColumn(), 66);  // at the date prompt
    }
}

TEST(AddGolfers, AVeryLongDuplicateKeyIsCutToFitItsMessageRow) {
    Session s;
    s.WriteGolfers({MakeGolfer(std::string(20, 'A'))});
    StartAdding(s).TypeLine(std::string(70, 'a'));
    s.Run();
    // The fixed words take 1 + 25 characters of the 80, which leaves 54 for the key: 1 + 54 + 25 =
    // 80. Uncut, the 70 letters would make 96 characters and run on into the next row.
    EXPECT_EQ(s.Row(22), " " + std::string(54, 'A') + " is a duplicate Key Name ") << s.Dump();
    EXPECT_EQ(s.Text(24), "");
    EXPECT_EQ(s.Text(25), "");
}

// A key typed up to or past the end of row 5 runs over the frame's side, and on onto row 6.
TEST(AddGolfers, AKeyTypedPastTheEndOfItsRowLeavesNothingOverTheFrame) {
    const std::string side = "║";
    const std::string blankRow = side + std::string(78, ' ') + side;
    // The key is typed from column 25, so 56 characters end exactly in column 80, on the frame's
    // side. 70 put 14 more on row 6, and 255 put 199 more on rows 6 to 8.
    for (std::size_t length : {56u, 70u, 255u}) {
        SCOPED_TRACE(length);
        Session s;
        StartAdding(s).TypeLine(std::string(length, 'a'));
        s.Run();
        // The row is drawn anew with the key as it is stored: 20 letters, then blanks over the
        // rest of what was typed, then the date prompt.
        EXPECT_TRUE(Shows(s, 5, 2,
                          std::string(5, ' ') + " (1)    Key Name: " + std::string(20, 'A') +
                              std::string(10, ' ') + " (2) Date: "))
            << s.Dump();
        // Row() gives one byte for each cell, counted from 0, so substr(79) is column 80. Utf8
        // turns that byte into the box character it is compared with.
        EXPECT_EQ(Utf8(s.Row(5).substr(79)), side);
        for (int row = 6; row <= 9; ++row)
            EXPECT_EQ(Utf8(s.Row(row)), blankRow) << row;
    }
    // A duplicate goes back to the title screen, which clears only inside the frame.
    Session s;
    // The first 20 of the 70 letters match this stored key, so the typing ends at the duplicate
    // message and not at the date prompt.
    s.WriteGolfers({MakeGolfer(std::string(20, 'A'))});
    StartAdding(s).TypeLine(std::string(70, 'a')).Key(Any);
    s.Run();
    EXPECT_TRUE(ShowsTitleScreen(s)) << s.Dump();
    EXPECT_EQ(Utf8(s.Row(5).substr(79)), side);
    EXPECT_EQ(Utf8(s.Row(6)), blankRow);
}

TEST(AddGolfers, AKeyLongerThanTwentyIsStoredCutAndShownCut) {
    Session s;
    // Of the 26 letters, A to T are kept. The two sessions check the cut separately, on the
    // redrawn prompt row and in the saved record.
    TypeIdentity(StartAdding(s), "abcdefghijklmnopqrstuvwxyz");
    s.Run();
    EXPECT_TRUE(
        Shows(s, 5, 7, " (1)    Key Name: ABCDEFGHIJKLMNOPQRST           (2) Date: 01/02/24"));

    Session saved;
    TypeRounds(TypeIdentity(StartAdding(saved), "abcdefghijklmnopqrstuvwxyz"),
               {{"1", "80", "70", "113"}})
        .Key("Y");
    saved.Run();
    ASSERT_EQ(saved.Golfers().size(), 1u);
    EXPECT_EQ(FieldText(saved.Golfers()[0].KeyName), "ABCDEFGHIJKLMNOPQRST");
}

TEST(AddGolfers, RoundCountErrorsAndRounding) {
    // "0.4" is a number, but it rounds to 0 and so falls below the range like "0" itself.
    for (const char* answer : {"0", "21", "twenty", "-1", "0.4"}) {
        SCOPED_TRACE(answer);
        Session s;
        TypeIdentity(StartAdding(s), "JONES").TypeLine(answer);
        s.Run();
        EXPECT_EQ(s.Text(22), std::string(19, ' ') + " You must enter a number between 1 and 20")
            << s.Dump();
        EXPECT_EQ(s.Text(23), std::string(19, ' ') + "        Press any key to continue");
        EXPECT_EQ(Platform.bellCount, 1);

        // After a key the count is asked again in the same place, on a blank row.
        Session again;
        // The refused answer must be gone from the row: the cursor is back in column 34, where the
        // answer began, and the message row is empty.
        TypeIdentity(StartAdding(again), "JONES").TypeLine(answer).Key(Any);
        again.Run();
        EXPECT_EQ(Utf8(again.Row(8)),
                  "║     How many Scores to Enter?:" + std::string(47, ' ') + "║")
            << again.Dump();
        EXPECT_EQ(again.CursorColumn(), 34);
        EXPECT_EQ(again.Text(22), "");
    }

    struct Rounded {
        const char* answer;
        int rounds;
        int firstRow;  // where the first round (number `rounds`) is asked
    };
    // The count is rounded and not cut off: 3.6 gives 4. 2.5 gives 2, so a half is not simply
    // rounded up. Rounds 1 to 10 lie on rows 9 to 18 at column 2, rounds 11 to 20 on the same rows
    // at column 42: round 4 is on row 12, round 20 on row 18.
    for (const Rounded& c : {Rounded{"3.6", 4, 12}, Rounded{"2.5", 2, 10}, Rounded{"20", 20, 18}}) {
        SCOPED_TRACE(c.answer);
        Session s;
        TypeIdentity(StartAdding(s), "JONES").TypeLine(c.answer);
        s.Run();
        const int column = c.rounds <= 10 ? 2 : 42;
        const std::string label = "Da " + std::to_string(c.rounds) + " :";
        EXPECT_TRUE(Shows(s, c.firstRow, column, label));
        // Once the count is accepted, a line of dashes replaces the question on row 8.
        EXPECT_EQ(s.Text(8).substr(1, 77), std::string(77, '-'));
    }

    Session s;
    // The stored count must be the rounded 4, in step with the four rounds asked, and not the text
    // typed.
    TypeIdentity(StartAdding(s), "JONES").TypeLine("3.6");
    for (int i = 0; i < 4; ++i)
        s.TypeLine("1").TypeLine("80").TypeLine("70").TypeLine("113");
    s.Key("Y").Run();
    ASSERT_EQ(s.Golfers().size(), 1u);
    EXPECT_EQ(FieldText(s.Golfers()[0].TotalScores), " 4 ");
}

// A first name typed far past its field runs on down the work area; the rows of the count
// prompt and the first round are blanked before the count is asked.
TEST(AddGolfers, RowsEightAndNineAreBlankedBeforeTheCount) {
    Session s;
    // From column 57 of row 6 the 200 letters fill 24 cells there, 80 on row 7, 80 on row 8 and 16
    // on row 9. Row 7 keeps its letters, which shows that the typing did run that far; rows 8 and
    // 9 must have lost theirs.
    TypeIdentity(StartAdding(s), "JONES", "01/02/24", "Jones", std::string(200, 'x'));
    s.Run();
    EXPECT_TRUE(Shows(s, 7, 2, std::string(78, 'x')));
    EXPECT_TRUE(
        Shows(s, 8, 3, std::string(4, ' ') + "How many Scores to Enter?: " + std::string(44, ' ')));
    EXPECT_TRUE(Shows(s, 9, 3, std::string(75, ' ')));
}

TEST(AddGolfers, TwelveRoundsFillBothHalvesAndTheLastTypedBecomesRoundOne) {
    Session s;
    TypeIdentity(StartAdding(s), "JONES").TypeLine("12");
    s.Run();
    EXPECT_TRUE(Shows(s, 10, 42, "Da 12 :"));
    EXPECT_EQ(s.CursorRow(), 10);
    // "Da 12 :" takes columns 42 to 48, so the answer starts in column 49.
    EXPECT_EQ(s.CursorColumn(), 49);

    Session typed;
    TypeIdentity(StartAdding(typed), "JONES").TypeLine("12");
    // Each round is given its own number as the date and 70 more as the score, so a round in the
    // wrong place shows at once. The loop stops at 2 to leave round 1 as the prompt still waiting.
    for (int date = 12; date >= 2; --date) {
        typed.TypeLine(std::to_string(date))
            .TypeLine(std::to_string(70 + date))
            .TypeLine("70")
            .TypeLine("113");
    }
    typed.Run();
    // Rounds 12 and 11 on the right, 10 down to 2 on the left, and round 1 asked last at row 9.
    EXPECT_TRUE(Shows(typed, 10, 42, "Da 12 :12"));
    EXPECT_TRUE(Shows(typed, 10, 55, "Sc:82"));
    EXPECT_TRUE(Shows(typed, 10, 61, "CR:70"));
    EXPECT_TRUE(Shows(typed, 10, 69, "Sl:113"));
    EXPECT_TRUE(Shows(typed, 9, 42, "Da 11 :11"));
    EXPECT_TRUE(Shows(typed, 18, 2, "Da 10 :10"));
    EXPECT_TRUE(Shows(typed, 10, 2, "Da 2 :2"));
    EXPECT_TRUE(Shows(typed, 9, 2, "Da 1 :"));
    EXPECT_EQ(typed.CursorRow(), 9);
    EXPECT_EQ(typed.CursorColumn(), 8);

    Session saved;
    TypeIdentity(StartAdding(saved), "JONES").TypeLine("12");
    for (int date = 12; date >= 1; --date) {
        saved.TypeLine(std::to_string(date))
            .TypeLine(std::to_string(70 + date))
            .TypeLine("70")
            .TypeLine("113");
    }
    saved.Key("Y").Run();
    ASSERT_EQ(saved.Golfers().size(), 1u);
    const GolferRecord golfer = saved.Golfers()[0];
    for (int k = 1; k <= 12; ++k) {
        EXPECT_EQ(Round(golfer, k).RoundDate, k);
        EXPECT_EQ(Round(golfer, k).Score, 70 + k);
    }
    // The places above the count must stay zero in the file.
    for (int k = 13; k <= 20; ++k)
        EXPECT_EQ(Round(golfer, k).Score, 0);
    EXPECT_EQ(FieldText(golfer.TotalScores), " 12");
}

TEST(AddGolfers, RoundValuesThatDoNotFitTheirFieldAreAskedAgain) {
    Session s;
    // 40000 is above 32767, the largest value of the 16-bit date field.
    TypeIdentity(StartAdding(s), "JONES").TypeLine("1").TypeLine("40000");
    s.Run();
    // The refused date: "Redo from start" below it, and the prompt again below that.
    EXPECT_TRUE(Shows(s, 10, 1, "Redo from start "));
    EXPECT_TRUE(Shows(s, 11, 1, ": "));
    EXPECT_EQ(s.CursorRow(), 11);
    EXPECT_EQ(s.CursorColumn(), 2);

    Session saved;
    TypeIdentity(StartAdding(saved), "JONES").TypeLine("1");
    // The typing mixes refused and accepted answers; a refused one repeats the same prompt, so
    // only the last answer meant for each field moves on to the next. If one refusal failed, the
    // later answers would slip into the wrong fields.
    saved.TypeLine("40000").TypeLine("-32768");  // date: too large, then the smallest
    // One below the smallest value, then a number with a blank inside it; the largest value is
    // accepted.
    saved.TypeLine("-32769").TypeLine("12 3").TypeLine("32767");  // score
    // 1e39 is a valid number but lies beyond the range of a float, which ends near 3.4e38.
    saved.TypeLine("abc").TypeLine("1e39").TypeLine("70.5");      // course rating
    // "nan" is refused although C's number parsing knows the word, and a comma does not pass as a
    // decimal point.
    saved.TypeLine("nan").TypeLine("1,5").TypeLine("113");        // slope
    saved.Key("Y").Run();
    ASSERT_EQ(saved.Golfers().size(), 1u) << saved.Dump();
    const RoundEntry round = Round(saved.Golfers()[0], 1);
    EXPECT_EQ(round.RoundDate, -32768);
    EXPECT_EQ(round.Score, 32767);
    EXPECT_EQ(round.CourseRating, 70.5f);
    EXPECT_EQ(round.Slope, 113.0f);
}

TEST(AddGolfers, TheFrameIsWholeOnTheRecordScreenAfterRefusedAnswers) {
    Session s;
    // Ten rounds reach down to row 18, the lowest prompt row. A refusal there puts "Redo from
    // start" on row 19 and the new prompt on row 20, over the bottom of the frame, and both begin
    // in column 1, on its left side.
    TypeIdentity(StartAdding(s), "JONES").TypeLine("10");
    for (int n = 10; n >= 1; --n) {
        // Round 1 sits on row 9, round 10 on row 18: a refused answer there runs to row 20.
        s.TypeLine("x").TypeLine("1").TypeLine("80").TypeLine("70").TypeLine("y").TypeLine("113");
    }
    s.Run();
    for (int row = 2; row <= 19; ++row) {
        EXPECT_EQ(Utf8(s.Row(row).substr(0, 1)), row == 3 ? "╠" : "║") << row << s.Dump();
        EXPECT_EQ(Utf8(s.Row(row).substr(79, 1)), row == 3 ? "╣" : "║") << row;
    }
    // The byte 0xCD is the double horizontal line in the screen's character set.
    EXPECT_EQ(Utf8(s.Row(20)), "╚" + Utf8(std::string(78, '\xCD')) + "╝");
}

TEST(AddGolfers, NoAtTheConfirmationDiscardsEscSaves) {
    {
        Session s;
        s.WriteGolfers({MakeGolfer("ADAMS")});
        const std::string before = s.FileBytes("Scores.Ran");
        // The n drops the record and returns to the title screen; the Esc then leaves that for the
        // main menu, where the record count is shown.
        TypeRounds(TypeIdentity(StartAdding(s), "JONES"), FiveRounds).Key("n").Key(Esc);
        s.Run();
        EXPECT_EQ(s.FileBytes("Scores.Ran"), before);
        EXPECT_EQ(RecordCount, 1);
        EXPECT_TRUE(ShowsMainMenu(s)) << s.Dump();
        EXPECT_TRUE(Shows(s, 4, 20, "There are currently 1 records"));
    }
    Session s;
    s.WriteGolfers({MakeGolfer("ADAMS")});
    // The first Esc answers the confirmation and counts as a yes, since only the second one leaves
    // the title screen.
    TypeRounds(TypeIdentity(StartAdding(s), "JONES"), FiveRounds).Key(Esc).Key(Esc);
    s.Run();
    ASSERT_EQ(s.Golfers().size(), 2u);
    // The new record is appended, so it comes second in the file behind ADAMS.
    EXPECT_EQ(TrimmedField(s.Golfers()[1].KeyName), "JONES");
    EXPECT_TRUE(Shows(s, 4, 20, "There are currently 2 records"));
}

// The rounds are held in the shared history between golfers: those above the count typed must
// not reach the next golfer's record.
TEST(AddGolfers, ASecondGolferOfTheVisitGetsNoRoundsOfTheFirst) {
    Session s;
    // After the save the title screen is back, and Enter starts the next golfer. StartAdding must
    // not be called again, as its keys belong to the way in from the welcome screen.
    TypeRounds(TypeIdentity(StartAdding(s), "SMITH"), FiveRounds).Key("Y").Key(Enter);
    TypeRounds(TypeIdentity(s, "JONES"), {{"7", "80", "70", "113"}}).Key("Y");
    s.Run();
    ASSERT_EQ(s.Golfers().size(), 2u) << s.Dump();
    const GolferRecord jones = s.Golfers()[1];
    EXPECT_EQ(Round(jones, 1).RoundDate, 7);
    EXPECT_EQ(Round(jones, 1).Score, 80);
    // SMITH had five rounds and JONES has one, so places 2 to 5 are where dates 404 down to 401
    // would turn up if they were carried over.
    for (int k = 2; k <= 20; ++k) {
        EXPECT_EQ(Round(jones, k).RoundDate, 0) << k;
        EXPECT_EQ(Round(jones, k).Score, 0) << k;
        EXPECT_EQ(Round(jones, k).CourseRating, 0.0f) << k;
        EXPECT_EQ(Round(jones, k).Slope, 0.0f) << k;
    }
    EXPECT_EQ(FieldText(jones.TotalScores), " 1 ");
}

TEST(AddGolfers, NewGolferTakesItsPlaceInKeyOrderAtOnce) {
    Session s;
    s.WriteGolfers({MakeGolfer("SMITH"), MakeGolfer("ADAMS"), MakeGolfer("JONES")});
    TypeRounds(TypeIdentity(StartAdding(s), "brown"), FiveRounds).Key("Y");
    // A second golfer in the same visit: the first is already in the index, so a duplicate.
    s.Key(Enter).TypeLine("Brown");
    s.Run();
    EXPECT_NE(s.Text(22).find(" BROWN is a duplicate Key Name"), std::string::npos) << s.Dump();
    ASSERT_EQ(RecordCount, 4);
    // Key and record number for each place in the index. BROWN is record 4, the last in the file,
    // but second in key order; the records themselves do not move.
    const std::vector<std::pair<std::string, long>> expected = {
        {"ADAMS", 2}, {"BROWN", 4}, {"JONES", 3}, {"SMITH", 1}};
    // The index counts its places from 1, the vector from 0.
    for (std::size_t pos = 1; pos <= expected.size(); ++pos) {
        EXPECT_EQ(IndexKey(static_cast<long>(pos)), expected[pos - 1].first) << pos;
        EXPECT_EQ(KeyIndex[pos].recordNumber, expected[pos - 1].second) << pos;
    }
}

TEST(AddGolfers, NewGolferFoundByTheBrowseScreen) {
    Session s;
    s.WriteGolfers({MakeGolfer("SMITH"), MakeGolfer("ADAMS")});
    TypeRounds(TypeIdentity(StartAdding(s), "brown"), FiveRounds).Key("Y").Key(Esc);
    // "2" opens the browse screen, and "BR" is enough of the key to find BROWN.
    s.Keys({"2", Enter}).TypeLine("BR");
    s.Run();
    EXPECT_TRUE(Shows(s, 5, 21, "BROWN "));
    EXPECT_TRUE(Shows(s, 7, 66, "16.8"));
    // The number shown is the place in key order, 2 after ADAMS, and not the place in the file,
    // where BROWN is record 3.
    EXPECT_TRUE(Shows(s, 4, 7, "    Record Number: 2 of 3 "));
}

TEST(AddGolfers, AGolferAddedAfterAMarkedOneIsNotMarked) {
    Session s;
    // Three rounds and a mark, so that there is something to find in the new record if the buffer
    // is not cleared.
    GolferRecord marked = MakeGolfer("SMITH", "Smith", "Sam", "01/01/20",
                                     {{3, 93, 71, 120}, {2, 92, 71, 120}, {1, 91, 71, 120}});
    SetField(marked.Mark, "*");
    s.WriteGolfers({marked});
    // The duplicate check reads the marked golfer into the record buffer.
    StartAdding(s).TypeLine("smith").Key(Any).Key(Enter);
    // The date and both names are answered with nothing, so the fields have to be filled with
    // blanks and not keep SMITH's text.
    TypeRounds(TypeIdentity(s, "JONES", "", "", ""), {{"1", "80", "70", "113"}}).Key("Y");
    s.Run();
    ASSERT_EQ(s.Golfers().size(), 2u);
    const GolferRecord added = s.Golfers()[1];
    EXPECT_EQ(FieldText(added.Mark), " ");
    EXPECT_EQ(FieldText(added.KeyName), "JONES" + std::string(15, ' '));
    EXPECT_EQ(FieldText(added.StartDate), std::string(8, ' '));
    EXPECT_EQ(FieldText(added.LastName), std::string(15, ' '));
    EXPECT_EQ(FieldText(added.FirstName), std::string(10, ' '));
    for (int k = 2; k <= 20; ++k)
        EXPECT_EQ(Round(added, k).Score, 0) << k;
}

}  // namespace
