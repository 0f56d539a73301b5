// What reaches a terminal whose locale is not UTF-8: the look each code page 437 byte takes, the
// bytes the renderer sends in an ASCII and in a Latin-1 locale, read from the off-screen session
// (the real renderer, writing into a file), and the bytes of the real program on a
// pseudo-terminal in those locales, with text typed in them.
#include "term/code_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"
#include "pty_program.h"
#include "term/offscreen_terminal.h"
#include "ui/screen.h"

namespace {

const char* const Latin1Locale = "en_US.ISO-8859-1";

// The Latin-1 locale is made by scripts/install-deps; only CI insists on it.
bool Latin1Installed() {
    if (CtypeLocaleInstalled(Latin1Locale))
        return true;
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string(ci) == "true")
        ADD_FAILURE() << Latin1Locale << " is missing: scripts/install-deps makes it";
    return false;
}

// The text a terminal draws from the renderer's bytes, in the order sent: printable bytes as
// they are, a character drawn from the line-drawing set as "{q}", a blank in reverse video as
// "{rev}". Cursor motion, the other escape sequences and controls leave nothing; a repeat
// (CSI n b) repeats what was drawn last.
std::string DrawnText(const std::string& sent) {
    std::string drawn;
    std::string last;
    bool lineDrawing = false;
    bool reverse = false;
    for (std::size_t at = 0; at < sent.size(); ++at) {
        const auto byte = static_cast<unsigned char>(sent[at]);
        if (byte == 0x1B && at + 1 < sent.size() && sent[at + 1] == '[') {
            std::size_t end = at + 2;
            while (end < sent.size() && !(sent[end] >= 0x40 && sent[end] <= 0x7E))
                ++end;
            const std::string parameters = sent.substr(at + 2, end - at - 2);
            const char final = end < sent.size() ? sent[end] : '\0';
            if (final == 'm') {
                reverse = (";" + parameters + ";").find(";7;") != std::string::npos;
            } else if (final == 'b') {
                for (int times = std::atoi(parameters.c_str()); times > 0; --times)
                    drawn += last;
            }
            at = end;
        } else if (byte == 0x1B && at + 2 < sent.size() && sent[at + 1] == '(') {
            lineDrawing = sent[at + 2] == '0';
            at += 2;
        } else if (byte == 0x1B) {
            ++at;  // ESC = and the like
        } else if (byte == 0x0E || byte == 0x0F) {
            lineDrawing = byte == 0x0E;
        } else if (byte >= 0x20 && byte != 0x7F) {
            last = lineDrawing              ? "{" + std::string(1, sent[at]) + "}"
                   : reverse && byte == ' ' ? "{rev}"
                                            : std::string(1, sent[at]);
            drawn += last;
        }
    }
    return drawn;
}

ScreenGrid BlankGrid() {
    ScreenGrid grid{};
    for (auto& row : grid.cells)
        row.fill(' ');
    grid.rowChanged.fill(true);
    grid.cursorVisible = false;
    return grid;
}

// Every byte 0 to 255 somewhere on the screen.
ScreenGrid EveryByteGrid() {
    ScreenGrid grid = BlankGrid();
    for (int byte = 0; byte < 256; ++byte)
        grid.cells[4 + byte / 64][8 + byte % 64] = static_cast<std::uint8_t>(byte);
    return grid;
}

// The first byte of 0x80 to 0x9F (or, with `asciiOnly`, above 0x7F) in the bytes, or -1.
int FirstForbiddenByte(const std::string& sent, bool asciiOnly) {
    for (const unsigned char byte : sent) {
        if ((byte >= 0x80 && byte < 0xA0) || (asciiOnly && byte >= 0x80))
            return byte;
    }
    return -1;
}

const char* const TerminalTypes[] = {"xterm-256color", "linux", "vt100", "ansi", "screen"};

TEST(CodeSetRender, NoC1ByteInLatin1AndNothingAbove0x7FInAscii) {
    std::vector<const char*> locales = {"C"};
    if (Latin1Installed())
        locales.push_back(Latin1Locale);
    for (const char* locale : locales) {
        for (const char* type : TerminalTypes) {
            const std::string sent = RenderOutputFullRepaint(EveryByteGrid(), {type, locale});
            ASSERT_GT(sent.size(), 256u) << type << " in " << locale;
            EXPECT_EQ(FirstForbiddenByte(sent, std::string(locale) == "C"), -1)
                << type << " in " << locale;
        }
    }
}

// A row of bracketed cells, one for each byte, so the drawn text shows each in its brackets.
ScreenGrid BracketedGrid(const std::vector<std::uint8_t>& bytes) {
    ScreenGrid grid = BlankGrid();
    int column = 2;
    for (const std::uint8_t byte : bytes) {
        grid.cells[5][column] = '[';
        grid.cells[5][column + 1] = byte;
        grid.cells[5][column + 2] = ']';
        column += 4;
    }
    return grid;
}

