// The handicap calculation and the record screen, called directly on a framed screen.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "handicap/compute_handicap.h"
#include "handicap/show_record.h"
#include "harness.h"
#include "store/golfer_record.h"
#include "store/score_history.h"
#include "text/number_text.h"
#include "ui/screen.h"
#include "ui/screen_toolkit.h"

namespace {

// Slots 1..n of ScoreHistory from the rounds (newest first); every other slot zero.
void LoadRounds(const std::vector<TestRound>& rounds) {
    // ScoreHistory is global and outlives a case. Without this reset, five rounds loaded after
    // twenty would leave old rounds in slots 6 to 20. Slot 0 stays unused, hence k + 1 below, and
    // callers pass at most twenty rounds.
    ScoreHistory = ScoreHistoryArrays{};
    for (std::size_t k = 0; k < rounds.size(); ++k) {
        ScoreHistory.dates[k + 1] = static_cast<std::int16_t>(rounds[k].date);
        ScoreHistory.scores[k + 1] = static_cast<std::int16_t>(rounds[k].score);
        ScoreHistory.courseRatings[k + 1] = rounds[k].rating;
        ScoreHistory.slopes[k + 1] = rounds[k].slope;
    }
}

// The date is left at 0 because a differential is formed from the score, the rating and the slope
// alone.
std::vector<TestRound> Rounds(const std::vector<int>& scores, float rating, float slope) {
    std::vector<TestRound> rounds;
    for (int score : scores)
        rounds.push_back({0, score, rating, slope});
    return rounds;
}

void FreshScreen() {
    // The frame is drawn after clearing, since clearing would wipe it. The code under test fills
    // in the work area, and the row checks expect the borders around it.
    ClearScreen();
    DrawScreenFrame();
}

// A framed work-area row: the side borders around columns 2 to 79.
std::string Framed(const std::string& inner) {
    std::string row = inner;
    // The padding counts bytes, so the inner text must be plain ASCII; anything beyond 78
    // characters would be cut. The two borders make up the 80 columns.
    row.resize(78, ' ');
    return "║" + row + "║";
}
std::string ShownRow(int row) {
    // Screen cells are code page bytes. Converting them lets a row be compared with the box
    // characters written in this source.
    return Utf8(ScreenRowBytes(row));
}
std::string Cells(int row, int column, std::size_t count) {
    // Columns count from 1, so column 66 is offset 65. The cut is made on the raw bytes, where one
    // byte is one column; in UTF-8 a border takes three.
    return ScreenRowBytes(row).substr(static_cast<std::size_t>(column - 1), count);
}
// The handicap's cells, columns 66 to 79, without trailing blanks.
std::string HandicapShown() {
    // Fourteen cells are read although the usual handicap fills four, so an oversized value or
    // leftover characters show up in the comparison. Leading blanks are kept.
    return TrimTrailingBlanks(Cells(7, 66, 14));
}
std::string BasedOnRow(const std::string& count) {
    return Framed("     (7) Handicap is based on " + count + " lowest scores.");
}

// Five rounds use one differential, so the 88 decides. At rating 70.5 and slope 113 it gives 17.5,
// and 17.5 * 0.96 = 16.8. At slope 120 it gives 17.5 * 113 / 120 = 16.479, and a handicap of
// 15.82.
const std::vector<int> FiveScores{90, 92, 88, 95, 91};

// totalScores is the raw field text, so a case can hold a count above 20 or one without digits,
// and totalAfter shows how the calculation rewrites it.
struct HandicapCase {
    const char* name;
    std::vector<TestRound> rounds;
    const char* totalScores;  // as the record holds it before the calculation
    double stored;            // the 32-bit handicap, exactly
    const char* shown;        // columns 66..69 of row 7
    const char* totalAfter;   // TotalScores after the calculation
    const char* basedOn;      // the number on row 8
};

// Scores 71..90 at rating 70.5, slope 113: differentials .5 .. 19.5. The ten lowest average 5;
// nine would average 4.5 and eleven 5.5.
std::vector<TestRound> TwentyRounds() {
    std::vector<int> scores;
    // The scores run downwards, so the ten lowest sit in slots 11 to 20. Averaging the first ten
    // slots without sorting would give 15 instead of 5.
    for (int score = 90; score >= 71; --score)
        scores.push_back(score);
    return Rounds(scores, 70.5f, 113.0f);
}

// Twenty rounds on courses of differing ratings and slopes. Each step of the calculation rounds
// to a 32-bit float (the differential, every partial sum, the average, the product with 0.96f);
// summing in double, skipping the rounding of the average, scaling by the double 0.96 or
// forming the differential in float arithmetic would each give a neighbouring float instead.
std::vector<TestRound> MixedRounds() {
    // With mixed courses the order by score is not the order by differential: 78 at 73.1 and slope
    // 134 gives about 4.1, while 77 at 69.3 and slope 131 gives about 6.6.
    return {{0, 75, 72.4f, 134.0f},  {0, 82, 70.7f, 126.0f},  {0, 88, 72.4f, 109.0f},
            {0, 81, 72.4f, 119.0f},  {0, 101, 70.7f, 119.0f}, {0, 99, 70.1f, 126.0f},
            {0, 100, 71.7f, 117.0f}, {0, 88, 71.7f, 134.0f},  {0, 78, 73.1f, 134.0f},
            {0, 86, 70.1f, 143.0f},  {0, 77, 69.3f, 131.0f},  {0, 82, 73.1f, 117.0f},
            {0, 81, 71.7f, 126.0f},  {0, 85, 70.7f, 131.0f},  {0, 96, 73.1f, 117.0f},
            {0, 90, 70.1f, 121.0f},  {0, 82, 70.7f, 117.0f},  {0, 91, 68.9f, 119.0f},
            {0, 75, 69.3f, 109.0f},  {0, 76, 68.9f, 143.0f}};
}

TEST(HandicapCalculation, WorkedExamplesStoredAndShown) {
    // The calculation brings the count into range and stores it back: 21 and 99 become 20, and
    // text without digits becomes 0. A negative result is kept: 68 - 70.5 = -2.5, times 0.96, is
    // -2.4. Slope 0 must not be divided by.
    const std::vector<HandicapCase> cases = {
        {"slope 113", Rounds(FiveScores, 70.5f, 113.0f), " 5 ", 16.799999237060547, "16.8", " 5 ",
         "1"},
        {"slope 120", Rounds(FiveScores, 70.5f, 120.0f), " 5 ", 15.819998741149902, "15.8", " 5 ",
         "1"},
        {"slope 0 uses the plain difference", Rounds(FiveScores, 70.5f, 0.0f), " 5 ",
         16.799999237060547, "16.8", " 5 ", "1"},
        {"four rounds", Rounds({60, 61, 62, 63}, 70.5f, 113.0f), " 4 ", 0.0, " 0.0", " 4 ", "0"},
        {"a count of 21 uses 20 slots", TwentyRounds(), " 21", 4.7999997138977051, " 4.8", " 20",
         "10"},
        {"a count of 99 uses 20 slots", TwentyRounds(), " 99", 4.7999997138977051, " 4.8", " 20",
         "10"},
        {"a count without digits is 0", Rounds(FiveScores, 70.5f, 113.0f), " x ", 0.0, " 0.0",
         " 0 ", "0"},
        {"negative differentials", Rounds({68, 70, 72, 74, 76}, 70.5f, 113.0f), " 5 ",
         -2.3999998569488525, "-2.4", " 5 ", "1"},
        // Seven rounds: the two lowest, 17.5 and 19.5, average 18.5.
        {"seven rounds average two", Rounds({90, 92, 88, 95, 91, 99, 97}, 70.5f, 113.0f), " 7 ",
         17.760000228881836, "17.8", " 7 ", "2"},
        {"twenty mixed rounds rounded step by step", MixedRounds(), " 20", 6.781119346618652,
         " 6.8", " 20", "10"},
    };
    for (const HandicapCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoadRounds(c.rounds);
        // The record is made without rounds, so the result has to come from ScoreHistory.
        // LoadRounds must therefore run before either calculation.
        GolferRecord record = MakeGolfer("SMITH");
        SetField(record.TotalScores, c.totalScores);
        // No case yields 99, so a handicap left unwritten is noticed, even where the right answer
        // is 0.
        record.Handicap = 99.0f;
        // The core alone, from the rounds and the count as the record holds it.
        EXPECT_EQ(static_cast<double>(HandicapOf(ScoreHistory, TotalScoresValue(record))),
                  c.stored);
        FreshScreen();
        ComputeHandicap(record);
        // Widening a float to double changes nothing, so this compares the exact stored value:
        // 16.8 has no exact float, and the nearest is 16.799999237060547.
        EXPECT_EQ(static_cast<double>(record.Handicap), c.stored);
        EXPECT_EQ(FieldText(record.TotalScores), c.totalAfter);
        EXPECT_EQ(Cells(7, 66, 4), c.shown);
        EXPECT_EQ(ShownRow(8), BasedOnRow(c.basedOn));
    }
}

TEST(HandicapCalculation, DifferentialsUsedFollowsTheRoundsOnRecord) {
    // The table is indexed by the number of rounds, and its 23 entries set the loop's bound. From
    // 5 rounds on, one more differential counts for every second round; from 17 to 20 each round
    // adds one, and 10 is the ceiling.
    const int expected[] = {0, 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 8, 9, 10, 10, 10};
    for (long rounds = 0; rounds < 23; ++rounds) {
        EXPECT_EQ(DifferentialsUsed(rounds), expected[rounds]) << rounds;
    }
    // The three-character count field can hold a negative number or one as large as 999, so the
    // function has to accept both.
    EXPECT_EQ(DifferentialsUsed(-3), 0);
    EXPECT_EQ(DifferentialsUsed(999), 10);
}

TEST(HandicapCalculation, OrderOfTheRoundsDoesNotChangeTheResult) {
    // Twelve rounds, four averaged, with equal differentials among the lowest; slopes differ.
    const std::vector<TestRound> rounds = {
        {1, 85, 70.5f, 125.0f},  {2, 80, 70.5f, 113.0f},  {3, 80, 70.5f, 113.0f},
        {4, 99, 72.0f, 130.0f},  {5, 77, 69.5f, 0.0f},    {6, 88, 71.0f, 118.0f},
        {7, 80, 70.5f, 113.0f},  {8, 92, 70.5f, 140.0f},  {9, 78, 68.25f, 110.0f},
        {10, 95, 70.5f, 113.0f}, {11, 83, 70.0f, 121.0f}, {12, 90, 70.5f, 113.0f},
    };
    std::vector<TestRound> reversed(rounds.rbegin(), rounds.rend());
    // This order starts with the sixth round and puts the first five at the end, so the three
    // equal 80s change places relative to the others.
    std::vector<TestRound> rotated(rounds.begin() + 5, rounds.end());
    rotated.insert(rotated.end(), rounds.begin(), rounds.begin() + 5);

    LoadRounds(rounds);
    GolferRecord first = MakeGolfer("A", "", "", "", rounds);
    CalculateHandicap(first);
    // This is taken while ScoreHistory still holds the first order, because the loop below loads
    // other rounds over it. The result counts from 1 as well, so places 1 to 12 are compared.
    const std::array<float, 21> sorted = SortedDifferentials(ScoreHistory, 12);
    for (int i = 1; i < 12; ++i)
        EXPECT_LE(sorted[i], sorted[i + 1]) << i;
    for (const auto& order : {reversed, rotated}) {
        LoadRounds(order);
        GolferRecord other = MakeGolfer("A", "", "", "", order);
        CalculateHandicap(other);
        // The floats must be equal to the last bit. Float sums can round differently in another
        // order, so adding the differentials as they stand on record could break this; adding them
        // after sorting does not.
        EXPECT_EQ(other.Handicap, first.Handicap);
    }
    // The four lowest: 69.5 at slope 0 gives 7.5; 78 at 68.25 and slope 110 gives 10.0159...;
    // the three 80s at 70.5 and slope 113 give 9.5 each.
    EXPECT_EQ(sorted[1], 7.5f);
    // Places 2 and 4 are both 9.5 and the array ascends, so place 3 is 9.5 too. The average is
    // (7.5 + 3 * 9.5) / 4 = 9, which makes a handicap of 8.64.
    EXPECT_EQ(sorted[2], 9.5f);
    EXPECT_EQ(sorted[4], 9.5f);
    EXPECT_EQ(sorted[13], 0.0f);  // past the rounds counted
}

TEST(HandicapCalculation, DamagedRoundsNeverStopTheCalculation) {
    struct DamagedCase {
        const char* name;
        std::vector<TestRound> rounds;
        const char* shown;  // from column 66 of row 7
    };
    // NaN is neither below nor above any number, so a plain comparison gives the sort no
    // consistent order. It must be given a fixed place, here the front, and from there it turns
    // the average into NaN.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // With the tiny slope, 17.5 * 113 is divided by about 1.4e-45, giving some 1.4e48, far above
    // the largest float of about 3.4e38. With the huge rating the score vanishes beside it, and
    // -1e30 * 0.96 is -9.6e29. The leading % marks a number too wide for its picture.
    const std::vector<DamagedCase> cases = {
        {"a NaN rating sorts first and is averaged",
         {{0, 90, nan, 113.0f},
          {0, 92, 70.5f, 113.0f},
          {0, 88, 70.5f, 113.0f},
          {0, 95, 70.5f, 113.0f},
          {0, 91, 70.5f, 113.0f}},
         "%NaN"},
        {"a slope of the smallest float overflows to infinity", Rounds(FiveScores, 70.5f, 1e-45f),
         "%Inf"},
        {"an infinite slope gives differentials of 0", Rounds(FiveScores, 70.5f, inf), " 0.0"},
        {"a huge rating gives a huge negative handicap", Rounds(FiveScores, 1e30f, 113.0f),
         "%-9.6E+29"},
    };
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoadRounds(c.rounds);
        GolferRecord record = MakeGolfer("SMITH", "", "", "", c.rounds);
        FreshScreen();
        ComputeHandicap(record);
        EXPECT_EQ(HandicapShown(), c.shown) << ShownRow(7);
        // Row 20 is the bottom border. Finding it whole shows that an odd value neither scrolled
        // the screen nor ran into the frame.
        EXPECT_EQ(ShownRow(20), Utf8("\xC8" + std::string(78, '\xCD') + "\xBC"));
    }
}

