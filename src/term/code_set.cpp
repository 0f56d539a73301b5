#include "term/code_set.h"

#include <langinfo.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string_view>

#include "text/cp437.h"

namespace {

// The ASCII stand-in of every code page 437 byte, in rows of 16 or 32.
constexpr std::string_view AsciiStandIns =
    // 0 to 31: the PC font's pictures (faces, card suits, notes, arrows, triangles)
    " oo*****#o#*****><|!PS_|^v><L-^v"
    // 32 to 127: ASCII itself, 127 the house
    " !\"#$%&'()*+,-./"
    "0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~^"
    // 128 to 175: the accented letters without their accents, currency, punctuation
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--?"
    "?!<>"
    // 176 to 223: shades, lines (double ones as = and |), corners and crossings, blocks
    "###|++++++|+++++++++-++++++++=+++++++++++++#####"
    // 224 to 255: Greek letters and mathematical signs, the no-break space
    "asGpSsutFOOd8fen=+><||/~o..vn2# ";
static_assert(AsciiStandIns.size() == 256);

// The line-drawing letters that draw a code page 437 byte of 176 to 223, best first: a double
// line's own letter, then the single line it falls back to. "" where the set has nothing.
constexpr const char* LineDrawingLetters[48] = {
    "a",  "a",  "a",  "x",  "u",  "u",  "u",  "k",  // ░ ▒ ▓ │ ┤ ╡ ╢ ╖
    "k",  "Gu", "Yx", "Bk", "Aj", "j",  "j",  "k",  // ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    "m",  "v",  "w",  "t",  "q",  "n",  "t",  "t",  // └ ┴ ┬ ├ ─ ┼ ╞ ╟
    "Dm", "Cl", "Hv", "Iw", "Ft", "Rq", "En", "v",  // ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    "v",  "w",  "w",  "m",  "m",  "l",  "l",  "n",  // ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫
    "n",  "j",  "l",  "",   "",   "",   "",   "",   // ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
};

constexpr std::uint8_t FirstLineDrawingByte = 176;
constexpr std::uint8_t FullBlock = 219;

bool IsLineDrawingByte(int byte) {
    return byte >= FirstLineDrawingByte && byte < FirstLineDrawingByte + 48;
}

// The first of `letters` the terminal's line-drawing set draws, or 0. The letter itself, not the
// byte the entry draws it with: ncurses applies the entry's "acsc" to what it is given.
char DrawableLetter(const LineDrawingSet& set, const char* letters) {
    for (const char* letter = letters; *letter != '\0'; ++letter) {
        if (set.byteFor[static_cast<unsigned char>(*letter)] != 0)
            return *letter;
    }
    return 0;
}

CellLook LookOfLineDrawingByte(std::uint8_t byte, const LineDrawingSet& set, bool canReverse) {
    const char letter = DrawableLetter(set, LineDrawingLetters[byte - FirstLineDrawingByte]);
    if (letter != 0)
        return {CellForm::LineDrawing, static_cast<char32_t>(letter)};
    if (byte == FullBlock && canReverse)
        return {CellForm::ReverseBlank, U' '};
    return {CellForm::Character, static_cast<char32_t>(AsciiStandIn(byte))};
}

CellLook LookOfGlyph(std::uint8_t byte, const CodeSet& codeSet) {
    const char32_t glyph = Cp437Glyph(byte);
    if ((glyph >= U' ' && glyph <= U'~') || CodeSetByteFor(codeSet, glyph) != 0)
        return {CellForm::Character, glyph};
    return {CellForm::Character, static_cast<char32_t>(AsciiStandIn(byte))};
}

}  // namespace

CodeSet Utf8CodeSet() {
    return CodeSet{};
}

CodeSet AsciiCodeSet() {
    CodeSet codeSet;
    codeSet.utf8 = false;
    for (int byte = 0; byte < 128; ++byte)
        codeSet.characters[byte] = static_cast<char32_t>(byte);
    return codeSet;
}

CodeSet CurrentLocaleCodeSet() {
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0)
        return Utf8CodeSet();
    CodeSet codeSet = AsciiCodeSet();
    if (MB_CUR_MAX != 1)
        return codeSet;
    // The C1 controls (0x80 to 0x9F) are never characters, whatever the set calls them.
    for (int byte = 0xA0; byte < 256; ++byte) {
        const char text = static_cast<char>(byte);
        std::mbstate_t state{};
        wchar_t ch = 0;
        if (std::mbrtowc(&ch, &text, 1, &state) == 1 && std::iswprint(static_cast<wint_t>(ch)) &&
            !(ch >= 0x80 && ch < 0xA0)) {
            codeSet.characters[byte] = static_cast<char32_t>(ch);
        }
    }
    return codeSet;
}

std::uint8_t CodeSetByteFor(const CodeSet& codeSet, char32_t ch) {
    if (codeSet.utf8 || ch == 0)
        return 0;
    if (ch < 0x80)
        return static_cast<std::uint8_t>(ch);
    for (int byte = 0xA0; byte < 256; ++byte) {
        if (codeSet.characters[byte] == ch)
            return static_cast<std::uint8_t>(byte);
    }
    return 0;
}

LineDrawingSet LineDrawingSetFromAcsc(const char* acsc, bool canSwitchCharacterSet) {
    LineDrawingSet set;
    if (acsc == nullptr || !canSwitchCharacterSet)
        return set;
    for (const char* pair = acsc; pair[0] != '\0' && pair[1] != '\0'; pair += 2) {
        const auto letter = static_cast<unsigned char>(pair[0]);
        const auto byte = static_cast<unsigned char>(pair[1]);
        // Only a printable 7-bit byte: an 8-bit one would reach other terminals as a C1 control.
        if (letter < 128 && byte >= 0x20 && byte < 0x7F)
            set.byteFor[letter] = static_cast<char>(byte);
    }
    return set;
}

CellLooks CellLooksFor(const CodeSet& codeSet, const LineDrawingSet& lineDrawing, bool canReverse) {
    CellLooks looks;
    for (int byte = 0; byte < 256; ++byte) {
        const auto cell = static_cast<std::uint8_t>(byte);
        if (codeSet.utf8) {
            looks[byte] = {CellForm::Character, Cp437Glyph(cell)};
        } else if (IsLineDrawingByte(byte)) {
            looks[byte] = LookOfLineDrawingByte(cell, lineDrawing, canReverse);
        } else {
            looks[byte] = LookOfGlyph(cell, codeSet);
        }
    }
    return looks;
}

char AsciiStandIn(std::uint8_t byte) {
    return AsciiStandIns[byte];
}
