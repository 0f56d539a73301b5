// Keys as the screens receive them: first the typed characters alone, then whole byte sequences
// as a terminal sends them, fed through a pseudo-terminal into the live terminal layer.
#include "ui/key_decode.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ui/platform.h"
#include "ui/terminal.h"

namespace {

// Shows a key text with its control and upper-half bytes spelled out, for failure messages.
std::string Visible(const std::string& key) {
    std::string shown;
    for (const unsigned char byte : key) {
        if (byte >= 32 && byte < 127) {
            shown += static_cast<char>(byte);
        } else {
            shown += "\\x" + std::string(1, "0123456789abcdef"[byte >> 4]) +
                     std::string(1, "0123456789abcdef"[byte & 15]);
        }
    }
    return "\"" + shown + "\"";
}

struct TypedCase {
    char32_t typed;
    std::string key;
    const char* why;
};

TEST(KeyDecode, TypedCharactersBecomePcKeys) {
    const std::vector<TypedCase> cases = {
        {U'\r', "\r", "Enter as CR"},
        {U'\n', "\r", "Enter as LF"},
        {8, "\b", "Backspace as BS"},
        {127, "\b", "Backspace as DEL"},
        {27, "\x1b", "Esc"},
        {U'a', "a", "a letter keeps its case"},
        {U'7', "7", "a digit"},
        {U' ', " ", "the space bar"},
        {1, "\x01", "Ctrl-A stays a control key"},
        {U'\u00E9', "\x82", "e acute is byte 130"},
        {U'\u00FC', "\x81", "u umlaut is byte 129"},
        {U'\u00D1', "\xa5", "N tilde is byte 165"},
        {U'\u00BD', "\xab", "one half is byte 171"},
        {U'\u00A0', "\xff", "no-break space is byte 255"},
        {0, "", "a lone NUL would read as half an extended key"},
        {U'\u266A', "", "the note glyph of byte 13 must not act as Enter"},
        {U'\u263A', "", "the face glyph of byte 1"},
        {U'\u2302', "", "the house glyph of byte 127 must not act as Backspace"},
        {U'\u20AC', "", "the euro sign is not in code page 437"},
        {U'\u0085', "", "a C1 control"},
        {U'\U0001F600', "", "an emoji"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Visible(KeyTextForTypedCharacter(c.typed)), Visible(c.key)) << c.why;
    }
}

// The live terminal layer on a pseudo-terminal: the test writes what a terminal's keyboard would
// send into the master side and reads the keys back through TerminalPollKey.
class TerminalKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(grantpt(master_), 0);
        ASSERT_EQ(unlockpt(master_), 0);
        slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave_, 0);
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        ASSERT_EQ(ioctl(slave_, TIOCSWINSZ, &size), 0);
        const int flags = fcntl(master_, F_GETFL);
        fcntl(master_, F_SETFL, flags | O_NONBLOCK);
        std::string why;
        ASSERT_TRUE(StartTerminalOn(slave_, slave_, "xterm-256color", &why)) << why;
        started_ = true;
    }

    void TearDown() override {
        if (started_)
            StopTerminal();
        Drain();
        if (slave_ >= 0)
            close(slave_);
        if (master_ >= 0)
            close(master_);
    }

    void Press(const std::string& bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // The next key, waiting as the program waits (a few rounds: the bytes are already sent).
    std::string NextKey() {
        for (int round = 0; round < 5; ++round) {
            Drain();
            const std::string key = TerminalPollKey();
            if (!key.empty())
                return key;
            TerminalWaitForInput(ReadClock());
        }
        return "";
    }

    // Empties what the terminal layer wrote, so the pseudo-terminal never fills up.
    void Drain() {
        char buffer[4096];
        while (master_ >= 0 && read(master_, buffer, sizeof buffer) > 0) {
        }
    }

    int master_ = -1;
    int slave_ = -1;
    bool started_ = false;
};

struct SequenceCase {
    std::string sent;
    std::string key;
    const char* what;
};

TEST_F(TerminalKeys, TerminalSequencesBecomeOneKeyEach) {
    const std::vector<SequenceCase> cases = {
        {"\x1b[5~", ExtendedKey(73), "PgUp"},
        {"\x1b[6~", ExtendedKey(81), "PgDn"},
        {"\x1bOA", ExtendedKey(72), "Up"},
        {"\x1bOB", ExtendedKey(80), "Down"},
        {"\x1bOD", ExtendedKey(75), "Left"},
        {"\x1bOC", ExtendedKey(77), "Right"},
        {"\x1bOH", ExtendedKey(71), "Home"},
        {"\x1bOF", ExtendedKey(79), "End"},
        {"\x1b[2~", ExtendedKey(82), "Ins"},
        {"\x1b[3~", ExtendedKey(83), "Del"},
        {"\x1bOP", ExtendedKey(59), "F1"},
        {"\x1b[21~", ExtendedKey(68), "F10"},
        {"\x1b[23~", ExtendedKey(133), "F11"},
        {"\x1b[24~", ExtendedKey(134), "F12"},
        {"\r", "\r", "Enter"},
        {"\n", "\r", "Ctrl-J as Enter"},
        {"\x7f", "\b", "Backspace as DEL"},
        {"\x08", "\b", "Backspace as BS"},
        {"\xc3\xa9", "\x82", "e acute in UTF-8"},
        {"q", "q", "an ordinary letter"},
    };
    for (const auto& c : cases) {
        Press(c.sent);
        EXPECT_EQ(Visible(NextKey()), Visible(c.key)) << c.what;
    }
    EXPECT_EQ(TerminalPollKey(), "") << "nothing is left behind";
}

TEST_F(TerminalKeys, LoneEscIsToldFromAnEscapeSequence) {
    Press("\x1b");
    EXPECT_EQ(Visible(NextKey()), Visible("\x1b"));
    // Esc followed by a letter that makes no sequence: both keys arrive, in order, even though
    // the letter was already read into ncurses' buffer when the Esc was recognised.
    Press("\x1bx");
    EXPECT_EQ(Visible(NextKey()), Visible("\x1b"));
    EXPECT_EQ(Visible(NextKey()), Visible("x"));
}

TEST_F(TerminalKeys, KeysTypedAheadComeOutInOrder) {
    Press("\x1b[6~a\x1b[5~\r");
    EXPECT_EQ(Visible(NextKey()), Visible(ExtendedKey(81)));
    EXPECT_EQ(Visible(NextKey()), Visible("a"));
    EXPECT_EQ(Visible(NextKey()), Visible(ExtendedKey(73)));
    EXPECT_EQ(Visible(NextKey()), Visible("\r"));
}

TEST_F(TerminalKeys, CharactersWithoutAByteAreSkipped) {
    // A euro sign (no code page 437 byte) then a letter: the letter is the next key.
    Press(
        "\xe2\x82\xac"
        "b");
    EXPECT_EQ(Visible(NextKey()), Visible("b"));
}

TEST_F(TerminalKeys, HungUpTerminalAsksTheRunToStop) {
    // Without this the wait would return at once on every call and the program would spin.
    close(master_);
    master_ = -1;
    EXPECT_EQ(TerminalPollKey(), "");
    TerminalWaitForInput(ReadClock());
    EXPECT_TRUE(Platform.stopRequested);
    Platform.stopRequested = false;
}

}  // namespace
