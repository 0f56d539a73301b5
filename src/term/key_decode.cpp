#include "term/key_decode.h"

#include <algorithm>
#include <optional>
#include <set>

#include "platform/platform.h"
#include "text/cp437.h"

namespace {

// ---- The key table ----
//
// Every PC key read from a terminal, and the sequences the common terminals send for it. To add
// a key: a row in CommonSequences (or a key in PcKeys and its xterm form in ModifiedSequences),
// and its terminfo name in NamedCapabilities if entries name it. Sources: xterm's
// ctlseqs ("PC-Style Function Keys"), urxvt(7) ("Key Codes"), PuTTY's manual (4.4 "Keyboard"),
// the Linux console's default keymap (loadkeys, console_codes(4)) and the terminfo entries of
// ncurses (xterm-256color, rxvt-unicode-256color, st-256color, putty-256color, linux,
// screen-256color, tmux-256color).

// A PC key's extended codes alone and with Shift, Ctrl and Alt, as the PC's BIOS gives them:
// Shift changes no cursor or editing key (Shift+Home is Home), and the keypad's 5 has no Alt
// code (0).
struct PcKeyCodes {
    std::uint8_t plain, shift, ctrl, alt;
};

constexpr PcKeyCodes Up{72, 72, 141, 152};
constexpr PcKeyCodes Down{80, 80, 145, 160};
constexpr PcKeyCodes Right{77, 77, 116, 157};
constexpr PcKeyCodes Left{75, 75, 115, 155};
constexpr PcKeyCodes Home{71, 71, 119, 151};
constexpr PcKeyCodes End{79, 79, 117, 159};
constexpr PcKeyCodes PgUp{73, 73, 132, 153};
constexpr PcKeyCodes PgDn{81, 81, 118, 161};
constexpr PcKeyCodes Ins{82, 82, 146, 162};
constexpr PcKeyCodes Del{83, 83, 147, 163};
constexpr PcKeyCodes Center{76, 76, 143, 0};  // the keypad's 5 with Num Lock off
// F1 to F10 are 59-68, with Shift 84-93, Ctrl 94-103, Alt 104-113; F11 and F12 came later.
constexpr PcKeyCodes FunctionKeys[12] = {
    {59, 84, 94, 104},  {60, 85, 95, 105},  {61, 86, 96, 106},    {62, 87, 97, 107},
    {63, 88, 98, 108},  {64, 89, 99, 109},  {65, 90, 100, 110},   {66, 91, 101, 111},
    {67, 92, 102, 112}, {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140},
};
constexpr PcKeyCodes F1 = FunctionKeys[0], F2 = FunctionKeys[1], F3 = FunctionKeys[2],
                     F4 = FunctionKeys[3], F5 = FunctionKeys[4], F6 = FunctionKeys[5],
                     F7 = FunctionKeys[6], F8 = FunctionKeys[7], F9 = FunctionKeys[8],
                     F10 = FunctionKeys[9], F11 = FunctionKeys[10], F12 = FunctionKeys[11];

// A sequence, the PC scan code of the key it stands for, and that key.
struct SequenceRow {
    std::string_view bytes;
    std::uint8_t scanCode;
    const char* key;
};

// The sequences with one meaning whatever the terminal.
constexpr SequenceRow CommonSequences[] = {
    // The cursor keys in both cursor-key modes and the keypad's 5: every VT100-like terminal.
    {"\x1b[A", 72, "Up"},
    {"\x1bOA", 72, "Up"},
    {"\x1b[B", 80, "Down"},
    {"\x1bOB", 80, "Down"},
    {"\x1b[C", 77, "Right"},
    {"\x1bOC", 77, "Right"},
    {"\x1b[D", 75, "Left"},
    {"\x1bOD", 75, "Left"},
    {"\x1b[H", 71, "Home (xterm, st)"},
    {"\x1bOH", 71, "Home (xterm, st)"},
    {"\x1b[F", 79, "End (xterm, st)"},
    {"\x1bOF", 79, "End (xterm, st)"},
    {"\x1b[E", 76, "keypad 5 (xterm)"},
    {"\x1bOE", 76, "keypad 5 (xterm)"},
    {"\x1b[G", 76, "keypad 5 (Linux console, PuTTY)"},
    // The VT220 editing keys.
    {"\x1b[1~", 71, "Home (PuTTY, Linux console, screen, tmux: the VT220's Find)"},
    {"\x1b[2~", 82, "Ins"},
    {"\x1b[3~", 83, "Del"},
    {"\x1b[4~", 79, "End (PuTTY, Linux console, screen, tmux: the VT220's Select)"},
    {"\x1b[5~", 73, "PgUp"},
    {"\x1b[6~", 81, "PgDn"},
    {"\x1b[7~", 71, "Home (rxvt)"},
    {"\x1b[8~", 79, "End (rxvt)"},
    // F1 to F12.
    {"\x1bOP", 59, "F1 (xterm, st, screen, tmux)"},
    {"\x1bOQ", 60, "F2"},
    {"\x1bOR", 61, "F3"},
    {"\x1bOS", 62, "F4"},
    {"\x1b[11~", 59, "F1 (PuTTY, rxvt)"},
    {"\x1b[12~", 60, "F2"},
    {"\x1b[13~", 61, "F3"},
    {"\x1b[14~", 62, "F4"},
    {"\x1b[[A", 59, "F1 (Linux console)"},
    {"\x1b[[B", 60, "F2"},
    {"\x1b[[C", 61, "F3"},
    {"\x1b[[D", 62, "F4"},
    {"\x1b[[E", 63, "F5"},
    {"\x1b[15~", 63, "F5"},
    {"\x1b[17~", 64, "F6"},
    {"\x1b[18~", 65, "F7"},
    {"\x1b[19~", 66, "F8"},
    {"\x1b[20~", 67, "F9"},
    {"\x1b[21~", 68, "F10"},
    {"\x1b[23~", 133, "F11; also Shift+F1 on the Linux console, rxvt and PuTTY, taken as F11"},
    {"\x1b[24~", 134, "F12; also their Shift+F2, taken as F12"},
    // The VT220's F13 to F20: Shift+F3 to Shift+F10 on the Linux console, rxvt and PuTTY.
    {"\x1b[25~", 86, "Shift+F3"},
    {"\x1b[26~", 87, "Shift+F4"},
    {"\x1b[28~", 88, "Shift+F5"},
    {"\x1b[29~", 89, "Shift+F6"},
    {"\x1b[31~", 90, "Shift+F7"},
    {"\x1b[32~", 91, "Shift+F8"},
    {"\x1b[33~", 92, "Shift+F9"},
    {"\x1b[34~", 93, "Shift+F10"},
    // Shift+Tab.
    {"\x1b[Z", 15, "Shift+Tab (xterm, rxvt, st, PuTTY, screen, tmux)"},
    {"\x1b\t", 15, "Shift+Tab (Linux console)"},
    // rxvt: Shift+arrows as ESC [ a-d, Ctrl+arrows as ESC O a-d.
    {"\x1b[a", 72, "Shift+Up"},
    {"\x1b[b", 80, "Shift+Down"},
    {"\x1b[c", 77, "Shift+Right"},
    {"\x1b[d", 75, "Shift+Left"},
    {"\x1bOa", 141, "Ctrl+Up"},
    {"\x1bOb", 145, "Ctrl+Down"},
    {"\x1bOc", 116, "Ctrl+Right"},
    {"\x1bOd", 115, "Ctrl+Left"},
    // rxvt: the editing keys end in $ with Shift, ^ with Ctrl, @ with Ctrl+Shift (taken as Ctrl).
    {"\x1b[2$", 82, "Shift+Ins"},
    {"\x1b[3$", 83, "Shift+Del"},
    {"\x1b[5$", 73, "Shift+PgUp"},
    {"\x1b[6$", 81, "Shift+PgDn"},
    {"\x1b[7$", 71, "Shift+Home"},
    {"\x1b[8$", 79, "Shift+End"},
    {"\x1b[2^", 146, "Ctrl+Ins"},
    {"\x1b[3^", 147, "Ctrl+Del"},
    {"\x1b[5^", 132, "Ctrl+PgUp"},
    {"\x1b[6^", 118, "Ctrl+PgDn"},
    {"\x1b[7^", 119, "Ctrl+Home"},
    {"\x1b[8^", 117, "Ctrl+End"},
    {"\x1b[2@", 146, "Ctrl+Shift+Ins"},
    {"\x1b[3@", 147, "Ctrl+Shift+Del"},
    {"\x1b[5@", 132, "Ctrl+Shift+PgUp"},
    {"\x1b[6@", 118, "Ctrl+Shift+PgDn"},
    {"\x1b[7@", 119, "Ctrl+Shift+Home"},
    {"\x1b[8@", 117, "Ctrl+Shift+End"},
    // rxvt: the function keys end in ^ with Ctrl. Ctrl+Shift+F1 and F2 send Ctrl+F11's and
    // Ctrl+F12's
    // bytes (taken as those), Ctrl+Shift+F3 to F10 the VT220's F13 to F20 with ^ (taken as Ctrl+F3
    // to F10); Shift+F11 and F12 end in $, Ctrl+Shift+F11 and F12 in @.
    {"\x1b[11^", 94, "Ctrl+F1"},
    {"\x1b[12^", 95, "Ctrl+F2"},
    {"\x1b[13^", 96, "Ctrl+F3"},
    {"\x1b[14^", 97, "Ctrl+F4"},
    {"\x1b[15^", 98, "Ctrl+F5"},
    {"\x1b[17^", 99, "Ctrl+F6"},
    {"\x1b[18^", 100, "Ctrl+F7"},
    {"\x1b[19^", 101, "Ctrl+F8"},
    {"\x1b[20^", 102, "Ctrl+F9"},
    {"\x1b[21^", 103, "Ctrl+F10"},
    {"\x1b[23^", 137, "Ctrl+F11"},
    {"\x1b[24^", 138, "Ctrl+F12"},
    {"\x1b[25^", 96, "Ctrl+Shift+F3"},
    {"\x1b[26^", 97, "Ctrl+Shift+F4"},
    {"\x1b[28^", 98, "Ctrl+Shift+F5"},
    {"\x1b[29^", 99, "Ctrl+Shift+F6"},
    {"\x1b[31^", 100, "Ctrl+Shift+F7"},
    {"\x1b[32^", 101, "Ctrl+Shift+F8"},
    {"\x1b[33^", 102, "Ctrl+Shift+F9"},
    {"\x1b[34^", 103, "Ctrl+Shift+F10"},
    {"\x1b[23$", 135, "Shift+F11"},
    {"\x1b[24$", 136, "Shift+F12"},
    {"\x1b[23@", 137, "Ctrl+Shift+F11"},
    {"\x1b[24@", 138, "Ctrl+Shift+F12"},
};

// The keypad in its application mode, which Fairlow sets (smkx): its operators and Enter send
// SS3 and a letter, standing for the characters the PC's keypad types. (Its digits are left to
// the entry, which names some of them as the keys they are without Num Lock: xterm's ka1, ESC O
// w, is Home.)
struct KeypadRow {
    std::string_view bytes;
    char typed;
};

constexpr KeypadRow KeypadCharacters[] = {
    {"\x1bOj", '*'}, {"\x1bOk", '+'}, {"\x1bOl", ','}, {"\x1bOm", '-'},
    {"\x1bOn", '.'}, {"\x1bOo", '/'}, {"\x1bOX", '='}, {"\x1bOM", '\r'},
};

// xterm's modified keys (also st's, tmux's and PuTTY's in its xterm mode): `_` stands for the
// modifier parameter, 1 + (1 Shift, 2 Alt, 4 Ctrl) from 2 to 8. With Alt the PC gives the Alt
// code, else with Ctrl the Ctrl code, as its BIOS does.
struct ModifiedRow {
    std::string_view bytes;
    PcKeyCodes key;
};

constexpr ModifiedRow ModifiedSequences[] = {
    {"\x1b[1;_A", Up},
    {"\x1b[1;_B", Down},
    {"\x1b[1;_C", Right},
    {"\x1b[1;_D", Left},
    {"\x1b[1;_H", Home},
    {"\x1b[1;_F", End},
    {"\x1b[1;_E", Center},
    {"\x1b[2;_~", Ins},
    {"\x1b[3;_~", Del},
    {"\x1b[5;_~", PgUp},
    {"\x1b[6;_~", PgDn},
    // F1 to F4. CSI 1 ; m R (Ctrl+F3 and the like) has the shape of a cursor position report of
    // row 1: Fairlow never asks for one, so the bytes are the key.
    {"\x1b[1;_P", F1},
    {"\x1b[1;_Q", F2},
    {"\x1b[1;_R", F3},
    {"\x1b[1;_S", F4},
    {"\x1bO_P", F1},
    {"\x1bO_Q", F2},
    {"\x1bO_R", F3},
    {"\x1bO_S", F4},  // older
    {"\x1b[15;_~", F5},
    {"\x1b[17;_~", F6},
    {"\x1b[18;_~", F7},
    {"\x1b[19;_~", F8},
    {"\x1b[20;_~", F9},
    {"\x1b[21;_~", F10},
    {"\x1b[23;_~", F11},
    {"\x1b[24;_~", F12},
};

// terminfo's names for the keys (terminfo(5)), and the PC key each stands for.
struct NamedRow {
    const char* name;
    std::uint8_t scanCode;
};

constexpr NamedRow NamedCapabilities[] = {
    {"kcuu1", 72},
    {"kcud1", 80},
    {"kcub1", 75},
    {"kcuf1", 77},
    {"khome", 71},
    {"kend", 79},
    {"kpp", 73},
    {"knp", 81},
    {"kich1", 82},
    {"kdch1", 83},
    {"kcbt", 15},
    // The keypad's own strings and the names some terminals give Home and End.
    {"ka1", 71},
    {"ka3", 73},
    {"kb2", 76},
    {"kbeg", 76},
    {"kc1", 79},
    {"kc3", 81},
    {"kfnd", 71},
    {"kslt", 79},
    // The shifted keys (Shift changes none of their PC codes).
    {"kri", 72},
    {"kind", 80},
    {"kLFT", 75},
    {"kRIT", 77},
    {"kHOM", 71},
    {"kEND", 79},
    {"kPRV", 73},
    {"kNXT", 81},
    {"kIC", 82},
    {"kDC", 83},
};

// The extended names xterm's entry gives its modified keys: the name, then xterm's modifier
// (kUP5 is Ctrl+Up).
struct ExtendedNameRow {
    const char* name;
    PcKeyCodes key;
};

constexpr ExtendedNameRow ExtendedNames[] = {
    {"kUP", Up},   {"kDN", Down}, {"kLFT", Left}, {"kRIT", Right}, {"kHOM", Home},
    {"kEND", End}, {"kIC", Ins},  {"kDC", Del},   {"kPRV", PgUp},  {"kNXT", PgDn},
};

// The PC code of a key with xterm's modifier parameter (2 to 8), 0 where the PC has none.
std::uint8_t CodeWithModifier(const PcKeyCodes& key, int modifier) {
    const int bits = modifier - 1;
    if ((bits & 2) != 0)
        return key.alt;
    if ((bits & 4) != 0)
        return key.ctrl;
    return key.shift;
}

// The PC's code for Alt with the key of an extended code (with Shift or Ctrl too), 0 where it
// has none. rxvt, PuTTY and the Linux console send Alt with a key as ESC and the key's sequence.
std::uint8_t AltCodeOf(std::uint8_t code) {
    constexpr PcKeyCodes Keys[] = {Up, Down, Right, Left, Home, End, PgUp, PgDn, Ins, Del, F1,
                                   F2, F3,   F4,    F5,   F6,   F7,  F8,   F9,   F10, F11, F12};
    for (const PcKeyCodes& key : Keys) {
        if (code == key.plain || code == key.shift || code == key.ctrl)
            return key.alt;
    }
    return 0;
}

// kf1 to kf63 as xterm numbers them: twelve keys alone, then with Shift, Ctrl, Ctrl+Shift, Alt
// and Alt+Shift.
std::uint8_t FunctionKeyCode(int number) {
    constexpr int Modifiers[] = {1, 2, 5, 6, 3, 4};
    const PcKeyCodes& key = FunctionKeys[(number - 1) % 12];
    const int modifier = Modifiers[(number - 1) / 12];
    return modifier == 1 ? key.plain : CodeWithModifier(key, modifier);
}

constexpr char Esc = '\x1b';
constexpr char Bel = '\x07';

KeyEvent DecodeNext(KeyDecoder& decoder, std::int64_t nowMs);

// What the front of the pending bytes is.
enum class StepKind {
    NeedMore,     // may begin a longer key: wait for more bytes or the Esc delay
    Drop,         // `length` bytes that are no key: a sequence the terminal entry does not know
    Event,        // `length` bytes that give `event`
    StartString,  // `length` bytes that open a string sequence
};

struct Step {
    StepKind kind = StepKind::NeedMore;
    std::size_t length = 0;
    KeyEvent event;
};

Step KeyStep(std::size_t length, std::string key) {
    return {StepKind::Event, length, {KeyEventKind::Key, std::move(key)}};
}

Step DropStep(std::size_t length) {
    return {StepKind::Drop, length, {}};
}

bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

// The PC scan code of Alt with a letter, a digit or a punctuation key, or 0.
std::uint8_t AltScanCode(char ch) {
    constexpr std::string_view Rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    constexpr std::uint8_t RowStarts[] = {16, 30, 44};
    if (ch >= 'A' && ch <= 'Z')
        ch = static_cast<char>(ch - 'A' + 'a');
    for (int row = 0; row < 3; ++row) {
        const std::size_t at = Rows[row].find(ch);
        if (at != std::string_view::npos)
            return static_cast<std::uint8_t>(RowStarts[row] + at);
    }
    // Alt+1 to Alt+9 are scan codes 120 to 128, Alt+0 is 129.
    if (ch >= '1' && ch <= '9')
        return static_cast<std::uint8_t>(120 + (ch - '1'));
    if (ch == '0')
        return 129;
    // The punctuation keys the PC gives Alt codes for: Alt+- is 130, Alt+= 131, the rest on
    // their row's scan code.
    constexpr std::string_view Punctuation = "-=;'`,./";
    constexpr std::uint8_t PunctuationCodes[] = {130, 131, 39, 40, 41, 51, 52, 53};
    if (const std::size_t at = Punctuation.find(ch); at != std::string_view::npos)
        return PunctuationCodes[at];
    return 0;
}

// ESC followed by these begins a sequence, never Alt with a key.
bool IsIntroducer(char ch) {
    return std::string_view("O[P]X^_").find(ch) != std::string_view::npos;
}

bool OpensString(char ch) {
    return std::string_view("]PX^_").find(ch) != std::string_view::npos;
}

// Passes over the bytes of `low` to `high` from `at`.
std::size_t SkipRange(std::string_view bytes, std::size_t at, unsigned char low,
                      unsigned char high) {
    while (at < bytes.size() && InRange(static_cast<unsigned char>(bytes[at]), low, high))
        ++at;
    return at;
}

// A sequence whose final byte (`finalLow` to 0x7E) is due at `at`. A byte outside that range
// ends it there, unfinished, and is read afresh.
Step FinalByteStep(std::string_view bytes, std::size_t at, bool timedOut, unsigned char finalLow) {
    if (at == bytes.size())
        return timedOut ? DropStep(at) : Step{};
    if (InRange(static_cast<unsigned char>(bytes[at]), finalLow, 0x7E))
        return DropStep(at + 1);
    return DropStep(at);
}

// A control sequence: ESC [ or ESC O, parameter bytes, intermediate bytes (none after SS3), then
// one final byte.
Step ControlSequenceStep(std::string_view bytes, bool timedOut, bool allowIntermediates) {
    std::size_t at = SkipRange(bytes, 2, 0x30, 0x3F);
    if (allowIntermediates)
        at = SkipRange(bytes, at, 0x20, 0x2F);
    return FinalByteStep(bytes, at, timedOut, 0x40);
}

// ESC, intermediate bytes and a final byte (ESC ( B, ESC SP F): nothing a key sends.
Step EscapeSequenceStep(std::string_view bytes, bool timedOut) {
    return FinalByteStep(bytes, SkipRange(bytes, 1, 0x20, 0x2F), timedOut, 0x30);
}

// The front of the bytes when it begins with ESC and no key string of the terminal matches it.
Step EscapeStep(std::string_view bytes, bool timedOut) {
    if (bytes.size() == 1)
        return timedOut ? KeyStep(1, "\x1b") : Step{};
    const char next = bytes[1];
    if (next == '[')
        return ControlSequenceStep(bytes, timedOut, true);
    if (next == 'O')
        return ControlSequenceStep(bytes, timedOut, false);
    if (OpensString(next))
        return {StepKind::StartString, 2, {}};
    if (!IsIntroducer(next)) {
        if (const std::uint8_t scanCode = AltScanCode(next))
            return KeyStep(2, ExtendedKey(scanCode));
    }
    if (InRange(static_cast<unsigned char>(next), 0x20, 0x7E))
        return EscapeSequenceStep(bytes, timedOut);
    // ESC before a control, DEL, another ESC or a byte of typed text: Esc pressed on its own.
    return KeyStep(1, "\x1b");
}

// The longest key string that the bytes begin with; NeedMore while they could still grow into a
// longer one.
// `limit` is the longest a key may be: a key sent after a lone Esc came in one read.
std::optional<Step> KeyStringStep(const KeyTable& table, std::string_view bytes, bool timedOut,
                                  std::size_t limit) {
    const KeyString* match = nullptr;
    bool longerPossible = false;
    for (const KeyString& entry : table) {
        if (entry.bytes.size() > limit)
            continue;
        if (bytes.starts_with(entry.bytes)) {
            if (match == nullptr)
                match = &entry;
        } else if (std::string_view(entry.bytes).starts_with(bytes)) {
            longerPossible = true;
        }
    }
    if (longerPossible && !timedOut)
        return Step{};
    if (match != nullptr)
        return KeyStep(match->bytes.size(), match->key);
    return std::nullopt;
}

// The length of the UTF-8 character that begins with `lead`, 0 for a byte that begins none.
std::size_t Utf8Length(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if (InRange(lead, 0xC2, 0xDF))
        return 2;
    if (InRange(lead, 0xE0, 0xEF))
        return 3;
    if (InRange(lead, 0xF0, 0xF4))
        return 4;
    return 0;
}

// One UTF-8 character; a malformed byte is dropped on its own.
Step Utf8Step(std::string_view bytes, bool timedOut) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const std::size_t length = Utf8Length(lead);
    if (length == 0)
        return DropStep(1);
    char32_t ch = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t at = 1; at < length; ++at) {
        if (at == bytes.size())
            return timedOut ? DropStep(at) : Step{};
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if ((byte & 0xC0) != 0x80)
            return DropStep(at);
        ch = (ch << 6) | (byte & 0x3F);
    }
    return {StepKind::Event, length, KeyForTypedCharacter(ch)};
}

