// `fairlow --export [DIR] --output FILE.xlsx`: the club as a workbook a spreadsheet opens as it
// is, with no import dialog and no guess at the text's code or the locale's decimal sign.
//
//   sheet "Golfers"  the export's columns (reports/export_columns.h), one row per golfer in
//                    key-name order: numbers as numbers, ISO dates as date cells shown
//                    yyyy-mm-dd, texts as text, empty cells empty; the header row bold, frozen
//                    and filtered, each column as wide as its widest cell
//   sheet "Deleted"  the log of purged golfers, as --export-log gives it (reports/export_log.h)
// libxlsxwriter writes the workbook under the temporary name of reports/output_file.h; it is
// flushed and renamed only once whole, so a failure leaves nothing under the name.
#pragma once

#include <string>
#include <vector>

#include "reports/export_club.h"
#include "reports/export_columns.h"
#include "store/club_snapshot.h"

// True for a name that asks for a workbook: it ends in ".xlsx".
bool IsWorkbookName(const std::string& path);

// `--export --output FILE.xlsx`: reads DIR's golfer file and log and writes the workbook; a file
// that cannot be read or written is one line on err, and so is each finding of the check and
// each log line left out. The exit status: 0 written from a sound club, 1 written from a
// damaged one or the workbook not written, 2 the golfer file or the log unreadable.
int RunWorkbookExport(const std::string& directory, const std::string& directoryGiven,
                      const ExportTarget& target, std::ostream& err);

// A sheet of rows of texts with a kind per column.
struct SheetRows {
    std::vector<std::string> header;
    std::vector<CellKind> kinds;  // one per header column
    std::vector<std::vector<std::string>> rows;
};

// Writes the workbook at path, the log's rows as the sheet "Deleted"; 0, or the errno of what
// failed (EIO when the library reports no errno of its own).
int WriteClubWorkbook(const std::string& path, const ClubSnapshot& club, const SheetRows& log);
