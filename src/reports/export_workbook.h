// `fairlow --export [DIR] --output FILE.xlsx`: the club as a workbook a spreadsheet opens as it
// is, with no import dialog and no guess at the text's code or the locale's decimal sign.
//
//   sheet "Golfers"  the export's columns (reports/export_columns.h), one row per golfer in
//                    key-name order: numbers as numbers, ISO dates as date cells shown
//                    yyyy-mm-dd, texts as text, empty cells empty; the header row bold, frozen
//                    and filtered, each column as wide as its widest cell
//   sheet "Deleted"  the log of purged golfers, as --export-log gives it
// libxlsxwriter writes the workbook under the temporary name of reports/output_file.h; it is
// flushed and renamed only once whole, so a failure leaves nothing under the name.
#pragma once

#include <string>
#include <vector>

#include "reports/export_columns.h"
#include "store/club_snapshot.h"

// A sheet of rows of texts with a kind per column, for the log.
struct SheetRows {
    std::vector<std::string> header;
    std::vector<CellKind> kinds;  // one per header column
    std::vector<std::vector<std::string>> rows;
};

// The log of purged golfers in DIR ("DELETED.seq") as rows: key name, start date, last name,
// first name, marked, handicap, rounds posted, then score and course rating of rounds 1 to 20,
// as its lines hold them (texts in UTF-8 without their trailing blanks). No log, no rows.
SheetRows DeletedLogSheet(const std::string& directory);

// Writes the workbook at path; 0, or the errno of what failed (EIO when the library reports no
// errno of its own).
int WriteClubWorkbook(const std::string& path, const ClubSnapshot& club, const SheetRows& log);
