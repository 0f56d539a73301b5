// The keys in the bytes a terminal sends.
//
// The screens read PC keys: an ordinary key is one character (Enter 13, Backspace 8, Esc 27, a
// letter with an accent its code page 437 byte), an extended key character 0 and the PC scan
// code. A terminal sends bytes: typed text in its locale's code set, and escape sequences for
// the function keys, for Alt with a key, and for its own replies (device attributes, cursor
// position reports, focus events). The decoder turns the one into the other, as a terminal
// would read its own input:
//
//   1. The key strings of the terminfo entry, longest first: the Linux console's F1 is
//      ESC [ [ A, which the general grammar would end after ESC [ [.
//   2. Otherwise a whole escape sequence is one unit, never Esc followed by characters: CSI
//      (ESC [, its parameters, intermediates and final byte), SS3 (ESC O and one final), the
//      strings OSC, DCS, SOS, PM and APC up to ST or BEL (one not ended within 64 KiB or a
//      second is given up and reading goes on), and ESC with intermediates and a final byte.
//      One that the entry does not know is dropped whole.
//   3. Esc followed at once by a letter or a digit is that key with Alt: the PC's extended key
//      (ESC O, ESC P and ESC X begin sequences and are never Alt).
//   4. Esc that nothing follows within the Esc delay is the Esc key.
//   5. Anything else is typed text in the code set. A character code page 437 lacks is stored
//      as its plain letter (ł as l); one with no such letter asks for the bell.
//
// The decoder is plain data fed with bytes and a clock reading; it never reads a terminal, so a
// test gives it byte strings straight, split across reads as it likes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "term/code_set.h"

// What the screens get for a character typed at the terminal.
enum class KeyEventKind {
    None,  // nothing (yet): no whole key in the bytes, or a character that is no key (NUL, C1)
    Key,   // `key` holds the key text
    Bell,  // a character code page 437 has no letter for: nothing is stored, the bell sounds
};

struct KeyEvent {
    KeyEventKind kind = KeyEventKind::None;
    std::string key;
};

// The key for a typed character (already decoded from the code set).
KeyEvent KeyForTypedCharacter(char32_t ch);

// One key string of the terminal and the key text it stands for.
struct KeyString {
    std::string bytes;
    std::string key;
};

// The terminal's key strings, longest first.
using KeyTable = std::vector<KeyString>;

// Orders the key strings longest first, leaving out the one-byte ones (Backspace as DEL or
// Ctrl-H is read as typed text), and adds for each cursor key of the form ESC O x its twin
// ESC [ x of the other cursor-key mode, and the other way round, where the entry has none.
KeyTable SortedKeyTable(std::vector<KeyString> strings);

// A lone Esc is told from the start of a sequence by this pause after the last byte.
inline constexpr int EscDelayMs = 100;
// A string sequence (OSC, DCS, SOS, PM, APC) not ended within these is given up.
inline constexpr int StringSequenceMaxMs = 1000;
inline constexpr std::size_t StringSequenceMaxBytes = 64 * 1024;

struct KeyDecoder {
    KeyTable table;
    CodeSet codeSet;
    std::string pending;          // bytes read and not yet decoded
    std::int64_t lastByteMs = 0;  // when the last bytes were fed
    bool inString = false;        // passing over a string sequence up to its ST or BEL
    std::size_t stringBytes = 0;  // how much of it was passed over
    std::int64_t stringStartMs = 0;
    std::deque<KeyEvent> decided;  // keys decided from held bytes when later bytes came
};

KeyDecoder MakeKeyDecoder(KeyTable table, const CodeSet& codeSet);

// Adds the bytes of one read, made at `nowMs` on a clock that only goes forward.
void FeedKeyBytes(KeyDecoder& decoder, std::string_view bytes, std::int64_t nowMs);

// Takes the next key or bell out of the bytes fed so far; None when no whole key is there yet.
// Bytes that may still begin a longer key are held until the Esc delay has passed since the last
// read, and decided then.
KeyEvent NextKeyEvent(KeyDecoder& decoder, std::int64_t nowMs);

// Milliseconds from `nowMs` until held bytes must be decided without more bytes (0: now), or -1
// when nothing is held. The wait for the next key sleeps no longer than this.
int KeyDecoderWaitMs(const KeyDecoder& decoder, std::int64_t nowMs);
