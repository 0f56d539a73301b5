// One terminal driven by ncurses, and the renderer that copies the screen grid onto it. Shared
// by the live terminal (terminal.cpp) and the off-screen measuring session
// (offscreen_terminal.cpp); only these terminal files include curses.
//
// The renderer copies the grid's changed rows into the curses window, cell by cell where the
// cell differs from what was last sent, as the look the cell's byte has on this terminal (see
// term/code_set.h); ncurses then sends only the difference. ncurses never reads the keyboard: the
// live terminal reads the bytes itself (term/key_decode.h).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "term/code_set.h"
#include "ui/screen.h"

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

enum class CursorLook { Unknown, Hidden, Underline, Block };

struct TerminalSession {
    SCREEN* screen = nullptr;
    FILE* input = nullptr;  // ncurses' own streams on duplicates of the descriptors
    FILE* output = nullptr;
    int inputFd = -1;
    CodeSet codeSet;  // the LC_CTYPE locale's, read once: the glyphs and the key decoder use it
    std::array<cchar_t, 256> glyphs{};  // each code page 437 byte as a cell of this terminal
    std::array<std::array<std::uint8_t, ScreenColumns>, ScreenRows> sent{};  // cells on screen
    bool sentValid = false;      // false: the terminal's contents are unknown, paint everything
    bool showingNotice = false;  // the terminal is too small and shows the size notice
    CursorLook sentCursor = CursorLook::Unknown;
    const char* setCursorStyle = nullptr;    // terminfo Ss (DECSCUSR), or null
    const char* resetCursorStyle = nullptr;  // terminfo Se
    bool cursorStyleSent = false;            // Ss was sent, so Se is owed at the end
    bool metaSendsEscape = false;  // xterm's "meta sends Escape" mode is set (xterm, mlterm)
    std::string titleShow;         // the club's folder as the terminal's title (terminal_title.h)
    std::string titleRestore;      // what gives the terminal its own title back
};

// xterm's "meta sends Escape" mode (1036): saved and set while Fairlow runs, so Alt+x arrives as
// ESC x and not as an 8-bit meta character (ø), then restored.
inline constexpr const char* MetaSendsEscapeOn = "\x1b[?1036s\x1b[?1036h";
inline constexpr const char* MetaSendsEscapeRestore = "\x1b[?1036r";

// Whether Fairlow sets the mode on this terminal type: xterm and mlterm send Alt as an 8-bit
// meta character by default; other terminals send ESC x already.
bool WantsMetaSendsEscape(const char* termName);

// The live terminal's ncurses screen (terminal.cpp), null when no live terminal was started.
SCREEN* LiveTerminalScreen();

// A terminfo string of the current terminal, or null when it has none.
const char* TerminfoString(const char* capability);

// What the entry of a terminal type other than the live one holds (its key strings, its title
// capabilities) is read through a screen of its own on /dev/null, made current while it is open;
// closing it makes the live screen current again.
struct EntryLookup {
    FILE* output = nullptr;
    FILE* input = nullptr;
    SCREEN* screen = nullptr;
};
// Opens the entry and makes it current; false when the type has no entry (or /dev/null fails).
bool OpenEntryLookup(const char* termType, EntryLookup& lookup);
void CloseEntryLookup(EntryLookup& lookup);

// Opens ncurses on the streams for the terminal type (null: the one TERM names), in the code set
// of the current LC_CTYPE locale, with the modes every session shares, so the off-screen session
// sends what the live one would. The keypad's application mode is set (ncurses' own key reading
// stays off). False when ncurses cannot drive the terminal type.
bool OpenSession(TerminalSession& session, FILE* input, FILE* output, int inputFd,
                 const char* termType);
// Gives the terminal back (cursor style, keypad mode, ncurses' modes) and closes the streams.
void CloseSession(TerminalSession& session);
// Gives the terminal back for a suspend (as CloseSession, the streams kept open), and takes it
// again on resume: ncurses' modes and the alternate screen, the keypad and meta modes, and a
// repaint of the whole grid.
void SuspendSession(TerminalSession& session);
void ResumeSession(TerminalSession& session, ScreenGrid& grid);

// Writes bytes straight to the session's terminal, after everything ncurses has sent.
void SendDirect(TerminalSession& session, const char* bytes);

// Sends what changed in the grid since the last render (the size notice while the terminal is
// smaller than 80x25), and clears the grid's change marks.
void Render(TerminalSession& session, ScreenGrid& grid);
// After a resize the terminal may show anything: forget what was sent and paint it all.
void RepaintAll(TerminalSession& session, ScreenGrid& grid);
