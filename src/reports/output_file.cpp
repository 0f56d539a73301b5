#include "reports/output_file.h"

#include <fcntl.h>

#include <filesystem>

#include "platform/file_io.h"

namespace {

// The folder a name is made in, whose flush puts the rename on disk.
std::string FolderOf(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? "." : folder.string();
}

// Flushes the temporary file, closes it and renames it in; the temporary file is removed when
// any step fails.
int SettleOpenFile(int fd, const std::string& temporary, const std::string& path) {
    int error = TryFsync(fd);
    const int closeError = TryClose(fd);
    if (error == 0)
        error = closeError;
    if (error == 0)
        error = TryRename(temporary.c_str(), path.c_str());
    if (error != 0) {
        TryUnlink(temporary.c_str());
        return error;
    }
    return TrySyncDirectory(FolderOf(path).c_str());
}

}  // namespace

std::string TemporaryNameOf(const std::string& path) {
    return path + ".tmp";
}

int WriteWholeFile(const std::string& path, std::string_view bytes) {
    const std::string temporary = TemporaryNameOf(path);
    int fd = -1;
    if (const int error =
            TryOpen(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644, fd))
        return error;
    if (const int error = TryWriteAll(fd, bytes.data(), bytes.size())) {
        TryClose(fd);
        TryUnlink(temporary.c_str());
        return error;
    }
    return SettleOpenFile(fd, temporary, path);
}

int SettleWrittenFile(const std::string& path) {
    const std::string temporary = TemporaryNameOf(path);
    int fd = -1;
    if (const int error = TryOpen(temporary.c_str(), O_RDONLY | O_CLOEXEC, 0, fd)) {
        TryUnlink(temporary.c_str());
        return error;
    }
    return SettleOpenFile(fd, temporary, path);
}
