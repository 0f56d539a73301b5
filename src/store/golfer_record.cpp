#include "store/golfer_record.h"

#include <bit>
#include <cstring>
#include <type_traits>

#include "text/number_text.h"

GolferRecord::GolferRecord() {
    KeyName.fill(' ');
    StartDate.fill(' ');
    FirstName.fill(' ');
    LastName.fill(' ');
    TotalScores.fill(' ');
    Mark.fill(' ');
}

namespace {

// One Copy per kind of field and direction: into the bytes from a const member (encoding), or
// from const bytes into the member (decoding). Each takes the field's place from the byte map
// and checks at compile time that the member is as wide as the field.
template <typename Field>
constexpr std::size_t OffsetOf(Field field) {
    return static_cast<std::size_t>(PlaceOf(field).offset);
}

template <auto F, typename T>
constexpr void CheckWidth() {
    static_assert(PlaceOf(F).width == sizeof(T), "a member and its field differ in width");
}

template <auto F, std::size_t N>
void Copy(std::uint8_t* at, const std::array<char, N>& text) {
    CheckWidth<F, std::array<char, N>>();
    std::memcpy(at + OffsetOf(F), text.data(), N);
}
template <auto F, std::size_t N>
void Copy(const std::uint8_t* at, std::array<char, N>& text) {
    CheckWidth<F, std::array<char, N>>();
    std::memcpy(text.data(), at + OffsetOf(F), N);
}

// Numbers are little-endian whatever the machine: byte i holds bits 8i to 8i + 7.
template <typename T>
using BitsOf = std::conditional_t<sizeof(T) == 2, std::uint16_t, std::uint32_t>;

template <auto F, typename T>
requires std::is_arithmetic_v<T>
void Copy(std::uint8_t* at, const T& value) {
    CheckWidth<F, T>();
    const BitsOf<T> bits = std::bit_cast<BitsOf<T>>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        at[OffsetOf(F) + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// The number whose little-endian bytes start at `at`.
template <typename T>
T LittleEndianValue(const std::uint8_t* at) {
    static_assert(std::is_arithmetic_v<T>);
    BitsOf<T> bits = 0;
    for (std::size_t i = sizeof(T); i-- > 0;)
        bits = static_cast<BitsOf<T>>((bits << 8) | at[i]);
    return std::bit_cast<T>(bits);
}

template <auto F, typename T>
requires std::is_arithmetic_v<T>
void Copy(const std::uint8_t* at, T& value) {
    CheckWidth<F, T>();
    value = LittleEndianValue<T>(at + OffsetOf(F));
}

// The fields before the rounds, each named once for both directions: Bytes is std::uint8_t
// and Record const to encode, the other way round to decode.
template <typename Bytes, typename Record>
void CopyHead(Bytes* b, Record& record) {
    Copy<RecordField::KeyName>(b, record.KeyName);
    Copy<RecordField::StartDate>(b, record.StartDate);
    Copy<RecordField::FirstName>(b, record.FirstName);
    Copy<RecordField::LastName>(b, record.LastName);
    Copy<RecordField::TotalScores>(b, record.TotalScores);
    Copy<RecordField::Handicap>(b, record.Handicap);
    Copy<RecordField::Mark>(b, record.Mark);
}

template <typename Bytes, typename Record>
void CopyRounds(Bytes* b, Record& record) {
    for (std::size_t k = 0; k < record.Rounds.size(); ++k) {
        Bytes* r = b + OffsetOf(RecordField::Rounds) + static_cast<std::size_t>(RoundLength) * k;
        auto& round = record.Rounds[k];
        Copy<RoundField::RoundDate>(r, round.RoundDate);
        Copy<RoundField::Score>(r, round.Score);
        Copy<RoundField::CourseRating>(r, round.CourseRating);
        Copy<RoundField::Slope>(r, round.Slope);
    }
}

}  // namespace

RecordBytes EncodeRecord(const GolferRecord& record) {
    RecordBytes bytes{};
    CopyHead(bytes.data(), record);
    CopyRounds(bytes.data(), record);
    return bytes;
}

void DecodeRecordHead(const std::uint8_t* bytes, GolferRecord& record) {
    CopyHead(bytes, record);
}

float ShownHandicap(const ShownFields& shown) {
    CheckWidth<RecordField::Handicap, float>();
    return LittleEndianValue<float>(shown.bytes.data() + OffsetOf(RecordField::Handicap) -
                                    ShownFields::Offset);
}

void DecodeRecordRounds(const std::uint8_t* bytes, GolferRecord& record) {
    CopyRounds(bytes, record);
}

GolferRecord DecodeRecord(const std::uint8_t* bytes) {
    GolferRecord record;
    CopyHead(bytes, record);
    CopyRounds(bytes, record);
    return record;
}

std::string CountText(long count) {
    if (count > 999)
        count = 999;
    if (count < -99)
        count = -99;
    if (count >= 100)
        return std::to_string(count);
    std::string text = (count < 0 ? "-" : " ") + std::to_string(count < 0 ? -count : count);
    text.resize(3, ' ');
    return text;
}

void SetTotalScores(GolferRecord& record, long count) {
    SetField(record.TotalScores, CountText(count));
}

long TotalScoresValue(const GolferRecord& record) {
    return RoundHalfEven(NumberAtStart(FieldText(record.TotalScores)));
}

void ClearRoundEntries(GolferRecord& record) {
    record.Rounds.fill(RoundEntry{});
}
GolferRecord RecordBuffer;

void ResetRecordBuffer() {
    RecordBuffer = GolferRecord{};
}
