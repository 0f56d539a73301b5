// Every file call of every operation failed in turn, as SQLite tests its I/O: each operation
// runs again and again with its 1st, 2nd, 3rd ... file call failing (an I/O error on any call, a
// full disk on a write), killing the program, or tearing a write, until it runs to its end
// without reaching the chosen call. After each run and a restart the club and the log are the
// operation done or not done, every golfer whole and there once, no working file is left, and a
// failure that ended the run said so in one line naming the error and the file. After a kill the
// folder is also copied (new files, new inode numbers, as `cp -r`, tar or rsync make them) and,
// separately, moved to another folder by copying, and the restart there must find the same.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/failure.h"
#include "platform/file_io.h"
#include "reports/purge_files.h"
#include "store/daily_copy.h"
#include "store/golfer_record.h"

namespace {

using namespace keys;

// An operation from the welcome screen. Its script ends with the key that makes the change
// and one key more: the key a failed day's copy waits for before the change goes ahead (when
// the copy does not fail, the key goes to the screen after the change, which ignores it).
struct Operation {
    const char* name;
    KeyScript keys;
    bool tail = false;  // the golfer file ends in a partial record
};

// Test names and failure messages show the operation by its name.
void PrintTo(const Operation& op, std::ostream* out) {
    *out << op.name;
}

KeyScript BrowseTo(std::string_view key) {
    return KeyScript{Any, "5", Enter}.TypeLine(key);
}

const KeyScript AddGolfer =
    KeyScript{Any, "1", Enter}
        .TypeLines({"NEWMAN", "03/07/24", "Newman", "Ned", "1", "501", "88", "70.5", "120"})
        .Keys({"Y", Any});

const Operation Operations[] = {
    {"add a golfer", AddGolfer},
    {"add a golfer over a partial record", AddGolfer, true},
    {"post a round",
     BrowseTo("BROWN").Keys({"A"}).TypeLines({"415", "84", "72", "125"}).Keys({"S", Any})},
    {"correct a round",
     BrowseTo("BROWN").Keys({"C", Enter, "X"}).TypeLines({"1", "99", "", "", ""}).Keys({"S", Any})},
    {"change a key",
     BrowseTo("BROWN").Keys({"R", Enter, "X"}).TypeLines({"1", "BROWNE"}).Keys({"S", Any})},
    {"mark a golfer", BrowseTo("CLARK").Keys({"M", Any})},
    {"purge the marked golfers", {Any, "6", Enter, Any}},
    {"print the list", KeyScript{Any, "3"}.TypeLines({"hilltop", "Mar 7 2024"}).Keys({Enter, Any})},
    {"print a schedule", KeyScript{Any, "4"}.TypeLines({"1", "03/15/24", "Fairlow Links", "0800",
                                                        "", "Ames", "Bell", "Cole", "Dunn", "ZZ"})},
};

const std::string EarlierLog = "\"EARLIER\"\r\n";
const std::string Tail = "a partial record";

std::vector<GolferRecord> Club() {
    GolferRecord miller = MakeGolfer("MILLER", "Miller", "Ann", "02/11/22", {{301, 95, 70, 113}});
    miller.Mark[0] = '*';
    return {MakeGolfer("CLARK", "Clark", "Di", "06/30/21"),
            MakeGolfer("BROWN", "Brown", "Cy", "12/12/23", {{412, 90, 71.2f, 118}}), miller,
            MakeGolfer("ADAMS", "Adams", "Bob", "01/05/24", {{501, 88, 70.5f, 120}})};
}

void WriteFixture(const Operation& op, bool dayCopyMade) {
    std::ofstream("Scores.Ran", std::ios::binary)
        << GolferFileBytes(Club()) + (op.tail ? Tail : "");
    std::ofstream("DELETED.seq", std::ios::binary) << EarlierLog;
    if (dayCopyMade) {
        ASSERT_EQ(MakeDailyCopy(TestClock()), "");
    }
}

// The files an operation leaves.
struct Outcome {
    std::string club;
    std::string log;
};

Outcome OutcomeOf(const Session& s) {
    return {s.FileBytes("Scores.Ran"), s.FileBytes("DELETED.seq")};
}

bool operator==(const Outcome& a, const Outcome& b) {
    return a.club == b.club && a.log == b.log;
}

// The names a failure line may give: the files of the program and the directory.
bool NamesAProgramFile(const std::string& failure, int error) {
    for (const char* name : {"Scores.Ran", "Scores.Jnl", "DELETED.seq", "GolfFILT.DAT",
                             "Scores.Bak", "Purge.Int", "PRINTER.PRN", "current directory"}) {
        if (failure == ErrorName(error) + ": " + name)
            return true;
    }
    return false;
}

// After a run that went wrong: the restart starts cleanly and the files are the operation done
// or not done.
void ExpectRestartFindsDoneOrNotDone(Session& s, const Outcome& before, const Outcome& after) {
    const RunResult restart = s.Run();  // start-up to the welcome screen
    EXPECT_EQ(restart.end, RunEnd::ScriptEnded) << restart.failure;
    const Outcome now = OutcomeOf(s);
    // Every write goes through the journal, so even an append cut short is taken back whole.
    EXPECT_TRUE(now == before || now == after)
        << "golfer file of " << now.club.size() << " bytes, log of " << now.log.size();
    EXPECT_EQ(WorkingFilesLeft(s), std::vector<std::string>{});
    EXPECT_NE(s.Text(18).find("records have been sorted and indexed"), std::string::npos)
        << s.Dump();
}

// The restart after a kill in the folder itself, in a copy of it, and in another folder the
// files were moved to by copying (the originals removed once copied, as `mv` across disks
// does). Each starts from the files as the kill left them.
void ExpectEveryRestartFindsDoneOrNotDone(Session& s, const Outcome& before, const Outcome& after) {
    Session copy;
    Session moved;
    CopyFolderFiles(s.Dir(), copy.Dir());
    CopyFolderFiles(s.Dir(), moved.Dir());
    {
        SCOPED_TRACE("restarted in a copy of the folder");
        std::filesystem::current_path(copy.Dir());
        ExpectRestartFindsDoneOrNotDone(copy, before, after);
    }
    {
        SCOPED_TRACE("restarted in the folder itself");
        std::filesystem::current_path(s.Dir());
        ExpectRestartFindsDoneOrNotDone(s, before, after);
    }
    {
        SCOPED_TRACE("restarted in the folder the files were moved to");
        for (const auto& entry : std::filesystem::directory_iterator(s.Dir()))
            std::filesystem::remove_all(entry.path());
        std::filesystem::current_path(moved.Dir());
        ExpectRestartFindsDoneOrNotDone(moved, before, after);
        std::filesystem::current_path(s.Dir());
    }
}

class EveryFileCall : public testing::TestWithParam<Operation> {
  protected:
    // The files before and after the operation run with nothing failing.
    void SetUp() override {
        Session s;
        s.SkipFlushes();
        WriteFixture(GetParam(), false);
        before_ = OutcomeOf(s);
        s.Keys(GetParam().keys);
        const RunResult result = s.Run();
        ASSERT_EQ(result.end, RunEnd::ScriptEnded) << result.failure << s.Dump();
        after_ = OutcomeOf(s);
        printed_ = !s.Printed().empty();
    }

