#include "store/file_check.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/failure.h"
#include "platform/file_io.h"
#include "store/club_snapshot.h"
#include "store/daily_copy.h"
#include "store/data_file.h"
#include "store/file_names.h"
#include "store/file_replacement.h"
#include "store/golfer_record.h"
#include "store/plausible_values.h"
#include "text/blank_bytes.h"
#include "text/cp437.h"
#include "text/number_text.h"

namespace fs = std::filesystem;

namespace {

using KeyBytes = std::array<char, 20>;

// 4512 as "4,512", as the secretary reads a record number.
std::string Counted(long n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return (n < 0 ? "-" : "") + digits;
}

std::string Plural(long n, const char* one, const char* many) {
    return Counted(n) + " " + (n == 1 ? one : many);
}

std::string KeyText(const KeyBytes& key) {
    return Cp437ToUtf8(TrimTrailingBlanks(std::string_view(key.data(), key.size())));
}

std::string RecordLabel(long number, const GolferRecord& golfer) {
    return "record " + Counted(number) + " " + KeyText(golfer.KeyName);
}

std::string Quoted(const std::string& cp437) {
    return "\"" + Cp437ToUtf8(cp437) + "\"";
}

// A stored value as the secretary would read it, in the shortest form that is that value
// ("71.5", "-2e+29", "3e-41", as the export writes it), or "not a number".
template <typename Number>
std::string ValueText(Number value) {
    if (std::isnan(value))
        return "not a number";
    if (std::isinf(value))
        return value < 0 ? "minus infinity" : "infinity";
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string RangeText(PlausibleRange range) {
    return ValueText(range.low) + " to " + ValueText(range.high);
}

// "the handicap -2e+29 is outside -10 to 99.9", "slope is not a number (0 or 55 to 155)".
template <typename Number>
std::string OutsideLine(const std::string& name, Number value, const std::string& allowed) {
    if (std::isnan(value))
        return name + " is not a number (" + allowed + ")";
    if (std::isinf(value))
        return name + " is " + ValueText(value) + " (" + allowed + ")";
    return name + " " + ValueText(value) + " is outside " + allowed;
}

// ---- one record ----

// The lines about one record are made in two parts: each check gives what follows the
// record's label (": round 3 score 650 is ..."), and the label is put in front only when a
// check found something, so a sound record costs no text at all.

template <std::size_t N>
std::string_view FieldView(const std::array<char, N>& field) {
    return std::string_view(field.data(), N);
}

// One line for each field that holds control bytes, naming where they stand.
void FindControlBytes(const char* field, std::string_view text,
                      std::vector<std::string>& findings) {
    std::string places;
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (PrintsAsBlank(static_cast<unsigned char>(text[i]))) {
            places += (places.empty() ? "" : ", ") + std::to_string(i + 1);
            ++count;
        }
    }
    if (!places.empty()) {
        findings.push_back(std::string(": control bytes in the ") + field +
                           (count == 1 ? " (character " : " (characters ") + places +
                           "), printed as blanks; type it again with R in the browse screen");
    }
}

// The program reads the count as the number at the start of the text; a count it can trust is
// a whole number and nothing else, or no digits at all (read as 0).
bool TotalScoresReadsWhole(const GolferRecord& golfer) {
    const std::optional<double> value = ParseNumberAnswer(FieldView(golfer.TotalScores));
    return value && std::isfinite(*value) && *value == std::floor(*value);
}

void FindBadCount(const GolferRecord& golfer, std::vector<std::string>& findings) {
    const std::string fix = "; set it with R in the browse screen (field 5)";
    if (!TotalScoresReadsWhole(golfer)) {
        findings.push_back(": rounds posted " + Quoted(FieldText(golfer.TotalScores)) +
                           " is not a whole number" + fix);
    } else if (!InRange(static_cast<double>(TotalScoresValue(golfer)), RoundsPostedRange)) {
        findings.push_back(": rounds posted " + Counted(TotalScoresValue(golfer)) + " is outside " +
                           RangeText(RoundsPostedRange) + fix);
    }
}

void FindBadHandicap(const GolferRecord& golfer, std::vector<std::string>& findings) {
    if (HandicapIsPlausible(golfer.Handicap))
        return;
    findings.push_back(": " +
                       OutsideLine("the handicap", golfer.Handicap, RangeText(HandicapRange)) +
                       "; correct a round with C in the browse screen and save it, and Fairlow "
                       "works the handicap out again");
}

bool RoundIsEmpty(const RoundEntry& round) {
    return round.RoundDate == 0 && round.Score == 0 && round.CourseRating == 0.0f &&
           round.Slope == 0.0f;
}

bool RoundIsPlausible(const RoundEntry& round) {
    return RoundIsEmpty(round) ||
           (round.RoundDate >= LowestRoundDate && InRange(round.Score, ScoreRange) &&
            InRange(round.CourseRating, CourseRatingRange) && SlopeIsPlausible(round.Slope));
}

// One line for a round, naming each of its values that no club holds.
void FindBadRound(int k, const RoundEntry& round, std::vector<std::string>& findings) {
    if (RoundIsPlausible(round))
        return;
    std::vector<std::string> wrong;
    if (round.RoundDate < LowestRoundDate) {
        wrong.push_back("date " + std::to_string(round.RoundDate) +
                        " is below 0 (a date is the number as typed)");
    }
    if (!InRange(round.Score, ScoreRange))
        wrong.push_back(OutsideLine("score", static_cast<int>(round.Score), RangeText(ScoreRange)));
    if (!InRange(round.CourseRating, CourseRatingRange))
        wrong.push_back(
            OutsideLine("course rating", round.CourseRating, RangeText(CourseRatingRange)));
    if (!SlopeIsPlausible(round.Slope))
        wrong.push_back(OutsideLine("slope", round.Slope, "0 or " + RangeText(SlopeRange)));
    std::string line = ": round " + std::to_string(k);
    for (std::size_t i = 0; i < wrong.size(); ++i)
        line += (i == 0 ? " " : ", ") + wrong[i];
    findings.push_back(line + (wrong.size() == 1 ? "; correct it" : "; correct them") +
                       " with C in the browse screen");
}

std::vector<std::string> RecordFindings(long number, const GolferRecord& golfer) {
    std::vector<std::string> findings;
    FindBadCount(golfer, findings);
    FindBadHandicap(golfer, findings);
    for (int k = 1; k <= RoundsPerRecord; ++k)
        FindBadRound(k, Round(golfer, k), findings);
    FindControlBytes("key name", FieldView(golfer.KeyName), findings);
    FindControlBytes("start date", FieldView(golfer.StartDate), findings);
    FindControlBytes("last name", FieldView(golfer.LastName), findings);
    FindControlBytes("first name", FieldView(golfer.FirstName), findings);
    FindControlBytes("total scores", FieldView(golfer.TotalScores), findings);
    FindControlBytes("mark", FieldView(golfer.Mark), findings);
    if (!findings.empty()) {
        const std::string label = RecordLabel(number, golfer);
        for (std::string& line : findings)
            line.insert(0, label);
    }
    return findings;
}

// A record as Fairlow writes it: a printable key, a blank or "*" mark, a count of digits and
// blanks, a handicap that is a number of sane size. Bytes of a neighbour read in its place
// (a shifted file) fail this at once; a record damaged in one field fails it too, but then the
// records after it pass.
bool RecordLooksWhole(const std::uint8_t* bytes) {
    constexpr FieldPlace<RecordField> key = PlaceOf(RecordField::KeyName);
    constexpr FieldPlace<RecordField> count = PlaceOf(RecordField::TotalScores);
    constexpr FieldPlace<RecordField> handicap = PlaceOf(RecordField::Handicap);
    constexpr FieldPlace<RecordField> mark = PlaceOf(RecordField::Mark);
    for (int i = key.offset; i < key.offset + key.width; ++i) {
        if (PrintsAsBlank(bytes[i]))
            return false;
    }
    if (bytes[mark.offset] != ' ' && bytes[mark.offset] != '*')
        return false;
    for (int i = count.offset; i < count.offset + count.width; ++i) {
        if (bytes[i] == 0 || std::strchr(" +-.0123456789", bytes[i]) == nullptr)
            return false;
    }
    float value = 0;
    static_assert(handicap.width == sizeof value);
    std::memcpy(&value, bytes + handicap.offset, sizeof value);
    return std::isfinite(value) && std::fabs(value) < 1000.0f;
}

// ---- the golfer file, read in blocks ----

constexpr std::size_t RecordsPerBlock = 4096;

// Reads the whole records of a file block by block: for each, its number and bytes.
struct RecordReader {
    int fd = -1;
    long records = 0;  // whole records in the file
    long tailBytes = 0;
    long long size = 0;
    std::vector<std::uint8_t> block = std::vector<std::uint8_t>(RecordsPerBlock * RecordLength);
    long first = 0;  // the number, from 1, of the block's first record
    long count = 0;  // records in the block
};

int StartReading(RecordReader& reader) {
    struct stat info {};
    if (const int error = TryFstat(reader.fd, info))
        return error;
    reader.size = info.st_size;
    reader.records = static_cast<long>(info.st_size / RecordLength);
    reader.tailBytes = static_cast<long>(info.st_size % RecordLength);
    reader.first = 1;
    reader.count = 0;
    return 0;
}

// The next block; false at the end of the whole records or on a failed read (*error).
bool NextBlock(RecordReader& reader, int* error) {
    reader.first += reader.count;
    reader.count =
        std::min<long>(static_cast<long>(RecordsPerBlock), reader.records - reader.first + 1);
    if (reader.count <= 0)
        return false;
    *error = TryPreadAll(reader.fd, reader.block.data(),
                         static_cast<std::size_t>(reader.count) * RecordLength,
                         static_cast<off_t>(reader.first - 1) * RecordLength);
    return *error == 0;
}

const std::uint8_t* RecordInBlock(const RecordReader& reader, long i) {
    return reader.block.data() + static_cast<std::size_t>(i) * RecordLength;
}

// Where the records stop being whole, and the file's CR LF pairs, from one pass.
struct FileShape {
    long firstBroken = 0;      // the first record that does not look whole, 0 for none
    long crBeforeLf = 0;       // CR LF pairs in the file
    long long firstCrLf = -1;  // the offset of the first one's CR
    long long size = 0;        // the file's length
};

void CountCrLf(FileShape& shape, long long crOffset) {
    if (shape.crBeforeLf++ == 0)
        shape.firstCrLf = crOffset;
}

int ReadShape(RecordReader& reader, FileShape& shape) {
    int error = 0;
    shape.size = reader.size;
    char previous = 0;
    while (NextBlock(reader, &error)) {
        for (long i = 0; i < reader.count; ++i) {
            if (shape.firstBroken == 0 && !RecordLooksWhole(RecordInBlock(reader, i)))
                shape.firstBroken = reader.first + i;
        }
        const std::size_t length = static_cast<std::size_t>(reader.count) * RecordLength;
        const auto* bytes = reinterpret_cast<const char*>(reader.block.data());
        const long long blockStart = static_cast<long long>(reader.first - 1) * RecordLength;
        if (previous == '\r' && length > 0 && bytes[0] == '\n')
            CountCrLf(shape, blockStart - 1);
        for (const char* lf = static_cast<const char*>(std::memchr(bytes, '\n', length));
             lf != nullptr;
             lf = static_cast<const char*>(std::memchr(lf + 1, '\n', length - (lf + 1 - bytes)))) {
            if (lf > bytes && lf[-1] == '\r')
                CountCrLf(shape, blockStart + (lf - 1 - bytes));
        }
        previous = length > 0 ? bytes[length - 1] : previous;
    }
    return error;
}

// A shift: from record `from` on, the records stand `bytes` later (inserted bytes) or earlier
// (lost bytes) than their numbers say.
struct Shift {
    long from = 0;
    long bytes = 0;
    bool lineEnds = false;  // a CR put before every LF
    long pairs = 0;         // the CRs put in, for lineEnds
    std::string key;        // the key of the record where it starts, read at its true place
};

// Whether the file reads as whole records once every CR before an LF is taken out, from the
// first such CR on. The bytes are streamed through a buffer of one record.
bool WholeWithoutAddedCrs(int fd, long long fileSize, long long from, Shift& shift) {
    const long long start = from / RecordLength * RecordLength;
    std::vector<std::uint8_t> in(RecordsPerBlock * RecordLength);
    std::vector<std::uint8_t> record;
    record.reserve(RecordLength);
    bool first = true;
    long whole = 0;
    std::uint8_t held = 0;
    bool holding = false;
    for (long long at = start; at < fileSize;) {
        const auto length = static_cast<std::size_t>(
            std::min<long long>(static_cast<long long>(in.size()), fileSize - at));
        if (TryPreadAll(fd, in.data(), length, static_cast<off_t>(at)) != 0)
            return false;
        for (std::size_t i = 0; i < length; ++i) {
            const std::uint8_t byte = in[i];
            if (holding && !(held == '\r' && byte == '\n'))
                record.push_back(held);
            holding = byte == '\r';
            held = byte;
            if (!holding)
                record.push_back(byte);
            if (record.size() == RecordLength) {
                if (!RecordLooksWhole(record.data()))
                    return false;
                if (first)
                    shift.key = KeyText(DecodeRecord(record.data()).KeyName);
                first = false;
                ++whole;
                record.clear();
            }
        }
        at += static_cast<long long>(length);
    }
    return whole > 0 && record.size() + (holding ? 1 : 0) == 0;
}

// Records read at an offset from their places: whole for as far as up to `want` records go
// (at least two).
bool WholeAtOffset(int fd, long long fileSize, long long offset, int want) {
    std::array<std::uint8_t, RecordLength> bytes{};
    int read = 0;
    for (; read < want && offset + RecordLength * (read + 1) <= fileSize; ++read) {
        if (TryPreadAll(fd, bytes.data(), bytes.size(),
                        static_cast<off_t>(offset + static_cast<long long>(RecordLength) * read)) !=
                0 ||
            !RecordLooksWhole(bytes.data()))
            return false;
    }
    return read >= 2;
}

// Bytes put in or lost among the rounds of a record garble only the rounds after them, so the
// record before the first broken one is where the shift starts when its rounds are garbled.
void StartInRecordBefore(int fd, Shift& shift) {
    std::array<std::uint8_t, RecordLength> bytes{};
    const long before = shift.from - 1;
    if (before < 1 || TryPreadAll(fd, bytes.data(), bytes.size(),
                                  static_cast<off_t>(before - 1) * RecordLength) != 0)
        return;
    const GolferRecord golfer = DecodeRecord(bytes.data());
    if (RecordFindings(before, golfer).empty())
        return;
    shift.from = before;
    shift.key = KeyText(golfer.KeyName);
}

std::optional<Shift> FindShift(int fd, const FileShape& shape) {
    const long long fileSize = shape.size;
    const bool tail = fileSize % RecordLength != 0;
    if (shape.firstBroken == 0 && !tail)
        return std::nullopt;
    Shift shift;
    if (shape.crBeforeLf > 0 && WholeWithoutAddedCrs(fd, fileSize, shape.firstCrLf, shift)) {
        shift.from = static_cast<long>(shape.firstCrLf / RecordLength) + 1;
        shift.lineEnds = true;
        shift.pairs = shape.crBeforeLf;
        shift.bytes = shape.crBeforeLf;
        return shift;
    }
    if (shape.firstBroken == 0)
        return std::nullopt;
    // One damaged record with whole ones after it is no shift.
    const long long place = static_cast<long long>(shape.firstBroken - 1) * RecordLength;
    if (WholeAtOffset(fd, fileSize, place + RecordLength, 2))
        return std::nullopt;
    constexpr int recordsToAgree = 6;
    for (long distance = 1; distance < RecordLength; ++distance) {
        for (const long bytes : {distance, -distance}) {
            if (place + bytes < 0 || !WholeAtOffset(fd, fileSize, place + bytes, recordsToAgree))
                continue;
            std::array<std::uint8_t, RecordLength> record{};
            if (TryPreadAll(fd, record.data(), record.size(), static_cast<off_t>(place + bytes)) ==
                0)
                shift.key = KeyText(DecodeRecord(record.data()).KeyName);
            shift.from = shape.firstBroken;
            shift.bytes = bytes;
            StartInRecordBefore(fd, shift);
            return shift;
        }
    }
    return std::nullopt;
}

// ---- the records' own findings and the keys ----

struct KeyEntry {
    KeyBytes key;
    std::uint32_t record;
};

struct RecordFacts {
    long golfers = 0;  // whole records looked at: those before a shift
    long marked = 0;
    std::vector<std::string> findings;  // the first ListedRecordFindings lines
    std::vector<KeyBytes> listedKeys;   // the key of the record each of those lines is about
    std::vector<KeyBytes> damagedKeys;  // the keys of every record with a finding
    long unlisted = 0;
    std::vector<KeyEntry> keys;
};

int ReadRecordFacts(RecordReader& reader, long upTo, bool listFindings, RecordFacts& facts) {
    int error = 0;
    facts.keys.reserve(static_cast<std::size_t>(upTo));
    while (NextBlock(reader, &error) && reader.first <= upTo) {
        for (long i = 0; i < reader.count && reader.first + i <= upTo; ++i) {
            const long number = reader.first + i;
            const GolferRecord golfer = DecodeRecord(RecordInBlock(reader, i));
            ++facts.golfers;
            facts.marked += golfer.Mark[0] == '*' ? 1 : 0;
            facts.keys.push_back({golfer.KeyName, static_cast<std::uint32_t>(number)});
            std::vector<std::string> lines = RecordFindings(number, golfer);
            if (lines.empty())
                continue;
            facts.damagedKeys.push_back(golfer.KeyName);
            for (std::string& line : lines) {
                if (listFindings &&
                    static_cast<long>(facts.findings.size()) < ListedRecordFindings) {
                    facts.findings.push_back(std::move(line));
                    facts.listedKeys.push_back(golfer.KeyName);
                } else
                    ++facts.unlisted;
            }
        }
    }
    return error;
}

bool KeyBefore(const KeyEntry& a, const KeyEntry& b) {
    const int order = std::memcmp(a.key.data(), b.key.data(), a.key.size());
    return order != 0 ? order < 0 : a.record < b.record;
}

constexpr std::size_t ListedDuplicates = 10;

std::string DuplicateLine(const KeyBytes& key, const std::vector<KeyEntry>& keys, std::size_t first,
                          std::size_t end) {
    std::string records;
    const std::size_t count = end - first;
    for (std::size_t i = first; i < end && i < first + ListedDuplicates; ++i)
        records += (i == first ? "" : ", ") + Counted(keys[i].record);
    if (count > ListedDuplicates)
        records += " and " + Counted(static_cast<long>(count - ListedDuplicates)) + " more";
    return "key " + KeyText(key) + ": records " + records + " (" +
           Counted(static_cast<long>(count)) +
           " records); Fairlow finds only one of them by its key: " +
           (count == 2 ? "rename one of them" : "rename all but one") +
           " with R in the browse screen";
}

// One line per key that more than one record carries, in key order; the keys are sorted in
// place, so the cost is that of one sort however many records share a key.
std::vector<std::string> DuplicateKeys(std::vector<KeyEntry>& keys) {
    std::sort(keys.begin(), keys.end(), KeyBefore);
    std::vector<std::string> lines;
    for (std::size_t first = 0; first < keys.size();) {
        std::size_t end = first + 1;
        while (end < keys.size() && keys[end].key == keys[first].key)
            ++end;
        if (end - first > 1)
            lines.push_back(DuplicateLine(keys[first].key, keys, first, end));
        first = end;
    }
    return lines;
}

// ---- the day's copies ----

// What one safety copy holds, as far as the next steps need it.
struct CopyFacts {
    std::string name;            // "Backups/Scores-2024-06-18.Ran"
    std::string day;             // "2024-06-18"
    bool sound = false;          // no shift and no record cut short
    std::vector<KeyBytes> keys;  // keys of the golfers it holds with no finding, sorted
};

bool CopyHoldsSound(const CopyFacts& copy, const KeyBytes& key) {
    return std::binary_search(copy.keys.begin(), copy.keys.end(), key);
}

bool ReadCopyFacts(const fs::path& path, CopyFacts& copy) {
    RecordReader reader;
    std::string kind;
    if (OpenPlainFileForReading(path.string(), reader.fd, &kind) != 0)
        return false;
    FileShape shape;
    RecordFacts facts;
    bool read = StartReading(reader) == 0 && ReadShape(reader, shape) == 0;
    const std::optional<Shift> shift = read ? FindShift(reader.fd, shape) : std::nullopt;
    read = read && StartReading(reader) == 0 &&
           ReadRecordFacts(reader, shift ? shift->from - 1 : reader.records, false, facts) == 0;
    TryClose(reader.fd);
    if (!read)
        return false;
    copy.sound = !shift && reader.tailBytes == 0;
    std::sort(facts.damagedKeys.begin(), facts.damagedKeys.end());
    for (const KeyEntry& entry : facts.keys) {
        if (!std::binary_search(facts.damagedKeys.begin(), facts.damagedKeys.end(), entry.key))
            copy.keys.push_back(entry.key);
    }
    std::sort(copy.keys.begin(), copy.keys.end());
    return true;
}

// The day's copies of the golfer file, newest first, read only when a finding needs one.
struct SafetyCopies {
    fs::path folder;
    std::vector<std::string> days;  // "2024-06-18", newest first
    std::vector<CopyFacts> read;    // the first ones of days, as far as they were needed
};

SafetyCopies ListSafetyCopies(const std::string& directory) {
    SafetyCopies copies;
    copies.folder = fs::path(directory) / BackupFolderName;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(copies.folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == 21 && name.rfind("Scores-", 0) == 0 && name.compare(17, 4, ".Ran") == 0)
            copies.days.push_back(name.substr(7, 10));
    }
    std::sort(copies.days.rbegin(), copies.days.rend());
    return copies;
}

