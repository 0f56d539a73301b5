// The modes of the command line that run without a terminal and change no file of the club:
// the usage text, the version, the file check, the export, and a printer file rendered as a
// PDF (which writes only the PDF named). They write only to the two streams they are given, so
// a test runs them in-process.
#pragma once

#include <ostream>

#include "shell/options.h"

// Runs the chosen mode, by the routine its row in ModeRows (options.cpp) names, when it needs no
// terminal and sets *status to the exit status; false
// (nothing done) for the interactive program.
bool RunWithoutTerminal(const ProgramOptions& options, std::ostream& out, std::ostream& err,
                        int* status);
