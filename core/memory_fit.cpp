/*
 * Compares a size with half the physical memory sysconf reports, assuming 4e9 bytes when it
 * reports none.
 */
#include "core/memory_fit.h"

#include <unistd.h>

namespace tv {

bool FitsInMemory(double bytes) {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page = sysconf(_SC_PAGESIZE);
    double physical = pages > 0 && page > 0 ? static_cast<double>(pages) * static_cast<double>(page) : 4e9;
    return bytes <= physical / 2;
}

}  // namespace tv
