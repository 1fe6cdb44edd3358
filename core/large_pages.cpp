#include "core/large_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace tv {

void AdviseLargePages(const void* p, std::size_t bytes) {
    constexpr std::uintptr_t kLarge = std::uintptr_t{1} << 21;
    if (!p || bytes < 2 * kLarge) return;
    const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t from = (a + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t to = (a + bytes) & ~(kLarge - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace tv
