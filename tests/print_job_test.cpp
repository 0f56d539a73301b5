// Print jobs: a report's bytes from its start to the next menu wait, with the places its pages
// end; the flock on "PRINTER.PRN" while a job is open, the name opened again when the file was
// moved meanwhile, a printer that takes no bytes ended by a device timeout, and a job that a
// queue does not take kept in "PRINTER.PRN".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "platform/failure.h"
#include "platform/file_io.h"
#include "platform/platform.h"
#include "print/print_destination.h"
#include "reports/print_list.h"
#include "schedule/schedule_kinds.h"
#include "shell/run.h"
#include "store/golfer_record.h"
#include "store/key_index.h"
#include "ui/line_writer.h"
#include "ui/printer.h"
#include "ui/wait_key.h"

namespace {

using namespace keys;
using Clock = std::chrono::steady_clock;

void PrintLine(const std::string& text) {
    WriteText(PrinterOut, text);
    EndLine(PrinterOut);
}

// The failure line of ending the open job while the first file call of that kind fails with
// the errno; "" when ending it did not fail.
std::string FailureOfEndingTheJob(FileCall call, int error) {
    FileFaults = {};
    FileFaults.fault = FileFault::Fail;
    FileFaults.at = 1;
    FileFaults.error = error;
    FileFaults.only = call;
    std::string failure;
    try {
        EndPrintJob();
    } catch (const ProgramFailure& caught) {
        failure = caught.what();
    }
    FileFaults = {};
    return failure;
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Another program's hold on "PRINTER.PRN", as `flock PRINTER.PRN ...` takes it.
class OutsideLock {
  public:
    OutsideLock() : fd_(open("PRINTER.PRN", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)) {}
    ~OutsideLock() {
        if (fd_ >= 0)
            close(fd_);
    }
    bool Take() { return flock(fd_, LOCK_EX | LOCK_NB) == 0; }
    void Release() { flock(fd_, LOCK_UN); }

  private:
    int fd_;
};

std::vector<GolferRecord> Golfers(int n) {
    std::vector<GolferRecord> golfers;
    for (int i = 0; i < n; ++i)
        golfers.push_back(MakeGolfer("G" + std::to_string(1000 + i), "Last", "First", "01/01/24"));
    return golfers;
}

class PrintJobs : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetProgramState();
        Platform.scripted = true;
        Platform.scriptKeys.clear();
    }
    void TearDown() override {
        try {
            ClosePrinter();
        } catch (const std::exception&) {
        }
        ResetPrinter();
        PrintDestination = {};
        PrinterPatienceMs = 10000;
    }
    Session session;
};

TEST_F(PrintJobs, AnOpenJobHoldsTheLockUntilTheMenuWaits) {
    StartPrintJob(ReportKind::FirstTee);
    PrintLine("first foursome");
    FlushPrinter();  // a prompt's wait: the file is opened and written
    OutsideLock script;
    EXPECT_FALSE(script.Take()) << "the lock is free while the job is open";
    PrintLine("second foursome");
    Platform.scriptKeys = {" "};
    WaitKeyWithClock();  // the menu waits: the job is done
    EXPECT_TRUE(script.Take());
    EXPECT_EQ(session.Printed(), "first foursome\r\nsecond foursome\r\n");
}

TEST_F(PrintJobs, AJobWaitsForAnotherProgramsLockAndThenAppends) {
    OutsideLock script;
    ASSERT_TRUE(script.Take());
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        script.Release();
    });
    PrintLine("after the script");
    const Clock::time_point start = Clock::now();
    EndPrintJob();
    const double waited = SecondsSince(start);
    release.join();
    EXPECT_GE(waited, 0.25);
    EXPECT_EQ(session.Printed(), "after the script\r\n");
}

TEST_F(PrintJobs, AStopAskedForWhileThePrinterIsAwaitedEndsTheWaitAtOnce) {
    OutsideLock script;
    ASSERT_TRUE(script.Take());
    std::thread signal([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Platform.stopRequested = 1;  // as the handler of Ctrl-C or a hang-up sets it
    });
    PrintLine("held back");
    const Clock::time_point start = Clock::now();
    EXPECT_THROW(EndPrintJob(), StopRequested);
    signal.join();
    Platform.stopRequested = 0;
    EXPECT_LT(SecondsSince(start), 5.0) << "not the whole 10 s";
    EXPECT_NO_THROW(ClosePrinter()) << "the run's end does not wait again";
}

TEST_F(PrintJobs, ALockNotGivenInTimeIsADeviceTimeout) {
    PrinterPatienceMs = 300;
    OutsideLock script;
    ASSERT_TRUE(script.Take());
    PrintLine("never written");
    try {
        EndPrintJob();
        ADD_FAILURE() << "no failure";
    } catch (const ProgramFailure& failure) {
        EXPECT_STREQ(failure.what(), "Device timeout: PRINTER.PRN");
    }
    EXPECT_EQ(session.Printed(), "");
}

