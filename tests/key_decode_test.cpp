// Keys as the screens receive them. First the decoder alone, fed byte strings as a terminal
// sends them (split across reads as they may be), against the real terminfo entries; then the
// live terminal layer on a pseudo-terminal, reading what the test writes into its master side.
#include "term/key_decode.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "shell/signals.h"
#include "term/code_set.h"
#include "term/terminal.h"
#include "ui/screen.h"

namespace {

// Shows a key text with its control and upper-half bytes spelled out, for failure messages.
std::string Visible(const std::string& key) {
    std::string shown;
    // The unsigned type matters for bytes above 0x7F: 0x82 must index the digit string with 8 and
    // 2, where a signed char would give a negative index. Up on a terminal, ESC [ A, is shown as
    // \x1b[A.
    for (const unsigned char byte : key) {
        if (byte >= 32 && byte < 127) {
            shown += static_cast<char>(byte);
        } else {
            shown += "\\x" + std::string(1, "0123456789abcdef"[byte >> 4]) +
                     std::string(1, "0123456789abcdef"[byte & 15]);
        }
    }
    // The quotes make an empty key visible and keep a shown key apart from the bell marker, which
    // has none.
    return "\"" + shown + "\"";
}

// Marks a bell event in lists of expected keys. Both Shown functions leave it unquoted, so it
// cannot be confused with a key that went through Visible.
const std::string Bell = "<bell>";
const std::string Esc = "\x1b";

// Gives a decoded event the same form the other overload gives an expected key, so the two sides
// compare as plain strings. A None event is not told apart here; it would show as its quoted key
// text, so loops that may meet one test the kind first.
std::string Shown(const KeyEvent& event) {
    return event.kind == KeyEventKind::Bell ? Bell : Visible(event.key);
}

// The expected side of a comparison. The bell marker passes through as it is and other entries are
// spelled out by Visible.
std::vector<std::string> Shown(const std::vector<std::string>& keys) {
    std::vector<std::string> shown;
    for (const auto& key : keys)
        shown.push_back(key == Bell ? Bell : Visible(key));
    return shown;
}

// One character handed to the mapping with its expected outcome: a key, the bell, or nothing. The
// reason is printed when the row fails.
struct TypedCase {
    char32_t typed;
    std::string key;  // Bell for the bell, "" for no key at all
    const char* why;
};

// Calls the character mapping directly, without a decoder, so neither timing nor the terminal's
// code set plays a part. The result has to be a byte of code page 437, a plain letter in place of
// an accented one, a bell, or no event.
TEST(KeyDecode, TypedCharactersBecomePcKeys) {
    // The order of preference shows in the accents: U+00E9 has its own byte, 0x82; U+0151 lacks
    // one and takes the related umlaut, 0x94; U+00C0 has neither and becomes a plain A. Symbols
    // without a letter ring the bell, while NUL, C1 controls and combining marks are passed over
    // silently.
    const std::vector<TypedCase> cases = {
        {U'\r', "\r", "Enter as CR"},
        {U'\n', "\r", "Enter as LF"},
        {8, "\b", "Backspace as BS"},
        {127, "\b", "Backspace as DEL"},
        {27, "\x1b", "Esc"},
        {U'a', "a", "a letter keeps its case"},
        {U'7', "7", "a digit"},
        {U' ', " ", "the space bar"},
        {1, "\x01", "Ctrl-A stays a control key"},
        {U'\u00E9', "\x82", "e acute is byte 130"},
        {U'\u00FC', "\x81", "u umlaut is byte 129"},
        {U'\u00D1', "\xa5", "N tilde is byte 165"},
        {U'\u00BD', "\xab", "one half is byte 171"},
        {U'\u00A0', "\xff", "no-break space is byte 255"},
        {U'\u00D8', "O", "O stroke as its plain letter"},
        {U'\u00F8', "o", "o stroke as its plain letter"},
        {U'\u0142', "l", "l stroke as its plain letter"},
        {U'\u015A', "S", "S acute as its plain letter"},
        {U'\u0151', "\x94", "o double acute as the o umlaut code page 437 has"},
        {U'\u0170', "\x9a", "U double acute as the U umlaut"},
        {U'\u00C0', "A", "A grave, which code page 437 lacks in upper case"},
        {U'\u0219', "s", "Romanian s comma"},
        {0, "", "a lone NUL would read as half an extended key"},
        {U'\u0085', "", "a C1 control is no key"},
        {U'\u0308', "", "a combining diaeresis after its letter"},
        {U'\u266A', Bell, "the note glyph of byte 13 must not act as Enter"},
        {U'\u263A', Bell, "the face glyph of byte 1"},
        {U'\u2302', Bell, "the house glyph of byte 127 must not act as Backspace"},
        {U'\u20AC', Bell, "the euro sign is not in code page 437"},
        {U'\u00DE', Bell, "thorn has no plain letter"},
        {U'\U0001F600', Bell, "an emoji"},
    };
    for (const auto& c : cases) {
        const KeyEvent event = KeyForTypedCharacter(c.typed);
        const std::string expected = c.key.empty() ? Visible("") : Shown({c.key})[0];
        // No event and an expected empty key are both written as the quoted empty text, so the
        // silent rows can share one comparison with the others.
        EXPECT_EQ(event.kind == KeyEventKind::None ? Visible("") : Shown(event), expected) << c.why;
    }
}

// One read of the terminal: its bytes, and when it came (milliseconds).
struct Read {
    // A time on the test's own scale, handed to the decoder as the current time. Decode reads no
    // clock, so cases about delays run without sleeping.
    int atMs;
    std::string bytes;
};

// Reads a few milliseconds apart, well within the Esc delay.
std::vector<Read> Reads(std::initializer_list<std::string> chunks) {
    std::vector<Read> reads;
    // Three chunks arrive at 1000, 1005 and 1010 ms. The start is arbitrary, because the decoder
    // is given only these times.
    int at = 1000;
    for (const auto& chunk : chunks) {
        reads.push_back({at, chunk});
        at += 5;
    }
    return reads;
}

// Feeds the reads as the terminal layer does, taking every key after each read, then once more
// long after the last one, when every held byte must have been decided.
std::vector<std::string> Decode(KeyDecoder decoder, const std::vector<Read>& reads) {
    // The decoder came in by value, so feeding it changes a copy. A caller can therefore run many
    // cases from one decoder without bytes held by one case leaking into the next.
    std::vector<std::string> keys;
    const auto take = [&](std::int64_t nowMs) {
        // Keeps asking until nothing more is ready, because one read can hold several keys: ESC [
        // 2 ~ ESC [ 3 ~ gives Ins and Del at the same moment.
        for (KeyEvent event; (event = NextKeyEvent(decoder, nowMs)).kind != KeyEventKind::None;)
            keys.push_back(Shown(event));
    };
    std::int64_t last = 0;
    for (const Read& read : reads) {
        // Feeding comes before taking, both at the time of the read. A lone ESC is thus still
        // undecided at this point and stays held for the next read or for the final call.
        FeedKeyBytes(decoder, read.bytes, read.atMs);
        take(read.atMs);
        last = read.atMs;
    }
    // After a last read at 1010 ms this asks at 11010 ms. That is where a lone ESC comes out as
    // the Esc key and where an unfinished sequence is dropped.
    take(last + 10000);
    return keys;
}

// The reads go in one by one, and the decoder must give exactly these keys in this order. An empty
// list means that the bytes are swallowed, and the bell marker may stand among the keys.
struct DecodeCase {
    std::vector<Read> reads;
    std::vector<std::string> keys;
    const char* what;
};

// The decoder stays constant and Decode copies it, so the order of the cases does not affect their
// results.
void ExpectDecoded(const KeyDecoder& decoder, const std::vector<DecodeCase>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(Decode(decoder, c.reads), Shown(c.keys)) << c.what;
    }
}