    void Queue(Session& s) const { s.Keys(GetParam().keys); }

    Outcome before_;
    Outcome after_;
    bool printed_ = false;
};

TEST_P(EveryFileCall, TheOperationDoesSomething) {
    EXPECT_TRUE(!(before_ == after_) || printed_) << GetParam().name;
}

// Each call in turn fails: an I/O error on any call, a full disk on a write. A failure in the
// day's copy is said on the message rows and the change goes ahead; any other failure that
// ends the run is one line naming the error and the file.
TEST_P(EveryFileCall, FailingAtEachCallLeavesTheOperationDoneOrNotDone) {
    struct Kind {
        int error;
        FileCall only;
    };
    for (const Kind kind : {Kind{EIO, FileCall::Any}, Kind{ENOSPC, FileCall::Write}}) {
        bool completed = false;
        for (long call = 1; !completed; ++call) {
            SCOPED_TRACE(std::string(ErrorName(kind.error)) + " at call " + std::to_string(call));
            Session s;
            s.SkipFlushes();
            WriteFixture(GetParam(), false);
            Queue(s);
            s.Faults({FileFault::Fail, call, kind.error, false, 0, -1, kind.only});
            const RunResult result = s.Run();
            completed = result.end != RunEnd::Failed && s.FileCallsOfLastRun() < call;
            if (result.end == RunEnd::Failed) {
                EXPECT_TRUE(NamesAProgramFile(result.failure, kind.error)) << result.failure;
            } else {
                // Passed over (the day's copy, a close of a file only read): the work is done.
                EXPECT_EQ(result.end, RunEnd::ScriptEnded);
                EXPECT_TRUE(OutcomeOf(s) == after_);
            }
            ExpectRestartFindsDoneOrNotDone(s, before_, after_);
            // A change the screen said had failed was taken back at once: the restart has
            // nothing of it to undo or to tell.
            for (int row = 20; row <= 22; ++row)
                EXPECT_EQ(s.Text(row).find("cut short"), std::string::npos) << s.Dump();
            ASSERT_LT(call, 400) << "the operation never ran to its end";
        }
    }
}

// Each call in turn kills the program: before the call acts, or after half of a write.
TEST_P(EveryFileCall, AKillAtEachCallLeavesTheOperationDoneOrNotDone) {
    for (const FileFault fault : {FileFault::Crash, FileFault::Tear}) {
        for (long call = 1;; ++call) {
            SCOPED_TRACE(std::string(fault == FileFault::Crash ? "kill" : "tear") + " at call " +
                         std::to_string(call));
            Session s;
            s.SkipFlushes();
            WriteFixture(GetParam(), true);  // the day's copy is tried in the test above
            const ChildEnd end = RunInChild(s, [&] {
                Queue(s);
                s.Faults({fault, call, 0, false, 0, -1, FileCall::Any});
            });
            if (end.exitCode == 0)
                break;
            ASSERT_EQ(end.exitCode, 128 + SIGKILL) << end.failure;
            ExpectEveryRestartFindsDoneOrNotDone(s, before_, after_);
            ASSERT_LT(call, 400) << "the operation never ran to its end";
        }
    }
}

std::string CaseName(const testing::TestParamInfo<Operation>& info) {
    std::string name;
    bool upper = true;
    for (const char ch : std::string(info.param.name)) {
        if (ch == ' ') {
            upper = true;
            continue;
        }
        name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
        upper = false;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Operations, EveryFileCall, testing::ValuesIn(Operations), CaseName);

}  // namespace
