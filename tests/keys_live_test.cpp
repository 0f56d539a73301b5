// Keys as a secretary types them, to the real program on a pseudo-terminal: each key its own
// write, as a keyboard sends it, and what the program sends back read byte for byte. Also the
// modes Fairlow sets on xterm (Alt sent as Esc) and gives back at the end and at a suspend.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "pty_program.h"
#include "term/offscreen_terminal.h"

namespace {

const std::string MetaSave = "\x1b[?1036s";
const std::string MetaSet = "\x1b[?1036h";
const std::string MetaRestore = "\x1b[?1036r";
const std::string KeypadOn = "\x1b[?1h\x1b=";
const std::string WrongNumber = "Wrong Number ! Press any key to continue";

// Starts the program on the club's folder and waits for the welcome screen.
testing::AssertionResult StartAtWelcome(PtyProgram& program, const Session& club,
                                        const char* termType, const char* locale) {
    if (!program.Start(FAIRLOW_BINARY, club.Dir().string(), termType, locale))
        return testing::AssertionFailure() << "not started";
    if (!program.ReadUntil("Press any key to continue...", 10))
        return testing::AssertionFailure() << "no welcome screen: " << program.output;
    return testing::AssertionSuccess();
}

// The same, then on to the main menu.
testing::AssertionResult StartAtMainMenu(PtyProgram& program, const Session& club,
                                         const char* termType, const char* locale) {
    if (testing::AssertionResult started = StartAtWelcome(program, club, termType, locale);
        !started)
        return started;
    program.Type(" ");
    if (!program.ReadUntil("F A I R L O W", 10))
        return testing::AssertionFailure() << "no main menu: " << program.output;
    return testing::AssertionSuccess();
}

// A club of one golfer, SMITH, and the program started on it.
class KeysLive : public ::testing::Test {
  protected:
    void SetUp() override { club_.WriteGolfers({MakeGolfer("SMITH", "Smith", "Anne")}); }

    void Start(const char* termType, const char* locale = "C.UTF-8") {
        ASSERT_TRUE(StartAtWelcome(program_, club_, termType, locale));
    }

    void StartAtMainMenu(const char* termType, const char* locale = "C.UTF-8") {
        ASSERT_TRUE(::StartAtMainMenu(program_, club_, termType, locale));
    }

    // Types each key 30 ms after the last showed, as a person does: each its own write, and
    // what the program sends back for it awaited (where the pair gives it) before the next.
    void TypeSlowly(const std::vector<std::pair<std::string, std::string>>& keysAndEchoes) {
        for (const auto& [key, echo] : keysAndEchoes) {
            usleep(30000);
            if (echo.empty())
                program_.Type(key);
            else
                TypeAndWait(key, echo);
        }
    }

    // Types and waits for `text` to come back after what was sent so far.
    void TypeAndWait(const std::string& keys, const std::string& text) {
        const std::size_t from = program_.output.size();
        program_.Type(keys);
        ASSERT_TRUE(program_.ReadUntil(text, 10, from)) << Shown(from);
    }

    // From the main menu to SMITH on the browse screen.
    void BrowseSmith() {
        TypeAndWait("B", "Press <Enter> to view a record");
        TypeAndWait("\r", "Key Name:");
        TypeAndWait("SMITH\r", "Press <R> to revise a Record");
    }

    std::string Shown(std::size_t from) const { return program_.output.substr(from); }

    void CheckMetaModeAtStartSuspendAndExit();

