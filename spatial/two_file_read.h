// The read of the windows that take a source file (vector or raster, by its
// first field) and a region file (vector or raster): each file read through
// the work files "temp1.tmp" and "temp2.tmp" (core/read_file.h), under one
// work-file lock. The data sets are new objects, so a run that still holds
// those of an earlier read is never disturbed.
#pragma once

#include <memory>
#include <string>

#include "core/raster_data.h"
#include "core/vector_data.h"
#include "core/feedback.h"

namespace tv {

class CheckBox;

// A source or region data set: vector or raster.
struct SpatialSet {
    std::shared_ptr<const VectorData> vector;
    std::shared_ptr<const RasterData> raster;
    bool isRaster() const { return raster != nullptr; }
    bool present() const { return vector || raster; }
    // Variable names offered for picking (attribute names of a vector set).
    std::vector<std::string> names() const;
};

struct TwoFileReadSettings {
    std::string sourcePath;
    std::string regionPath;
    bool regionRaster = false;        // the region file is a raster file
    const CheckBox* check100 = nullptr;  // skip the figure checks when ticked
    std::string missvalue = "null";
    Feedback progress;                // the read label
    // The work files of the two trimmed copies.
    std::string sourceWork = "temp1.tmp";
    std::string regionWork = "temp2.tmp";
    // Both files must be vector files: another first field stops the read
    // without a message.
    bool vectorsOnly = false;
};

struct TwoFileReadResult {
    bool ok = false;  // false after the refusal was told (or silently, see vectorsOnly)
    SpatialSet source, region;
};

// A work file stays after the failure of its read and is deleted after a
// success. Refused with a message: a source whose first field is neither
// "vector" nor "raster", a raster (source or region) whose x or y range is
// empty, and a read while another window reads.
TwoFileReadResult ReadSourceAndRegion(const TwoFileReadSettings& s);

// Refusal of a raster whose cells have no width or height, "" when it has.
std::string RasterRangeMessage(const RasterSize& s);

}  // namespace tv
