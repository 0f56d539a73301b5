// The columns of the club as a spreadsheet sees it: one table for the CSV export, the workbook
// and the import, so a column added or renamed here reaches all three at once.
//
// A column is one value of a golfer: an identity field, the count, the handicap, the mark, or
// one value of round k (1 to 20, round 1 the newest, and so named in its header). Its cell is
// the text the CSV writes; the kind says how a workbook holds that text (a number, a date, or
// text as it stands) and how the import reads it back.
//
// What a spreadsheet must not be misled by: a round never entered (all four values zero) is
// four empty cells, not zeros that would count in a mean of scores; the handicap is empty where
// it averages no differential (fewer than 5 rounds), not a scratch golfer's 0.0, and the
// column after it says how many differentials it averages; the start date is ISO 8601 where
// the text reads as the program's own month-first form (07/04/18), which a day-first
// spreadsheet would read wrongly, with the text as typed beside it; a value that is no number
// (NaN, infinite: a damaged record) is an empty cell.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/golfer_record.h"

// Which value of the golfer a column holds.
enum class ColumnField {
    KeyName,
    LastName,
    FirstName,
    StartDate,              // ISO 8601 when the text reads as a date, the text otherwise
    StartDateTyped,         // as typed
    RoundsPosted,           // TotalScores as the program reads it
    Handicap,               // one decimal, as the record screen shows it; empty below 5 rounds
    DifferentialsAveraged,  // how many of the lowest differentials the handicap averages
    Marked,                 // "yes" or "no"
    RoundDate,              // round k's date as typed, a plain number
    RoundScore,
    RoundRating,
    RoundSlope,
};

// How a spreadsheet holds a column's cells. An empty cell stays empty whatever the kind, and a
// cell of a date column that is not an ISO date ("2024-03-07") stays the text it is.
enum class CellKind {
    Text,
    Number,
    IsoDate,
};

struct ExportColumn {
    std::string name;  // the header: "key name", "round 3 slope"
    ColumnField field;
    CellKind kind;
    int round = 0;  // 1..20 for a round's value, 0 otherwise
};

// Every column, in the export's order: the golfer's own values, then rounds 1 to 20.
const std::vector<ExportColumn>& ExportColumns();

// The cell of a golfer in a column, as the CSV writes it: texts in UTF-8 without their trailing
// blanks, numbers in the shortest form that reads back as the stored value.
std::string CellText(const GolferRecord& golfer, const ExportColumn& column);

// The start date as ISO 8601 ("2018-07-04") when the text, blanks around it dropped, reads as
// a date: month, day and year in that order, separated by the same one of "/", "-" or ".",
// one or two digits for the month and the day, two or four for the year (two-digit years 69
// to 99 are 19xx, 00 to 68 are 20xx), a day the month has. Empty when it does not read as one.
std::string IsoDateOfTyped(const std::string& typed);

// A header as the import compares it: letters a to z lower-cased and every blank dropped, so
// "Key Name", "key name" and "KEYNAME" are one column.
std::string ComparableHeader(std::string_view header);
