// A data set that is either a vector or a raster data set, held shared so
// that a run keeps the one it started with while a new read builds another.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/raster_data.h"
#include "core/vector_data.h"

namespace tv {

struct SpatialSet {
    std::shared_ptr<const VectorData> vector;
    std::shared_ptr<const RasterData> raster;
    bool isRaster() const { return raster != nullptr; }
    bool present() const { return vector || raster; }
    // Variable names offered for picking (attribute names of a vector set).
    std::vector<std::string> names() const;
};

}  // namespace tv
