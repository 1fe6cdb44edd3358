// The read of the windows that take a source file (vector or raster, by its
// first field) and a region file (vector or raster): each file read through
// its work file ("temp1.tmp" and "temp2.tmp", core/read_file.h) under one
// work-file lock. The data sets are new objects, so a run that still holds
// those of an earlier read is never disturbed.
//
// The read button of such a window is ReadButton over TwoFileRequest
// (kit/load.h).
#pragma once

#include <string>

#include "core/feedback.h"
#include "core/read_file.h"
#include "core/spatial_set.h"

namespace tv {

class CheckBox;

struct TwoFileReadSettings {
    std::string sourcePath;
    std::string regionPath;
    bool regionRaster = false;           // the region file is a raster file
    const CheckBox* check100 = nullptr;  // skip the figure checks when ticked
    std::string missvalue = "null";
    Feedback progress;  // the read label
    // The work files of the two trimmed copies.
    std::string sourceWork = "temp1.tmp";
    std::string regionWork = "temp2.tmp";
    // Both files must be vector files: another first field stops the read
    // without a message.
    bool vectorsOnly = false;
};

// What a two-file read gives a window: the source and the region.
struct TwoFileSets {
    SpatialSet source, region;
    // The region file read: the file a run's results go back into.
    std::string regionPath;
};

struct TwoFileReadResult : TwoFileSets {
    bool ok = false;  // false after the refusal was told (or silently, see vectorsOnly)
};

// A work file stays after the failure of its read and is deleted after a
// success. Refused with a message: a source whose first field is neither
// "vector" nor "raster", a raster (source or region) whose x or y range is
// empty, and (the form without a lock) a read while another window reads.
TwoFileReadResult ReadSourceAndRegion(const TwoFileReadSettings& s);
// The same read under `lock`, which the caller holds.
TwoFileReadResult ReadSourceAndRegion(const WorkFileReadLock& lock, const TwoFileReadSettings& s);

// Refusal of a raster whose cells have no width or height, "" when it has.
std::string RasterRangeMessage(const RasterSize& s);

}  // namespace tv
