// The single-key wait with the live clock on row 2, without the menus' key text: the menus'
// reader (ui/wait_key.h) and the printer's message (ui/printer.h) both wait with it.
#pragma once

#include <string>

// Hides the cursor and waits for one key, rewriting the date (row 2, column 6, "MM/DD/YY") and
// the time (row 2, column 68, "HH:MM:SS") at least every second while it waits. The key comes
// back as WaitKeyWithClock leaves it in LastKey: letters a to z upper-cased, an extended key as
// character 0 and its scan code.
std::string ReadKeyWithClock();
