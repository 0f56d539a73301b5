// The day's safety copy of the club, taken before the first change of each day.
//
// A purged golfer's rounds cannot be rebuilt from "DELETED.seq", and a wrong correction
// overwrites the old value, so before the first change of a day (an add, a posted or corrected
// round, a changed key, a mark, a purge) the club as it stood is copied into the data
// directory's "Backups" folder:
//   Backups/DELETED-YYYY-MM-DD.seq   the log (when there is one), copied first
//   Backups/Scores-YYYY-MM-DD.Ran    the golfer file, copied last: while it is there, the day's
//                                    copy is whole and is never taken again that day
// Each is written under a temporary name ending in ".tmp", flushed and renamed, so a copy
// under its own name is always whole. The newest 14 days up to today are kept; older copies
// are removed. A copy dated after today (the clock is wrong now, or was when it was made) is
// kept, is not counted among the 14, and the copy just made is never removed; the welcome
// screen says once per run that the date is before the newest copy, and --check names them.
// The copy is silent. When it fails, one line on the message rows says so until a key is
// pressed, the screen is put back as it was, no temporary file is left, and the change goes
// ahead: the copy guards the club, it must never stop the secretary's work.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

inline constexpr const char* BackupFolderName = "Backups";
inline constexpr int DailyCopiesKept = 14;

// The one call in each write path: takes the day's copy if this run has not yet tried today.
void TakeDailyCopy();
// Removes what a copy cut short by a crash or a power cut left under its temporary name; run
// at start-up, while this Fairlow holds the data directory, so no copy is under way.
void RemoveUnfinishedCopies();
// Forgets the day of the last try, as a fresh process has it (tests run the program twice).
void ForgetDailyCopy();

// The copy for the day of the clock reading in the current directory: "" when it was made or
// was already there, otherwise the line that names the failure and the file. Older copies past
// the newest DailyCopiesKept days are removed after a copy is made.
std::string MakeDailyCopy(const ClockReading& day);
// The names of the copies in `folder` dated after the day, sorted.
std::vector<std::string> CopiesAfter(const std::string& folder, const ClockReading& today);
// The welcome screen's line when a copy is dated after today ("" otherwise).
std::string ClockNote(const ClockReading& today);
// "2024-03-07".
std::string DayName(const ClockReading& day);
