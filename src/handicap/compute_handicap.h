// The handicap: 0.96 times the mean of the lowest differentials of the last 20 rounds.
//
// A round's differential is its score minus its course rating, scaled by 113 over its slope
// value whenever a slope value is given (113 is the slope of a course of standard difficulty).
// How many of the lowest differentials are averaged depends on the rounds on record
// (DifferentialsUsed). The arithmetic is that of 32-bit floats, step by step, so the stored
// handicap is the same bit pattern the club's earlier records were computed with.
#pragma once

#include <array>

#include "store/golfer_record.h"
#include "store/score_history.h"

// Lowest differentials averaged for a number of rounds on record: 0 below 5 rounds, then 1 for
// 5 or 6, 2 for 7 or 8, ... 6 for 15 or 16, 7 for 17, 8 for 18, 9 for 19, 10 for 20 and above.
int DifferentialsUsed(long rounds);

// The differentials of rounds 1..n of the history (n the count, at most 20) in ascending order in
// slots 1..n; every other slot is zero. Equal differentials keep the order of their rounds.
std::array<float, 21> SortedDifferentials(const ScoreHistoryArrays& rounds, long count);
// The handicap of rounds 1..n of the history, n the count of rounds on record capped at 20.
float HandicapOf(const ScoreHistoryArrays& rounds, long count);

// The handicap of the golfer's rounds in ScoreHistory, with n read from TotalScores: stores it
// in Handicap and rewrites TotalScores as the capped count. The file is not written.
// ComputeHandicap (handicap/show_record.h) does the same and draws the record.
void CalculateHandicap(GolferRecord& record);
