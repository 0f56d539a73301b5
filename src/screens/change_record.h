// ChangeRecord: revises the identity fields of the golfer on the browse screen (command R).
#pragma once

#include "store/golfer_record.h"

void ChangeRecord(GolferRecord& record);
