/*
 * Copies one golfer's rounds and identity texts from a record into global working copies, and the
 * rounds back again. UnpackRounds and PackRounds mirror each other field by field, so a change to
 * one needs the same in the other. The texts go one way: nothing here writes them back.
 */
#include "store/score_history.h"

ScoreHistoryArrays ScoreHistory;
std::string WorkKey;
std::string WorkDate;
std::string WorkLastName;
std::string WorkFirstName;

void ResetScoreHistory() {
    // Clears slot 0 too, which UnpackRounds never touches.
    ScoreHistory = ScoreHistoryArrays{};
    WorkKey.clear();
    WorkDate.clear();
    WorkLastName.clear();
    WorkFirstName.clear();
}

void UnpackRounds(const GolferRecord& record) {
    // RoundsPerRecord must not exceed 20, the last index of the 21-slot arrays.
    for (int k = 1; k <= RoundsPerRecord; ++k) {
        const RoundEntry& round = Round(record, k);
        const auto slot = static_cast<std::size_t>(k);
        ScoreHistory.dates[slot] = round.RoundDate;
        ScoreHistory.scores[slot] = round.Score;
        ScoreHistory.courseRatings[slot] = round.CourseRating;
        ScoreHistory.slopes[slot] = round.Slope;
    }
}

// Overwrites every round with what the arrays hold, so they must already carry this golfer's
// rounds.
void PackRounds(GolferRecord& record) {
    for (int k = 1; k <= RoundsPerRecord; ++k) {
        RoundEntry& round = Round(record, k);
        const auto slot = static_cast<std::size_t>(k);
        round.RoundDate = ScoreHistory.dates[slot];
        round.Score = ScoreHistory.scores[slot];
        round.CourseRating = ScoreHistory.courseRatings[slot];
        round.Slope = ScoreHistory.slopes[slot];
    }
}

void LoadWorkFields(const GolferRecord& record) {
    // Replaces any key name or prefix a screen left in WorkKey.
    WorkKey = TrimmedField(record.KeyName);
    WorkDate = TrimmedField(record.StartDate);
    WorkLastName = TrimmedField(record.LastName);
    WorkFirstName = TrimmedField(record.FirstName);
}
