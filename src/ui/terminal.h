// The terminal view of the screen grid, built on ncursesw (terminal.cpp is the only file that
// includes curses). Used only by a live run; a scripted run never calls these.
#pragma once

#include <string>

#include "ui/platform.h"

// Takes over the terminal (full-screen mode, keypad, no echo). False when stdin/stdout is no
// terminal, with the reason in *why.
bool StartTerminal(std::string* why);
// Gives the terminal back exactly as it was found. Safe to call more than once.
void StopTerminal();
// Restores the terminal from a crash signal handler: async-signal-safe, no allocation.
void EmergencyRestoreTerminal();

std::string TerminalPollKey();
// Sleeps until input arrives or the second after `now` begins.
void TerminalWaitForInput(const ClockReading& now);
void TerminalPresent();
void TerminalBell();
