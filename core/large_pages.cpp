#include "core/large_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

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

void* AllocateZeroed(std::size_t bytes) {
    if (bytes < kMapped) return std::calloc(bytes ? bytes : 1, 1);
    const std::size_t size = RoundUp(bytes);
    if (size < bytes || size + kLarge < size) return nullptr;
    // Map one large page more than needed and cut the block down to an
    // aligned one.
    void* m = ::mmap(nullptr, size + kLarge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) return nullptr;
    const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(m);
    const std::uintptr_t from = (a + kLarge - 1) & ~(kLarge - 1);
    if (from > a) ::munmap(m, from - a);
    const std::uintptr_t end = a + size + kLarge;
    if (end > from + size) ::munmap(reinterpret_cast<void*>(from + size), end - (from + size));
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

}  // namespace tv
