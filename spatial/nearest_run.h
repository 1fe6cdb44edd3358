// The attributes of the nearest figures: for every figure of a receiving
// vector file, the figures of an attribute file (or the cells of an attribute
// raster) at the smallest distance, every exact tie taken, reduced to one
// statistic per chosen variable: the run behind the window "最短距離の図形の属性".
#pragma once

#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/vector_data.h"
#include "core/feedback.h"
#include "spatial/aggregate_pixels.h"
#include "core/spatial_set.h"

namespace tv {

struct NearestSettings {
    std::vector<std::string> variables;  // the chosen attribute variables, in order
    PixelStat numeric = PixelStat::Mean;
    bool textFrequencies = false;
    std::string missvalue = "null";
    double memoryLimit = 0;  // bytes; 0: half the machine's memory
};

struct NearestResult {
    bool ok = false;
    std::string message;  // why the run stopped; empty when there was nothing to run on
    VectorData output;    // the receiving file as read plus the new columns
};

// For each receiving figure j (1-based), the attribute items (0-based, vector
// figures in file order, raster cells as the cell window visits them) at
// the smallest distance: set j is items[start[j - 1] .. start[j]).
struct NearestSets {
    std::vector<std::size_t> start;
    std::vector<int> items;
};
// A stop the feedback asks for (the window closed) ends the search early; the
// caller asks the feedback again.
GeoFault FindNearestSets(const SpatialSet& attributes, const VectorData& receiving, NearestSets& out,
                         const Feedback& progress);

// A stop the feedback asks for ends the run without a message.
NearestResult NearestAttributes(const SpatialSet& attributes, const VectorData& receiving, const NearestSettings& s,
                                const Feedback& progress);

}  // namespace tv
