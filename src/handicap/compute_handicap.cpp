#include "handicap/compute_handicap.h"

#include <utility>

#include "handicap/show_record.h"
#include "store/score_history.h"
#include "ui/screen_toolkit.h"

std::array<float, 21> RoundDifference{};
std::array<float, 21> Differential{};

int DifferentialsUsed(long rounds) {
    if (rounds < 5)
        return 0;
    if (rounds >= 20)
        return 10;
    if (rounds <= 16)
        return static_cast<int>((rounds - 3) / 2);
    return static_cast<int>(rounds - 10);
}

namespace {

// Ascending exchange sort whose range shrinks to the last exchange; equal values never move.
void SortDifferentials(int count) {
    int limit = count;
    for (;;) {
        int last = 0;
        for (int i = 1; i <= limit - 1; ++i) {
            if (Differential[static_cast<std::size_t>(i)] >
                Differential[static_cast<std::size_t>(i + 1)]) {
                std::swap(Differential[static_cast<std::size_t>(i)],
                          Differential[static_cast<std::size_t>(i + 1)]);
                last = i;
            }
        }
        if (last == 0)
            return;
        limit = last;
    }
}

}  // namespace

void CalculateHandicap(GolferRecord& record) {
    const long n = TotalScoresValue(record);
    const long m = n > RoundsPerRecord ? RoundsPerRecord : n;
    constexpr float standardSlope = 113.0f;
    for (long k = 1; k <= m; ++k) {
        const auto slot = static_cast<std::size_t>(k);
        const float slope = ScoreHistory.slopes[slot];
        RoundDifference[slot] =
            static_cast<float>(static_cast<double>(ScoreHistory.scores[slot]) -
                               static_cast<double>(ScoreHistory.courseRatings[slot]));
        Differential[slot] = slope != 0.0f
                                 ? static_cast<float>(static_cast<double>(RoundDifference[slot]) *
                                                      standardSlope / static_cast<double>(slope))
                                 : RoundDifference[slot];
    }
    SortDifferentials(m > 0 ? static_cast<int>(m) : 0);
    float handicap = 0.0f;
    const int used = DifferentialsUsed(m);
    if (used > 0) {
        float sum = 0.0f;
        // Rounded to a 32-bit float after every addition, as the stored handicaps always were.
        for (int i = 1; i <= used; ++i) {
            sum =
                static_cast<float>(static_cast<double>(sum) +
                                   static_cast<double>(Differential[static_cast<std::size_t>(i)]));
        }
        const auto average = static_cast<float>(static_cast<double>(sum) / used);
        constexpr float scale = 0.96f;
        handicap = static_cast<float>(static_cast<double>(average) * static_cast<double>(scale));
    }
    record.Handicap = handicap;
    SetTotalScores(record, m);
}

void ComputeHandicap(GolferRecord& record) {
    CalculateHandicap(record);
    ClearWorkArea();
    ShowRecord(record);
}
