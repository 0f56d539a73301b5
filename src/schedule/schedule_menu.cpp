/*
 * Shows the schedule options, reads one typed choice and hands it to PrintSchedule, which returns
 * only once that whole schedule has been run.
 */
#include "schedule/schedule_menu.h"

#include "schedule/schedule_kinds.h"
#include "ui/line_writer.h"
#include "ui/prompt_input.h"
#include "ui/screen.h"
#include "ui/screen_toolkit.h"
#include "ui/wait_key.h"

namespace {

// The text ends at row 15, which leaves row 17 free for the question ScheduleMenu asks.
void DrawScheduleOptions() {
    ClearScreen();
    CenterText(2, " T E E O F F   S C H E D U L E  O P T I O N S ");
    WriteAt(4, 2, "Option number one is for all starts on first tee at 7 and 8 minute intervals.");
    WriteAt(6, 2, "Option number two is for starts on both first and tenth tees at 7 and 8");
    WriteAt(7, 2, "minute intervals. Scheduling tee off times to more than two hours may result");
    WriteAt(8, 2, "in a pile up on the tenth tee when the first front nine group finishes the");
    WriteAt(9, 2, "ninth hole.");
    WriteAt(11, 2, "Option number three is for a shotgun start. The starting time.");
    WriteAt(12, 2, "will be the same for all players. Usually two groups are started ");
    WriteAt(13, 2, "on each tee except for par 5s where three may be acceptable.");
    WriteAt(15, 2, "Enter ESCAPE and then Carriage Return to exit from procedure.");
}

}  // namespace

void ScheduleMenu() {
    DrawScheduleOptions();
    MoveCursor(17, 2);
    // Esc erases the typed line, so Esc and Enter give an empty choice: back to the main menu.
    LastKey = PromptText("Enter number of option selected (1, 2, or 3):", Mark::Question);
    // The answer is matched as whole text and asked for once, so "4" or "12" prints nothing and
    // returns just as an empty answer does.
    if (LastKey == "1") {
        PrintSchedule(ScheduleOption::FirstTee);
    } else if (LastKey == "2") {
        PrintSchedule(ScheduleOption::TwoTee);
    } else if (LastKey == "3") {
        // Three foursomes go to each tee whatever its par, so foursome 7 starts from tee 3.
        PrintSchedule(ScheduleOption::Shotgun);
    }
}
