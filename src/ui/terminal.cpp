// The ncurses view of the screen grid.
//
// A TerminalSession is one terminal driven by ncurses: the live one of a run, or an off-screen
// one that writes into a temporary file so the renderer's output can be measured. The renderer
// copies the grid's changed rows into the curses window, cell by cell where the cell differs
// from what was last sent, as the code page 437 glyph of its byte; ncurses then sends only the
// difference. Keys come back through ncurses' keypad decoding, turned into PC key texts.
//
// The crash path cannot call ncurses: the bytes that give the terminal back (leave the
// alternate screen, show the cursor, reset its shape and the attributes) are worked out at start
// and kept, with the terminal's original modes, where a signal handler can use them.
#include "ui/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

#include "ui/cp437.h"
#include "ui/file_io.h"
#include "ui/key_decode.h"

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

namespace {

enum class CursorLook { Unknown, Hidden, Underline, Block };

struct TerminalSession {
    SCREEN* screen = nullptr;
    FILE* input = nullptr;  // ncurses' own streams on duplicates of the descriptors
    FILE* output = nullptr;
    int inputFd = -1;
    std::array<std::array<std::uint8_t, ScreenColumns>, ScreenRows> sent{};  // cells on screen
    bool sentValid = false;      // false: the terminal's contents are unknown, paint everything
    bool showingNotice = false;  // the terminal is too small and shows the size notice
    CursorLook sentCursor = CursorLook::Unknown;
    const char* setCursorStyle = nullptr;    // terminfo Ss (DECSCUSR), or null
    const char* resetCursorStyle = nullptr;  // terminfo Se
    bool cursorStyleSent = false;            // Ss was sent, so Se is owed at the end
    bool inputDrained = true;                // the last read found no key in ncurses' buffer
};

TerminalSession Live;        // the terminal of a live run
std::string LiveSavedCtype;  // the locale category ncurses' UTF-8 needs, as it was found
cchar_t Glyphs[256];         // each code page 437 byte as a curses cell

// What EmergencyRestoreTerminal needs, filled at start and read in a signal handler only.
volatile sig_atomic_t EmergencyArmed = 0;
int EmergencyOutputFd = -1;
int EmergencyInputFd = -1;
termios EmergencyModes{};
bool EmergencyModesValid = false;
char EmergencyBytes[512];
std::size_t EmergencyLength = 0;

constexpr std::string_view SizeNotice =
    "Fairlow needs a terminal of at least 80 columns and 25 rows.";

const char* TerminfoString(const char* capability) {
    char* value = tigetstr(capability);
    if (value == nullptr || value == reinterpret_cast<char*>(-1))
        return nullptr;
    return value;
}

// Appends a terminfo string without its "$<..>" padding delays, which only tputs understands.
void AppendEmergencyBytes(const char* capability) {
    const char* text = TerminfoString(capability);
    if (text == nullptr)
        return;
    for (const char* p = text; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end != nullptr) {
                p = end;
                continue;
            }
        }
        if (EmergencyLength < sizeof EmergencyBytes)
            EmergencyBytes[EmergencyLength++] = *p;
    }
}

// `original` are the terminal's modes from before ncurses changed them, or null if it has none.
void ArmEmergencyRestore(int inputFd, int outputFd, const termios* original) {
    EmergencyArmed = 0;
    EmergencyLength = 0;
    AppendEmergencyBytes("sgr0");
    AppendEmergencyBytes("Se");
    AppendEmergencyBytes("cnorm");
    AppendEmergencyBytes("rmkx");
    AppendEmergencyBytes("rmcup");
    EmergencyOutputFd = outputFd;
    EmergencyInputFd = inputFd;
    EmergencyModesValid = original != nullptr;
    if (original != nullptr)
        EmergencyModes = *original;
    EmergencyArmed = 1;
}

