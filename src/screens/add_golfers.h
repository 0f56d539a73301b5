// AddGolfers: enters new golfers with their first rounds (main menu choice 1).
#pragma once

#include "store/golfer_record.h"

void AddGolfers(GolferRecord& record);
