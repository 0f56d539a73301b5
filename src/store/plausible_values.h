// The values a golf club's own records can hold, for the check and the import: a value
// outside them was not typed by a secretary but came from damage (a shifted file, another
// program) and is named by --check.
//
// The program itself checks no range when a value is typed, so these are wide: they say what
// no club would ever post, not what is usual.
//   score          9 to 200: nine holes in one stroke each is the least a card can show, and
//                  200 is over eleven strokes a hole on eighteen holes;
//   course rating  25 to 90: a short nine-hole course is rated near 27, the hardest eighteen-hole
//                  courses a little under 80;
//   slope          0 (no slope given: the differential is the score minus the rating) or 55 to
//                  155, the whole scale slope ratings are given on;
//   rounds posted  0 to 99: what the three-character count holds; a negative count is damage;
//   handicap       -10.0 to 99.9: the best players play off about +8 (shown as -8.0), and 99.9
//                  is the widest value the record screen's ##.# shows;
//   round date     0 or more: a date is the plain number the secretary typed, so only a negative
//                  one cannot be.
// A round never entered (all four values zero) is not checked.
#pragma once

#include <cmath>

struct PlausibleRange {
    double low;
    double high;
};

inline constexpr PlausibleRange ScoreRange{9, 200};
inline constexpr PlausibleRange CourseRatingRange{25, 90};
inline constexpr PlausibleRange SlopeRange{55, 155};  // or exactly 0
inline constexpr PlausibleRange RoundsPostedRange{0, 99};
inline constexpr PlausibleRange HandicapRange{-10.0, 99.9};
inline constexpr double LowestRoundDate = 0;

inline bool InRange(double value, PlausibleRange range) {
    return std::isfinite(value) && value >= range.low && value <= range.high;
}
inline bool SlopeIsPlausible(double slope) {
    return slope == 0 || InRange(slope, SlopeRange);
}
// The handicap is stored as a 32-bit float; 99.9 is not exact in it, so the one decimal the
// screen shows is what is compared.
inline bool HandicapIsPlausible(float handicap) {
    return std::isfinite(handicap) &&
           InRange(std::round(static_cast<double>(handicap) * 10) / 10, HandicapRange);
}
