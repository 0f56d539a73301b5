// The terminal view of the screen grid.
//
// TerminalRender checks the bytes the renderer sends, on an off-screen terminal. TerminalE2E runs
// the real program in a real terminal (a tmux pane in a fresh directory) and reads back what the
// pane shows; each wait is for what is expected to appear, with a generous bound.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "term/offscreen_terminal.h"
#include "text/cp437.h"
#include "ui/screen.h"

namespace fs = std::filesystem;

namespace {

std::string Utf8(char32_t ch) {
    std::string out;
    AppendUtf8(out, ch);
    return out;
}

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// Code points of a UTF-8 text; a malformed byte stands for itself.
std::u32string CodePoints(const std::string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (lead < 0x80 || lead < 0xC0 || i + static_cast<std::size_t>(length) > text.size()) {
            out += static_cast<char32_t>(lead);
            ++i;
            continue;
        }
        std::uint32_t c = lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        out += static_cast<char32_t>(c);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

void PutText(ScreenGrid& grid, int row, int column, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        grid.cells[row - 1][column - 1 + i] = static_cast<std::uint8_t>(text[i]);
    }
}

// A main-menu-like screen: the double frame, a title, the clock and a few lines of text.
ScreenGrid MenuLikeGrid() {
    ScreenGrid grid = BlankGrid();
    for (int column = 1; column <= 80; ++column) {
        grid.cells[0][column - 1] = 0xCD;
        grid.cells[2][column - 1] = 0xCD;
        grid.cells[19][column - 1] = 0xCD;
    }
    for (int row = 1; row <= 20; ++row) {
        grid.cells[row - 1][0] = 0xBA;
        grid.cells[row - 1][79] = 0xBA;
    }
    PutText(grid, 2, 30, "     F A I R L O W     ");
    PutText(grid, 2, 68, "09:05:03");
    for (int row = 9; row <= 15; ++row)
        PutText(grid, row, 20, "1 - <I>nsert new Golfers");
    return grid;
}

TEST(TerminalRender, AnUnchangedScreenSendsNothing) {
    const ScreenGrid menu = MenuLikeGrid();
    EXPECT_EQ(RenderBytesForChange(menu, menu), 0u);
}

TEST(TerminalRender, OneChangedCellSendsLittleMoreThanThatCell) {
    const ScreenGrid before = MenuLikeGrid();
    ScreenGrid after = before;
    after.cells[1][74] = '4';  // the clock's last digit ticks
    const std::string sent = RenderOutputForChange(before, after);
    EXPECT_NE(sent.find('4'), std::string::npos);
    EXPECT_LT(sent.size(), 24u) << "sent: " << sent.size() << " bytes";
    EXPECT_GT(RenderBytesFullRepaint(after), 1000u);
}

TEST(TerminalRender, EveryByteReachesTheTerminalAsItsGlyph) {
    ScreenGrid grid = BlankGrid();
    for (int byte = 0; byte < 256; ++byte) {
        grid.cells[4 + byte / 64][8 + byte % 64] = static_cast<std::uint8_t>(byte);
    }
    const std::string sent = RenderOutputFullRepaint(grid);
    for (int byte = 1; byte < 256; ++byte) {
        const std::string glyph = Utf8(Cp437Glyph(static_cast<std::uint8_t>(byte)));
        EXPECT_NE(sent.find(glyph), std::string::npos) << "glyph of byte " << byte;
    }
    // Only the renderer's own cursor motion and escape sequences may use control characters.
    for (const char32_t c : CodePoints(sent)) {
        const bool motion = c == 0x1B || c == '\r' || c == '\n' || c == '\b' || c == '\t';
        EXPECT_FALSE((c < 0x20 && !motion) || (c >= 0x7F && c < 0xA0))
            << "control character " << static_cast<std::uint32_t>(c) << " sent";
    }
}

enum class Look { Hidden, Block, Underline };

ScreenGrid WithCursor(Look look) {
    ScreenGrid grid = MenuLikeGrid();
    grid.cursorRow = 8;
    grid.cursorColumn = 20;
    grid.cursorVisible = look != Look::Hidden;
    grid.cursorScanStart = look == Look::Block ? 0 : 11;
    grid.cursorScanEnd = 13;
    return grid;
}

struct CursorCase {
    Look before;
    Look after;
    std::vector<std::string> sent;  // sequences the change must send
    const char* what;
};

TEST(TerminalRender, CursorShapeFollowsTheScanLines) {
    const std::vector<CursorCase> cases = {
        {Look::Hidden, Look::Block, {"\x1b[?25h", "\x1b[1 q"}, "shown as a block"},
        {Look::Hidden, Look::Underline, {"\x1b[?25h", "\x1b[3 q"}, "shown as an underline"},
        {Look::Block, Look::Underline, {"\x1b[3 q"}, "block to underline"},
        {Look::Underline, Look::Block, {"\x1b[1 q"}, "underline to block"},
        {Look::Underline, Look::Hidden, {"\x1b[?25l"}, "hidden"},
    };
    for (const auto& c : cases) {
        const std::string sent = RenderOutputForChange(WithCursor(c.before), WithCursor(c.after));
        for (const auto& sequence : c.sent) {
            EXPECT_NE(sent.find(sequence), std::string::npos) << c.what;
        }
    }
    EXPECT_EQ(RenderBytesForChange(WithCursor(Look::Block), WithCursor(Look::Block)), 0u);
}

// ---- the real program in a tmux pane ----

struct CommandResult {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, buffer + got);
    return text;
}

