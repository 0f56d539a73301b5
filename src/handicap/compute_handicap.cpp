/*
 * Turns a golfer's rounds into a handicap: each score becomes a slope-adjusted differential, the
 * lowest few are averaged, and the average is scaled by 0.96. The rounds come from the shared
 * ScoreHistory, which must hold this golfer's scores before CalculateHandicap runs; the result and
 * the capped round count go back into the record.
 */
#include "handicap/compute_handicap.h"

#include <utility>

#include "store/score_history.h"

int DifferentialsUsed(long rounds) {
    if (rounds < 5)
        return 0;
    if (rounds >= 20)
        return 10;
    // Integer division drops the half: 7 and 8 rounds both give 2, and 16 gives 6. From 17 rounds
    // each further one adds a differential, so 17 gives 7 and 19 gives 9.
    if (rounds <= 16)
        return static_cast<int>((rounds - 3) / 2);
    return static_cast<int>(rounds - 10);
}

namespace {

long CappedCount(long count) {
    return count > RoundsPerRecord ? RoundsPerRecord : count;
}

// Ascending exchange sort of slots 1..count whose range shrinks to the last exchange; equal
// values never move.
void SortDifferentials(std::array<float, 21>& differentials, int count) {
    int limit = count;
    for (;;) {
        int last = 0;
        for (int i = 1; i <= limit - 1; ++i) {
            const auto at = static_cast<std::size_t>(i);
            if (differentials[at] > differentials[at + 1]) {
                std::swap(differentials[at], differentials[at + 1]);
                last = i;
            }
        }
        if (last == 0)
            return;
        // No pair past the last exchange was out of order, so those slots are final and the next
        // pass can stop short of them.
        limit = last;
    }
}

}  // namespace

// Slots count from 1; slot 0 and those past the count stay 0 and must be kept out of the sort, or
// they would pass for the lowest differentials.
std::array<float, 21> SortedDifferentials(const ScoreHistoryArrays& rounds, long count) {
    const long m = CappedCount(count);
    constexpr float standardSlope = 113.0f;
    std::array<float, 21> differentials{};
    for (long k = 1; k <= m; ++k) {
        const auto slot = static_cast<std::size_t>(k);
        const float slope = rounds.slopes[slot];
        const auto difference = static_cast<float>(static_cast<double>(rounds.scores[slot]) -
                                                   static_cast<double>(rounds.courseRatings[slot]));
        // A score of 90 on a rating of 70 and slope 120 gives 20 * 113 / 120, about 18.83. A zero
        // slope leaves the plain difference, avoiding a division by zero.
        differentials[slot] = slope != 0.0f
                                  ? static_cast<float>(static_cast<double>(difference) *
                                                       standardSlope / static_cast<double>(slope))
                                  : difference;
    }
    SortDifferentials(differentials, m > 0 ? static_cast<int>(m) : 0);
    return differentials;
}

float HandicapOf(const ScoreHistoryArrays& rounds, long count) {
    const int used = DifferentialsUsed(CappedCount(count));
    if (used == 0)
        return 0.0f;
    const std::array<float, 21> differentials = SortedDifferentials(rounds, count);
    float sum = 0.0f;
    // Rounded to a 32-bit float after every addition, as the stored handicaps always were.
    for (int i = 1; i <= used; ++i) {
        sum = static_cast<float>(static_cast<double>(sum) +
                                 static_cast<double>(differentials[static_cast<std::size_t>(i)]));
    }
    const auto average = static_cast<float>(static_cast<double>(sum) / used);
    constexpr float scale = 0.96f;
    return static_cast<float>(static_cast<double>(average) * static_cast<double>(scale));
}

void CalculateHandicap(GolferRecord& record) {
    const long rounds = CappedCount(TotalScoresValue(record));
    record.Handicap = HandicapOf(ScoreHistory, rounds);
    SetTotalScores(record, rounds);
}