// `flock PRINTER.PRN mv PRINTER.PRN sent.prn`: the file is moved while the program waits for the
// lock; the job goes to a new "PRINTER.PRN", and the moved file keeps only what it held.
TEST_F(PrintJobs, AFileMovedWhileTheLockWasAwaitedIsOpenedAgainByName) {
    {
        std::FILE* earlier = std::fopen("PRINTER.PRN", "wb");
        std::fputs("earlier job\r\n", earlier);
        std::fclose(earlier);
    }
    OutsideLock script;
    ASSERT_TRUE(script.Take());
    std::thread mover([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        std::filesystem::rename("PRINTER.PRN", "sent.prn");
        script.Release();
    });
    PrintLine("this job");
    EndPrintJob();
    mover.join();
    EXPECT_EQ(session.FileBytes("sent.prn"), "earlier job\r\n");
    EXPECT_EQ(session.Printed(), "this job\r\n");
}

TEST_F(PrintJobs, APipeTakesTheJobWithoutALock) {
    ASSERT_EQ(mkfifo("PRINTER.PRN", 0600), 0);
    std::string received;
    std::thread reader([&] {
        const int fd = open("PRINTER.PRN", O_RDONLY | O_CLOEXEC);
        char buffer[4096];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
            received.append(buffer, static_cast<std::size_t>(n));
        close(fd);
    });
    std::string expected;
    for (int i = 0; i < 3000; ++i) {  // more than a pipe holds at once
        PrintLine("line " + std::to_string(i));
        expected += "line " + std::to_string(i) + "\r\n";
    }
    EndPrintJob();
    reader.join();
    EXPECT_EQ(received, expected);
}