// Runs a program in `directory` with a UTF-8 locale, stdin from /dev/null.
CommandResult RunCommand(const std::vector<std::string>& argv, const fs::path& directory) {
    int outPipe[2];
    int errPipe[2];
    CommandResult result;
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0)
        return result;
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(directory.c_str()) != 0)
            _exit(126);
        const int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        // Only 0, 1 and 2 may stay open: a tmux server started here would otherwise hold the
        // pipes open and the reads below would never end.
        close(devNull);
        close(outPipe[0]);
        close(outPipe[1]);
        close(errPipe[0]);
        close(errPipe[1]);
        setenv("LC_ALL", "C.UTF-8", 1);
        std::vector<char*> args;
        for (const auto& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    result.out = ReadAll(outPipe[0]);
    result.err = ReadAll(errPipe[0]);
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

bool TmuxInstalled() {
    return RunCommand({"tmux", "-V"}, fs::current_path()).status == 0;
}

// A fresh directory for one test, removed at the end.
struct TempDirectory {
    TempDirectory() {
        std::string pattern = (fs::temp_directory_path() / "fairlow-term-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDirectory() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

// The program as a pane runs it, between two lines of the shell around it.
std::string FairlowInShell() {
    return "echo 'Fairlow test shell'; TERM=tmux-256color " + Quoted(FAIRLOW_BINARY) +
           "; echo \"Fairlow exit status $?\"; exec sleep 600";
}

// A tmux server of its own, with one detached pane running the program. Its socket lives in a
// directory of its own, so nothing is left behind when the test ends.
class TmuxPane {
  public:
    TmuxPane(const fs::path& directory, int width, int height)
        : directory_(directory), socket_((socketDirectory_.path / "tmux").string()) {
        started_ = Tmux({"start-server", ";", "set-option", "-g", "status", "off", ";",
                         "new-session", "-d", "-x", std::to_string(width), "-y",
                         std::to_string(height), "-c", directory.string(), FairlowInShell()})
                       .status == 0;
    }
    // Ends the server and waits (up to 10 s) until the program in the pane has ended and let go
    // of its directory, so the directory can be removed after it. A program still there after
    // that is killed: a sanitizer build caught by the hang-up while its leak check stops the
    // process can wait for ever, and nothing of a test may outlive it.
    ~TmuxPane() {
        const pid_t program = ProgramPid();
        Tmux({"kill-server"});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Running(program) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (Running(program))
            kill(program, SIGKILL);
        const int fd = open(directory_.c_str(), O_RDONLY | O_DIRECTORY);
        while (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (fd >= 0)
            close(fd);
    }

    // Whether a process is there and not yet ended (a zombie has ended).
    static bool Running(pid_t pid) {
        if (pid <= 0)
            return false;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            return false;
        const std::size_t close = line.rfind(')');
        return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
    }

    // The program's process: the pane's shell runs it as its one child (-1 once it has ended).
    pid_t ProgramPid() const {
        const std::string shell = Format("#{pane_pid}");
        std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
        pid_t pid = -1;
        children >> pid;
        return pid;
    }

    bool started() const { return started_; }

    CommandResult Tmux(std::vector<std::string> args) const {
        args.insert(args.begin(), {"tmux", "-S", socket_, "-f", "/dev/null"});
        return RunCommand(args, fs::current_path());
    }

    // The pane's rows, 1-based, as code points so columns can be counted.
    std::vector<std::u32string> Rows() const {
        const std::string text = Tmux({"capture-pane", "-p"}).out;
        std::vector<std::u32string> rows(1);
        for (const char32_t c : CodePoints(text)) {
            if (c == '\n') {
                rows.emplace_back();
            } else {
                rows.back() += c;
            }
        }
        return rows;
    }

    std::string Row(int row) const {
        const auto rows = Rows();
        if (row < 1 || row >= static_cast<int>(rows.size()))
            return "";
        std::string text;
        for (const char32_t c : rows[row - 1])
            text += Utf8(c);
        return text;
    }

    std::string Pane() const { return Tmux({"capture-pane", "-p"}).out; }

    std::string Format(const std::string& format) const {
        std::string value = Tmux({"display-message", "-p", format}).out;
        while (!value.empty() && value.back() == '\n')
            value.pop_back();
        return value;
    }

    void Send(const std::string& key) const { Tmux({"send-keys", key}); }

    // Sends bytes as a terminal would, one hex key each, so tmux reads no key names in them.
    void SendBytes(const std::string& bytes) const {
        std::vector<std::string> args = {"send-keys", "-H"};
        for (const unsigned char byte : bytes) {
            const char hex[3] = {"0123456789abcdef"[byte >> 4], "0123456789abcdef"[byte & 15],
                                 '\0'};
            args.push_back(hex);
        }
        Tmux(args);
    }

    // Polls the pane every 50 ms for up to 10 s until `done` holds.
    bool WaitFor(const std::function<bool()>& done) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return done();
    }

    bool WaitForRowContaining(int row, const std::string& text) const {
        return WaitFor([&] { return Row(row).find(text) != std::string::npos; });
    }

  private:
    fs::path directory_;
    TempDirectory socketDirectory_;
    std::string socket_;
    bool started_ = false;
};

class TerminalE2E : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!TmuxInstalled())
            GTEST_SKIP() << "tmux is not installed";
    }

    // Starts the program and waits for the welcome screen.
    void StartAtWelcome(TmuxPane& pane) {
        ASSERT_TRUE(pane.started());
        ASSERT_TRUE(pane.WaitForRowContaining(23, "Press any key to continue...")) << pane.Pane();
    }

    void StartAtMainMenu(TmuxPane& pane) {
        StartAtWelcome(pane);
        pane.Send("Space");
        ASSERT_TRUE(pane.WaitForRowContaining(2, "F A I R L O W")) << pane.Pane();
    }

    TempDirectory directory_;
};

const std::string Full = Utf8(U'\u2588');
const std::string Shade = Utf8(U'\u2591');
const std::string Double = Utf8(U'\u2550');
const std::string Side = Utf8(U'\u2551');

// Rows 8 to 16 of the welcome screen: three rings around " Welcome to Fairlow ".
const std::vector<std::string> WelcomeBanner = {
    std::string(17, ' ') + Repeat(Full, 46),
    std::string(17, ' ') + Full + Repeat(Shade, 44) + Full,
    std::string(17, ' ') + Full + Shade + Utf8(U'\u2554') + Repeat(Double, 40) + Utf8(U'\u2557') +
        Shade + Full,
    std::string(17, ' ') + Full + Shade + Side + std::string(40, ' ') + Side + Shade + Full,
    std::string(17, ' ') + Full + Shade + Side + std::string(10, ' ') + " Welcome to Fairlow " +
        std::string(10, ' ') + Side + Shade + Full,
    std::string(17, ' ') + Full + Shade + Side + std::string(40, ' ') + Side + Shade + Full,
    std::string(17, ' ') + Full + Shade + Utf8(U'\u255A') + Repeat(Double, 40) + Utf8(U'\u255D') +
        Shade + Full,
    std::string(17, ' ') + Full + Repeat(Shade, 44) + Full,
    std::string(17, ' ') + Repeat(Full, 46),
};

void ExpectWelcomeBanner(const TmuxPane& pane) {
    for (int i = 0; i < static_cast<int>(WelcomeBanner.size()); ++i) {
        EXPECT_EQ(pane.Row(8 + i), WelcomeBanner[i]) << "row " << 8 + i << "\n" << pane.Pane();
    }
    for (int row = 1; row <= 7; ++row)
        EXPECT_EQ(pane.Row(row), "") << "row " << row;
    EXPECT_EQ(pane.Row(23), std::string(26, ' ') + "Press any key to continue...");
}

TEST_F(TerminalE2E, WelcomeBannerShowsTheBoxCharacters) {
    TmuxPane pane(directory_.path, 80, 25);
    StartAtWelcome(pane);
    ExpectWelcomeBanner(pane);
}

TEST_F(TerminalE2E, LargerTerminalShowsTheScreenAtTheTopLeft) {
    TmuxPane pane(directory_.path, 100, 30);
    StartAtWelcome(pane);
    ExpectWelcomeBanner(pane);
    for (int row = 24; row <= 30; ++row)
        EXPECT_EQ(pane.Row(row), "") << "row " << row;
}

TEST_F(TerminalE2E, ClockTicksOnTheMainMenu) {
    TmuxPane pane(directory_.path, 80, 25);
    StartAtMainMenu(pane);
    const auto timeShown = [&] {
        const auto rows = pane.Rows();
        if (rows.size() < 2 || rows[1].size() < 75)
            return std::u32string();
        return rows[1].substr(67, 8);  // columns 68 to 75
    };
    const std::u32string first = timeShown();
    ASSERT_EQ(first.size(), 8u);
    for (const int position : {0, 1, 3, 4, 6, 7}) {
        EXPECT_TRUE(first[position] >= U'0' && first[position] <= U'9') << pane.Row(2);
    }
    EXPECT_EQ(first[2], U':');
    EXPECT_EQ(first[5], U':');
    EXPECT_TRUE(pane.WaitFor([&] { return timeShown() != first; })) << pane.Row(2);
}

TEST_F(TerminalE2E, PgUpAndPgDnArriveAsSingleExtendedKeys) {
    TmuxPane pane(directory_.path, 80, 25);
    StartAtMainMenu(pane);
    // Split into Esc and letters, the Esc would end the program; as one key the menu rejects it.
    for (const char* key : {"PPage", "NPage"}) {
        pane.Send(key);
        ASSERT_TRUE(pane.WaitForRowContaining(22, " Wrong Number ! Press any key to continue"))
            << key << "\n"
            << pane.Pane();
        pane.Send("Space");
        ASSERT_TRUE(pane.WaitFor([&] { return pane.Row(22).empty(); })) << key << "\n"
                                                                        << pane.Pane();
        EXPECT_NE(pane.Row(2).find("F A I R L O W"), std::string::npos) << pane.Pane();
    }
}

// The pane without the clock's row, to compare a screen before and after keys that must not act.
std::string PaneWithoutClock(const TmuxPane& pane) {
    std::string text;
    const auto rows = pane.Rows();
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (row == 1)
            continue;
        for (const char32_t c : rows[row])
            text += Utf8(c);
        text += '\n';
    }
    return text;
}

