// The golfer record: one golfer, 301 bytes in "Scores.Ran", with no header and no padding.
// RecordFields below is its byte map, RoundFields that of each of its 20 rounds (round k at
// 61 + 12 (k - 1), round 1 the newest). Text fields hold code page 437 bytes, left-aligned and
// blank-padded; what does not fit is cut. Numbers are little-endian: whole numbers as int16,
// the others as IEEE singles. The in-memory record keeps the fields as decoded values;
// EncodeRecord and DecodeRecord are the only translation to and from the file's bytes, and
// both take every offset and width from the two tables.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

inline constexpr int RecordLength = 301;
inline constexpr int RoundsPerRecord = 20;
inline constexpr int RoundLength = 12;

// The fields of the record and of one round, in the order they lie in the file.
enum class RecordField {
    KeyName,
    StartDate,
    FirstName,
    LastName,
    TotalScores,
    Handicap,
    Mark,
    Rounds
};
enum class RoundField { RoundDate, Score, CourseRating, Slope };

template <typename Field>
struct FieldPlace {
    Field field;
    int offset;  // from the start of the record, or of the round
    int width;   // in bytes
};

inline constexpr FieldPlace<RecordField> RecordFields[] = {
    {RecordField::KeyName, 0, 20},      // text: the golfer's unique key, in capitals
    {RecordField::StartDate, 20, 8},    // text: the date the golfer was entered, as typed
    {RecordField::FirstName, 28, 10},   // text
    {RecordField::LastName, 38, 15},    // text
    {RecordField::TotalScores, 53, 3},  // text: rounds on record, " 5 ", " 12", "100"
    {RecordField::Handicap, 56, 4},     // single
    {RecordField::Mark, 60, 1},         // text: "*" marked for deletion, blank otherwise
    {RecordField::Rounds, 61, 240},     // 20 rounds of RoundFields
};
inline constexpr FieldPlace<RoundField> RoundFields[] = {
    {RoundField::RoundDate, 0, 2},     // int16: the date as typed, a plain number
    {RoundField::Score, 2, 2},         // int16: gross score
    {RoundField::CourseRating, 4, 4},  // single
    {RoundField::Slope, 8, 4},         // single
};

// Each field starts where the one before it ends, in table order, and the last ends with the
// record (or the round): no gap, no overlap.
template <typename Field, std::size_t N>
constexpr bool FieldsFill(const FieldPlace<Field> (&fields)[N], int length) {
    int next = 0;
    for (std::size_t i = 0; i < N; ++i) {
        if (fields[i].field != static_cast<Field>(i) || fields[i].offset != next)
            return false;
        next += fields[i].width;
    }
    return next == length;
}
static_assert(FieldsFill(RecordFields, RecordLength), "RecordFields must tile the 301 bytes");
static_assert(FieldsFill(RoundFields, RoundLength), "RoundFields must tile a round's 12 bytes");
static_assert(RecordFields[static_cast<int>(RecordField::Rounds)].width ==
              RoundsPerRecord * RoundLength);

template <typename Field, std::size_t N>
constexpr FieldPlace<Field> PlaceOf(const FieldPlace<Field> (&fields)[N], Field field) {
    return fields[static_cast<std::size_t>(field)];
}
constexpr FieldPlace<RecordField> PlaceOf(RecordField field) {
    return PlaceOf(RecordFields, field);
}
constexpr FieldPlace<RoundField> PlaceOf(RoundField field) {
    return PlaceOf(RoundFields, field);
}

struct RoundEntry {
    std::int16_t RoundDate = 0;  // the date as typed, a plain number
    std::int16_t Score = 0;      // gross score
    float CourseRating = 0.0f;
    float Slope = 0.0f;
};

struct GolferRecord {
    std::array<char, 20> KeyName;
    std::array<char, 8> StartDate;
    std::array<char, 10> FirstName;
    std::array<char, 15> LastName;
    std::array<char, 3> TotalScores;
    float Handicap = 0.0f;  // written only by the handicap calculation
    std::array<char, 1> Mark;
    std::array<RoundEntry, RoundsPerRecord> Rounds;  // Rounds[0] is round 1

