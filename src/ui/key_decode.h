// What a character typed at the terminal becomes as a key text.
//
// The screens read PC keys: Enter is character 13, Backspace character 8, and a letter with an
// accent is its code page 437 byte. Terminals differ in what they send for the first two (Enter
// as 13 or 10, Backspace as 8 or 127), and a UTF-8 terminal sends accented letters as Unicode
// characters; this routine turns each into the key the screens expect. The extended keys
// (arrows, PgUp, function keys) arrive decoded by ncurses and are mapped in terminal.cpp.
#pragma once

#include <string>

// The key text for a typed character, or "" when the character is no key of the PC keyboard:
// a character code page 437 does not have, or one whose byte would read as a control key.
std::string KeyTextForTypedCharacter(char32_t ch);