Step TypedTextStep(const CodeSet& codeSet, std::string_view bytes, bool timedOut) {
    if (codeSet.utf8)
        return Utf8Step(bytes, timedOut);
    const auto byte = static_cast<unsigned char>(bytes[0]);
    const char32_t ch = codeSet.characters[byte];
    // A C1 control or a NUL is no key; a byte of text the code set has no character for (UTF-8
    // typed under an ASCII locale) rings the bell, as a letter code page 437 lacks does.
    if (ch == 0 && byte >= 0xA0)
        return {StepKind::Event, 1, {KeyEventKind::Bell, ""}};
    if (ch == 0)
        return DropStep(1);
    return {StepKind::Event, 1, KeyForTypedCharacter(ch)};
}

bool IsPrivateMarker(char ch) {
    return ch == '?' || ch == '>' || ch == '=';
}

bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

// A cursor position report, ESC [ row ; column R, at the front of the bytes: Drop when whole,
// NeedMore while it may still become one, nullopt when it is none.
std::optional<Step> PositionReportStep(std::string_view bytes, bool timedOut) {
    std::size_t at = 2;
    for (int number = 0; number < 2; ++number) {
        const std::size_t digits = at;
        while (at < bytes.size() && IsDigit(bytes[at]))
            ++at;
        if (at == bytes.size())
            return timedOut ? std::nullopt : std::optional<Step>(Step{});
        if (at == digits || bytes[at] != (number == 0 ? ';' : 'R'))
            return std::nullopt;
        ++at;
    }
    return DropStep(at);
}

