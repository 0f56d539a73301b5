// Jobs sent to a real CUPS queue: a cupsd of the test's own with a raw queue whose backend
// copies every document it is given (tests/print_server.h). The PDFs that reached the queue are
// read back: one job per report, titled by it, each sheet holding its page's printer lines.
#include "print/print_queue.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"
#include "paper_support.h"
#include "print/print_destination.h"
#include "print/print_queue.h"
#include "print_server.h"
#include "pty_program.h"

namespace {

class PrintQueue : public ::testing::Test {
  protected:
    void TearDown() override {
        ForgetPrintQueue();
        QueueAnswerLimitMs = 10000;
        QueueJobLimitMs = 30000;
    }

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
    Destination to({PrintWay::Queue, "capture"});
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

// The real program on a terminal, started with --printer capture, prints the club list and
// quits; true when all of it went as it should.
bool PrintTheListFromTheProgram(const Session& s) {
    PtyProgram program;
    if (!program.Start(FAIRLOW_BINARY, s.Dir().string(), "xterm-256color", "C.UTF-8",
                       {"--printer", "capture"})) {
        ADD_FAILURE() << "the program did not start";
        return false;
    }
    bool shown = program.ReadUntil("Press any key to continue...", 10);
    program.Type(" ");
    shown = shown && program.ReadUntil("F A I R L O W", 10);
    program.Type("3");
    shown = shown && program.ReadUntil("Input name of your golf group:", 10);
    program.Type("hilltop\r");
    shown = shown && program.ReadUntil("Enter Date to be put on list.", 10);
    const std::size_t asked = program.output.size();
    program.Type("Mar 7 2024\r\r");
    // Back at the main menu: the job has ended and gone to the queue.
    shown = shown && program.ReadUntil("F A I R L O W", 10, asked);
    program.Type("\x1b");
    const int status = program.Finish(10);
    EXPECT_TRUE(shown) << program.output;
    EXPECT_EQ(status, 0);
    return shown && status == 0;
}

// The real program on a terminal, started with --printer: the list it prints reaches the queue,
// and nothing is left in PRINTER.PRN.
TEST_F(PrintQueue, TheProgramStartedWithPrinterSendsTheListToTheQueue) {
    REQUIRE_PRINT_SERVER(server_);
    const std::vector<std::string> lines = PrinterLinesOf(PrintedClubList(110));
    Session s;
    s.WriteGolfers(ClubOf(110));
    ASSERT_TRUE(PrintTheListFromTheProgram(s));
    EXPECT_FALSE(s.Exists("PRINTER.PRN"));
    const std::vector<CapturedJob> jobs = server_.WaitForJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].title, "Fairlow club list");
    ExpectSheets(ReadPdf(jobs[0].document),
                 {Slice(lines, 0, 66), Slice(lines, 66, 66), Slice(lines, 132, 3)}, A4Paper());
}

TEST_F(PrintQueue, DefaultIsTheQueueCupsNamesAsItsDefault) {
    REQUIRE_PRINT_SERVER(server_);
    Destination to({PrintWay::Queue, "default"});
    std::string why;
    ASSERT_TRUE(CheckPrintDestination(&why)) << why;
    const JobDelivery d = DeliverJob({ReportKind::FirstTee, "     \r\nTIME\r\n", {}});
    EXPECT_TRUE(d.delivered) << d.refusal;
    const std::vector<CapturedJob> jobs = server_.WaitForJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].title, "Fairlow first tee schedule");
}

// The queue's own default paper wins over the locale's.
TEST_F(PrintQueue, AJobIsOnTheQueuesDefaultPaper) {
    REQUIRE_PRINT_SERVER(server_);
    Destination to({PrintWay::Queue, "letter"});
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
    Destination to({PrintWay::Queue, "nosuch"});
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
        Destination to({PrintWay::Queue, "closed"});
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
    Destination to({PrintWay::Queue, "capture"});
    std::string why;
    ASSERT_TRUE(CheckPrintDestination(&why)) << why;
    server_.Stop();
    const JobDelivery answer = DeliverJob(job);
    EXPECT_FALSE(answer.delivered);
    EXPECT_EQ(answer.refusal, "Print queue capture cannot be reached");
    EXPECT_EQ(server_.WaitForJobs(1, std::chrono::seconds(0)).size(), 0u);
}

