// `fairlow --check [DIR]`: the golfer file and its neighbours read for damage, nothing written.
//
// One line per finding, each with what to do next, then a summary line. A finding names the
// record number and the key name where there is one. What counts as damage:
//   - a record cut short at the end of "Scores.Ran" (some other program wrote there, or a copy
//     stopped): the line names the golfer whose key the remaining bytes hold, as Fairlow shows
//     one golfer fewer;
//   - records shifted from some record on (a line-end conversion of a text-mode transfer put a
//     CR before every LF, or bytes were inserted or lost): one line naming the record where the
//     shift starts, in place of a line for each garbled record after it;
//   - a key name that more than one record carries: one line per key, its records listed (a
//     long list cut, with the count);
//   - a rounds-posted count that is not a whole number as the program reads it (blanks read as
//     0, so "   " is fine and "x1" or "2.5" is not);
//   - a value no club would hold (store/plausible_values.h), NaN or infinity among them;
//   - a control byte (below 32, or 127) in a text field: the printer writes it as a blank;
//   - a working file of a purge (its new file, the old file under its purge name, its intent
//     record) or an entry in the rewrite journal, left behind by a crash;
//   - a last "DELETED.seq" line without its CR LF (a log write cut short);
//   - "DELETED.seq" that is no plain file, or "Backups" that is no folder.
// Where a day's safety copy in "Backups" holds the club before the damage, the line names the
// newest such copy by its file name. The lines about single records stop after the first
// ListedRecordFindings, with one line counting the rest.
// A golfer marked for deletion is no damage; the summary counts the marked ones.
// "Scores.Ran" is read in blocks, never whole, so a club of a million golfers is checked in
// little memory; a FIFO, a device or a folder under that name is refused without being opened
// for more than a look at its kind. Nothing is locked or opened for writing, so the check runs
// beside a working Fairlow.
#pragma once

#include <ostream>
#include <string>
#include <vector>

inline constexpr long ListedRecordFindings = 100;

// What the check found in a data directory.
struct ClubCheck {
    long golfers = 0;  // whole records in "Scores.Ran"
    long marked = 0;
    std::vector<std::string> findings;  // one line each, without the line end
};

// Reads DIR's files for damage. False when "Scores.Ran" cannot be read, with one line (naming
// the file as the secretary gave its directory) in *why.
bool CheckClubFiles(const std::string& directory, const std::string& directoryGiven,
                    ClubCheck& check, std::string* why);

// Reads DIR's files, writes the findings and the summary to out; a golfer file that cannot be
// read is one line on err. The exit status: 0 nothing found, 1 something found, 2 unreadable.
int RunFileCheck(const std::string& directory, const std::string& directoryGiven, std::ostream& out,
                 std::ostream& err);
