#include "store/club_snapshot.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/failure.h"
#include "platform/file_io.h"
#include "store/data_file.h"
#include "text/cp437.h"

namespace {

int ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    int fd = -1;
    if (const int error = TryOpen(path.c_str(), O_RDONLY | O_CLOEXEC, 0, fd))
        return error;
    struct stat info {};
    int error = TryFstat(fd, info);
    if (error == 0) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        error = TryPreadAll(fd, bytes.data(), bytes.size(), 0);
    }
    const int closeError = TryClose(fd);
    return error != 0 ? error : closeError;
}
}  // namespace

int ReadClubSnapshot(const std::string& directory, ClubSnapshot& club) {
    std::vector<std::uint8_t> bytes;
    const std::string path = (std::filesystem::path(directory) / DataFileName).string();
    if (const int error = ReadWholeFile(path, bytes))
        return error;
    const std::size_t whole = bytes.size() / RecordLength;
    club.golfers.clear();
    club.golfers.reserve(whole);
    for (std::size_t n = 0; n < whole; ++n)
        club.golfers.push_back(DecodeRecord(bytes.data() + n * RecordLength));
    club.tail.assign(bytes.begin() + static_cast<std::ptrdiff_t>(whole * RecordLength),
                     bytes.end());
    return 0;
}

bool ReadClubForReport(const std::string& directory, const std::string& directoryGiven,
                       ClubSnapshot& club, std::ostream& err) {
    if (const int error = ReadClubSnapshot(directory, club)) {
        err << "fairlow: cannot read "
            << (std::filesystem::path(directoryGiven) / DataFileName).lexically_normal().string()
            << ": " << ErrorName(error) << "\n";
        return false;
    }
    return true;
}

std::vector<long> KeyOrder(const ClubSnapshot& club) {
    std::vector<long> order(club.golfers.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<long>(i + 1);
    std::stable_sort(order.begin(), order.end(), [&club](long a, long b) {
        const auto& keyA = club.golfers[a - 1].KeyName;
        const auto& keyB = club.golfers[b - 1].KeyName;
        return std::memcmp(keyA.data(), keyB.data(), keyA.size()) < 0;
    });
    return order;
}
