#include "term/terminal_session.h"

#include <unistd.h>

#include <cstring>
#include <string_view>

#include "platform/file_io.h"
#include "term/code_set.h"

namespace {

constexpr std::string_view SizeNotice =
    "Fairlow needs a terminal of at least 80 columns and 25 rows.";

void SetCell(cchar_t& cell, char32_t ch, attr_t attributes) {
    const wchar_t text[2] = {static_cast<wchar_t>(ch), L'\0'};
    setcchar(&cell, text, attributes, 0, nullptr);
}

// Each code page 437 byte as this terminal shows it, in the current locale's code set.
void BuildGlyphCells(TerminalSession& session) {
    const LineDrawingSet lineDrawing =
        LineDrawingSetFromAcsc(TerminfoString("acsc"), TerminfoString("smacs") != nullptr);
    const CellLooks looks =
        CellLooksFor(session.codeSet, lineDrawing, TerminfoString("rev") != nullptr);
    for (int byte = 0; byte < 256; ++byte) {
        const CellLook& look = looks[byte];
        switch (look.form) {
            case CellForm::Character:
                SetCell(session.glyphs[byte], look.character, A_NORMAL);
                break;
            case CellForm::LineDrawing:
                SetCell(session.glyphs[byte], look.character, A_ALTCHARSET);
                break;
            case CellForm::ReverseBlank:
                SetCell(session.glyphs[byte], U' ', A_REVERSE);
                break;
        }
    }
}

bool TerminalLargeEnough() {
    return LINES >= ScreenRows && COLS >= ScreenColumns;
}

// The notice of a too small terminal, broken at blanks to the terminal's width.
void ShowSizeNotice(TerminalSession& session) {
    werase(stdscr);
    const int width = COLS > 0 ? COLS : 1;
    int row = 0;
    std::string_view rest = SizeNotice;
    while (!rest.empty() && row < LINES) {
        std::size_t take = rest.size();
        if (take > static_cast<std::size_t>(width)) {
            const std::size_t blank = rest.rfind(' ', static_cast<std::size_t>(width));
            take = blank != std::string_view::npos && blank > 0 ? blank
                                                                : static_cast<std::size_t>(width);
        }
        mvwaddnstr(stdscr, row, 0, rest.data(), static_cast<int>(take));
        rest.remove_prefix(take);
        while (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
        ++row;
    }
    curs_set(0);
    session.sentCursor = CursorLook::Unknown;
    session.sentValid = false;
    session.showingNotice = true;
    wnoutrefresh(stdscr);
    doupdate();
}

void PaintRow(TerminalSession& session, const ScreenGrid& grid, int row) {
    auto& sentRow = session.sent[row];
    const auto& cells = grid.cells[row];
    for (int column = 0; column < ScreenColumns; ++column) {
        if (session.sentValid && sentRow[column] == cells[column])
            continue;
        mvwadd_wch(stdscr, row, column, &session.glyphs[cells[column]]);
        sentRow[column] = cells[column];
    }
}

CursorLook WantedCursor(const ScreenGrid& grid) {
    if (!grid.cursorVisible || grid.cursorRow < 1 || grid.cursorRow > ScreenRows) {
        return CursorLook::Hidden;
    }
    // A cursor over at least half of the 14 scan lines of the cell is the PC's block cursor.
    const int scanLines = grid.cursorScanEnd - grid.cursorScanStart + 1;
    return scanLines >= 7 ? CursorLook::Block : CursorLook::Underline;
}

// Sets the cursor's position and visibility in curses; returns the cursor style sequence still
// to be sent once the update is out, or "". A copy: tiparm's buffer is reused by the update.
std::string ApplyCursor(TerminalSession& session, const ScreenGrid& grid) {
    const CursorLook wanted = WantedCursor(grid);
    if (wanted != CursorLook::Hidden) {
        const int column = grid.cursorColumn < 1               ? 1
                           : grid.cursorColumn > ScreenColumns ? ScreenColumns
                                                               : grid.cursorColumn;
        wmove(stdscr, grid.cursorRow - 1, column - 1);
    }
    if (wanted == session.sentCursor)
        return "";
    std::string style;
    if (wanted == CursorLook::Hidden) {
        curs_set(0);
    } else if (session.setCursorStyle != nullptr) {
        curs_set(1);
        // DECSCUSR 1 is a blinking block, 3 a blinking underline, as the PC cursor blinks.
        style = tiparm(session.setCursorStyle, wanted == CursorLook::Block ? 1 : 3);
        session.cursorStyleSent = true;
    } else {
        curs_set(wanted == CursorLook::Block ? 2 : 1);
    }
    session.sentCursor = wanted;
    return style;
}

// The modes Fairlow keeps on the terminal while it runs, sent after ncurses' own: the keypad's
// application mode, in which the cursor keys send what the entry says, and Alt as ESC.
void SendRunningModes(TerminalSession& session) {
    if (const char* keypadOn = TerminfoString("smkx"))
        SendDirect(session, keypadOn);
    if (session.metaSendsEscape)
        SendDirect(session, MetaSendsEscapeOn);
    SendDirect(session, session.titleShow.c_str());
}

// Puts back what SendRunningModes and the cursor style changed.
void RestoreRunningModes(TerminalSession& session) {
    if (session.cursorStyleSent && session.resetCursorStyle != nullptr)
        SendDirect(session, session.resetCursorStyle);
    session.cursorStyleSent = false;
    if (const char* keypadOff = TerminfoString("rmkx"))
        SendDirect(session, keypadOff);
    if (session.metaSendsEscape)
        SendDirect(session, MetaSendsEscapeRestore);
    SendDirect(session, session.titleRestore.c_str());
}

}  // namespace

bool WantsMetaSendsEscape(const char* termName) {
    const std::string_view name = termName != nullptr ? termName : "";
    return name.starts_with("xterm") || name.starts_with("mlterm");
}

const char* TerminfoString(const char* capability) {
    char* value = tigetstr(capability);
    if (value == nullptr || value == reinterpret_cast<char*>(-1))
        return nullptr;
    return value;
}

bool OpenSession(TerminalSession& session, FILE* input, FILE* output, int inputFd,
                 const char* termType) {
    session = TerminalSession{};
    session.screen = newterm(termType, output, input);
    if (session.screen == nullptr)
        return false;
    set_term(session.screen);
    session.input = input;
    session.output = output;
    session.inputFd = inputFd;
    session.codeSet = CurrentLocaleCodeSet();
    cbreak();  // Ctrl-C still raises SIGINT, which ends the run cleanly
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    // ncurses never reads the keyboard, so it must not cut an update short when keys are waiting.
    typeahead(-1);
    session.metaSendsEscape = WantsMetaSendsEscape(termname());
    session.setCursorStyle = TerminfoString("Ss");
    session.resetCursorStyle = TerminfoString("Se");
    BuildGlyphCells(session);
    // The set-up sequences go out now, then Fairlow's own modes.
    wnoutrefresh(stdscr);
    doupdate();
    SendRunningModes(session);
    return true;
}

void SendDirect(TerminalSession& session, const char* bytes) {
    // ncurses' putp would write to stdout whatever the session; this is only called when ncurses
    // has nothing left unsent, and like ncurses it writes to the descriptor, past any stream
    // buffer.
    // A terminal that has gone takes nothing: the run ends at its next read.
    TryWriteAll(fileno(session.output), bytes, std::strlen(bytes));
}

void CloseSession(TerminalSession& session) {
    if (session.screen == nullptr)
        return;
    set_term(session.screen);
    RestoreRunningModes(session);
    endwin();
    delscreen(session.screen);
    std::fclose(session.input);
    std::fclose(session.output);
    session = TerminalSession{};
}

void SuspendSession(TerminalSession& session) {
    RestoreRunningModes(session);
    endwin();
}

void ResumeSession(TerminalSession& session, ScreenGrid& grid) {
    // The shell may have changed the terminal's modes while Fairlow was stopped: those are the
    // ones to give back at the end. The first update after endwin takes ncurses' modes and the
    // alternate screen again.
    def_shell_mode();
    RepaintAll(session, grid);
    SendRunningModes(session);
}

void Render(TerminalSession& session, ScreenGrid& grid) {
    if (!TerminalLargeEnough()) {
        ShowSizeNotice(session);
        return;
    }
    if (session.showingNotice) {
        werase(stdscr);
        session.showingNotice = false;
    }
    for (int row = 0; row < ScreenRows; ++row) {
        if (!session.sentValid || grid.rowChanged[row])
            PaintRow(session, grid, row);
        grid.rowChanged[row] = false;
    }
    session.sentValid = true;
    const std::string cursorStyle = ApplyCursor(session, grid);
    wnoutrefresh(stdscr);
    doupdate();
    if (!cursorStyle.empty())
        SendDirect(session, cursorStyle.c_str());
}

void RepaintAll(TerminalSession& session, ScreenGrid& grid) {
    session.sentValid = false;
    session.sentCursor = CursorLook::Unknown;
    clearok(curscr, TRUE);
    Render(session, grid);
}

bool OpenEntryLookup(const char* termType, EntryLookup& lookup) {
    lookup.output = std::fopen("/dev/null", "w");
    lookup.input = std::fopen("/dev/null", "r");
    if (lookup.output != nullptr && lookup.input != nullptr)
        lookup.screen = newterm(termType, lookup.output, lookup.input);
    if (lookup.screen == nullptr)
        return false;
    set_term(lookup.screen);
    return true;
}

void CloseEntryLookup(EntryLookup& lookup) {
    if (lookup.screen != nullptr) {
        endwin();
        delscreen(lookup.screen);
    }
    if (lookup.output != nullptr)
        std::fclose(lookup.output);
    if (lookup.input != nullptr)
        std::fclose(lookup.input);
    lookup = {};
    if (SCREEN* const live = LiveTerminalScreen())
        set_term(live);
}
