// The club every benchmark works on: n golfers with full cards, their keys scrambled so that
// file order and key order differ, every tenth golfer marked for deletion.
//
// The club file of each size is made once per process (a million golfers are 301 MB) and kept
// in a temporary directory until the process ends; ClubDirectory copies it into a fresh
// directory of its own that is current while the fixture lives. The temporary directory is
// std::filesystem::temp_directory_path(), so TMPDIR chooses the file system the figures are
// taken on; FileSystemName says which one it was.
//
// Beside the fixture: the floors the benchmarks measure in the same process on the same file,
// and the peak memory of a job run in a forked child.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "store/golfer_record.h"

inline GolferRecord BenchGolfer(long i) {
    GolferRecord golfer;
    // A multiplicative scramble gives distinct keys out of file order.
    const unsigned long key = (static_cast<unsigned long>(i) * 2654435761UL) % 100000007UL;
    SetField(golfer.KeyName, "G" + std::to_string(key));
    SetField(golfer.LastName, "Lastname" + std::to_string(i % 1000));
    SetField(golfer.FirstName, "First" + std::to_string(i % 100));
    SetField(golfer.StartDate, "01/02/24");
    SetTotalScores(golfer, RoundsPerRecord);
    golfer.Handicap = static_cast<float>(i % 300) / 10.0f;
    if (i % 10 == 0)
        golfer.Mark[0] = '*';
    for (int k = 1; k <= RoundsPerRecord; ++k) {
        RoundEntry& round = Round(golfer, k);
        round.RoundDate = static_cast<std::int16_t>(100 + (i + k) % 1100);
        round.Score = static_cast<std::int16_t>(68 + (i * 7 + k) % 40);
        round.CourseRating = 68.0f + static_cast<float>((i + k) % 60) / 10.0f;
        round.Slope = static_cast<float>(105 + (i * 3 + k) % 40);
    }
    return golfer;
}

// The club files made so far in this process, one per size, removed when the process ends.
class ClubMasters {
  public:
    static ClubMasters& Get() {
        static ClubMasters masters;
        return masters;
    }
    const std::filesystem::path& File(long golfers) {
        auto found = files_.find(golfers);
        if (found != files_.end())
            return found->second;
        const std::filesystem::path file = dir_ / ("club-" + std::to_string(golfers) + ".ran");
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        std::vector<char> block;
        for (long i = 0; i < golfers; ++i) {
            const RecordBytes bytes = EncodeRecord(BenchGolfer(i));
            block.insert(block.end(), bytes.begin(), bytes.end());
            if (block.size() >= (1U << 20) || i + 1 == golfers) {
                out.write(block.data(), static_cast<std::streamsize>(block.size()));
                block.clear();
            }
        }
        return files_.emplace(golfers, file).first->second;
    }
    const std::filesystem::path& Dir() const { return dir_; }
    ~ClubMasters() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

