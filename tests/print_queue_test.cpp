// Jobs sent to a real CUPS queue: a cupsd of the test's own with a raw queue whose backend
// copies every document it is given (tests/print_server.h). The PDFs that reached the queue are
// read back: one job per report, titled by it, each sheet holding its page's printer lines.
#include "print/print_queue.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "harness.h"
#include "paper_support.h"
#include "print/print_destination.h"
#include "print_server.h"
#include "pty_program.h"

namespace {

class PrintQueue : public ::testing::Test {
  protected:
    void TearDown() override { ForgetPrintQueue(); }

    PinnedPaperLocale paper_{"C"};
    TestPrintServer server_;
};

// fairlow --printer capture: the club list and then a golfer's record, printed from the
// screens, reach the queue as two PDF jobs titled by their reports.
TEST_F(PrintQueue, TheClubListAndARecordReachTheQueueAsTwoJobs) {
    REQUIRE_PRINT_SERVER(server_);
    const std::vector<std::string> listLines = PrinterLinesOf(PrintedClubList(110));
    std::string recordBytes;
    {
        Session printerFile;
        printerFile.WriteGolfers(ClubOf(110));
        QueueRecordPrint(printerFile, "G1050");
        printerFile.Run();
        recordBytes = printerFile.Printed();
    }
    Session s;
    s.WriteGolfers(ClubOf(110));
    Destination to({PrintWay::Queue, "capture", ""});
    std::string why;
    ASSERT_TRUE(CheckPrintDestination(&why)) << why;
    QueueClubList(s);
    for (int golfer = 1; golfer <= 110; ++golfer)
        s.Key(keys::NoKey);  // each golfer's look for Esc finds none
    s.Key("5").Key(keys::Enter).TypeLine("G1050").Key("P").TypeLine("a");
    const RunResult result = s.Run();
    EXPECT_EQ(result.end, RunEnd::ScriptEnded) << result.failure;
    EXPECT_FALSE(s.Exists("PRINTER.PRN"));

    const std::vector<CapturedJob> jobs = server_.WaitForJobs(2);
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].title, "Fairlow club list");
    EXPECT_EQ(jobs[1].title, "Fairlow golfer record");
    const std::vector<PdfSheet> listSheets = ReadPdf(jobs[0].document);
    // A raw queue names no paper, so the job is on the locale's: A4 for C.
    ExpectSheets(listSheets,
                 {Slice(listLines, 0, 66), Slice(listLines, 66, 66), Slice(listLines, 132, 3)},
                 A4Paper());
    ASSERT_EQ(listSheets.size(), 3u);
    EXPECT_EQ(WordsOf(listSheets[1].layout.at(1)).at(0), "Müller");
    const std::vector<std::string> recordLines = PrinterLinesOf(recordBytes);
    ASSERT_EQ(recordLines.size(), 32u);
    ExpectSheets(ReadPdf(jobs[1].document), {recordLines}, A4Paper());
}

// The real program on a terminal, started with --printer: the list it prints reaches the queue,
// and nothing is left in PRINTER.PRN.
TEST_F(PrintQueue, TheProgramStartedWithPrinterSendsTheListToTheQueue) {
    REQUIRE_PRINT_SERVER(server_);
    const std::vector<std::string> lines = PrinterLinesOf(PrintedClubList(110));
    Session s;
    s.WriteGolfers(ClubOf(110));
    PtyProgram program;
    ASSERT_TRUE(program.Start(FAIRLOW_BINARY, s.Dir().string(), "xterm-256color", "C.UTF-8",
                              {"--printer", "capture"}));
    ASSERT_TRUE(program.ReadUntil("Press any key to continue...", 10)) << program.output;
    program.Type(" ");
    ASSERT_TRUE(program.ReadUntil("F A I R L O W", 10)) << program.output;
    program.Type("3");
    ASSERT_TRUE(program.ReadUntil("Input name of your golf group:", 10)) << program.output;
    program.Type("hilltop\r");
    ASSERT_TRUE(program.ReadUntil("Enter Date to be put on list.", 10)) << program.output;
    const std::size_t asked = program.output.size();
    program.Type("Mar 7 2024\r\r");
    // Back at the main menu: the job has ended and gone to the queue.
    ASSERT_TRUE(program.ReadUntil("F A I R L O W", 10, asked)) << program.output;
    program.Type("\x1b");
    EXPECT_EQ(program.Finish(10), 0);
    EXPECT_FALSE(s.Exists("PRINTER.PRN"));
    const std::vector<CapturedJob> jobs = server_.WaitForJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].title, "Fairlow club list");
    ExpectSheets(ReadPdf(jobs[0].document),
                 {Slice(lines, 0, 66), Slice(lines, 66, 66), Slice(lines, 132, 3)}, A4Paper());
}

