// AddScores: posts new rounds for the golfer on the browse screen (command A).
#pragma once

#include "store/golfer_record.h"

void AddScores(GolferRecord& record);