struct LookCase {
    const char* type;
    const char* locale;
    std::uint8_t byte;
    std::string drawn;
    const char* what;
};

TEST(CodeSetRender, EachGlyphTakesTheNearestLookTheTerminalHas) {
    std::vector<LookCase> cases = {
        {"xterm-256color", "C", 0xCD, "[{q}]", "double line as the single line"},
        {"xterm-256color", "C", 0xC9, "[{l}]", "double corner as the single corner"},
        {"xterm-256color", "C", 0xCB, "[{w}]", "double tee as the single tee"},
        {"xterm-256color", "C", 0xB3, "[{x}]", "single vertical line"},
        {"xterm-256color", "C", 0xB0, "[{a}]", "light shade as the checkerboard"},
        {"xterm-256color", "C", 0xDB, "[{rev}]", "xterm has no block: a reverse blank"},
        {"xterm-256color", "C", 0x82, "[e]", "e acute as a plain e"},
        {"xterm-256color", "C", 0x9F, "[f]", "florin as f"},
        {"xterm-256color", "C", 0x0D, "[*]", "the note picture as a star"},
        {"xterm-256color", "C", 0xFF, "[ ]", "no-break space as a blank"},
        {"linux", "C", 0xDB, "[{0}]", "the console draws the block"},
        {"linux", "C", 0xBA, "[{x}]", "double vertical as the single one"},
        {"ansi", "C", 0xCD, "[=]", "ansi's line drawing is 8-bit: a stand-in"},
        {"ansi", "C", 0xC9, "[+]", "corner stand-in"},
        {"ansi", "C", 0xB0, "[#]", "shade stand-in"},
        {"ansi", "C", 0xDB, "[{rev}]", "block as a reverse blank"},
    };
    if (Latin1Installed()) {
        cases.insert(
            cases.end(),
            {
                {"xterm-256color", Latin1Locale, 0x82, "[\xe9]", "e acute as Latin-1's own"},
                {"xterm-256color", Latin1Locale, 0x9A, "[\xdc]", "U umlaut"},
                {"xterm-256color", Latin1Locale, 0xE1, "[\xdf]", "sharp s"},
                {"xterm-256color", Latin1Locale, 0xAB, "[\xbd]", "one half"},
                {"xterm-256color", Latin1Locale, 0x9F, "[f]", "florin, which Latin-1 lacks"},
                {"xterm-256color", Latin1Locale, 0xCD, "[{q}]", "lines as in ASCII"},
                {"xterm-256color", Latin1Locale, 0xFF, "[\xa0]", "no-break space"},
            });
    }
    for (const auto& c : cases) {
        const std::string sent =
            RenderOutputFullRepaint(BracketedGrid({c.byte}), {c.type, c.locale});
        EXPECT_NE(DrawnText(sent).find(c.drawn), std::string::npos)
            << c.what << " (" << c.type << ", " << c.locale << "): " << DrawnText(sent);
    }
}

// The welcome screen and the main menu, drawn by the program as a run draws them.
std::vector<ScreenGrid> ProgramScreens() {
    std::vector<ScreenGrid> screens;
    {
        Session welcome;
        welcome.Run();
        screens.push_back(Screen);
    }
    {
        Session menu;
        menu.Keys({keys::Any}).Run();
        screens.push_back(Screen);
    }
    return screens;
}

TEST(CodeSetRender, WelcomeAndMenuAreDrawnWithTheLineDrawingSet) {
    std::vector<const char*> locales = {"C"};
    if (Latin1Installed())
        locales.push_back(Latin1Locale);
    const std::vector<ScreenGrid> screens = ProgramScreens();
    for (const char* locale : locales) {
        const std::string welcome =
            DrawnText(RenderOutputFullRepaint(screens[0], {"xterm-256color", locale}));
        EXPECT_NE(welcome.find("{rev}{a}{l}{q}{q}"), std::string::npos) << locale << welcome;
        EXPECT_NE(welcome.find("{x}{a}{rev}"), std::string::npos) << locale << welcome;
        EXPECT_NE(welcome.find("Welcome to Fairlow"), std::string::npos) << locale;
        const std::string menu =
            DrawnText(RenderOutputFullRepaint(screens[1], {"xterm-256color", locale}));
        EXPECT_NE(menu.find("{l}{q}{q}"), std::string::npos) << locale << menu;
        EXPECT_NE(menu.find("{t}{q}"), std::string::npos) << "the title bar's tee" << menu;
        EXPECT_NE(menu.find("F A I R L O W"), std::string::npos) << locale;
        for (const std::string& drawn : {welcome, menu}) {
            EXPECT_EQ(drawn.find_first_of("+|#="), std::string::npos)
                << "no ASCII stand-in where xterm can draw the line: " << drawn;
        }
    }
}

