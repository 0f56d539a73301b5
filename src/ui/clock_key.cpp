#include "ui/clock_key.h"

#include <cstdio>

#include "platform/platform.h"
#include "text/number_text.h"
#include "ui/line_writer.h"
#include "ui/screen.h"

namespace {

std::string TwoDigits(int value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02d", ((value % 100) + 100) % 100);
    return text;
}

void WriteClock(const ClockReading& now) {
    // Drawing the clock must not move the cursor of a screen that asked for a key mid-line.
    const int row = Screen.cursorRow;
    const int column = Screen.cursorColumn;
    WriteAt(2, 6, TwoDigits(now.month) + "/" + TwoDigits(now.day) + "/" + TwoDigits(now.year));
    WriteAt(2, 68, TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ":" + TwoDigits(now.second));
    MoveCursor(row, column);
}

}  // namespace

std::string ReadKeyWithClock() {
    ShowCursor(false);
    for (;;) {
        // Only an ordinary key is upper-cased: the scan code of an extended key is kept as it
        // came, so Alt+F2 (scan code 105, an "i") never reads as PgUp (73, an "I").
        std::string key = PollChoiceKey();
        if (key.size() == 1)
            key = UpperCased(key);
        // One reading for the time shown and the wait that redraws it, so the wait ends as the
        // second shown ends.
        const ClockReading now = ReadClock();
        WriteClock(now);
        if (!key.empty())
            return key;
        WaitForKeyOrNextSecond(now);
    }
}
