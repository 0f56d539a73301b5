// Placeholder until the ncurses renderer lands.
#include "ui/terminal.h"
bool StartTerminal(std::string* why) { *why = "no terminal"; return false; }
void StopTerminal() {}
void EmergencyRestoreTerminal() {}
std::string TerminalPollKey() { return ""; }
void TerminalWaitForInput(const ClockReading&) {}
void TerminalPresent() {}
void TerminalBell() {}
