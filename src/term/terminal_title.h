// The terminal's title while Fairlow runs: "Fairlow — /path/of/club", so a secretary with
// several windows sees which folder is the club, and the title the terminal had before at the
// end.
//
// A terminfo entry with a status line to write to ("tsl" ... "fsl") gets the title there; an
// xterm-like entry (the "XT" capability, or a name beginning with "xterm") gets xterm's title
// sequence (OSC 2), and its title stack keeps the old title: CSI 22;0 t pushes it before the
// first title, CSI 23;0 t pops it at the end. Where there is no stack the status line is
// cleared at the end ("dsl"). Any other entry (linux, vt100, screen) gets nothing.
#pragma once

#include <string>

struct TerminalTitle {
    std::string show;     // sent once the terminal is taken over; empty when it has no title
    std::string restore;  // sent when it is given back
};

// The title's text for the club's folder, in the terminal's code set: the em dash in UTF-8,
// " - " elsewhere; a byte of the path that a terminal could take for a control code (C0, DEL,
// C1, or a byte of no whole UTF-8 character) becomes "?", so a folder's name cannot end the
// title early or send a command.
std::string ClubTitleText(const std::string& folder, bool utf8);

// The bytes for the current ncurses terminal (set_term) showing `text`.
TerminalTitle TitleOfCurrentTerminal(const std::string& text);

// The same for a terminfo entry by name, without a terminal (tests of real entries).
TerminalTitle TitleForTerminalType(const char* termType, const std::string& text);
