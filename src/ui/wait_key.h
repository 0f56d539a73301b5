// The single-key reader of menus and questions, with the live clock on row 2.
//
// LastKey holds the key the reader last read: one character, letters a to z upper-cased, or
// for an extended key character 0 followed by the PC scan code. Screens compare it with
// one-character texts ("S", "N") and with the key constants below.
//
// It lives with the toolkit, below the screens, reports and schedules that call it, so none of
// them reaches up into the shell.
#pragma once

#include <string>

extern std::string
    LastKey;  // written by WaitKeyWithClock (and by two typed answers), read by screens
// No key read yet, as the program starts.
void ResetLastKey();

inline const std::string KeyEsc = "\x1b";
inline const std::string KeyEnter = "\r";
inline const std::string KeyPgUp = std::string("\0\x49", 2);  // scan code 73
inline const std::string KeyPgDn = std::string("\0\x51", 2);  // scan code 81

// Hides the cursor and waits for one key, rewriting the date (row 2, column 6, "MM/DD/YY") and
// the time (row 2, column 68, "HH:MM:SS") at least every second while it waits.
// A print job still open ends first (ui/printer.h); the wait itself is ReadKeyWithClock
// (ui/clock_key.h).
void WaitKeyWithClock();