GolferRecord ShowcaseGolfer() {
    GolferRecord record =
        MakeGolfer("ABCDEFGHIJKLMNOPQRST", "Smith", "John", "01/02/24", {{101, 90, 70.5f, 113.0f}});
    // The count says five although one round was passed in, so the line on row 8 can be seen to
    // follow the stored count and not the filled slots.
    SetTotalScores(record, 5);
    record.Handicap = 16.799999237060547f;
    // Rounds 1, 10, 11 and 20 are the corners of the two-column grid. The values 1010 and 71.25
    // test wide entries, and -2020 puts its minus where a positive number has a blank.
    Round(record, 10) = {1010, 91, 71.25f, 120.0f};
    Round(record, 11) = {111, 88, 70.5f, 113.0f};
    Round(record, 20) = {-2020, 95, 69.5f, 0.0f};
    return record;
}

// A key of full length: "(2) Start Date: " overwrites its 20th character.
TEST(RecordScreen, ShowsIdentityHandicapAndGridAtTheirColumns) {
    Session s;
    FreshScreen();
    // ScoreHistory is not loaded here, so the rounds shown must come from the record itself. The
    // handicap is shown as stored: worked out again from these five slots, four of them zero, it
    // would be 0.0.
    ShowRecord(ShowcaseGolfer());
    ExpectScreen(s, R"(
╔══════════════╦════════════════════════════════════════════════╦══════════════╗
║              ║                                                ║              ║
╠══════════════╩════════════════════════════════════════════════╩══════════════╣
║                                                                              ║
║     (1) Key Name: ABCDEFGHIJKLMNOPQRS(2) Start Date: 01/02/24                ║
║     (3) Last Name: Smith             (4) First Name: John                    ║
║     (5) Total Scores:  5             (6) Current handicap is:  16.8          ║
║     (7) Handicap is based on 1 lowest scores.                                ║
║     * * D = Date - S = Score - C = Course Rating - R = Slope Rating * *      ║
║D 1: 101   S 1: 90 C 1: 70.5 R 1: 113 D11: 111   S11: 88  C11: 70.5  R11: 113 ║
║D 2: 0     S 2: 0  C 2: 0    R 2: 0   D12: 0     S12: 0   C12: 0     R12: 0   ║
║D 3: 0     S 3: 0  C 3: 0    R 3: 0   D13: 0     S13: 0   C13: 0     R13: 0   ║
║D 4: 0     S 4: 0  C 4: 0    R 4: 0   D14: 0     S14: 0   C14: 0     R14: 0   ║
║D 5: 0     S 5: 0  C 5: 0    R 5: 0   D15: 0     S15: 0   C15: 0     R15: 0   ║
║D 6: 0     S 6: 0  C 6: 0    R 6: 0   D16: 0     S16: 0   C16: 0     R16: 0   ║
║D 7: 0     S 7: 0  C 7: 0    R 7: 0   D17: 0     S17: 0   C17: 0     R17: 0   ║
║D 8: 0     S 8: 0  C 8: 0    R 8: 0   D18: 0     S18: 0   C18: 0     R18: 0   ║
║D 9: 0     S 9: 0  C 9: 0    R 9: 0   D19: 0     S19: 0   C19: 0     R19: 0   ║
║D10: 1010  S10: 91 C10: 71.25R10: 120 D20:-2020  S20: 95  C20: 69.5  R20: 0   ║
╚══════════════════════════════════════════════════════════════════════════════╝
)");
}

