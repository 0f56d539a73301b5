// The live terminal of a run.
//
// ncurses draws (term/terminal_session.h) but never reads: the keys are read here as raw bytes
// and decoded by Fairlow's own decoder over the terminfo entry's key strings, so a terminal's
// replies and unknown sequences never reach the screens as keys (term/key_decode.h). A resize is
// caught here too (SIGWINCH), since ncurses would report it only through its own key reading.
//
// The crash path cannot call ncurses: the bytes that give the terminal back (leave the
// alternate screen, show the cursor, reset its shape, the attributes and the keypad) are worked
// out at start and kept, with the terminal's original modes, where a signal handler can use them.
#include "term/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/file_io.h"
#include "platform/platform.h"
#include "term/code_set.h"
#include "term/terminal_session.h"
#include "term/terminal_title.h"

namespace {

struct LiveTerminal {
    TerminalSession session;
    std::string savedCtype;  // the locale category as it was found
    KeyDecoder keys;
    bool hungUp = false;
    struct sigaction savedResizeAction {};
    struct sigaction savedSuspendAction {};
};

LiveTerminal Live;

volatile sig_atomic_t ResizePending = 0;   // set by SIGWINCH, taken by the next poll
volatile sig_atomic_t SuspendPending = 0;  // set by SIGTSTP (Ctrl-Z), taken by the next poll

// What EmergencyRestoreTerminal needs, filled at start and read in a signal handler only.
volatile sig_atomic_t EmergencyArmed = 0;
int EmergencyOutputFd = -1;
int EmergencyInputFd = -1;
termios EmergencyModes{};
bool EmergencyModesValid = false;
char EmergencyBytes[512];
std::size_t EmergencyLength = 0;

// Appends bytes, a terminfo string without its "$<..>" padding delays, which only tputs
// understands.
void AppendEmergencyText(const char* text) {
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

void AppendEmergencyBytes(const char* capability) {
    if (const char* text = TerminfoString(capability))
        AppendEmergencyText(text);
}

// `original` are the terminal's modes from before ncurses changed them, or null if it has none.
void ArmEmergencyRestore(int inputFd, int outputFd, const termios* original) {
    EmergencyArmed = 0;
    EmergencyLength = 0;
    AppendEmergencyBytes("sgr0");
    AppendEmergencyBytes("Se");
    AppendEmergencyBytes("cnorm");
    AppendEmergencyBytes("rmkx");
    if (Live.session.metaSendsEscape)
        AppendEmergencyText(MetaSendsEscapeRestore);
    AppendEmergencyBytes("rmcup");
    EmergencyOutputFd = outputFd;
    EmergencyInputFd = inputFd;
    EmergencyModesValid = original != nullptr;
    if (original != nullptr)
        EmergencyModes = *original;
    EmergencyArmed = 1;
}

// The terminal's code set is the user's: only the character type category is set, since the
// number forms and number reading of the program must not follow the user's locale (a decimal
// comma would change every handicap printed).
void UseUserCtype(std::string* saved) {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    *saved = current != nullptr ? current : "C";
    std::setlocale(LC_CTYPE, "");
}

void OnResizeSignal(int) {
    ResizePending = 1;
}

void OnSuspendSignal(int) {
    SuspendPending = 1;
}

// Sets the handler of a signal the wait for a key must wake up for (no SA_RESTART), keeping the
// action it had in *saved.
void CatchForTheWait(int signal, void (*handler)(int), struct sigaction* saved) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(signal, &action, saved);
}

// Installed before ncurses starts, so ncurses leaves both signals alone: a resize repaints at
// the next poll, and Ctrl-Z suspends there, giving back the modes Fairlow set itself, which
// ncurses' own handler would not know of.
void CatchResizesAndSuspends() {
    CatchForTheWait(SIGWINCH, OnResizeSignal, &Live.savedResizeAction);
    CatchForTheWait(SIGTSTP, OnSuspendSignal, &Live.savedSuspendAction);
}

// Tells ncurses the window's size as the terminal has it now.
void FollowWindowSize() {
    winsize size{};
    if (ioctl(fileno(Live.session.output), TIOCGWINSZ, &size) == 0 && size.ws_row > 0 &&
        size.ws_col > 0) {
        resize_term(size.ws_row, size.ws_col);
    }
}

void TakeResize() {
    if (ResizePending == 0)
        return;
    ResizePending = 0;
    FollowWindowSize();
    RepaintAll(Live.session, Screen);
}

// Suspends the run as Ctrl-Z asked: the terminal given back as at the end, the program stopped
// as the signal's default would stop it, and on resume the terminal taken again and repainted.
// (A program whose process group has no shell to come back to is not stopped: the kernel drops
// the signal, and the terminal is taken again at once.)
void TakeSuspend() {
    if (SuspendPending == 0)
        return;
    SuspendPending = 0;
    const int inputFd = Live.session.inputFd;
    SuspendSession(Live.session);
    if (EmergencyModesValid)
        tcsetattr(inputFd, TCSADRAIN, &EmergencyModes);
    struct sigaction ours {};
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &ours);
    raise(SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);
    // Resumed: the modes the shell has now are the ones to give back.
    termios found{};
    if (tcgetattr(inputFd, &found) == 0) {
        EmergencyModes = found;
        EmergencyModesValid = true;
    }
    ResizePending = 0;
    FollowWindowSize();
    ResumeSession(Live.session, Screen);
}

