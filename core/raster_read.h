// The raster file checker and reader: the counts and extents of a file, and
// a checked file into a data set.
#pragma once

#include <string>

#include "core/file_context.h"
#include "core/raster_data.h"
#include "core/run_status.h"

namespace tv {

class FieldReader;

// Checks a (trailing-comma free) raster file and returns its counts and
// extents. Writes the log "RasterFileSize.log", deleted again when the file
// passes and kept (ending with the message) when it fails. Yields once per row
// (ctx.progress).
RunStatus RasterFileSize(const std::string& filename, RasterSize& size, const FileContext& ctx);

// Reads a checked file into d, sizing d from the file's own counts (which
// must be those that RasterFileSize returned). Empty and "null" values are
// stored as "null". Feedback: " n %" per row.
RunStatus RasterFileRead(const std::string& filename, RasterData& d, const FileContext& ctx);

// Working limits of the raster read, for tests: what is read and told does
// not depend on them.
struct RasterReadLimits {
    // Rows whose line holds just the values are read straight from the line;
    // false reads every row value by value.
    bool plainRows = true;
};

// The check and the read of the two routines above over a reader opened by
// the caller (a file read as its trimmed copy, TrimmedFile), telling nothing:
// each returns the message that stopped it ("" when the text passes or d
// holds the grid). The check names `filename` in its messages, writes no log
// and deletes the log when the text passes.
std::string RasterCheckText(FieldReader& r, const std::string& filename, RasterSize& size, const FileContext& ctx);
std::string RasterReadText(FieldReader& r, RasterData& d, const FileContext& ctx, const RasterReadLimits& limits = {});
// Both in one pass over the text: returns the check's message, with d
// emptied; or "" with d holding the grid as RasterReadText reads it, unless
// that read would still refuse the text (its type is "raster" only in
// another case): then readFault holds the read's message and d is empty.
std::string RasterCheckReadText(FieldReader& r, const std::string& filename, RasterSize& size, RasterData& d,
                                std::string& readFault, const FileContext& ctx, const RasterReadLimits& limits = {});
}  // namespace tv
