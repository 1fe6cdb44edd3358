#include "core/large_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace tv {

namespace {

constexpr std::uintptr_t kLarge = std::uintptr_t{1} << 21;
// Tables from half a large page on are mapped on their own: one large page
// costs far less to clear than 256 faults of 4 kB pages.
constexpr std::size_t kMapped = kLarge / 2;

std::size_t RoundUp(std::size_t bytes) { return (bytes + kLarge - 1) & ~(kLarge - 1); }

}  // namespace

void AdviseLargePages(const void* p, std::size_t bytes) {
    if (!p || bytes < 2 * kLarge) return;
    const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t from = (a + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t to = (a + bytes) & ~(kLarge - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

namespace {

// An aligned range of `size` bytes (a multiple of kLarge) mapped with `prot`:
// one large page more is mapped and the block cut down to an aligned one.
void* MapAligned(std::size_t size, int prot, int flags) {
    if (size + kLarge < size) return nullptr;
    void* m = ::mmap(nullptr, size + kLarge, prot, MAP_PRIVATE | MAP_ANONYMOUS | flags, -1, 0);
    if (m == MAP_FAILED) return nullptr;
    const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(m);
    const std::uintptr_t from = (a + kLarge - 1) & ~(kLarge - 1);
    if (from > a) ::munmap(m, from - a);
    const std::uintptr_t end = a + size + kLarge;
    if (end > from + size) ::munmap(reinterpret_cast<void*>(from + size), end - (from + size));
    return reinterpret_cast<void*>(from);
}

}  // namespace

void* AllocateZeroed(std::size_t bytes) {
    if (bytes < kMapped) return std::calloc(bytes ? bytes : 1, 1);
    const std::size_t size = RoundUp(bytes);
    if (size < bytes) return nullptr;
    void* m = MapAligned(size, PROT_READ | PROT_WRITE, 0);
    if (!m) return nullptr;
    const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(m);
    // Only the whole large pages the table fills are advised: a part page at
    // the end stays in 4 kB pages, so a table a little over a page boundary
    // does not hold a whole 2 MB page more once it is written.
    const std::size_t whole = bytes & ~static_cast<std::size_t>(kLarge - 1);
    if (whole) ::madvise(reinterpret_cast<void*>(from), whole, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(from);
}

void FreeZeroed(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (bytes < kMapped) {
        std::free(p);
        return;
    }
    ::munmap(p, RoundUp(bytes));
}

std::size_t ZeroedRoom(std::size_t bytes) {
    if (bytes < kMapped) return bytes;
    const std::size_t size = RoundUp(bytes);
    return size < bytes ? bytes : size;
}

void* ReallocateZeroed(void* p, std::size_t oldBytes, std::size_t newBytes) {
    if (!p) return AllocateZeroed(newBytes);
    if (newBytes < kMapped) {
        void* q = std::realloc(p, newBytes ? newBytes : 1);
        if (q && newBytes > oldBytes) std::memset(static_cast<char*>(q) + oldBytes, 0, newBytes - oldBytes);
        return q;
    }
    const std::size_t oldSize = oldBytes < kMapped ? 0 : RoundUp(oldBytes);
    const std::size_t size = RoundUp(newBytes);
    if (size < newBytes) return nullptr;
    if (oldSize) {
        if (size <= oldSize) return p;
        // One region with one advice (the part page AllocateZeroed left out
        // too), so that the pages can move together.
        ::madvise(p, oldSize, MADV_HUGEPAGE);
        // Grown where it lies when the addresses after it are free, else
        // its pages moved to an aligned range reserved for them (an
        // unaligned one would split the large pages).
        if (::mremap(p, oldSize, size, 0) != MAP_FAILED) {
            ::madvise(p, size, MADV_HUGEPAGE);
            return p;
        }
        if (void* to = MapAligned(size, PROT_NONE, MAP_NORESERVE)) {
            void* q = ::mremap(p, oldSize, size, MREMAP_MAYMOVE | MREMAP_FIXED, to);
            if (q != MAP_FAILED) {
                ::madvise(q, size, MADV_HUGEPAGE);
                return q;
            }
            ::munmap(to, size);
        }
    }
    // From the heap to a mapping (or a move refused): copied once.
    void* q = AllocateZeroed(size);
    if (!q) return nullptr;
    std::memcpy(q, p, oldBytes);
    FreeZeroed(p, oldBytes);
    return q;
}

}  // namespace tv