// The key strings of the current terminal's entry and the PC keys they stand for.
KeyTable KeyTableOfCurrentTerminal() {
    std::vector<KeyString> named;
    std::vector<KeyString> numbered;
    for (const KeyCapability& capability : KeyCapabilities()) {
        if (const char* bytes = TerminfoString(capability.name.c_str()))
            (capability.numbered ? numbered : named).push_back({bytes, capability.key});
    }
    return KeyTableFromEntry(std::move(named), numbered);
}

// Milliseconds on a clock that only goes forward, for the decoder's delays.
std::int64_t MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// A terminal that hung up or cannot be read will never send a key, and every later wait would
// return at once: the run stops as on a hang-up signal.
void StopForHangUp() {
    Live.hungUp = true;
    Platform.stopRequested = true;
}

// Reads what the terminal has sent into the decoder; false when nothing more was there.
bool ReadIntoDecoder() {
    std::string bytes;
    const TerminalRead read = ReadTerminalBytes(Live.session.inputFd, &bytes);
    if (read == TerminalRead::HungUp)
        StopForHangUp();
    if (read != TerminalRead::Bytes)
        return false;
    FeedKeyBytes(Live.keys, bytes, MonotonicMs());
    return true;
}

timespec Later(const timespec& from, long milliseconds) {
    timespec at = from;
    at.tv_sec += milliseconds / 1000;
    at.tv_nsec += (milliseconds % 1000) * 1000000;
    if (at.tv_nsec >= 1000000000) {
        at.tv_nsec -= 1000000000;
        ++at.tv_sec;
    }
    return at;
}

// How long to sleep for the second of `shown` to end; false when it has already.
bool TimeToNextSecond(const ClockReading& shown, timespec* wait) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t end = shown.epochSecond + 1;
    if (now.tv_sec >= end)
        return false;
    const std::int64_t left = (end - now.tv_sec) * 1000000000 - now.tv_nsec;
    wait->tv_sec = static_cast<time_t>(left / 1000000000);
    wait->tv_nsec = static_cast<long>(left % 1000000000);
    return true;
}

}  // namespace

SCREEN* LiveTerminalScreen() {
    return Live.session.screen;
}

bool StartTerminal(std::string* why) {
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        *why = "Fairlow must be started in a terminal (its input or output is not one).";
        return false;
    }
    return StartTerminalOn(STDIN_FILENO, STDOUT_FILENO, nullptr, why);
}

bool StartTerminalOn(int inputFd, int outputFd, const char* termType, std::string* why) {
    if (Live.session.screen != nullptr)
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
    UseUserCtype(&Live.savedCtype);
    // Saved before ncurses changes them, for the crash path.
    termios original{};
    const bool haveModes = tcgetattr(inputFd, &original) == 0;
    ResizePending = 0;
    SuspendPending = 0;
    CatchResizesAndSuspends();
    if (!OpenSession(Live.session, input, output, inputFd, termType)) {
        std::fclose(input);
        std::fclose(output);
        sigaction(SIGWINCH, &Live.savedResizeAction, nullptr);
        sigaction(SIGTSTP, &Live.savedSuspendAction, nullptr);
        std::setlocale(LC_CTYPE, Live.savedCtype.c_str());
        const char* type = termType != nullptr ? termType : std::getenv("TERM");
        *why = std::string("Fairlow cannot drive this terminal (type \"") +
               (type != nullptr ? type : "") + "\").";
        return false;
    }
    Live.keys = MakeKeyDecoder(KeyTableOfCurrentTerminal(), Live.session.codeSet);
    Live.hungUp = false;
    ArmEmergencyRestore(inputFd, outputFd, haveModes ? &original : nullptr);
    MarkWholeScreenChanged();
    return true;
}

