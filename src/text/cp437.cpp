#include "text/cp437.h"

#include <algorithm>
#include <string_view>
#include <utility>

// clang-format off
const std::array<char32_t, 256> Cp437Glyphs = {
    // 0 to 31: the PC font's pictures, 0 a blank
    U' ',    U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    // 32 to 127: ASCII, 127 a house
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~',
    U'\u2302',
    // 128 to 175: accented letters, currency and punctuation
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    // 176 to 223: shades, single and double box drawing, blocks
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    // 224 to 255: Greek letters and mathematical signs, 255 a no-break space
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};
// clang-format on

char32_t Cp437Glyph(std::uint8_t byte) {
    return Cp437Glyphs[byte];
}

std::optional<std::uint8_t> Cp437ByteFor(char32_t ch) {
    if (ch >= U' ' && ch <= U'~')
        return static_cast<std::uint8_t>(ch);
    // Byte 0 shares the blank with 32, so the search starts at 1.
    const auto found = std::find(Cp437Glyphs.begin() + 1, Cp437Glyphs.end(), ch);
    if (found == Cp437Glyphs.end())
        return std::nullopt;
    return static_cast<std::uint8_t>(found - Cp437Glyphs.begin());
}

namespace {

// The plain letter of each character of the Latin-1 Supplement's letters (U+00C0 to U+00FF) and
// of Latin Extended-A (U+0100 to U+017F), '.' where it has none. Only consulted for characters
// code page 437 lacks, so the ones it has (é, ñ, Ä) never come here.
constexpr std::string_view LatinLetterBases =
    // U+00C0: À Á Â Ã Ä Å Æ Ç È É Ê Ë Ì Í Î Ï Ð Ñ Ò Ó Ô Õ Ö × Ø Ù Ú Û Ü Ý Þ ß
    "AAAAAAACEEEEIIIIDNOOOOO.OUUUUY.s"
    // U+00E0: à á â ã ä å æ ç è é ê ë ì í î ï ð ñ ò ó ô õ ö ÷ ø ù ú û ü ý þ ÿ
    "aaaaaaaceeeeiiiidnooooo.ouuuuy.y"
    // U+0100: Ā ā Ă ă Ą ą Ć ć Ĉ ĉ Ċ ċ Č č Ď ď Đ đ Ē ē Ĕ ĕ Ė ė Ę ę Ě ě Ĝ ĝ Ğ ğ
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGg"
    // U+0120: Ġ ġ Ģ ģ Ĥ ĥ Ħ ħ Ĩ ĩ Ī ī Ĭ ĭ Į į İ ı Ĳ ĳ Ĵ ĵ Ķ ķ ĸ Ĺ ĺ Ļ ļ Ľ ľ Ŀ
    "GgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlL"
    // U+0140: ŀ Ł ł Ń ń Ņ ņ Ň ň ŉ Ŋ ŋ Ō ō Ŏ ŏ Ő ő Œ œ Ŕ ŕ Ŗ ŗ Ř ř Ś ś Ŝ ŝ Ş ş
    "lLlNnNnNnnNnOoOo\x99\x94OoRrRrRrSsSsSs"
    // U+0160: Š š Ţ ţ Ť ť Ŧ ŧ Ũ ũ Ū ū Ŭ ŭ Ů ů Ű ű Ų ų Ŵ ŵ Ŷ ŷ Ÿ Ź ź Ż ż Ž ž ſ
    "SsTtTtTtUuUuUuUu\x9a\x81UuWwYyYZzZzZzs";

constexpr char32_t LatinLettersStart = U'\u00C0';

// Letters of Latin Extended-B that the club's names may hold: the Romanian comma-below letters.
struct LetterBase {
    char32_t letter;
    char base;
};
constexpr LetterBase OtherLetterBases[] = {
    {U'\u0218', 'S'},
    {U'\u0219', 's'},
    {U'\u021A', 'T'},
    {U'\u021B', 't'},
};

std::optional<std::uint8_t> PlainLetterFor(char32_t ch) {
    if (ch >= LatinLettersStart && ch < LatinLettersStart + LatinLetterBases.size()) {
        const char base = LatinLetterBases[ch - LatinLettersStart];
        if (base != '.')
            return static_cast<std::uint8_t>(base);
    }
    for (const auto& entry : OtherLetterBases) {
        if (entry.letter == ch)
            return static_cast<std::uint8_t>(entry.base);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint8_t> Cp437LetterFor(char32_t ch) {
    const auto byte = Cp437ByteFor(ch);
    // Only printable ASCII and the upper half: a typed picture glyph such as the note of byte 13
    // must not act as Enter.
    if (byte && (*byte >= 128 || (*byte >= 32 && *byte < 127)))
        return byte;
    return PlainLetterFor(ch);
}

void AppendUtf8(std::string& text, char32_t ch) {
    const auto c = static_cast<std::uint32_t>(ch);
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string Cp437ToUtf8(std::string_view cp437) {
    std::string text;
    text.reserve(cp437.size());
    for (const char byte : cp437)
        AppendUtf8(text, Cp437Glyph(static_cast<std::uint8_t>(byte)));
    return text;
}

Utf8Character Utf8CharacterAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = 0;
    char32_t ch = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        ch = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        ch = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        ch = lead & 0x07;
    } else {
        return {0, 0};
    }
    if (at + length > text.size())
        return {0, 0};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return {0, 0};
        ch = (ch << 6) | (byte(at + i) & 0x3F);
    }
    constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (ch < Smallest[length] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
        return {0, 0};
    return {ch, length};
}

std::string Utf8TextToCp437(std::string_view utf8) {
    std::string cp437;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto [ch, length] = Utf8CharacterAt(utf8, at);
        if (length == 0) {
            cp437 += '?';
            ++at;
            continue;
        }
        at += length;
        std::optional<std::uint8_t> byte =
            ch >= 0x20 && ch != 0x7F ? Cp437ByteFor(ch) : std::nullopt;
        if (!byte)
            byte = Cp437LetterFor(ch);
        cp437 += static_cast<char>(byte ? *byte : '?');
    }
    return cp437;
}