const CopyFacts* CopyAt(SafetyCopies& copies, std::size_t i) {
    while (copies.read.size() <= i && copies.read.size() < copies.days.size()) {
        CopyFacts copy;
        copy.day = copies.days[copies.read.size()];
        copy.name = std::string(BackupFolderName) + "/Scores-" + copy.day + ".Ran";
        if (!ReadCopyFacts(copies.folder / ("Scores-" + copy.day + ".Ran"), copy))
            copy.sound = false;  // unreadable: never named as the way back
        copies.read.push_back(std::move(copy));
    }
    return i < copies.read.size() ? &copies.read[i] : nullptr;
}

std::string CopyAdvice(const CopyFacts* copy, const std::string& what) {
    if (copy == nullptr)
        return "no day's copy in " + std::string(BackupFolderName) + " holds " + what;
    return copy->name + " holds " + what + " (the club before the first change of " + copy->day +
           "): restore it as the guide says";
}

// The newest copy that is sound and, when a key is given, holds that golfer with no finding.
const CopyFacts* NewestSoundCopy(SafetyCopies& copies, const KeyBytes* key) {
    for (std::size_t i = 0;; ++i) {
        const CopyFacts* copy = CopyAt(copies, i);
        if (copy == nullptr)
            return nullptr;
        if (copy->sound && (key == nullptr || CopyHoldsSound(*copy, *key)))
            return copy;
    }
}