// From the welcome screen to a typed answer at the browse screen's key prompt, on a pseudo-terminal
// in the locale; gives everything the program sent, `typed` being what the keyboard sent at the
// prompt and `echo` what must come back once it is shown.
std::string LiveRunTyping(const char* locale, const std::string& typed, const std::string& echo) {
    const Session directory;
    PtyProgram program;
    EXPECT_TRUE(program.Start(FAIRLOW_BINARY, directory.Dir().string(), "xterm-256color", locale));
    EXPECT_TRUE(program.ReadUntil("Press any key to continue...", 10)) << program.output;
    program.Type(" ");
    EXPECT_TRUE(program.ReadUntil("F A I R L O W", 10)) << program.output;
    program.Type("2");
    EXPECT_TRUE(program.ReadUntil("Press <Enter> to view a record", 10)) << program.output;
    program.Type("\r");
    EXPECT_TRUE(program.ReadUntil("Key Name:", 10)) << program.output;
    const std::size_t promptShown = program.output.size();
    program.Type(typed);
    EXPECT_TRUE(program.ReadUntil(echo, 10, promptShown)) << locale << ": " << program.output;
    // A termination request ends the run at the prompt, giving the terminal back.
    EXPECT_EQ(program.Finish(0.2), 128 + SIGTERM);
    EXPECT_NE(program.output.find("\x1b[?1049l", promptShown), std::string::npos);
    return program.output;
}

TEST(CodeSetLive, AnAsciiRunSendsNothingAbove0x7FAndRingsForTextItCannotTake) {
    // UTF-8 typed into a terminal whose locale is ASCII: the bell for each byte, then the x.
    const std::string sent = LiveRunTyping("C", "\xc3\xa9x", "x");
    EXPECT_EQ(FirstForbiddenByte(sent, true), -1);
    EXPECT_NE(sent.find("\x1b(0"), std::string::npos) << "frames in the line-drawing set";
    EXPECT_NE(sent.find("\a"), std::string::npos) << "the bell for the bytes it cannot take";
}

TEST(CodeSetLive, ALatin1RunShowsTypedLettersInLatin1) {
    if (!Latin1Installed())
        GTEST_SKIP() << Latin1Locale << " is not installed";
    // e acute and o stroke typed in Latin-1: the first is code page 437's, shown as Latin-1's
    // own again; the second is stored and shown as its plain letter.
    const std::string sent = LiveRunTyping(Latin1Locale, "\xe9\xf8", "\xe9o");
    EXPECT_EQ(FirstForbiddenByte(sent, false), -1);
    EXPECT_NE(sent.find("\x1b(0"), std::string::npos) << "frames in the line-drawing set";
}

TEST(CodeSet, LineDrawingSetTakesOnlyPrintableSevenBitBytes) {
    // ansi's entry draws most lines with 8-bit bytes (0xC4 for the line), a few with 7-bit ones.
    const LineDrawingSet ansi = LineDrawingSetFromAcsc("q\xc4l\xdao~+\x10", true);
    EXPECT_EQ(ansi.byteFor['q'], 0);
    EXPECT_EQ(ansi.byteFor['l'], 0);
    EXPECT_EQ(ansi.byteFor['o'], '~');
    EXPECT_EQ(ansi.byteFor['+'], 0) << "a control byte is no drawing";
    EXPECT_EQ(LineDrawingSetFromAcsc("qqll", false).byteFor['q'], 0) << "no smacs, no set";
    EXPECT_EQ(LineDrawingSetFromAcsc(nullptr, true).byteFor['q'], 0);
}

TEST(CodeSet, DoubleLinesUseTheirOwnDrawingWhereTheEntryHasIt) {
    const LineDrawingSet withDoubles = LineDrawingSetFromAcsc("qqllRRCC", true);
    const CellLooks looks = CellLooksFor(AsciiCodeSet(), withDoubles, true);
    EXPECT_EQ(looks[0xCD].character, U'R');
    EXPECT_EQ(looks[0xC9].character, U'C');
    EXPECT_EQ(looks[0xC4].character, U'q');
    EXPECT_EQ(looks[0xBA].form, CellForm::Character) << "no vertical line at all: a stand-in";
    EXPECT_EQ(looks[0xBA].character, U'|');
}

TEST(CodeSet, Utf8KeepsEveryGlyph) {
    const CellLooks looks = CellLooksFor(Utf8CodeSet(), LineDrawingSetFromAcsc("qq", true), true);
    EXPECT_EQ(looks[0xCD].form, CellForm::Character);
    EXPECT_EQ(looks[0xCD].character, U'\u2550');
    EXPECT_EQ(looks[0xDB].character, U'\u2588');
}

}  // namespace
