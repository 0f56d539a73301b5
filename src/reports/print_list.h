// PrintList: prints the club list in key order (main menu choice 3).
#pragma once

#include "store/golfer_record.h"

void PrintList(GolferRecord& record);
