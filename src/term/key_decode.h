// The keys in the bytes a terminal sends.
//
// The screens read PC keys: an ordinary key is one character (Enter 13, Backspace 8, Esc 27, a
// letter with an accent its code page 437 byte), an extended key character 0 and the PC scan
// code. A terminal sends bytes: typed text in its locale's code set, and escape sequences for
// the function keys, for Alt with a key, and for its own replies (device attributes, cursor
// position reports, focus events). The decoder turns the one into the other, as a terminal
// would read its own input:
//
//   1. The key strings, longest first: the entry's, and the sequences the common terminals
//      send whatever TERM says (xterm's modifier forms, rxvt's, PuTTY's, the Linux console's,
//      screen's and tmux's; the table is in key_decode.cpp, the PC code beside each). The
//      Linux console's F1 is ESC [ [ A, which the general grammar would end after ESC [ [, and
//      rxvt's Shift+Del ESC [ 3 $ would be a CSI with an intermediate byte still to end.
//   2. A person's Esc and the next key come in separate reads, tens of milliseconds apart; a
//      terminal writes a whole sequence, or Alt+x as ESC x, at once. So an Esc that ends its
//      read joins what a later read brings only when the two make a key string (a PgDn split
//      after its Esc) or plainly a terminal's reply (a CSI with a private marker, a cursor
//      position report, an OSC or DCS followed by a digit or a marker); otherwise it is the Esc
//      key, then the typed keys.
//   3. Otherwise a whole escape sequence is one unit, never Esc followed by characters: CSI
//      (ESC [, its parameters, intermediates and final byte), SS3 (ESC O and one final), the
//      strings OSC, DCS, SOS, PM and APC up to ST or BEL (one not ended within 64 KiB or a
//      second is given up and reading goes on), and ESC with intermediates and a final byte.
//      One that no table knows is dropped whole. The replies a terminal may send and the keys
//      of the same shape: a cursor position report CSI r ; c R is xterm's F3 with a modifier
//      when r is 1 and c 2 to 8 (Fairlow never asks for a report, so those bytes are the key);
//      device attributes (CSI ? .. c, CSI > .. c) and mode reports (CSI ? .. $ y) carry a
//      private marker no key has; focus events (CSI I, CSI O) match no key.
//   4. Esc followed in the same read by a letter, a digit or a punctuation key the PC has an
//      Alt code for is that key with Alt: the PC's extended key (ESC O, ESC P and ESC X begin
//      sequences and are never Alt).
//   5. Esc that nothing follows within the Esc delay is the Esc key.
//   6. Anything else is typed text in the code set. A character code page 437 lacks is stored
//      as its plain letter (ł as l), marked as a stand-in, so a single-key menu can take it for
//      the unknown key it is; one with no such letter asks for the bell.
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
    bool standIn = false;  // a typed letter code page 437 lacks, as its plain letter (ø as o)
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

// A key capability of a terminfo entry and the PC key it stands for. `numbered` marks kf13 to
// kf63, whose numbers stand for different PC keys on different terminals (xterm's kf13 is
// Shift+F1, the Linux console's Shift+F3).
struct KeyCapability {
    std::string name;
    std::string key;
    bool numbered = false;
};

// Every key capability read from the terminal's entry (key_decode.cpp holds the table).
std::vector<KeyCapability> KeyCapabilities();

// The sequences the common terminals send whatever TERM says, with their PC keys: the key
// table of key_decode.cpp, its xterm forms given for every modifier.
std::vector<KeyString> CommonKeySequences();

// The decoder's key table: the entry's named key strings first (where two terminals send the
// same bytes for different keys, the entry of TERM decides), then the common sequences, then
// the entry's numbered function keys where the common sequences do not already say what the
// bytes are.
KeyTable KeyTableFromEntry(std::vector<KeyString> named, const std::vector<KeyString>& numbered);

// Orders the key strings longest first, leaving out the one-byte ones (Backspace as DEL or
// Ctrl-H is read as typed text), and adds for each cursor key of the form ESC O x its twin
// ESC [ x of the other cursor-key mode, and the other way round, where the entry has none.
// Of two strings with the same bytes the first one given wins.
KeyTable SortedKeyTable(std::vector<KeyString> strings);

// A lone Esc is told from the start of a sequence by this pause after the last byte.
inline constexpr int EscDelayMs = 100;
// A string sequence (OSC, DCS, SOS, PM, APC) not ended within these is given up.
inline constexpr int StringSequenceMaxMs = 1000;
inline constexpr std::size_t StringSequenceMaxBytes = 64 * 1024;

struct KeyDecoder {
    KeyTable table;
    CodeSet codeSet;
    std::string pending;  // bytes read and not yet decoded
    // Where in `pending` each read after the first begins: a lone Esc is told from the start of a
    // sequence by whether the bytes after it came in the same read.
    std::vector<std::size_t> readStarts;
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