// ncurses writes UTF-8 only when the character type locale is UTF-8. Only that category is set:
// the number forms and number reading of the program must not follow the user's locale (a
// decimal comma would change every handicap printed).
void UseUtf8Ctype(std::string* saved) {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    *saved = current != nullptr ? current : "C";
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

void RestoreCtype(const std::string& saved) {
    std::setlocale(LC_CTYPE, saved.c_str());
}

void BuildGlyphCells() {
    for (int byte = 0; byte < 256; ++byte) {
        const wchar_t text[2] = {static_cast<wchar_t>(Cp437Glyph(static_cast<std::uint8_t>(byte))),
                                 L'\0'};
        setcchar(&Glyphs[byte], text, A_NORMAL, 0, nullptr);
    }
}

// Opens ncurses on the streams and sets the modes every session shares, so the off-screen
// session sends what the live one would.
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
    cbreak();  // Ctrl-C still raises SIGINT, which ends the run cleanly
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    // A lone Esc is told from the start of an escape sequence by this pause.
    set_escdelay(100);
    session.setCursorStyle = TerminfoString("Ss");
    session.resetCursorStyle = TerminfoString("Se");
    BuildGlyphCells();
    return true;
}

// Writes a terminfo string straight to the session's terminal. ncurses' putp would write to
// stdout whatever the session; this is only called when ncurses has nothing left unsent, and
// like ncurses it writes to the descriptor, past any stream buffer.
void SendDirect(TerminalSession& session, const char* bytes) {
    const int fd = fileno(session.output);
    std::size_t done = 0;
    const std::size_t length = std::strlen(bytes);
    while (done < length) {
        const ssize_t written = write(fd, bytes + done, length - done);
        if (written <= 0) {
            return;
        }
        done += static_cast<std::size_t>(written);
    }
}

void CloseSession(TerminalSession& session) {
    if (session.screen == nullptr)
        return;
    set_term(session.screen);
    if (session.cursorStyleSent && session.resetCursorStyle != nullptr) {
        SendDirect(session, session.resetCursorStyle);
    }
    endwin();
    delscreen(session.screen);
    std::fclose(session.input);
    std::fclose(session.output);
    session = TerminalSession{};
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
        mvwadd_wch(stdscr, row, column, &Glyphs[cells[column]]);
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
    grid.cursorChanged = false;
    wnoutrefresh(stdscr);
    doupdate();
    if (!cursorStyle.empty())
        SendDirect(session, cursorStyle.c_str());
}

// After a resize the terminal may show anything: forget what was sent and paint it all.
void RepaintAll(TerminalSession& session, ScreenGrid& grid) {
    session.sentValid = false;
    session.sentCursor = CursorLook::Unknown;
    clearok(curscr, TRUE);
    Render(session, grid);
}

struct FunctionKeyScanCode {
    int key;
    std::uint8_t scanCode;
};

constexpr FunctionKeyScanCode FunctionKeyScanCodes[] = {
    {KEY_UP, 72},
    {KEY_DOWN, 80},
    {KEY_LEFT, 75},
    {KEY_RIGHT, 77},
    {KEY_HOME, 71},
    {KEY_END, 79},
    {KEY_PPAGE, 73},
    {KEY_NPAGE, 81},
    {KEY_IC, 82},
    {KEY_DC, 83},
    {KEY_F(1), 59},
    {KEY_F(2), 60},
    {KEY_F(3), 61},
    {KEY_F(4), 62},
    {KEY_F(5), 63},
    {KEY_F(6), 64},
    {KEY_F(7), 65},
    {KEY_F(8), 66},
    {KEY_F(9), 67},
    {KEY_F(10), 68},
    {KEY_F(11), 133},
    {KEY_F(12), 134},
    // The keypad's own codes and the names some terminals give Home and End.
    {KEY_A1, 71},
    {KEY_A3, 73},
    {KEY_B2, 76},
    {KEY_C1, 79},
    {KEY_C3, 81},
    {KEY_FIND, 71},
    {KEY_SELECT, 79},
};

std::string KeyTextForFunctionKey(int key) {
    if (key == KEY_ENTER)
        return "\r";
    if (key == KEY_BACKSPACE)
        return "\b";
    for (const auto& entry : FunctionKeyScanCodes) {
        if (entry.key == key)
            return ExtendedKey(entry.scanCode);
    }
    return "";
}

// Seconds since midnight, to tell whether the clock has moved on from a reading.
int SecondOfDay(int hour, int minute, int second) {
    return (hour * 60 + minute) * 60 + second;
}

