/*
 * Drives the program under test from a script of keys, either within the test process or in a
 * child, and turns the result into text, bytes and records that a test can compare. Queued keys
 * wait in the session until StartScript hands them to the process-wide Platform; the program or a
 * single screen routine then consumes them. Platform, Screen and FileFaults are shared by the
 * whole process, so the screen readers report whatever was drawn last, whichever session asks. The
 * current directory is shared too: sessions alive together must end in the reverse order of their
 * making. Files are read back from the session's own directory.
 */
#include "harness.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

#include "shell/outside_terminal.h"
#include "store/data_dir_lock.h"
#include "store/data_file.h"
#include "store/key_index.h"
#include "text/cp437.h"
#include "ui/printer.h"
#include "ui/screen.h"

ClockReading TestClock() {
    return ClockReading{2024, 3, 7, 9, 5, 3};
}

Session::Session() {
    previous_ = std::filesystem::current_path();
    static std::atomic<int> serial{0};
    std::random_device random;
    // create_directory returns false for a name already taken, and the loop then tries another.
    // The process id separates test processes running side by side, and the serial separates
    // sessions within one process.
    for (int attempt = 0;; ++attempt) {
        dir_ = std::filesystem::temp_directory_path() /
               ("fairlow-test-" + std::to_string(getpid()) + "-" + std::to_string(serial++) + "-" +
                std::to_string(random() % 100000));
        if (std::filesystem::create_directory(dir_))
            break;
        if (attempt > 100)
            throw std::runtime_error("cannot make a test directory");
    }
    std::filesystem::current_path(dir_);
}

Session::~Session() {
    // The fault plan is process-wide, so a session that turned flushes off has to put the default
    // back or the next test would inherit it.
    if (skipFlushes_)
        FileFaults = FileFaultPlan{};
    // Errors are swallowed because a destructor must not throw. The directory is left before it is
    // removed, so the process does not stay in a deleted folder.
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(dir_, ignored);
}

void CopyFolderFiles(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    // Entries are copied one by one into the target, which must already exist; fs::copy throws on
    // failure.
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        fs::copy(entry.path(), to / entry.path().filename(),
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks |
                     fs::copy_options::overwrite_existing);
    }
}

KeyScript& KeyScript::Keys(const KeyScript& more) {
    keys.insert(keys.end(), more.keys.begin(), more.keys.end());
    return *this;
}

KeyScript& KeyScript::Type(std::string_view text) {
    // Each character becomes a key string of length one. Keys such as PgUp are two bytes starting
    // with zero and would be split into two keys here, so they go through Keys or Key instead.
    for (const char ch : text)
        keys.emplace_back(1, ch);
    return *this;
}

KeyScript& KeyScript::TypeLine(std::string_view text) {
    Type(text);
    keys.push_back(::keys::Enter);
    return *this;
}

KeyScript& KeyScript::TypeLines(std::initializer_list<std::string_view> lines) {
    for (const std::string_view line : lines)
        TypeLine(line);
    return *this;
}

Session& Session::Keys(const KeyScript& keys) {
    pending_.Keys(keys);
    return *this;
}

Session& Session::Key(const std::string& key) {
    pending_.keys.push_back(key);
    return *this;
}

Session& Session::Type(std::string_view text) {
    pending_.Type(text);
    return *this;
}

Session& Session::TypeLine(std::string_view text) {
    pending_.TypeLine(text);
    return *this;
}

void Session::StartScript() {
    Platform.scripted = true;
    Platform.scriptKeys.assign(pending_.keys.begin(), pending_.keys.end());
    pending_.keys.clear();
    // A clock the test has set beforehand is kept; the counters and the stop request start afresh
    // for each script.
    if (!Platform.fixedClock)
        Platform.fixedClock = TestClock();
    Platform.bellCount = 0;
    Platform.toneCount = 0;
    Platform.stopRequested = false;
}

RunResult Session::Run() {
    StartScript();
    std::string why;
    // The lock is taken before the fault plan goes in, so a planted fault cannot strike the
    // locking and the call count starts with the program itself.
    if (!LockDataDirectory(&why))
        throw std::runtime_error(why);
    FileFaults = faults_;
    FileFaults.calls = 0;
    // Either source can turn flushes off: the plan for this run or the session's lasting setting.
    FileFaults.skipFlushes = FileFaults.skipFlushes || skipFlushes_;
    faults_ = FileFaultPlan{};
    RunResult result = RunFairlow();
    // The count must be read before the plan is replaced, which resets it. Replacing the plan
    // before unlocking also keeps a leftover fault away from the unlock.
    lastFileCalls_ = FileFaults.calls;
    FileFaults = FileFaultPlan{};
    FileFaults.skipFlushes = skipFlushes_;
    UnlockDataDirectory();
    return result;
}

