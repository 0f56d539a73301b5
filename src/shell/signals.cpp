#include "shell/signals.h"

#include <signal.h>

#include "platform/platform.h"
#include "term/terminal.h"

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

}  // namespace

void InstallSignalHandlers() {
    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    sigemptyset(&stop.sa_mask);
    // No SA_RESTART: the wait for a key must wake up and see the request.
    stop.sa_flags = 0;
    for (const int signal : StopSignals)
        sigaction(signal, &stop, nullptr);

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (const int signal : {SIGPIPE, SIGXFSZ})
        sigaction(signal, &ignore, nullptr);

    struct sigaction crash {};
    crash.sa_handler = OnCrashSignal;
    sigemptyset(&crash.sa_mask);
    crash.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(signal, &crash, nullptr);
}

int StopSignalReceived() {
    return StopSignal;
}

int StoppedExitStatus() {
    if (StopSignal != 0)
        return 128 + StopSignal;
    return 128 + (TerminalHungUp() ? SIGHUP : SIGINT);
}