// Esc was the last byte of its read, so a person pressed it: what a later read brought joins it
// only as a key string (tried before) or plainly a terminal's reply, which no one types: a CSI
// with a private marker (device attributes, mode reports), a cursor position report, an OSC or
// DCS whose next byte is a digit or a marker (colours, capabilities, the version). Anything else
// is the Esc key, then what was typed after it.
Step EscapeAloneStep(std::string_view bytes, bool timedOut) {
    const Step alone = KeyStep(1, "\x1b");
    const char next = bytes[1];
    if (next != '[' && next != ']' && next != 'P')
        return alone;
    if (bytes.size() == 2)
        return timedOut ? alone : Step{};
    const char third = bytes[2];
    if (next == '[' && IsPrivateMarker(third))
        return ControlSequenceStep(bytes, timedOut, true);
    if (next == '[')
        return PositionReportStep(bytes, timedOut).value_or(alone);
    if (IsDigit(third) || IsPrivateMarker(third))
        return {StepKind::StartString, 2, {}};
    return alone;
}

// ESC and a whole key string after it in the same read: Alt with that key, where the PC has an
// Alt code for it.
std::optional<Step> AltPrefixStep(const KeyTable& table, std::string_view bytes, bool timedOut,
                                  const std::vector<std::size_t>& reads) {
    if (bytes.size() < 2 || bytes[0] != Esc || bytes[1] != Esc)
        return std::nullopt;
    const std::size_t limit = reads.empty() ? std::string_view::npos : reads[0] - 1;
    const std::optional<Step> key = KeyStringStep(table, bytes.substr(1), timedOut, limit);
    if (!key || key->kind == StepKind::NeedMore)
        return key;
    const std::string& text = key->event.key;
    const std::uint8_t alt = text.size() == 2 && text[0] == '\0' ? AltCodeOf(text[1]) : 0;
    if (alt == 0)
        return std::nullopt;
    return KeyStep(1 + key->length, ExtendedKey(alt));
}