// A pipe's writes go through the same file layer as a plain file's, so a failing write to a
// printer pipe is one failure line too (a reader that went away gives EPIPE).
TEST_F(PrintJobs, AFailedWriteToAPipeIsReported) {
    ASSERT_EQ(mkfifo("PRINTER.PRN", 0600), 0);
    const int reader = open("PRINTER.PRN", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    PrintLine("the record");
    const std::string failure = FailureOfEndingTheJob(FileCall::Write, EPIPE);
    close(reader);
    EXPECT_EQ(failure, "Broken pipe: PRINTER.PRN");
}

TEST_F(PrintJobs, APrinterThatStopsTakingBytesIsADeviceTimeout) {
    PrinterPatienceMs = 300;
    ASSERT_EQ(mkfifo("PRINTER.PRN", 0600), 0);
    // A reader that never reads: the pipe fills and the rest of the job cannot go.
    const int stalled = open("PRINTER.PRN", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(stalled, 0);
    const Clock::time_point start = Clock::now();
    try {
        // A full block is written while the report prints: that is where the wait begins.
        for (int i = 0; i < 10000; ++i)
            PrintLine(std::string(70, 'x'));
        EndPrintJob();
        ADD_FAILURE() << "no failure";
    } catch (const ProgramFailure& failure) {
        EXPECT_STREQ(failure.what(), "Device timeout: PRINTER.PRN");
    }
    EXPECT_GE(SecondsSince(start), 0.25);
    close(stalled);
}

// The whole program: a named pipe nobody reads ends the run at the main menu after the list
// with one line. The patience is shortened here; the end-to-end test in a terminal waits the
// real 10 s.
TEST(PrinterPipe, APipeWithoutAReaderEndsTheRunWithADeviceTimeout) {
    Session s;
    s.WriteGolfers(Golfers(3));
    ASSERT_EQ(mkfifo("PRINTER.PRN", 0600), 0);
    s.Keys({Any, "3"}).TypeLine("hilltop").TypeLine("Mar 7 2024").Keys({Enter, "7"});
    PrinterPatienceMs = 300;
    const RunResult result = s.Run();
    PrinterPatienceMs = 10000;
    EXPECT_EQ(result.end, RunEnd::Failed);
    EXPECT_EQ(result.failure, "Device timeout: PRINTER.PRN");
}

// A close of "PRINTER.PRN" that fails is a failure of the printer, as a failed write is: the
// bytes may never reach the paper. The same for a failed write, and for the open.
TEST_F(PrintJobs, AFailedOpenWriteOrCloseOfThePrinterFileIsReported) {
    struct Case {
        FileCall call;
        int error;
        const char* line;
    };
    const Case cases[] = {{FileCall::Open, EACCES, "Permission denied: PRINTER.PRN"},
                          {FileCall::Write, ENOSPC, "Disk full: PRINTER.PRN"},
                          {FileCall::Close, EIO, "Device I/O error: PRINTER.PRN"}};
    for (const Case& c : cases) {
        Session s;
        PrintLine("the record");
        EXPECT_EQ(FailureOfEndingTheJob(c.call, c.error), c.line);
        // The run's end does not try the failed printer file again, and lets go of it.
        EXPECT_NO_THROW(ClosePrinter());
        PrintLine("next run");
        EndPrintJob();
        EXPECT_EQ(s.Printed().substr(s.Printed().size() - 10), "next run\r\n");
    }
}

TEST_F(PrintJobs, TheClubListNamesItsKindAndMarksItsPageEnds) {
    PrintDestination.way = PrintWay::PdfFolder;  // the job is collected whole
    session.WriteGolfers(Golfers(110));
    session.TypeLine("hilltop").TypeLine("d").Key(Enter);
    PrintJob seen;
    session.RunScreen("", [&] {
        PrintList(RecordBuffer);
        seen = PrintJobSoFar();  // before any menu wait: the job is still open
    });
    EXPECT_EQ(seen.report, ReportKind::ClubList);
    // The first page ends after 66 lines, the second after 132; the last page has no footer.
    ASSERT_EQ(seen.pageEnds.size(), 2u);
    auto lineEnds = [&](std::size_t lines) {
        std::size_t at = 0;
        for (std::size_t i = 0; i < lines; ++i)
            at = seen.bytes.find("\r\n", at) + 2;
        return at;
    };
    EXPECT_EQ(seen.pageEnds[0], lineEnds(66));
    EXPECT_EQ(seen.pageEnds[1], lineEnds(132));
    EXPECT_EQ(seen.bytes.substr(seen.pageEnds[0] - 18, 18), "Page #: 1 \r\n\r\n\r\n\r\n");
    // The run's end found the job open: its bytes are in "PRINTER.PRN".
    EXPECT_EQ(session.Printed(), seen.bytes);
}

TEST_F(PrintJobs, TheSchedulesNameTheirKindsAndEndTheirPagesAtTheFooter) {
    struct Case {
        ScheduleOption schedule;
        bool asksForTheTee;
        ReportKind report;
    };
    const Case cases[] = {{ScheduleOption::FirstTee, true, ReportKind::FirstTee},
                          {ScheduleOption::TwoTee, false, ReportKind::TwoTee},
                          {ScheduleOption::Shotgun, false, ReportKind::Shotgun}};
    for (const Case& c : cases) {
        Session s;
        PrintDestination.way = PrintWay::PdfFolder;
        s.TypeLine("03/15/24").TypeLine("Links").TypeLine("0800");
        if (c.asksForTheTee)
            s.TypeLine("");
        s.TypeLine("Adams").TypeLine("Baker").TypeLine("Clark").TypeLine("Dunn");
        if (c.asksForTheTee)
            s.TypeLine("");
        s.TypeLine("ZZ");
        PrintJob seen;
        s.RunScreen("", [&] {
            PrintSchedule(c.schedule);
            seen = PrintJobSoFar();
        });
        EXPECT_EQ(seen.report, c.report);
        // One page: the footer ends the job's bytes, and the page with them.
        ASSERT_EQ(seen.pageEnds.size(), 1u);
        EXPECT_EQ(seen.pageEnds[0], seen.bytes.size());
        EXPECT_NE(seen.bytes.find("Adams"), std::string::npos);
        EXPECT_EQ(s.Printed(), seen.bytes);  // the run's end appended the open job
    }
}

TEST_F(PrintJobs, AJobTheQueueDoesNotTakeIsKeptInThePrinterFileWithAMessage) {
    // A queue on a print server that cannot be reached.
    setenv("CUPS_SERVER", "127.0.0.1:9", 1);
    PrintDestination.way = PrintWay::Queue;
    PrintDestination.target = "fairlow-no-such-queue";
    session.WriteGolfers(Golfers(3));
    session.Keys({Any, "3"}).TypeLine("hilltop").TypeLine("d").Key(Enter);
    session.Run();  // the script ends at the message's key
    unsetenv("CUPS_SERVER");
    const std::string printed = session.Printed();
    EXPECT_NE(printed.find("LIST DATE"), std::string::npos) << printed;
    EXPECT_NE(session.Text(22).find("Kept in PRINTER.PRN, not printed: "), std::string::npos)
        << session.Dump();
}

TEST_F(PrintJobs, TheKeyThatDismissesTheMessageIsNotActedOn) {
    setenv("CUPS_SERVER", "127.0.0.1:9", 1);
    PrintDestination.way = PrintWay::Queue;
    PrintDestination.target = "fairlow-no-such-queue";
    session.WriteGolfers(Golfers(3));
    const std::string menuRow22 = [&] {
        Session first;
        first.Keys({Any});
        first.Run();
        return first.Row(22);
    }();
    session.Keys({Any, "3"}).TypeLine("hilltop").TypeLine("d").Key(Enter);
    session.Keys({NoKey, NoKey, NoKey});  // each golfer's look for Esc
    session.Key("3");  // dismisses the message; as a menu choice it would start another list
    session.Run();
    unsetenv("CUPS_SERVER");
    EXPECT_TRUE(Shows(session, 4, 20, "There are currently 3 records"));
    EXPECT_EQ(session.Row(22), menuRow22) << "the message row is as the menu had it";
    EXPECT_EQ(session.Printed().find("LIST DATE"), session.Printed().rfind("LIST DATE"));
}

}  // namespace