TEST(RecordScreen, HandicapPictureAndCountAsStored) {
    struct Case {
        float handicap;
        const char* totalScores;
        const char* shown;  // columns 66..69 and on
        const char* basedOn;
    };
    // Handicap and count are chosen independently, since showing a record calculates no handicap.
    // One decimal is shown, so 7.26 becomes 7.3 and 0.04 becomes 0.0; 123.4 is too wide for four
    // cells and gets a leading %.
    const Case cases[] = {
        {0.0f, " 4 ", " 0.0", "0"},      {16.799999f, " 5 ", "16.8", "1"},
        {7.26f, " 20", " 7.3", "10"},    {-2.4f, " 21", "-2.4", "10"},
        {123.4f, " 99", "%123.4", "10"}, {0.04f, "   ", " 0.0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        GolferRecord record = MakeGolfer("SMITH");
        record.Handicap = c.handicap;
        SetField(record.TotalScores, c.totalScores);
        FreshScreen();
        ShowRecord(record);
        EXPECT_EQ(HandicapShown(), c.shown);
        // The count appears exactly as stored, even " 21" or blanks; it is brought into range just
        // for the line on row 8. ComputeHandicap, in contrast, rewrites the field.
        EXPECT_EQ(Cells(7, 25, 3), c.totalScores);
        EXPECT_EQ(ShownRow(8), BasedOnRow(c.basedOn));
    }
}

TEST(RecordScreen, TheMarkIsNotShown) {
    FreshScreen();
    ShowRecord(ShowcaseGolfer());
    std::vector<std::string> unmarked;
    for (int row = 1; row <= 25; ++row)
        unmarked.push_back(ScreenRowBytes(row));

    // The second golfer is built the same way and differs in the mark alone, so any difference in
    // the 25 rows would come from it.
    GolferRecord marked = ShowcaseGolfer();
    SetField(marked.Mark, "*");
    FreshScreen();
    ShowRecord(marked);
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(ScreenRowBytes(row), unmarked[static_cast<std::size_t>(row - 1)]) << row;
}

TEST(RecordScreen, ARecordShownAfterAnotherLeavesNothingOfTheFirst) {
    GolferRecord full = ShowcaseGolfer();
    // All twenty slots get long values, so the grid cells are filled as far as they can be before
    // the empty record is drawn over them.
    for (int k = 1; k <= 20; ++k)
        Round(full, k) = {-32768, -32768, -1234.567f, 123456.7f};
    const GolferRecord empty;

    FreshScreen();
    ShowRecord(empty);
    std::vector<std::string> alone;
    for (int row = 1; row <= 25; ++row)
        alone.push_back(ScreenRowBytes(row));

    FreshScreen();
    ShowRecord(full);
    // The screen is deliberately not cleared between the two calls: ShowRecord itself has to blank
    // what a longer value left behind. The rows in alone come from the same empty record on a
    // fresh screen.
    ShowRecord(empty);
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(ShownRow(row), Utf8(alone[static_cast<std::size_t>(row - 1)])) << row;
    }
}