Step FrontStep(const KeyDecoder& decoder, bool timedOut) {
    const std::string_view bytes = decoder.pending;
    const std::vector<std::size_t>& reads = decoder.readStarts;
    const bool escapeAlone = bytes[0] == Esc && !reads.empty() && reads[0] == 1;
    const std::size_t limit = escapeAlone && reads.size() > 1 ? reads[1] : std::string_view::npos;
    if (auto step = KeyStringStep(decoder.table, bytes, timedOut, limit))
        return *step;
    if (escapeAlone)
        return EscapeAloneStep(bytes, timedOut);
    if (auto step = AltPrefixStep(decoder.table, bytes, timedOut, reads))
        return *step;
    if (bytes[0] == Esc)
        return EscapeStep(bytes, timedOut);
    return TypedTextStep(decoder.codeSet, bytes, timedOut);
}

// Takes the first `length` pending bytes away, and the read starts among them.
void DropPending(KeyDecoder& decoder, std::size_t length) {
    decoder.pending.erase(0, length);
    std::vector<std::size_t>& starts = decoder.readStarts;
    starts.erase(starts.begin(), std::upper_bound(starts.begin(), starts.end(), length));
    for (std::size_t& start : starts)
        start -= length;
}

// Passes over the string sequence being read, up to its ST (ESC \) or BEL. An ESC followed by
// anything else ends it too and begins the next sequence, as on a terminal.
void PassOverString(KeyDecoder& decoder, std::int64_t nowMs) {
    std::size_t at = 0;
    const std::string& bytes = decoder.pending;
    while (decoder.inString && at < bytes.size()) {
        if (bytes[at] == Bel) {
            ++at;
            decoder.inString = false;
        } else if (bytes[at] == Esc) {
            if (at + 1 == bytes.size())
                break;  // ST may be split across two reads
            if (bytes[at + 1] == '\\')
                at += 2;
            decoder.inString = false;
        } else {
            ++at;
            if (++decoder.stringBytes > StringSequenceMaxBytes)
                decoder.inString = false;
        }
    }
    DropPending(decoder, at);
    // Given up: what comes after is read as keys again.
    if (decoder.inString && nowMs - decoder.stringStartMs >= StringSequenceMaxMs)
        decoder.inString = false;
}

}  // namespace

