// How Fairlow stops when the machine fails it.
//
// No screen catches an error of the file system or of the printer: such a failure ends the
// program at once. The file and printer layers throw ProgramFailure; only the outermost run
// (RunFairlow) catches it, gives the terminal back and reports the one line it carries, such as
// "Disk full: Scores.Ran". A test harness catches the same exception and reads the line.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

struct ProgramFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws ProgramFailure naming the errno's error and the file, e.g. "Permission denied:
// Scores.Ran".
[[noreturn]] void FailWithErrno(int error, std::string_view file);

// The readable name of an errno value as the secretary should see it ("Disk full").
std::string ErrorName(int error);
