// The change-record screen: the five identity fields, the duplicate-key check, the single write
// on S, and the saved key name in the index at once. Run on its own and from the browse screen.
#include "screens/change_record.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "handicap/show_record.h"
#include "harness.h"
#include "platform/platform.h"
#include "store/golfer_record.h"
#include "store/key_index.h"
#include "ui/screen.h"
#include "ui/wait_key.h"

namespace {

using namespace keys;

// Written in this file order; key order is ADAMS (2), JONES (3), SMITH (1).
std::vector<GolferRecord> Club() {
    GolferRecord smith = MakeGolfer("SMITH", "Smith", "John", "01/01/24",
                                    {{101, 90, 70.5f, 113},
                                     {102, 92, 71.0f, 120},
                                     {103, 88, 69.5f, 125},
                                     {104, 95, 72.0f, 130},
                                     {105, 91, 70.0f, 118}});
    smith.Handicap = 12.5f;  // not what the rounds give, so a recomputation would show
    return {smith, MakeGolfer("ADAMS", "Adams", "Ann", "02/02/24"),
            MakeGolfer("JONES", "Jones", "Jim", "03/03/24")};
}

// The row CenterText makes of a text: the odd spare blank on the right.
std::string CenteredRow(std::string_view text) {
    const std::size_t left = (80 - text.size()) / 2;
    return std::string(left, ' ') + std::string(text) + std::string(80 - left - text.size(), ' ');
}

std::string RecordBytesOf(const std::string& file, int recordNumber) {
    return file.substr(static_cast<std::size_t>(recordNumber - 1) * 301, 301);
}

std::vector<std::string> IndexKeys() {
    std::vector<std::string> keys;
    for (long pos = 1; pos <= RecordCount; ++pos)
        keys.push_back(IndexKey(pos));
    return keys;
}

// Runs the screen on the golfer with the given key, drawn as the browse screen draws it; true
// when the screen returned before the keys ran out.
bool RunChange(Session& s, std::string_view key) {
    bool returned = false;
    s.RunScreen(key, [&] {
        ClearScreen();
        ShowRecord(RecordBuffer);
        ChangeRecord(RecordBuffer);
        returned = true;
    });
    return returned;
}

// Any key at the menu but S and Esc, the field number, and the field's answer.
Session& ChangeField(Session& s, std::string_view field, std::string_view answer) {
    return s.Key("X").TypeLine(field).TypeLine(answer);
}

TEST(ChangeRecordScreen, TitleMenuAndPrompts) {
    Session s;
    s.WriteGolfers(Club());
    EXPECT_FALSE(RunChange(s, "SMITH"));
    ExpectScreen(s, R"(

     03/07/24             C H A N G E    R E C O R D S             09:05:03

  Press <Enter> to change records or <Esc> to return to Main Menu
      (1) Key Name: SMITH              (2) Start Date: 01/01/24
      (3) Last Name: Smith             (4) First Name: John
      (5) Total Scores:  5             (6) Current handicap is:  12.5
      (7) Handicap is based on 1 lowest scores.
      * * D = Date - S = Score - C = Course Rating - R = Slope Rating * *
 D 1: 101   S 1: 90 C 1: 70.5 R 1: 113 D11: 0     S11: 0   C11: 0     R11: 0
 D 2: 102   S 2: 92 C 2: 71   R 2: 120 D12: 0     S12: 0   C12: 0     R12: 0
 D 3: 103   S 3: 88 C 3: 69.5 R 3: 125 D13: 0     S13: 0   C13: 0     R13: 0
 D 4: 104   S 4: 95 C 4: 72   R 4: 130 D14: 0     S14: 0   C14: 0     R14: 0
 D 5: 105   S 5: 91 C 5: 70   R 5: 118 D15: 0     S15: 0   C15: 0     R15: 0
 D 6: 0     S 6: 0  C 6: 0    R 6: 0   D16: 0     S16: 0   C16: 0     R16: 0
 D 7: 0     S 7: 0  C 7: 0    R 7: 0   D17: 0     S17: 0   C17: 0     R17: 0
 D 8: 0     S 8: 0  C 8: 0    R 8: 0   D18: 0     S18: 0   C18: 0     R18: 0
 D 9: 0     S 9: 0  C 9: 0    R 9: 0   D19: 0     S19: 0   C19: 0     R19: 0
 D10: 0     S10: 0  C10: 0    R10: 0   D20: 0     S20: 0   C20: 0     R20: 0
)");

    s.Key(Enter);
    RunChange(s, "SMITH");
    ExpectRows(s, 21, R"(
  Press <S> to save this record as shown.
  Press <Esc> to quit without saving changes.
  Press any other key to make changes.
)");

    s.Keys({Enter, "X"});
    RunChange(s, "SMITH");
    ExpectRows(s, 21, R"(
  Enter the number of the field to change ( 1 to 5):?


)");
    EXPECT_EQ(s.CursorRow(), 21);
    EXPECT_EQ(s.CursorColumn(), 55);

    // Only the field-number prompt carries "? ".
    struct Case {
        std::string field;
        std::string prompt;
    };
    const Case cases[] = {{"1", "(1) New Key Name: "},
                          {"2", "(2) New Date: "},
                          {"3", "(3) New Last Name: "},
                          {"4", "(4) New First Name: "},
                          {"5", "(5) New Total Scores: "}};
    for (const Case& c : cases) {
        s.Keys({Enter, "X"}).TypeLine(c.field);
        RunChange(s, "SMITH");
        EXPECT_EQ(s.Text(21), "") << c.field << "\n" << s.Dump();
        EXPECT_EQ(s.Text(22), "      " + c.prompt.substr(0, c.prompt.size() - 1)) << c.field;
        EXPECT_EQ(s.CursorRow(), 22);
        EXPECT_EQ(s.CursorColumn(), 7 + static_cast<int>(c.prompt.size())) << c.field;
    }
}

// A field number refused for its comma is asked again on row 23. The key-name prompt blanks
// rows 21 to 23 first; the other field prompts blank rows 21 and 22 only.
TEST(ChangeRecordScreen, KeyPromptBlanksRows21To23AndTheOtherFieldPromptsRows21And22) {
    const std::string fieldPrompt = "Enter the number of the field to change ( 1 to 5):? ";
    struct Case {
        std::string field;
        std::string row22;
        std::string row23;
    };
    const Case cases[] = {{"1", "      (1) New Key Name:", ""},
                          {"2", "      (2) New Date:", fieldPrompt + "2"},
                          {"5", "      (5) New Total Scores:", fieldPrompt + "5"}};
    for (const Case& c : cases) {
        Session s;
        s.WriteGolfers(Club());
        s.Keys({Enter, "X"}).TypeLine("1,2").TypeLine(c.field);
        EXPECT_FALSE(RunChange(s, "SMITH"));
        EXPECT_EQ(s.Text(21), "") << c.field << "\n" << s.Dump();
        EXPECT_EQ(s.Text(22), c.row22) << c.field;
        EXPECT_EQ(s.Text(23), c.row23) << c.field;
    }
}

TEST(ChangeRecordFields, EachAnswerIsStoredCutOrPaddedToItsFieldAndShown) {
    struct Case {
        std::string field;
        std::string answer;
        std::string stored;  // the whole field after S
    };
    const Case cases[] = {
        {"1", "brown", "BROWN               "},
        {"1", "brown   ", "BROWN               "},
        {"1", "abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRST"},
        {"1", "o'brien-2", "O'BRIEN-2           "},
        {"2", "  3/4/24, x", "  3/4/24"},  // the whole line as typed, commas and all
        {"3", "Smyth-Jones-Brown", "Smyth-Jones-Bro"},
        {"3", "mcDonald", "mcDonald       "},
        {"4", "", "          "},
        {"5", "  7x  ", "7x "},  // a text answer: trimmed, no leading blank added, not checked
        {"5", "1234", "123"},
        {"5", "\" 9\"", " 9 "},
    };
    for (const Case& c : cases) {
        Session s;
        s.WriteGolfers(Club());
        const std::string before = s.FileBytes("Scores.Ran");
        ChangeField(s.Key(Enter), c.field, c.answer).Key("S");
        EXPECT_TRUE(RunChange(s, "SMITH")) << c.answer;
        const GolferRecord saved = s.Golfers()[0];
        GolferRecord expected = Club()[0];
        switch (c.field[0]) {
            case '1':
                SetField(expected.KeyName, c.stored);
                EXPECT_EQ(s.At(5, 21, c.stored.substr(0, 19)), c.stored.substr(0, 19)) << s.Dump();
                break;
            case '2':
                SetField(expected.StartDate, c.stored);
                EXPECT_EQ(s.At(5, 56, c.stored), c.stored) << s.Dump();
                break;
            case '3':
                SetField(expected.LastName, c.stored);
                EXPECT_EQ(s.At(6, 22, c.stored), c.stored) << s.Dump();
                break;
            case '4':
                SetField(expected.FirstName, c.stored);
                EXPECT_EQ(s.At(6, 56, c.stored), c.stored) << s.Dump();
                break;
            default:
                SetField(expected.TotalScores, c.stored);
                EXPECT_EQ(s.At(7, 25, c.stored), c.stored) << s.Dump();
                break;
        }
        // Everything else as it was: rounds, mark, and a handicap that is not recomputed.
        EXPECT_EQ(EncodeRecord(saved), EncodeRecord(expected)) << c.field << " " << c.answer;
        EXPECT_EQ(saved.Handicap, 12.5f);
        const std::string after = s.FileBytes("Scores.Ran");
        EXPECT_EQ(RecordBytesOf(after, 2), RecordBytesOf(before, 2));
        EXPECT_EQ(RecordBytesOf(after, 3), RecordBytesOf(before, 3));
    }
}

TEST(ChangeRecordFields, TotalScoresCommaIsRefusedAndAskedAgainInPlace) {
    Session s;
    s.WriteGolfers(Club());
    ChangeField(s.Key(Enter), "5", "1,2");
    RunChange(s, "SMITH");
    // The prompt is on row 22, so the refusal cannot go below it: it is asked again in place.
    EXPECT_EQ(s.Text(22), "      (5) New Total Scores:") << s.Dump();
    EXPECT_EQ(s.CursorColumn(), 29);
    for (int row = 23; row <= 25; ++row)
        EXPECT_EQ(s.Text(row), "") << row;

    ChangeField(s.Key(Enter), "5", "1,2").TypeLine("8").Key("S");
    EXPECT_TRUE(RunChange(s, "SMITH"));
    EXPECT_EQ(FieldText(s.Golfers()[0].TotalScores), "8  ");
}

TEST(ChangeRecordMenu, AnswersOtherThanOneToFiveGoBackToTheMenuWithoutAMessage) {
    for (const std::string answer : {"0", "6", "12", "", "a", "1.0", "\"\""}) {
        Session s;
        s.WriteGolfers(Club());
        s.Keys({Enter, "X"}).TypeLine(answer);
        EXPECT_FALSE(RunChange(s, "SMITH"));
        EXPECT_EQ(s.Text(21), "  Press <S> to save this record as shown.") << answer << s.Dump();
        EXPECT_EQ(s.Text(23), "  Press any other key to make changes.");
        EXPECT_EQ(Platform.bellCount, 0);
        EXPECT_EQ(EncodeRecord(RecordBuffer), EncodeRecord(Club()[0])) << answer;
    }
    // The answer is a text answer, so blanks around the number are dropped.
    Session s;
    s.WriteGolfers(Club());
    s.Keys({Enter, "X"}).TypeLine("  3 ");
    RunChange(s, "SMITH");
    EXPECT_EQ(s.Text(22), "      (3) New Last Name:") << s.Dump();
}

TEST(ChangeRecordKey, TakenKeyIsRefusedWithoutLoadingTheOtherGolferOrMovingIndexPos) {
    struct Case {
        std::string typed;
        std::string named;  // as the message names it
    };
    const Case cases[] = {{"SMITH", "SMITH"},  // the golfer's own key
                          {"smith", "SMITH"},
                          {"jones  ", "JONES"},
                          {"ADAMS", "ADAMS"},
                          {"ADAMSXXXXXXXXXXXXXXXXXXXXXXXXXXXX", "ADAMSXXXXXXXXXXXXXXX"}};
    for (const Case& c : cases) {
        Session s;
        std::vector<GolferRecord> club = Club();
        club.push_back(MakeGolfer("ADAMSXXXXXXXXXXXXXXX", "Long", "Key"));
        s.WriteGolfers(club);
        const std::string before = s.FileBytes("Scores.Ran");
        ChangeField(s.Key(Enter), "1", c.typed);
        EXPECT_FALSE(RunChange(s, "SMITH"));
        EXPECT_EQ(s.Row(21), std::string(80, ' ')) << c.typed << "\n" << s.Dump();
        EXPECT_EQ(s.Row(22), CenteredRow(" " + c.named + " is a duplicate Key Name ")) << c.typed;
        EXPECT_EQ(s.Row(23), CenteredRow(" Press any key to continue "));
        EXPECT_EQ(Platform.bellCount, 1);
        EXPECT_EQ(TrimmedField(RecordBuffer.KeyName), "SMITH");
        EXPECT_EQ(TrimmedField(RecordBuffer.FirstName), "John");
        EXPECT_EQ(IndexKey(IndexPos), "SMITH");

        // The key after the message goes back to the menu; S then writes the golfer unchanged.
        ChangeField(s.Key(Enter), "1", c.typed).Key(Any);
        RunChange(s, "SMITH");
        EXPECT_EQ(s.Text(21), "  Press <S> to save this record as shown.") << s.Dump();
        ChangeField(s.Key(Enter), "1", c.typed).Keys({Any, "S"});
        EXPECT_TRUE(RunChange(s, "SMITH"));
        EXPECT_EQ(s.FileBytes("Scores.Ran"), before) << c.typed;
    }
}

TEST(ChangeRecordKey, SaveAfterADuplicateWritesOnlyThisGolferWithTheEarlierChanges) {
    Session s;
    s.WriteGolfers(Club());
    const std::string before = s.FileBytes("Scores.Ran");
    s.Key(Enter);
    ChangeField(s, "3", "Smyth");
    ChangeField(s, "1", "jones").Key(Any);
    ChangeField(s, "4", "Jack").Key("S");
    EXPECT_TRUE(RunChange(s, "SMITH"));
    const std::string after = s.FileBytes("Scores.Ran");
    ASSERT_EQ(after.size(), before.size());
    GolferRecord expected = Club()[0];
    SetField(expected.LastName, "Smyth");
    SetField(expected.FirstName, "Jack");
    EXPECT_EQ(EncodeRecord(s.Golfers()[0]), EncodeRecord(expected));
    EXPECT_EQ(RecordBytesOf(after, 2), RecordBytesOf(before, 2));
    EXPECT_EQ(RecordBytesOf(after, 3), RecordBytesOf(before, 3));
    EXPECT_EQ(IndexKeys(), (std::vector<std::string>{"ADAMS", "JONES", "SMITH"}));
}

TEST(ChangeRecordLeave, NothingIsWrittenWithoutS) {
    struct Case {
        const char* what;
        std::vector<std::string> keys;
        bool returns;
    };
    const Case cases[] = {
        {"Esc at the first screen", {Esc}, true},
        {"Esc at the menu after name changes",
         {Enter, "X", "3", Enter, "S", "m", "y", Enter, "X", "4", Enter, "J", Enter, Esc},
         true},
        {"Esc after a key change", {Enter, "X", "1", Enter, "A", "A", Enter, Esc}, true},
        {"keys run out after changes", {Enter, "X", "3", Enter, "Z", Enter}, false},
    };
    for (const Case& c : cases) {
        Session s;
        s.WriteGolfers(Club());
        const std::string before = s.FileBytes("Scores.Ran");
        for (const std::string& key : c.keys)
            s.Key(key);
        EXPECT_EQ(RunChange(s, "SMITH"), c.returns) << c.what;
        EXPECT_EQ(s.FileBytes("Scores.Ran"), before) << c.what;
        // An unsaved key name never reaches the index.
        EXPECT_EQ(IndexKeys(), (std::vector<std::string>{"ADAMS", "JONES", "SMITH"})) << c.what;
        EXPECT_EQ(IndexKey(IndexPos), "SMITH") << c.what;
    }
}

TEST(ChangeRecordKey, SavedKeyTakesItsPlaceInTheIndexAtOnce) {
    struct Case {
        std::string golfer;
        std::string newKey;
        std::vector<std::string> order;
        long position;  // the golfer's new place, which IndexPos follows
        bool refused = false;
    };
    const Case cases[] = {
        {"SMITH", "AAA", {"AAA", "ADAMS", "JONES"}, 1},
        {"SMITH", "b", {"ADAMS", "B", "JONES"}, 2},
        {"ADAMS", "ZZZ", {"JONES", "SMITH", "ZZZ"}, 3},
        {"ADAMS", "SMITHERS", {"JONES", "SMITH", "SMITHERS"}, 3},
        {"JONES", "KING", {"ADAMS", "KING", "SMITH"}, 2},
        {"JONES", "ADAMSON", {"ADAMS", "ADAMSON", "SMITH"}, 2},
        {"SMITH", "SMITH  ", {"ADAMS", "JONES", "SMITH"}, 3, true},  // its own key
    };
    for (const Case& c : cases) {
        Session s;
        const std::vector<GolferRecord> club = Club();
        s.WriteGolfers(club);
        long recordNumber = 0;
        for (std::size_t i = 0; i < club.size(); ++i) {
            if (TrimmedField(club[i].KeyName) == c.golfer)
                recordNumber = static_cast<long>(i) + 1;
        }
        ChangeField(s.Key(Enter), "1", c.newKey);
        if (c.refused)
            s.Key(Any);  // the key that ends the duplicate message
        s.Key("S");
        EXPECT_TRUE(RunChange(s, c.golfer)) << c.newKey;
        EXPECT_EQ(IndexKeys(), c.order) << c.newKey;
        EXPECT_EQ(IndexPos, c.position) << c.newKey;
        EXPECT_EQ(KeyIndex[static_cast<std::size_t>(IndexPos)].recordNumber, recordNumber)
            << c.newKey;
        const std::string stored =
            TrimmedField(s.Golfers()[static_cast<std::size_t>(recordNumber - 1)].KeyName);
        EXPECT_EQ(stored, IndexKey(c.position)) << c.newKey;
        if (stored != c.golfer) {
            EXPECT_EQ(ExactKeyPosition(c.golfer), 0) << c.newKey;
        }
        EXPECT_EQ(s.Golfers().size(), club.size());
    }
}

// The second change in the same run knows the first one's key at once: the new key is taken,
// and the old key is free again.
TEST(ChangeRecordKey, ALaterDuplicateCheckKnowsTheSavedKey) {
    Session s;
    s.WriteGolfers(Club());
    ChangeField(s.Key(Enter), "1", "brown").Key("S");
    ChangeField(s.Key(Enter), "1", "BROWN").Key(Any);
    ChangeField(s, "1", "smith").Key("S");
    bool bothReturned = false;
    s.RunScreen("SMITH", [&] {
        ChangeRecord(RecordBuffer);
        ASSERT_TRUE(FindExactKey("JONES", RecordBuffer));
        ChangeRecord(RecordBuffer);
        bothReturned = true;
    });
    ASSERT_TRUE(bothReturned);
    EXPECT_EQ(Platform.bellCount, 1);  // BROWN was refused once
    const std::vector<GolferRecord> golfers = s.Golfers();
    EXPECT_EQ(TrimmedField(golfers[0].KeyName), "BROWN");
    EXPECT_EQ(TrimmedField(golfers[0].FirstName), "John");
    EXPECT_EQ(TrimmedField(golfers[2].KeyName), "SMITH");
    EXPECT_EQ(TrimmedField(golfers[2].FirstName), "Jim");
    EXPECT_EQ(IndexKeys(), (std::vector<std::string>{"ADAMS", "BROWN", "SMITH"}));
    EXPECT_EQ(KeyIndex[2].recordNumber, 1);
    EXPECT_EQ(KeyIndex[3].recordNumber, 3);
}

// From the browse screen, R on the golfer shown; the browse then shows the golfer as the file
// holds it.
Session& ReviseFromBrowse(Session& s, std::string_view prefix) {
    return s.Keys({Any, "5", Enter}).TypeLine(prefix).Keys({"R", Enter});
}

std::string ShownKey(const Session& s) {
    std::string key = s.Row(5).substr(20, 19);
    key.erase(key.find_last_not_of(' ') + 1);
    return key;
}

std::string ShownLastName(const Session& s) {
    std::string name = s.Row(6).substr(21, 15);
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

TEST(ChangeRecordFromBrowse, BrowseShowsWhatWasSavedAndForgetsWhatWasNot) {
    Session s;
    s.WriteGolfers(Club());
    ChangeField(ReviseFromBrowse(s, "smi"), "3", "Smyth").Key("S");
    s.Run();
    EXPECT_EQ(ShownLastName(s), "Smyth") << s.Dump();
    EXPECT_EQ(s.Text(23).find("Press <R> to revise a Record"), 11u) << s.Dump();
    EXPECT_EQ(TrimmedField(s.Golfers()[0].LastName), "Smyth");

    ChangeField(ReviseFromBrowse(s, "smi"), "3", "Brown").Key(Esc);
    s.Run();
    EXPECT_EQ(ShownLastName(s), "Smyth") << s.Dump();
    EXPECT_EQ(TrimmedField(s.Golfers()[0].LastName), "Smyth");
}

TEST(ChangeRecordFromBrowse, SavedKeyIsKnownToTheNextSearchAndTheNextChangeInTheSameRun) {
    {
        // SMITH becomes SMYTHE: the same place in key order, so the browse goes on showing it.
        Session s;
        s.WriteGolfers(Club());
        ChangeField(ReviseFromBrowse(s, "smi"), "1", "smythe").Key("S");
        s.Run();
        EXPECT_EQ(ShownKey(s), "SMYTHE") << s.Dump();
    }
    {
        // SMITH becomes AAA: first in key order now, and the browse pages on from there.
        Session s;
        s.WriteGolfers(Club());
        ChangeField(ReviseFromBrowse(s, "smi"), "1", "aaa").Key("S");
        s.Run();
        EXPECT_EQ(ShownKey(s), "AAA") << s.Dump();
        EXPECT_EQ(s.At(4, 11, "Record Number: 1 of 3 "), "Record Number: 1 of 3 ");
        ChangeField(ReviseFromBrowse(s, "aa"), "3", "Abbot").Keys({"S", PgDn});
        s.Run();
        EXPECT_EQ(ShownKey(s), "ADAMS") << s.Dump();
        EXPECT_EQ(TrimmedField(s.Golfers()[0].LastName), "Abbot");
        EXPECT_EQ(TrimmedField(s.Golfers()[1].LastName), "Adams");
    }
    {
        // The old key's first letters find nothing any more.
        Session s;
        s.WriteGolfers(Club());
        ChangeField(ReviseFromBrowse(s, "smi"), "1", "aaa").Key("S");
        s.Keys({Esc, "5", Enter}).TypeLine("SMI");
        s.Run();
        EXPECT_EQ(s.Row(22).substr(26, 27), "That Key Name was not Found") << s.Dump();
    }
    {
        // The new key's first letters find the golfer, first in key order.
        Session s;
        s.WriteGolfers(Club());
        ChangeField(ReviseFromBrowse(s, "smi"), "1", "aaa").Key("S");
        s.Keys({Esc, "5", Enter}).TypeLine("AA");
        s.Run();
        EXPECT_EQ(ShownKey(s), "AAA") << s.Dump();
        EXPECT_EQ(ShownLastName(s), "Smith");
        EXPECT_EQ(s.At(4, 11, "Record Number: 1 of 3 "), "Record Number: 1 of 3 ");
    }
    {
        // Another golfer cannot be given the new key.
        Session s;
        s.WriteGolfers(Club());
        ChangeField(ReviseFromBrowse(s, "smi"), "1", "aaa").Key("S");
        s.Keys({Esc, "5", Enter}).TypeLine("JO").Keys({"R", Enter});
        ChangeField(s, "1", "aaa");
        s.Run();
        EXPECT_EQ(s.Row(22), CenteredRow(" AAA is a duplicate Key Name ")) << s.Dump();
        EXPECT_EQ(TrimmedField(RecordBuffer.KeyName), "JONES");
        EXPECT_EQ(TrimmedField(s.Golfers()[2].KeyName), "JONES");
    }
}

}  // namespace
