#include "term/key_decode.h"

#include <algorithm>
#include <optional>

#include "platform/platform.h"
#include "text/cp437.h"

namespace {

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

// The PC scan code of Alt with a letter or a digit, or 0.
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
std::optional<Step> KeyStringStep(const KeyTable& table, std::string_view bytes, bool timedOut) {
    const KeyString* match = nullptr;
    bool longerPossible = false;
    for (const KeyString& entry : table) {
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

Step FrontStep(const KeyDecoder& decoder, bool timedOut) {
    const std::string_view bytes = decoder.pending;
    if (auto step = KeyStringStep(decoder.table, bytes, timedOut))
        return *step;
    if (bytes[0] == Esc)
        return EscapeStep(bytes, timedOut);
    return TypedTextStep(decoder.codeSet, bytes, timedOut);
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
    decoder.pending.erase(0, at);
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
        return {KeyEventKind::Key, std::string(1, static_cast<char>(*byte))};
    return {KeyEventKind::Bell, ""};
}

KeyTable SortedKeyTable(std::vector<KeyString> strings) {
    KeyTable table;
    const auto has = [&](const std::string& bytes) {
        return std::any_of(strings.begin(), strings.end(),
                           [&](const KeyString& entry) { return entry.bytes == bytes; });
    };
    for (const KeyString& entry : strings) {
        if (entry.bytes.size() < 2)
            continue;
        table.push_back(entry);
        const std::string& bytes = entry.bytes;
        if (bytes.size() == 3 && bytes[0] == Esc && (bytes[1] == 'O' || bytes[1] == '[')) {
            std::string twin = bytes;
            twin[1] = bytes[1] == 'O' ? '[' : 'O';
            if (!has(twin))
                table.push_back({twin, entry.key});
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
    }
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
        decoder.pending.erase(0, step.length);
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