    Session club_;
    PtyProgram program_;
};

TEST_F(KeysLive, XtermsMetaModeIsSavedSetAndRestoredAtStartSuspendAndExit) {
    Start("xterm-256color");
    CheckMetaModeAtStartSuspendAndExit();
}

TEST_F(KeysLive, MltermGetsTheMetaModeToo) {
    Start("mlterm");
    CheckMetaModeAtStartSuspendAndExit();
}

void KeysLive::CheckMetaModeAtStartSuspendAndExit() {
    if (HasFatalFailure())
        return;
    const std::string& sent = program_.output;
    const std::size_t set = sent.find(MetaSave + MetaSet);
    ASSERT_NE(set, std::string::npos) << "saved and set at start";
    EXPECT_LT(set, sent.find("Press any key to continue...")) << "before the first screen";

    // Ctrl-Z: the program gives the terminal back, stops, and on resume takes it again. (On this
    // pseudo-terminal, with no shell to come back to, the kernel does not stop it.)
    std::size_t from = sent.size();
    kill(program_.pid, SIGTSTP);
    ASSERT_TRUE(program_.ReadUntil(MetaRestore, 10, from))
        << "restored at the suspend: " << Shown(from);
    const std::size_t restored = sent.find(MetaRestore, from);
    EXPECT_TRUE(program_.ReadUntil("\x1b[?1049l", 10, from)) << "the shell's screen back";
    kill(program_.pid, SIGCONT);
    EXPECT_TRUE(program_.ReadUntil(MetaSave + MetaSet, 10, restored)) << "set again on resume";
    EXPECT_NE(sent.find(KeypadOn, restored), std::string::npos) << "the keypad mode again";
    EXPECT_NE(sent.find("Press any key to continue...", restored), std::string::npos)
        << "the screen repainted";

    TypeAndWait(" ", "F A I R L O W");
    from = sent.size();
    program_.Type("\x1b");
    EXPECT_EQ(program_.Finish(10), 0);
    EXPECT_NE(sent.find(MetaRestore, from), std::string::npos) << "restored at the end";
}

TEST_F(KeysLive, OtherTerminalsGetNoMetaMode) {
    for (const char* type : {"screen-256color", "rxvt-unicode-256color", "linux"}) {
        PtyProgram program;
        ASSERT_TRUE(::StartAtMainMenu(program, club_, type, "C.UTF-8"));
        program.Type("\x1b");
        EXPECT_EQ(program.Finish(10), 0) << type;
        EXPECT_EQ(program.output.find("\x1b[?1036"), std::string::npos) << type;
    }
}

struct MetaLetterCase {
    const char* locale;
    std::string typed;
    const char* what;
};

TEST_F(KeysLive, XtermsEightBitAltLettersAreWrongNumbersAtTheMainMenu) {
    // Alt+c, Alt+p and Alt+x as xterm's 8-bit meta sends them: their nearest letters would open
    // Browse (A, by the a of a tilde), Delete (D, by eth) and nothing (o).
    const std::vector<MetaLetterCase> cases = {
        {"C.UTF-8", "\xc3\xa3", "a tilde in UTF-8"},
        {"C.UTF-8", "\xc3\xb0", "eth in UTF-8"},
        {"C.UTF-8", "\xc3\xb8", "o stroke in UTF-8"},
        {"en_US.ISO-8859-1", "\xe3", "a tilde in Latin-1"},
        {"en_US.ISO-8859-1", "\xf0", "eth in Latin-1"},
        {"en_US.ISO-8859-1", "\xf8", "o stroke in Latin-1"},
    };
    for (const auto& c : cases) {
        if (std::string(c.locale) != "C.UTF-8" && !CtypeLocaleInstalled(c.locale))
            continue;  // code_set_test insists on the Latin-1 locale in CI
        PtyProgram program;
        ASSERT_TRUE(::StartAtMainMenu(program, club_, "xterm-256color", c.locale)) << c.what;
        const std::size_t from = program.output.size();
        program.Type(c.typed);
        EXPECT_TRUE(program.ReadUntil(WrongNumber, 10, from)) << c.what;
        EXPECT_EQ(program.output.find("B R O W S E", from), std::string::npos)
            << c.what << " opened Browse";
        EXPECT_EQ(program.output.find("F I L T E R   R E C O R D S", from), std::string::npos)
            << c.what << " opened the purge";
        EXPECT_EQ(program.Finish(0.2), 128 + SIGTERM) << c.what << ": still running";
    }
}

TEST_F(KeysLive, EscThenKeysTypedAfterItAtAPromptAreEscThenThoseKeys) {
    StartAtMainMenu("xterm-256color");
    TypeAndWait("B", "Press <Enter> to view a record");
    TypeAndWait("\r", "Key Name:");
    // xyz, Esc (which clears the answer), then smi: the golfer SMITH is found.
    const std::size_t from = program_.output.size();
    // The s comes within the Esc delay, so nothing waits for the Esc to show.
    TypeSlowly(
        {{"x", "x"}, {"y", "y"}, {"z", "z"}, {"\x1b", ""}, {"s", "s"}, {"m", "m"}, {"i", "i"}});
    TypeAndWait("\r", "Press <R> to revise a Record");
    EXPECT_EQ(program_.output.find("That Key Name was not Found", from), std::string::npos);
}

TEST_F(KeysLive, LinuxShiftTabIsOneKey) {
    StartAtMainMenu("linux");
    TypeAndWait("\x1b\t", WrongNumber);
    program_.Type(" ");  // the menu is back, its rows unchanged and so not sent again
    // At the change screen's save question it is "any other key": the field prompt, not a quit.
    BrowseSmith();
    TypeAndWait("R", "Press <Enter> to change records");
    TypeAndWait("\r", "Press any other key to make changes.");
    TypeAndWait("\x1b\t", "Enter the number of the field to change");
    EXPECT_EQ(program_.Finish(0.2), 128 + SIGTERM) << "still running";
}

// Everything the program writes to the named pipe under "PRINTER.PRN", taken a little at a time
// as a slow printer takes it, up to the program's closing of the pipe (or 30 s).
std::string TakeSlowly(int reader) {
    std::string taken;
    char piece[4096];
    bool opened = false;  // the program has written: a read of nothing is now its close
    for (int round = 0; round < 1500; ++round) {
        pollfd ready{reader, POLLIN, 0};
        poll(&ready, 1, 20);
        const ssize_t got = read(reader, piece, sizeof piece);
        if (got > 0) {
            taken.append(piece, static_cast<std::size_t>(got));
            opened = true;
        } else if (got == 0 && opened) {
            break;
        }
        usleep(20000);
    }
    return taken;
}

// Esc typed while the club list is printing, as a person presses it: the list ends after a whole
// golfer line and its closing rule, and the menu comes back. The printer here is a named pipe
// read slowly, so the list is still printing when the key decoder has waited out its Esc delay.
TEST(KeysLiveList, EscEndsAListStillPrintingAfterAWholeLineAndTheMenuComesBack) {
    constexpr int golfers = 10000;
    Session club;
    std::vector<GolferRecord> members;
    for (int i = 0; i < golfers; ++i)
        members.push_back(MakeGolfer("K" + std::to_string(10000 + i), "Last", "First"));
    club.WriteGolfers(members);
    ASSERT_EQ(mkfifo((club.Dir() / "PRINTER.PRN").c_str(), 0644), 0);
    const int reader = open((club.Dir() / "PRINTER.PRN").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    PtyProgram program;
    ASSERT_TRUE(StartAtMainMenu(program, club, "xterm-256color", "C.UTF-8"));
    const auto typeAndWait = [&](const std::string& keys, const std::string& text) {
        const std::size_t from = program.output.size();
        program.Type(keys);
        return program.ReadUntil(text, 10, from);
    };
    ASSERT_TRUE(typeAndWait("3", "golf group:"));
    ASSERT_TRUE(typeAndWait("hilltop\r", "Date to be put on list."));
    ASSERT_TRUE(typeAndWait("03/07/24\r", "03/07/24"));
    ASSERT_TRUE(typeAndWait("\r", "quit printing"));
    const std::size_t beforeEsc = program.output.size();
    program.Type("\x1b");
    const std::string printed = TakeSlowly(reader);
    close(reader);
    EXPECT_TRUE(program.ReadUntil("Exit Program.", 10, beforeEsc))
        << program.output.substr(beforeEsc);
    const long lines = static_cast<long>(std::count(printed.begin(), printed.end(), '\n'));
    const std::string closingRule = "\r\n" + std::string(77, '=') + "\r\n";
    EXPECT_LT(lines, golfers) << "the whole list was printed";
    EXPECT_GT(lines, 12) << "not one golfer line";
    ASSERT_GE(printed.size(), closingRule.size());
    EXPECT_EQ(printed.substr(printed.size() - closingRule.size()), closingRule);
    EXPECT_EQ(program.Finish(0.2), 128 + SIGTERM) << "the program ended";
}

}  // namespace