Session& Session::Faults(const FileFaultPlan& plan) {
    // Replaces a plan still waiting. Nothing is planted until Run; RunScreen does not apply the
    // plan, which then stays for the next Run.
    faults_ = plan;
    return *this;
}

Session& Session::SkipFlushes() {
    // Remembered as well as applied, because Run overwrites the global plan and needs the flag to
    // restore the setting afterwards.
    skipFlushes_ = true;
    FileFaults.skipFlushes = true;
    return *this;
}

void Session::PrepareScreenRun(std::string_view loadKey) {
    ResetProgramState();
    ClearScreen();  // what an earlier test drew in this process is not this screen's
    StartScript();
    BuildKeyIndex();
    // The lookup fills RecordBuffer as its side effect. With an empty key no lookup is made, and
    // an unknown key throws before the routine is called.
    if (!loadKey.empty() && !FindExactKey(loadKey, RecordBuffer)) {
        throw std::runtime_error("no golfer with key " + std::string(loadKey));
    }
}

// Reached when the routine returns and also when ScriptEnded stops it; other exceptions pass it
// by.
void Session::FinishScreenRun() {
    ClosePrinter();
    CloseDataFile();
}

std::string Session::Row(int row) const {
    return ScreenRowBytes(row);
}
std::string Session::Text(int row) const {
    return ScreenRowText(row);
}

std::string Session::At(int row, int column, std::string_view expected) const {
    // Columns count from 1: column 5 with a five-character text takes bytes 4 to 8 of the row.
    // Near the right edge the result is shorter, so column 78 with the same text gives three
    // bytes.
    return ScreenRowBytes(row).substr(static_cast<std::size_t>(column - 1), expected.size());
}

std::string Session::Dump() const {
    std::ostringstream out;
    for (int row = 1; row <= ScreenRows; ++row) {
        out << (row < 10 ? " " : "") << row << "|" << Utf8(ScreenRowText(row)) << "\n";
    }
    return out.str();
}

std::string Session::ScreenText() const {
    std::string text;
    for (int row = 1; row <= ScreenRows; ++row)
        text += Utf8(ScreenRowText(row)) + "\n";
    return text;
}

int Session::CursorRow() const {
    return Screen.cursorRow;
}
int Session::CursorColumn() const {
    return Screen.cursorColumn;
}

std::string Session::Printed() const {
    return FileBytes("PRINTER.PRN");
}

ScreenGrid BlankGrid() {
    ScreenGrid grid{};
    for (auto& row : grid.cells)
        row.fill(' ');
    grid.rowChanged.fill(true);
    grid.cursorVisible = false;
    return grid;
}

std::string FileText(const std::filesystem::path& path) {
    // Binary mode keeps CR LF pairs as they are. A stream that failed to open ends at once, so a
    // missing file and an empty one both give ""; Exists tells them apart.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Session::FileBytes(const std::string& name) const {
    return FileText(dir_ / name);
}

bool Session::Exists(const std::string& name) const {
    return std::filesystem::exists(dir_ / name);
}

std::vector<GolferRecord> Session::Golfers() const {
    const std::string bytes = FileBytes("Scores.Ran");
    std::vector<GolferRecord> golfers;
    // Only whole records are decoded: a file of two and a half records yields two golfers, and the
    // tail is passed over.
    for (std::size_t at = 0; at + RecordLength <= bytes.size(); at += RecordLength) {
        golfers.push_back(DecodeRecord(reinterpret_cast<const std::uint8_t*>(bytes.data() + at)));
    }
    return golfers;
}

void Session::WriteGolfers(const std::vector<GolferRecord>& golfers) const {
    // The temporary stream closes at the end of this statement, so the file can be read back as
    // soon as the method returns. No golfers give an empty file.
    std::ofstream(dir_ / "Scores.Ran", std::ios::binary | std::ios::trunc)
        << GolferFileBytes(golfers);
}

std::string GolferFileBytes(const std::vector<GolferRecord>& golfers) {
    std::string bytes;
    for (const GolferRecord& golfer : golfers) {
        const RecordBytes record = EncodeRecord(golfer);
        bytes.append(record.begin(), record.end());
    }
    return bytes;
}

