// Large arrays filled right after they are sized (the readers' tables) are
// asked to be backed by large pages, so that their first writes take one page
// fault per 2 MB instead of one per 4 kB. Only advice: the contents and the
// results are the same either way.
#pragma once

#include <cstddef>

namespace tv {

// Zeroed memory for a table of `bytes`. One of 1 MB or more is mapped on its
// own, aligned to 2 MB and rounded up to whole 2 MB pages, the whole pages it
// fills advised as large pages (an unaligned block would take 4 kB faults at
// both ends); a smaller one comes from calloc. Null when there is no memory. Freed by
// FreeZeroed with the same size.
void* AllocateZeroed(std::size_t bytes);
void FreeZeroed(void* p, std::size_t bytes) noexcept;

// The bytes a block from AllocateZeroed(bytes) really holds (a mapped one is
// rounded up to whole 2 MB pages); asking for this many wastes nothing.
std::size_t ZeroedRoom(std::size_t bytes);

// Grows a block from AllocateZeroed(oldBytes) to newBytes (>= oldBytes),
// keeping its contents; the new bytes are zero. A mapped block grows by
// moving its pages, not its bytes, and stays on large pages (all of it is
// advised, so ask for ZeroedRoom sizes). Null when there is no memory; the
// old block is still valid then. Freed by FreeZeroed with newBytes.
void* ReallocateZeroed(void* p, std::size_t oldBytes, std::size_t newBytes);

}  // namespace tv