// Waits for the program to end and checks the shell's screen is back as it was before the
// program: the alternate screen left, the cursor shown, the cursor keys in their normal mode.
void ExpectTerminalGivenBack(const TmuxPane& pane, const std::string& exitStatus) {
    ASSERT_TRUE(pane.WaitFor([&] {
        return pane.Pane().find("Fairlow exit status") != std::string::npos;
    })) << pane.Pane();
    EXPECT_EQ(pane.Row(1), "Fairlow test shell");
    EXPECT_EQ(pane.Row(2), "Fairlow exit status " + exitStatus);
    EXPECT_EQ(pane.Format("#{alternate_on}"), "0");
    EXPECT_EQ(pane.Format("#{cursor_flag}"), "1") << "the cursor is shown again";
    EXPECT_EQ(pane.Format("#{keypad_cursor_flag}"), "0") << "the cursor keys are normal again";
}

TEST_F(TerminalE2E, EscEndsTheProgramAndGivesTheTerminalBack) {
    TmuxPane pane(directory_.path, 80, 25);
    StartAtMainMenu(pane);
    pane.Send("Escape");
    ExpectTerminalGivenBack(pane, "0");
}

TEST_F(TerminalE2E, CtrlCStopsTheRunAndGivesTheTerminalBack) {
    TmuxPane pane(directory_.path, 80, 25);
    StartAtMainMenu(pane);
    pane.Send("C-c");
    ExpectTerminalGivenBack(pane, "130");
}

