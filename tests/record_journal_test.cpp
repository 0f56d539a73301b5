// The record journal: a write of a golfer cut short at any byte, or failed, is taken back, so
// the golfer is whole and as before; in the folder where it happened or in a copy of it, and the
// welcome screen names the golfer. A journal entry that is torn, or that the record no longer
// fits, changes nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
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

std::string UndoneLine(const char* key) {
    return std::string("The change to ") + key + " that was cut short was undone";
}

std::string Note(const Session& s) {
    const std::string row = s.Text(20);
    return row.substr(std::min(row.find_first_not_of(' '), row.size()));
}

// Every file call of the write in turn is cut before it acts, and every write call after 0, 13,
// 26, ... 299 and 300 of its bytes. After the restart, in the folder and in a copy of it, the
// file holds the old club, and a file the cut left changed was put back with a line naming the
// golfer; only a kill after the journal was cleared, when the golfer was saved, keeps the new.
TEST(RecordJournal, AWriteCutAtAnyCallAndAnyByteIsTakenBackAfterTheRestartHereOrInACopy) {
    const JournalCase cases[] = {
        {"a golfer rewritten in place", "", 2},
        {"an append over a trailing partial record", "part of a record", 4},
        {"an append at a whole length", "", 4},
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
        const char* key = c.record == 2 ? "BROWN" : "BROWNE";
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
                    const bool changed = s.FileBytes("Scores.Ran") != oldBytes;
                    // Once the journal is cleared the golfer is saved: a kill after that keeps it.
                    const bool saved = changed && s.FileBytes("Scores.Jnl").empty();
                    Session copy;
                    CopyFolderFiles(s.Dir(), copy.Dir());
                    for (Session* restart : {&copy, &s}) {
                        std::filesystem::current_path(restart->Dir());
                        restart->Run();  // start-up to the welcome screen
                        EXPECT_EQ(restart->FileBytes("Scores.Ran"), saved ? newBytes : oldBytes);
                        EXPECT_FALSE(restart->Exists("Scores.Jnl"));
                        if (changed && !saved) {
                            EXPECT_EQ(Note(*restart), UndoneLine(key));
                        }
                    }
                    repaired += changed && !saved ? 1 : 0;
                }
                if (completed)
                    break;
                ASSERT_LT(call, 30) << "the write never completed";
            }
        }
        EXPECT_GT(repaired, 0) << c.what << ": no cut changed the golfer file";
    }
}

// The entry is on disk, the golfer file not yet written (the child dies at its write).
void LeaveEntryBeforeTheWrite(long n) {
    ASSERT_EQ(WriteInChild(n, Changed(), {FileFault::Crash, 2, 0, false, 0, -1, FileCall::Write}),
              SIGKILL);
    ASSERT_TRUE(std::filesystem::exists("Scores.Jnl"));
    ASSERT_EQ(FileText("Scores.Ran"), GolferFileBytes(Club()));
}

// The record as a power cut could leave it, made by hand in a copy of the folder: the first
// bytes new, the rest old.
TEST(RecordJournal, ARecordTornByHandInACopiedFolderIsPutBackWholeAndNamed) {
    Session s;
    s.WriteGolfers(Club());
    LeaveEntryBeforeTheWrite(2);
    Session copy;
    CopyFolderFiles(s.Dir(), copy.Dir());
    std::string torn = GolferFileBytes(Club());
    const std::string changed = GolferFileBytes({Changed()});
    torn.replace(RecordLength, 120, changed.substr(0, 120));
    std::ofstream("Scores.Ran", std::ios::binary) << torn;
    copy.Run();
    EXPECT_EQ(copy.FileBytes("Scores.Ran"), GolferFileBytes(Club()));
    EXPECT_EQ(Note(copy), UndoneLine("BROWN"));
    EXPECT_FALSE(copy.Exists("Scores.Jnl"));
}

