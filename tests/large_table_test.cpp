// The working tables of the club list: memory of their own for large sizes, the
// heap for small ones, and what is written is read back through growth, copies and release.
#include "platform/large_table.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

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

// Whether the page at the address is mapped in this process.
bool Mapped(const void* address) {
    const long page = sysconf(_SC_PAGESIZE);
    void* start = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(address) &
                                          ~static_cast<std::uintptr_t>(page - 1));
    unsigned char resident = 0;
    return mincore(start, static_cast<std::size_t>(page), &resident) == 0;
}

// A table of memory of its own is given back at the next wait for a key, not when it is let go,
// and never more than one is held back: the next one asked for or let go gives it back first.
TEST(LargeTable, ALetGoTableIsGivenBackLaterAndOnlyOneIsHeldBack) {
    constexpr std::size_t bytes = std::size_t{8} << 20;
    void* first = AllocateLargeTable(bytes);
    FreeLargeTable(first, bytes);
    EXPECT_TRUE(Mapped(first));
    void* second = AllocateLargeTable(bytes);
    EXPECT_FALSE(Mapped(first) && first != second);
    FreeLargeTable(second, bytes);
    EXPECT_TRUE(Mapped(second));
    void* third = AllocateLargeTable(bytes);
    FreeLargeTable(third, bytes);  // gives back the second, if it was not already
    EXPECT_TRUE(Mapped(third));
    ReleaseLetGoTable();
    EXPECT_FALSE(Mapped(third));
    ReleaseLetGoTable();  // nothing held back: nothing to do
}

}  // namespace
