// The run of the window Topog over a raster data set: slope, Laplacian,
// catchment or specific catchment, still water and importance as new
// variables of an extended copy of the data set.
#pragma once

#include <string>
#include <vector>

#include "core/raster_data.h"
#include "core/feedback.h"

namespace tv {

struct TopogSettings {
    std::string elevation;       // Text1
    bool inclination = false;    // Check1
    bool laplacian = false;      // Check2
    bool catchment = false;      // Check8
    bool stillWater = false;     // Check3 (only with catchment)
    bool importance = false;     // Check4
    std::string target;          // Text3
    bool uniformRain = true;     // Option1; else Option2 with Text2
    std::string rain;            // Text2
    bool specific = true;        // Option4 "比集水面積"; else Option3
    std::string stillLimit = "10";  // Text4, percent of the cells
    bool outsideInflow = false;  // Check5
};

struct TopogResult {
    bool ok = true;
    std::string message;                // why the run stopped (nothing to write)
    std::vector<std::string> warnings;  // told to the user; the run went on
};

// The checks made before the run starts, in their order (nothing read, the
// elevation, target and precipitation variables); an empty text when they pass.
std::string TopogCheck(const RasterData& d, const TopogSettings& s);

// Builds the extended data set `out` from `in` (which the run never changes).
// On failure `out` is not to be written.
TopogResult TopogRun(const RasterData& in, const TopogSettings& s, RasterData& out, const Feedback& progress = {});

}  // namespace tv
