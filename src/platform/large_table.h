// Working tables of tens or hundreds of megabytes: the club list's table of printed values.
// Each is given memory of its own, mapped for it and unmapped when it is let go, so its memory
// goes back to the system at once rather than staying in the heap. Ordinary pages, not huge
// ones: a huge page must be found whole, and where memory is fragmented or handed out by a
// virtual machine on first touch, asking for them made the first touch of a 300 MB table take
// seconds instead of a fifth of one. Elements made without a value are left as they are, not
// zeroed: each table is written whole before it is read, and zeroing a table as large as the
// club file would cost as much as reading it.
//
//   std::vector<ListedGolfer, LargeTableAllocator<ListedGolfer>> golfers(count);
#pragma once

#include <cstddef>
#include <new>
#include <utility>

// Memory of the given size for a table, or std::bad_alloc; small sizes come from the heap.
void* AllocateLargeTable(std::size_t bytes);
// Gives back what AllocateLargeTable gave, with the size it was asked for. A table of memory of
// its own is given back to the system at the program's next wait for a key, after the screen
// has gone out, rather than at once: unmapping 80 MB takes some 10 ms, which an Esc that ends
// the club list should not wait for before the menu shows. Only one such table is ever held
// back: the next one let go, or asked for, gives back the one before first.
void FreeLargeTable(void* table, std::size_t bytes) noexcept;
// Gives back a table held back by FreeLargeTable, if any: at each wait for a key and at the
// end of a run.
void ReleaseLetGoTable() noexcept;

template <typename T>
struct LargeTableAllocator {
    using value_type = T;

    LargeTableAllocator() = default;
    template <typename U>
    LargeTableAllocator(const LargeTableAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        return static_cast<T*>(AllocateLargeTable(count * sizeof(T)));
    }
    void deallocate(T* table, std::size_t count) noexcept {
        FreeLargeTable(table, count * sizeof(T));
    }

    // Default-initialised, not value-initialised: no zeroing of what is written next anyway.
    template <typename U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }

    template <typename U>
    bool operator==(const LargeTableAllocator<U>&) const noexcept {
        return true;
    }
};