KeyDecoder DecoderFor(const char* termType, const CodeSet& codeSet = Utf8CodeSet()) {
    // The table comes from the terminfo entry installed on the machine that runs the tests, so a
    // machine without the entry is reported by name.
    KeyTable table = KeyTableForTerminalType(termType);
    // An EXPECT is used because an ASSERT returns without a value and cannot be used in a function
    // that returns one. The decoder is still built, and the cases that follow run with an empty
    // table.
    EXPECT_FALSE(table.empty()) << "no terminfo entry for " << termType;
    // The table is moved into the call and must not be read after this line.
    return MakeKeyDecoder(std::move(table), codeSet);
}

// Alt with a letter is an extended key like the others, so this only makes the lists below easier
// to read: Alt(45) is Alt+x.
std::string Alt(std::uint8_t scanCode) {
    return ExtendedKey(scanCode);
}

TEST(KeyDecode, XtermKeysRepliesAndUnknownSequences) {
    // The string is one byte over the size limit even without its two-byte opening. It arrives in
    // a single read with the next key 5 ms later, so it is the size, not the age, that makes the
    // decoder give it up.
    const std::string longString = "\x1b]" + std::string(StringSequenceMaxBytes + 1, 'x');
    // A reply or unknown sequence must vanish whole, since a tail left behind would act as typed
    // keys; hence the plain letter after many of them. Splits fall after the ESC, inside the
    // sequence and inside the ST that ends a string. Some literals are cut in two because a hex
    // escape takes in every hex digit that follows, so "\x1b" and "b" cannot be written together.
    // The NUL row passes its length because a C string would end at the NUL.
    ExpectDecoded(
        DecoderFor("xterm-256color"),
        {
            {Reads({"\x1b[5~"}), {ExtendedKey(73)}, "PgUp"},
            {Reads({"\x1b[6~"}), {ExtendedKey(81)}, "PgDn"},
            {Reads({"\x1bOA", "\x1bOB", "\x1bOD", "\x1bOC"}),
             {ExtendedKey(72), ExtendedKey(80), ExtendedKey(75), ExtendedKey(77)},
             "the arrows"},
            {Reads({"\x1b[A"}), {ExtendedKey(72)}, "Up in the normal cursor-key mode"},
            {Reads({"\x1bOH", "\x1bOF"}), {ExtendedKey(71), ExtendedKey(79)}, "Home and End"},
            {Reads({"\x1b[2~\x1b[3~"}), {ExtendedKey(82), ExtendedKey(83)}, "Ins, Del in one read"},
            {Reads({"\x1bOP", "\x1b[21~", "\x1b[23~", "\x1b[24~"}),
             {ExtendedKey(59), ExtendedKey(68), ExtendedKey(133), ExtendedKey(134)},
             "F1 F10 F11 F12"},
            {Reads({"\x1b[", "5~"}), {ExtendedKey(73)}, "PgUp split after the CSI"},
            {Reads({"\x1b", "[6~"}), {ExtendedKey(81)}, "PgDn split after the Esc"},
            {Reads({"\x1bO", "B"}), {ExtendedKey(80)}, "Down split after the SS3"},
            {Reads({"\x1b[?64;1;2;6;9;15;18;21;22c"}), {}, "device attributes reply"},
            {Reads({"\x1b[?64;1;2;6;", "9;15;18;21;22c", "a"}), {"a"}, "a split reply, then a key"},
            {Reads({"\x1b[12;40R"}), {}, "cursor position report"},
            {Reads({"\x1b[?1036;1$y", "\x1b[3$"}),
             {ExtendedKey(83)},
             "a mode report, rxvt's Shift+Del"},
            {Reads({"\x1b[I", "\x1b[O"}), {}, "focus in and out"},
            {Reads({"\x1b[99~"}), {}, "a sequence the entry does not know"},
            {Reads({"\x1b[1;5A", "\x1b[5;3~"}),
             {ExtendedKey(141), ExtendedKey(153)},
             "Ctrl+Up, Alt+PgUp"},
            {Reads({"\x1b[>0;276;0c", "q"}), {"q"}, "secondary attributes, then a key"},
            {Reads({"\x1b]11;rgb:0000/0000/0000\x1b\\", "q"}), {"q"}, "OSC ended by ST"},
            {Reads({"\x1b]11;rgb:0000/", "0000/0000\x07", "q"}), {"q"}, "OSC ended by BEL, split"},
            {Reads({"\x1b]11;rgb:0000/0000/0000\x1b", "\\q"}), {"q"}, "ST split across reads"},
            {Reads({"\x1bP1+r696e64=5c45\x1b\\"}), {}, "DCS reply"},
            {Reads({"\x1b_Gi=1;OK\x1b\\", "\x1b^pm\x1b\\", "\x1bXsos\x1b\\"}), {}, "APC, PM, SOS"},
            {{{0, "\x1b]0;never ended"}, {1500, "z"}}, {"z"}, "a string given up after a second"},
            {Reads({longString, "k"}), {"k"}, "a string given up after 64 KiB"},
            {Reads({"\x1bx"}), {Alt(45)}, "Alt+x"},
            {Reads({"\x1b"
                    "b",
                    "\x1bq", "\x1bp", "\x1bm",
                    "\x1b"
                    "a"}),
             {Alt(48), Alt(16), Alt(25), Alt(50), Alt(30)},
             "Alt with letters of each row"},
            {Reads({"\x1b"
                    "1",
                    "\x1b"
                    "9",
                    "\x1b"
                    "0"}),
             {Alt(120), Alt(128), Alt(129)},
             "Alt+digits"},
            {Reads({"\x1bQ"}), {Alt(16)}, "Alt+Shift+q"},
            {Reads({"\x1bO"}), {}, "ESC O is never Alt+O"},
            {Reads({"\x1b"}), {Esc}, "a lone Esc after the Esc delay"},
            {{{0, "\x1b"}, {300, "x"}}, {Esc, "x"}, "Esc, then x after the delay"},
            {Reads({"\x1b\x1b"}), {Esc, Esc}, "Esc twice"},
            {Reads({"\x1b\r"}), {Esc, "\r"}, "Esc, then Enter"},
            {Reads({"\x1b(B", "\x1b=",
                    "\x1b"
                    "7"}),
             {Alt(131), Alt(126)},
             "a charset sequence is no key; Alt+= and Alt+7 are"},
            {Reads({"\r", "\n", "\x7f", "\x08", "\t", "\x01"}),
             {"\r", "\r", "\b", "\b", "\t", "\x01"},
             "control keys"},
            {Reads({std::string("a\0b", 3)}), {"a", "b"}, "a NUL between keys"},
        });
}

