// Code page 437, the character set of the PC text screen, and its Unicode glyphs.
//
// Every cell of the screen grid holds one code page 437 byte. The terminal shows each byte as the
// glyph the PC would draw for it: the box-drawing and shade characters of 176 to 223, the accented
// letters and symbols of 128 to 255, and for the codes 1 to 31 and 127 the little pictures the PC
// font has there (a smiling face for 1, a note for 13, a house for 127) rather than the control
// function the byte would have on a terminal. Code 0 shows as a blank. So every byte of the grid,
// whatever a data file put there, reaches the terminal as one printable one-column character.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The glyph for each of the 256 code page 437 bytes.
extern const std::array<char32_t, 256> Cp437Glyphs;

// The glyph the screen shows for a byte.
char32_t Cp437Glyph(std::uint8_t byte);

// The code page 437 byte whose glyph is ch, if code page 437 has that character. Printable ASCII
// gives itself; 0 is never returned.
std::optional<std::uint8_t> Cp437ByteFor(char32_t ch);

// The code page 437 byte that stands for a typed letter: its own byte when code page 437 has it,
// otherwise the plain letter a reader would write in its place (O for Ø, l for ł, S for Ś; the
// double acute of ő and ű reads as the umlaut code page 437 has). None for a character that is
// no letter of code page 437 or of the Latin alphabets.
std::optional<std::uint8_t> Cp437LetterFor(char32_t ch);

// Appends the character as UTF-8.
void AppendUtf8(std::string& text, char32_t ch);
// The glyphs of code page 437 bytes as UTF-8 text: a name or a printed line as a reader sees it.
std::string Cp437ToUtf8(std::string_view cp437);
// The character of UTF-8 text that starts at byte `at`, and its length in bytes: length 0 for
// a byte of no whole, shortest UTF-8 character (a stray byte, a sequence cut short or overlong).
struct Utf8Character {
    char32_t ch;
    std::size_t length;
};
Utf8Character Utf8CharacterAt(std::string_view text, std::size_t at);
// UTF-8 text (a folder's name) for the screen: each character as its code page 437 byte, else
// as its plain letter (Cp437LetterFor), else "?"; a byte of no whole UTF-8 character is "?" too.
std::string Utf8TextToCp437(std::string_view utf8);
