// A soak of random keys: a few thousand keys drawn from what an operator presses (the menu
// choices, letters, digits, Enter, Esc, PgUp, PgDn, Backspace), against a club of a few hundred
// golfers, with the program started again each time it ends. After every run "Scores.Ran" holds
// whole records only, and every one of them stands in the index under its own record number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/platform.h"
#include "store/golfer_record.h"
#include "store/key_index.h"

namespace {

using namespace keys;

constexpr int KeysPerSoak = 8000;
constexpr int ClubSize = 300;

// Keys an operator presses, with repeats for the weight of each: Enter often enough that
// prompts are answered; the browse commands, the save question's S and the Y and N answers
// often enough that golfers are marked, changed and saved; digits (the menu's choices among
// them), letters in either case, paging and editing keys.
std::vector<std::string> KeyPool() {
    std::vector<std::string> pool;
    const auto add = [&pool](const std::string& key, int times) {
        pool.insert(pool.end(), static_cast<std::size_t>(times), key);
    };
    add(Enter, 10);
    add(Esc, 2);
    add(PgUp, 3);
    add(PgDn, 3);
    add(Backspace, 1);
    add(Any, 1);
    for (char digit = '0'; digit <= '9'; ++digit)
        add(std::string(1, digit), 2);
    for (const char* command : {"M", "U", "A", "C", "R", "P", "S", "N", "Y"})
        add(command, 3);
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        add(std::string(1, letter), 1);
        add(std::string(1, static_cast<char>(letter - 'A' + 'a')), 1);
    }
    return pool;
}

std::vector<std::string> RandomKeys(unsigned seed) {
    const std::vector<std::string> pool = KeyPool();
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    std::vector<std::string> keys;
    for (int k = 0; k < KeysPerSoak; ++k)
        keys.push_back(pool[pick(random)]);
    return keys;
}

std::vector<GolferRecord> Club() {
    std::vector<GolferRecord> club;
    for (int i = 0; i < ClubSize; ++i) {
        // Keys in no order, some sharing their first letters, so searches and paging matter.
        const std::string key = std::string(1, static_cast<char>('A' + i * 7 % 26)) +
                                std::to_string(1000 + i * 37 % ClubSize);
        club.push_back(MakeGolfer(key, "Last" + key, "First", "01/01/24",
                                  {{101, 80 + i % 15, 70.5f, 113.0f}, {102, 90, 71.0f, 120.0f}}));
    }
    return club;
}

// Whole records only, each in the index under its own record number and key, the index in
// key order.
testing::AssertionResult FileMatchesIndex(const Session& s) {
    const std::size_t bytes = s.FileBytes("Scores.Ran").size();
    if (bytes % RecordLength != 0)
        return testing::AssertionFailure() << bytes << " bytes is not a number of whole records";
    const std::vector<GolferRecord> golfers = s.Golfers();
    if (static_cast<long>(golfers.size()) != RecordCount)
        return testing::AssertionFailure()
               << golfers.size() << " records in the file, " << RecordCount << " in the index";
    std::map<long, std::array<char, 20>> keyOfRecord;
    for (long pos = 1; pos <= RecordCount; ++pos) {
        const IndexEntry& entry = KeyIndex[static_cast<std::size_t>(pos)];
        keyOfRecord[entry.recordNumber] = entry.keyName;
        // The searches halve the index: it must stay in unsigned byte order of the keys.
        const auto& before = KeyIndex[static_cast<std::size_t>(pos - 1)].keyName;
        if (pos > 1 && std::memcmp(before.data(), entry.keyName.data(), before.size()) > 0)
            return testing::AssertionFailure()
                   << "index position " << pos << " is out of key order";
    }
    for (std::size_t k = 0; k < golfers.size(); ++k) {
        const auto found = keyOfRecord.find(static_cast<long>(k + 1));
        if (found == keyOfRecord.end() || found->second != golfers[k].KeyName)
            return testing::AssertionFailure()
                   << "record " << k + 1 << " (" << TrimmedField(golfers[k].KeyName)
                   << ") is not in the index under its number";
    }
    return testing::AssertionSuccess();
}

// Each run is given the next few hundred keys; when they are used up the run ends wherever it
// stands, as if the program were killed there, and the next run starts the program again.
TEST(RandomKeys, EveryRunLeavesWholeRecordsThatAreAllInTheIndex) {
    for (const unsigned seed : {1u, 2u, 20260307u, 4242u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Session s;
        s.WriteGolfers(Club());
        const std::string before = s.FileBytes("Scores.Ran");
        const std::vector<std::string> keys = RandomKeys(seed);
        std::mt19937 random(seed);
        std::uniform_int_distribution<std::size_t> runLength(50, 400);
        std::deque<std::string> left;
        std::size_t next = 0;
        int runs = 0;
        while (next < keys.size() || !left.empty()) {
            const std::size_t end = std::min(keys.size(), next + runLength(random));
            left.insert(left.end(), keys.begin() + static_cast<std::ptrdiff_t>(next),
                        keys.begin() + static_cast<std::ptrdiff_t>(end));
            next = end;
            s.Key(Any);  // the welcome screen's key
            for (const std::string& key : left)
                s.Key(key);
            const RunResult result = s.Run();
            ++runs;
            ASSERT_TRUE(result.end == RunEnd::Quit || result.end == RunEnd::ScriptEnded)
                << "run " << runs << ": " << result.failure << "\n"
                << s.Dump();
            ASSERT_TRUE(FileMatchesIndex(s)) << "run " << runs << "\n" << s.Dump();
            // After Esc or 7 at the main menu, the keys it did not read go to the next run.
            left = Platform.scriptKeys;
        }
        EXPECT_NE(s.FileBytes("Scores.Ran"), before);
    }
}

}  // namespace
