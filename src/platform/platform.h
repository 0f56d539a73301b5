// The machine underneath the screens: keyboard, clock, bell and tone, and the terminal view.
//
// A run is either live (a real terminal, drawn by the ncurses renderer in term/terminal.cpp) or
// scripted (a test: keys come from a list, the clock is fixed, nothing is drawn). The screens
// never know which; they call the routines below. The platform owns these types and routines;
// the live terminal's part of them is implemented in term/terminal.cpp, which includes this header
// and never the other way round. A key is the one- or two-character key text:
// one character for an ordinary key, or character 0 and the PC scan code for an extended key.
#pragma once

#include <csignal>
#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>

struct ClockReading {
    int year = 2000, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    // The same instant as seconds since 1970 and the nanoseconds past that second, so a wait can
    // sleep until the second shown has ended (0 for a test's fixed clock).
    std::int64_t epochSecond = 0;
    long nanosecond = 0;
};

struct PlatformState {
    bool scripted = false;                   // true in tests: keys from scriptKeys, no terminal
    std::deque<std::string> scriptKeys;      // keys still to come; "" is a poll that finds no key
    std::optional<ClockReading> fixedClock;  // the clock a test gives; the system clock otherwise
    int bellCount = 0;                       // bells sounded, for tests
    int toneCount = 0;                       // tones started, for tests
    volatile std::sig_atomic_t stopRequested =
        0;  // set from a signal handler (Ctrl-C, hang-up, kill)
};

extern PlatformState Platform;  // the one platform; set up by the program's entry or a test

// Thrown at a wait when a test's key script is used up: the run ends there, cleanly.
struct ScriptEnded : std::runtime_error {
    ScriptEnded() : std::runtime_error("key script used up") {}
};
// Thrown at a wait after Ctrl-C, a hang-up or a termination signal.
struct StopRequested : std::runtime_error {
    StopRequested() : std::runtime_error("stopped by a signal") {}
};

// Returns at once: "" when no key is waiting, otherwise the key, removed from the keyboard.
std::string PollKey();
// The same for a single-key menu or question: a typed letter code page 437 lacks, which typed
// text keeps as its plain letter (ø as o), is UnknownKey here, so Alt+p sent as ð by a terminal
// never opens the menu's D.
std::string PollChoiceKey();
// A key the PC keyboard has no code for; no menu takes it.
inline const std::string UnknownKey = std::string("\0\0", 2);

// A long job that looks at the keyboard between its steps (the club list, for Esc) looks only
// every few milliseconds, when a look is due: a look costs a system call, a step a fraction of a
// microsecond, and a person's key is no later for it. The pace is kept on the coarse monotonic
// clock, which is read without a system call. A scripted run looks at every step, so each
// look takes the next key of the script.
struct KeyLookPace {
    bool looked = false;          // false until the first look, which is always due
    std::int64_t lastLookMs = 0;  // when the last look was made, on the coarse clock
    int stepsToClock = 0;         // steps left before the clock is read again
};
// Even the coarse clock and the decoder's state cost more than a step of the club list, so they
// are asked once in this many steps: a few microseconds of a job's work.
inline constexpr int KeyLookStepsPerClockRead = 16;
// The coarse clock moves in ticks of the kernel's timer (4 ms at 250 Hz, 10 ms at 100 Hz), so
// looks come one tick apart on most kernels, 4 ms: a key typed is read within 8 ms, and an Esc
// ends the job well within its Esc delay and 20 ms. A look costs a microsecond or two.
inline constexpr int KeyLookEveryMs = 4;
// True when the job should look now: before its first step, once the coarse clock has moved on
// KeyLookEveryMs since the last look, while the terminal's key decoder holds bytes it decides
// at the end of its Esc delay (so an Esc is taken as soon as the decoder has it), each of these
// asked every KeyLookStepsPerClockRead steps, and once a stop is asked for.
bool KeyLookDue(KeyLookPace& pace);

// Sleeps until a key may be waiting or the second of `shown` (the reading the screen shows) has
// ended, whichever is first. The screen is brought up to date on the terminal first. Never
// busy-waits.
void WaitForKeyOrNextSecond(const ClockReading& shown);
// The same from a fresh reading of the clock, for a wait that shows no clock.
void WaitForKeyOrNextSecond();
// One reading of the system clock (the test's fixed clock in a scripted run).
ClockReading ReadClock();
void SoundBell();
// Starts a tone of the given frequency for ticks of 1/18.2 second; returns at once.
void StartTone(int hertz, int ticks);
// Brings the terminal up to date with the screen grid (only what changed is sent).
void PresentScreen();

// Key texts of the extended keys: character 0 followed by the PC scan code.
std::string ExtendedKey(std::uint8_t scanCode);

// The live terminal's part (term/terminal.cpp); each does nothing when no terminal was started.
// The next key the terminal has sent, or "" when none is waiting; `choosing` as PollChoiceKey.
std::string TerminalPollKey(bool choosing);
// True while the key decoder holds bytes it can decide only later (the start of a sequence).
bool TerminalHoldsKeyBytes();
// Sleeps until input arrives or the second of `shown` has ended.
void TerminalWaitForInput(const ClockReading& shown);
void TerminalPresent();
void TerminalBell();
