// The save question of the screens that change a golfer (add scores, change record, correct
// scores): after its key-help lines, Esc leaves without writing, S saves, and any other key
// goes on with the record held in memory.
#pragma once

enum class SaveChoice { Quit, Save, Other };

// The answer that LastKey, as just read by WaitKeyWithClock, gives to the save question.
SaveChoice SaveChoiceOfLastKey();