// The bytes a session wrote to its file so far.
std::size_t SessionOutputSize(const TerminalSession& session) {
    std::fflush(session.output);
    struct stat info {};
    if (fstat(fileno(session.output), &info) != 0)
        return 0;
    return static_cast<std::size_t>(info.st_size);
}

std::string SessionOutputFrom(const TerminalSession& session, std::size_t offset) {
    const std::size_t size = SessionOutputSize(session);
    std::string bytes(size > offset ? size - offset : 0, '\0');
    if (!bytes.empty() && pread(fileno(session.output), bytes.data(), bytes.size(),
                                static_cast<off_t>(offset)) != static_cast<ssize_t>(bytes.size())) {
        bytes.clear();
    }
    return bytes;
}

// Runs `measure` on an off-screen 80x25 xterm-256color session, leaving any live session current
// again afterwards.
template <typename Measure>
std::string WithOffscreenSession(Measure measure) {
    std::string savedCtype;
    UseUtf8Ctype(&savedCtype);
    FILE* output = std::tmpfile();
    FILE* input = std::fopen("/dev/null", "r");
    std::string bytes;
    TerminalSession session;
    if (output != nullptr && input != nullptr &&
        OpenSession(session, input, output, fileno(input), "xterm-256color")) {
        resize_term(ScreenRows, ScreenColumns);
        // The set-up sequences go out with the first update; they belong to neither render.
        wnoutrefresh(stdscr);
        doupdate();
        bytes = measure(session);
        CloseSession(session);
    } else {
        if (output != nullptr)
            std::fclose(output);
        if (input != nullptr)
            std::fclose(input);
    }
    if (Live.screen != nullptr)
        set_term(Live.screen);
    RestoreCtype(savedCtype);
    return bytes;
}

// Which rows differ: what the screen routines would have marked while drawing `after`.
ScreenGrid WithChangesMarked(const ScreenGrid& before, const ScreenGrid& after) {
    ScreenGrid marked = after;
    for (int row = 0; row < ScreenRows; ++row) {
        marked.rowChanged[row] = before.cells[row] != after.cells[row];
    }
    marked.cursorChanged = before.cursorRow != after.cursorRow ||
                           before.cursorColumn != after.cursorColumn ||
                           before.cursorVisible != after.cursorVisible ||
                           before.cursorScanStart != after.cursorScanStart ||
                           before.cursorScanEnd != after.cursorScanEnd;
    return marked;
}

}  // namespace

bool StartTerminal(std::string* why) {
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        *why = "Fairlow must be started in a terminal (its input or output is not one).";
        return false;
    }
    return StartTerminalOn(STDIN_FILENO, STDOUT_FILENO, nullptr, why);
}

bool StartTerminalOn(int inputFd, int outputFd, const char* termType, std::string* why) {
    if (Live.screen != nullptr)
        return true;
    // ncurses gets its own streams, so closing them at the end leaves stdin and stdout open.
    const int inputCopy = dup(inputFd);
    const int outputCopy = dup(outputFd);
    FILE* input = inputCopy >= 0 ? fdopen(inputCopy, "r") : nullptr;
    FILE* output = outputCopy >= 0 ? fdopen(outputCopy, "w") : nullptr;
    if (input == nullptr || output == nullptr) {
        if (input != nullptr)
            std::fclose(input);
        if (output != nullptr)
            std::fclose(output);
        if (input == nullptr && inputCopy >= 0)
            close(inputCopy);
        if (output == nullptr && outputCopy >= 0)
            close(outputCopy);
        *why = "Fairlow could not open the terminal.";
        return false;
    }
    UseUtf8Ctype(&LiveSavedCtype);
    // Saved before ncurses changes them, for the crash path.
    termios original{};
    const bool haveModes = tcgetattr(inputFd, &original) == 0;
    if (!OpenSession(Live, input, output, inputFd, termType)) {
        std::fclose(input);
        std::fclose(output);
        RestoreCtype(LiveSavedCtype);
        const char* type = termType != nullptr ? termType : std::getenv("TERM");
        *why = std::string("Fairlow cannot drive this terminal (type \"") +
               (type != nullptr ? type : "") + "\").";
        return false;
    }
    ArmEmergencyRestore(inputFd, outputFd, haveModes ? &original : nullptr);
    MarkWholeScreenChanged();
    return true;
}

