/*
 * Builds the ordered column list that the CSV rows, their header and the removed-golfer log share,
 * and turns one golfer and one column into cell text. ExportColumns assembles the list once from
 * two small tables, and callers pass its entries back to CellText, which picks a formatter by the
 * column's field. Round columns also carry a round number, which CellText uses to fetch the round
 * before RoundCell formats it. The date parser and ComparableHeader stand apart from that path and
 * keep no state.
 */
#include "reports/export_columns.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "handicap/compute_handicap.h"
#include "text/cp437.h"
#include "text/number_text.h"

namespace {

// The golfer's own columns, before the rounds.
struct GolferColumn {
    const char* name;
    ColumnField field;
    CellKind kind;
};
// The order here is the order of the sheet. MakeLogColumns keeps whatever has round 0, so a row
// added here appears in the log of removed golfers too.
const GolferColumn GolferColumns[] = {
    {"key name", ColumnField::KeyName, CellKind::Text},
    {"last name", ColumnField::LastName, CellKind::Text},
    {"first name", ColumnField::FirstName, CellKind::Text},
    {"start date", ColumnField::StartDate, CellKind::IsoDate},
    {"start date as typed", ColumnField::StartDateTyped, CellKind::Text},
    {"rounds posted", ColumnField::RoundsPosted, CellKind::Number},
    {"handicap", ColumnField::Handicap, CellKind::Number},
    {"differentials averaged", ColumnField::DifferentialsAveraged, CellKind::Number},
    {"marked", ColumnField::Marked, CellKind::Text},
};

// The columns of each round, "round K " before the name ("round 1 (newest) ").
const GolferColumn RoundColumns[] = {
    {"date as typed", ColumnField::RoundDate, CellKind::Number},
    {"score", ColumnField::RoundScore, CellKind::Number},
    {"course rating", ColumnField::RoundRating, CellKind::Number},
    {"slope", ColumnField::RoundSlope, CellKind::Number},
};

// With 20 rounds this gives 9 + 20 * 4 = 89 columns. Round 0 marks a golfer's own value; rounds
// count from 1, as CellText passes them on to Round.
std::vector<ExportColumn> MakeColumns() {
    std::vector<ExportColumn> columns;
    for (const GolferColumn& column : GolferColumns)
        columns.push_back({column.name, column.field, column.kind, 0});
    for (int k = 1; k <= RoundsPerRecord; ++k) {
        for (const GolferColumn& column : RoundColumns) {
            const std::string round = "round " + std::to_string(k) + (k == 1 ? " (newest) " : " ");
            columns.push_back({round + column.name, column.field, column.kind, k});
        }
    }
    return columns;
}

template <std::size_t N>
std::string TextColumn(const std::array<char, N>& field) {
    return Cp437ToUtf8(TrimmedField(field));
}

// The shortest decimal that reads back as the same float ("71.5", "113", "0"); empty for a
// value that is no number, which a spreadsheet would take as text.
std::string StoredFloat(float value) {
    if (!std::isfinite(value))
        return "";
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    // to_chars writes no terminating zero, so the text ends at result.ptr.
    return std::string(text, result.ptr);
}

// A record keeps only the newest RoundsPerRecord rounds, so a golfer with 57 posted is looked up
// as one with 20.
int DifferentialsAveraged(const GolferRecord& golfer) {
    const long posted = TotalScoresValue(golfer);
    return DifferentialsUsed(posted > RoundsPerRecord ? RoundsPerRecord : posted);
}

// The record screen's "##.#" picture, without the blanks that right-align it and without the
// "%" it puts before a value too wide for four characters.
std::string HandicapColumn(const GolferRecord& golfer) {
    if (DifferentialsAveraged(golfer) == 0 || !std::isfinite(golfer.Handicap))
        return "";
    std::string text = PictureForm(golfer.Handicap);
    // If nothing but blanks and "%" were there, find_first_not_of gives npos and the erase empties
    // the text.
    text.erase(0, text.find_first_not_of(" %"));
    return text;
}

std::string StartDateCell(const GolferRecord& golfer) {
    const std::string iso = IsoDateOfTyped(TrimmedField(golfer.StartDate));
    return iso.empty() ? TextColumn(golfer.StartDate) : iso;
}

// A NaN rating or slope compares unequal to zero, so such a round counts as entered: its date and
// score are still written and only the NaN cell is empty.
bool RoundIsEmpty(const RoundEntry& round) {
    return round.RoundDate == 0 && round.Score == 0 && round.CourseRating == 0.0f &&
           round.Slope == 0.0f;
}

// Emptiness is judged on the whole round, so a single zero in a round that has other values is
// written as "0".
std::string RoundCell(const RoundEntry& round, ColumnField field) {
    if (RoundIsEmpty(round))
        return "";
    switch (field) {
        case ColumnField::RoundDate:
            return std::to_string(round.RoundDate);
        case ColumnField::RoundScore:
            return std::to_string(round.Score);
        case ColumnField::RoundRating:
            return StoredFloat(round.CourseRating);
        default:
            return StoredFloat(round.Slope);
    }
}

// Digits only, one to four of them; -1 otherwise.
int DigitsValue(const std::string& text) {
    // Four digits at most keep the value within 9999, so the sum below cannot overflow.
    if (text.empty() || text.size() > 4)
        return -1;
    int value = 0;
    for (const char ch : text) {
        if (ch < '0' || ch > '9')
            return -1;
        value = value * 10 + (ch - '0');
    }
    return value;
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must already be 1 to 12, since it indexes the table.
int DaysInMonth(int month, int year) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

}  // namespace

// For " 7-4-18 " the blanks go first, then the dashes at 1 and 3 split it into 7, 4 and 18, giving
// "2018-07-04". A third separator lands in the year text, which DigitsValue then refuses.
std::string IsoDateOfTyped(const std::string& typedText) {
    const std::size_t start = typedText.find_first_not_of(' ');
    if (start == std::string::npos)
        return "";
    const std::string typed = typedText.substr(start, typedText.find_last_not_of(' ') + 1 - start);
    const std::size_t first = typed.find_first_of("/-.");
    if (first == std::string::npos)
        return "";
    const std::size_t second = typed.find(typed[first], first + 1);
    if (second == std::string::npos)
        return "";
    const std::string monthText = typed.substr(0, first);
    const std::string dayText = typed.substr(first + 1, second - first - 1);
    const std::string yearText = typed.substr(second + 1);
    // DigitsValue accepts up to four digits, so the length is limited here: "007" is no month.
    const int month = monthText.size() <= 2 ? DigitsValue(monthText) : -1;
    const int day = dayText.size() <= 2 ? DigitsValue(dayText) : -1;
    int year = yearText.size() == 2 || yearText.size() == 4 ? DigitsValue(yearText) : -1;
    if (month < 1 || month > 12 || day < 1 || year < 0)
        return "";
    // The usual rule for two-digit years, as spreadsheets and POSIX strptime read them.
    if (yearText.size() == 2)
        year += year >= 69 ? 1900 : 2000;
    // This waits for the full year because February depends on it: 02/29/00 is read as 2000 and
    // accepted, 02/29/1900 is refused.
    if (day > DaysInMonth(month, year))
        return "";
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

const std::vector<ExportColumn>& ExportColumns() {
    // Built on the first call and kept until the program ends, so references to it stay valid. The
    // CSV rows find their first column by comparing addresses within this one vector.
    static const std::vector<ExportColumn> columns = MakeColumns();
    return columns;
}

std::string CellText(const GolferRecord& golfer, const ExportColumn& column) {
    switch (column.field) {
        case ColumnField::KeyName:
            return TextColumn(golfer.KeyName);
        case ColumnField::LastName:
            return TextColumn(golfer.LastName);
        case ColumnField::FirstName:
            return TextColumn(golfer.FirstName);
        case ColumnField::StartDate:
            return StartDateCell(golfer);
        case ColumnField::StartDateTyped:
            return TextColumn(golfer.StartDate);
        case ColumnField::RoundsPosted:
            return std::to_string(TotalScoresValue(golfer));
        case ColumnField::Handicap:
            return HandicapColumn(golfer);
        case ColumnField::DifferentialsAveraged:
            return std::to_string(DifferentialsAveraged(golfer));
        case ColumnField::Marked:
            return golfer.Mark[0] == '*' ? "yes" : "no";
        default:
            // A new field of the golfer's own needs its own case above; otherwise it would arrive
            // here with round 0 and be formatted as a slope.
            return RoundCell(Round(golfer, column.round), column.field);
    }
}

// Only ASCII capitals are changed, whatever the locale; other bytes and punctuation stay, so
// "Round 1 (Newest) Score" becomes "round1(newest)score".
std::string ComparableHeader(std::string_view header) {
    std::string text;
    for (const char ch : header) {
        if (ch == ' ' || ch == '\t')
            continue;
        text += ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
    }
    return text;
}