ProgramResult RunProgram(const std::vector<std::string>& words,
                         const std::filesystem::path& directory,
                         const std::filesystem::path& outputs, bool asNobody) {
    const std::filesystem::path outFile = outputs / "stdout.txt";
    const std::filesystem::path errFile = outputs / "stderr.txt";
    // The binary is opened before an ordinary user takes over: the build may sit below a folder
    // only its owner can enter (a checkout in a private temporary folder), and the program
    // itself needs no such path.
    const int binary = open(FAIRLOW_BINARY, O_RDONLY | O_CLOEXEC);
    const pid_t child = fork();
    if (child == 0) {
        // The files are opened before chdir, so relative output paths still count from the test's
        // directory, and before the change of user, who may have no right to write there.
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0 || chdir(directory.c_str()) != 0)
            _exit(126);
        // The group goes first: once the user id is given up, the process may no longer change its
        // group. A test not running as root keeps its own user.
        if (asNobody && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(125);
        std::vector<std::string> argv = {FAIRLOW_BINARY};
        argv.insert(argv.end(), words.begin(), words.end());
        // The pointers refer into the strings of argv, so argv must not change from here on; exec
        // needs the closing null pointer.
        std::vector<char*> args;
        for (std::string& arg : argv)
            args.push_back(arg.data());
        args.push_back(nullptr);
        fexecve(binary, args.data(), environ);
        _exit(127);
    }
    if (binary >= 0)
        close(binary);
    int status = 0;
    waitpid(child, &status, 0);
    ProgramResult result;
    // Signal 9, for example, becomes 137. The output files are read only after the wait, when the
    // program has finished writing.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = FileText(outFile);
    result.err = FileText(errFile);
    return result;
}

ShellResult Shell(const std::string& command) {
    ShellResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[65536];
    std::size_t got = 0;
    // Read to the end before pclose, so a command with much output is not stuck on a full pipe.
    // Only standard output is caught; standard error stays where the test's own goes.
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, got);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string ShellQuoted(const std::string& word) {
    std::string quoted = "'";
    for (char ch : word)
        quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return quoted + "'";
}

std::size_t LineCount(std::string_view printed) {
    std::size_t lines = 0;
    // Counts the CR LF pairs, so "a\r\nb\r\nc" has two lines: the unfinished last one is not
    // counted.
    for (std::size_t at = printed.find("\r\n"); at != std::string_view::npos;
         at = printed.find("\r\n", at + 2)) {
        ++lines;
    }
    return lines;
}

ChildEnd RunChild(Session& s, void (*setup)(Session&, const void*), const void* context) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        // The setup changes the child's copy of the session only; the parent's queued keys and
        // faults stay as they were.
        setup(s, context);
        const RunResult result = s.Run();
        if (result.end == RunEnd::Failed) {
            const ssize_t ignored =
                write(pipeEnds[1], result.failure.data(), result.failure.size());
            (void)ignored;
        }
        // _exit skips the Session destructor, which would otherwise remove the directory the
        // parent still uses. Files the child wrote there remain for the test to look at.
        _exit(result.end == RunEnd::Failed ? 1 : 0);
    }
    // The parent must give up its write end, or the read below would never see the end of the
    // pipe. It drains the pipe before waiting, so a long failure text cannot block the child.
    close(pipeEnds[1]);
    ChildEnd end;
    char buffer[256];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        end.failure.append(buffer, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    end.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return end;
}

testing::AssertionResult Shows(const Session& s, int row, int column, std::string_view text) {
    // The comparison is on code page 437 bytes, so box characters in the text must be given in
    // that code page, unlike the UTF-8 blocks of ExpectScreen.
    const std::string found = s.At(row, column, text);
    if (found == text)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "row " << row << " column " << column << ": \""
                                       << Utf8(found) << "\" instead of \"" << Utf8(text) << "\"\n"
                                       << s.Dump();
}

namespace {

// The lines of a block with trailing blanks removed; a first line break is dropped.
std::vector<std::string> BlockLines(std::string_view block) {
    if (block.starts_with('\n'))
        block.remove_prefix(1);
    std::vector<std::string> lines;
    while (!block.empty()) {
        // The last line may lack a line break; both uses of min then stop at the end of the block.
        // A closing line break adds no empty line: "\nAB  \n   \nC\n" gives "AB", "" and "C".
        const std::size_t end = std::min(block.find('\n'), block.size());
        std::string line(block.substr(0, end));
        // For a line of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
        // whole line is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(line);
        block.remove_prefix(std::min(end + 1, block.size()));
    }
    return lines;
}

std::vector<std::string> ShownLines() {
    std::vector<std::string> lines;
    for (int row = 1; row <= ScreenRows; ++row)
        lines.push_back(Utf8(ScreenRowText(row)));
    return lines;
}

// Fails at the caller's line with every row shown, and the rows that differ marked.
void ReportScreenDifference(const std::vector<std::string>& want,
                            const std::vector<std::string>& got, std::source_location where) {
    std::ostringstream diff;
    diff << "the screen differs (- expected, + shown):\n";
    for (std::size_t k = 0; k < std::max(want.size(), got.size()); ++k) {
        // A side with fewer lines counts as empty from there on.
        const std::string& w = k < want.size() ? want[k] : "";
        const std::string& g = k < got.size() ? got[k] : "";
        const std::string number = (k < 9 ? " " : "") + std::to_string(k + 1);
        if (w == g) {
            diff << "  " << number << "|" << g << "\n";
        } else {
            diff << "- " << number << "|" << w << "\n";
            diff << "+ " << number << "|" << g << "\n";
        }
    }
    // A non-fatal failure: the test goes on after it.
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << diff.str();
}

}  // namespace

