// The club's folder in the terminal's title: the bytes each real terminfo entry gets, the title's
// text, and the real program on a pseudo-terminal setting the title and giving the old one back.
#include "term/terminal_title.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#include "pty_program.h"

namespace fs = std::filesystem;

namespace {

const std::string Dash = "\u2014";

struct TitleCase {
    const char* termType;
    std::string show;
    std::string restore;
};

TEST(TerminalTitle, EachEntryGetsItsOwnWayOrNone) {
    const std::string text = "Fairlow " + Dash + " /home/sec/golf";
    const std::vector<TitleCase> cases = {
        // xterm's title sequence, the old title kept on its stack
        {"xterm-256color", "\x1b[22;0t\x1b]2;" + text + "\x07", "\x1b[23;0t"},
        {"xterm", "\x1b[22;0t\x1b]2;" + text + "\x07", "\x1b[23;0t"},
        // a status line of its own, cleared at the end
        {"tmux-256color", "\x1b]0;" + text + "\x07", "\x1b]0;\x07"},
        {"rxvt-unicode-256color", "\x1b]2;" + text + "\x07", "\x1b]2;\x07"},
        // no title
        {"linux", "", ""},
        {"vt100", "", ""},
        {"screen", "", ""},
    };
    for (const TitleCase& c : cases) {
        const TerminalTitle title = TitleForTerminalType(c.termType, text);
        EXPECT_EQ(title.show, c.show) << c.termType;
        EXPECT_EQ(title.restore, c.restore) << c.termType;
    }
}

struct TextCase {
    std::string folder;
    bool utf8;
    std::string text;
};

TEST(TerminalTitle, TheTextNamesTheFolderWithNoByteATerminalWouldObey) {
    const std::vector<TextCase> cases = {
        {"/home/sec/golf", true, "Fairlow " + Dash + " /home/sec/golf"},
        {"/home/sec/golf", false, "Fairlow - /home/sec/golf"},
        {"/home/sec/M\xc3\xbcller", true, "Fairlow " + Dash + " /home/sec/M\xc3\xbcller"},
        // an ESC or a BEL would end the title and start a command
        {"/tmp/a\x1b]2;x\x07", true, "Fairlow " + Dash + " /tmp/a?]2;x?"},
        {"/tmp/a\x7f", false, "Fairlow - /tmp/a?"},
        // C1 controls, raw or as UTF-8, and bytes of no whole character
        {"/tmp/\xc2\x9b"
         "1",
         true, "Fairlow " + Dash + " /tmp/??1"},
        {"/tmp/\x9b"
         "1",
         false, "Fairlow - /tmp/?1"},
        {"/tmp/\xe9t\xe9", true, "Fairlow " + Dash + " /tmp/?t?"},
        {"/tmp/\xe9t\xe9", false, "Fairlow - /tmp/\xe9t\xe9"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(ClubTitleText(c.folder, c.utf8), c.text) << c.folder;
}

TEST(TerminalTitle, TheProgramShowsTheClubsFolderAndGivesTheOldTitleBack) {
    Session s;
    const fs::path club = s.Dir() / "North club";
    fs::create_directories(club);
    PtyProgram program;
    ASSERT_TRUE(program.Start(FAIRLOW_BINARY, s.Dir().string(), "xterm-256color", "C.UTF-8",
                              {club.string()}));
    ASSERT_TRUE(program.ReadUntil("Press any key to continue...", 10)) << program.output;
    const std::string show = "\x1b[22;0t\x1b]2;Fairlow " + Dash + " " + club.string() + "\x07";
    EXPECT_NE(program.output.find(show), std::string::npos) << program.output;
    // Ctrl-Z gives the old title back with the terminal, and the resume shows the club again.
    // (With no shell to come back to on this pseudo-terminal, the kernel does not stop it.)
    const std::size_t beforeSuspend = program.output.size();
    kill(program.pid, SIGTSTP);
    ASSERT_TRUE(program.ReadUntil("\x1b[23;0t", 10, beforeSuspend))
        << "the old title back at the suspend";
    kill(program.pid, SIGCONT);
    const std::size_t suspended = program.output.find("\x1b[23;0t", beforeSuspend);
    EXPECT_TRUE(program.ReadUntil(show, 10, suspended)) << "the club's again";
    const std::size_t started = program.output.size();
    program.Type(" ");
    ASSERT_TRUE(program.ReadUntil("F A I R L O W", 10, started)) << program.output;
    program.Type("7");
    EXPECT_EQ(program.Finish(10), 0);
    const std::size_t restored = program.output.rfind("\x1b[23;0t");
    ASSERT_NE(restored, std::string::npos) << program.output;
    EXPECT_GT(restored, started) << "the title was given back before the end";
    EXPECT_EQ(program.output.find("\x1b]2;", restored), std::string::npos)
        << "a title was set after the old one came back";
}

}  // namespace
