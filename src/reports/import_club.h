// `fairlow --import FILE.csv [DIR]`: golfers brought into the club from a spreadsheet's CSV.
//
// The file: UTF-8 (a byte-order mark is passed over), RFC 4180 as libcsv reads it (quoted
// fields, embedded commas, quotes and line ends, CR LF or LF, a trailing empty line), a header
// row whose names are the export's columns (reports/export_columns.h) or any of them holding at
// least the key name, last name and first name, matched with case and blanks ignored. Rows are
// numbered as a spreadsheet numbers them: the header is row 1.
//
// Every row is checked before anything is written. A bad row is one line on standard error
// naming the row and the column ("fairlow: club.csv row 14, key name: "SMITHJ" is already in
// the club"),
// up to 50 lines and then a count; a fault of the whole file (unreadable, empty, not UTF-8, a
// header Fairlow does not know) is one line. Either way nothing is written and the status is 1.
//
// Otherwise, in DIR and under its lock (a Fairlow running there refuses the import, and a
// Fairlow started while it runs is refused):
//   1. an interrupted purge or import is settled as start-up settles it, and the golfer file is
//      opened as start-up opens it (a golfer's rewrite cut short is put right);
//   2. each new golfer's handicap is computed as the screens compute it; a handicap column in
//      the file is only compared, each difference one line on standard output;
//   3. the day's safety copy is taken (a failure is said and the import goes on);
//   4. the new golfer file, the club's records as they stand and the new golfers after them, is
//      built beside "Scores.Ran", flushed and renamed in by the purge's own steps, so a crash
//      leaves the club all before or all after the import, and the next start-up or import
//      settles it (reports/purge_files.h).
// --dry-run checks and says what would be added, writes nothing and takes no lock.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "store/golfer_record.h"

struct ImportRequest {
    std::string file;            // the CSV, absolute
    std::string fileGiven;       // as typed, for messages
    std::string directory;       // DIR, absolute
    std::string directoryGiven;  // as typed, for messages
    bool dryRun = false;
};

// Runs the import; the exit status: 0 added (or, for a dry run, could be), 1 refused or failed.
int RunImport(const ImportRequest& request, std::ostream& out, std::ostream& err);

// ---- The reading and the checks, without the club's files ----

// A golfer the file brings, ready to be written.
struct ImportedGolfer {
    GolferRecord record;
    long row = 0;               // the spreadsheet's row number
    std::string handicapGiven;  // the file's handicap cell, "" when it has none
};

// What a file holds, read against the keys already in the club.
struct ImportPlan {
    std::string fileError;                // a fault of the whole file, "" for none
    std::vector<ImportedGolfer> golfers;  // in the file's order
    std::vector<std::string> rowErrors;   // one line per bad row, without the line end
};

// The trimmed key names of the club, as stored (code page 437).
using ClubKeys = std::unordered_set<std::string>;

// Reads the CSV text; fileGiven names the file in every line.
ImportPlan PlanImport(std::string_view csv, const std::string& fileGiven, const ClubKeys& club);

// Bad rows shown in full before the rest are only counted.
inline constexpr std::size_t RowErrorsShown = 50;
