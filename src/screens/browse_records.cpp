#include "screens/browse_records.h"

#include <string>
#include <string_view>

#include "handicap/show_record.h"
#include "reports/print_record.h"
#include "screens/add_scores.h"
#include "screens/change_record.h"
#include "screens/correct_scores.h"
#include "store/key_index.h"
#include "text/number_text.h"
#include "ui/line_writer.h"
#include "ui/prompt_input.h"
#include "ui/questions.h"
#include "ui/screen.h"
#include "ui/screen_toolkit.h"
#include "ui/wait_key.h"

// The browse works on positions of the key index, not on record numbers: the golfer shown is
// the one at the browse position, and paging moves one position on or back, wrapping at either
// end. The golfer is read from the file again after every command, so the screen always shows
// what the file holds, whether or not a command screen saved its changes.

namespace {

void ShowBrowseTitle() {
    ClearWorkArea();
    CenterText(2, "   B R O W S E    R E C O R D S   ");
    CenterText(4, "Press <Enter> to view a record");
    CenterText(5, "Press <Esc> to return to Main Menu");
}

std::string AskKeyPrefix() {
    constexpr std::string_view prompt = "         Key Name: ";
    ClearWorkArea();
    CenterText(4, "Enter the first characters of Key Name or enter 1 for first record");
    MoveCursor(5, 7);
    const std::string answer = PromptLine(prompt);
    // A text typed up to the end of row 5 has run over the frame's side, which the screens that
    // follow clear only inside of.
    if (7 + prompt.size() + answer.size() - 1 >= static_cast<std::size_t>(ScreenColumns))
        DrawScreenFrame();
    return UpperCased(answer);
}

// Asks until a golfer is found and loaded into the record; false when the operator leaves with
// Esc, or when "1" asks for the first golfer of an empty file.
bool FindFirstGolfer(GolferRecord& record, long& browsePos) {
    for (;;) {
        ShowBrowseTitle();
        if (!WaitForEnterOrEsc())
            return false;
        const std::string answer = AskKeyPrefix();
        if (answer.empty()) {
            MessageBox("You MUST enter a Key Name or 1");
            continue;
        }
        // The prefix search comes first, so "1" finds a key that begins with 1 when there is one.
        if (FindKeyPrefix(answer, record)) {
            browsePos = IndexPos;
            return true;
        }
        if (answer == "1") {
            if (RecordCount == 0)
                return false;
            browsePos = 1;
            LoadIndexedRecord(browsePos, record);
            return true;
        }
        MessageBox("That Key Name was not Found");
    }
}

// The position in key order, not the record number in the file.
void ShowBrowsePosition(long browsePos) {
    ClearRegion(4, 4, 3, 75);
    MoveCursor(4, 7);
    WriteText(ScreenOut, "    Record Number:");
    WriteNumber(ScreenOut, browsePos);
    WriteText(ScreenOut, "of");
    WriteNumber(ScreenOut, RecordCount);
}

void ShowBrowseHelp() {
    CenterText(21, " Press <PgUp> for Previous record, <PgDn> for Next record, <P> to print ");
    CenterText(22, " Press <M> to Mark, <U> to Unmark, <C> to Correct Scores, <A> to add Scores ");
    CenterText(23, "Press <R> to revise a Record, <Esc> to exit to MAIN MENU.");
}

// Carries out the command of LastKey on the golfer shown; false for Esc and for every key that
// is not a command, both of which end the browse.
bool RunBrowseCommand(GolferRecord& record, long& browsePos) {
    const std::string key = LastKey;
    if (key == KeyPgDn || key == KeyPgUp) {
        ClearWorkArea();
        browsePos += key == KeyPgDn ? 1 : -1;
        return true;
    }
    if (key == "P") {
        PrintRecord(record);
    } else if (key == "M" || key == "U") {
        ToggleMark(record, key);
    } else if (key == "C") {
        CorrectScores(record);
    } else if (key == "A") {
        AddScores(record);
    } else if (key == "R") {
        ChangeRecord(record);
    } else {
        return false;
    }
    // The command screens keep IndexPos on their golfer, also when a saved key name has moved
    // the golfer to another place in key order: the browse stays with that golfer.
    browsePos = IndexPos;
    return true;
}

long WrappedPosition(long browsePos) {
    if (browsePos > RecordCount)
        return 1;
    if (browsePos < 1)
        return RecordCount;
    return browsePos;
}

}  // namespace

void BrowseRecords(GolferRecord& record) {
    long browsePos = 0;
    // The search has read the golfer into the record already, so the first showing needs no
    // second read; every later one reads the golfer afresh.
    if (!FindFirstGolfer(record, browsePos))
        return;
    for (;;) {
        ShowRecord(record);
        ShowBrowsePosition(browsePos);
        ShowBrowseHelp();
        WaitKeyWithClock();
        if (!RunBrowseCommand(record, browsePos))
            return;
        if (RecordCount == 0)
            return;
        browsePos = WrappedPosition(browsePos);
        // By position, not by key: two entries of a file made elsewhere may share a key name,
        // and the golfer written back must be the one at this position.
        LoadIndexedRecord(browsePos, record);
    }
}

void ToggleMark(GolferRecord& record, std::string_view key) {
    if (key == "U") {
        SetField(record.Mark, " ");
    } else if (key == "M") {
        SetField(record.Mark, "*");
    } else {
        return;
    }
    WriteIndexedRecord(record);
    ShowRecord(record);
}
