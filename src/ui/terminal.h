// The terminal view of the screen grid, built on ncursesw (terminal.cpp is the only file that
// includes curses). Used only by a live run; a scripted run never calls these.
#pragma once

#include <cstddef>
#include <string>

#include "ui/platform.h"
#include "ui/screen.h"

// Takes over the terminal (full-screen mode, keypad, no echo). False when stdin/stdout is no
// terminal, with the reason in *why.
bool StartTerminal(std::string* why);
// The same on given descriptors and terminal type (null: the one TERM names); tests run the
// terminal layer on a pseudo-terminal this way.
bool StartTerminalOn(int inputFd, int outputFd, const char* termType, std::string* why);
// Gives the terminal back exactly as it was found. Safe to call more than once.
void StopTerminal();
// Restores the terminal from a crash signal handler: async-signal-safe, no allocation.
void EmergencyRestoreTerminal();

std::string TerminalPollKey();
// Sleeps until input arrives or the second after `now` begins.
void TerminalWaitForInput(const ClockReading& now);
void TerminalPresent();
void TerminalBell();

// What the renderer sends to an 80x25 xterm-256color terminal, for measuring its output. A full
// repaint paints the grid onto a terminal whose contents are unknown (start-up, a resize); a
// change renders `before` first and gives only what rendering `after` then sends.
std::string RenderOutputFullRepaint(const ScreenGrid& grid);
std::string RenderOutputForChange(const ScreenGrid& before, const ScreenGrid& after);
std::size_t RenderBytesFullRepaint(const ScreenGrid& grid);
std::size_t RenderBytesForChange(const ScreenGrid& before, const ScreenGrid& after);
