#include "handicap/show_record.h"

#include <cstdio>
#include <string>

#include "handicap/compute_handicap.h"
#include "ui/line_writer.h"
#include "ui/screen.h"
#include "ui/screen_toolkit.h"

namespace {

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
    MoveCursor(7, 66);
    WritePicture(ScreenOut, record.Handicap);
    WriteAt(8, 7, "(7) Handicap is based on");
    WriteNumber(ScreenOut, DifferentialsUsed(TotalScoresValue(record)));
    WriteText(ScreenOut, "lowest scores.");
}

// "D 1:", "S 9:", "D10:", "R20:".
std::string GridLabel(char letter, int round) {
    char label[8];
    std::snprintf(label, sizeof label, "%c%2d:", letter, round);
    return label;
}

// Columns of the D, S, C and R items of the left (rounds 1..10) and right (11..20) halves.
struct GridColumns {
    int date, score, rating, slope;
};
constexpr GridColumns LeftHalf{2, 13, 21, 31};
constexpr GridColumns RightHalf{40, 51, 60, 71};

void WriteRoundItems(int row, int round, const GridColumns& at, const RoundEntry& entry) {
    MoveCursor(row, at.date);
    WriteText(ScreenOut, GridLabel('D', round));
    WriteNumber(ScreenOut, int{entry.RoundDate});
    MoveCursor(row, at.score);
    WriteText(ScreenOut, GridLabel('S', round));
    WriteNumber(ScreenOut, int{entry.Score});
    MoveCursor(row, at.rating);
    WriteText(ScreenOut, GridLabel('C', round));
    WriteNumber(ScreenOut, entry.CourseRating);
    MoveCursor(row, at.slope);
    WriteText(ScreenOut, GridLabel('R', round));
    WriteNumber(ScreenOut, entry.Slope);
}

}  // namespace

void ShowRecord(const GolferRecord& record) {
    ClearWorkArea();
    WriteIdentity(record);
    CenterText(9, "* * D = Date - S = Score - C = Course Rating - R = Slope Rating * *");
    for (int k = 1; k <= 10; ++k) {
        WriteRoundItems(9 + k, k, LeftHalf, Round(record, k));
        WriteRoundItems(9 + k, k + 10, RightHalf, Round(record, k + 10));
    }
}
