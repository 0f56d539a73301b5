// CorrectScores: single values of the recorded rounds of the golfer on the browse screen.
//
// A correction pass unpacks the record's rounds into ScoreHistory, lets the operator correct
// the date, the score, the course rating and the slope value of any round (1 = newest), and
// packs the rounds back into the record in memory. Only S writes: it recomputes the handicap
// from the record's rounds first, then writes the record once, to its own record number.
// Rows 21 to 23 hold the menu and the prompts; the record is on rows 4 to 19.
#include "screens/correct_scores.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "handicap/compute_handicap.h"
#include "handicap/show_record.h"
#include "platform/platform.h"
#include "store/key_index.h"
#include "store/score_history.h"
#include "text/number_text.h"
#include "ui/line_writer.h"
#include "ui/prompt_input.h"
#include "ui/questions.h"
#include "ui/screen.h"
#include "ui/screen_toolkit.h"
#include "ui/wait_key.h"

namespace {

constexpr std::string_view Title = "   C O R R E C T   S C O R E  D A T A   ";

enum class RoundValue { Date, Score, CourseRating, Slope };

struct CorrectionItem {
    RoundValue value;
    std::string_view roundPrompt;  // row 21, column 10
    std::string_view valuePrompt;  // row 22, column 10
};

constexpr CorrectionItem CorrectionItems[] = {
    {RoundValue::Date, "Enter number of Score date to be corrected: ", "Corrected Score Date is:"},
    {RoundValue::Score, "Enter number of Score to be corrected: ", "Corrected Score is:"},
    {RoundValue::CourseRating,
     "Enter number of the course rating to be corrected:", "Corrected Course Rating is:"},
    {RoundValue::Slope,
     "Enter number of the slope value to be corrected:", "Corrected Slope Value is:"},
};

// False when the operator leaves for the browse screen.
bool ShowTitleScreen() {
    ClearWorkArea();
    CenterText(2, Title);
    CenterText(4, "Press <Enter> to correct records");
    CenterText(5, "Press <Esc> to return to Main Menu");
    WaitKeyWithClock();
    return LastKey != KeyEsc;
}

// A correction pass clears the whole screen, so the menu draws the frame and title again.
SaveChoice AskSaveQuitOrCorrect(const GolferRecord& record) {
    ClearRegion(21, 23, 1, 80);
    DrawScreenFrame();
    CenterText(2, Title);
    ShowRecord(record);
    return AskSaveQuestion(7, "Press <S> to save this record as shown and display new handicap",
                           "Press any other key to make correction (s) ");
}

// A refusal on row 23, below the prompts, with the typed answer blanked so it can be asked again.
void ShowRefusal(int promptRow, std::string_view text) {
    ClearRegion(promptRow, 23, 1, 80);
    WriteAt(23, 10, text);
}

// The round the item corrects, 1 to 20, or nothing when the item is skipped (an empty answer).
// Only rounds 1 to 20 are in the record: any other number, a word (which reads as 0) included,
// is refused with a message and asked again, so nothing outside the rounds is ever written.
std::optional<int> AskRoundNumber(const CorrectionItem& item) {
    for (;;) {
        MoveCursor(21, 10);
        const std::string answer = PromptText(item.roundPrompt, Mark::Question);
        if (answer.empty())
            return std::nullopt;
        const long round = RoundHalfEven(NumberAtStart(answer));
        if (round >= 1 && round <= RoundsPerRecord)
            return static_cast<int>(round);
        SoundBell();
        ShowRefusal(21, "You must enter a number between 1 and 20");
    }
}

bool IsWholeNumberValue(RoundValue value) {
    return value == RoundValue::Date || value == RoundValue::Score;
}

// Whether the round can hold the number: a date or score is stored as a 16-bit whole number,
// a course rating or slope value as a finite 32-bit float.
bool RoundCanHold(RoundValue value, double number) {
    if (IsWholeNumberValue(value)) {
        const long whole = RoundHalfEven(number);
        return whole >= std::numeric_limits<std::int16_t>::min() &&
               whole <= std::numeric_limits<std::int16_t>::max();
    }
    return std::isfinite(number) && std::fabs(number) <= std::numeric_limits<float>::max();
}

// The corrected value, or nothing when the item is skipped (an empty answer). A number the
// round cannot hold (a date or score beyond -32768..32767, a rating or slope beyond the range
// of a 32-bit float) is refused with "Redo from start" and asked again: storing it would wrap
// it or turn it into infinity, and the golfer's round would silently hold another number.
std::optional<double> AskCorrectedValue(const CorrectionItem& item) {
    for (;;) {
        MoveCursor(22, 10);
        const std::string answer = PromptText(item.valuePrompt, Mark::Question);
        if (answer.empty())
            return std::nullopt;
        const double number = NumberAtStart(answer);
        if (RoundCanHold(item.value, number))
            return number;
        ShowRefusal(22, "Redo from start");
    }
}

void StoreCorrection(RoundValue value, int round, double number) {
    const auto slot = static_cast<std::size_t>(round);
    switch (value) {
        case RoundValue::Date:
            ScoreHistory.dates[slot] = static_cast<std::int16_t>(RoundHalfEven(number));
            break;
        case RoundValue::Score:
            ScoreHistory.scores[slot] = static_cast<std::int16_t>(RoundHalfEven(number));
            break;
        case RoundValue::CourseRating:
            ScoreHistory.courseRatings[slot] = static_cast<float>(number);
            break;
        case RoundValue::Slope:
            ScoreHistory.slopes[slot] = static_cast<float>(number);
            break;
    }
}

void CorrectOneItem(const CorrectionItem& item) {
    if (const std::optional<int> round = AskRoundNumber(item)) {
        if (const std::optional<double> number = AskCorrectedValue(item)) {
            StoreCorrection(item.value, *round, *number);
        }
    }
    ClearRegion(21, 23, 10, 67);
}

// The corrections go into the record in memory; the round count is written back as it was
// read, so a count above 20 survives a pass (only the handicap calculation caps it).
void CorrectionPass(GolferRecord& record) {
    ShowRecord(record);
    UnpackRounds(record);
    const long count = TotalScoresValue(record);
    for (const CorrectionItem& item : CorrectionItems)
        CorrectOneItem(item);
    ClearScreen();
    PackRounds(record);
    SetTotalScores(record, count);
}

// The handicap is computed from the record's own rounds, shown, and the record written once;
// it stays on screen until a key is pressed.
void SaveWithNewHandicap(GolferRecord& record) {
    UnpackRounds(record);
    ComputeHandicap(record);
    WriteIndexedRecord(record);
    WaitKeyWithClock();
}

}  // namespace

void CorrectScores(GolferRecord& record) {
    while (ShowTitleScreen()) {
        for (;;) {
            const SaveChoice choice = AskSaveQuitOrCorrect(record);
            if (choice == SaveChoice::Quit)
                break;
            if (choice == SaveChoice::Save) {
                SaveWithNewHandicap(record);
                break;
            }
            CorrectionPass(record);
        }
    }
}
