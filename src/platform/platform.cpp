#include "platform/platform.h"

#include <time.h>

#include <ctime>

#include "platform/large_table.h"

PlatformState Platform;

static void CheckStop() {
    if (Platform.stopRequested)
        throw StopRequested();
}

static std::string PollKeyFor(bool choosing) {
    CheckStop();
    if (!Platform.scripted)
        return TerminalPollKey(choosing);
    if (Platform.scriptKeys.empty())
        return "";
    std::string key = std::move(Platform.scriptKeys.front());
    Platform.scriptKeys.pop_front();
    return key;
}

std::string PollKey() {
    return PollKeyFor(false);
}

std::string PollChoiceKey() {
    return PollKeyFor(true);
}

namespace {

std::int64_t CoarseMonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

bool KeyLookDue(KeyLookPace& pace) {
    if (Platform.scripted || Platform.stopRequested)
        return true;
    if (pace.looked && --pace.stepsToClock > 0)
        return false;
    pace.stepsToClock = KeyLookStepsPerClockRead;
    const std::int64_t now = CoarseMonotonicMs();
    if (pace.looked && now - pace.lastLookMs < KeyLookEveryMs && !TerminalHoldsKeyBytes())
        return false;
    pace.looked = true;
    pace.lastLookMs = now;
    return true;
}

void WaitForKeyOrNextSecond() {
    WaitForKeyOrNextSecond(ReadClock());
}

void WaitForKeyOrNextSecond(const ClockReading& shown) {
    CheckStop();
    if (Platform.scripted) {
        ReleaseLetGoTable();
        // Nothing more will ever arrive: the scripted run is over.
        if (Platform.scriptKeys.empty())
            throw ScriptEnded();
        return;
    }
    TerminalPresent();
    // The screen is out: what a finished job let go is given back while the secretary reads it.
    ReleaseLetGoTable();
    TerminalWaitForInput(shown);
    CheckStop();
}

ClockReading ReadClock() {
    if (Platform.fixedClock)
        return *Platform.fixedClock;
    // The fine clock the wait sleeps on: std::time may follow a coarser one, which would show the
    // old second for a few milliseconds after the wait has ended.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    return ClockReading{local.tm_year + 1900,
                        local.tm_mon + 1,
                        local.tm_mday,
                        local.tm_hour,
                        local.tm_min,
                        local.tm_sec,
                        static_cast<std::int64_t>(now.tv_sec),
                        now.tv_nsec};
}

void SoundBell() {
    ++Platform.bellCount;
    if (!Platform.scripted)
        TerminalBell();
}

void StartTone(int hertz, int ticks) {
    ++Platform.toneCount;
    // A terminal has no tone generator; its bell is the nearest sound, and it never blocks.
    (void)hertz;
    (void)ticks;
    if (!Platform.scripted)
        TerminalBell();
}

void PresentScreen() {
    if (!Platform.scripted)
        TerminalPresent();
}

std::string ExtendedKey(std::uint8_t scanCode) {
    return std::string{'\0', static_cast<char>(scanCode)};
}
