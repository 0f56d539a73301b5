/*
 * Turns an errno into a ProgramFailure whose text is the error's readable name, a colon and the
 * file's name; FailWithErrno takes that name from ErrorName.
 */
#include "platform/failure.h"

#include <cerrno>
#include <cstring>

std::string ErrorName(int error) {
    switch (error) {
        case ENOSPC:
            return "Disk full";
        case EDQUOT:
            return "Disk quota exceeded";
        case EIO:
            return "Device I/O error";
        case EACCES:
        case EPERM:
            return "Permission denied";
        case EROFS:
            return "Read-only file system";
        case EEXIST:
            return "File already exists";
        case ENOENT:
            return "File not found";
        case EBUSY:
            return "Device busy";
        default:
            // An errno without wording of its own here gets the C library's text.
            return std::strerror(error);
    }
}

void FailWithErrno(int error, std::string_view file) {
    throw ProgramFailure(ErrorName(error) + ": " + std::string(file));
}
