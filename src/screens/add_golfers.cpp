#include "screens/add_golfers.h"

#include <string>
#include <string_view>

#include "handicap/show_record.h"
#include "platform/platform.h"
#include "store/data_file.h"
#include "store/key_index.h"
#include "store/score_history.h"
#include "text/number_text.h"
#include "ui/line_writer.h"
#include "ui/prompt_input.h"
#include "ui/screen.h"
#include "ui/screen_toolkit.h"
#include "ui/wait_key.h"

// One new golfer at a time: the title screen, the identity fields, the round count, the rounds
// (oldest first, so the round typed last becomes round 1), the finished record with its
// handicap, and the confirmation that appends it to the file and enters it in the index.

namespace {

constexpr std::size_t KeyLength = 20;
constexpr const char* KeyPrompt = " (1)    Key Name: ";

// Esc leaves for the main menu; any other key goes on to the next golfer.
bool TitleScreenGoesOn() {
    ClearWorkArea();
    CenterText(2, "       A D D    R E C O R D S       ");
    CenterText(4, "Press <Enter> to add a record");
    CenterText(5, "Press <Esc> to return to Main Menu");
    WaitKeyWithClock();
    return LastKey != KeyEsc;
}

// The key as the index will hold it: cut to 20 characters, trailing blanks disregarded.
std::string StoredKey(const std::string& typedKey) {
    return TrimTrailingBlanks(typedKey.substr(0, KeyLength));
}

void ReportDuplicateKey(const std::string& typedKey) {
    SoundBell();
    // The key is shown as typed; a very long one is cut so the message keeps to its row.
    const std::string before = " ";
    const std::string after = " is a duplicate Key Name ";
    const std::size_t room = LineWidth - before.size() - after.size();
    CenterText(22, before + typedKey.substr(0, room) + after);
    CenterText(23, " Press any key to continue ");
    WaitKeyWithClock();
}

// What was typed beyond the 20 characters kept must not look like part of the key. A key typed
// up to the end of row 5 has also run over the frame's side, and a longer one on down the rows
// below, which clearing the work area would not mend.
void ClearTypedBeyondKey(std::size_t typedLength) {
    const int lastColumn = 7 + static_cast<int>(std::string_view(KeyPrompt).size()) +
                           static_cast<int>(typedLength) - 1;
    ClearRegion(5, 5, 45, 35);
    if (lastColumn >= ScreenColumns) {
        ClearRegion(6, 5 + (lastColumn - 1) / ScreenColumns, 2, 78);
        DrawScreenFrame();
    }
}

// The key name, upper-cased; "" when the operator left it empty or it is already taken.
std::string AskKeyName(GolferRecord& record) {
    ClearWorkArea();
    WriteAt(21, 5, "For duplicate keynames, add a letter or number to differentiate, for ");
    WriteAt(22, 5, "example, JonesB or JonesD, or Jones1 or Jones2.");
    MoveCursor(5, 7);
    const std::string typedKey = UpperCased(PromptLine(KeyPrompt));
    if (typedKey.empty())
        return "";
    if (typedKey.size() > KeyLength)
        ClearTypedBeyondKey(typedKey.size());
    // The duplicate check reads the golfer found into the record; every field of the new
    // golfer is set again below, so nothing of that golfer reaches the new record.
    if (FindExactKey(StoredKey(typedKey), record)) {
        ReportDuplicateKey(typedKey);
        return "";
    }
    SetField(record.KeyName, typedKey);
    WriteAt(5, 7, KeyPrompt);
    WriteText(ScreenOut, FieldText(record.KeyName));
    return typedKey;
}

void AskIdentity(GolferRecord& record) {
    MoveCursor(5, 55);
    SetField(record.StartDate, PromptLine(" (2) Date: "));
    MoveCursor(6, 7);
    SetField(record.LastName, PromptLine(" (3)   Last Name: "));
    MoveCursor(6, 40);
    SetField(record.FirstName, PromptLine(" (4) First Name: "));
}

// The number of rounds to enter, 1 to 20; 0 when the operator left the answer empty.
long AskRoundCount(GolferRecord& record) {
    ClearRegion(8, 9, 3, 75);
    for (;;) {
        ClearRegion(21, 22, 3, 75);
        ClearRoundEntries(record);
        // A long rejected answer reaches past the part of row 8 the count error blanks.
        ClearRegion(8, 8, 3, 75);
        MoveCursor(8, 7);
        const std::string answer = PromptText("How many Scores to Enter?: ", Mark::None);
        if (answer.empty())
            return 0;
        const long count = RoundHalfEven(NumberAtStart(answer));
        if (count >= 1 && count <= RoundsPerRecord)
            return count;
        ScoreCountError();
    }
}

// Rounds 1..10 on rows 9..18 at the left, rounds 11..20 on rows 9..18 at the right.
void AskRound(int n) {
    const int row = n <= 10 ? n + 8 : n - 2;
    const int column = n <= 10 ? 2 : 42;
    const auto slot = static_cast<std::size_t>(n);
    MoveCursor(row, column);
    WriteText(ScreenOut, "Da");
    WriteNumber(ScreenOut, n);
    ScoreHistory.dates[slot] = PromptInteger(":", Mark::None);
    WriteAt(row, column + 13, "Sc");
    ScoreHistory.scores[slot] = PromptInteger(":", Mark::None);
    WriteAt(row, column + 19, "CR");
    ScoreHistory.courseRatings[slot] = PromptSingle(":", Mark::None);
    WriteAt(row, column + 27, "Sl");
    ScoreHistory.slopes[slot] = PromptSingle(":", Mark::None);
}

// The rounds from the oldest (number count) down to the newest (number 1); returns how many
// were entered.
long AskRounds(long count) {
    WriteAt(8, 2, std::string(77, '-'));
    long entered = 0;
    for (long n = count; n >= 1; --n) {
        AskRound(static_cast<int>(n));
        ++entered;
    }
    for (long slot = count + 1; slot <= RoundsPerRecord; ++slot) {
        const auto at = static_cast<std::size_t>(slot);
        ScoreHistory.dates[at] = 0;
        ScoreHistory.scores[at] = 0;
        ScoreHistory.courseRatings[at] = 0.0f;
        ScoreHistory.slopes[at] = 0.0f;
    }
    // A refused answer's "Redo from start" may have run down over the frame's left side or its
    // bottom line, which clearing the work area does not restore.
    DrawScreenFrame();
    return entered;
}

// Appends the golfer as the file's next record and enters it in the index, in that order: the
// index never holds a golfer the file does not.
void SaveNewGolfer(const GolferRecord& record) {
    const long recordNumber = RecordCount + 1;
    WriteRecord(recordNumber, record);
    AddIndexEntry(recordNumber, record.KeyName);
}

// One golfer from the identity prompts to the confirmation. False when the operator left the
// round count empty, which ends the screen.
bool AddOneGolfer(GolferRecord& record) {
    if (AskKeyName(record).empty())
        return true;
    AskIdentity(record);
    const long count = AskRoundCount(record);
    if (count == 0)
        return false;
    const long entered = AskRounds(count);
    PackRounds(record);
    SetTotalScores(record, entered);
    SetField(record.Mark, " ");
    ComputeHandicap(record);
    CenterText(23, "Is this correct and ready to put in file?  (Y/N)");
    WaitKeyWithClock();
    if (LastKey != "N")
        SaveNewGolfer(record);
    return true;
}

}  // namespace

void AddGolfers(GolferRecord& record) {
    ClearRoundEntries(record);
    while (TitleScreenGoesOn()) {
        if (!AddOneGolfer(record))
            return;
    }
}
