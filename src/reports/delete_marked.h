// DeleteMarked: removes the golfers marked for deletion, logging them (main menu choice 6).
//
// The kept golfers are copied in key order into a new golfer file that replaces "Scores.Ran";
// each dropped golfer gets one line in "DELETED.seq". How the files are kept whole through a
// crash or a failure is told in reports/purge_files.h.
#pragma once

#include "reports/purge_files.h"
#include "store/golfer_record.h"

void DeleteMarked(GolferRecord& record);
