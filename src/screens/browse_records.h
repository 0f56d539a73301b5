// BrowseRecords: finds a golfer by key prefix and pages through the club in key order; the hub
// of the record screens (main menu choices 2 and 5). ToggleMark marks or unmarks the golfer.
#pragma once

#include "store/golfer_record.h"

void BrowseRecords(GolferRecord& record);
void ToggleMark(GolferRecord& record);
