/*
 * Asks its questions through WaitKeyWithClock, which leaves the key in LastKey, and turns that key
 * into a bool or a SaveChoice.
 */
#include "ui/questions.h"

#include "ui/line_writer.h"
#include "ui/screen_toolkit.h"
#include "ui/wait_key.h"

bool WaitForEnterOrEsc() {
    for (;;) {
        WaitKeyWithClock();
        if (LastKey == KeyEnter)
            return true;
        if (LastKey == KeyEsc)
            return false;
    }
}

SaveChoice AskSaveQuestion(int column, std::string_view saveLine, std::string_view otherKeyLine) {
    ClearRegion(21, 23, 1, 80);
    WriteAt(21, column, saveLine);
    WriteAt(22, column, "Press <Esc> to quit without saving changes.");
    if (!otherKeyLine.empty())
        WriteAt(23, column, otherKeyLine);
    WaitKeyWithClock();
    ClearRegion(21, 23, 1, 80);
    if (LastKey == KeyEsc)
        return SaveChoice::Quit;
    // Only a capital S matches; a lower-case s still in LastKey counts as Other.
    if (LastKey == "S")
        return SaveChoice::Save;
    return SaveChoice::Other;
}
