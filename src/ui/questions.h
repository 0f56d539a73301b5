// The two questions of the toolkit that wait for a key through WaitKeyWithClock: Enter or Esc,
// and the save question of the screens that change a golfer. They sit above both the screen
// toolkit and the key reader (which lets the printer go at a menu's wait), so neither of those
// needs the other.
#pragma once

#include <string_view>

// Waits for Enter or Esc, ignoring every other key; true for Enter.
bool WaitForEnterOrEsc();

// The save question of the screens that change a golfer (add scores, change record, correct
// scores) on rows 21 to 23 from the given column: the save line (what S does), "Press <Esc> to
// quit without saving changes." and, unless it is empty, the line of what any other key does.
// Rows 21 to 23 are blank before the question and again after its key: Esc leaves without
// writing, S saves, and any other key goes on with the record held in memory.
enum class SaveChoice { Quit, Save, Other };
SaveChoice AskSaveQuestion(int column, std::string_view saveLine, std::string_view otherKeyLine);
