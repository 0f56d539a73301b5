// The working tables of the club list: memory of their own for large sizes, the
// heap for small ones, and what is written is read back through growth, copies and release.
#include "platform/large_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Table = std::vector<std::uint32_t, LargeTableAllocator<std::uint32_t>>;

// Each element holds its own position, mixed so that a table shifted or cut short shows.
std::uint32_t Pattern(std::size_t at) {
    return static_cast<std::uint32_t>(at * 2654435761U) ^ 0x5A5A5A5AU;
}

void Fill(Table& table, std::size_t from) {
    for (std::size_t at = from; at < table.size(); ++at)
        table[at] = Pattern(at);
}

// The first element that does not hold its pattern, or the size when all do.
std::size_t FirstWrong(const Table& table) {
    for (std::size_t at = 0; at < table.size(); ++at) {
        if (table[at] != Pattern(at))
            return at;
    }
    return table.size();
}

TEST(LargeTable, TablesSmallAndLargeKeepWhatIsWrittenThroughGrowthAndCopies) {
    // Elements: a heap-sized table, one just under the size that gets memory of its own, and
    // tables of 4 MiB and 40 MiB that do.
    for (const std::size_t count : {std::size_t{1000}, std::size_t{(1 << 20) - 1},
                                    std::size_t{1 << 20}, std::size_t{10} << 20}) {
        Table table(count);
        Fill(table, 0);
        EXPECT_EQ(FirstWrong(table), count) << count;
        // Growing moves the elements into a larger table.
        table.resize(count * 2);
        Fill(table, count);
        EXPECT_EQ(FirstWrong(table), count * 2) << count;
        const Table copy = table;
        EXPECT_EQ(FirstWrong(copy), count * 2) << count;
        table.clear();
        table.shrink_to_fit();
        EXPECT_EQ(FirstWrong(copy), count * 2) << count;
    }
}

TEST(LargeTable, ElementsMadeWithAValueHoldIt) {
    const Table table(std::size_t{3} << 20, 7U);
    std::size_t sevens = 0;
    for (const std::uint32_t element : table)
        sevens += element == 7U ? 1 : 0;
    EXPECT_EQ(sevens, table.size());
}

}  // namespace