TEST(KeyDecode, TypedTextInUtf8) {
    // A lead byte has to be held until its continuation comes: 0xC3 in one read and 0xA9 in the
    // next give the single key 0x82. A malformed byte costs only itself, so the "b" behind 0xFF or
    // behind an unfinished 0xC3 still arrives. In the decomposed umlaut the "o" has already gone
    // out when the combining mark comes, and the mark adds nothing.
    ExpectDecoded(DecoderFor("xterm-256color"),
                  {
                      {Reads({"abc"}), {"a", "b", "c"}, "letters"},
                      {Reads({"\xc3\xa9"}), {"\x82"}, "e acute"},
                      {Reads({"\xc3", "\xa9"}), {"\x82"}, "e acute split across reads"},
                      {Reads({"S\xc3\xb8ren \xc3\x98"
                              "deg\xc3\xa5rd"}),
                       {"S", "o", "r", "e", "n", " ", "O", "d", "e", "g", "\x86", "r", "d"},
                       "Soren Odegard as code page 437 has it"},
                      {Reads({"\xc5\x82\xc5\x9a\xc5\x91"}),
                       {"l", "S", "\x94"},
                       "l stroke, S acute, o double acute"},
                      {Reads({"o\xcc\x88"}), {"o"}, "a decomposed o umlaut stays a plain o"},
                      {Reads({"\xe2\x82\xac"
                              "b"}),
                       {Bell, "b"},
                       "the euro sign rings the bell"},
                      {Reads({"\xff"
                              "b",
                              "\xc3"
                              "b"}),
                       {"b", "b"},
                       "malformed bytes are no keys"},
                  });
}

// Builds on the ASCII set and fills only 0xA0 to 0xFF. The entries from 0x80 to 0x9F stay as
// AsciiCodeSet leaves them.
CodeSet Latin1() {
    CodeSet codeSet = AsciiCodeSet();
    // In Latin-1 a byte from this range is its own code point, so 0xE9 stands for U+00E9. The
    // counter is an int because an unsigned char could not reach 256 and the loop would not end.
    for (int byte = 0xA0; byte < 256; ++byte)
        codeSet.characters[byte] = static_cast<char32_t>(byte);
    return codeSet;
}

TEST(KeyDecode, TypedTextInLatin1AndAscii) {
    // The code set decides only how typed text is read; ESC sequences work as they do in UTF-8.
    // One byte, 0xE9, is now a whole character. 0x9B is the one-byte form of CSI, but it must not
    // open a sequence here: "5" and "~" after it are typed keys and not PgUp.
    ExpectDecoded(DecoderFor("xterm-256color", Latin1()),
                  {
                      {Reads({"\xe9"}), {"\x82"}, "e acute is one byte"},
                      {Reads({"S\xf8ren"}), {"S", "o", "r", "e", "n"}, "o stroke as o"},
                      {Reads({"\xde"}), {Bell}, "thorn rings the bell"},
                      {Reads({"\x9b"
                              "5~"}),
                       {"5", "~"},
                       "a C1 byte is no key"},
                      {Reads({"\x1b[5~"}), {ExtendedKey(73)}, "the sequences are the same"},
                  });
    // The two bytes of a UTF-8 e acute are not joined under ASCII. They ring the bell twice, once
    // for each byte, and the "q" after them is unaffected.
    ExpectDecoded(
        DecoderFor("xterm-256color", AsciiCodeSet()),
        {
            {Reads({"\xc3\xa9q"}), {Bell, Bell, "q"}, "no byte above 0x7F is a character"},
        });
}

TEST(KeyDecode, LinuxConsoleKeysMatchLongestFirst) {
    // ESC [ [ already has the form of a complete CSI sequence, since [ is a valid final byte. A
    // decoder that stopped there would drop it and leave the A as a typed letter, so the longer
    // entry ESC [ [ A has to win.
    ExpectDecoded(
        DecoderFor("linux"),
        {
            {Reads({"\x1b[[A"}), {ExtendedKey(59)}, "F1 is ESC [ [ A"},
            {Reads({"\x1b[[E"}), {ExtendedKey(63)}, "F5"},
            {Reads({"\x1b[", "[B"}), {ExtendedKey(60)}, "F2 split"},
            {Reads({"\x1b[1~", "\x1b[4~"}), {ExtendedKey(71), ExtendedKey(79)}, "Home and End"},
            {Reads({"\x1b[A"}), {ExtendedKey(72)}, "Up"},
        });
    // The console's F1 is known under any entry, as a common terminal's sequence.
    ExpectDecoded(DecoderFor("xterm-256color"), {{Reads({"\x1b[[A"}), {ExtendedKey(59)}, "F1"}});
}

// A key as one terminal sends it, and the PC scan code it must give.
struct TerminalKeyCase {
    // Used only in the failure message; the decoder is chosen by termType alone.
    const char* terminal;  // the terminal and the TERM it runs under
    // Several terminals can run under one entry. PuTTY's rows use xterm-256color, so under that
    // entry both ESC O P and ESC [ 1 1 ~ have to give F1, code 59.
    const char* termType;
    std::string bytes;
    // The test passes this through ExtendedKey, so it is the code of the extended key and not the
    // whole key text.
    std::uint8_t scanCode;
    const char* key;
};

