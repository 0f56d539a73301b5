/*
 * Draws the menu, waits for one key and runs the screen it selects, until Esc or 7 ends the loop.
 * The choice arrives in LastKey, as a digit or a letter. The golfer screens called from here all
 * work on the one RecordBuffer, while the schedule menu takes no record. An unlisted key gets a
 * bell and a message, then the menu again.
 */
#include "shell/main_menu.h"

#include "platform/platform.h"
#include "reports/delete_marked.h"
#include "reports/print_list.h"
#include "schedule/schedule_menu.h"
#include "screens/add_golfers.h"
#include "screens/browse_records.h"
#include "store/golfer_record.h"
#include "store/key_index.h"
#include "ui/line_writer.h"
#include "ui/screen.h"
#include "ui/screen_toolkit.h"
#include "ui/wait_key.h"

namespace {

void DrawMainMenu() {
    ClearScreen();
    DrawScreenFrame();
    CenterText(2, "     F A I R L O W     ");
    MoveCursor(4, 20);
    WriteText(ScreenOut, "There are currently");
    WriteNumber(ScreenOut, RecordCount);
    WriteText(ScreenOut, "records in the file");
    CenterText(5, "Enter a Selection (1 - 7)  or <Letter> of selection");
    CenterText(6, "Or press <Esc> to quit");
    WriteAt(9, 20, "1 - <I>nsert new Golfers into the data files ");
    WriteAt(10, 20, "2 - <A>dd Scores to an existing record.");
    WriteAt(11, 20, "3 - <P>rint All Records");
    WriteAt(12, 20, "4 - <M>ake a schedule.");
    WriteAt(13, 20, "5 - <B>rowse, print, mark, unmark a golfer's record");
    // Both rows numbered 5 open the same browse.
    WriteAt(14, 20, "5 - <C>hange a record, correct Scores.");
    WriteAt(15, 20, "6 - <D>elete a marked golf record");
    WriteAt(16, 20, "7 - Exit Program.");
}

void WrongNumber() {
    SoundBell();
    CenterText(22, " Wrong Number ! Press any key to continue ");
    WaitKeyWithClock();  // the key that dismisses the message is not acted on
}

}  // namespace

void MainMenu() {
    for (;;) {
        DrawMainMenu();
        WaitKeyWithClock();
        // A reference, not a copy: a later key wait changes it, so it is compared only before a
        // screen is called.
        const std::string& key = LastKey;
        if (key == KeyEsc || key == "7")
            return;
        if (key == "1" || key == "I") {
            AddGolfers(RecordBuffer);
        } else if (key == "2" || key == "A" || key == "5" || key == "B" || key == "C") {
            // Adding scores, changing and correcting are commands inside the browse, so all five
            // keys lead there.
            BrowseRecords(RecordBuffer);
        } else if (key == "3" || key == "P") {
            PrintList(RecordBuffer);
        } else if (key == "4" || key == "M") {
            ScheduleMenu();
        } else if (key == "6" || key == "D") {
            DeleteMarked(RecordBuffer);
        } else {
            WrongNumber();
        }
    }
}