KeyEvent KeyForTypedCharacter(char32_t ch) {
    if (ch == U'\r' || ch == U'\n')
        return {KeyEventKind::Key, "\r"};
    if (ch == 8 || ch == 127)
        return {KeyEventKind::Key, "\b"};
    // A lone character 0 would read as the first half of an extended key; the C1 controls and the
    // combining accents (typed after their letter, which stands plain) are no keys.
    if (ch == 0 || (ch >= 0x80 && ch < 0xA0) || (ch >= 0x300 && ch < 0x370))
        return {};
    if (ch < 32)
        return {KeyEventKind::Key, std::string(1, static_cast<char>(ch))};
    if (const auto byte = Cp437LetterFor(ch))
        return {KeyEventKind::Key, std::string(1, static_cast<char>(*byte)),
                Cp437ByteFor(ch) != byte};
    return {KeyEventKind::Bell, ""};
}

std::vector<KeyCapability> KeyCapabilities() {
    std::vector<KeyCapability> capabilities;
    for (const NamedRow& row : NamedCapabilities)
        capabilities.push_back({row.name, ExtendedKey(row.scanCode)});
    for (const ExtendedNameRow& row : ExtendedNames) {
        for (int modifier = 3; modifier <= 7; ++modifier) {
            if (const std::uint8_t code = CodeWithModifier(row.key, modifier))
                capabilities.push_back({row.name + std::to_string(modifier), ExtendedKey(code)});
        }
    }
    for (int number = 1; number <= 63; ++number) {
        capabilities.push_back(
            {"kf" + std::to_string(number), ExtendedKey(FunctionKeyCode(number)), number > 12});
    }
    capabilities.push_back({"kent", "\r"});
    capabilities.push_back({"kbs", "\b"});
    return capabilities;
}

