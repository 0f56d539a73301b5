// DeleteMarked: removes the golfers marked for deletion, logging them (main menu choice 6).
//
// The kept golfers are copied in key order into a new golfer file that replaces "Scores.Ran";
// each dropped golfer gets one line in "DELETED.seq". How the files are kept whole through a
// crash or a failure is told in reports/purge_files.h.
#pragma once

#include "store/golfer_record.h"

void DeleteMarked(GolferRecord& record);

// Called at start-up before the golfer file is opened: puts right what an interrupted purge
// left behind. When "Scores.Ran" is missing it is restored from "Scores.Bak" (the old club, the
// marks still set), or failing that from "GolfFILT.DAT", the only golfers left in the directory.
// Then, "Scores.Ran" being whole, a left-over "GolfFILT.DAT" or "Scores.Bak" is removed.
void RecoverInterruptedPurge();
