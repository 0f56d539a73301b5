// The day's safety copy: the club as it stood before the day's first change, 14 days kept,
// and a copy that fails says so once and lets the change go ahead.
#include "store/daily_copy.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/file_io.h"
#include "store/file_check.h"
#include "ui/screen.h"
#include "ui/screen_toolkit.h"

namespace fs = std::filesystem;
using namespace keys;

namespace {

const char* const Log = "SMITH,Smith,Ann,01/02/20,5,12.3\r\n";

std::vector<GolferRecord> Club() {
    return {MakeGolfer("SMITH", "Smith", "Ann"), MakeGolfer("JONES", "Jones", "Bob")};
}

// Names in Backups, sorted.
std::vector<std::string> BackupNames(const Session& s) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(s.Dir() / "Backups", error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

ClockReading Day(int month, int day) {
    ClockReading clock = TestClock();
    clock.month = month;
    clock.day = day;
    return clock;
}

// Every test leaves the clock as the harness sets it.
class DailyCopy : public testing::Test {
  protected:
    void SetUp() override {
        Platform.fixedClock = TestClock();  // also for the calls made outside a run
        session.WriteGolfers(Club());
        std::ofstream(session.Dir() / "DELETED.seq", std::ios::binary) << Log;
    }
    void TearDown() override {
        Platform.fixedClock = TestClock();
        FileFaults = FileFaultPlan{};
    }
    // Marks JONES (or unmarks with "U") through the browse screen and leaves to the menu.
    void MarkJones(const std::string& key = "M") {
        session.Keys({Any, "2", Enter}).TypeLine("JONES").Keys({key, Esc}).Run();
    }
    Session session;
};

TEST_F(DailyCopy, TheFirstChangeOfTheDayLeavesTheClubAsItWas) {
    const std::string club = session.FileBytes("Scores.Ran");
    MarkJones();
    EXPECT_EQ(session.Golfers()[1].Mark[0], '*');  // the change went ahead
    EXPECT_EQ(BackupNames(session),
              (std::vector<std::string>{"DELETED-2024-03-07.seq", "Scores-2024-03-07.Ran"}));
    EXPECT_EQ(session.FileBytes("Backups/Scores-2024-03-07.Ran"), club);
    EXPECT_EQ(session.FileBytes("Backups/DELETED-2024-03-07.seq"), Log);

    // Later changes that day, also in a new run, keep the copy of the morning.
    MarkJones("U");
    EXPECT_EQ(session.FileBytes("Backups/Scores-2024-03-07.Ran"), club);

    // The next day's first change copies the club as the day before left it.
    const std::string evening = session.FileBytes("Scores.Ran");
    Platform.fixedClock = Day(3, 8);
    MarkJones();
    EXPECT_EQ(session.FileBytes("Backups/Scores-2024-03-08.Ran"), evening);
    EXPECT_EQ(session.FileBytes("Backups/Scores-2024-03-07.Ran"), club);
}

TEST(DailyCopyOf, EachKindOfChangeTakesTheCopyFirst) {
    struct Case {
        const char* what;
        KeyScript keys;
    };
    const Case cases[] = {
        {"add a golfer",
         KeyScript{Any, "1", Enter}
             .TypeLines({"NEWMAN", "1/1/24", "Newman", "Al", "1", "301", "88", "70.5", "113"})
             .Keys({"Y"})},
        {"post a round", KeyScript{Any, "2", Enter}
                             .TypeLine("JO")
                             .Keys({"A"})
                             .TypeLines({"301", "88", "70.5", "113"})
                             .Keys({"S"})},
        {"purge the marked golfer", {Any, "6", Enter, Any}},
    };
    for (const Case& c : cases) {
        Session s;
        std::vector<GolferRecord> club = Club();
        club[0].Mark[0] = '*';
        s.WriteGolfers(club);
        const std::string before = s.FileBytes("Scores.Ran");
        s.Keys(c.keys).Run();
        EXPECT_NE(s.FileBytes("Scores.Ran"), before) << c.what << "\n" << s.Dump();
        EXPECT_EQ(s.FileBytes("Backups/Scores-2024-03-07.Ran"), before) << c.what;
        EXPECT_FALSE(s.Exists("Backups/DELETED-2024-03-07.seq")) << c.what << ": there was none";
    }
}

TEST_F(DailyCopy, OnlyTheNewestFourteenDaysAreKept) {
    fs::create_directory(session.Dir() / "Backups");
    for (int day = 1; day <= 16; ++day) {
        const std::string name = DayName(Day(2, day));
        std::ofstream(session.Dir() / "Backups" / ("Scores-" + name + ".Ran")) << day;
        if (day % 2 == 0)
            std::ofstream(session.Dir() / "Backups" / ("DELETED-" + name + ".seq")) << day;
    }
    std::ofstream(session.Dir() / "Backups" / "notes.txt") << "the secretary's own file";
    MarkJones();

    std::vector<std::string> expected = {"DELETED-2024-03-07.seq", "notes.txt"};
    for (int day = 4; day <= 16; ++day) {  // 13 older days and today
        const std::string name = DayName(Day(2, day));
        expected.push_back("Scores-" + name + ".Ran");
        if (day % 2 == 0)
            expected.push_back("DELETED-" + name + ".seq");
    }
    expected.push_back("Scores-2024-03-07.Ran");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(BackupNames(session), expected);
}

// Every file call of the copy fails in turn: each time the screen says so in one line until a
// key, is then as it was, no temporary file is left, and a copy under its own name is whole.
TEST_F(DailyCopy, AFailureAtAnyCallSaysSoOnceLeavesNoTemporaryFileAndGoesOn) {
    const std::string club = session.FileBytes("Scores.Ran");
    Platform.scripted = true;
    for (long n = 1;; ++n) {
        fs::remove_all(session.Dir() / "Backups");
        ClearScreen();
        CenterText(22, "Save the changes (Y/N)?");
        const std::string before = session.ScreenText();
        Platform.scriptKeys = {Any};
        FileFaults = FileFaultPlan{FileFault::Fail, n, ENOSPC};
        ForgetDailyCopy();
        TakeDailyCopy();
        const bool failed = FileFaults.calls >= n;
        FileFaults = FileFaultPlan{};
        if (!failed) {
            EXPECT_GT(n, 5);  // the copy makes a good many calls
            EXPECT_EQ(session.FileBytes("Backups/Scores-2024-03-07.Ran"), club);
            break;
        }
        EXPECT_TRUE(Platform.scriptKeys.empty()) << "call " << n << ": no key was waited for";
        EXPECT_EQ(session.ScreenText(), before) << "call " << n;
        for (const std::string& name : BackupNames(session)) {
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << "call " << n << ": " << name;
            const std::string bytes = session.FileBytes("Backups/" + name);
            EXPECT_TRUE(bytes == club || bytes == Log) << "call " << n << ": " << name;
        }
    }
}

// A kill at any call of the copy leaves at worst a temporary file, which the next start-up
// removes; the copies under their own names are whole, and the mark itself is never lost.
TEST_F(DailyCopy, AKillAtAnyCallLeavesNoTemporaryFileAfterTheRestart) {
    bool leftOne = false;
    for (long n = 1;; ++n) {
        fs::remove_all(session.Dir() / "Backups");
        session.WriteGolfers(Club());
        const std::string club = session.FileBytes("Scores.Ran");
        const ChildEnd end = RunInChild(session, [this, n] {
            session.Keys({Any, "2", Enter}).TypeLine("JONES").Keys({"M", Esc});
            session.SkipFlushes().Faults({FileFault::Crash, n, 0});
        });
        if (end.exitCode == 0)
            break;  // the mark went through without reaching call n
        ASSERT_EQ(end.exitCode, 128 + SIGKILL) << "call " << n << ": " << end.failure;
        const std::vector<std::string> left = BackupNames(session);
        leftOne = leftOne || std::any_of(left.begin(), left.end(), [](const std::string& name) {
                      return name.find(".tmp") != std::string::npos;
                  });
        session.Keys({Any}).Run();  // start-up to the welcome screen
        for (const std::string& name : BackupNames(session)) {
            EXPECT_EQ(name.find(".tmp"), std::string::npos) << "call " << n << ": " << name;
            const std::string bytes = session.FileBytes("Backups/" + name);
            EXPECT_TRUE(bytes == club || bytes == Log) << "call " << n << ": " << name;
        }
        EXPECT_EQ(session.Golfers().size(), 2u) << "call " << n;
    }
    EXPECT_TRUE(leftOne) << "no kill landed inside a copy's temporary file";
}

TEST_F(DailyCopy, AFailedCopyShowsOneLineUntilAKeyAndTheMarkIsStillSaved) {
    std::ofstream(session.Dir() / "Backups") << "a file where the folder should be";
    session.Keys({Any, "2", Enter}).TypeLine("JONES").Key("M").Run();
    EXPECT_EQ(session.Text(22),
              "             No safety copy: Not a directory: Backups. Press a key")
        << session.Dump();
    EXPECT_EQ(session.Text(21), "");
    EXPECT_EQ(session.Text(23), "");
    EXPECT_EQ(session.Golfers()[1].Mark[0], ' ');  // the key has not come yet

    session.Keys({Any, "2", Enter}).TypeLine("JONES").Keys({"M", Any, Esc}).Run();
    EXPECT_EQ(session.Golfers()[1].Mark[0], '*');
    EXPECT_EQ(session.FileBytes("Backups"), "a file where the folder should be");
}

}  // namespace

namespace {

// A copy in Backups for the day, made as the program makes one.
void PlantCopy(const ClockReading& day) {
    const ClockReading saved = *Platform.fixedClock;
    ASSERT_EQ(MakeDailyCopy(day), "");
    Platform.fixedClock = saved;
}

ClockReading Year(int year, int month, int day) {
    ClockReading clock = TestClock();
    clock.year = year;
    clock.month = month;
    clock.day = day;
    return clock;
}

const char* const ClockLine =
    "The computer's date is before the newest safety copy: check the clock";

std::string WelcomeNotes(const Session& s) {
    std::string notes;
    for (int row = 20; row <= 22; ++row) {
        const std::string text = s.Text(row);
        notes += text.substr(std::min(text.find_first_not_of(' '), text.size())) + "\n";
    }
    return notes;
}

// A dead battery: the clock reads 2000-01-01 while the fourteen copies are from 2024. The
// day's copy is made and kept, none of the later ones is removed, the welcome screen says to
// check the clock, and --check names the copies dated after today.
TEST_F(DailyCopy, WithTheClockBehindTheCopyJustMadeAndTheLaterOnesAreKept) {
    for (int day = 1; day <= DailyCopiesKept; ++day)
        PlantCopy(Day(2, day));
    const std::vector<std::string> before = BackupNames(session);
    Platform.fixedClock = Year(2000, 1, 1);
    MarkJones();
    std::vector<std::string> expected = before;
    expected.push_back("DELETED-2000-01-01.seq");
    expected.push_back("Scores-2000-01-01.Ran");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(BackupNames(session), expected);
    // A second run that day, and one the day after: still nothing removed.
    ForgetDailyCopy();
    MarkJones("U");
    Platform.fixedClock = Year(2000, 1, 2);
    ForgetDailyCopy();
    MarkJones();
    EXPECT_EQ(BackupNames(session).size(), expected.size() + 2);

    session.Run();  // to the welcome screen
    EXPECT_NE(WelcomeNotes(session).find(std::string(ClockLine) + "\n"), std::string::npos)
        << session.Dump();
    ClubCheck check;
    std::string why;
    ASSERT_TRUE(CheckClubFiles(".", ".", check, &why)) << why;
    long named = 0;
    for (const std::string& line : check.findings)
        named += line.find("dated after today (2000-01-02)") != std::string::npos ? 1 : 0;
    EXPECT_EQ(named, 2 * DailyCopiesKept);  // the golfer file and the log of each day
}

// A clock that ran ahead made a copy dated 2030; set right again, the copies of the days up to
// today are kept as before (the newest 14), the 2030 copy is kept beside them and not counted,
// and the welcome screen says once to check the clock.
TEST_F(DailyCopy, WithTheClockAheadOnceTheFutureCopyIsKeptAndNotCounted) {
    Platform.fixedClock = Year(2030, 5, 1);
    MarkJones();
    ASSERT_TRUE(session.Exists("Backups/Scores-2030-05-01.Ran"));
    for (int day = 1; day <= DailyCopiesKept + 2; ++day)
        PlantCopy(Day(2, day));
    Platform.fixedClock = TestClock();
    ForgetDailyCopy();
    MarkJones("U");
    std::vector<std::string> expected = {"DELETED-2030-05-01.seq", "Scores-2030-05-01.Ran",
                                         "DELETED-2024-03-07.seq", "Scores-2024-03-07.Ran"};
    for (int day = 4; day <= DailyCopiesKept + 2; ++day) {  // the newest 13 days before today
        expected.push_back("Scores-" + DayName(Day(2, day)) + ".Ran");
        expected.push_back("DELETED-" + DayName(Day(2, day)) + ".seq");
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(BackupNames(session), expected);

    session.Run();
    const std::string notes = WelcomeNotes(session);
    EXPECT_NE(notes.find(std::string(ClockLine) + "\n"), std::string::npos) << session.Dump();
    EXPECT_EQ(notes.find(ClockLine), notes.rfind(ClockLine)) << "said once";
}

// With every copy dated up to today nothing is said.
TEST_F(DailyCopy, WithTheClockRightNothingIsSaid) {
    PlantCopy(Day(3, 6));
    MarkJones();
    session.Run();
    EXPECT_EQ(WelcomeNotes(session).find(ClockLine), std::string::npos);
}

}  // namespace