void StopTerminal() {
    if (Live.session.screen == nullptr)
        return;
    EmergencyArmed = 0;
    const int inputFd = Live.session.inputFd;
    CloseSession(Live.session);
    // endwin puts back the modes ncurses found; these are the ones found before ncurses started.
    if (EmergencyModesValid)
        tcsetattr(inputFd, TCSADRAIN, &EmergencyModes);
    sigaction(SIGWINCH, &Live.savedResizeAction, nullptr);
    sigaction(SIGTSTP, &Live.savedSuspendAction, nullptr);
    std::setlocale(LC_CTYPE, Live.savedCtype.c_str());
    Live.keys = KeyDecoder{};
}

void ShowClubInTerminalTitle(const std::string& folder) {
    if (Live.session.screen == nullptr || !Live.session.titleRestore.empty())
        return;
    set_term(Live.session.screen);
    const TerminalTitle title =
        TitleOfCurrentTerminal(ClubTitleText(folder, Live.session.codeSet.utf8));
    // From now on the session sends the title with its running modes (again after Ctrl-Z) and
    // gives the old one back with them.
    Live.session.titleShow = title.show;
    Live.session.titleRestore = title.restore;
    SendDirect(Live.session, title.show.c_str());
    EmergencyArmed = 0;
    AppendEmergencyText(title.restore.c_str());
    EmergencyArmed = 1;
}

void EmergencyRestoreTerminal() {
    if (EmergencyArmed == 0)
        return;
    EmergencyArmed = 0;
    TryWriteAll(EmergencyOutputFd, EmergencyBytes, EmergencyLength);
    if (EmergencyModesValid)
        tcsetattr(EmergencyInputFd, TCSANOW, &EmergencyModes);
}

bool TerminalHungUp() {
    return Live.hungUp;
}

TerminalRead ReadTerminalBytes(int fd, std::string* bytes) {
    pollfd input{fd, POLLIN, 0};
    const int ready = poll(&input, 1, 0);
    if (ready == 0 || (ready < 0 && errno == EINTR))
        return TerminalRead::Nothing;
    if (ready < 0 || (input.revents & POLLNVAL) != 0)
        return TerminalRead::HungUp;
    char buffer[4096];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
        bytes->append(buffer, static_cast<std::size_t>(got));
        return TerminalRead::Bytes;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
        return TerminalRead::Nothing;
    // End of file (the other side closed) or a read error such as EIO.
    return TerminalRead::HungUp;
}

KeyTable KeyTableForTerminalType(const char* termType) {
    KeyTable table;
    EntryLookup lookup;
    if (OpenEntryLookup(termType, lookup))
        table = KeyTableOfCurrentTerminal();
    CloseEntryLookup(lookup);
    return table;
}

std::string TerminalPollKey(bool choosing) {
    if (Live.session.screen == nullptr)
        return "";
    TakeSuspend();
    TakeResize();
    for (;;) {
        const KeyEvent event = NextKeyEvent(Live.keys, MonotonicMs());
        if (event.kind == KeyEventKind::None) {
            if (!ReadIntoDecoder())
                return "";
            continue;
        }
        // A key typed while the size notice hides the screen is not acted on, nor one that
        // code page 437 has no letter for: the bell says it was not taken.
        if (event.kind == KeyEventKind::Bell || Live.session.showingNotice) {
            beep();
            continue;
        }
        if (choosing && event.standIn)
            return UnknownKey;
        return event.key;
    }
}

bool TerminalHoldsKeyBytes() {
    // The decoder gives a time to wait exactly when it holds bytes. Only whether it does is
    // asked, as of the far future (a wait of 0 or none), so no clock is read: the club list asks
    // this between two golfers.
    return Live.session.screen != nullptr &&
           KeyDecoderWaitMs(Live.keys, std::numeric_limits<std::int64_t>::max()) >= 0;
}

void TerminalWaitForInput(const ClockReading& shown) {
    if (Live.session.screen == nullptr)
        return;
    timespec wait{};
    if (!TimeToNextSecond(shown, &wait))
        return;
    // Bytes held as the possible start of a longer key are decided at the end of the Esc delay.
    const int heldMs = KeyDecoderWaitMs(Live.keys, MonotonicMs());
    if (heldMs >= 0) {
        const timespec held = Later(timespec{}, heldMs);
        if (held.tv_sec < wait.tv_sec ||
            (held.tv_sec == wait.tv_sec && held.tv_nsec < wait.tv_nsec))
            wait = held;
    }
    pollfd input{Live.session.inputFd, POLLIN, 0};
    const int ready = ppoll(&input, 1, &wait, nullptr);
    if ((ready > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) ||
        (ready < 0 && errno != EINTR)) {
        StopForHangUp();
    }
    // EINTR (a signal, a resize): the caller looks at its flags and reads the keys.
}

void TerminalPresent() {
    if (Live.session.screen == nullptr)
        return;
    TakeSuspend();
    TakeResize();
    Render(Live.session, Screen);
}

void TerminalBell() {
    if (Live.session.screen == nullptr)
        return;
    beep();
}
