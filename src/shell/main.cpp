// Fairlow on a real terminal: the directory lock, the terminal, the signals, one run.
//
// The data directory is locked before anything else, so a second Fairlow in the same directory
// is refused before it touches a file or the terminal. Ctrl-C, a hang-up and a termination
// request end the run at its next wait, through the same ending as Esc (files closed, terminal
// given back); a crash gives the terminal back from the signal handler and then dies as it
// would have.
#include <signal.h>

#include <cstdio>
#include <exception>
#include <string>

#include "shell/run.h"
#include "store/data_dir_lock.h"
#include "ui/platform.h"
#include "ui/terminal.h"

namespace {

volatile sig_atomic_t StopSignal = 0;  // the signal that asked the run to stop, 0 for none

void OnStopSignal(int signal) {
    StopSignal = signal;
    Platform.stopRequested = true;
}

void OnCrashSignal(int signal) {
    EmergencyRestoreTerminal();
    // The handler was reset to the default on entry: this dies with the original signal.
    raise(signal);
}

void InstallSignalHandlers() {
    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    sigemptyset(&stop.sa_mask);
    // No SA_RESTART: the wait for a key must wake up and see the request.
    stop.sa_flags = 0;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &stop, nullptr);

    struct sigaction crash {};
    crash.sa_handler = OnCrashSignal;
    sigemptyset(&crash.sa_mask);
    crash.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        sigaction(signal, &crash, nullptr);
    }
}

void PrintLine(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

int main() {
    std::string why;
    if (!LockDataDirectory(&why)) {
        PrintLine(why);
        return 1;
    }
    if (!StartTerminal(&why)) {
        PrintLine(why);
        UnlockDataDirectory();
        return 1;
    }
    InstallSignalHandlers();
    Platform.scripted = false;

    RunResult result;
    try {
        result = RunFairlow();
    } catch (const std::exception& error) {
        // Not a failure the run knows how to report; the terminal must still be given back.
        result = {RunEnd::Failed, std::string("Fairlow stopped: ") + error.what()};
    }
    StopTerminal();
    UnlockDataDirectory();

    switch (result.end) {
        case RunEnd::Failed:
            PrintLine(result.failure);
            return 1;
        case RunEnd::Stopped:
            return 128 + (StopSignal != 0 ? StopSignal : SIGINT);
        case RunEnd::Quit:
        case RunEnd::ScriptEnded:
            break;
    }
    return 0;
}
