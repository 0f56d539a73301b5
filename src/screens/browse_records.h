// BrowseRecords: finds a golfer by key prefix and pages through the club in key order; the hub
// of the record screens (main menu choices 2 and 5).
#pragma once

#include <string_view>

#include "store/golfer_record.h"

void BrowseRecords(GolferRecord& record);
// The browse's M marks the golfer for deletion and U unmarks it, written at once and shown;
// any other key does nothing.
void ToggleMark(GolferRecord& record, std::string_view key);
