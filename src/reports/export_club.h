// `fairlow --export [DIR]`: every golfer as one CSV row, for a spreadsheet.
//
// RFC 4180: one header row, then one row per golfer in key-name order; CR LF after every row;
// a field holding a comma, a double quote, CR or LF is put in double quotes, and a double quote
// inside it is doubled. Texts are code page 437 converted to UTF-8 (each byte as the glyph the
// screen shows), with no byte-order mark and their trailing blanks dropped. The columns and
// what each cell holds are the one table of reports/export_columns.h, which the workbook and
// the import read too. Numbers have a decimal point and no blanks.
// A damaged club is exported as far as its whole records go, and the check's findings are
// named on standard error.
// Read-only like the check: no lock, nothing opened for writing.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "store/club_snapshot.h"

// One CSV row of the given cells, CR LF ended: a cell holding a comma, a double quote, CR or LF
// in double quotes with its quotes doubled.
std::string CsvRow(const std::vector<std::string>& cells);

// The header row and every golfer's row, CR LF ended.
std::string ClubCsv(const ClubSnapshot& club);

// Where the export goes: standard output (an empty path) or a CSV file, written whole or not at
// all (reports/output_file.h); a workbook is reports/export_workbook.h's.
struct ExportTarget {
    std::string path;   // absolute; "" for standard output
    std::string given;  // as typed, for messages
};

// The findings of the check on DIR's files after an export, one line each on err: 0 for none,
// 1 otherwise, so the secretary does not take the sheet of a damaged club for the whole club.
int ReportExportFindings(const std::string& directory, const std::string& directoryGiven,
                         std::ostream& err);

// Reads DIR's golfer file and writes the export; a file that cannot be read or written is one
// line on err; each finding of the check is one line on err. The exit status: 0 written from a
// sound club, 1 written from a damaged one or the output failed, 2 the golfer file unreadable.
int RunExport(const std::string& directory, const std::string& directoryGiven,
              const ExportTarget& target, std::ostream& out, std::ostream& err);
