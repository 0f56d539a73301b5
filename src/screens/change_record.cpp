// ChangeRecord: the identity fields of the golfer on the browse screen, one field at a time.
//
// The changes are made on the record in memory and shown at once; S writes them all with one
// write of the record to its own record number, Esc leaves the file as it was. Rows 21 to 23
// hold the menu, the field-number prompt and the field prompts; the record stays on rows 4
// to 19 throughout.
#include "screens/change_record.h"

#include <array>
#include <string>

#include "handicap/show_record.h"
#include "platform/platform.h"
#include "store/key_index.h"
#include "text/number_text.h"
#include "ui/line_writer.h"
#include "ui/prompt_input.h"
#include "ui/questions.h"
#include "ui/screen.h"
#include "ui/screen_toolkit.h"
#include "ui/wait_key.h"

namespace {

SaveChoice AskSaveQuitOrChange() {
    return AskSaveQuestion(3, "Press <S> to save this record as shown.",
                           "Press any other key to make changes.");
}

// The field number 1 to 5, or 0 for any other answer.
int AskFieldNumber() {
    MoveCursor(21, 3);
    const std::string answer =
        PromptText("Enter the number of the field to change ( 1 to 5):", Mark::Question);
    if (answer.size() == 1 && answer[0] >= '1' && answer[0] <= '5')
        return answer[0] - '0';
    return 0;
}

void ShowDuplicateKey(const std::string& key) {
    ClearRegion(21, 23, 1, 80);
    SoundBell();
    CenterText(22, " " + key + " is a duplicate Key Name ");
    CenterText(23, " Press any key to continue ");
    WaitKeyWithClock();
}

void ChangeKeyName(GolferRecord& record) {
    ClearRegion(21, 23, 1, 80);
    MoveCursor(22, 7);
    std::array<char, 20> newKey;
    SetField(newKey, UpperCased(PromptLine("(1) New Key Name: ")));
    // The key as it will be stored, so a typed key of any length is checked, and named in the
    // message, as the 20 characters it would become.
    const std::string stored = TrimmedField(newKey);
    // The check only looks the key up: the golfer being changed stays in the record and
    // IndexPos keeps pointing at it, whatever is found.
    if (ExactKeyPosition(stored) != 0) {
        ShowDuplicateKey(stored);
        return;
    }
    record.KeyName = newKey;
    ShowRecord(record);
}

void ChangeOtherField(GolferRecord& record, int field) {
    ClearRegion(21, 22, 1, 80);
    MoveCursor(22, 7);
    switch (field) {
        case 2:
            SetField(record.StartDate, PromptLine("(2) New Date: "));
            break;
        case 3:
            SetField(record.LastName, PromptLine("(3) New Last Name: "));
            break;
        case 4:
            SetField(record.FirstName, PromptLine("(4) New First Name: "));
            break;
        default:
            // Stored as typed: the count is not checked and the handicap is not recomputed.
            SetField(record.TotalScores, PromptText("(5) New Total Scores: ", Mark::None));
            break;
    }
    ShowRecord(record);
}

// Writes the golfer to its own record number. A saved key change also goes into the index at
// once, which is sorted again, so the next duplicate check, prefix search and page through
// the club know the new key; IndexPos follows the golfer to its new place.
void SaveRecord(const GolferRecord& record) {
    WriteIndexedRecord(record);
    if (KeyIndex[static_cast<std::size_t>(IndexPos)].keyName != record.KeyName)
        IndexPos = ChangeIndexKey(IndexPos, record.KeyName);
}

}  // namespace

void ChangeRecord(GolferRecord& record) {
    CenterText(2, "   C H A N G E    R E C O R D S   ");
    WriteAt(4, 3, "Press <Enter> to change records or <Esc> to return to Main Menu");
    WaitKeyWithClock();
    if (LastKey == KeyEsc)
        return;
    for (;;) {
        const SaveChoice choice = AskSaveQuitOrChange();
        if (choice == SaveChoice::Quit)
            return;
        if (choice == SaveChoice::Save) {
            SaveRecord(record);
            return;
        }
        const int field = AskFieldNumber();
        if (field == 1) {
            ChangeKeyName(record);
        } else if (field != 0) {
            ChangeOtherField(record, field);
        }
    }
}
