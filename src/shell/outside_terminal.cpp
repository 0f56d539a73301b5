#include "shell/outside_terminal.h"

bool RunWithoutTerminal(const ProgramOptions& options, std::ostream& out, std::ostream& err,
                        int* status) {
    switch (options.mode) {
        case ProgramMode::Help:
            out << UsageText();
            break;
        case ProgramMode::Version:
            out << VersionText() << '\n';
            break;
        default:
            return false;
    }
    out.flush();
    *status = ExitOk;
    if (!out) {
        // A full disk or a closed pipe behind standard output: the text did not arrive.
        err << "fairlow: cannot write to standard output\n";
        *status = ExitFailed;
    }
    return true;
}
