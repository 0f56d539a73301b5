// The browse screen: finding a golfer by key prefix or 1, paging in key order with wrap-around,
// marking and unmarking, and leaving to the main menu; run whole through the harness.
#include "screens/browse_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "platform/platform.h"
#include "store/data_file.h"
#include "store/golfer_record.h"
#include "store/key_index.h"
#include "ui/screen.h"
#include "ui/wait_key.h"

namespace {

using namespace keys;

// Written in this file order; key order is ADAMS, JONES, SMITH, SMITHERS, SMYTHE.
std::vector<GolferRecord> Club() {
    // File order and key order differ for every golfer except SMYTHE, so a test that mixes up the
    // two numbers fails. SMITH is record 1 but position 3, ADAMS record 2 but position 1, SMITHERS
    // record 3 but position 4, JONES record 4 but position 2. MarkInFile takes the record number,
    // while the position line on the screen counts in key order.
    return {MakeGolfer("SMITH", "Smith", "John", "01/01/24", {{101, 90, 70.5f, 113}}),
            MakeGolfer("ADAMS", "Adams", "Ann"), MakeGolfer("SMITHERS", "Smithers", "Sam"),
            MakeGolfer("JONES", "Jones", "Jim"), MakeGolfer("SMYTHE", "Smythe", "Sue")};
}

// The welcome key, menu choice 2, Enter at the browse title screen, and the typed answer.
Session& FindGolfer(Session& s, std::string_view answer) {
    // Nothing runs here: the keys are only queued, and the same session is returned so that a test
    // can chain further keys before Run. The script begins at the welcome screen, so a second Run
    // in one session must go through the whole way again, on the data file as the first run left
    // it.
    return s.Keys({Any, "2", Enter}).TypeLine(answer);
}

// The key name shown at row 5: columns 21 to 39, as the start date covers the 20th character.
std::string ShownKey(const Session& s) {
    // Row holds one byte for each screen column, so column 21 is index 20. Utf8 is applied only
    // where frame characters are compared.
    std::string key = s.Row(5).substr(20, 19);
    // On a blank row find_last_not_of gives npos, and npos + 1 is 0, so the erase leaves an empty
    // string instead of failing.
    key.erase(key.find_last_not_of(' ') + 1);
    return key;
}

std::string ShownFirstName(const Session& s) {
    // The first name starts at column 56, after the label "(4) First Name: " that begins at column
    // 40.
    std::string name = s.Row(6).substr(55, 10);
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

// Row 4 of the browse: the frame's sides and the position line at column 7.
std::string PositionRow(const std::string& line) {
    // The side is several bytes in UTF-8 but one column on the screen, so the padding is counted
    // in columns and not from row.size().
    std::string row = "║     " + line;
    // The blanks fill up to column 79, before the side at column 80. A position line of 26
    // characters gets 79 - 1 - 5 - 26 = 47 blanks. The line must not exceed 73 characters, as the
    // unsigned subtraction would wrap round to a huge count.
    row += std::string(79 - 1 - 5 - line.size(), ' ');
    return row + "║";
}

bool ShowsMainMenu(const Session& s) {
    // The title in columns 29 to 51 of row 2 tells the menu from the browse, which has its own
    // title there. The blanks on both sides are part of the comparison.
    return s.Row(2).substr(28, 23) == "     F A I R L O W     ";
}

char MarkInFile(const Session& s, int recordNumber) {
    // Records are 301 bytes long with the mark at offset 60, and record numbers start at 1: for
    // record 3 the byte is 2 * 301 + 60 = 662. A file too short for the record makes at() throw,
    // so the test fails rather than reading past the end.
    return s.FileBytes("Scores.Ran").at(static_cast<std::size_t>(recordNumber - 1) * 301 + 60);
}

TEST(BrowseFind, TitleScreenAndKeyPrompt) {
    Session s;
    s.WriteGolfers(Club());
    // The script stops at the title screen, which is still waiting for a key, so that screen is
    // what the session holds afterwards.
    s.Keys({Any, "2"}).Run();
    // The date and time are literals, so this holds only while the harness gives the program a
    // fixed clock.
    ExpectScreen(s, R"(
╔══════════════╦════════════════════════════════════════════════╦══════════════╗
║    03/07/24  ║          B R O W S E    R E C O R D S          ║  09:05:03    ║
╠══════════════╩════════════════════════════════════════════════╩══════════════╣
║                        Press <Enter> to view a record                        ║
║                      Press <Esc> to return to Main Menu                      ║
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

    // Type sends no Enter, unlike TypeLine, so the prompt is still open and shows the text as
    // typed, not upper-cased.
    s.Keys({Any, "2", Enter}).Type("smi").Run();
    ExpectRows(s, 4, R"(
║      Enter the first characters of Key Name or enter 1 for first record      ║
║              Key Name: smi                                                   ║
)");
    EXPECT_EQ(s.CursorRow(), 5);
    // The answer starts at column 26, after "Key Name: " at column 16; three letters put the
    // cursor at 29.
    EXPECT_EQ(s.CursorColumn(), 29);
}

TEST(BrowseFind, AnswerFindsTheFirstMatchingKeyInKeyOrder) {
    struct Case {
        std::string answer, key, position;
    };
    const Case cases[] = {
        {"smi", "SMITH", "    Record Number: 3 of 5 "},  // SMITH before SMITHERS
        {"SMI", "SMITH", "    Record Number: 3 of 5 "},
        {"smith", "SMITH", "    Record Number: 3 of 5 "},
        {"smithe", "SMITHERS", "    Record Number: 4 of 5 "},
        {"Smy", "SMYTHE", "    Record Number: 5 of 5 "},
        {"j", "JONES", "    Record Number: 2 of 5 "},
        {"1", "ADAMS", "    Record Number: 1 of 5 "},  // no key begins with 1: the first golfer
    };
    for (const Case& c : cases) {
        Session s;
        s.WriteGolfers(Club());
        FindGolfer(s, c.answer).Run();
        EXPECT_EQ(ShownKey(s), c.key) << c.answer << "\n" << s.Dump();
        EXPECT_EQ(Utf8(s.Row(4)), PositionRow(c.position)) << c.answer;
        // A successful search must be silent; a refused one sounds one tone.
        EXPECT_EQ(Platform.toneCount, 0) << c.answer;
    }
}

TEST(BrowseFind, OneFindsAKeyBeginningWithOneBeforeTheFirstGolfer) {
    Session s;
    // The third key starts with the digit zero, so it sorts before "1ST TEE". Key order is 0NE
    // PUTT, 1ST TEE, ADAMS. If 1 went straight to the first golfer, position 1 would be shown
    // instead of 2, so this proves that the prefix search comes first.
    s.WriteGolfers({MakeGolfer("ADAMS"), MakeGolfer("1ST TEE"), MakeGolfer("0NE PUTT")});
    FindGolfer(s, "1").Run();
    EXPECT_EQ(ShownKey(s), "1ST TEE") << s.Dump();
    EXPECT_EQ(Utf8(s.Row(4)), PositionRow("    Record Number: 2 of 3 "));
}

TEST(BrowseFind, OtherKeysAtTheTitleScreenAreIgnored) {
    Session s;
    s.WriteGolfers(Club());
    // The "1" is pressed before the prompt is open and must not be kept as an answer: if it were,
    // the search would not be for "jo".
    s.Keys({Any, "2", "X", F1, "1", PgDn, Enter}).TypeLine("jo").Run();
    EXPECT_EQ(ShownKey(s), "JONES") << s.Dump();
}

TEST(BrowseFind, EscAtTheTitleScreenReturnsToTheMainMenu) {
    Session s;
    s.WriteGolfers(Club());
    s.Keys({Any, "2", Esc}).Run();
    EXPECT_TRUE(ShowsMainMenu(s)) << s.Dump();
}

// A refused answer shows its message in the box, and the key that dismisses the box brings the
// title screen back.
TEST(BrowseFind, RefusedAnswersShowTheirMessageThenTheTitleScreen) {
    struct Case {
        bool emptyFile;
        std::string answer, message;
        int column;
    };
    const Case cases[] = {
        {false, "", "You MUST enter a Key Name or 1", 26},
        {false, "ZZZ", "That Key Name was not Found", 27},
        {false, "AAA", "That Key Name was not Found", 27},         // before every key
        {false, "SMITHERSON", "That Key Name was not Found", 27},  // longer than SMITHERS
        {false, " SMI", "That Key Name was not Found", 27},        // the line is taken as typed
        {false, "11", "That Key Name was not Found", 27},          // only 1 itself means the first
        {true, "SMI", "That Key Name was not Found", 27},
        {true, "", "You MUST enter a Key Name or 1", 26},
    };
    for (const Case& c : cases) {
        Session s;
        // For an empty file no golfers are written at all, and the two refusals must be the same
        // as with a full club.
        if (!c.emptyFile)
            s.WriteGolfers(Club());
        // This run ends while the message box waits for its key, so the box is still on the screen
        // to be checked.
        FindGolfer(s, c.answer).Run();
        EXPECT_EQ(s.At(22, c.column, c.message), c.message) << c.answer << "\n" << s.Dump();
        EXPECT_EQ(s.At(23, 27, " Press any key to continue "), " Press any key to continue ");
        EXPECT_EQ(Platform.toneCount, 1) << c.answer;

        // The whole path is typed again with one more key, which dismisses the box. The title
        // screen must then be back and the box's rows 21 to 23 blank.
        FindGolfer(s, c.answer).Key(Any).Run();
        EXPECT_EQ(s.At(4, 26, "Press <Enter> to view a record"), "Press <Enter> to view a record")
            << c.answer << "\n"
            << s.Dump();
        for (int row = 21; row <= 23; ++row)
            EXPECT_EQ(s.Text(row), "") << c.answer << row;
    }
}

// A search text typed up to or past the end of row 5 runs over the frame's side.
TEST(BrowseFind, ASearchTextTypedPastTheEndOfItsRowLeavesTheFrameWhole) {
    // The answer starts at column 26, so 55 characters are the fewest that reach the side: the
    // last lands on 26 + 54 = 80. No key matches so long a text, so the search is refused and the
    // extra key brings back the title screen, which must have repaired the frame.
    for (std::size_t length : {55u, 70u, 255u}) {
        SCOPED_TRACE(length);
        Session s;
        s.WriteGolfers(Club());
        FindGolfer(s, std::string(length, 'a')).Key(Any).Run();
        EXPECT_EQ(s.At(4, 26, "Press <Enter> to view a record"), "Press <Enter> to view a record");
        for (int row = 4; row <= 19; ++row) {
            // The side is cut out as a single byte first and converted afterwards, because in
            // UTF-8 it is longer than one byte.
            EXPECT_EQ(Utf8(s.Row(row).substr(0, 1)), "║") << row << "\n" << s.Dump();
            EXPECT_EQ(Utf8(s.Row(row).substr(79, 1)), "║") << row;
        }
    }
}

TEST(BrowseFind, OneOnAnEmptyFileReturnsToTheMainMenuWithoutAMessage) {
    Session s;
    // The answer 1 asks for the first golfer whatever the name, so with no golfers there is
    // nothing to report as not found. This differs from "SMI" on an empty file, which gets the
    // message.
    FindGolfer(s, "1").Run();
    EXPECT_TRUE(ShowsMainMenu(s)) << s.Dump();
    EXPECT_EQ(s.At(4, 20, "There are currently 0 records"), "There are currently 0 records");
    EXPECT_EQ(Platform.toneCount, 0);
}

TEST(BrowsePaging, PgDnAndPgUpWalkKeyOrderAndWrapAtBothEnds) {
    struct Case {
        std::string answer;
        std::vector<std::string> keys;
        std::string key;
        long position;
    };
    // The starting positions are 3 for "smi", 1 for "1" and 5 for "smy". The last case crosses the
    // end both ways: 5, then PgDn to 1, PgUp to 5 and PgUp to 4.
    const Case cases[] = {
        {"smi", {PgDn}, "SMITHERS", 4},
        {"smi", {PgDn, PgDn}, "SMYTHE", 5},
        {"smi", {PgDn, PgDn, PgDn}, "ADAMS", 1},  // past the last: the first
        {"smi", {PgDn, PgDn, PgDn, PgDn}, "JONES", 2},
        {"smi", {PgUp}, "JONES", 2},
        {"1", {PgUp}, "SMYTHE", 5},  // before the first: the last
        {"1", {PgUp, PgUp}, "SMITHERS", 4},
        {"1", {PgDn, PgUp}, "ADAMS", 1},
        {"smy", {PgDn, PgUp, PgUp}, "SMITHERS", 4},
    };
    for (const Case& c : cases) {
        Session s;
        s.WriteGolfers(Club());
        FindGolfer(s, c.answer);
        for (const std::string& key : c.keys)
            s.Key(key);
        s.Run();
        const std::string position = "    Record Number: " + std::to_string(c.position) + " of 5 ";
        EXPECT_EQ(ShownKey(s), c.key) << c.answer << " +" << c.keys.size() << "\n" << s.Dump();
        EXPECT_EQ(Utf8(s.Row(4)), PositionRow(position)) << c.answer << " +" << c.keys.size();
    }
}

TEST(BrowsePaging, OneGolferShowsItselfOnPgDnAndPgUp) {
    // With a single entry, both the next and the previous position wrap round to position 1. Each
    // key is pressed twice to show that the position does not drift.
    for (const std::string& key : {PgDn, PgUp}) {
        Session s;
        s.WriteGolfers({MakeGolfer("SMITH", "Smith", "John")});
        FindGolfer(s, "s").Keys({key, key}).Run();
        EXPECT_EQ(ShownKey(s), "SMITH") << s.Dump();
        EXPECT_EQ(Utf8(s.Row(4)), PositionRow("    Record Number: 1 of 1 "));
    }
}

TEST(BrowseScreen, ShowsTheRecordThePositionLineAndTheKeyHelp) {
    Session s;
    s.WriteGolfers(Club());
    FindGolfer(s, "smi").Run();
    // SMITH's only score fills slot 1 in the order date, score, course rating, slope rating; the
    // other nineteen slots show zeros. One score leaves both handicap figures at zero.
    ExpectScreen(s, R"(
╔══════════════╦════════════════════════════════════════════════╦══════════════╗
║    03/07/24  ║          B R O W S E    R E C O R D S          ║  09:05:03    ║
╠══════════════╩════════════════════════════════════════════════╩══════════════╣
║         Record Number: 3 of 5                                                ║
║     (1) Key Name: SMITH              (2) Start Date: 01/01/24                ║
║     (3) Last Name: Smith             (4) First Name: John                    ║
║     (5) Total Scores:  1             (6) Current handicap is:   0.0          ║
║     (7) Handicap is based on 0 lowest scores.                                ║
║     * * D = Date - S = Score - C = Course Rating - R = Slope Rating * *      ║
║D 1: 101   S 1: 90 C 1: 70.5 R 1: 113 D11: 0     S11: 0   C11: 0     R11: 0   ║
║D 2: 0     S 2: 0  C 2: 0    R 2: 0   D12: 0     S12: 0   C12: 0     R12: 0   ║
║D 3: 0     S 3: 0  C 3: 0    R 3: 0   D13: 0     S13: 0   C13: 0     R13: 0   ║
║D 4: 0     S 4: 0  C 4: 0    R 4: 0   D14: 0     S14: 0   C14: 0     R14: 0   ║
║D 5: 0     S 5: 0  C 5: 0    R 5: 0   D15: 0     S15: 0   C15: 0     R15: 0   ║
║D 6: 0     S 6: 0  C 6: 0    R 6: 0   D16: 0     S16: 0   C16: 0     R16: 0   ║
║D 7: 0     S 7: 0  C 7: 0    R 7: 0   D17: 0     S17: 0   C17: 0     R17: 0   ║
║D 8: 0     S 8: 0  C 8: 0    R 8: 0   D18: 0     S18: 0   C18: 0     R18: 0   ║
║D 9: 0     S 9: 0  C 9: 0    R 9: 0   D19: 0     S19: 0   C19: 0     R19: 0   ║
║D10: 0     S10: 0  C10: 0    R10: 0   D20: 0     S20: 0   C20: 0     R20: 0   ║
╚══════════════════════════════════════════════════════════════════════════════╝
     Press <PgUp> for Previous record, <PgDn> for Next record, <P> to print
   Press <M> to Mark, <U> to Unmark, <C> to Correct Scores, <A> to add Scores
           Press <R> to revise a Record, <Esc> to exit to MAIN MENU.
)");
}

TEST(BrowseScreen, PositionLineCountsPastSixteenBits) {
    std::vector<GolferRecord> club;
    // Starting at 100000 gives every key the same number of digits, so key order is the same as
    // number order. With plain numbers G10 would sort before G2 and the last key would not be the
    // last one made.
    for (int i = 0; i < 40000; ++i)
        club.push_back(MakeGolfer("G" + std::to_string(100000 + i)));
    Session s;
    s.WriteGolfers(club);
    // No key begins with 1, so the answer shows the first golfer and PgUp wraps to the last,
    // position 40000, which is above 32767, the limit of a signed 16-bit number.
    FindGolfer(s, "1").Keys({PgUp}).Run();
    EXPECT_EQ(ShownKey(s), "G139999") << s.Dump();
    EXPECT_EQ(Utf8(s.Row(4)), PositionRow("    Record Number: 40000 of 40000 "));
}

TEST(BrowseLeave, EscAndKeysThatAreNoCommandReturnToTheMainMenu) {
    for (const std::string& key : {Esc, std::string("X"), F1, Up, Enter, std::string("1")}) {
        Session s;
        s.WriteGolfers(Club());
        const std::string before = s.FileBytes("Scores.Ran");
        FindGolfer(s, "smi").Key(key).Run();
        // Some of these keys have no printable form, so the failure message gives the last byte as
        // a number.
        EXPECT_TRUE(ShowsMainMenu(s)) << "key " << static_cast<int>(key.back()) << "\n" << s.Dump();
        EXPECT_EQ(s.FileBytes("Scores.Ran"), before);
    }
}

TEST(BrowseMark, MarkAndUnmarkAreWrittenAtOnceToTheGolfersOwnRecord) {
    struct Case {
        char before;
        std::string key;
        char after;
    };
    // M and U set a state rather than flip it, so repeating either on a golfer already in that
    // state changes nothing.
    const Case cases[] = {
        {' ', "M", '*'}, {'*', "M", '*'},                   // stays marked
        {'*', "U", ' '}, {' ', "U", ' '}, {' ', "m", '*'},  // letters arrive upper-cased
        {'*', "u", ' '},
    };
    for (const Case& c : cases) {
        std::vector<GolferRecord> club = Club();
        club[2].Mark[0] = c.before;  // SMITHERS: record 3, position 4
        club[4].Mark[0] = '*';       // SMYTHE, a neighbour that must not change
        Session s;
        s.WriteGolfers(club);
        FindGolfer(s, "smithe").Key(c.key).Run();  // the script ends at the next key wait
        EXPECT_EQ(MarkInFile(s, 3), c.after) << c.before << c.key;
        const std::vector<GolferRecord> golfers = s.Golfers();
        ASSERT_EQ(golfers.size(), 5u);
        // These are all the records except index 2, the one marked. A mark written to the wrong
        // record, or a whole record written over a neighbour, would show here.
        for (int n : {0, 1, 3, 4}) {
            EXPECT_EQ(FieldText(golfers[n].Mark), FieldText(club[n].Mark)) << n;
            EXPECT_EQ(FieldText(golfers[n].KeyName), FieldText(club[n].KeyName)) << n;
        }
        EXPECT_EQ(TrimmedField(golfers[2].LastName), "Smithers");
        EXPECT_EQ(ShownKey(s), "SMITHERS") << s.Dump();
        // Marking must leave the browse on the same golfer at the same position.
        EXPECT_EQ(Utf8(s.Row(4)), PositionRow("    Record Number: 4 of 5 "));
    }
}

TEST(BrowseMark, MarkedGolferCanBePagedAwayFromAndBackTo) {
    Session s;
    s.WriteGolfers(Club());
    // The position goes from ADAMS to JONES and back, and each command must act on the golfer
    // shown at that moment. The marks are checked after leaving, by record number and not by
    // position.
    FindGolfer(s, "ada").Keys({"M", PgDn, "M", PgUp, "U", Esc}).Run();
    EXPECT_EQ(MarkInFile(s, 2), ' ');  // ADAMS marked, then unmarked
    EXPECT_EQ(MarkInFile(s, 4), '*');  // JONES
    EXPECT_TRUE(ShowsMainMenu(s));
}

// The golfer is read from the file after every command: one record read per command, none for
// the first showing, whose record the search has just read.
TEST(BrowseReload, EachCommandReadsTheGolferOnceMore) {
    struct Case {
        std::vector<std::string> keys;
        long reads;
    };
    // The first showing counts as one read, made by the search, and each key adds one. Four keys
    // therefore give 1 + 4 = 5, and 10 in total with the five records read for the index.
    const Case cases[] = {
        {{}, 1},
        {{PgDn}, 2},
        {{"M"}, 2},
        {{"M", "U", PgUp, PgDn}, 5},
    };
    for (const Case& c : cases) {
        Session s;
        s.WriteGolfers(Club());
        FindGolfer(s, "jo");
        for (const std::string& key : c.keys)
            s.Key(key);
        // The count is a running total, so it is taken just before Run and only the difference is
        // compared.
        const long before = DataFileReadCount();
        s.Run();
        EXPECT_EQ(DataFileReadCount() - before, 5 + c.reads) << c.keys.size();  // 5: the index
    }
}

// A file made elsewhere may hold one key name twice. Paging goes by position, so each entry
// shows its own golfer, and a mark lands on the record shown.
TEST(BrowseReload, TwoGolfersWithOneKeyNameAreEachShownAndMarkedByPosition) {
    Session s;
    // Golfers with equal keys are expected in file order, so positions 1, 2 and 3 are John, Jane
    // and Joe, and only the first name tells them apart.
    s.WriteGolfers({MakeGolfer("SMITH", "Smith", "John"), MakeGolfer("SMITH", "Smith", "Jane"),
                    MakeGolfer("SMITH", "Smith", "Joe")});
    FindGolfer(s, "smith").Run();
    EXPECT_EQ(ShownFirstName(s), "John") << s.Dump();

    FindGolfer(s, "smith").Keys({PgDn}).Run();
    EXPECT_EQ(ShownFirstName(s), "Jane") << s.Dump();
    EXPECT_EQ(Utf8(s.Row(4)), PositionRow("    Record Number: 2 of 3 "));

    // Looking the record up again by key name would find John and mark record 1, so the mark on
    // record 3 alone proves that the position is used.
    FindGolfer(s, "smith").Keys({PgDn, PgDn, "M"}).Run();
    EXPECT_EQ(ShownFirstName(s), "Joe") << s.Dump();
    EXPECT_EQ(MarkInFile(s, 1), ' ');
    EXPECT_EQ(MarkInFile(s, 2), ' ');
    EXPECT_EQ(MarkInFile(s, 3), '*');
}

// Through the change-record screen (command R): its keys are Enter to begin, any key for a
// change, the field number, the new value, then S to save or Esc to quit.
TEST(BrowseCommands, ChangesLeftUnsavedAreGoneWhenTheGolferIsShownAgain) {
    Session s;
    s.WriteGolfers(Club());
    FindGolfer(s, "ada").Keys({"R", Enter, "X"}).TypeLine("3").TypeLine("Newname").Key(Esc).Run();
    EXPECT_EQ(s.At(6, 7, "(3) Last Name: Adams "), "(3) Last Name: Adams ") << s.Dump();
    EXPECT_EQ(Utf8(s.Row(4)), PositionRow("    Record Number: 1 of 5 "));
    // This help line on row 23 shows that Esc went back to the browse and not on to the main menu.
    EXPECT_EQ(s.Text(23), "           Press <R> to revise a Record, <Esc> to exit to MAIN MENU.");
}

TEST(BrowseCommands, BrowseStaysWithAGolferWhoseSavedKeyMovesItInKeyOrder) {
    Session s;
    s.WriteGolfers(Club());
    // The browse was at position 1 when the key was changed. Staying at that position would show
    // JONES, now first, so the position has to follow the golfer to 5.
    FindGolfer(s, "ada").Keys({"R", Enter, "X"}).TypeLine("1").TypeLine("zed").Key("S").Run();
    EXPECT_EQ(ShownKey(s), "ZED") << s.Dump();
    // Only the key order changes: the golfer keeps its place in the file, record 2, which is index
    // 1.
    EXPECT_EQ(TrimmedField(s.Golfers()[1].KeyName), "ZED");
    EXPECT_EQ(Utf8(s.Row(4)), PositionRow("    Record Number: 5 of 5 "));

    // The PgDn shows that the new position is really in use. From ABEL at 1 it leads to JONES at
    // 2, whereas from the old position 5 it would wrap round to ABEL.
    FindGolfer(s, "zed").Keys({"R", Enter, "X"}).TypeLine("1").TypeLine("abel").Keys({"S", PgDn});
    s.Run();
    EXPECT_EQ(ShownKey(s), "JONES") << s.Dump();  // ABEL is first now, JONES second
    EXPECT_EQ(Utf8(s.Row(4)), PositionRow("    Record Number: 2 of 5 "));
}

TEST(ToggleMarkRoutine, WritesTheGolferOfIndexPosAndShowsIt) {
    Session s;
    s.WriteGolfers(Club());
    s.RunScreen("JONES", [] {
        // The screen is cleared first, so the key name checked below can only have been drawn by
        // ToggleMark itself.
        ClearScreen();
        ToggleMark(RecordBuffer, "M");
    });
    EXPECT_EQ(MarkInFile(s, 4), '*');
    EXPECT_EQ(ShownKey(s), "JONES") << s.Dump();
}

TEST(ToggleMarkRoutine, OtherKeysWriteNothingAndDrawNothing) {
    Session s;
    std::vector<GolferRecord> club = Club();
    // JONES is marked in the file, so the blank mark put in the buffer below differs from it and a
    // write would change the bytes.
    club[3].Mark[0] = '*';
    s.WriteGolfers(club);
    // The bytes are taken once, before the loop, so a write by one key cannot become the expected
    // value for the next.
    const std::string before = s.FileBytes("Scores.Ran");
    // P and PgDn have a meaning in the browse but not for ToggleMark, and the empty string checks
    // a key with no first character.
    for (const std::string& key : {std::string("X"), std::string("P"), PgDn, std::string("")}) {
        s.RunScreen("JONES", [&] {
            ClearScreen();
            SetField(RecordBuffer.Mark, " ");  // would show in the file if it were written
            ToggleMark(RecordBuffer, key);
        });
        EXPECT_EQ(s.FileBytes("Scores.Ran"), before) << key;
        EXPECT_EQ(s.Text(5), "") << key << "\n" << s.Dump();
    }
}

}  // namespace