// The newest copy that holds the golfer with no finding, shifted or cut short or not.
const CopyFacts* NewestCopyHolding(SafetyCopies& copies, const KeyBytes& key) {
    for (std::size_t i = 0;; ++i) {
        const CopyFacts* copy = CopyAt(copies, i);
        if (copy == nullptr || CopyHoldsSound(*copy, key))
            return copy;
    }
}

// A line about one record, with the day's copy that holds the golfer as it was before, so the
// secretary can look up the value to type.
std::string WithCopyOfGolfer(std::string line, const KeyBytes& key, SafetyCopies& copies) {
    const CopyFacts* copy = NewestCopyHolding(copies, key);
    if (copy == nullptr)
        return line;
    return line + "; " + copy->name + " holds " + KeyText(key) + " without it";
}

// ---- the file as a whole ----

std::string KeyOfTail(const std::vector<std::uint8_t>& tail, KeyBytes& key, bool& whole) {
    key.fill(' ');
    const std::size_t length = std::min<std::size_t>(tail.size(), key.size());
    std::copy(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(length), key.begin());
    whole = tail.size() >= key.size();
    return KeyText(key);
}

std::string CutShortLine(long number, const std::vector<std::uint8_t>& tail, SafetyCopies& copies) {
    KeyBytes key{};
    bool wholeKey = false;
    const std::string keyText = KeyOfTail(tail, key, wholeKey);
    std::string line = "record " + Counted(number) + ": " +
                       (tail.size() == 1 ? std::string("the last byte of ") + DataFileName + " is"
                                         : "the last " + Counted(static_cast<long>(tail.size())) +
                                               " bytes of " + DataFileName + " are") +
                       " a record cut short";
    if (keyText.empty())
        return line + ", with no key in them; " +
               CopyAdvice(NewestSoundCopy(copies, nullptr), "the club whole");
    line += wholeKey ? ", holding the key " + keyText : ", holding a key that begins " + keyText;
    line += "; Fairlow does not show that golfer and --export leaves it out; ";
    if (wholeKey) {
        const CopyFacts* copy = NewestSoundCopy(copies, &key);
        if (copy == nullptr)
            return line + "no day's copy in " + BackupFolderName + " holds " + keyText +
                   ": add the golfer again with 1 at the main menu";
        return line + CopyAdvice(copy, keyText + " whole");
    }
    return line + CopyAdvice(NewestSoundCopy(copies, nullptr), "the club whole");
}