std::vector<KeyString> CommonKeySequences() {
    std::vector<KeyString> sequences;
    for (const SequenceRow& row : CommonSequences)
        sequences.push_back({std::string(row.bytes), ExtendedKey(row.scanCode)});
    for (const KeypadRow& row : KeypadCharacters)
        sequences.push_back({std::string(row.bytes), std::string(1, row.typed)});
    for (const ModifiedRow& row : ModifiedSequences) {
        for (int modifier = 2; modifier <= 8; ++modifier) {
            const std::uint8_t code = CodeWithModifier(row.key, modifier);
            if (code == 0)
                continue;
            std::string bytes(row.bytes);
            bytes[bytes.find('_')] = static_cast<char>('0' + modifier);
            sequences.push_back({bytes, ExtendedKey(code)});
        }
    }
    return sequences;
}

KeyTable KeyTableFromEntry(std::vector<KeyString> named, const std::vector<KeyString>& numbered) {
    std::vector<KeyString> strings = std::move(named);
    for (KeyString& common : CommonKeySequences())
        strings.push_back(std::move(common));
    strings.insert(strings.end(), numbered.begin(), numbered.end());
    return SortedKeyTable(std::move(strings));
}

KeyTable SortedKeyTable(std::vector<KeyString> strings) {
    std::set<std::string> given;
    for (const KeyString& entry : strings)
        given.insert(entry.bytes);
    KeyTable table;
    std::set<std::string> taken;
    const auto take = [&](const std::string& bytes, const std::string& key) {
        if (taken.insert(bytes).second)
            table.push_back({bytes, key});
    };
    for (const KeyString& entry : strings) {
        if (entry.bytes.size() < 2)
            continue;
        take(entry.bytes, entry.key);
        const std::string& bytes = entry.bytes;
        // The cursor-key mode changes only the cursor keys and Home and End (and xterm's
        // keypad 5).
        if (bytes.size() == 3 && bytes[0] == Esc && (bytes[1] == 'O' || bytes[1] == '[') &&
            std::string_view("ABCDEFH").find(bytes[2]) != std::string_view::npos) {
            std::string twin = bytes;
            twin[1] = bytes[1] == 'O' ? '[' : 'O';
            if (given.count(twin) == 0)
                take(twin, entry.key);
        }
    }
    std::stable_sort(table.begin(), table.end(), [](const KeyString& a, const KeyString& b) {
        return a.bytes.size() > b.bytes.size();
    });
    return table;
}