// Each terminal's own sequences: xterm's from its ctlseqs ("PC-Style Function Keys", with
// metaSendsEscape), rxvt-unicode's from urxvt(7) ("Key Codes"), PuTTY's from its manual (4.4,
// function keys "ESC [n~", the default), the Linux console's from its default keymap (loadkeys),
// screen's and tmux's from their terminfo entries, st's from its entry and config.def.h.
TEST(KeyDecode, EachTerminalsKeysGiveThePcCodes) {
    // In the xterm form the number after the semicolon is the modifier: 2 Shift, 3 Alt, 5 Ctrl, 6
    // Ctrl+Shift, 7 Ctrl+Alt. ESC [ 1 ; 5 A is therefore Ctrl+Up, 141. The rxvt rows carry it in
    // the last character instead: ^ for Ctrl, $ for Shift, @ for both. Combinations without a code
    // of their own fall back to a simpler one: Shift+Up gives Up's 72, Ctrl+Alt+Left gives
    // Alt+Left's 155, and Ctrl+Shift+F3 gives Ctrl+F3's 96.
    const std::vector<TerminalKeyCase> cases = {
        {"xterm", "xterm-256color", "\x1bOA", 72, "Up"},
        {"xterm", "xterm-256color", "\x1b[1;2A", 72, "Shift+Up"},
        {"xterm", "xterm-256color", "\x1b[1;5A", 141, "Ctrl+Up"},
        {"xterm", "xterm-256color", "\x1b[1;5B", 145, "Ctrl+Down"},
        {"xterm", "xterm-256color", "\x1b[1;5D", 115, "Ctrl+Left"},
        {"xterm", "xterm-256color", "\x1b[1;5C", 116, "Ctrl+Right"},
        {"xterm", "xterm-256color", "\x1b[1;3A", 152, "Alt+Up"},
        {"xterm", "xterm-256color", "\x1b[1;7D", 155, "Ctrl+Alt+Left, as Alt+Left"},
        {"xterm", "xterm-256color", "\x1b[1;5H", 119, "Ctrl+Home"},
        {"xterm", "xterm-256color", "\x1b[1;5F", 117, "Ctrl+End"},
        {"xterm", "xterm-256color", "\x1b[5;5~", 132, "Ctrl+PgUp"},
        {"xterm", "xterm-256color", "\x1b[6;5~", 118, "Ctrl+PgDn"},
        {"xterm", "xterm-256color", "\x1b[2;5~", 146, "Ctrl+Ins"},
        {"xterm", "xterm-256color", "\x1b[3;5~", 147, "Ctrl+Del"},
        {"xterm", "xterm-256color", "\x1b[1;3H", 151, "Alt+Home"},
        {"xterm", "xterm-256color", "\x1b[1;3F", 159, "Alt+End"},
        {"xterm", "xterm-256color", "\x1b[5;3~", 153, "Alt+PgUp"},
        {"xterm", "xterm-256color", "\x1b[6;3~", 161, "Alt+PgDn"},
        {"xterm", "xterm-256color", "\x1b[2;3~", 162, "Alt+Ins"},
        {"xterm", "xterm-256color", "\x1b[3;3~", 163, "Alt+Del"},
        {"xterm", "xterm-256color", "\x1b[Z", 15, "Shift+Tab"},
        {"xterm", "xterm-256color", "\x1bOP", 59, "F1"},
        {"xterm", "xterm-256color", "\x1b[1;2P", 84, "Shift+F1"},
        {"xterm", "xterm-256color", "\x1b[1;5P", 94, "Ctrl+F1"},
        {"xterm", "xterm-256color", "\x1b[1;3P", 104, "Alt+F1"},
        {"xterm", "xterm-256color", "\x1b[1;5R", 96, "Ctrl+F3, a report's shape"},
        {"xterm", "xterm-256color", "\x1b[1;6R", 96, "Ctrl+Shift+F3, as Ctrl+F3"},
        {"xterm", "xterm-256color", "\x1bO2Q", 85, "Shift+F2, the older form"},
        {"xterm", "xterm-256color", "\x1b[15;2~", 88, "Shift+F5"},
        {"xterm", "xterm-256color", "\x1b[21;5~", 103, "Ctrl+F10"},
        {"xterm", "xterm-256color", "\x1b[21;3~", 113, "Alt+F10"},
        {"xterm", "xterm-256color", "\x1b[23~", 133, "F11"},
        {"xterm", "xterm-256color", "\x1b[24~", 134, "F12"},
        {"xterm", "xterm-256color", "\x1b[23;2~", 135, "Shift+F11"},
        {"xterm", "xterm-256color", "\x1b[24;2~", 136, "Shift+F12"},
        {"xterm", "xterm-256color", "\x1b[23;5~", 137, "Ctrl+F11"},
        {"xterm", "xterm-256color", "\x1b[24;5~", 138, "Ctrl+F12"},
        {"xterm", "xterm-256color", "\x1b[23;3~", 139, "Alt+F11"},
        {"xterm", "xterm-256color", "\x1b[24;3~", 140, "Alt+F12"},
        {"xterm", "xterm-256color", "\x1bOE", 76, "keypad 5"},
        {"xterm", "xterm-256color", "\x1bx", 45, "Alt+x"},
        {"xterm", "xterm-256color", "\x1b-", 130, "Alt+-"},
        {"rxvt-unicode", "rxvt-unicode-256color", "\x1b[A", 72, "Up"},
        {"rxvt-unicode", "rxvt-unicode-256color", "\x1b[a", 72, "Shift+Up"},
        {"rxvt-unicode", "rxvt-unicode-256color", "\x1bOa", 141, "Ctrl+Up"},
        {"rxvt-unicode", "rxvt-unicode-256color", "\x1bOb", 145, "Ctrl+Down"},
        {"rxvt-unicode", "rxvt-unicode-256color", "\x1bOd", 115, "Ctrl+Left"},
        {"rxvt-unicode", "rxvt-unicode-256color", "\x1bOc", 116, "Ctrl+Right"},
        {"rxvt-unicode", "rxvt-unicode-256color", "\x1b[7~", 71, "Home"},
        {"rxvt-unicode", "rxvt-unicode-256color", "\x1b[8~", 79, "End"},
        {"rxvt-unicode", "rxvt-unicode-256color", "\x1b[7^", 119, "Ctrl+Home"},
        {"rxvt-unicode", "rxvt-unicode-256color", "\x1b[8^", 117, "Ctrl+End"},
        {"rxvt-unicode", "rxvt-unicode-256color", "\x1b[5^", 132, "Ctrl+PgUp"},
        {"rxvt-unicode", "rxvt-unicode-256color", "\x1b[6^", 118, "Ctrl+PgDn"},
        {"rxvt-unicode", "rxvt-unicode-256color", "\x1b[2^", 146, "Ctrl+Ins"},
        {"rxvt-unicode", "rxvt-unicode-256color", "\x1b[3^", 147, "Ctrl+Del"},
        {"rxvt-unicode", "rxvt-unicode-256color", "\x1b[3$", 83, "Shift+Del"},
        {"rxvt-unicode", "rxvt-unicode-256color", "\x1b[3@", 147, "Ctrl+Shift+Del"},
        {"rxvt-unicode", "rxvt-unicode-256color", "\x1b[11~", 59, "F1"},
        {"rxvt-unicode", "rxvt-unicode-256color", "\x1b[25~", 86, "Shift+F3"},
        {"rxvt-unicode", "rxvt-unicode-256color", "\x1b[11^", 94, "Ctrl+F1"},
        {"rxvt-unicode", "rxvt-unicode-256color", "\x1b[24^", 138, "Ctrl+F12"},
        {"rxvt-unicode", "rxvt-unicode-256color", "\x1b[23$", 135, "Shift+F11"},
        {"rxvt-unicode", "rxvt-unicode-256color", "\x1b[Z", 15, "Shift+Tab"},
        {"rxvt-unicode", "rxvt-unicode-256color", "\x1bx", 45, "Alt+x"},
        {"PuTTY", "xterm-256color", "\x1b[1~", 71, "Home"},
        {"PuTTY", "xterm-256color", "\x1b[4~", 79, "End"},
        {"PuTTY", "xterm-256color", "\x1b[11~", 59, "F1"},
        {"PuTTY", "xterm-256color", "\x1b[12~", 60, "F2"},
        {"PuTTY", "xterm-256color", "\x1b[13~", 61, "F3"},
        {"PuTTY", "xterm-256color", "\x1b[14~", 62, "F4"},
        {"PuTTY", "xterm-256color", "\x1b[25~", 86, "Shift+F3"},
        {"PuTTY", "xterm-256color", "\x1b[Z", 15, "Shift+Tab"},
        {"PuTTY", "xterm-256color", "\x1bx", 45, "Alt+x"},
        {"Linux console", "linux", "\x1b[[A", 59, "F1"},
        {"Linux console", "linux", "\x1b[[E", 63, "F5"},
        {"Linux console", "linux", "\x1b[17~", 64, "F6"},
        {"Linux console", "linux", "\x1b[23~", 133, "F11 (and Shift+F1)"},
        {"Linux console", "linux", "\x1b[25~", 86, "Shift+F3"},
        {"Linux console", "linux", "\x1b[34~", 93, "Shift+F10"},
        {"Linux console", "linux", "\x1b[1~", 71, "Home"},
        {"Linux console", "linux", "\x1b[4~", 79, "End"},
        {"Linux console", "linux", "\x1b\t", 15, "Shift+Tab"},
        {"Linux console", "linux", "\x1b[G", 76, "keypad 5"},
        {"Linux console", "linux", "\x1bx", 45, "Alt+x"},
        {"screen", "screen-256color", "\x1bOA", 72, "Up"},
        {"screen", "screen-256color", "\x1bOP", 59, "F1"},
        {"screen", "screen-256color", "\x1b[24~", 134, "F12"},
        {"screen", "screen-256color", "\x1b[1~", 71, "Home"},
        {"screen", "screen-256color", "\x1b[4~", 79, "End"},
        {"screen", "screen-256color", "\x1b[Z", 15, "Shift+Tab"},
        {"tmux", "tmux-256color", "\x1b[1;5A", 141, "Ctrl+Up"},
        {"tmux", "tmux-256color", "\x1b[1;3D", 155, "Alt+Left"},
        {"tmux", "tmux-256color", "\x1b[1;5P", 94, "Ctrl+F1"},
        {"tmux", "tmux-256color", "\x1b[15;2~", 88, "Shift+F5"},
        {"tmux", "tmux-256color", "\x1b[1~", 71, "Home"},
        {"tmux", "tmux-256color", "\x1b[Z", 15, "Shift+Tab"},
        {"st", "st-256color", "\x1b[1~", 71, "Home"},
        {"st", "st-256color", "\x1b[4~", 79, "End"},
        {"st", "st-256color", "\x1b[1;5C", 116, "Ctrl+Right"},
        {"st", "st-256color", "\x1b[Z", 15, "Shift+Tab"},
    };
    for (const auto& c : cases) {
        // The decoder is built anew for each row because the entry changes with it. Comparing
        // whole lists means that one key and nothing else may come out, so a sequence matched only
        // in part fails too.
        EXPECT_EQ(Decode(DecoderFor(c.termType), Reads({c.bytes})),
                  Shown({ExtendedKey(c.scanCode)}))
            << c.terminal << " (TERM=" << c.termType << "): " << c.key << " " << Visible(c.bytes);
    }
}

