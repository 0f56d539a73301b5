// The live terminal: taking it over and giving it back, and reading its keys. Used only by a
// live run and by the tests that drive it on a pseudo-terminal; a scripted run never calls
// these. The keyboard, clock and screen routines it implements are declared in platform/platform.h.
#pragma once

#include <string>

#include "term/key_decode.h"

// Takes over the terminal (full-screen mode, no echo, the keypad's application mode), in the
// code set of the user's locale. False when stdin/stdout is no terminal, with the reason in *why.
bool StartTerminal(std::string* why);
// The same on given descriptors and terminal type (null: the one TERM names); tests run the
// terminal layer on a pseudo-terminal this way.
bool StartTerminalOn(int inputFd, int outputFd, const char* termType, std::string* why);
// Shows "Fairlow — folder" as the terminal's title where it has one (term/terminal_title.h);
// StopTerminal and the crash path give it its old title back.
void ShowClubInTerminalTitle(const std::string& folder);
// Gives the terminal back exactly as it was found. Safe to call more than once.
void StopTerminal();
// Restores the terminal from a crash signal handler: async-signal-safe, no allocation.
void EmergencyRestoreTerminal();

// Whether the run was asked to stop because the terminal hung up or its reads failed.
bool TerminalHungUp();

// What one read of the terminal found.
enum class TerminalRead {
    Bytes,    // bytes were added
    Nothing,  // no byte is waiting
    HungUp,   // the terminal is gone or its read failed (EIO and the like): no key will come
};

// Reads what is waiting on the descriptor without blocking, adding it to *bytes.
TerminalRead ReadTerminalBytes(int fd, std::string* bytes);

// The key strings of a terminfo entry (for tests of the decoder against real entries).
KeyTable KeyTableForTerminalType(const char* termType);
