// The terminal's own character set: how each code page 437 byte of the screen reaches a terminal
// whose locale is not UTF-8, and how the bytes a terminal sends are read as characters.
//
// A UTF-8 terminal gets every byte as its code page 437 glyph. Any other code set gets the frames,
// boxes and shades through the terminal's line-drawing set (the VT100 alternate character set of
// the terminfo entry's "acsc"), but only where that set draws the character with a 7-bit byte: a
// few entries ("ansi") draw it with 8-bit bytes that other terminals take for C1 controls. Such a
// cell goes to ncurses as the line-drawing character it is (the VT100 letter, 'q' for the line),
// and ncurses alone turns it into the entry's byte: looking it up here too would translate it
// twice (urxvt's and st's entries draw the block with 'E', which then became '+'). Double lines
// are drawn with the single ones where the entry has no double lines. The full block is a blank
// in reverse video on every terminal: entries list a block (screen's, tmux's, mlterm's '0') whose
// terminal font has none, and no font can be trusted to. Every other glyph goes out as the locale's
// own character where its code set has it (é in Latin-1), else as a plain ASCII stand-in. So no
// byte of 0x80 to 0x9F is ever sent, and in an ASCII locale nothing above 0x7F.
//
// Plain data and pure routines: the terminal files give them what the locale and the terminfo
// entry say, and the tests give them the same by hand.
#pragma once

#include <array>
#include <cstdint>

// A terminal's code set: UTF-8, or a single byte for each character.
struct CodeSet {
    bool utf8 = true;
    // For a single-byte code set, the character of each byte: ASCII below 0x80, and above it the
    // code set's own printable characters; 0 for the C1 controls and the bytes the set leaves out.
    std::array<char32_t, 256> characters{};
};

CodeSet Utf8CodeSet();
// ASCII alone: what an ASCII locale ("C") has, and the fallback for multi-byte code sets other
// than UTF-8, which Fairlow does not draw in.
CodeSet AsciiCodeSet();
// The code set of the current LC_CTYPE locale (nl_langinfo(CODESET) and the locale's bytes).
CodeSet CurrentLocaleCodeSet();

// The byte of a single-byte code set that stands for ch, or 0 when the set lacks it.
std::uint8_t CodeSetByteFor(const CodeSet& codeSet, char32_t ch);

// What a terminal draws from its line-drawing set: for each VT100 line-drawing letter of "acsc"
// ('q' the horizontal line, 'l' the top-left corner, 'a' the checkerboard, '0' the block, and
// ncurses' 'R', 'Y', 'C' and so on for the double lines), the 7-bit byte that draws it in the
// alternate set, or 0 when the terminal has none usable.
struct LineDrawingSet {
    std::array<char, 128> byteFor{};
};

// Reads a terminfo "acsc" string. Without a way to switch to the alternate set (no "smacs") the
// terminal has no line-drawing set at all.
LineDrawingSet LineDrawingSetFromAcsc(const char* acsc, bool canSwitchCharacterSet);

enum class CellForm : std::uint8_t {
    Character,     // `character` in the terminal's code set
    LineDrawing,   // `character` is the VT100 line-drawing letter, for ncurses to draw by "acsc"
    ReverseBlank,  // a blank in reverse video: the full block outside UTF-8
};

struct CellLook {
    CellForm form = CellForm::Character;
    char32_t character = U' ';
};

using CellLooks = std::array<CellLook, 256>;

// How each code page 437 byte is shown on a terminal of this code set and line-drawing set.
CellLooks CellLooksFor(const CodeSet& codeSet, const LineDrawingSet& lineDrawing, bool canReverse);

// The plain ASCII character drawn for a code page 437 byte where the terminal has nothing nearer.
char AsciiStandIn(std::uint8_t byte);