    GolferRecord();  // blank texts, zero numbers
};

using RecordBytes = std::array<std::uint8_t, RecordLength>;

RecordBytes EncodeRecord(const GolferRecord& record);
GolferRecord DecodeRecord(const std::uint8_t* bytes);
// Decodes the fields before the rounds (KeyName to Mark) into the record and leaves its rounds
// as they are: for a reader of many golfers that shows no rounds.
void DecodeRecordHead(const std::uint8_t* bytes, GolferRecord& record);
// Decodes the rounds into the record and leaves the fields before them as they are: after
// DecodeRecordHead of the same bytes, the record is what DecodeRecord gives.
void DecodeRecordRounds(const std::uint8_t* bytes, GolferRecord& record);

// The fields from StartDate to Handicap as they lie in the file, the 40 bytes that a line of the
// club list shows: a reader of every golfer keeps these of each, copied straight from the file's
// bytes, and takes a field out only when it uses it.
struct ShownFields {
    static constexpr int Offset = PlaceOf(RecordField::StartDate).offset;
    static constexpr int Length =
        PlaceOf(RecordField::Handicap).offset + PlaceOf(RecordField::Handicap).width - Offset;
    std::array<std::uint8_t, Length> bytes;
};

// The shown fields of the record whose bytes start at `record`.
inline void CopyShownFields(const std::uint8_t* record, ShownFields& shown) {
    std::memcpy(shown.bytes.data(), record + ShownFields::Offset, ShownFields::Length);
}
// A text field among them (StartDate, FirstName, LastName, TotalScores), trailing blanks and
// all.
template <RecordField F>
std::string_view ShownText(const ShownFields& shown) {
    static_assert(F == RecordField::StartDate || F == RecordField::FirstName ||
                      F == RecordField::LastName || F == RecordField::TotalScores,
                  "a text field among the shown fields");
    return {
        reinterpret_cast<const char*>(shown.bytes.data()) + PlaceOf(F).offset - ShownFields::Offset,
        static_cast<std::size_t>(PlaceOf(F).width)};
}
// The handicap among them, decoded as DecodeRecord decodes it.
float ShownHandicap(const ShownFields& shown);

// Round k (1..20) of a record.
inline RoundEntry& Round(GolferRecord& record, int k) {
    return record.Rounds[k - 1];
}
inline const RoundEntry& Round(const GolferRecord& record, int k) {
    return record.Rounds[k - 1];
}

// Stores a text into a field: left-aligned, blank-padded, cut to the field's width.
template <std::size_t N>
void SetField(std::array<char, N>& field, std::string_view text) {
    field.fill(' ');
    for (std::size_t i = 0; i < N && i < text.size(); ++i)
        field[i] = text[i];
}
// All of a field's characters, trailing blanks included.
template <std::size_t N>
std::string FieldText(const std::array<char, N>& field) {
    return std::string(field.begin(), field.end());
}
// The field with its trailing blanks removed.
template <std::size_t N>
std::string TrimmedField(const std::array<char, N>& field) {
    std::string text = FieldText(field);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The count text of TotalScores: a sign position and the digits, padded to three characters
// (" 5 ", " 12", "-3 "). A count of 100 to 999 has no room for the sign position and is written
// as its three digits ("100"), which still reads back as the same number. Counts beyond 999
// are stored as 999, the largest the field can hold.
std::string CountText(long count);
void SetTotalScores(GolferRecord& record, long count);
// The numeric value of TotalScores: blanks ignored, no digits read as 0, a fraction rounded to
// the nearest whole number with halves to even.
long TotalScoresValue(const GolferRecord& record);

// Sets all 20 rounds to date 0, score 0, course rating 0 and slope 0.
void ClearRoundEntries(GolferRecord& record);

// The one record in memory, owned by the shell for the whole run: the searches read into it,
// the screens edit it and write it back.
extern GolferRecord RecordBuffer;
// The record buffer empty, as the program starts.
void ResetRecordBuffer();
