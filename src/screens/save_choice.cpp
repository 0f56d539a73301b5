/*
 * Turns the key already in LastKey into a save choice, reading none.
 */
#include "screens/save_choice.h"

#include "ui/wait_key.h"

SaveChoice SaveChoiceOfLastKey() {
    if (LastKey == KeyEsc)
        return SaveChoice::Quit;
    if (LastKey == "S")
        return SaveChoice::Save;
    return SaveChoice::Other;
}
