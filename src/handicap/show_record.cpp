#include "handicap/show_record.h"

#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include "handicap/compute_handicap.h"
#include "text/number_text.h"
#include "ui/line_writer.h"
#include "ui/screen.h"
#include "ui/screen_toolkit.h"

namespace {

// The handicap stands at column 66; the frame's right side is column 80.
constexpr int HandicapColumn = 66;
constexpr std::size_t HandicapCells = 14;

void WriteHandicap(float handicap) {
    std::string text = PictureForm(handicap);
    // Only a damaged file holds a handicap too large for the cells before the frame; its seven
    // significant digits always fit there.
    if (text.size() > HandicapCells)
        text = "%" + SingleDigits(handicap);
    MoveCursor(7, HandicapColumn);
    WriteText(ScreenOut, text);
}

void WriteIdentity(const GolferRecord& record) {
    WriteAt(5, 7, "(1) Key Name: ");
    WriteText(ScreenOut, FieldText(record.KeyName));
    WriteAt(5, 40, "(2) Start Date: ");
    WriteText(ScreenOut, FieldText(record.StartDate));
    WriteAt(6, 7, "(3) Last Name: ");
    WriteText(ScreenOut, FieldText(record.LastName));
    WriteAt(6, 40, "(4) First Name: ");
    WriteText(ScreenOut, FieldText(record.FirstName));
    WriteAt(7, 7, "(5) Total Scores: ");
    WriteText(ScreenOut, FieldText(record.TotalScores));
    WriteAt(7, 40, "(6) Current handicap is: ");
    WriteHandicap(record.Handicap);
    WriteAt(8, 7, "(7) Handicap is based on");
    WriteNumber(ScreenOut, DifferentialsUsed(TotalScoresValue(record)));
    WriteText(ScreenOut, "lowest scores.");
}

// A grid value has the cells from the end of its label up to the next item's label, or up to
// the frame for the last item of a row. Every value of a sound record fits there in the number
// form. A wider one (a four-digit score on the left, or a value from a damaged file) is
// written in the widest form that still fits, so that it neither hides part of itself under
// the next label nor runs over the frame or onto the next row.

// The number form, if need be without its trailing blank (the next label covers that cell) or
// without the blank of its sign position.
std::optional<std::string> NumberFormInCells(const std::string& form, std::size_t cells) {
    if (form.size() <= cells)
        return form;
    const std::string digits = form.substr(0, form.size() - 1);
    if (digits.size() <= cells)
        return digits;
    if (digits.front() == ' ' && digits.size() - 1 <= cells)
        return digits.substr(1);
    return std::nullopt;
}

// Cells filled with "*" tell the operator the value is there but too wide to show.
std::string TooWide(std::size_t cells) {
    return std::string(cells, '*');
}

std::string FittedInteger(long value, std::size_t cells) {
    return NumberFormInCells(NumberForm(value), cells).value_or(TooWide(cells));
}

std::string FittedSingle(float value, std::size_t cells) {
    if (auto form = NumberFormInCells(NumberForm(value), cells))
        return *form;
    for (int digits = 6; digits >= 1; --digits) {
        std::string text = SignificantDigits(value, digits);
        if (text.size() <= cells)
            return text;
    }
    return TooWide(cells);
}

// "D 1:", "S 9:", "D10:", "R20:".
std::string GridLabel(char letter, int round) {
    char label[8];
    std::snprintf(label, sizeof label, "%c%2d:", letter, round);
    return label;
}

constexpr int LabelWidth = 4;
// Label columns of the D, S, C and R items of rounds 1..10 (left) and 11..20 (right), and the
// frame's column that ends the last of them.
constexpr std::array<int, 9> ItemColumns{2, 13, 21, 31, 40, 51, 60, 71, 80};

std::size_t ValueCells(std::size_t item) {
    return static_cast<std::size_t>(ItemColumns[item + 1] - ItemColumns[item] - LabelWidth);
}

void WriteGridItem(int row, std::size_t item, char letter, int round, const std::string& value) {
    MoveCursor(row, ItemColumns[item]);
    WriteText(ScreenOut, GridLabel(letter, round));
    WriteText(ScreenOut, value);
}

// Items 0..3 of a half are the date, score, course rating and slope of one round.
void WriteRound(int row, int round, std::size_t firstItem, const RoundEntry& entry) {
    const std::size_t d = firstItem, s = firstItem + 1, c = firstItem + 2, r = firstItem + 3;
    WriteGridItem(row, d, 'D', round, FittedInteger(entry.RoundDate, ValueCells(d)));
    WriteGridItem(row, s, 'S', round, FittedInteger(entry.Score, ValueCells(s)));
    WriteGridItem(row, c, 'C', round, FittedSingle(entry.CourseRating, ValueCells(c)));
    WriteGridItem(row, r, 'R', round, FittedSingle(entry.Slope, ValueCells(r)));
}

}  // namespace

void ShowRecord(const GolferRecord& record) {
    ClearWorkArea();
    WriteIdentity(record);
    CenterText(9, "* * D = Date - S = Score - C = Course Rating - R = Slope Rating * *");
    for (int k = 1; k <= 10; ++k) {
        WriteRound(9 + k, k, 0, Round(record, k));
        WriteRound(9 + k, k + 10, 4, Round(record, k + 10));
    }
}

void ComputeHandicap(GolferRecord& record) {
    CalculateHandicap(record);
    ShowRecord(record);  // clears the work area first
}
