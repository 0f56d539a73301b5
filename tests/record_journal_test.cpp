// The record journal: a golfer written over an old record is whole after a crash at any byte,
// the old one or the new one, and a journal entry that is torn or not this file's is passed by.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/failure.h"
#include "platform/file_io.h"
#include "platform/platform.h"
#include "shell/run.h"
#include "store/daily_copy.h"
#include "store/data_file.h"
#include "store/golfer_record.h"

namespace {

std::vector<GolferRecord> Club() {
    return {MakeGolfer("ADAMS", "Adams", "Bob", "01/05/24", {{501, 88, 70.5f, 120}}),
            MakeGolfer("BROWN", "Brown", "Cy", "12/12/23", {{412, 90, 71.2f, 118}}),
            MakeGolfer("CLARK", "Clark", "Di", "06/30/21")};
}

GolferRecord Changed() {
    return MakeGolfer("BROWNE", "Browne", "Cyril", "12/12/23",
                      {{415, 84, 72.0f, 125}, {412, 90, 71.2f, 118}});
}

// In a child: opens the golfer file and writes the golfer as record n with the fault planned.
// The child's end: the signal that ended it, or 1000 + its exit code (2 for a failure).
int WriteInChild(long n, const GolferRecord& golfer, const FileFaultPlan& plan) {
    const pid_t child = fork();
    if (child == 0) {
        Platform.scripted = true;
        Platform.fixedClock = TestClock();
        ResetProgramState();
        OpenDataFile();
        TakeDailyCopy();  // the day's copy is made before the write, so the plan counts its calls
        FileFaults = plan;
        try {
            WriteRecord(n, golfer);
        } catch (const ProgramFailure&) {
            _exit(2);  // as the program ends: the data file is not closed by hand
        }
        CloseDataFile();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 1000 + WEXITSTATUS(status);
}

struct JournalCase {
    const char* what;
    std::string tail;  // a partial record at the end of the file
    long record;       // the record written: 2 rewrites BROWN, 4 appends over the tail
};

// Every file call of the write in turn is cut before it acts, and every write call after 0, 13,
// 26, ... 299 and 300 of its bytes. After the restart the file holds the old club or the new one,
// and a file that the cut left torn holds the new one.
TEST(RecordJournal, AWriteCutAtAnyCallAndAnyByteIsWholeOldOrNewAfterTheRestart) {
    const JournalCase cases[] = {
        {"a golfer rewritten in place", "", 2},
        {"an append over a trailing partial record", "part of a record", 4},
    };
    std::vector<long> cuts;
    for (long cut = 0; cut <= RecordLength; cut += 13)
        cuts.push_back(cut);
    cuts.push_back(RecordLength - 1);
    for (const JournalCase& c : cases) {
        std::vector<GolferRecord> newClub = Club();
        if (c.record <= 3)
            newClub[static_cast<std::size_t>(c.record - 1)] = Changed();
        else
            newClub.push_back(Changed());
        const std::string oldBytes = GolferFileBytes(Club()) + c.tail;
        const std::string newBytes = GolferFileBytes(newClub) + c.tail;
        struct Sweep {
            FileFault fault;
            FileCall only;
            std::vector<long> cuts;
        };
        const Sweep sweeps[] = {{FileFault::Crash, FileCall::Any, {-1}},
                                {FileFault::Tear, FileCall::Write, cuts}};
        int repaired = 0;
        for (const Sweep& sweep : sweeps) {
            for (long call = 1;; ++call) {
                bool completed = false;
                for (const long cut : sweep.cuts) {
                    SCOPED_TRACE(std::string(c.what) + ", call " + std::to_string(call) + ", cut " +
                                 std::to_string(cut));
                    Session s;
                    s.SkipFlushes();
                    std::ofstream("Scores.Ran", std::ios::binary) << oldBytes;
                    const int end =
                        WriteInChild(c.record, Changed(),
                                     {sweep.fault, call, 0, false, 0, cut, sweep.only, true});
                    if (end == 1000) {
                        completed = true;
                        break;
                    }
                    ASSERT_EQ(end, SIGKILL);
                    const std::string cutFile = s.FileBytes("Scores.Ran");
                    s.Run();  // start-up to the welcome screen
                    const std::string after = s.FileBytes("Scores.Ran");
                    EXPECT_TRUE(after == oldBytes || after == newBytes) << after.size();
                    if (cutFile != oldBytes && cutFile != newBytes) {
                        EXPECT_EQ(after, newBytes);
                        ++repaired;
                    }
                    EXPECT_FALSE(s.Exists("Scores.Jnl"));
                }
                if (completed)
                    break;
                ASSERT_LT(call, 30) << "the write never completed";
            }
        }
        EXPECT_GT(repaired, 0) << c.what << ": no cut tore the golfer file";
    }
}

TEST(RecordJournal, AnEntryOfAnotherFileIsPassedByAndRemoved) {
    Session s;
    s.WriteGolfers(Club());
    // The child dies with the entry on disk, before the golfer file is written (call 5).
    ASSERT_EQ(WriteInChild(2, Changed(), {FileFault::Crash, 5, 0, false, 0}), SIGKILL);
    ASSERT_TRUE(s.Exists("Scores.Jnl"));
    ASSERT_EQ(s.FileBytes("Scores.Ran"), GolferFileBytes(Club()));
    // Another file is put under the name (a copy of the club restored from elsewhere).
    std::ofstream("copy", std::ios::binary) << GolferFileBytes(Club());
    ASSERT_EQ(std::rename("copy", "Scores.Ran"), 0);
    s.Run();
    EXPECT_EQ(s.FileBytes("Scores.Ran"), GolferFileBytes(Club()));
    EXPECT_FALSE(s.Exists("Scores.Jnl"));
}

TEST(RecordJournal, AFailedRewriteIsFinishedAtTheRestartAndAFailedAppendIsTakenBack) {
    struct Case {
        const char* what;
        long record;
        bool newGolferAfterRestart;
    };
    const Case cases[] = {{"a rewrite", 2, true}, {"an append over a partial record", 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        std::ofstream("Scores.Ran", std::ios::binary) << GolferFileBytes(Club()) + "part";
        // Call 5 is the write of the golfer file itself.
        EXPECT_EQ(WriteInChild(c.record, Changed(), {FileFault::Fail, 5, EIO, false, 0}), 1002);
        s.Run();
        std::vector<GolferRecord> expected = Club();
        if (c.newGolferAfterRestart)
            expected[1] = Changed();
        EXPECT_EQ(s.FileBytes("Scores.Ran"), GolferFileBytes(expected) + "part");
        EXPECT_FALSE(s.Exists("Scores.Jnl"));
    }
}

}  // namespace
