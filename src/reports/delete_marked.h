// DeleteMarked: removes the golfers marked for deletion, logging them (main menu choice 6).
#pragma once

#include "store/golfer_record.h"

void DeleteMarked(GolferRecord& record);