// A server that takes the connection and then never answers: when the wait for its answer is
// over (10 s in the program, 1 s here) the job counts as refused, as one that cannot be
// reached, and the program goes on.
TEST_F(PrintQueue, AQueueThatNeverAnswersIsGivenUpAfterTenSeconds) {
    REQUIRE_PRINT_SERVER(server_);
    Destination to({PrintWay::Queue, "capture"});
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
    QueueAnswerLimitMs = 1000;
    const JobDelivery answer = DeliverJob({ReportKind::Record, "TIME\r\n", {}});
    close(silent);
    EXPECT_FALSE(answer.delivered);
    EXPECT_EQ(answer.refusal, "Print queue capture cannot be reached");
}

// The jobs the print server holds, asked directly (not through a test's proxy): their states.
std::vector<int> JobStates(const TestPrintServer& server) {
    http_t* http = httpConnect2("127.0.0.1", server.Port(), nullptr, AF_INET,
                                HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
    std::vector<int> states;
    if (http == nullptr)
        return states;
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(http, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < count; ++i)
        states.push_back(jobs[i].state);
    cupsFreeJobs(count, jobs);
    httpClose(http);
    return states;
}

// The queue's answers are waited for 1 s each and 3 s in all here (10 s and 30 s in the
// program), so a server that stops answering does not hold the test long.
void ShortenQueueWaits() {
    QueueAnswerLimitMs = 1000;
    QueueJobLimitMs = 3000;
}

PrintJob ListJob() {
    static const std::string bytes = PrintedClubList(110);
    return {ReportKind::ClubList, bytes, {}};
}

// The server is reached as lp reaches it: by CUPS_SERVER as an address or a host name with a
// port, or a domain socket, or by ServerName in the user's client.conf.
TEST_F(PrintQueue, TheServerIsReachedAsLpReachesIt) {
    REQUIRE_PRINT_SERVER(server_);
    const std::string port = std::to_string(server_.Port());
    std::size_t jobs = 0;
    for (const std::string& cupsServer :
         {"127.0.0.1:" + port, "localhost:" + port, server_.SocketPath()}) {
        ServerSetting setting(cupsServer);
        Destination to({PrintWay::Queue, "capture"});
        std::string why;
        ASSERT_TRUE(CheckPrintDestination(&why)) << cupsServer << ": " << why;
        EXPECT_EQ(PrintServerNote, "") << cupsServer;
        const JobDelivery answer = DeliverJob({ReportKind::Record, "TIME\r\n", {}});
        EXPECT_TRUE(answer.delivered) << cupsServer << ": " << answer.refusal;
        EXPECT_EQ(server_.WaitForJobs(++jobs).size(), jobs) << cupsServer;
    }
    // libcups reads client.conf once per process, so the program itself is run for it, with
    // CUPS_SERVER unset and the user's client.conf naming the server.
    std::filesystem::create_directories(server_.Home() / ".cups");
    std::ofstream(server_.Home() / ".cups/client.conf") << "ServerName 127.0.0.1:" << port << "\n";
    ServerSetting setting("");
    Session s;
    s.WriteGolfers(ClubOf(3));
    ASSERT_TRUE(PrintTheListFromTheProgram(s));
    EXPECT_FALSE(s.Exists("PRINTER.PRN"));
    EXPECT_EQ(server_.WaitForJobs(++jobs).size(), jobs);
}

// A server that cannot be reached at start is not an unknown queue: Fairlow starts, the welcome
// screen says so, and each job tries again and is kept in PRINTER.PRN with the message.
TEST_F(PrintQueue, AServerDownAtStartIsNotAnUnknownQueue) {
    REQUIRE_PRINT_SERVER(server_);
    server_.Stop();
    Session s;
    s.WriteGolfers(ClubOf(3));
    Destination to({PrintWay::Queue, "capture"});
    std::string why;
    EXPECT_TRUE(CheckPrintDestination(&why)) << why;
    EXPECT_EQ(PrintServerNote,
              "The print server cannot be reached; reports are kept in PRINTER.PRN until it can");
    s.Key(keys::NoKey);  // the welcome screen waits for its key
    s.Run();
    EXPECT_NE(s.Text(20).find(PrintServerNote), std::string::npos) << s.Dump();
    QueueClubList(s);
    s.Run();
    EXPECT_EQ(s.Printed(), PrintedClubList(3));
    EXPECT_NE(s.Text(22).find("Kept in PRINTER.PRN, not printed: Print queue capture cannot be"),
              std::string::npos)
        << s.Dump();
    // While the message waits for its key, the date and the clock go on (TestClock()).
    EXPECT_NE(s.Text(2).find("03/07/24"), std::string::npos) << s.Dump();
}

// A job counts as delivered only when the server said so. A proxy in front of the server
// stalls or resets the connection once the client has sent it so many bytes: in the queue's
// questions, at the job's creation, in the document and in the job read back after it. Each
// time the job is not delivered, and what the server holds of a job it did not finish taking
// is canceled.
TEST_F(PrintQueue, AJobIsDeliveredOnlyWhenTheServerConfirmedIt) {
    REQUIRE_PRINT_SERVER(server_);
    ShortenQueueWaits();
    const PrintJob job = ListJob();
    Destination to({PrintWay::Queue, "capture"});
    std::size_t whole = 0;
    {
        // Through a proxy that spoils nothing the job is delivered, and reaches the paper.
        LoopbackProxy proxy(server_, ProxyFault::None, 0);
        ServerSetting setting(proxy.Address());
        const JobDelivery answer = DeliverJob(job);
        EXPECT_TRUE(answer.delivered) << answer.refusal;
        EXPECT_EQ(server_.WaitForJobs(1).size(), 1u);
        whole = proxy.BytesFromClients();
    }
    ASSERT_GT(whole, 10000u);
    struct Mark {
        std::size_t after;
        bool documentWhole;  // the server has the whole document by then
    } marks[] = {{300, false},       {1000, false},           {whole / 4, false},
                 {whole / 2, false}, {whole * 9 / 10, false}, {whole - 60, true}};
    for (const ProxyFault fault : {ProxyFault::Stall, ProxyFault::Reset}) {
        for (const Mark& mark : marks) {
            const std::size_t jobsBefore = JobStates(server_).size();
            LoopbackProxy proxy(server_, fault, mark.after);
            ASSERT_NE(proxy.Address(), "");
            ServerSetting setting(proxy.Address());
            const std::string what =
                (fault == ProxyFault::Stall ? "stall after " : "reset after ") +
                std::to_string(mark.after) + " of " + std::to_string(whole) + " bytes";
            const JobDelivery answer = DeliverJob(job);
            // The fault struck: the job went through the proxy as far as the mark.
            EXPECT_GE(proxy.BytesFromClients(), mark.after) << what;
            EXPECT_FALSE(answer.delivered) << what;
            EXPECT_NE(answer.refusal, "") << what;
            const std::vector<int> states = JobStates(server_);
            for (std::size_t i = jobsBefore; i < states.size() && !mark.documentWhole; ++i)
                EXPECT_TRUE(states[i] == IPP_JSTATE_CANCELED || states[i] == IPP_JSTATE_ABORTED)
                    << what << ": a job in state " << states[i];
        }
    }
}

// The server frozen in the middle of the document: no answer comes, and within the limit the
// job is kept in PRINTER.PRN with the message; the run goes on.
TEST_F(PrintQueue, AServerStoppedMidDocumentFailsTheJob) {
    REQUIRE_PRINT_SERVER(server_);
    ShortenQueueWaits();
    Session s;
    s.WriteGolfers(ClubOf(110));
    Destination to({PrintWay::Queue, "capture"});
    LoopbackProxy proxy(server_, ProxyFault::PauseServer, 3000);
    ServerSetting setting(proxy.Address());
    std::string why;
    ASSERT_TRUE(CheckPrintDestination(&why)) << why;
    QueueClubList(s);
    for (int golfer = 1; golfer <= 110; ++golfer)
        s.Key(keys::NoKey);
    s.Run();
    // The server was frozen with the job under way, not before it.
    EXPECT_GE(proxy.BytesFromClients(), 3000u);
    EXPECT_EQ(s.Printed(), PrintedClubList(110));
    EXPECT_NE(s.Text(22).find("Kept in PRINTER.PRN, not printed: Print queue capture"),
              std::string::npos)
        << s.Dump();
}

// The queue's own default paper, as the PPD of a freshly started server gives it, and the
// user's lpoptions for the queue, go with the job as lp sends them.
TEST_F(PrintQueue, TheQueuesPaperAndTheUsersOptionsGoWithTheJob) {
    REQUIRE_PRINT_SERVER(server_);
    const PrintJob job{ReportKind::Record, "      (3)   Last Name: M\x81ller\r\n", {}};
    const PaperSize letter{612, 792, 18, 18, 18, 18};
    struct Case {
        std::string queue;
        std::string lpoptions;  // the user's line for the queue
        PaperSize paper;
    } cases[] = {
        {"a4pdf", "", A4Paper()},
        {"letterpdf", "", letter},
        {"letterpdf", "Dest letterpdf media=A4 number-up=2\n", A4Paper()},
    };
    std::size_t sent = 0;
    for (const Case& c : cases) {
        std::filesystem::create_directories(server_.Home() / ".cups");
        std::ofstream(server_.Home() / ".cups/lpoptions") << c.lpoptions;
        PinnedPaperLocale locale(c.paper.width == 612 ? "C" : "en_US.ISO-8859-1");
        Destination to({PrintWay::Queue, c.queue});
        std::string why;
        ASSERT_TRUE(CheckPrintDestination(&why)) << why;
        const JobDelivery answer = DeliverJob(job);
        ASSERT_TRUE(answer.delivered) << c.queue << ": " << answer.refusal;
        const std::vector<std::string> documents = server_.SpooledDocuments();
        ASSERT_EQ(documents.size(), ++sent);
        ExpectSheets(ReadPdf(documents.back()), {PrinterLinesOf(job.bytes)}, c.paper);
    }
    // The options reached the job, as lp's would.
    http_t* http = httpConnect2("127.0.0.1", server_.Port(), nullptr, AF_INET,
                                HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
    ASSERT_NE(http, nullptr);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr,
                 ("ipp://localhost/jobs/" + std::to_string(sent)).c_str());
    ipp_t* answer = cupsDoRequest(http, request, "/");
    ipp_attribute_t* numberUp = ippFindAttribute(answer, "number-up", IPP_TAG_INTEGER);
    ASSERT_NE(numberUp, nullptr);
    EXPECT_EQ(ippGetInteger(numberUp, 0), 2);
    ippDelete(answer);
    httpClose(http);
}

// A stopped queue takes the job and the message row says so, with the queue's reason; a queue
// that refuses jobs gives its own reason.
TEST_F(PrintQueue, AStoppedOrRefusingQueueSaysWhyInItsOwnWords) {
    REQUIRE_PRINT_SERVER(server_);
    const std::string host = " -h 127.0.0.1:" + std::to_string(server_.Port()) + " ";
    ASSERT_EQ(Shell("cupsdisable" + host + "-r 'toner change' capture").status, 0);
    ASSERT_EQ(Shell("cupsreject" + host + "-r 'closed for the holidays' letter").status, 0);
    {
        Destination to({PrintWay::Queue, "capture"});
        std::string why;
        ASSERT_TRUE(CheckPrintDestination(&why)) << why;
        const JobDelivery answer = DeliverJob({ReportKind::Record, "TIME\r\n", {}});
        EXPECT_TRUE(answer.delivered) << answer.refusal;
        EXPECT_EQ(answer.notice, "Queued: capture is stopped: toner change");
    }
    {
        Destination to({PrintWay::Queue, "letter"});
        std::string why;
        ASSERT_TRUE(CheckPrintDestination(&why)) << why;
        const JobDelivery answer = DeliverJob({ReportKind::Record, "TIME\r\n", {}});
        EXPECT_FALSE(answer.delivered);
        EXPECT_EQ(answer.refusal, "letter is not accepting jobs: closed for the holidays");
    }
    // On the screen: the word stays on the message row until the menu's next key, which is
    // acted on (here "3", the club list's entry screen).
    Session s;
    s.WriteGolfers(ClubOf(3));
    Destination to({PrintWay::Queue, "capture"});
    std::string why;
    ASSERT_TRUE(CheckPrintDestination(&why)) << why;
    QueueClubList(s);
    s.Run();
    EXPECT_NE(s.Text(22).find("Queued: capture is stopped: toner change"), std::string::npos)
        << s.Dump();
    QueueClubList(s);
    for (int golfer = 1; golfer <= 3; ++golfer)
        s.Key(keys::NoKey);  // each golfer's look for Esc finds none
    s.Key("3");
    s.Run();
    EXPECT_EQ(s.Text(22).find("Queued:"), std::string::npos) << s.Dump();
    EXPECT_NE(s.ScreenText().find("Input name of your golf group:"), std::string::npos) << s.Dump();
}

}  // namespace
