#include "shell/outside_terminal.h"

#include <cerrno>

#include "platform/failure.h"

bool RunWithoutTerminal(const ProgramOptions& options, std::ostream& out, std::ostream& err,
                        int* status) {
    const ModeRoutine run = ModeRoutineOf(options.mode);
    if (run == nullptr)
        return false;
    errno = 0;
    *status = run(options, out, err);
    out.flush();
    if (!out) {
        // A full disk or a closed pipe behind standard output: the text did not arrive, in
        // whichever mode wrote it.
        const int error = errno;
        err << "fairlow: cannot write to standard output"
            << (error != 0 ? ": " + ErrorName(error) : std::string()) << "\n";
        *status = ExitFailed;
    }
    return true;
}
