#include "reports/export_columns.h"

#include <charconv>

#include "text/cp437.h"
#include "text/number_text.h"

namespace {

// The golfer's own columns, before the rounds.
struct GolferColumn {
    const char* name;
    ColumnField field;
    CellKind kind;
};
const GolferColumn GolferColumns[] = {
    {"key name", ColumnField::KeyName, CellKind::Text},
    {"last name", ColumnField::LastName, CellKind::Text},
    {"first name", ColumnField::FirstName, CellKind::Text},
    {"start date", ColumnField::StartDate, CellKind::Text},
    {"total scores", ColumnField::RoundsPosted, CellKind::Number},
    {"handicap", ColumnField::Handicap, CellKind::Number},
    {"marked", ColumnField::Marked, CellKind::Text},
};

// The columns of each round, "round K " before the name.
const GolferColumn RoundColumns[] = {
    {"date", ColumnField::RoundDate, CellKind::Number},
    {"score", ColumnField::RoundScore, CellKind::Number},
    {"course rating", ColumnField::RoundRating, CellKind::Number},
    {"slope", ColumnField::RoundSlope, CellKind::Number},
};

std::vector<ExportColumn> MakeColumns() {
    std::vector<ExportColumn> columns;
    for (const GolferColumn& column : GolferColumns)
        columns.push_back({column.name, column.field, column.kind, 0});
    for (int k = 1; k <= RoundsPerRecord; ++k) {
        for (const GolferColumn& column : RoundColumns) {
            columns.push_back(
                {"round " + std::to_string(k) + " " + column.name, column.field, column.kind, k});
        }
    }
    return columns;
}

template <std::size_t N>
std::string TextColumn(const std::array<char, N>& field) {
    return Cp437ToUtf8(TrimmedField(field));
}

// The shortest decimal that reads back as the same float ("71.5", "113", "0", "nan").
std::string StoredFloat(float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// The record screen's "##.#" picture, without the blanks that right-align it and without the
// "%" it puts before a value too wide for four characters.
std::string HandicapColumn(float handicap) {
    std::string text = PictureForm(handicap);
    text.erase(0, text.find_first_not_of(" %"));
    return text;
}

std::string RoundCell(const RoundEntry& round, ColumnField field) {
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

}  // namespace

const std::vector<ExportColumn>& ExportColumns() {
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
            return TextColumn(golfer.StartDate);
        case ColumnField::RoundsPosted:
            return std::to_string(TotalScoresValue(golfer));
        case ColumnField::Handicap:
            return HandicapColumn(golfer.Handicap);
        case ColumnField::Marked:
            return golfer.Mark[0] == '*' ? "yes" : "no";
        default:
            return RoundCell(Round(golfer, column.round), column.field);
    }
}

std::string ComparableHeader(std::string_view header) {
    std::string text;
    for (const char ch : header) {
        if (ch == ' ' || ch == '\t')
            continue;
        text += ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
    }
    return text;
}