// The same bytes can mean different keys on different terminals, so a table has an order of
// precedence: the named strings of the entry, then the sequences common among terminals, then the
// entry's numbered strings.
TEST(KeyDecode, TheEntryOfTermDecidesBytesTwoTerminalsUseForDifferentKeys) {
    // vt100's keypad sends SS3 t to y, which its entry names F5 to F10.
    ExpectDecoded(
        DecoderFor("vt100"),
        {{Reads({"\x1bOt", "\x1bOx"}), {ExtendedKey(63), ExtendedKey(68)}, "vt100's F5 and F10"}});
    // The console's kf13 is the VT220's F13 (Shift+F3), not xterm's Shift+F1.
    ExpectDecoded(DecoderFor("linux"),
                  {{Reads({"\x1b[25~"}), {ExtendedKey(86)}, "linux Shift+F3"}});
    // Named strings win over the common sequences, the common ones over numbered strings.
    const KeyDecoder decoder = MakeKeyDecoder(
        KeyTableFromEntry({{"\x1bOP", "n"}}, {{"\x1b[25~", "x"}, {"\x1b[1;9Z", "y"}}),
        Utf8CodeSet());
    // The hand-made entry has one string for each level. ESC O P gives "n" although it is commonly
    // F1. ESC [ 2 5 ~ gives Shift+F3, code 86, and not the entry's "x". ESC [ 1 ; 9 Z has no
    // common meaning, so the numbered string's "y" remains.
    ExpectDecoded(decoder, {{Reads({"\x1bOP", "\x1b[25~", "\x1b[1;9Z"}),
                             {"n", ExtendedKey(86), "y"},
                             "named, common, numbered"}});
}

// Reads `gapMs` apart, as a person's keys come: each key its own write.
std::vector<Read> Typed(std::initializer_list<std::string> keys, int gapMs = 20) {
    std::vector<Read> reads;
    // With the default gap, three keys are read at 1000, 1020 and 1040 ms. A gap of 20 ms still
    // lies within the Esc delay, so a held ESC is decided by what the next read contains and not
    // by a timeout.
    int at = 1000;
    for (const auto& key : keys) {
        reads.push_back({at, key});
        at += gapMs;
    }
    return reads;
}

// One byte that follows an ESC. The test sends it twice, once in a read of its own and once
// together with the ESC.
struct AfterEscCase {
    char next;
    std::vector<std::string> oneRead;  // what ESC and the byte in one read give
};

// The bytes are the same in both halves of a row; only their division into reads differs. A
// terminal sends Alt with a key as one write, while a person who presses Esc and then a key causes
// two, so only the single read may become an Alt key.
TEST(KeyDecode, EscThenAKeyInALaterReadIsEscThenTheKey) {
    // Letters give the same Alt code in either case: "s" and "S" are both 31. The rows with an
    // empty list hold bytes that begin a longer sequence, or that form no known key after an ESC,
    // so in one read they give nothing. Typed later, the same bytes have to arrive as ordinary
    // characters.
    const std::vector<AfterEscCase> cases = {
        {'s', {ExtendedKey(31)}},
        {'S', {ExtendedKey(31)}},
        {'x', {ExtendedKey(45)}},
        {'5', {ExtendedKey(124)}},
        {'0', {ExtendedKey(129)}},
        {'-', {ExtendedKey(130)}},
        {'=', {ExtendedKey(131)}},
        {'.', {ExtendedKey(52)}},
        {'P', {}},
        {'X', {}},
        {']', {}},
        {'_', {}},
        {'^', {}},
        {'[', {}},
        {'O', {}},
        {'!', {}},
        {' ', {}},
        {'(', {}},
    };
    // Built once for the whole table, since Decode works on copies and this one keeps no held
    // bytes between rows.
    const KeyDecoder decoder = DecoderFor("xterm-256color");
    for (const auto& c : cases) {
        const std::string next(1, c.next);
        // Two keys are expected whatever the byte is, even for [ and O, which open most of the
        // sequences in this file.
        EXPECT_EQ(Decode(decoder, Typed({Esc, next})), Shown({Esc, next}))
            << "Esc, then " << next << " 20 ms later";
        // The same two bytes in a single read, where the ESC belongs to the byte behind it.
        EXPECT_EQ(Decode(decoder, Reads({Esc + next})), Shown(c.oneRead))
            << "Esc and " << next << " in one read";
    }
}