std::string ShiftLine(const Shift& shift, long records, SafetyCopies& copies) {
    std::string line = std::string(DataFileName) + ": from record " + Counted(shift.from) +
                       (shift.key.empty() ? "" : " (" + shift.key + ")") +
                       " on, the records are shifted";
    if (shift.lineEnds) {
        line += " by a line-end conversion: a CR was put before each of " +
                Plural(shift.pairs, "LF", "LFs") + ", as a text-mode transfer does";
    } else {
        line += ": " +
                Plural(shift.bytes < 0 ? -shift.bytes : shift.bytes, "byte was", "bytes were") +
                (shift.bytes < 0 ? " lost" : " put in") + " in that record or the one before it";
    }
    line += ", so Fairlow shows records " + Counted(shift.from) + " to " + Counted(records) +
            " wrongly; ";
    return line + CopyAdvice(NewestSoundCopy(copies, nullptr), "the club unshifted");
}

// What the next start-up does with each working file of an interrupted purge or rewrite.
void FindWorkingFiles(const std::string& directory, std::vector<std::string>& findings) {
    try {
        DescribeReplacementFiles(ReplacementPathsIn(directory), findings);
        if (const std::string journal = DescribeRecordJournal(directory); !journal.empty())
            findings.push_back(journal);
        const ClockReading today = ReadClock();
        for (const std::string& name :
             CopiesAfter((fs::path(directory) / BackupFolderName).string(), today)) {
            findings.push_back(std::string(BackupFolderName) + "/" + name +
                               ": dated after today (" + DayName(today) +
                               "), so the clock is wrong now or was when it was made; Fairlow "
                               "keeps it and does not count it among the " +
                               std::to_string(DailyCopiesKept) + " days: check the clock");
        }
    } catch (const ProgramFailure& failure) {
        findings.push_back(failure.what());
    }
}

