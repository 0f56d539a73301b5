#include "print_server.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

bool TestPrintServer::InCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

TestPrintServer::TestPrintServer() {
    static std::atomic<int> serial{0};
    root_ = std::filesystem::temp_directory_path() /
            ("fairlow-cups-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
    std::filesystem::remove_all(root_);
    // The user's and the system's lpoptions may name a default of their own: libcups reads
    // them from HOME and CUPS_SERVERROOT, as they stand at its first call, so both point into
    // the server's folder before anything asks CUPS.
    SaveEnvironment();
    setenv("HOME", root_.c_str(), 1);
    setenv("CUPS_SERVERROOT", (root_ / "conf").c_str(), 1);
    unsetenv("LPDEST");
    unsetenv("PRINTER");
    ready_ = Start();
    if (ready_) {
        setenv("CUPS_SERVER", address_.c_str(), 1);
        cupsSetServer(nullptr);  // libcups reads CUPS_SERVER again and drops its connection
    }
}

TestPrintServer::~TestPrintServer() {
    Stop();
    RestoreEnvironment();
    cupsSetServer(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

void TestPrintServer::Stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > limit) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(PollInterval);
        }
    }
    pid_ = -1;
}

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

bool TestPrintServer::Start() {
    if (!std::filesystem::exists(Cupsd) ||
        !std::filesystem::exists(SystemServerBin / "daemon" / "cups-exec")) {
        why_ = "cupsd or its cups-exec helper is not installed (Debian: cups-daemon)";
        return false;
    }
    for (const char* dir : {"conf", "bin/backend", "bin/daemon", "bin/filter", "cache", "state",
                            "spool", "tmp", "log", "capture"})
        std::filesystem::create_directories(root_ / dir);
    for (const auto& helper : std::filesystem::directory_iterator(SystemServerBin / "daemon"))
        std::filesystem::create_symlink(helper.path(),
                                        root_ / "bin/daemon" / helper.path().filename());
    const std::filesystem::path backend = root_ / "bin/backend/capture";
    WriteFile(backend, CaptureBackend);
    chmod(backend.c_str(), 0700);
    // A port found free may be taken by another test's server before this one binds it; then
    // the server that answers is not ours, and a fresh port is tried.
    for (int attempt = 1; attempt <= 3; ++attempt) {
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
    WriteConfiguration();

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    const std::string output = (root_ / "log/output").string();
    posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    const std::string conf = (root_ / "conf/cupsd.conf").string();
    const std::string filesConf = (root_ / "conf/cups-files.conf").string();
    std::vector<std::string> args = {Cupsd.string(), "-f", "-c", conf, "-s", filesConf};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, Cupsd.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        pid_ = -1;
        why_ = "cupsd could not be started";
        return false;
    }
    return true;
}

bool TestPrintServer::AnswersAsOurs() {
    http_t* http = httpConnect2("127.0.0.1", port_, nullptr, AF_INET, HTTP_ENCRYPTION_IF_REQUESTED,
                                1, 5000, nullptr);
    cups_dest_t* capture = http != nullptr ? cupsGetNamedDest(http, "capture", nullptr) : nullptr;
    const char* device = capture != nullptr
                             ? cupsGetOption("device-uri", capture->num_options, capture->options)
                             : nullptr;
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
    std::string cupsd = "Listen " + listen_ + "\n";
    for (const char* line :
         {"LogLevel warn", "Browsing No", "WebInterface No", "DefaultAuthType None",
          "DefaultPaperSize A4", "<Location />", "  Order allow,deny", "  Allow all", "</Location>",
          "<Policy default>", "  <Limit All>", "    Order deny,allow", "  </Limit>", "</Policy>"})
        cupsd += std::string(line) + "\n";
    WriteFile(root_ / "conf/cupsd.conf", cupsd);

    std::string files;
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
    WriteFile(root_ / "conf/printers.conf",
              queue("<DefaultPrinter capture>", "Accepting Yes\n") +
                  queue("<Printer letter>", "Accepting Yes\nOption media na_letter_8.5x11in\n") +
                  queue("<Printer closed>", "Accepting No\n"));
}

bool TestPrintServer::WaitUntilListening() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < limit) {
        int status = 0;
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

std::vector<CapturedJob> TestPrintServer::WaitForJobs(std::size_t count,
                                                      std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    std::map<int, CapturedJob> jobs;
    for (;;) {
        for (const auto& entry : std::filesystem::directory_iterator(root_ / "capture")) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("job-", 0) != 0 || entry.path().extension() != ".pdf")
                continue;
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