TEST(KeyDecode, WhatALaterReadBringsJoinsAnEscOnlyAsAKeyOrAReply) {
    // Bytes that arrive together come from the terminal, and bytes that arrive one by one come
    // from a person. ESC and then "[6~" in one read is PgDn, but "[1;5" followed by "A" in another
    // read comes out as six separate keys. A reply may also follow a lone ESC, and is then
    // swallowed. If the bytes turn out not to be a reply, as with "[12;" and then "x", they must
    // be given back as typed keys in their order, with the Esc first.
    ExpectDecoded(
        DecoderFor("xterm-256color"),
        {
            {Typed({"xyz", Esc, "s", "m", "i"}),
             {"x", "y", "z", Esc, "s", "m", "i"},
             "xyz Esc smi"},
            {Typed({Esc, "P", "a", "l", "m", "e", "r", "\r"}),
             {Esc, "P", "a", "l", "m", "e", "r", "\r"},
             "Esc, then Palmer and Enter"},
            {Typed({Esc, "-", "5"}), {Esc, "-", "5"}, "Esc, then -5"},
            {Typed({Esc, "O", "l", "s", "e", "n"}), {Esc, "O", "l", "s", "e", "n"}, "Esc Olsen"},
            {Typed({Esc, "O", "'", "H"}), {Esc, "O", "'", "H"}, "Esc O'H"},
            {Typed({Esc, "O", "a", "k"}),
             {Esc, "O", "a", "k"},
             "Esc Oak (rxvt's Ctrl+Up is ESC O a)"},
            {Typed({Esc, "[", "A"}), {Esc, "[", "A"}, "Esc [ A, each typed"},
            {Typed({Esc, "[6~"}), {ExtendedKey(81)}, "PgDn split after its Esc"},
            {Typed({Esc, "[1;5", "A"}),
             {Esc, "[", "1", ";", "5", "A"},
             "after a lone Esc the key must come whole in the next read"},
            {Typed({Esc, "OP"}), {ExtendedKey(59)}, "F1 split after its Esc"},
            {Typed({Esc, "[?64;1;2c", "q"}), {"q"}, "device attributes split after the Esc"},
            {Typed({Esc, "[12;40R", "q"}), {"q"}, "a position report split after the Esc"},
            {Typed({Esc, "]11;rgb:0/0/0\x07", "q"}), {"q"}, "an OSC reply split after the Esc"},
            {Typed({Esc, "P1+r696e64=5c45\x1b\\", "q"}), {"q"}, "a DCS reply split after the Esc"},
            {Typed({Esc, "]", "x"}), {Esc, "]", "x"}, "Esc ] x, typed"},
            {Typed({Esc, "[12;", "x"}), {Esc, "[", "1", "2", ";", "x"}, "not a report after all"},
            {Reads({"\x1bsmi"}), {ExtendedKey(31), "m", "i"}, "one read: Alt+s (tmux joins them)"},
        });
}

// A second ESC in the same read has two readings. Before a known key sequence it means Alt: ESC
// ESC [ A is Alt+Up, 152. With nothing behind it, it is a second press of Esc. When the sequence
// comes in a later read, the first ESC is a key of its own and Up keeps its plain code, 72.
TEST(KeyDecode, AltAsEscBeforeAKeysSequenceAndTheKeypadsOperators) {
    // rxvt and PuTTY send Alt with a key as ESC and the key's own sequence, in one write.
    ExpectDecoded(DecoderFor("rxvt-unicode-256color"),
                  {
                      {Reads({"\x1b\x1b[A"}), {ExtendedKey(152)}, "rxvt Alt+Up"},
                      {Reads({"\x1b\x1b[7~"}), {ExtendedKey(151)}, "rxvt Alt+Home"},
                      {Reads({"\x1b\x1b[11~"}), {ExtendedKey(104)}, "rxvt Alt+F1"},
                      {Reads({"\x1b\x1bOa"}), {ExtendedKey(152)}, "rxvt Alt+Ctrl+Up, as Alt+Up"},
                      {Typed({Esc, "\x1b[A"}), {Esc, ExtendedKey(72)}, "Esc, then Up"},
                      {Reads({"\x1b\x1b"}), {Esc, Esc}, "Esc twice"},
                  });
    // In application mode the keypad sends ESC O and a letter where it would otherwise send the
    // character itself. The terminal layer turns that mode on at its start, so these must be
    // turned back into the plain characters, and ESC O M into Enter.
    ExpectDecoded(DecoderFor("xterm-256color"),
                  {
                      {Reads({"\x1b\x1bOA"}), {ExtendedKey(152)}, "PuTTY Alt+Up"},
                      {Reads({"\x1bOk", "\x1bOm", "\x1bOj", "\x1bOo", "\x1bOn", "\x1bOM"}),
                       {"+", "-", "*", "/", ".", "\r"},
                       "the keypad's operators and Enter in its application mode"},
                  });
}

TEST(KeyDecode, HeldBytesSayHowLongTheyMayWait) {
    KeyDecoder decoder = DecoderFor("xterm-256color");
    // With nothing held there is no deadline, which is reported as -1, the value poll takes for
    // waiting without a limit.
    EXPECT_EQ(KeyDecoderWaitMs(decoder, 0), -1) << "nothing held";
    FeedKeyBytes(decoder, "\x1b", 1000);
    // At the moment of its arrival the ESC may still open a sequence, so no key is given yet.
    EXPECT_EQ(NextKeyEvent(decoder, 1000).kind, KeyEventKind::None);
    // The wait is counted from the arrival and not from the call: 40 ms after the read at 1000,
    // the delay is shorter by 40.
    EXPECT_EQ(KeyDecoderWaitMs(decoder, 1040), EscDelayMs - 40);
    // The limit is inclusive. At exactly the full delay the ESC already counts as the Esc key.
    EXPECT_EQ(Shown(NextKeyEvent(decoder, 1000 + EscDelayMs)), Visible(Esc));
    // The decoder is empty again after the Esc, so this string is timed from its own arrival at
    // 2000.
    FeedKeyBytes(decoder, "\x1b]0;", 2000);
    EXPECT_EQ(NextKeyEvent(decoder, 2000).kind, KeyEventKind::None);
    // An open string has a limit of its own, separate from the Esc delay. At 2200 it has used up
    // 200 ms of it.
    EXPECT_EQ(KeyDecoderWaitMs(decoder, 2200), StringSequenceMaxMs - 200) << "an open string";
}

TEST(KeyDecode, KeyTableIsLongestFirstWithTheCursorKeyTwins) {
    // Cursor keys have two forms, depending on the terminal's mode, and either one in the entry
    // has to bring in the other. ESC O A adds ESC [ A, and ESC [ B adds ESC O B, with the same
    // key. The DEL entry is missing from the result; the character mapping turns 127 into
    // Backspace instead.
    const KeyTable table =
        SortedKeyTable({{"\x1bOA", "up"}, {"\x7f", "bs"}, {"\x1b[[A", "f1"}, {"\x1b[B", "down"}});
    std::vector<std::string> order;
    for (const auto& entry : table)
        order.push_back(Visible(entry.bytes) + "=" + entry.key);
    // The four-byte sequence comes first. Among those of three bytes the order of the input is
    // kept, with each twin directly behind the string it was made from.
    EXPECT_EQ(order,
              (std::vector<std::string>{Visible("\x1b[[A") + "=f1", Visible("\x1bOA") + "=up",
                                        Visible("\x1b[A") + "=up", Visible("\x1b[B") + "=down",
                                        Visible("\x1bOB") + "=down"}));
}

// ---- the live terminal layer on a pseudo-terminal ----

class TerminalKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        // The terminal's wait reads the real clock, which an earlier test of this process may
        // have fixed.
        Platform.fixedClock.reset();
        // The test plays the terminal on the master side and the program's layer runs on the slave
        // side. O_NOCTTY keeps the pair from becoming the controlling terminal of the test
        // process.
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        // A fatal failure in SetUp skips the test body but TearDown still runs, so the members
        // must at every step tell what has been opened so far.
        ASSERT_GE(master_, 0);
        // The slave can be opened only after grantpt and unlockpt, so these steps have to keep
        // this order.
        ASSERT_EQ(grantpt(master_), 0);
        ASSERT_EQ(unlockpt(master_), 0);
        slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave_, 0);
        // The size is set before the layer starts, because a new pseudo-terminal has a size of
        // zero. No signal is raised yet, since started_ is still false.
        Resize(80, 25);
        const int flags = fcntl(master_, F_GETFL);
        // Drain reads until nothing is left. Without O_NONBLOCK its last read would wait for
        // output that may not come.
        fcntl(master_, F_SETFL, flags | O_NONBLOCK);
        std::string why;
        ASSERT_TRUE(StartTerminalOn(slave_, slave_, "xterm-256color", &why)) << why;
        // Set only after a successful start, so that TearDown does not stop a layer that was not
        // started.
        started_ = true;
    }

    void TearDown() override {
        // Stopping comes first, while both sides are open, because it writes its closing sequences
        // to the slave. A test that has stopped the layer itself clears the flag.
        if (started_)
            StopTerminal();
        Drain();
        if (slave_ >= 0)
            close(slave_);
        if (master_ >= 0)
            close(master_);
        // Platform is shared by the tests of this process. The hang-up test leaves the stop
        // request set, and a later test would start with it.
        Platform.stopRequested = false;
    }

    // The terminal window takes a new size; the program hears of it as from the terminal.
    void Resize(int columns, int rows) {
        winsize size{};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(columns);
        ASSERT_EQ(ioctl(slave_, TIOCSWINSZ, &size), 0);
        // The slave is not this process's controlling terminal, so the kernel sends no SIGWINCH
        // for the new size and the test raises it itself.
        if (started_)
            raise(SIGWINCH);
    }

    void Press(const std::string& bytes) {
        // What is written to the master is input on the slave. A short write would cut a sequence
        // in the middle, so the whole length is checked.
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // The next key, waiting as the program waits (a few rounds: the bytes are already sent, and
    // a lone Esc needs the Esc delay).
    std::string NextKey() {
        // The wait can also end because the second shown has ended, so one round without a key
        // proves nothing yet. If no key comes in five rounds the result is empty, and the caller's
        // comparison then fails.
        for (int round = 0; round < 5; ++round) {
            // Keeps the drained output, because the bell may ring while the test is still waiting
            // for a key.
            output_ += Drain();
            // The argument false asks for typed text, where a letter missing from code page 437
            // comes as its plain letter. With true, as at a menu, such a letter gives UnknownKey.
            const std::string key = TerminalPollKey(false);
            if (!key.empty())
                return key;
            TerminalWaitForInput(ReadClock());
        }
        return "";
    }

    // What the terminal layer wrote, emptied so the pseudo-terminal never fills up.
    std::string Drain() {
        std::string bytes;
        char buffer[4096];
        ssize_t got = 0;
        // The hang-up test closes the master and sets it to -1, which ends the loop at once.
        // Otherwise it ends when a read finds nothing more.
        while (master_ >= 0 && (got = read(master_, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, static_cast<std::size_t>(got));
        return bytes;
    }

    // The value -1 means not open, so TearDown closes only what SetUp managed to open.
    int master_ = -1;
    int slave_ = -1;
    // True while the terminal layer runs on the slave; it decides whether TearDown stops the layer
    // and whether Resize raises the signal.
    bool started_ = false;
    std::string output_;  // what the terminal layer sent while the test waited for keys
};

TEST_F(TerminalKeys, TerminalSequencesBecomeOneKeyEach) {
    // The cases run one after another on the same live terminal, so a byte left over from one
    // would turn up as the key of the next. The check after the loop covers the last case.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\x1b[5~", ExtendedKey(73)},
        {"\x1bOA", ExtendedKey(72)},
        {"\x1bOP", ExtendedKey(59)},
        {"\r", "\r"},
        {"\x7f", "\b"},
        {"\xc3\xa9", "\x82"},
        {"\x1bx", ExtendedKey(45)},
        {"q", "q"},
    };
    for (const auto& [sent, key] : cases) {
        Press(sent);
        EXPECT_EQ(Visible(NextKey()), Visible(key)) << Visible(sent);
    }
    EXPECT_EQ(TerminalPollKey(false), "") << "nothing is left behind";
}

TEST_F(TerminalKeys, KeypadModeIsSetSoTheCursorKeysMatchTheEntry) {
    // ESC [ ? 1 h switches the cursor keys to application mode, in which Up is sent as ESC O A,
    // the form the xterm entry lists. ESC = does the same for the keypad.
    EXPECT_NE(Drain().find("\x1b[?1h\x1b="), std::string::npos) << "smkx sent at start";
    StopTerminal();
    // Cleared so that TearDown does not stop the layer a second time.
    started_ = false;
    EXPECT_NE(Drain().find("\x1b[?1l\x1b>"), std::string::npos) << "rmkx sent at the end";
}

TEST_F(TerminalKeys, RepliesAndUnknownSequencesGiveNoKey) {
    // The replies and the unknown sequence go out in one write with the letter behind them. The
    // first key to come out must be that letter, so a byte leaking from any of them would be seen
    // before it.
    Press(
        "\x1b[?64;1;2;6;9;15;18;21;22c\x1b[12;40R\x1b[99~\x1b]11;rgb:0/0/0\x07"
        "a");
    EXPECT_EQ(Visible(NextKey()), Visible("a"));
    // Sent only after the letter has been received, so the ESC has nothing behind it and NextKey
    // has to wait out the delay.
    Press("\x1b");
    EXPECT_EQ(Visible(NextKey()), Visible("\x1b")) << "a lone Esc after the Esc delay";
}

TEST_F(TerminalKeys, KeysTypedAheadComeOutInOrder) {
    // One write carries four keys, but a poll returns one. The rest must stay in the layer between
    // calls and keep their order.
    Press("\x1b[6~a\x1b[5~\r");
    EXPECT_EQ(Visible(NextKey()), Visible(ExtendedKey(81)));
    EXPECT_EQ(Visible(NextKey()), Visible("a"));
    EXPECT_EQ(Visible(NextKey()), Visible(ExtendedKey(73)));
    EXPECT_EQ(Visible(NextKey()), Visible("\r"));
}

TEST_F(TerminalKeys, ALetterCodePage437LacksIsAnUnknownKeyAtAMenuAndItsPlainLetterInText) {
    // xterm's 8-bit meta sends Alt+c, Alt+p, Alt+x as these in UTF-8; e acute is code page 437's.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\xc3\xa3", "a"}, {"\xc3\xb0", "d"}, {"\xc3\xb8", "o"}, {"\xc5\x82", "l"}};
    for (const auto& [typed, plain] : cases) {
        Press(typed);
        EXPECT_EQ(Visible(NextKey()), Visible(plain)) << "typed text keeps " << Visible(typed);
        Press(typed);
        std::string key;
        // NextKey polls for typed text, so the menu case needs a loop of its own, with the same
        // limit of five rounds.
        for (int round = 0; round < 5 && key.empty(); ++round) {
            key = TerminalPollKey(true);
            if (key.empty())
                TerminalWaitForInput(ReadClock());
        }
        EXPECT_EQ(Visible(key), Visible(UnknownKey))
            << "a menu gets no letter for " << Visible(typed);
    }
    Press("\xc3\xa9");
    // This letter has its own byte in code page 437, so it is not an unknown key, even at a menu.
    EXPECT_EQ(Visible(TerminalPollKey(true)), Visible("\x82")) << "e acute is code page 437's own";
}

TEST_F(TerminalKeys, ACharacterWithoutALetterRingsTheBell) {
    // Discards what the start of the layer wrote, so that a bell found later was rung after the
    // key was pressed.
    Drain();
    Press(
        "\xe2\x82\xac"
        "b");
    EXPECT_EQ(Visible(NextKey()), Visible("b"));
    // The bell may already have been collected while NextKey waited, or may still be in the
    // pseudo-terminal, so the two are joined before the search.
    output_ += Drain();
    EXPECT_NE(output_.find('\a'), std::string::npos) << "the bell for the euro sign";
}

TEST_F(TerminalKeys, KeysWhileTheSizeNoticeShowsAreDroppedWithTheBell) {
    // 60 by 20 is too small for the screens, so the next present draws the notice instead, which
    // is looked for before any key is pressed.
    Resize(60, 20);
    TerminalPresent();
    EXPECT_NE(Drain().find("Fairlow needs a terminal"), std::string::npos);
    Press("d");
    // Waits as the program does until the key has been read: the bell says it was dropped.
    std::string key;
    // Ends at either outcome, the key or the bell. An ordinary NextKey would go on waiting through
    // its remaining rounds after the bell had already answered.
    for (int round = 0; round < 5 && key.empty() && output_.find('\a') == std::string::npos;
         ++round) {
        key = TerminalPollKey(false);
        output_ += Drain();
        if (key.empty() && output_.find('\a') == std::string::npos)
            TerminalWaitForInput(ReadClock());
    }
    EXPECT_EQ(Visible(key), Visible("")) << "not acted on while the screen is hidden";
    EXPECT_NE(output_.find('\a'), std::string::npos) << "the bell says the key was dropped";
    Resize(80, 25);
    // The same letter at the full size must come through, which shows that it was the notice that
    // blocked it and not the key.
    Press("d");
    EXPECT_EQ(Visible(NextKey()), Visible("d")) << "acted on once the screen shows";
}

TEST_F(TerminalKeys, TheWaitEndsAsTheSecondShownEnds) {
    // Without a key, the wait returns only once the clock has moved past the reading it was
    // given, so the redraw after it shows the next second (never the old one, never a spin).
    for (int turn = 0; turn < 2; ++turn) {
        // The first turn starts at any point within a second, the next one just after a second has
        // begun. The wait is thus tried with a part of a second left and with nearly a whole one.
        // SetUp has released the fixed clock, without which the reading could not advance.
        const ClockReading shown = ReadClock();
        TerminalWaitForInput(shown);
        const ClockReading after = ReadClock();
        EXPECT_GT(after.epochSecond, shown.epochSecond);
    }
}

TEST_F(TerminalKeys, HungUpTerminalAsksTheRunToStop) {
    // Without this the wait would return at once on every call and the program would spin.
    close(master_);
    // The number is forgotten at once, so that neither Drain nor TearDown uses a descriptor that
    // is already closed.
    master_ = -1;
    // A terminal that has gone gives an empty key, just as one without input does, so the
    // difference has to be read from the flags checked below.
    EXPECT_EQ(TerminalPollKey(false), "");
    TerminalWaitForInput(ReadClock());
    EXPECT_TRUE(Platform.stopRequested);
    EXPECT_TRUE(TerminalHungUp());
}

TEST_F(TerminalKeys, ACrashGivesTheTerminalBackBeforeTheProgramDies) {
    termios running{};
    ASSERT_EQ(tcgetattr(slave_, &running), 0);
    // Confirms that the layer has really changed the modes. Otherwise the check at the end would
    // pass without anything having been restored.
    ASSERT_EQ(running.c_lflag & (ICANON | ECHO), 0u) << "the run reads keys raw, unechoed";
    // Removes the output of the start, so the sequences found below were sent after this point.
    Drain();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child inherits the running terminal layer and the open slave, so it crashes in the same
    // state as the program would, while the test process survives to look at the result.
    if (child == 0) {
        InstallSignalHandlers();
        raise(SIGABRT);
        // _exit skips the exit handlers and the test framework's own ending, which must not run a
        // second time in the child.
        _exit(3);  // only if the crash did not kill the program
    }
    int status = 0;
    // Waiting comes before draining: once the child is gone, everything it wrote is already in the
    // pseudo-terminal.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGABRT) << "the program still dies of its crash";
    const std::string sent = Drain();
    // In order: show the cursor, leave the keypad and cursor-key application modes, restore the
    // saved state of private mode 1036, and leave the alternate screen.
    for (const char* restore : {"\x1b[?25h", "\x1b[?1l\x1b>", "\x1b[?1036r", "\x1b[?1049l"})
        EXPECT_NE(sent.find(restore), std::string::npos)
            << Visible(restore) << " in " << Visible(sent);
    termios after{};
    // The modes belong to the terminal device and not to a process, so the parent can see here
    // what the child restored.
    ASSERT_EQ(tcgetattr(slave_, &after), 0);
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO), ICANON | ECHO) << "the modes found at start";
}