// The log and the copies' folder must be what the program makes them; a folder in the log's
// place or a file in the folder's would stop the next purge or every safety copy.
void FindWrongKinds(const std::string& directory, std::vector<std::string>& findings) {
    struct stat info {};
    const fs::path log = fs::path(directory) / DeletedLogName;
    if (TryStat(log.c_str(), info) == 0 && !S_ISREG(info.st_mode)) {
        findings.push_back(std::string(DeletedLogName) + " is " + FileKindName(info.st_mode) +
                           ", not the log of removed golfers, so a purge cannot add to it; move "
                           "it out of the club's folder");
    }
    const fs::path backups = fs::path(directory) / BackupFolderName;
    if (TryStat(backups.c_str(), info) == 0 && !S_ISDIR(info.st_mode)) {
        findings.push_back(
            std::string(BackupFolderName) + " is " +
            (S_ISREG(info.st_mode) ? std::string("a file") : FileKindName(info.st_mode)) +
            ", not the folder of the day's copies, so no copy can be made; move "
            "it out of the club's folder");
    }
}

// The log is appended to; a line without its end was cut short, and the next line would be
// glued onto it.
void FindTornLogLine(const std::string& directory, std::vector<std::string>& findings) {
    int fd = -1;
    std::string kind;
    const std::string path = (fs::path(directory) / DeletedLogName).string();
    if (OpenPlainFileForReading(path, fd, &kind) != 0)
        return;
    struct stat info {};
    char end[2] = {0, 0};
    const bool read = TryFstat(fd, info) == 0 && info.st_size > 0 &&
                      (info.st_size < 2 || TryPreadAll(fd, end, 2, info.st_size - 2) == 0);
    TryClose(fd);
    if (read && (info.st_size < 2 || end[0] != '\r' || end[1] != '\n')) {
        findings.push_back(std::string(DeletedLogName) +
                           ": the last line has no CR LF end (a log write cut short); the next "
                           "purge ends it before it adds its own lines, nothing else needs doing");
    }
}