TEST_F(TerminalE2E, UserAlarmAndProfilingSignalsStopTheRunAsSigtermDoes) {
    for (const int signal : {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF}) {
        TempDirectory directory;
        TmuxPane pane(directory.path, 80, 25);
        StartAtMainMenu(pane);
        const pid_t program = pane.ProgramPid();
        ASSERT_GT(program, 0) << pane.Pane();
        ASSERT_EQ(kill(program, signal), 0);
        ExpectTerminalGivenBack(pane, std::to_string(128 + signal));
    }
}

TEST_F(TerminalE2E, CtrlBackslashStopsTheRunAsCtrlCDoes) {
    TmuxPane pane(directory_.path, 80, 25);
    StartAtMainMenu(pane);
    pane.Send("C-\\");
    ExpectTerminalGivenBack(pane, "131");
}

TEST_F(TerminalE2E, TerminalRepliesAndUnknownSequencesLeaveTheMenuAsItIs) {
    TmuxPane pane(directory_.path, 80, 25);
    StartAtMainMenu(pane);
    const std::string before = PaneWithoutClock(pane);
    // Split into keys, the Esc of each would end the program and "6" open the purge screen.
    pane.SendBytes("\x1b[?64;1;2;6;9;15;18;21;22c");  // device attributes
    pane.SendBytes("\x1b[12;40R");                    // cursor position report
    pane.SendBytes("\x1b[99~");                       // a key the entry does not know
    // Alt+x is an extended key outside the menu's table: Wrong Number, and nothing else.
    pane.Send("M-x");
    ASSERT_TRUE(pane.WaitForRowContaining(22, " Wrong Number ! Press any key to continue"))
        << pane.Pane();
    pane.Send("Space");
    ASSERT_TRUE(pane.WaitFor([&] { return pane.Row(22).empty(); })) << pane.Pane();
    EXPECT_EQ(PaneWithoutClock(pane), before);
    pane.Send("Escape");
    ExpectTerminalGivenBack(pane, "0");
}

