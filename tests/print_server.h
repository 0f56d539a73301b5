// A CUPS print server of the test's own: a cupsd with its configuration, spool and state under
// a temporary folder, listening on 127.0.0.1 at a free port, with one raw queue "capture"
// (CUPS's default destination) whose device is a small backend script that copies each job's
// document and title into the capture folder, a queue "letter" like it whose default paper is
// Letter, a queue "closed" that refuses every job, and two queues of the cups-pdf driver's PPD
// through CUPS's own filters, "a4pdf" on the PPD's A4 and "letterpdf" on Letter. It also
// listens on a domain socket, and keeps every document it was sent.
// CUPS_SERVER points at it while it runs, and no lpoptions file of the user or the machine is
// read; it is stopped by its process id.
//
// CUPS refuses file: devices for raw queues, hence the backend. cupsd starts every backend
// through its cups-exec helper, linked from the system's daemon folder; a backend of mode 0700
// runs as root (as the test does under CI), so it can write the capture folder.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct CapturedJob {
    std::string title;     // the job's title as the queue got it
    std::string document;  // the path of the document the backend copied
};

class TestPrintServer {
  public:
    // Starts cupsd; see Ready() and Why().
    TestPrintServer();
    // Stops cupsd by its process id, removes the folder, and points CUPS back at its default.
    ~TestPrintServer();
    TestPrintServer(const TestPrintServer&) = delete;
    TestPrintServer& operator=(const TestPrintServer&) = delete;

    // Stops cupsd by its process id (the queue then cannot be reached).
    void Stop();
    // Freezes cupsd (SIGSTOP) and lets it go on (SIGCONT): it keeps its connections and its
    // port but answers nothing meanwhile.
    void Pause();
    void Resume();

    // True under CI (CI=true), where a test that needs the server fails rather than skips.
    static bool InCi();

    bool Ready() const { return ready_; }
    const std::string& Why() const { return why_; }  // why it did not start

    // The jobs that reached the capture queue, in the order queued, once `count` have arrived
    // (or fewer when they do not come within the time limit).
    std::vector<CapturedJob> WaitForJobs(std::size_t count,
                                         std::chrono::seconds limit = std::chrono::seconds(20));
    // The port cupsd listens on (127.0.0.1).
    int Port() const { return port_; }
    // The server's address as CUPS_SERVER gives it, "localhost:PORT".
    const std::string& Address() const { return address_; }
    // The domain socket cupsd also listens on.
    std::string SocketPath() const;
    // The folder HOME points at while the server runs (the user's .cups folder goes there).
    const std::filesystem::path& Home() const { return root_; }
    // The documents the server took, as they were sent (cupsd keeps them), in job order.
    std::vector<std::string> SpooledDocuments() const;

  private:
    bool Start();
    void SaveEnvironment();
    void RestoreEnvironment();
    bool Spawn();
    bool AnswersAsOurs();
    void WriteConfiguration() const;
    bool WaitUntilListening();

    std::filesystem::path root_;
    std::string listen_;   // where cupsd listens, "127.0.0.1:PORT"
    std::string address_;  // CUPS_SERVER, "localhost:PORT"
    int port_ = 0;
    pid_t pid_ = -1;
    bool ready_ = false;
    std::string why_;
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnvironment_;
};

// Skips a test that needs the print server when it could not start, but fails it under CI,
// where the server must be there.
#define REQUIRE_PRINT_SERVER(server)                                                   \
    do {                                                                               \
        if (!(server).Ready()) {                                                       \
            if (TestPrintServer::InCi())                                               \
                FAIL() << "the test print server did not start: " << (server).Why();   \
            GTEST_SKIP() << "the test print server did not start: " << (server).Why(); \
        }                                                                              \
    } while (false)

// What a LoopbackProxy does to a connection once the client has sent it `afterBytes` bytes.
enum class ProxyFault {
    None,         // nothing: every byte goes through both ways
    Stall,        // it stops passing bytes either way, keeping the connection open
    Reset,        // it resets the connection on both sides
    PauseServer,  // it freezes the print server (once) and passes the bytes on
};

// A proxy of the test's own on 127.0.0.1 in front of the print server, each connection to it
// passed to the server's port and spoilt as the fault says. Stopped and closed with the object.
class LoopbackProxy {
  public:
    LoopbackProxy(TestPrintServer& server, ProxyFault fault, std::size_t afterBytes);
    ~LoopbackProxy();
    LoopbackProxy(const LoopbackProxy&) = delete;
    LoopbackProxy& operator=(const LoopbackProxy&) = delete;

    // CUPS_SERVER for the proxy, "127.0.0.1:PORT"; empty when it could not listen.
    std::string Address() const;
    // Bytes the clients have sent through it so far, all connections together.
    std::size_t BytesFromClients() const { return fromClients_; }

  private:
    struct Pair {
        int client = -1, server = -1;
        std::size_t fromClient = 0;
        bool spoilt = false;
    };
    void Run();
    bool Pass(Pair& pair, int from, int to);

    TestPrintServer& server_;
    ProxyFault fault_;
    std::size_t afterBytes_;
    int listener_ = -1;
    int port_ = 0;
    int stopPipe_[2] = {-1, -1};
    bool paused_ = false;
    std::atomic<std::size_t> fromClients_{0};
    std::vector<Pair> pairs_;
    std::thread thread_;
};

// CUPS_SERVER as given for one test, and libcups told to read it again; the print server's
// own address again afterwards.
class ServerSetting {
  public:
    explicit ServerSetting(const std::string& server);
    ~ServerSetting();
    ServerSetting(const ServerSetting&) = delete;
    ServerSetting& operator=(const ServerSetting&) = delete;

  private:
    std::optional<std::string> before_;
};
