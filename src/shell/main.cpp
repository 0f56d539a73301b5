// Fairlow on a real terminal: the directory lock, the terminal, the signals, one run.
//
// The data directory is locked before anything else, so a second Fairlow in the same directory
// is refused before it touches a file or the terminal. What each signal does is in
// shell/signals.h.
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

#include "shell/run.h"
#include "shell/signals.h"
#include "store/data_dir_lock.h"
#include "ui/platform.h"
#include "ui/terminal.h"

namespace {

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
            return 128 + (StopSignalReceived() != 0 ? StopSignalReceived() : SIGINT);
        case RunEnd::Quit:
        case RunEnd::ScriptEnded:
            break;
    }
    return 0;
}
