/*
 * Reads a club directory's golfer file into memory through a read-only descriptor and works out
 * the key order of its records. ReadClubForReport calls ReadClubSnapshot, which opens the file,
 * decodes its whole records and keeps the bytes left over as the tail. Errors travel up as
 * numbers, 0 for success, until CannotReadGolferFile turns one into a line for the user. KeyOrder
 * needs only a filled snapshot and touches no file.
 */
#include "store/club_snapshot.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/failure.h"
#include "platform/file_io.h"
#include "store/data_file.h"
#include "text/cp437.h"

// On 0 the caller owns fd and must close it; on an error after the open it has been closed here.
// *kind is set only with NotAPlainFile.
int OpenPlainFileForReading(const std::string& path, int& fd, std::string* kind) {
    struct stat info {};
    if (const int error = TryStat(path.c_str(), info))
        return error;
    if (!S_ISREG(info.st_mode)) {
        *kind = FileKindName(info.st_mode);
        return NotAPlainFile;
    }
    // Non-blocking, so that a FIFO put in the file's place after the look is not waited on.
    if (const int error = TryOpen(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0, fd))
        return error;
    // The path may name something else since the first look, so the opened descriptor itself is
    // checked again.
    if (const int error = TryFstat(fd, info)) {
        TryClose(fd);
        return error;
    }
    if (!S_ISREG(info.st_mode)) {
        TryClose(fd);
        *kind = FileKindName(info.st_mode);
        return NotAPlainFile;
    }
    return 0;
}

namespace {

// The records decoded a block at a time, so the file's bytes are never held whole beside them.
int ReadRecords(int fd, ClubSnapshot& club) {
    struct stat info {};
    if (const int error = TryFstat(fd, info))
        return error;
    const auto size = static_cast<std::size_t>(info.st_size);
    // Rounds down: a file of ten records and 7 stray bytes gives whole = 10 and a 7-byte tail.
    const std::size_t whole = size / RecordLength;
    club.golfers.clear();
    club.golfers.reserve(whole);
    constexpr std::size_t recordsPerBlock = 4096;
    std::vector<std::uint8_t> block(recordsPerBlock * RecordLength);
    for (std::size_t first = 0; first < whole; first += recordsPerBlock) {
        // The last block may be short: 5000 records are read as 4096, then 904.
        const std::size_t count = std::min(recordsPerBlock, whole - first);
        if (const int error = TryPreadAll(fd, block.data(), count * RecordLength,
                                          static_cast<off_t>(first * RecordLength)))
            return error;
        for (std::size_t n = 0; n < count; ++n)
            club.golfers.push_back(DecodeRecord(block.data() + n * RecordLength));
    }
    club.tail.resize(size - whole * RecordLength);
    return TryPreadAll(fd, club.tail.data(), club.tail.size(),
                       static_cast<off_t>(whole * RecordLength));
}

}  // namespace

// If the open fails, club is left as it was; if a later read fails, it may be partly filled.
int ReadClubSnapshot(const std::string& directory, ClubSnapshot& club) {
    const std::string path = (std::filesystem::path(directory) / DataFileName).string();
    int fd = -1;
    std::string kind;
    if (const int error = OpenPlainFileForReading(path, fd, &kind))
        return error;
    const int error = ReadRecords(fd, club);
    // Closed even after a failed read, whose error is then the one reported.
    const int closeError = TryClose(fd);
    return error != 0 ? error : closeError;
}

std::string CannotReadGolferFile(const std::string& directory, const std::string& directoryGiven,
                                 int error) {
    const std::string given =
        (std::filesystem::path(directoryGiven) / DataFileName).lexically_normal().string();
    if (error != NotAPlainFile)
        return "fairlow: cannot read " + given + ": " + ErrorName(error);
    // ReadClubSnapshot does not pass the kind on, so the path is looked at again; it may have
    // changed or gone by now, hence the fallback words.
    struct stat info {};
    const std::string path = (std::filesystem::path(directory) / DataFileName).string();
    const std::string kind = TryStat(path.c_str(), info) == 0 ? FileKindName(info.st_mode)
                                                              : std::string("no plain file");
    return "fairlow: cannot read " + given + ": it is " + kind +
           ", not a golfer file; nothing was read";
}

bool ReadClubForReport(const std::string& directory, const std::string& directoryGiven,
                       ClubSnapshot& club, std::ostream& err) {
    if (const int error = ReadClubSnapshot(directory, club)) {
        err << CannotReadGolferFile(directory, directoryGiven, error) << "\n";
        return false;
    }
    return true;
}

std::vector<long> KeyOrder(const ClubSnapshot& club) {
    std::vector<long> order(club.golfers.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<long>(i + 1);
    // Equal keys stay in file order because the sort is stable. memcmp compares unsigned bytes, so
    // bytes above 127 sort after ASCII.
    std::stable_sort(order.begin(), order.end(), [&club](long a, long b) {
        const auto& keyA = club.golfers[a - 1].KeyName;
        const auto& keyB = club.golfers[b - 1].KeyName;
        return std::memcmp(keyA.data(), keyB.data(), keyA.size()) < 0;
    });
    return order;
}
