#include "platform/large_table.h"

#include <sys/mman.h>

namespace {

// Below a few megabytes the heap does as well.
constexpr std::size_t LargeTableBytes = std::size_t{4} << 20;

// The table let go and not yet given back to the system (null for none), and its size.
void* letGoTable = nullptr;
std::size_t letGoBytes = 0;

}  // namespace

void* AllocateLargeTable(std::size_t bytes) {
    if (bytes < LargeTableBytes)
        return ::operator new(bytes);
    ReleaseLetGoTable();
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
    ReleaseLetGoTable();
    letGoTable = table;
    letGoBytes = bytes;
}

void ReleaseLetGoTable() noexcept {
    if (letGoTable == nullptr)
        return;
    munmap(letGoTable, letGoBytes);
    letGoTable = nullptr;
    letGoBytes = 0;
}