void StopTerminal() {
    if (Live.screen == nullptr)
        return;
    EmergencyArmed = 0;
    const int inputFd = Live.inputFd;
    CloseSession(Live);
    // endwin puts back the modes ncurses found; these are the ones found before ncurses started.
    if (EmergencyModesValid)
        tcsetattr(inputFd, TCSADRAIN, &EmergencyModes);
    RestoreCtype(LiveSavedCtype);
}

void EmergencyRestoreTerminal() {
    if (EmergencyArmed == 0)
        return;
    EmergencyArmed = 0;
    TryWriteAll(EmergencyOutputFd, EmergencyBytes, EmergencyLength);
    if (EmergencyModesValid)
        tcsetattr(EmergencyInputFd, TCSANOW, &EmergencyModes);
}

std::string TerminalPollKey() {
    if (Live.screen == nullptr)
        return "";
    for (;;) {
        wint_t ch = 0;
        const int status = wget_wch(stdscr, &ch);
        if (status == ERR) {
            Live.inputDrained = true;
            return "";
        }
        Live.inputDrained = false;
        std::string key;
        if (status == KEY_CODE_YES) {
            if (static_cast<int>(ch) == KEY_RESIZE) {
                RepaintAll(Live, Screen);
                continue;
            }
            key = KeyTextForFunctionKey(static_cast<int>(ch));
        } else {
            key = KeyTextForTypedCharacter(static_cast<char32_t>(ch));
        }
        if (!key.empty())
            return key;
    }
}

void TerminalWaitForInput(const ClockReading& now) {
    if (Live.screen == nullptr)
        return;
    // ncurses may hold bytes it has already read; only an empty read proves nothing waits there.
    if (!Live.inputDrained)
        return;
    timespec clock{};
    clock_gettime(CLOCK_REALTIME, &clock);
    std::tm local{};
    localtime_r(&clock.tv_sec, &local);
    const int nowSecond = SecondOfDay(now.hour, now.minute, now.second);
    const int realSecond = SecondOfDay(local.tm_hour, local.tm_min, local.tm_sec);
    // The clock turned between the reading and this call: the caller has a new second to show.
    if (realSecond == (nowSecond + 1) % 86400)
        return;
    // A millisecond past the turn, so the caller's clock reading is sure to show the new second.
    const int waitMs = 1000 - static_cast<int>(clock.tv_nsec / 1000000) + 1;
    pollfd input{Live.inputFd, POLLIN, 0};
    const int ready = poll(&input, 1, waitMs);
    // A terminal that hung up will never send a key, and every later poll would return at once:
    // stop as a hang-up signal would.
    if (ready > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        Platform.stopRequested = true;
    }
    // EINTR (a signal, a resize): the caller looks at its flags and reads the keys.
}

void TerminalPresent() {
    if (Live.screen == nullptr)
        return;
    Render(Live, Screen);
}

void TerminalBell() {
    if (Live.screen == nullptr)
        return;
    beep();
}

std::string RenderOutputFullRepaint(const ScreenGrid& grid) {
    return WithOffscreenSession([&](TerminalSession& session) {
        const std::size_t start = SessionOutputSize(session);
        ScreenGrid copy = grid;
        RepaintAll(session, copy);
        return SessionOutputFrom(session, start);
    });
}

std::string RenderOutputForChange(const ScreenGrid& before, const ScreenGrid& after) {
    return WithOffscreenSession([&](TerminalSession& session) {
        ScreenGrid first = before;
        RepaintAll(session, first);
        const std::size_t start = SessionOutputSize(session);
        ScreenGrid second = WithChangesMarked(before, after);
        Render(session, second);
        return SessionOutputFrom(session, start);
    });
}

std::size_t RenderBytesFullRepaint(const ScreenGrid& grid) {
    return RenderOutputFullRepaint(grid).size();
}

std::size_t RenderBytesForChange(const ScreenGrid& before, const ScreenGrid& after) {
    return RenderOutputForChange(before, after).size();
}