TEST_F(PrintQueue, DefaultIsTheQueueCupsNamesAsItsDefault) {
    REQUIRE_PRINT_SERVER(server_);
    Destination to({PrintWay::Queue, "default", ""});
    std::string why;
    ASSERT_TRUE(CheckPrintDestination(&why)) << why;
    EXPECT_TRUE(DeliverJob({ReportKind::FirstTee, "     \r\nTIME\r\n", {}}).delivered);
    const std::vector<CapturedJob> jobs = server_.WaitForJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].title, "Fairlow first tee schedule");
}

// The queue's own default paper wins over the locale's.
TEST_F(PrintQueue, AJobIsOnTheQueuesDefaultPaper) {
    REQUIRE_PRINT_SERVER(server_);
    Destination to({PrintWay::Queue, "letter", ""});
    std::string why;
    ASSERT_TRUE(CheckPrintDestination(&why)) << why;
    const std::string bytes = "      (3)   Last Name: M\x81ller\r\n";
    EXPECT_TRUE(DeliverJob({ReportKind::Record, bytes, {}}).delivered);
    const std::vector<CapturedJob> jobs = server_.WaitForJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    ExpectSheets(ReadPdf(jobs[0].document), {PrinterLinesOf(bytes)},
                 PaperSize{612, 792, 18, 18, 18, 18});
}

TEST_F(PrintQueue, AQueueCupsDoesNotKnowIsRefusedAtStart) {
    REQUIRE_PRINT_SERVER(server_);
    Destination to({PrintWay::Queue, "nosuch", ""});
    std::string why;
    EXPECT_FALSE(CheckPrintDestination(&why));
    EXPECT_EQ(why, "print queue nosuch is not known to CUPS");
}

// A queue that will not take the job, or cannot be reached, refuses it with a reason; nothing
// reaches the paper and the run goes on.
TEST_F(PrintQueue, ARefusedOrUnreachableQueueGivesTheJobBack) {
    REQUIRE_PRINT_SERVER(server_);
    {
        // Through the program: the list lands in PRINTER.PRN and the message row says why.
        Session s;
        s.WriteGolfers(ClubOf(3));
        Destination to({PrintWay::Queue, "closed", ""});
        std::string why;
        ASSERT_TRUE(CheckPrintDestination(&why)) << why;
        QueueClubList(s);
        s.Run();  // the script ends at the key the message waits for
        EXPECT_EQ(s.Printed(), PrintedClubList(3));
        EXPECT_NE(s.Text(22).find(
                      "Kept in PRINTER.PRN, not printed: Destination \"closed\" is not accepting"),
                  std::string::npos)
            << s.Dump();
    }
    const PrintJob job{ReportKind::Shotgun, "TIME\r\n", {}};
    Destination to({PrintWay::Queue, "capture", ""});
    std::string why;
    ASSERT_TRUE(CheckPrintDestination(&why)) << why;
    server_.Stop();
    const JobDelivery answer = DeliverJob(job);
    EXPECT_FALSE(answer.delivered);
    EXPECT_EQ(answer.refusal, "Print queue capture cannot be reached");
    EXPECT_EQ(server_.WaitForJobs(1, std::chrono::seconds(0)).size(), 0u);
}

// A server that takes the connection and then never answers: after 10 s the job counts as
// refused, as one that cannot be reached, and the program goes on.
TEST_F(PrintQueue, AQueueThatNeverAnswersIsGivenUpAfterTenSeconds) {
    REQUIRE_PRINT_SERVER(server_);
    Destination to({PrintWay::Queue, "capture", ""});
    std::string why;
    ASSERT_TRUE(CheckPrintDestination(&why)) << why;
    server_.Stop();
    // In cupsd's place a socket that the kernel connects to but nobody reads or answers.
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    const int reuse = 1;
    setsockopt(silent, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(server_.Port()));
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(silent, 8), 0);
    const auto start = std::chrono::steady_clock::now();
    const JobDelivery answer = DeliverJob({ReportKind::Record, "TIME\r\n", {}});
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    close(silent);
    EXPECT_FALSE(answer.delivered);
    EXPECT_EQ(answer.refusal, "Print queue capture cannot be reached");
    EXPECT_GE(took, 9.5);
    EXPECT_LT(took, 25.0);
}

}  // namespace