struct ReadCase {
    const char* what;
    // Opened by the test and closed at its end, except for the number that was not opened at all.
    int fd;
    TerminalRead expected;
};

TEST(TerminalRead, ErrorsOtherThanAnInterruptEndTheInput) {
    int empty[2];
    // The three pipes differ in what a reader finds: no data while a writer is still there, one
    // byte, or the end of the file.
    int withData[2];
    int closed[2];
    ASSERT_EQ(pipe(empty), 0);
    ASSERT_EQ(pipe(withData), 0);
    ASSERT_EQ(pipe(closed), 0);
    ASSERT_EQ(write(withData[1], "k", 1), 1);
    // With its only write end closed, reading this pipe gives the end of file. The empty pipe
    // keeps its write end open, which is what makes it Nothing and not HungUp.
    close(closed[1]);
    // A directory can be opened for reading, but read fails on it with EISDIR.
    const int directory =
        open(std::filesystem::temp_directory_path().c_str(), O_RDONLY | O_DIRECTORY);
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    // The slave is opened first and the master closed after it, which leaves a terminal whose
    // other side is gone.
    close(master);
    // A number that this test has not opened, so reading it should fail with EBADF.
    const int neverOpened = 1000;

    const std::vector<ReadCase> cases = {
        {"an empty pipe", empty[0], TerminalRead::Nothing},
        {"a pipe with a byte", withData[0], TerminalRead::Bytes},
        {"end of file", closed[0], TerminalRead::HungUp},
        {"EISDIR", directory, TerminalRead::HungUp},
        {"EIO from a terminal whose other side closed", slave, TerminalRead::HungUp},
        {"a descriptor that is not open", neverOpened, TerminalRead::HungUp},
    };
    for (const auto& c : cases) {
        std::string bytes;
        // An empty pipe must give Nothing at once. A plain read on it would block, because its
        // write end is still open in this process.
        EXPECT_EQ(ReadTerminalBytes(c.fd, &bytes), c.expected) << c.what;
    }
    // The write end of the closed pipe and the master were closed above. Closing their numbers
    // again could hit a descriptor that has since been reused.
    for (const int fd : {empty[0], empty[1], withData[0], withData[1], closed[0], directory, slave})
        close(fd);
}

}  // namespace
