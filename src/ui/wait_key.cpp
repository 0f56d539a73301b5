#include "ui/wait_key.h"

#include <cstdio>

#include "platform/platform.h"
#include "text/number_text.h"
#include "ui/line_writer.h"
#include "ui/printer.h"
#include "ui/screen.h"

std::string LastKey;

void ResetLastKey() {
    LastKey.clear();
}

static std::string TwoDigits(int value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02d", ((value % 100) + 100) % 100);
    return text;
}

static void WriteClock(const ClockReading& now) {
    // Drawing the clock must not move the cursor of a screen that asked for a key mid-line.
    const int row = Screen.cursorRow;
    const int column = Screen.cursorColumn;
    WriteAt(2, 6, TwoDigits(now.month) + "/" + TwoDigits(now.day) + "/" + TwoDigits(now.year));
    WriteAt(2, 68, TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ":" + TwoDigits(now.second));
    MoveCursor(row, column);
}

void WaitKeyWithClock() {
    // A report is done by the time a menu waits for its key: its print job ends here and goes
    // where jobs go ("PRINTER.PRN" is let go, so it can be sent and moved away between reports).
    // Prompts keep the job open, so a schedule stays one job.
    EndPrintJob();
    ReadKeyWithClock();
    // A word the job's end left on the message row stays until this key, which is acted on.
    PutBackPrintNoticeRow();
}

void ReadKeyWithClock() {
    ShowCursor(false);
    for (;;) {
        // Only an ordinary key is upper-cased: the scan code of an extended key is kept as it
        // came, so Alt+F2 (scan code 105, an "i") never reads as PgUp (73, an "I").
        LastKey = PollChoiceKey();
        if (LastKey.size() == 1)
            LastKey = UpperCased(LastKey);
        // One reading for the time shown and the wait that redraws it, so the wait ends as the
        // second shown ends.
        const ClockReading now = ReadClock();
        WriteClock(now);
        if (!LastKey.empty())
            return;
        WaitForKeyOrNextSecond(now);
    }
}
