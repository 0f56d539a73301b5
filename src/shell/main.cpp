// Fairlow on a real terminal: the command line, the directory lock, the terminal, the signals,
// one run.
//
// The command line is read first: --help, --version and a line that is not understood are
// answered without touching a file or the terminal, and a data directory that cannot be used is
// refused in one line. Then the program moves into the data directory, so every file it keeps
// lives there. The data directory is locked before anything else, so a second Fairlow in the same
// directory is refused before it touches a file or the terminal. What each signal does is in
// shell/signals.h.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

#include "platform/platform.h"
#include "print/print_destination.h"
#include "shell/options.h"
#include "shell/outside_terminal.h"
#include "shell/run.h"
#include "shell/signals.h"
#include "store/data_dir_lock.h"
#include "term/terminal.h"
#include "ui/printer.h"

namespace {

// Every line on standard error begins "fairlow: ", whichever part of the program wrote it.
void PrintLine(const std::string& line) {
    const char* prefix = line.starts_with("fairlow: ") ? "" : "fairlow: ";
    std::fprintf(stderr, "%s%s\n", prefix, line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    ProgramOptions options;
    std::string why;
    if (!ParseCommandLine({argv, argv + argc}, options, &why)) {
        PrintLine(why);
        return ExitUsage;
    }
    if (int status = 0; RunWithoutTerminal(options, std::cout, std::cerr, &status)) {
        ReleasePdfLibraries();
        return status;
    }
    if (!DataDirectoryUsable(options, &why)) {
        PrintLine(why);
        return ExitFailed;
    }
    PrintDestination = options.printing;
    if (!CheckPrintDestination(&why)) {
        PrintLine(why);
        ReleasePdfLibraries();
        return ExitFailed;
    }
    if (chdir(options.dataDir.c_str()) != 0) {
        PrintLine("cannot enter the data directory " + options.dataDirGiven);
        ReleasePdfLibraries();
        return ExitFailed;
    }
    if (!LockDataDirectory(&why)) {
        PrintLine(why);
        ReleasePdfLibraries();
        return 1;
    }
    if (!StartTerminal(&why)) {
        PrintLine(why);
        UnlockDataDirectory();
        ReleasePdfLibraries();
        return 1;
    }
    ShowClubInTerminalTitle(options.dataDir);
    ClubFolder = options.dataDir;
    InstallSignalHandlers();
    Platform.scripted = false;

    RunResult result;
    try {
        result = RunFairlow();
    } catch (const std::exception& error) {
        // Not a failure the run knows how to report; the terminal must still be given back.
        result = {RunEnd::Failed, std::string("Fairlow stopped: ") + error.what()};
        // A print job open when the run broke off still reaches "PRINTER.PRN".
        try {
            ClosePrinter();
        } catch (const std::exception&) {
        }
    }
    StopTerminal();
    UnlockDataDirectory();
    ReleasePdfLibraries();

    switch (result.end) {
        case RunEnd::Failed:
            PrintLine(result.failure);
            return 1;
        case RunEnd::Stopped:
            return StoppedExitStatus();
        case RunEnd::Quit:
        case RunEnd::ScriptEnded:
            break;
    }
    return 0;
}