void FindGolferFileDamage(RecordReader& reader, const std::string& directory, ClubCheck& check) {
    FileShape shape;
    RecordFacts facts;
    int error = StartReading(reader);
    error = error != 0 ? error : ReadShape(reader, shape);
    const std::optional<Shift> shift = error == 0 ? FindShift(reader.fd, shape) : std::nullopt;
    error = error != 0 ? error : StartReading(reader);
    error = error != 0
                ? error
                : ReadRecordFacts(reader, shift ? shift->from - 1 : reader.records, true, facts);
    std::vector<std::uint8_t> tail(static_cast<std::size_t>(reader.tailBytes));
    if (error == 0 && !tail.empty()) {
        error = TryPreadAll(reader.fd, tail.data(), tail.size(),
                            static_cast<off_t>(reader.records) * RecordLength);
    }
    if (error != 0) {
        check.findings.push_back(std::string(DataFileName) + ": a read failed (" +
                                 ErrorName(error) + "); the check is not complete");
    }
    check.golfers = reader.records;
    check.marked = facts.marked;
    SafetyCopies copies = ListSafetyCopies(directory);
    for (std::size_t i = 0; i < facts.findings.size(); ++i)
        check.findings.push_back(WithCopyOfGolfer(facts.findings[i], facts.listedKeys[i], copies));
    if (facts.unlisted > 0) {
        check.findings.push_back("... and " + Counted(facts.unlisted) + " more " +
                                 (facts.unlisted == 1 ? "finding" : "findings") +
                                 " about single records, not listed");
    }
    for (std::string& line : DuplicateKeys(facts.keys))
        check.findings.push_back(std::move(line));
    if (shift)
        check.findings.push_back(ShiftLine(*shift, reader.records, copies));
    else if (!tail.empty())
        check.findings.push_back(CutShortLine(reader.records + 1, tail, copies));
}

