// What reaches a terminal whose locale is not UTF-8: the look each code page 437 byte takes, the
// bytes the renderer sends in an ASCII and in a Latin-1 locale, read from the off-screen session
// (the real renderer, writing into a file), and the bytes of the real program on a
// pseudo-terminal in those locales, with text typed in them.
#include "term/code_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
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
        {"linux", "C", 0xDB, "[{rev}]",
         "the block as a reverse blank, even where the entry lists one"},
        {"rxvt-unicode-256color", "C", 0xDB, "[{rev}]", "urxvt too"},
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

// ---- the shapes a terminal draws from the renderer's bytes ----

using ShapeGrid = std::vector<std::vector<std::string>>;
const std::string AnyShape = "¿";

// A small terminal: it follows the cursor motions, erasures, repeats, attributes and character
// set switches ncurses sends for these entries, and draws a byte of the line-drawing set as the
// shape the entry's "acsc" says that byte draws (the letter it is given for, read backwards).
// Each cell is a shape (─ │ ┌ ▒ █ ...), a reverse-video blank as █, or the character itself.
class ShapeTerminal {
  public:
    explicit ShapeTerminal(const std::string& acsc) {
        for (std::size_t at = 0; at + 1 < acsc.size(); at += 2)
            letterOf_[static_cast<unsigned char>(acsc[at + 1])] = acsc[at];
        for (auto& row : cells_)
            row.fill(" ");
    }

    void Feed(const std::string& sent) {
        for (std::size_t at = 0; at < sent.size(); ++at)
            at = Step(sent, at);
    }

    ShapeGrid Cells() const {
        ShapeGrid grid;
        for (const auto& row : cells_)
            grid.emplace_back(row.begin(), row.end());
        return grid;
    }

  private:
    static std::string ShapeOfLetter(char letter) {
        constexpr std::string_view Letters = "qxlkmjtuvwna0";
        const char* const Shapes[] = {"─", "│", "┌", "┐", "└", "┘", "├",
                                      "┤", "┴", "┬", "┼", "▒", "█"};
        const std::size_t at = Letters.find(letter);
        return at == std::string_view::npos ? AnyShape + letter : Shapes[at];
    }

    // Handles the byte at `at` (and what belongs to it); gives the index of its last byte.
    std::size_t Step(const std::string& sent, std::size_t at) {
        const auto byte = static_cast<unsigned char>(sent[at]);
        if (byte == 0x1B)
            return Escape(sent, at);
        if (byte == 0x0E || byte == 0x0F) {
            shifted_ = byte == 0x0E;
        } else if (byte == '\r') {
            Move(row_, 0);
        } else if (byte == '\n') {
            Move(row_ + 1, column_);
        } else if (byte == '\b') {
            Move(row_, column_ - 1);
        } else if (byte == '\t') {
            Move(row_, (column_ / 8 + 1) * 8);
        } else if (byte >= 0x20 && byte != 0x7F) {
            Put(byte);
        }
        return at;
    }

    std::size_t Escape(const std::string& sent, std::size_t at) {
        if (at + 1 >= sent.size())
            return at;
        const char next = sent[at + 1];
        if (next == '[')
            return ControlSequence(sent, at);
        if ((next == '(' || next == ')') && at + 2 < sent.size()) {
            (next == '(' ? g0Graphics_ : g1Graphics_) = sent[at + 2] == '0';
            return at + 2;
        }
        if (next == '7') {
            saved_ = {row_, column_};
        } else if (next == '8') {
            Move(saved_.first, saved_.second);
        } else if (next == 'M') {
            Move(row_ - 1, column_);
        }
        return at + 1;
    }

    std::size_t ControlSequence(const std::string& sent, std::size_t at) {
        std::size_t end = at + 2;
        while (end < sent.size() && !(sent[end] >= 0x40 && sent[end] <= 0x7E))
            ++end;
        if (end >= sent.size())
            return sent.size() - 1;
        const std::string parameters = sent.substr(at + 2, end - at - 2);
        if (!parameters.empty() && (parameters[0] == '?' || parameters[0] == '>'))
            return end;  // private modes: nothing drawn
        std::vector<int> numbers;
        std::size_t from = 0;
        for (;;) {
            const std::size_t semicolon = parameters.find(';', from);
            numbers.push_back(std::atoi(parameters.substr(from, semicolon - from).c_str()));
            if (semicolon == std::string::npos)
                break;
            from = semicolon + 1;
        }
        const int n = std::max(1, numbers[0]);
        switch (sent[end]) {
            case 'H':
            case 'f':
                Move(std::max(1, numbers[0]) - 1,
                     numbers.size() > 1 ? std::max(1, numbers[1]) - 1 : 0);
                break;
            case 'A':
                Move(row_ - n, column_);
                break;
            case 'B':
                Move(row_ + n, column_);
                break;
            case 'C':
                Move(row_, column_ + n);
                break;
            case 'D':
                Move(row_, column_ - n);
                break;
            case 'G':
                Move(row_, n - 1);
                break;
            case 'd':
                Move(n - 1, column_);
                break;
            case 'X':
                Erase(row_, column_, column_ + n);
                break;
            case 'K':
                Erase(row_, numbers[0] == 0 ? column_ : 0, numbers[0] == 1 ? column_ + 1 : 80);
                break;
            case 'J':
                if (numbers[0] == 0)
                    Erase(row_, column_, 80);
                for (int row = numbers[0] == 0 ? row_ + 1 : 0; row < 25; ++row)
                    Erase(row, 0, 80);
                break;
            case 'b':
                for (int times = 0; times < n; ++times)
                    PutCell(last_);
                break;
            case 'm':
                for (const int number : numbers) {
                    if (number == 0 || number == 27)
                        reverse_ = false;
                    if (number == 7)
                        reverse_ = true;
                }
                break;
            default:
                break;
        }
        return end;
    }

