// The club every benchmark works on: n golfers with full cards, their keys scrambled so that
// file order and key order differ, every tenth golfer marked for deletion. ClubDirectory writes
// it to a file in a fresh temporary directory that is current while the fixture lives.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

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

class ClubDirectory {
  public:
    explicit ClubDirectory(long golfers, const std::string& fileName = "Scores.Ran") {
        previous_ = std::filesystem::current_path();
        dir_ = std::filesystem::temp_directory_path() /
               ("fairlow-bench-" + std::to_string(getpid()) + "-" + std::to_string(golfers));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::ofstream out(dir_ / fileName, std::ios::binary | std::ios::trunc);
        for (long i = 0; i < golfers; ++i) {
            const RecordBytes bytes = EncodeRecord(BenchGolfer(i));
            out.write(reinterpret_cast<const char*>(bytes.data()), RecordLength);
        }
        out.close();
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
    std::filesystem::path dir_;
    std::filesystem::path previous_;
};