std::string Summary(const ClubCheck& check) {
    return std::string(DataFileName) + ": " + Plural(check.golfers, "golfer", "golfers") + ", " +
           Counted(check.marked) + " marked, " +
           (check.findings.empty()
                ? std::string("no damage found")
                : Plural(static_cast<long>(check.findings.size()), "finding", "findings"));
}

}  // namespace

bool CheckClubFiles(const std::string& directory, const std::string& directoryGiven,
                    ClubCheck& check, std::string* why) {
    RecordReader reader;
    std::string kind;
    const std::string path = (fs::path(directory) / DataFileName).string();
    if (const int error = OpenPlainFileForReading(path, reader.fd, &kind)) {
        *why = CannotReadGolferFile(directory, directoryGiven, error);
        return false;
    }
    FindGolferFileDamage(reader, directory, check);
    TryClose(reader.fd);
    FindWorkingFiles(directory, check.findings);
    FindWrongKinds(directory, check.findings);
    FindTornLogLine(directory, check.findings);
    return true;
}

int RunFileCheck(const std::string& directory, const std::string& directoryGiven, std::ostream& out,
                 std::ostream& err) {
    ClubCheck check;
    std::string why;
    if (!CheckClubFiles(directory, directoryGiven, check, &why)) {
        err << why << "\n";
        return 2;
    }
    for (const std::string& finding : check.findings)
        out << finding << "\n";
    out << Summary(check) << "\n";  // whether it arrived is told for every mode alike
    return check.findings.empty() ? 0 : 1;
}