    void Move(int row, int column) {
        row_ = std::clamp(row, 0, 24);
        column_ = std::clamp(column, 0, 79);
        wrapPending_ = false;
    }

    void Erase(int row, int from, int to) {
        for (int column = from; column < to && column < 80; ++column)
            cells_[row][column] = " ";
    }

    void Put(unsigned char byte) {
        const bool graphics = shifted_ ? g1Graphics_ : g0Graphics_;
        std::string cell;
        if (graphics && letterOf_[byte] != 0) {
            cell = ShapeOfLetter(letterOf_[byte]);
        } else if (reverse_ && byte == ' ') {
            cell = "█";
        } else if (byte < 0x80) {
            cell = std::string(1, static_cast<char>(byte));
        } else {
            cell = "\xc2" +
                   std::string(1, static_cast<char>(byte));  // the locale's own, never a shape
        }
        PutCell(cell);
    }

    void PutCell(const std::string& cell) {
        if (wrapPending_)
            Move(row_ + 1, 0);
        cells_[row_][column_] = cell;
        last_ = cell;
        if (column_ == 79)
            wrapPending_ = true;
        else
            ++column_;
    }

    std::array<std::array<std::string, 80>, 25> cells_;
    std::array<char, 256> letterOf_{};
    int row_ = 0, column_ = 0;
    std::pair<int, int> saved_{0, 0};
    bool wrapPending_ = false;
    bool shifted_ = false, g0Graphics_ = false, g1Graphics_ = false, reverse_ = false;
    std::string last_ = " ";
};

// The shape an 80x25 UTF-8 screen shows for each cell, in the same terms: a double line as the
// single one of its direction, every shade as ▒, the full block as █, ASCII as itself. Other
// glyphs (accented letters, half blocks) are "¿", whatever either side shows there.
ShapeGrid Utf8Shapes(const ScreenGrid& grid) {
    const char* const Lines[48] = {"▒", "▒", "▒", "│", "┤", "┤", "┤", "┐", "┐", "┤", "│", "┐",
                                   "┘", "┘", "┘", "┐", "└", "┴", "┬", "├", "─", "┼", "├", "├",
                                   "└", "┌", "┴", "┬", "├", "─", "┼", "┴", "┴", "┬", "┬", "└",
                                   "└", "┌", "┌", "┼", "┼", "┘", "┌", "█", "¿", "¿", "¿", "¿"};
    ShapeGrid rows;
    for (const auto& cells : grid.cells) {
        std::vector<std::string> row;
        for (const std::uint8_t byte : cells) {
            if (byte >= 176 && byte < 224)
                row.push_back(Lines[byte - 176]);
            else if (byte >= 32 && byte < 127)
                row.push_back(std::string(1, static_cast<char>(byte)));
            else
                row.push_back(AnyShape);
        }
        rows.push_back(row);
    }
    return rows;
}

// The rows where the terminal shows another shape than `expected` has (its "¿" cells match
// anything), each as the two rows, the terminal's under the expected one.
std::string ShapeDifferences(const ShapeGrid& expected, const ShapeGrid& shown) {
    std::string differences;
    for (std::size_t row = 0; row < expected.size(); ++row) {
        bool differs = false;
        for (std::size_t column = 0; column < expected[row].size(); ++column) {
            if (expected[row][column] != AnyShape && expected[row][column] != shown[row][column])
                differs = true;
        }
        if (!differs)
            continue;
        std::string want, got;
        for (std::size_t column = 0; column < expected[row].size(); ++column) {
            want += expected[row][column];
            got += shown[row][column];
        }
        differences += "row " + std::to_string(row + 1) + " wanted: " + want + "\n" +
                       std::string(6 + std::to_string(row + 1).size(), ' ') + "shown: " + got +
                       "\n";
    }
    return differences;
}

// A terminfo string of an entry, as tput gives it.
std::string EntryString(const char* type, const char* capability) {
    const std::string command = std::string("tput -T ") + type + " " + capability + " 2>/dev/null";
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, got);
        pclose(pipe);
    }
    return text;
}

// The welcome screen's rings and the menu's frames, and every byte 0 to 255, drawn by the real
// renderer for each entry in C and Latin-1: read back as the terminal draws them (its
// line-drawing bytes through the entry's "acsc"), every line, corner, shade and block shows as
// the same shape a UTF-8 screen shows.
TEST(CodeSetRender, EveryEntryShowsTheShapesAUtf8ScreenShows) {
    std::vector<const char*> locales = {"C"};
    if (Latin1Installed())
        locales.push_back(Latin1Locale);
    std::vector<ScreenGrid> screens = ProgramScreens();
    screens.push_back(EveryByteGrid());
    const char* const Entries[] = {"rxvt-unicode-256color",
                                   "st-256color",
                                   "screen-256color",
                                   "tmux-256color",
                                   "xterm-256color",
                                   "linux",
                                   "vt100"};
    for (const char* type : Entries) {
        const std::string acsc = EntryString(type, "acsc");
        ASSERT_FALSE(acsc.empty()) << "no terminfo entry " << type << " (ncurses-term)";
        for (const char* locale : locales) {
            for (std::size_t screen = 0; screen < screens.size(); ++screen) {
                ShapeTerminal terminal(acsc);
                terminal.Feed(EntryString(type, "enacs"));
                terminal.Feed(RenderOutputFullRepaint(screens[screen], {type, locale}));
                const std::string differences =
                    ShapeDifferences(Utf8Shapes(screens[screen]), terminal.Cells());
                EXPECT_TRUE(differences.empty())
                    << type << " in " << locale << ", screen " << screen << ":\n"
                    << differences;
            }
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
