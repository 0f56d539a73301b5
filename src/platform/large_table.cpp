#include "platform/large_table.h"

#include <sys/mman.h>

namespace {

// Below a few megabytes the heap does as well.
constexpr std::size_t LargeTableBytes = std::size_t{4} << 20;

}  // namespace

void* AllocateLargeTable(std::size_t bytes) {
    if (bytes < LargeTableBytes)
        return ::operator new(bytes);
    void* table = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (table == MAP_FAILED)
        throw std::bad_alloc();
    return table;
}

void FreeLargeTable(void* table, std::size_t bytes) noexcept {
    if (table == nullptr)
        return;
    if (bytes < LargeTableBytes) {
        ::operator delete(table);
        return;
    }
    munmap(table, bytes);
}
