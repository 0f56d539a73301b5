// `fairlow --check [DIR]`: the golfer file and its neighbours read for damage, nothing written.
//
// One line per finding, then a summary line. A finding names the record number and the key
// name where there is one. What counts as damage:
//   - a partial record at the end of "Scores.Ran" (some other program wrote there);
//   - a key name that more than one record carries (each such record gets a line);
//   - a total-scores field that is not a whole number as the program reads it (blanks read as
//     0, so "   " is fine and "x1" or "2.5" is not);
//   - a handicap, a course rating or a slope that is NaN or infinite;
//   - a control byte (below 32, or 127) in a text field: the printer writes it as a blank;
//   - a working file of a purge (its new file, the old file's second name, its intent record)
//     or an entry in the rewrite journal, left behind by a crash;
//   - a last "DELETED.seq" line without its CR LF (a log write cut short).
// A golfer marked for deletion is no damage; the summary counts the marked ones.
// Nothing is locked or opened for writing, so the check runs beside a working Fairlow.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "store/club_snapshot.h"

// The findings of a club already read: one line each, without the line end.
std::vector<std::string> FindDamage(const ClubSnapshot& club, const std::string& directory);

// Reads DIR's files, writes the findings and the summary to out; a golfer file that cannot be
// read is one line on err. The exit status: 0 nothing found, 1 something found, 2 unreadable.
int RunFileCheck(const std::string& directory, const std::string& directoryGiven, std::ostream& out,
                 std::ostream& err);
