// Whether a piece of work may hold a data set or a table of a given size in
// memory, asked before a large allocation so that a result too large for the
// machine is refused with a message instead of ending the program.
#pragma once

namespace tv {

// True when a data set of about `bytes` bytes may be built in memory: at most
// half of the machine's physical memory.
bool FitsInMemory(double bytes);

}  // namespace tv
