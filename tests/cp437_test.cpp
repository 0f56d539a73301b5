// The code page 437 glyphs the terminal shows for the bytes of the screen grid.
#include "text/cp437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

namespace {

// Checks the code page 437 conversion in both directions: fixed tables pin chosen byte and
// character pairs, then loops over the byte range test what no table row covers. Cp437Glyph turns
// a byte into a character, and Cp437ByteFor goes back, giving an empty result for a character
// outside the page. The round trip feeds the first into the second, so it shows that they agree,
// while the tables show that the agreed glyphs are the right ones.
struct GlyphCase {
    std::uint8_t byte;
    char32_t glyph;
    const char* what;
};

TEST(Cp437, BytesShowThePcGlyph) {
    const std::vector<GlyphCase> cases = {
        {0xC9, U'\u2554', "double top-left corner"},
        {0xBB, U'\u2557', "double top-right corner"},
        {0xC8, U'\u255A', "double bottom-left corner"},
        {0xBC, U'\u255D', "double bottom-right corner"},
        {0xBA, U'\u2551', "double vertical"},
        {0xCD, U'\u2550', "double horizontal"},
        {0xCC, U'\u2560', "double tee right"},
        {0xB9, U'\u2563', "double tee left"},
        {0xCB, U'\u2566', "double tee down"},
        {0xCA, U'\u2569', "double tee up"},
        {0xDA, U'\u250C', "single top-left corner"},
        {0xC4, U'\u2500', "single horizontal"},
        {0xB3, U'\u2502', "single vertical"},
        {0xD9, U'\u2518', "single bottom-right corner"},
        {0xB0, U'\u2591', "light shade"},
        {0xB2, U'\u2593', "dark shade"},
        {0xDB, U'\u2588', "full block"},
        {0x01, U'\u263A', "face"},
        {0x07, U'\u2022', "bullet, not the bell"},
        {0x0A, U'\u25D9', "inverse circle, not a line feed"},
        {0x0D, U'\u266A', "note, not a carriage return"},
        {0x1B, U'\u2190', "left arrow, not Esc"},
        {0x1F, U'\u25BC', "down triangle"},
        {0x7F, U'\u2302', "house, not DEL"},
        {0x00, U' ', "NUL shows as a blank"},
        {0x41, U'A', "ASCII"},
        {0x81, U'\u00FC', "u umlaut"},
        {0x82, U'\u00E9', "e acute"},
        {0x9E, U'\u20A7', "peseta"},
        {0xE1, U'\u00DF', "sharp s"},
        {0xE6, U'\u00B5', "micro"},
        {0xF8, U'\u00B0', "degree"},
        {0xFE, U'\u25A0', "black square"},
        {0xFF, U'\u00A0', "no-break space"},
    };
    for (const auto& c : cases) {
        // Both sides are compared as integers, so a failure prints code points. The byte is
        // widened to int because a std::uint8_t would stream as a character: 0x41 as "A" instead
        // of 65.
        EXPECT_EQ(static_cast<std::uint32_t>(Cp437Glyph(c.byte)),
                  static_cast<std::uint32_t>(c.glyph))
            << c.what << " (byte " << int{c.byte} << ")";
    }
}

struct ReverseCase {
    char32_t ch;
    // An int keeps -1 apart from 0xFF, which is a real answer here, for U+00A0.
    int byte;  // -1: code page 437 has no such character
};

TEST(Cp437, CharactersFindTheirByte) {
    const std::vector<ReverseCase> cases = {
        {U'\u00E9', 0x82}, {U'\u00FC', 0x81}, {U'\u00C7', 0x80}, {U'\u00F1', 0xA4},
        {U'\u2554', 0xC9}, {U'\u00A0', 0xFF}, {U'\u263A', 0x01}, {U'\u2302', 0x7F},
        {U' ', 0x20},      {U'z', 0x7A},      {U'\u20AC', -1},   {U'\u00E3', -1},
    };
    for (const auto& c : cases) {
        const auto byte = Cp437ByteFor(c.ch);
        if (c.byte < 0) {
            EXPECT_FALSE(byte.has_value()) << "U+" << std::hex << std::uint32_t{c.ch};
        } else {
            // ASSERT leaves the test at once, since the next line dereferences the optional, which
            // is undefined when it is empty.
            ASSERT_TRUE(byte.has_value()) << "U+" << std::hex << std::uint32_t{c.ch};
            EXPECT_EQ(int{*byte}, c.byte) << "U+" << std::hex << std::uint32_t{c.ch};
        }
    }
}

TEST(Cp437, EveryByteRoundTripsExceptTheBlankOfNul) {
    // Starts at 1 because byte 0 cannot come back: its glyph is the blank, and the blank finds
    // 0x20.
    for (int byte = 1; byte < 256; ++byte) {
        const auto back = Cp437ByteFor(Cp437Glyph(static_cast<std::uint8_t>(byte)));
        ASSERT_TRUE(back.has_value()) << "byte " << byte;
        EXPECT_EQ(int{*back}, byte) << "two bytes share a glyph";
    }
}

// Whatever a data file holds, each byte must reach the terminal as one printable character one
// column wide: a control code would act on the terminal, a wide glyph would shift the row.
TEST(Cp437, EveryGlyphIsPrintableAndOneColumnWide) {
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    // iswprint and wcwidth answer by the LC_CTYPE locale, so the box-drawing glyphs need a UTF-8
    // one.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    for (int byte = 0; byte < 256; ++byte) {
        const auto glyph = static_cast<wchar_t>(Cp437Glyph(static_cast<std::uint8_t>(byte)));
        EXPECT_NE(std::iswprint(static_cast<wint_t>(glyph)), 0) << "byte " << byte;
        // wcwidth gives -1 for an unprintable character, 0 for a combining one and 2 for a wide
        // one.
        EXPECT_EQ(wcwidth(glyph), 1) << "byte " << byte;
    }
    // The loop uses EXPECT, not ASSERT, so a bad glyph still reaches this restore and later tests
    // keep their locale.
    std::setlocale(LC_CTYPE, saved.c_str());
}

}  // namespace