KeyDecoder MakeKeyDecoder(KeyTable table, const CodeSet& codeSet) {
    KeyDecoder decoder;
    decoder.table = std::move(table);
    decoder.codeSet = codeSet;
    return decoder;
}

void FeedKeyBytes(KeyDecoder& decoder, std::string_view bytes, std::int64_t nowMs) {
    if (bytes.empty())
        return;
    // Bytes held past the Esc delay are decided as they stood before these later ones arrived:
    // an Esc read alone is the Esc key even when a letter follows a moment later.
    if (!decoder.pending.empty() && !decoder.inString && nowMs - decoder.lastByteMs >= EscDelayMs) {
        for (KeyEvent event; (event = DecodeNext(decoder, nowMs)).kind != KeyEventKind::None;)
            decoder.decided.push_back(std::move(event));
    }
    // A string sequence not ended in time is given up before these later bytes join it.
    if (decoder.inString && nowMs - decoder.stringStartMs >= StringSequenceMaxMs) {
        decoder.inString = false;
        decoder.pending.clear();
        decoder.readStarts.clear();
    }
    if (!decoder.pending.empty())
        decoder.readStarts.push_back(decoder.pending.size());
    decoder.pending.append(bytes);
    decoder.lastByteMs = nowMs;
}

namespace {

KeyEvent DecodeNext(KeyDecoder& decoder, std::int64_t nowMs) {
    const bool timedOut = nowMs - decoder.lastByteMs >= EscDelayMs;
    for (;;) {
        if (decoder.inString)
            PassOverString(decoder, nowMs);
        if (decoder.inString || decoder.pending.empty())
            return {};
        Step step = FrontStep(decoder, timedOut);
        if (step.kind == StepKind::NeedMore)
            return {};
        DropPending(decoder, step.length);
        if (step.kind == StepKind::StartString) {
            decoder.inString = true;
            decoder.stringBytes = 0;
            decoder.stringStartMs = nowMs;
        } else if (step.kind == StepKind::Event && step.event.kind != KeyEventKind::None) {
            return step.event;
        }
    }
}

}  // namespace

KeyEvent NextKeyEvent(KeyDecoder& decoder, std::int64_t nowMs) {
    if (!decoder.decided.empty()) {
        KeyEvent event = std::move(decoder.decided.front());
        decoder.decided.pop_front();
        return event;
    }
    return DecodeNext(decoder, nowMs);
}

int KeyDecoderWaitMs(const KeyDecoder& decoder, std::int64_t nowMs) {
    std::int64_t until = -1;
    if (!decoder.decided.empty()) {
        until = nowMs;
    } else if (decoder.inString) {
        until = decoder.stringStartMs + StringSequenceMaxMs;
    } else if (!decoder.pending.empty()) {
        until = decoder.lastByteMs + EscDelayMs;
    }
    if (until < 0)
        return -1;
    return static_cast<int>(std::max<std::int64_t>(0, until - nowMs));
}
