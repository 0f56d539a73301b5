// CorrectScores: corrects single round values of the golfer on the browse screen (command C).
#pragma once

#include "store/golfer_record.h"

void CorrectScores(GolferRecord& record);