void ExpectScreen(const Session&, std::string_view expected, std::source_location where) {
    std::vector<std::string> want = BlockLines(expected);
    // A short block is filled up with empty rows, which demands that the rest of the screen be
    // blank. A longer block is not cut, so it fails on its size alone.
    if (want.size() < static_cast<std::size_t>(ScreenRows))
        want.resize(static_cast<std::size_t>(ScreenRows));
    const std::vector<std::string> got = ShownLines();
    if (want != got)
        ReportScreenDifference(want, got, where);
}

void ExpectRows(const Session&, int firstRow, std::string_view expected,
                std::source_location where) {
    const std::vector<std::string> got = ShownLines();
    // Starts from the shown rows and lays the block over them, so rows outside it match by
    // themselves. With firstRow 4 and three lines, indexes 3 to 5 are replaced. A block running
    // past the last row makes the list longer and so fails.
    std::vector<std::string> want = got;
    const std::vector<std::string> block = BlockLines(expected);
    const auto first = static_cast<std::size_t>(firstRow - 1);
    if (want.size() < first + block.size())
        want.resize(first + block.size());
    std::copy(block.begin(), block.end(), want.begin() + static_cast<std::ptrdiff_t>(first));
    if (want != got)
        ReportScreenDifference(want, got, where);
}

GolferRecord MakeGolfer(std::string_view key, std::string_view last, std::string_view first,
                        std::string_view startDate, std::vector<TestRound> rounds) {
    GolferRecord golfer;
    SetField(golfer.KeyName, key);
    SetField(golfer.LastName, last);
    SetField(golfer.FirstName, first);
    SetField(golfer.StartDate, startDate);
    // The total counts every round given, even those beyond RoundsPerRecord that the loop below
    // does not store.
    SetTotalScores(golfer, static_cast<long>(rounds.size()));
    for (std::size_t k = 0; k < rounds.size() && k < RoundsPerRecord; ++k) {
        RoundEntry& entry = golfer.Rounds[k];
        entry.RoundDate = static_cast<std::int16_t>(rounds[k].date);
        entry.Score = static_cast<std::int16_t>(rounds[k].score);
        entry.CourseRating = rounds[k].rating;
        entry.Slope = rounds[k].slope;
    }
    return golfer;
}

std::string Utf8(std::string_view cp437) {
    return Cp437ToUtf8(cp437);
}

ProgramResult RunWordsInProcess(const std::vector<std::string>& words) {
    ProgramOptions options;
    std::string error;
    // The first word fills the place of the program name, as in a real command line.
    std::vector<std::string> args = {"fairlow"};
    args.insert(args.end(), words.begin(), words.end());
    EXPECT_TRUE(ParseCommandLine(args, options, &error)) << error;
    return RunOptionsInProcess(options);
}

ProgramResult RunOptionsInProcess(const ProgramOptions& options) {
    std::ostringstream out, err;
    ProgramResult result;
    // The options must choose a mode that needs no terminal; a false return is recorded as a test
    // failure.
    EXPECT_TRUE(RunWithoutTerminal(options, out, err, &result.status));
    result.out = out.str();
    result.err = err.str();
    return result;
}

std::vector<std::string> WorkingFilesLeft(const Session& s) {
    std::vector<std::string> left;
    for (const char* name : {"GolfFILT.DAT", "Scores.Bak", "Purge.Int", "Scores.Jnl"}) {
        if (s.Exists(name))
            left.emplace_back(name);
    }
    std::error_code ignored;
    // With the error code given, a missing "Backups" folder yields an empty range instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(s.Dir() / "Backups", ignored)) {
        if (entry.path().extension() == ".tmp")
            left.push_back(entry.path().filename().string());
    }
    return left;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // An empty line in the middle is kept, but a final LF starts no further line: "a\n\nb\n" gives
    // "a", "" and "b".
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
