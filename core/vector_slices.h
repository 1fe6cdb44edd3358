// The read of a large vector file in slices on several threads.
#pragma once

#include <string>

#include "core/file_context.h"
#include "core/vector_data.h"

namespace tv {

// The read of VectorCheckAndReadText (core/vector_read.h) straight from the
// file at `path`, split at line starts into slices of about `sliceBytes` (0: by
// the file's size and the threads) read on up to `threads` threads (0: the
// cores this process may use): a first pass counts each slice's figures, parts
// and nodes, so that d's tables are sized once, and a second reads each slice
// straight into its own range of them. True with d as VectorCheckAndReadText
// gives it for the file's trimmed copy; false when that read would fail, and
// also when a split cannot be shown to fall between two figures (a figure over
// several lines across a split, a quoted field ending a slice, a type or
// comment over more than one line): the file is then to be read as one stream,
// which tells why. The progress shows every percentage from the first figure's
// on, by the bytes of the slices read, then 100.
bool VectorCheckAndReadSlices(const std::string& path, VectorData& d, const FileContext& ctx, long long sliceBytes = 0,
                              unsigned threads = 0);
// The threads worth reading a file of `bytes` in slices on: 1 (read it as a
// stream) for a small file, where starting them costs more than they save,
// or on a single core; else the cores this process may use (at most 8).
unsigned VectorReadThreads(long long bytes);

}  // namespace tv
