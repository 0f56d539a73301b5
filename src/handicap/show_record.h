// ShowRecord: one golfer's whole record in the work area.
//
//   row 5   (1) Key Name, (2) Start Date from column 40 (over the key's 20th character)
//   row 6   (3) Last Name, (4) First Name
//   row 7   (5) Total Scores as stored, (6) Current handicap "##.#" at column 66
//   row 8   (7) how many lowest differentials the handicap rests on
//   row 9   the legend; rows 10..19 the round grid, rounds 1..10 left and 11..20 right
// The rounds come from the record itself. Rows 21 to 23 are cleared; rows 1 to 3 and 20 belong
// to the caller and are never written, whatever the record holds: a grid value too wide for its
// cells (a value from a damaged file) is shown shortened rather than run over the next item,
// the frame or the next row. The mark is not shown.
#pragma once

#include "store/golfer_record.h"

void ShowRecord(const GolferRecord& record);
// The handicap computed from the rounds in ScoreHistory (CalculateHandicap,
// handicap/compute_handicap.h), then the work area cleared and the record drawn.
void ComputeHandicap(GolferRecord& record);
