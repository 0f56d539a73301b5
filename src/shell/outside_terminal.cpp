#include "shell/outside_terminal.h"

bool RunWithoutTerminal(const ProgramOptions& options, std::ostream& out, std::ostream& err,
                        int* status) {
    const ModeRoutine run = ModeRoutineOf(options.mode);
    if (run == nullptr)
        return false;
    *status = run(options, out, err);
    return true;
}