// A record that is neither the old golfer nor the new one was changed by other means: it is
// left as it is, and so is every other byte; a journal that is no whole entry changes nothing.
TEST(RecordJournal, AnEntryTheFileNoLongerFitsOrATornOneChangesNothingAndIsSaid) {
    {
        Session s;
        s.WriteGolfers(Club());
        LeaveEntryBeforeTheWrite(2);
        std::vector<GolferRecord> other = Club();
        other[1] = MakeGolfer("BROWN", "Brown", "Cy", "12/12/23", {{520, 77, 70.0f, 110}});
        s.WriteGolfers(other);
        s.Run();
        EXPECT_EQ(s.FileBytes("Scores.Ran"), GolferFileBytes(other));
        EXPECT_EQ(Note(s),
                  "Record 2 (BROWN) was changed since its change was cut short; left as "
                  "it is");
        EXPECT_FALSE(s.Exists("Scores.Jnl"));
    }
    for (const std::string& journal :
         {std::string("FLJOURN2 and then garbage"), std::string(400, '\xff')}) {
        Session s;
        s.WriteGolfers(Club());
        std::ofstream("Scores.Jnl", std::ios::binary) << journal;
        s.Run();
        EXPECT_EQ(s.FileBytes("Scores.Ran"), GolferFileBytes(Club()));
        EXPECT_EQ(Note(s), "A torn Scores.Jnl was thrown away; no golfer was changed");
        EXPECT_FALSE(s.Exists("Scores.Jnl"));
    }
}

// The screen said the save failed: the golfer is as before at once, and the restart has
// nothing to put right and says nothing.
TEST(RecordJournal, AFailedSaveIsTakenBackAndTheRestartFindsTheGolferAsBefore) {
    struct Case {
        const char* what;
        long record;
        int error;
    };
    const Case cases[] = {{"a rewrite, I/O error", 2, EIO},
                          {"a rewrite, full disk", 2, ENOSPC},
                          {"an append over a partial record", 4, ENOSPC}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        const std::string before = GolferFileBytes(Club()) + "part";
        std::ofstream("Scores.Ran", std::ios::binary) << before;
        // The second write is that of the golfer file itself, after the journal's.
        EXPECT_EQ(WriteInChild(c.record, Changed(),
                               {FileFault::Fail, 2, c.error, false, 0, -1, FileCall::Write}),
                  1002);
        EXPECT_EQ(s.FileBytes("Scores.Ran"), before);
        s.Run();
        EXPECT_EQ(s.FileBytes("Scores.Ran"), before);
        // Only the partial record the club already had is named; nothing was put right.
        EXPECT_EQ(Note(s), "Scores.Ran ends in part of a record (part); fairlow --check names it");
        EXPECT_FALSE(s.Exists("Scores.Jnl"));
    }
}

}  // namespace

namespace {

// A golfer marked from the browse screen: one journaled write, then the run ends and every file
// is closed. Each close in turn fails: the run ends with one line naming the file, the golfer
// saved or not, never torn; a failed close of the golfer file at the end keeps it saved (every
// write was flushed before the close).
TEST(RecordJournal, AFailedCloseOfTheGolferFileOrTheJournalIsOneLineNamingIt) {
    std::vector<std::string> failures;
    for (long close = 1; close <= 20; ++close) {
        SCOPED_TRACE("close " + std::to_string(close));
        Session s;
        s.WriteGolfers(Club());
        s.Keys({" ", "5", "\r", "B", "R", "O", "W", "N", "\r", "M", " "});
        s.Faults({FileFault::Fail, close, EIO, false, 0, -1, FileCall::Close});
        const RunResult result = s.Run();
        if (result.end != RunEnd::Failed)
            continue;
        failures.push_back(result.failure);
        std::vector<GolferRecord> marked = Club();
        marked[1].Mark[0] = '*';
        const std::string now = s.FileBytes("Scores.Ran");
        EXPECT_TRUE(now == GolferFileBytes(marked) || now == GolferFileBytes(Club()))
            << result.failure;
        // The closes at the end of the run come after the golfer was saved.
        if (result.failure == "Device I/O error: Scores.Ran") {
            EXPECT_EQ(now, GolferFileBytes(marked));
        }
    }
    for (const char* name : {"Scores.Ran", "Scores.Jnl"}) {
        EXPECT_NE(
            std::find(failures.begin(), failures.end(), std::string("Device I/O error: ") + name),
            failures.end())
            << name;
    }
}

}  // namespace