  private:
    ClubMasters() {
        dir_ =
            std::filesystem::temp_directory_path() / ("fairlow-bench-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    std::filesystem::path dir_;
    std::map<long, std::filesystem::path> files_;
};

// A fresh directory holding a copy of the club of n golfers under the given name, current while
// the fixture lives.
class ClubDirectory {
  public:
    explicit ClubDirectory(long golfers, const std::string& fileName = "Scores.Ran") {
        const std::filesystem::path& master = ClubMasters::Get().File(golfers);
        previous_ = std::filesystem::current_path();
        dir_ = ClubMasters::Get().Dir() / ("work-" + std::to_string(++Made()));
        std::filesystem::create_directories(dir_);
        std::filesystem::copy_file(master, dir_ / fileName);
        std::filesystem::current_path(dir_);
    }
    ~ClubDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(dir_, ignored);
    }
    ClubDirectory(const ClubDirectory&) = delete;
    ClubDirectory& operator=(const ClubDirectory&) = delete;

  private:
    static long& Made() {
        static long made = 0;
        return made;
    }
    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

// The name of the file system that holds the path ("ext4", "tmpfs", ...): an fsync costs nothing
// on tmpfs, so a figure means little without it.
inline std::string FileSystemName(const std::filesystem::path& path) {
    struct statfs info {};
    if (statfs(path.c_str(), &info) != 0)
        return "unknown";
    switch (static_cast<unsigned long>(info.f_type)) {
        case 0xEF53UL:
            return "ext4";
        case 0x01021994UL:
            return "tmpfs";
        case 0x58465342UL:
            return "xfs";
        case 0x9123683EUL:
            return "btrfs";
        case 0x794C7630UL:
            return "overlayfs";
        case 0x2FC12FC1UL:
            return "zfs";
        case 0x6969UL:
            return "nfs";
        default: {
            char hex[32];
            std::snprintf(hex, sizeof hex, "fs-0x%lx", static_cast<unsigned long>(info.f_type));
            return hex;
        }
    }
}

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The floor of a job that reads a file and writes another: the file copied in 1 MiB blocks,
// through the page cache. Returns false when a call failed.
inline bool CopyInBlocks(const char* from, const char* to, bool flush = false) {
    const int in = open(from, O_RDONLY | O_CLOEXEC);
    const int out = open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool whole = in >= 0 && out >= 0;
    std::vector<char> block(std::size_t{1} << 20);
    while (whole) {
        const ssize_t got = read(in, block.data(), block.size());
        if (got <= 0) {
            whole = got == 0;
            break;
        }
        for (ssize_t put = 0; put < got && whole;) {
            const ssize_t n = write(out, block.data() + put, static_cast<std::size_t>(got - put));
            whole = n > 0;
            put += n;
        }
    }
    if (whole && flush)
        whole = fsync(out) == 0;
    if (in >= 0)
        close(in);
    if (out >= 0 && close(out) != 0)
        whole = false;
    return whole;
}

// The floor of a crash-safe rewrite: the copy, flushed to disk, renamed over the target and the
// directory flushed, so the new name is on disk too.
inline bool CopyFlushRenameFloor(const char* from, const char* to) {
    const std::string temporary = std::string(to) + ".new";
    if (!CopyInBlocks(from, temporary.c_str(), true))
        return false;
    if (std::rename(temporary.c_str(), to) != 0)
        return false;
    const int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = dir >= 0 && fsync(dir) == 0;
    if (dir >= 0)
        close(dir);
    return synced;
}

// The resident memory of this process now, in bytes.
inline double ResidentBytes() {
    long pages = 0;
    long resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr)
        return 0;
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    std::fclose(statm);
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// The peak resident memory of a job run in a forked child, in bytes (wait4's ru_maxrss), with
// the resident memory the child took over from this process at the fork (counted in its peak:
// the caller lets go of its own large tables first). The job's status is
// the child's exit status: 0 when it ran through.
struct ChildPeak {
    double peakBytes = 0;
    double inheritedBytes = 0;
    int status = -1;
};
template <typename Job>
ChildPeak PeakMemoryInChild(Job job) {
    ChildPeak result;
    // What earlier benchmarks freed goes back to the system first, so the child starts small.
    malloc_trim(0);
    result.inheritedBytes = ResidentBytes();
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        int status = 1;
        try {
            status = job() ? 0 : 1;
        } catch (...) {
            status = 2;
        }
        _exit(status);
    }
    if (child < 0)
        return result;
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) == child) {
        result.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024.0;
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return result;
}

// The counters of a peak-memory benchmark: the child's peak beside the size of the club file.
inline void ReportPeakMemory(benchmark::State& state, const ChildPeak& peak, double fileBytes) {
    state.counters["peak_MB"] = peak.peakBytes / 1e6;
    state.counters["inherited_MB"] = peak.inheritedBytes / 1e6;
    state.counters["file_MB"] = fileBytes / 1e6;
    state.counters["peak_to_file"] = peak.peakBytes / fileBytes;
    state.SetLabel(FileSystemName("."));
}
