// The signals of a live run.
//
// A request to stop (Ctrl-C, Ctrl-\, a hang-up, a termination request, and the user, alarm and
// profiling signals whose default would kill the program with the terminal left raw) only sets a
// flag: the run ends at its next wait for a key, through the same ending as Esc (files closed,
// terminal given back). A purge never waits, so a stop that arrives during one is held until it
// is done. SIGPIPE and SIGXFSZ are ignored, so the write that raised them fails with EPIPE or
// EFBIG and takes the ordinary one-line failure path. A crash gives the terminal back from the
// handler and then dies as it would have.
#pragma once

#include <csignal>

// The signals that stop the run at its next wait.
inline constexpr int StopSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1,
                                      SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF};

void InstallSignalHandlers();

// The signal that asked the run to stop, or 0 when none did.
int StopSignalReceived();

// The exit status of a stopped run: 128 and the signal that stopped it, as a shell reports a
// program the signal killed. A terminal that hung up or failed to read counts as SIGHUP.
int StoppedExitStatus();