// One golfer file reached from two folders: "home/Scores.Ran" a link (relative or absolute) to
// "usb/Scores.Ran". Whichever folder the first Fairlow runs in, a second one in the other is
// refused in one line naming the folder of the real file, and the golfer file is untouched.
TEST_F(TerminalE2E, SecondFairlowThroughALinkedGolferFileIsRefusedEitherWay) {
    const fs::path usb = directory_.path / "usb";
    const fs::path home = directory_.path / "home";
    fs::create_directories(usb);
    fs::create_directories(home);
    {
        std::ofstream(usb / "Scores.Ran", std::ios::binary)
            << GolferFileBytes({MakeGolfer("SMITHJ", "Smith", "John")});
    }
    const std::string club = FileText(usb / "Scores.Ran");
    for (const bool absolute : {false, true}) {
        fs::remove(home / "Scores.Ran");
        fs::create_symlink(
            absolute ? fs::canonical(usb) / "Scores.Ran" : fs::path("../usb/Scores.Ran"),
            home / "Scores.Ran");
        for (const bool firstInUsb : {true, false}) {
            SCOPED_TRACE(std::string(absolute ? "absolute" : "relative") + " link, first in " +
                         (firstInUsb ? "usb" : "home"));
            TmuxPane pane(firstInUsb ? usb : home, 80, 25);
            StartAtWelcome(pane);
            const CommandResult second = RunCommand({FAIRLOW_BINARY}, firstInUsb ? home : usb);
            EXPECT_EQ(second.status, 1);
            EXPECT_NE(second.err.find("Fairlow is already running on the golfer file in " +
                                      fs::canonical(usb).string() + "; close it there first."),
                      std::string::npos)
                << second.err;
            EXPECT_EQ(std::count(second.err.begin(), second.err.end(), '\n'), 1) << second.err;
            EXPECT_EQ(FileText(usb / "Scores.Ran"), club);
            EXPECT_TRUE(fs::is_symlink(home / "Scores.Ran"));
        }
    }
}

