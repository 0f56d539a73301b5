#include "screens/add_scores.h"

#include <string>

#include "handicap/compute_handicap.h"
#include "handicap/show_record.h"
#include "store/key_index.h"
#include "store/score_history.h"
#include "ui/line_writer.h"
#include "ui/prompt_input.h"
#include "ui/questions.h"
#include "ui/screen.h"
#include "ui/screen_toolkit.h"
#include "ui/wait_key.h"

// New rounds for the golfer on the browse screen. Each new round becomes round 1; the older
// ones move one place towards 20 and the oldest of 20 drops out. The rounds of one visit build
// up in ScoreHistory and the record buffer whether saved or not, and one S saves them all.

namespace {

// Every round moves one slot on, the oldest (slot 20) dropping out, to free slot 1.
void ShiftRoundsDown() {
    for (std::size_t slot = RoundsPerRecord; slot >= 2; --slot) {
        ScoreHistory.dates[slot] = ScoreHistory.dates[slot - 1];
        ScoreHistory.scores[slot] = ScoreHistory.scores[slot - 1];
        ScoreHistory.courseRatings[slot] = ScoreHistory.courseRatings[slot - 1];
        ScoreHistory.slopes[slot] = ScoreHistory.slopes[slot - 1];
    }
}

void AskNewRound() {
    ClearRegion(21, 23, 1, 80);
    MoveCursor(21, 7);
    ScoreHistory.dates[1] = PromptInteger("Date:", Mark::None);
    MoveCursor(21, 40);
    ScoreHistory.scores[1] = PromptInteger("New Score:", Mark::None);
    MoveCursor(22, 7);
    ScoreHistory.courseRatings[1] = PromptSingle("New Course Rating:", Mark::None);
    MoveCursor(22, 40);
    ScoreHistory.slopes[1] = PromptSingle("New Slope Value:", Mark::None);
}

// The handicap rests on the 20 rounds held, but TotalScores keeps counting every round ever
// posted: the running count, not the capped one, goes into the record.
void CompleteRecord(GolferRecord& record, long runningCount) {
    record.Handicap = HandicapOf(ScoreHistory, runningCount);
    SetTotalScores(record, runningCount);
    PackRounds(record);
    ShowRecord(record);
}

// S writes the record back to its own record number. False for Esc, which leaves the screen.
bool AskToSave(const GolferRecord& record) {
    const SaveChoice choice = AskSaveQuestion(7, "Press <S> to save this record as shown.", "");
    if (choice == SaveChoice::Save)
        WriteIndexedRecord(record);
    return choice != SaveChoice::Quit;
}

bool AnotherRoundWanted() {
    WriteAt(21, 7, "Enter another Score ? (Y/N)");
    WaitKeyWithClock();
    return LastKey != "N" && LastKey != KeyEsc;
}

}  // namespace

void AddScores(GolferRecord& record) {
    CenterText(2, "  A D D  S C O R E S  T O  R E C O R D  ");
    UnpackRounds(record);
    long runningCount = TotalScoresValue(record);
    do {
        ShiftRoundsDown();
        AskNewRound();
        ++runningCount;
        CompleteRecord(record, runningCount);
        if (!AskToSave(record))
            return;
    } while (AnotherRoundWanted());
}
