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

// Each routine takes the field's place from the byte map and checks at compile time that the
// member it copies is as wide as the field.
template <typename Field>
constexpr std::size_t OffsetOf(Field field) {
    return static_cast<std::size_t>(PlaceOf(field).offset);
}

template <auto F, typename T>
constexpr void CheckWidth() {
    static_assert(PlaceOf(F).width == sizeof(T), "a member and its field differ in width");
}

template <auto F, std::size_t N>
void PutText(std::uint8_t* at, const std::array<char, N>& text) {
    CheckWidth<F, std::array<char, N>>();
    std::memcpy(at + OffsetOf(F), text.data(), N);
}
template <auto F, std::size_t N>
void GetText(const std::uint8_t* at, std::array<char, N>& text) {
    CheckWidth<F, std::array<char, N>>();
    std::memcpy(text.data(), at + OffsetOf(F), N);
}

// Numbers are little-endian whatever the machine: byte i holds bits 8i to 8i + 7.
template <auto F, typename T>
void PutNumber(std::uint8_t* at, T value) {
    CheckWidth<F, T>();
    using Bits = std::conditional_t<sizeof(T) == 2, std::uint16_t, std::uint32_t>;
    const Bits bits = std::bit_cast<Bits>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        at[OffsetOf(F) + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}
template <auto F, typename T>
void GetNumber(const std::uint8_t* at, T& value) {
    CheckWidth<F, T>();
    using Bits = std::conditional_t<sizeof(T) == 2, std::uint16_t, std::uint32_t>;
    Bits bits = 0;
    for (std::size_t i = sizeof(T); i-- > 0;)
        bits = static_cast<Bits>((bits << 8) | at[OffsetOf(F) + i]);
    value = std::bit_cast<T>(bits);
}

std::size_t RoundStart(std::size_t k) {
    return OffsetOf(RecordField::Rounds) + static_cast<std::size_t>(RoundLength) * k;
}

}  // namespace

RecordBytes EncodeRecord(const GolferRecord& record) {
    RecordBytes bytes{};
    std::uint8_t* b = bytes.data();
    PutText<RecordField::KeyName>(b, record.KeyName);
    PutText<RecordField::StartDate>(b, record.StartDate);
    PutText<RecordField::FirstName>(b, record.FirstName);
    PutText<RecordField::LastName>(b, record.LastName);
    PutText<RecordField::TotalScores>(b, record.TotalScores);
    PutNumber<RecordField::Handicap>(b, record.Handicap);
    PutText<RecordField::Mark>(b, record.Mark);
    for (std::size_t k = 0; k < record.Rounds.size(); ++k) {
        std::uint8_t* r = b + RoundStart(k);
        const RoundEntry& round = record.Rounds[k];
        PutNumber<RoundField::RoundDate>(r, round.RoundDate);
        PutNumber<RoundField::Score>(r, round.Score);
        PutNumber<RoundField::CourseRating>(r, round.CourseRating);
        PutNumber<RoundField::Slope>(r, round.Slope);
    }
    return bytes;
}

void DecodeRecordHead(const std::uint8_t* b, GolferRecord& record) {
    GetText<RecordField::KeyName>(b, record.KeyName);
    GetText<RecordField::StartDate>(b, record.StartDate);
    GetText<RecordField::FirstName>(b, record.FirstName);
    GetText<RecordField::LastName>(b, record.LastName);
    GetText<RecordField::TotalScores>(b, record.TotalScores);
    GetNumber<RecordField::Handicap>(b, record.Handicap);
    GetText<RecordField::Mark>(b, record.Mark);
}

GolferRecord DecodeRecord(const std::uint8_t* b) {
    GolferRecord record;
    DecodeRecordHead(b, record);
    for (std::size_t k = 0; k < record.Rounds.size(); ++k) {
        const std::uint8_t* r = b + RoundStart(k);
        RoundEntry& round = record.Rounds[k];
        GetNumber<RoundField::RoundDate>(r, round.RoundDate);
        GetNumber<RoundField::Score>(r, round.Score);
        GetNumber<RoundField::CourseRating>(r, round.CourseRating);
        GetNumber<RoundField::Slope>(r, round.Slope);
    }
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
