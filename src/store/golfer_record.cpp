#include "store/golfer_record.h"

#include <bit>
#include <cstring>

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

void PutU16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}
void PutU32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
std::uint16_t GetU16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}
std::uint32_t GetU32(const std::uint8_t* at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | at[i];
    return value;
}

template <std::size_t N>
void PutText(std::uint8_t* at, const std::array<char, N>& field) {
    std::memcpy(at, field.data(), N);
}
template <std::size_t N>
void GetText(const std::uint8_t* at, std::array<char, N>& field) {
    std::memcpy(field.data(), at, N);
}

constexpr int RoundsOffset = 61;
constexpr int RoundLength = 12;

}  // namespace

RecordBytes EncodeRecord(const GolferRecord& record) {
    RecordBytes bytes{};
    std::uint8_t* b = bytes.data();
    PutText(b + 0, record.KeyName);
    PutText(b + 20, record.StartDate);
    PutText(b + 28, record.FirstName);
    PutText(b + 38, record.LastName);
    PutText(b + 53, record.TotalScores);
    PutU32(b + 56, std::bit_cast<std::uint32_t>(record.Handicap));
    PutText(b + 60, record.Mark);
    for (int k = 0; k < RoundsPerRecord; ++k) {
        std::uint8_t* r = b + RoundsOffset + RoundLength * k;
        const RoundEntry& round = record.Rounds[static_cast<std::size_t>(k)];
        PutU16(r + 0, static_cast<std::uint16_t>(round.RoundDate));
        PutU16(r + 2, static_cast<std::uint16_t>(round.Score));
        PutU32(r + 4, std::bit_cast<std::uint32_t>(round.CourseRating));
        PutU32(r + 8, std::bit_cast<std::uint32_t>(round.Slope));
    }
    return bytes;
}

void DecodeRecordHead(const std::uint8_t* b, GolferRecord& record) {
    GetText(b + 0, record.KeyName);
    GetText(b + 20, record.StartDate);
    GetText(b + 28, record.FirstName);
    GetText(b + 38, record.LastName);
    GetText(b + 53, record.TotalScores);
    record.Handicap = std::bit_cast<float>(GetU32(b + 56));
    GetText(b + 60, record.Mark);
}

GolferRecord DecodeRecord(const std::uint8_t* b) {
    GolferRecord record;
    DecodeRecordHead(b, record);
    for (int k = 0; k < RoundsPerRecord; ++k) {
        const std::uint8_t* r = b + RoundsOffset + RoundLength * k;
        RoundEntry& round = record.Rounds[static_cast<std::size_t>(k)];
        round.RoundDate = static_cast<std::int16_t>(GetU16(r + 0));
        round.Score = static_cast<std::int16_t>(GetU16(r + 2));
        round.CourseRating = std::bit_cast<float>(GetU32(r + 4));
        round.Slope = std::bit_cast<float>(GetU32(r + 8));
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
