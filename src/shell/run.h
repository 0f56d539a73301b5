// One whole run of Fairlow: start-up, the main menu until Esc or 7, and the ending.
//
// The live program (main.cpp) and the test harness both call RunFairlow; they differ only in
// how the platform is set up beforehand (see platform/platform.h).
#pragma once

#include <string>

enum class RunEnd {
    Quit,         // Esc or 7 at the main menu
    ScriptEnded,  // a test's key script was used up
    Stopped,      // Ctrl-C, hang-up or a termination signal
    Failed,       // a failure of the file system or the printer; see failure
};

struct RunResult {
    RunEnd end = RunEnd::Quit;
    std::string failure;  // the one line that names the error and the file, for Failed
};

// The club's folder as the command line named it, made absolute (main sets it): the welcome
// screen names it for a new club. Empty: the current directory's own name.
extern std::string ClubFolder;

// Runs the program in the current directory. All files are closed when it returns.
RunResult RunFairlow();

// Sets the program's state back to how a fresh process has it, each module through the reset
// beside its globals (docs/architecture.md lists them all), so a test can run the program twice
// in one process (a crash and a restart).
void ResetProgramState();
