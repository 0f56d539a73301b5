// Start-up and the main menu, run whole through the harness.
#include <gtest/gtest.h>

#include <cstdio>

#include "harness.h"
#include "store/golfer_record.h"
#include "ui/screen.h"
#include "ui/wait_key.h"

namespace {

using namespace keys;

TEST(StartUp, EmptyDirectoryCreatesTheFileAndShowsTheBannerWithNoRecords) {
    Session s;
    // The folder name is global and is shown in the message about a new club. It is cleared after
    // the run so that later tests do not see it.
    ClubFolder = "/home/sec/golf";
    const RunResult result = s.Run();
    ClubFolder.clear();
    // No key was queued, so the run stops where the banner waits for one, and the screen is
    // compared as it stood then.
    EXPECT_EQ(result.end, RunEnd::ScriptEnded);
    EXPECT_TRUE(s.Exists("Scores.Ran"));
    EXPECT_EQ(s.FileBytes("Scores.Ran"), "");
    ExpectScreen(s, R"(







                 ██████████████████████████████████████████████
                 █░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░█
                 █░╔════════════════════════════════════════╗░█
                 █░║                                        ║░█
                 █░║           Welcome to Fairlow           ║░█
                 █░║                                        ║░█
                 █░╚════════════════════════════════════════╝░█
                 █░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░█
                 ██████████████████████████████████████████████

                  There are no records in the Scores.Ran file

 A new club: no Scores.Ran was found in /home/sec/golf; it has been made empty


                          Press any key to continue...
)");
}

TEST(StartUp, IndexReportCountsWholeRecordsAndLeavesAnUnderlineCursor) {
    Session s;
    s.WriteGolfers({MakeGolfer("SMITH"), MakeGolfer("JONES"), MakeGolfer("ADAMS")});
    {
        // The records are read before the file is opened for writing, because opening it with "wb"
        // empties it. The seven extra bytes are too few for a record, so the count must stay at 3.
        std::string bytes = s.FileBytes("Scores.Ran") + "partial";  // a torn tail is not a record
        std::FILE* f = std::fopen("Scores.Ran", "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        // The file has to be closed before the run, or the bytes might still sit in the buffer
        // when the program reads it.
        std::fclose(f);
    }
    s.Run();
    EXPECT_EQ(s.Text(18), std::string(19, ' ') + " 3 records have been sorted and indexed");
    EXPECT_EQ(Screen.cursorScanStart, 11);
    EXPECT_EQ(Screen.cursorScanEnd, 13);
}

TEST(MainMenu, ShowsTheRecordCountTheChoicesAndTheClock) {
    Session s;
    s.WriteGolfers({MakeGolfer("SMITH"), MakeGolfer("JONES")});
    // The one key dismisses the start-up banner. The script then runs out at the menu, which
    // leaves the menu on the screen for the comparison.
    s.Key(Any).Run();
    ExpectScreen(s, R"(
╔══════════════╦════════════════════════════════════════════════╦══════════════╗
║    03/07/24  ║                 F A I R L O W                  ║  09:05:03    ║
╠══════════════╩════════════════════════════════════════════════╩══════════════╣
║                  There are currently 2 records in the file                   ║
║             Enter a Selection (1 - 7)  or <Letter> of selection              ║
║                            Or press <Esc> to quit                            ║
║                                                                              ║
║                                                                              ║
║                  1 - <I>nsert new Golfers into the data files                ║
║                  2 - <A>dd Scores to an existing record.                     ║
║                  3 - <P>rint All Records                                     ║
║                  4 - <M>ake a schedule.                                      ║
║                  5 - <B>rowse, print, mark, unmark a golfer's record         ║
║                  5 - <C>hange a record, correct Scores.                      ║
║                  6 - <D>elete a marked golf record                           ║
║                  7 - Exit Program.                                           ║
║                                                                              ║
║                                                                              ║
║                                                                              ║
╚══════════════════════════════════════════════════════════════════════════════╝
)");
    EXPECT_FALSE(Screen.cursorVisible);
}

TEST(MainMenu, EmptyFileShowsZeroRecords) {
    Session s;
    s.Key(Any).Run();
    const std::string count = "There are currently 0 records in the file ";
    // Row 4 has its frame in column 1 and 18 blanks after it, so the sentence starts in column 20.
    EXPECT_EQ(s.At(4, 20, count), count);
}

TEST(MainMenu, UnknownKeysGiveTheBellAndTheWrongNumberMessage) {
    // The keys cover a digit outside the choices, a letter that no choice uses, a function key and
    // an arrow. A new session for each one also starts the bell count again from 0.
    for (const std::string& key : {std::string("9"), std::string("X"), F1, Up}) {
        Session s;
        s.Keys({Any, key}).Run();
        EXPECT_EQ(s.Text(22).substr(19), " Wrong Number ! Press any key to continue") << s.Dump();
        EXPECT_EQ(Platform.bellCount, 1);
    }
}

TEST(MainMenu, TheKeyThatDismissesTheMessageIsNotActedOn) {
    Session s;
    // "7" dismisses the message and must not end the program; the menu is drawn again.
    const RunResult result = s.Keys({Any, "X", "7"}).Run();
    // Had "7" been acted on, the run would have ended with Quit. ScriptEnded shows that the
    // program went back to waiting for a key, and the empty row 22 that the message is gone.
    EXPECT_EQ(result.end, RunEnd::ScriptEnded);
    EXPECT_EQ(s.Text(22), "");
    const std::string count = "There are currently 0 records in the file ";
    EXPECT_EQ(s.At(4, 20, count), count);
}

TEST(MainMenu, EachChoiceOpensItsScreenInEitherCase) {
    struct Case {
        const char* key;
        const char* title;  // on row 2 of the screen the choice opens
    };
    const char* adding = "A D D    R E C O R D S";
    const char* browsing = "B R O W S E    R E C O R D S";
    const char* listing = "P R I N T  E N T I R E  L I S T";
    const char* scheduling = "T E E O F F   S C H E D U L E";
    const char* deleting = "F I L T E R   R E C O R D S";
    // The titles follow what the program opens, not the wording of the menu: "2" and "A" for
    // adding scores, and "C" for changing a record, lead to the browse screen, because they work
    // on a record that must be found first.
    const Case cases[] = {
        {"1", adding},   {"i", adding},     {"I", adding},     {"2", browsing}, {"a", browsing},
        {"5", browsing}, {"b", browsing},   {"C", browsing},   {"c", browsing}, {"3", listing},
        {"p", listing},  {"4", scheduling}, {"m", scheduling}, {"6", deleting}, {"d", deleting},
    };
    for (const Case& c : cases) {
        Session s;
        s.WriteGolfers({MakeGolfer("SMITH")});
        const RunResult result = s.Keys({Any, c.key}).Run();
        EXPECT_EQ(result.end, RunEnd::ScriptEnded) << c.key;
        EXPECT_NE(s.Text(2).find(c.title), std::string::npos) << c.key << "\n" << s.Dump();
        // A choice that was not recognised would ring the bell, so the count must stay at 0.
        EXPECT_EQ(Platform.bellCount, 0) << c.key;
    }
}

TEST(KeyReader, UpperCasesOrdinaryKeysOnlyAndWritesTheClockEvenWhenAKeyWaits) {
    struct Case {
        std::string key;
        std::string lastKey;
    };
    // "{" comes right after "z" in the character table and guards the upper end of the range. Keys
    // without a character are two bytes, a zero and a code, and need the explicit length because a
    // plain literal would end at the zero. Their code must stay as it is: upper-casing the "i" of
    // Alt+F2 would turn it into PgUp.
    const Case cases[] = {
        {"s", "S"},
        {"Z", "Z"},
        {"\x82", "\x82"},  // a code page 437 letter is not one of a to z
        {"{", "{"},
        {std::string("\0i", 2), std::string("\0i", 2)},  // Alt+F2 is not PgUp
        {std::string("\0q", 2), std::string("\0q", 2)},  // Alt+F10 is not PgDn
        {PgDn, PgDn},
    };
    for (const Case& c : cases) {
        // Row 2 is compared whole below, so nothing from an earlier case may be left on it.
        ClearScreen();
        Platform.scripted = true;
        Platform.fixedClock = TestClock();
        Platform.scriptKeys.assign({c.key});
        MoveCursor(7, 12);
        WaitKeyWithClock();
        EXPECT_EQ(LastKey, c.lastKey);
        // Five blanks put the date in columns 6 to 13, and 54 more put the time at column 68, the
        // places the main menu leaves for them.
        EXPECT_EQ(ScreenRowText(2),
                  std::string(5, ' ') + "03/07/24" + std::string(54, ' ') + "09:05:03");
        EXPECT_FALSE(Screen.cursorVisible);
        // The clock does not take the cursor away from a screen that asked mid-line.
        EXPECT_EQ(Screen.cursorRow, 7);
        EXPECT_EQ(Screen.cursorColumn, 12);
    }
}

TEST(KeyReader, PollsUntilAKeyComes) {
    ClearScreen();
    Platform.scripted = true;
    Platform.fixedClock = TestClock();
    // The two NoKey entries are polls that find nothing. The reader must go on past them, and the
    // empty script at the end shows that it took all three entries.
    Platform.scriptKeys.assign({NoKey, NoKey, "x"});
    WaitKeyWithClock();
    EXPECT_EQ(LastKey, "X");
    EXPECT_TRUE(Platform.scriptKeys.empty());
}

TEST(MainMenu, EscAndSevenEndTheProgramAndClearTheScreen) {
    for (const std::string& key : {Esc, std::string("7")}) {
        Session s;
        const RunResult result = s.Keys({Any, key}).Run();
        EXPECT_EQ(result.end, RunEnd::Quit);
        // Quitting must leave no text behind on any of the 25 rows.
        for (int row = 1; row <= 25; ++row)
            EXPECT_EQ(s.Text(row), "") << row;
    }
}

}  // namespace
