// Statistics of the source items (figures of a vector file, cells of a raster
// file) within a distance of every pixel centre of a region raster: the run
// behind the window "Pixel周辺の属性集計" as a plain function.
#pragma once

#include <string>
#include <vector>

#include "core/raster_data.h"
#include "core/feedback.h"
#include "core/spatial_set.h"

namespace tv {

// The statistic of numeric variables, one of nine.
enum class PixelStat { Mean, Max, Min, Sd, Count, Frequencies, Mode, Median, Quartiles };

struct PixelAggregationSettings {
    std::string distance;                // the distance D as typed
    std::vector<std::string> variables;  // the chosen source variables, in order
    PixelStat numeric = PixelStat::Mean;
    bool textFrequencies = false;  // text variables: frequencies instead of the mode
    std::string missvalue = "null";
    double memoryLimit = 0;  // bytes; 0: half the machine's memory
};

struct PixelAggregationResult {
    bool ok = false;
    std::string message;  // why the run stopped; empty when there was nothing to run on
    RasterData output;    // the region raster as read plus the new variables
};

// Neither data set is changed. Feedback " n%" over pixels and variables; a
// stop it asks for (the window closed) ends the run without a message.
PixelAggregationResult AggregateAroundPixels(const SpatialSet& source, const RasterData& region,
                                             const PixelAggregationSettings& settings, const Feedback& progress);

}  // namespace tv
