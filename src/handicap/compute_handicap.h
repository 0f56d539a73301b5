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

// Lowest differentials averaged for a number of rounds on record: 0 below 5 rounds, then 1 for
// 5 or 6, 2 for 7 or 8, ... 6 for 15 or 16, 7 for 17, 8 for 18, 9 for 19, 10 for 20 and above.
int DifferentialsUsed(long rounds);

// Working arrays of the calculation, slots 1..20, kept between calls. The differentials are
// sorted in place, so after a call their order no longer matches the rounds.
extern std::array<float, 21> RoundDifference;  // score - course rating
extern std::array<float, 21> Differential;

// Computes the handicap from ScoreHistory slots 1..n (n read from TotalScores, at most 20),
// stores it in Handicap, rewrites TotalScores as the capped count, then clears the work area
// and draws the record. The file is not written.
void ComputeHandicap(GolferRecord& record);
// The same calculation without the screen: stores Handicap and the capped TotalScores.
void CalculateHandicap(GolferRecord& record);