// Values a damaged file may hold are shown readably in their own cells; none runs over the
// next item, the frame or the rows below the work area.
TEST(RecordScreen, DamagedValuesStayInTheirCells) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float huge = std::numeric_limits<float>::max();
    GolferRecord record = MakeGolfer("SMITH");
    record.Handicap = 1e30f;
    // NaN and the infinities appear as words, with a minus where there is one.
    Round(record, 1) = {0, 0, nan, inf};
    Round(record, 2) = {0, 0, -inf, 1e30f};
    // The left rating cell has six places, so 12345678 is shortened to 1E+07. The slope cell has
    // five, and -1E+30 would need six, so asterisks fill it.
    Round(record, 3) = {0, 0, 12345678.0f, -1e30f};
    Round(record, 4) = {0, 0, 1e-30f, 113.5f};
    // The left score cell has four places: 32767 becomes asterisks, while 1000 in the next round
    // just fits by giving up its leading blank.
    Round(record, 9) = {0, 32767, 0.0f, 0.0f};
    Round(record, 10) = {0, 1000, 0.0f, 0.0f};
    Round(record, 19) = {0, 0, huge, 113.5f};
    // The right rating cell has seven places. The largest float fits as 3.4E+38, but its negative
    // would need eight, so one digit is dropped and -3E+38 is shown.
    Round(record, 20) = {0, 0, -huge, 1e30f};

    Session s;
    FreshScreen();
    ShowRecord(record);
    ExpectScreen(s, R"(
╔══════════════╦════════════════════════════════════════════════╦══════════════╗
║              ║                                                ║              ║
╠══════════════╩════════════════════════════════════════════════╩══════════════╣
║                                                                              ║
║     (1) Key Name: SMITH              (2) Start Date:                         ║
║     (3) Last Name:                   (4) First Name:                         ║
║     (5) Total Scores:  0             (6) Current handicap is:  %1E+30        ║
║     (7) Handicap is based on 0 lowest scores.                                ║
║     * * D = Date - S = Score - C = Course Rating - R = Slope Rating * *      ║
║D 1: 0     S 1: 0  C 1: NaN  R 1: Inf D11: 0     S11: 0   C11: 0     R11: 0   ║
║D 2: 0     S 2: 0  C 2:-Inf  R 2:1E+30D12: 0     S12: 0   C12: 0     R12: 0   ║
║D 3: 0     S 3: 0  C 3:1E+07 R 3:*****D13: 0     S13: 0   C13: 0     R13: 0   ║
║D 4: 0     S 4: 0  C 4: 1E-30R 4:113.5D14: 0     S14: 0   C14: 0     R14: 0   ║
║D 5: 0     S 5: 0  C 5: 0    R 5: 0   D15: 0     S15: 0   C15: 0     R15: 0   ║
║D 6: 0     S 6: 0  C 6: 0    R 6: 0   D16: 0     S16: 0   C16: 0     R16: 0   ║
║D 7: 0     S 7: 0  C 7: 0    R 7: 0   D17: 0     S17: 0   C17: 0     R17: 0   ║
║D 8: 0     S 8: 0  C 8: 0    R 8: 0   D18: 0     S18: 0   C18: 0     R18: 0   ║
║D 9: 0     S 9:****C 9: 0    R 9: 0   D19: 0     S19: 0   C19:3.4E+38R19:113.5║
║D10: 0     S10:1000C10: 0    R10: 0   D20: 0     S20: 0   C20:-3E+38 R20:1E+30║
╚══════════════════════════════════════════════════════════════════════════════╝
)");
}

}  // namespace
