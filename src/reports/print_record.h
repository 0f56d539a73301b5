// PrintRecord: prints the golfer on the browse screen, all of it or name and handicap only.
#pragma once

#include "store/golfer_record.h"

void PrintRecord(GolferRecord& record);
