// The working copies the screens edit: the rounds of one golfer and four identity texts.
//
// ScoreHistory holds a golfer's rounds in four parallel arrays, slot k = round k, slot 1 the
// newest. Slot 0 is never filled by a screen and stays zero: it is what moves into slot 1 when
// adding a score shifts the history down to make room. The handicap calculation reads these
// arrays, not the record. They are global, zero at start, and keep what the last screen put in.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "store/golfer_record.h"

struct ScoreHistoryArrays {
    std::array<std::int16_t, 21> dates{};   // RoundDate of slot k
    std::array<std::int16_t, 21> scores{};  // Score of slot k
    std::array<float, 21> courseRatings{};  // CourseRating of slot k
    std::array<float, 21> slopes{};         // Slope of slot k
};

extern ScoreHistoryArrays ScoreHistory;  // written by the round screens, read by ComputeHandicap

// Round k of the record into slot k, for k = 1 to 20.
void UnpackRounds(const GolferRecord& record);
// Slot k into round k of the record, for k = 1 to 20.
void PackRounds(GolferRecord& record);

// Shared working texts: LoadWorkFields fills them from a record, trimmed; screens also keep a
// typed key name or prefix in WorkKey, and the list and purge the key being processed.
extern std::string WorkKey;
extern std::string WorkDate;
extern std::string WorkLastName;
extern std::string WorkFirstName;

void LoadWorkFields(const GolferRecord& record);

// Every slot zero and every working text empty, as the program starts.
void ResetScoreHistory();
