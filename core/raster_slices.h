// The read of a large raster file in slices on several threads.
#pragma once

#include <string>

#include "core/file_context.h"
#include "core/raster_data.h"

namespace tv {

// The check and read of RasterCheckReadText straight from the file at
// `path`, for a large file: split at line starts into slices of about
// `sliceBytes` (0: by the file's size and the threads), each read on one of
// up to `threads` threads (0: the cores this process may use) straight into
// its rows of d's cells with a dictionary of its own, whose indices are then
// turned into those of d's one dictionary. It takes only what nearly every
// file is: the five header records on the first five lines without quotes,
// type "raster", every row a plain line of ASCII values, names alone on
// their lines without quotes, blank lines only after the grid, no lone CR,
// a last line ended by LF and at most 65,536 distinct texts. True with d
// and `size` as RasterCheckReadText gives them for the file's trimmed copy
// (the same progress texts, the check's log deleted); false, with d
// emptied, for anything else or a read error: the file is then to be read
// as one stream, which tells why.
bool RasterCheckReadSlices(const std::string& path, RasterData& d, RasterSize& size, const FileContext& ctx,
                           long long sliceBytes = 0, unsigned threads = 0);
// The threads worth reading a raster file of `bytes` in slices on (1: read
// it as one stream), as for a vector file, but on two cores only for a file
// of 64 MiB or more.
unsigned RasterReadThreads(long long bytes);

}  // namespace tv
