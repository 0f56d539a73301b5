#include "ui/key_decode.h"

#include "ui/cp437.h"

std::string KeyTextForTypedCharacter(char32_t ch) {
    if (ch == U'\r' || ch == U'\n')
        return "\r";
    if (ch == 8 || ch == 127)
        return "\b";
    // A lone character 0 would read as the first half of an extended key.
    if (ch == 0)
        return "";
    if (ch < 127)
        return std::string(1, static_cast<char>(ch));
    // Only the upper half: a typed picture glyph such as the note of byte 13 must not act as Enter.
    const auto byte = Cp437ByteFor(ch);
    if (!byte || *byte < 128)
        return "";
    return std::string(1, static_cast<char>(*byte));
}
