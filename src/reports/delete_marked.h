// DeleteMarked: removes the golfers marked for deletion, logging them (main menu choice 6).
//
// The kept golfers are copied in key order into a new golfer file that replaces "Scores.Ran";
// each dropped golfer gets one line in "DELETED.seq". How the files are kept whole through a
// crash or a failure is told in reports/purge_files.h.
#pragma once

#include "reports/purge_files.h"
#include "store/golfer_record.h"

void DeleteMarked(GolferRecord& record);

// Test seam, false in the program: the purge takes its steps on the program's thread alone, as
// it does where no helper thread can be started.
extern bool PurgeWithoutHelperThreads;
