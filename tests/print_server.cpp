/*
 * Runs a private cupsd on a loopback port out of a temporary folder, with queues whose backend
 * copies jobs into a capture folder where a test can read them back. Construction points the CUPS
 * environment variables into that folder, writes the configuration, spawns the daemon and checks
 * that the server answering is its own; destruction stops it, restores the variables and deletes
 * the folder. A proxy can stand between client and server and, after a given number of client
 * bytes, reset or stall the connection or pause the server. The variables belong to the whole
 * process, so objects that save and restore them must be destroyed in the reverse order of their
 * creation.
 */
#include "print_server.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "harness.h"
extern char** environ;

namespace {

const std::filesystem::path SystemServerBin = "/usr/lib/cups";
const std::filesystem::path Cupsd = "/usr/sbin/cupsd";
const std::filesystem::path CupsPdfPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
// The pause between two looks in the loops that wait for the daemon to stop, for its port to open
// and for jobs to arrive.
constexpr auto PollInterval = std::chrono::milliseconds(20);

// Copies the job's document (a file argument, or standard input) and its title, then renames
// the copy into place, so a document seen in the capture folder is whole.
constexpr const char* CaptureBackend = R"(#!/bin/sh
if [ $# -eq 0 ]; then
    echo 'direct capture "Unknown" "Test capture"'
    exit 0
fi
dir=${DEVICE_URI#capture:}
if [ $# -ge 6 ]; then cp "$6" "$dir/job-$1.part"; else cat > "$dir/job-$1.part"; fi
printf '%s' "$3" > "$dir/job-$1.title"
mv "$dir/job-$1.part" "$dir/job-$1.pdf"
)";

// Binds to port 0, which lets the kernel pick an unused port, and reads the choice back. Closing
// the socket gives the port up again, so the number is a suggestion and not a reservation. Returns
// 0 when binding or reading back fails.
int FreeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

// A successful connect proves that something listens on the port, not which server it is;
// AnswersAsOurs settles that.
bool Accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// The stream is a temporary, so the file is flushed and closed by the end of the statement and can
// be read or run right after the call.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

// Compares with the exact text, so CI=1 or CI=TRUE counts as not being in CI.
bool TestPrintServer::InCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

// A failed Start does not throw: ready_ stays false, why_ holds the reason, and CUPS_SERVER is
// left as it was. The other variables stay redirected until the destructor runs.
TestPrintServer::TestPrintServer() {
    // The process id keeps parallel test processes apart, and the serial number keeps apart
    // several servers within one process.
    static std::atomic<int> serial{0};
    root_ = std::filesystem::temp_directory_path() /
            ("fairlow-cups-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
    // Process ids are reused, so a folder of the same name may remain from an earlier run; its
    // captured jobs would be counted as new ones.
    std::filesystem::remove_all(root_);
    // The user's and the system's lpoptions may name a default of their own: libcups reads
    // them from HOME and CUPS_SERVERROOT, as they stand at its first call, so both point into
    // the server's folder before anything asks CUPS.
    SaveEnvironment();
    setenv("HOME", root_.c_str(), 1);
    setenv("CUPS_SERVERROOT", (root_ / "conf").c_str(), 1);
    // libcups lets these two name the default destination ahead of the server's own choice, which
    // would hide that "capture" is the default.
    unsetenv("LPDEST");
    unsetenv("PRINTER");
    ready_ = Start();
    if (ready_) {
        setenv("CUPS_SERVER", address_.c_str(), 1);
        cupsSetServer(nullptr);  // libcups reads CUPS_SERVER again and drops its connection
    }
}

// The daemon has to be gone before its folder is removed, and the variables must be back before
// cupsSetServer makes libcups read them again. The error_code form of remove_all keeps a failed
// deletion from throwing out of the destructor.
TestPrintServer::~TestPrintServer() {
    Stop();
    RestoreEnvironment();
    cupsSetServer(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

// Can be called repeatedly: Start calls it between attempts and the destructor calls it again, and
// with pid_ at -1 it does nothing.
void TestPrintServer::Stop() {
    // The test matters beyond skipping work: kill with a pid of -1 signals every process the user
    // may signal.
    if (pid_ > 0) {
        kill(pid_, SIGCONT);  // a paused server is woken to hear it
        kill(pid_, SIGTERM);
        int status = 0;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // With WNOHANG, waitpid gives 0 while the child still runs. The child's pid, or -1 for an
        // error, ends the loop, and collecting the status leaves no zombie.
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > limit) {
                // After five seconds the daemon is killed outright. SIGKILL cannot be caught or
                // ignored, so the blocking waitpid that follows can do without a limit.
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(PollInterval);
        }
    }
    pid_ = -1;
}

// A stopped process keeps its listening socket, and the kernel still completes connections on it.
// Clients therefore connect and then wait for an answer, rather than being refused.
void TestPrintServer::Pause() {
    if (pid_ > 0)
        kill(pid_, SIGSTOP);
}

void TestPrintServer::Resume() {
    if (pid_ > 0)
        kill(pid_, SIGCONT);
}

std::string TestPrintServer::SocketPath() const {
    return (root_ / "cups.sock").string();
}

// Lists the first document of each job in the spool folder, with names such as d00012-001; the
// control files there begin with "c". The job numbers are padded with zeros, so sorting the paths
// as text gives job order up to 99999.
std::vector<std::string> TestPrintServer::SpooledDocuments() const {
    std::vector<std::string> documents;
    for (const auto& entry : std::filesystem::directory_iterator(root_ / "spool")) {
        const std::string name = entry.path().filename().string();
        // The length test comes first because size() - 4 would wrap around for a shorter name and
        // make substr throw.
        if (name.size() > 4 && name[0] == 'd' && name.substr(name.size() - 4) == "-001")
            documents.push_back(entry.path().string());
    }
    std::sort(documents.begin(), documents.end());
    return documents;
}

// Has to run before the first setenv. Values are copied because a later setenv may invalidate what
// getenv returned, and an unset variable is kept apart from an empty one so that restoring can
// unset it again.
void TestPrintServer::SaveEnvironment() {
    for (const char* name : {"CUPS_SERVER", "HOME", "CUPS_SERVERROOT", "LPDEST", "PRINTER"}) {
        const char* value = std::getenv(name);
        savedEnvironment_.emplace_back(
            name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
}

void TestPrintServer::RestoreEnvironment() {
    for (const auto& [name, value] : savedEnvironment_) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
}

// Lays out the folder once, then makes up to three attempts to get a server running. After a
// failure, why_ tells the reason of the last attempt.
bool TestPrintServer::Start() {
    if (!std::filesystem::exists(Cupsd) ||
        !std::filesystem::exists(SystemServerBin / "daemon" / "cups-exec")) {
        why_ = "cupsd or its cups-exec helper is not installed (Debian: cups-daemon)";
        return false;
    }
    for (const char* dir : {"conf", "bin/backend", "bin/daemon", "bin/filter", "cache", "state",
                            "spool", "tmp", "log", "capture"})
        std::filesystem::create_directories(root_ / dir);
    // ServerBin will point at this bin folder, so the system's helpers are linked into it one by
    // one. Its backends are not linked, which leaves "capture" as the one backend these queues can
    // use.
    for (const char* kind : {"daemon", "filter"}) {
        if (!std::filesystem::exists(SystemServerBin / kind))
            continue;
        for (const auto& helper : std::filesystem::directory_iterator(SystemServerBin / kind))
            std::filesystem::create_symlink(helper.path(),
                                            root_ / "bin" / kind / helper.path().filename());
    }
    // The queues of the cups-pdf driver: its PPD as it comes (A4) and the same on Letter.
    std::filesystem::create_directories(root_ / "conf/ppd");
    const std::string ppd = FileText(CupsPdfPpd);
    WriteFile(root_ / "conf/ppd/a4pdf.ppd", ppd);
    std::string letter = ppd;
    const std::string a4Default = "*DefaultPageSize: A4";
    // Replaces the first occurrence; a PPD without this text is written unchanged.
    if (const std::size_t at = letter.find(a4Default); at != std::string::npos)
        letter.replace(at, a4Default.size(), "*DefaultPageSize: Letter");
    WriteFile(root_ / "conf/ppd/letterpdf.ppd", letter);
    const std::filesystem::path backend = root_ / "bin/backend/capture";
    WriteFile(backend, CaptureBackend);
    // A file written through a stream has no execute permission, and cupsd has to run this one as
    // a program.
    chmod(backend.c_str(), 0700);
    // A port found free may be taken by another test's server before this one binds it; then
    // the server that answers is not ours, and a fresh port is tried.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // The order counts: WaitUntilListening needs the pid and port set by Spawn, and
        // AnswersAsOurs needs a server that accepts connections. Whichever step fails, Stop clears
        // the attempt before the next one picks a new port.
        if (Spawn() && WaitUntilListening() && AnswersAsOurs())
            return true;
        Stop();
    }
    return false;
}

bool TestPrintServer::Spawn() {
    port_ = FreeLoopbackPort();
    listen_ = "127.0.0.1:" + std::to_string(port_);
    // cupsd names its queues by "localhost" to a client on the loopback; libcups finds a
    // queue's details only when CUPS_SERVER names the host the same way.
    address_ = "localhost:" + std::to_string(port_);
    // Written anew for each attempt, since the Listen line carries the port.
    WriteConfiguration();

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    const std::string output = (root_ / "log/output").string();
    // Standard output is opened on the log first and standard error is then duplicated from it;
    // the other way round, errors would go to the test's own output. WaitUntilListening quotes
    // this log when the daemon dies early.
    posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    const std::string conf = (root_ / "conf/cupsd.conf").string();
    const std::string filesConf = (root_ / "conf/cups-files.conf").string();
    // "-f" keeps cupsd in the foreground. Without it the daemon would detach into another process,
    // and pid_ would name one that has already exited.
    std::vector<std::string> args = {Cupsd.string(), "-f", "-c", conf, "-s", filesConf};
    std::vector<char*> argv;
    // argv holds pointers into the strings of args, so args must stay unchanged and alive until
    // posix_spawn returns.
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, Cupsd.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    // posix_spawn reports failure by its return value and may leave pid_ with no meaningful
    // content, so it is reset before Stop can look at it.
    if (spawned != 0) {
        pid_ = -1;
        why_ = "cupsd could not be started";
        return false;
    }
    return true;
}

// Asks the server for its "capture" queue and compares the device URI with this server's own
// folder. The folder's name holds the process id and serial number, so another test's server gives
// a different URI even though its queue has the same name.
bool TestPrintServer::AnswersAsOurs() {
    http_t* http = httpConnect2("127.0.0.1", port_, nullptr, AF_INET, HTTP_ENCRYPTION_IF_REQUESTED,
                                1, 5000, nullptr);
    cups_dest_t* capture = http != nullptr ? cupsGetNamedDest(http, "capture", nullptr) : nullptr;
    const char* device = capture != nullptr
                             ? cupsGetOption("device-uri", capture->num_options, capture->options)
                             : nullptr;
    // The comparison is finished before cupsFreeDests, because device points into the options of
    // the destination freed there.
    const bool ours =
        device != nullptr && std::string(device) == "capture:" + (root_ / "capture").string();
    if (capture != nullptr)
        cupsFreeDests(1, capture);
    if (http != nullptr)
        httpClose(http);
    if (!ours)
        why_ = "another print server answered on " + listen_;
    return ours;
}

void TestPrintServer::WriteConfiguration() const {
    const std::string root = root_.string();
    std::string cupsd = "Listen " + listen_ + "\nListen " + SocketPath() + "\n";
    // PreserveJobFiles keeps documents in the spool after printing, which SpooledDocuments relies
    // on.
    for (const char* line :
         {"LogLevel warn", "Browsing No", "WebInterface No", "DefaultAuthType None",
          "DefaultPaperSize A4", "PreserveJobFiles Yes", "<Location />", "  Order allow,deny",
          "  Allow all", "</Location>", "<Policy default>", "  <Limit All>", "    Order deny,allow",
          "  </Limit>", "</Policy>"})
        cupsd += std::string(line) + "\n";
    WriteFile(root_ / "conf/cupsd.conf", cupsd);

    std::string files;
    // Each place is put under root_, so configuration, spool, state and logs stay apart from those
    // of an installed CUPS and disappear with the folder.
    const std::pair<const char*, const char*> places[] = {
        {"ServerRoot", "/conf"},          {"ServerBin", "/bin"},
        {"CacheDir", "/cache"},           {"StateDir", "/state"},
        {"RequestRoot", "/spool"},        {"TempDir", "/tmp"},
        {"Printcap", "/state/printcap"},  {"ErrorLog", "/log/error_log"},
        {"AccessLog", "/log/access_log"}, {"PageLog", "/log/page_log"},
    };
    for (const auto& [directive, place] : places)
        files += std::string(directive) + " " + root + place + "\n";
    WriteFile(root_ / "conf/cups-files.conf", files);

    // "capture" takes jobs and is CUPS's default destination; "letter" takes them on Letter
    // paper by default; "closed" refuses every job. All three copy into the capture folder.
    const auto queue = [&](const std::string& header, const std::string& settings) {
        return header + "\nDeviceURI capture:" + root + "/capture\nState Idle\n" + settings +
               "</Printer>\n";
    };
    // cupsd looks for a queue's PPD under its name in conf/ppd, so "a4pdf" and "letterpdf" must
    // match the file names written by Start. The other three queues have no PPD.
    WriteFile(root_ / "conf/printers.conf",
              queue("<DefaultPrinter capture>", "Accepting Yes\n") +
                  queue("<Printer letter>", "Accepting Yes\nOption media na_letter_8.5x11in\n") +
                  queue("<Printer closed>", "Accepting No\n") +
                  queue("<Printer a4pdf>", "Accepting Yes\n") +
                  queue("<Printer letterpdf>", "Accepting Yes\n"));
}

bool TestPrintServer::WaitUntilListening() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < limit) {
        int status = 0;
        // The child is checked before the port: if it died because another server held the port, a
        // connection would succeed and look like a start. The pid has been collected by then and
        // may be reused, so it is cleared to keep Stop from signalling a stranger.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            why_ = "cupsd stopped at once: " + FileText(root_ / "log/output") +
                   FileText(root_ / "log/error_log");
            return false;
        }
        if (Accepts(port_))
            return true;
        std::this_thread::sleep_for(PollInterval);
    }
    why_ = "cupsd did not listen on " + listen_ + " within 10 s";
    return false;
}

// Returns once count jobs are there or the limit has passed, so the result can hold fewer than
// count, or more; the caller has to check the size. The backend writes the title before renaming
// the document, so a job found here has its title.
std::vector<CapturedJob> TestPrintServer::WaitForJobs(std::size_t count,
                                                      std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    // Keyed by number, so job 9 comes before job 10, though "job-10.pdf" sorts before "job-9.pdf"
    // as text. Scanning again overwrites an entry instead of adding it twice.
    std::map<int, CapturedJob> jobs;
    for (;;) {
        for (const auto& entry : std::filesystem::directory_iterator(root_ / "capture")) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("job-", 0) != 0 || entry.path().extension() != ".pdf")
                continue;
            // stoi stops at the first character that is not a digit: "job-12.pdf" gives "12.pdf"
            // and then 12.
            const int id = std::stoi(name.substr(4));
            jobs[id] = {FileText(root_ / "capture" / ("job-" + std::to_string(id) + ".title")),
                        entry.path().string()};
        }
        if (jobs.size() >= count || std::chrono::steady_clock::now() > until)
            break;
        std::this_thread::sleep_for(PollInterval);
    }
    std::vector<CapturedJob> inOrder;
    for (const auto& [id, job] : jobs)
        inOrder.push_back(job);
    return inOrder;
}

// Any failure while setting up returns before port_ is assigned and the thread started. The server
// is held by reference and must outlive the proxy.
LoopbackProxy::LoopbackProxy(TestPrintServer& server, ProxyFault fault, std::size_t afterBytes)
    : server_(server), fault_(fault), afterBytes_(afterBytes) {
    // Close-on-exec keeps programs started by this process from inheriting the descriptor, which
    // would hold the socket open after it is closed here.
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 16) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        pipe2(stopPipe_, O_CLOEXEC) != 0)
        return;
    port_ = ntohs(address.sin_port);
    // Started last, because Run uses the listener and the stop pipe from its first round.
    thread_ = std::thread([this] { Run(); });
}

