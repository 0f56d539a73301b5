// `fairlow --export-log [DIR]`: the log of removed golfers, "DELETED.seq", as CSV for a
// spreadsheet.
//
// The log is the purge's own form: one line per removed golfer, code page 437, the text fields
// in double quotes at their full widths and never escaped, the handicap and the rounds' scores
// and course ratings as bare numbers; a spreadsheet takes it wrongly or not at all. Here each
// line becomes one row in the export's form (reports/export_club.h): UTF-8 without a
// byte-order mark, RFC 4180, CR LF, one header row, and the export's own columns for what the
// log holds: the golfer's columns (key name to marked), then the score and the course rating
// of rounds 1 (the newest) to 20, a round never entered as empty fields. The log holds no round
// dates and no slopes, so there are no columns for them.
// A line that is not of the log's form (cut short, changed by hand) is left out and named on
// standard error. No log is no golfer removed: the header alone.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "reports/export_columns.h"

// The columns of a log row: the golfer's own columns of the export, then round k's score and
// course rating for k = 1 to 20.
const std::vector<ExportColumn>& DeletedLogColumns();

// The log of DIR as rows of cells, the header first, in the order of the log's lines; each line
// that is not of the log's form is one line in problems ("DELETED.seq line 7: ..."). False
// when the log exists but cannot be read, with one line in *why.
bool ReadDeletedLogRows(const std::string& directory, std::vector<std::vector<std::string>>& rows,
                        std::vector<std::string>& problems, std::string* why);

// Writes DIR's log to out as CSV. The exit status: 0 written, 1 a line left out or standard
// output failed, 2 the log cannot be read.
int RunExportLog(const std::string& directory, const std::string& directoryGiven, std::ostream& out,
                 std::ostream& err);