TEST_F(TerminalE2E, SecondFairlowInTheSameDirectoryIsRefused) {
    TmuxPane pane(directory_.path, 80, 25);
    StartAtWelcome(pane);
    std::vector<std::string> before;
    for (const auto& entry : fs::directory_iterator(directory_.path)) {
        before.push_back(entry.path().filename().string() + " " +
                         std::to_string(fs::file_size(entry.path())));
    }

    const CommandResult second = RunCommand({FAIRLOW_BINARY}, directory_.path);
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(second.err, "fairlow: Fairlow is already running on the golfer file in " +
                              fs::canonical(directory_.path).string() +
                              "; close it there first.\n");

    std::vector<std::string> after;
    for (const auto& entry : fs::directory_iterator(directory_.path)) {
        after.push_back(entry.path().filename().string() + " " +
                        std::to_string(fs::file_size(entry.path())));
    }
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before) << "the refused run touched no file";
    EXPECT_NE(pane.Row(23).find("Press any key to continue..."), std::string::npos)
        << "the first Fairlow runs on";
}

TEST_F(TerminalE2E, SmallTerminalShowsANoticeUntilResized) {
    TmuxPane pane(directory_.path, 60, 20);
    ASSERT_TRUE(pane.started());
    ASSERT_TRUE(pane.WaitForRowContaining(
        1, "Fairlow needs a terminal of at least 80 columns and 25 rows."))
        << pane.Pane();

    pane.Tmux({"resize-window", "-x", "80", "-y", "25"});
    ASSERT_TRUE(pane.WaitForRowContaining(23, "Press any key to continue...")) << pane.Pane();
    ExpectWelcomeBanner(pane);

    // The program waited at its welcome screen all along: a key now brings the main menu.
    pane.Send("Space");
    EXPECT_TRUE(pane.WaitForRowContaining(2, "F A I R L O W")) << pane.Pane();

    pane.Tmux({"resize-window", "-x", "40", "-y", "25"});
    EXPECT_TRUE(pane.WaitForRowContaining(1, "Fairlow needs a terminal of at least 80"))
        << pane.Pane();
    pane.Tmux({"resize-window", "-x", "80", "-y", "25"});
    EXPECT_TRUE(pane.WaitForRowContaining(2, "F A I R L O W")) << pane.Pane();
}

// A named pipe under the printer's name that nobody reads: the club list's job cannot go, and
// after 10 s the run ends with one line and the terminal given back.
TEST_F(TerminalE2E, APrinterPipeWithoutAReaderEndsTheRunWithADeviceTimeout) {
    ASSERT_EQ(mkfifo((directory_.path / "PRINTER.PRN").c_str(), 0600), 0);
    TmuxPane pane(directory_.path, 80, 25);
    StartAtMainMenu(pane);
    pane.Send("3");
    ASSERT_TRUE(pane.WaitForRowContaining(7, "Input name of your golf group:")) << pane.Pane();
    for (const char* key : {"h", "Enter", "d", "Enter", "Enter"})
        pane.Send(key);
    const auto start = std::chrono::steady_clock::now();
    auto ended = [&] { return pane.Pane().find("Fairlow exit status") != std::string::npos; };
    ASSERT_TRUE(pane.WaitFor(ended) || pane.WaitFor(ended)) << pane.Pane();
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(took, 9.0);
    EXPECT_LT(took, 20.0);
    EXPECT_EQ(pane.Row(1), "Fairlow test shell");
    EXPECT_EQ(pane.Row(2), "fairlow: Device timeout: PRINTER.PRN");
    EXPECT_EQ(pane.Row(3), "Fairlow exit status 1");
    EXPECT_EQ(pane.Format("#{alternate_on}"), "0");
    EXPECT_EQ(pane.Format("#{cursor_flag}"), "1") << "the cursor is shown again";
}

}  // namespace