// Run waits in poll without a time limit, so a byte in the pipe is what wakes it to finish. The
// join comes before the rest because the thread works on pairs_ and paused_ until it ends.
LoopbackProxy::~LoopbackProxy() {
    if (thread_.joinable()) {
        const char stop = 's';
        (void)!write(stopPipe_[1], &stop, 1);
        thread_.join();
    }
    for (Pair& pair : pairs_) {
        close(pair.client);
        close(pair.server);
    }
    for (int fd : {listener_, stopPipe_[0], stopPipe_[1]})
        if (fd >= 0)
            close(fd);
    // Wakes a server that the fault paused, so that it can be used again after the proxy is gone.
    if (paused_)
        server_.Resume();
}

std::string LoopbackProxy::Address() const {
    return port_ > 0 ? "127.0.0.1:" + std::to_string(port_) : "";
}

namespace {

// Lingering switched on with a time of zero makes the later close abort the connection instead of
// ending it in order. The descriptor stays open here; Run closes it after Pass returns false.
void ResetConnection(int fd) {
    const linger now{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    shutdown(fd, SHUT_RDWR);
}

int ConnectToLoopback(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// Passes what `from` has to `to`; false when the connection is over. Bytes from the client are
// counted, and the fault strikes once they pass the mark.
bool LoopbackProxy::Pass(Pair& pair, int from, int to) {
    char bytes[4096];
    std::size_t room = sizeof bytes;
    const bool fromClient = from == pair.client;
    // Cuts the read short at the mark. With a mark of 5000, a first full read takes 4096 bytes and
    // the next at most 904, so the fault strikes at exactly 5000. The subtraction cannot wrap, as
    // spoilt is set as soon as the count reaches the mark.
    if (fromClient && fault_ != ProxyFault::None && !pair.spoilt)
        room = std::min(room, afterBytes_ - pair.fromClient);
    const ssize_t got = read(from, bytes, room);
    // Zero means that the sender has finished and a negative value is an error; either one ends
    // both directions of the connection.
    if (got <= 0)
        return false;
    if (fromClient) {
        // The pair's count decides when its own fault strikes, while fromClients_ adds up the
        // bytes of all connections.
        pair.fromClient += static_cast<std::size_t>(got);
        fromClients_ += static_cast<std::size_t>(got);
    }
    // write may accept fewer bytes than it was offered, so the remainder is offered again.
    for (ssize_t done = 0; done < got;) {
        const ssize_t put = write(to, bytes + done, static_cast<std::size_t>(got - done));
        if (put <= 0)
            return false;
        done += put;
    }
    // Checked after forwarding, so the server has been sent every byte up to the mark when the
    // fault strikes. spoilt limits the fault to once per connection.
    if (fromClient && !pair.spoilt && fault_ != ProxyFault::None &&
        pair.fromClient >= afterBytes_) {
        pair.spoilt = true;
        if (fault_ == ProxyFault::Reset) {
            ResetConnection(pair.client);
            ResetConnection(pair.server);
            return false;
        }
        // Other connections can reach their marks too; paused_ keeps the server from being paused
        // again and tells the destructor to resume it.
        if (fault_ == ProxyFault::PauseServer && !paused_) {
            paused_ = true;
            server_.Pause();
        }
    }
    return true;
}

// One thread serves all connections. Each round builds the poll list afresh, passes on what has
// arrived, drops finished pairs and then accepts at most one new client.
void LoopbackProxy::Run() {
    for (;;) {
        // The order is fixed: the stop pipe is entry 0 and the listener entry 1, followed by
        // client and server of each pair. Pair 1 therefore has entries 4 and 5, as the index sums
        // below expect.
        std::vector<pollfd> watched{{stopPipe_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const Pair& pair : pairs_) {
            // A stalled connection is read no more, either way.
            const short events = pair.spoilt && fault_ == ProxyFault::Stall ? 0 : POLLIN;
            watched.push_back({pair.client, events, 0});
            watched.push_back({pair.server, events, 0});
        }
        if (poll(watched.data(), watched.size(), -1) < 0)
            continue;
        if (watched[0].revents != 0)
            return;
        std::vector<Pair> open;
        for (std::size_t i = 0; i < pairs_.size(); ++i) {
            Pair& pair = pairs_[i];
            const short clientEvents = watched[2 + 2 * i].revents;
            const short serverEvents = watched[3 + 2 * i].revents;
            bool alive = true;
            if (clientEvents & (POLLIN | POLLHUP | POLLERR))
                alive = Pass(pair, pair.client, pair.server);
            // Skipped when the client's side has just ended the connection, since the pair is
            // about to be closed.
            if (alive && (serverEvents & (POLLIN | POLLHUP | POLLERR)))
                alive = Pass(pair, pair.server, pair.client);
            if (alive) {
                // Copied after Pass has run, so the updated byte count and the spoilt mark carry
                // over to the next round.
                open.push_back(pair);
            } else {
                close(pair.client);
                close(pair.server);
            }
        }
        pairs_ = std::move(open);
        // A new connection joins once the ones watched in this round are dealt with.
        if (watched[1].revents & POLLIN) {
            const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            // If the server cannot be reached, the client's connection is closed below, so it sees
            // an end instead of waiting for an answer.
            const int upstream = client >= 0 ? ConnectToLoopback(server_.Port()) : -1;
            if (upstream >= 0)
                pairs_.push_back({client, upstream, 0, false});
            else if (client >= 0)
                close(client);
        }
    }
}

// Sets CUPS_SERVER for the lifetime of the object, with an empty name meaning unset. libcups
// tracks its server per thread, so the cupsSetServer call affects the thread that creates the
// object.
ServerSetting::ServerSetting(const std::string& server) {
    if (const char* now = std::getenv("CUPS_SERVER"))
        before_ = now;
    if (server.empty())
        unsetenv("CUPS_SERVER");
    else
        setenv("CUPS_SERVER", server.c_str(), 1);
    cupsSetServer(nullptr);
}

// Must run on the thread that created the object, for the same reason, and unsets the variable if
// it was not set before.
ServerSetting::~ServerSetting() {
    if (before_)
        setenv("CUPS_SERVER", before_->c_str(), 1);
    else
        unsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
}
