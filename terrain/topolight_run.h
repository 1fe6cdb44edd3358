// The run of the window TopoLight over a raster data set: horizon angles and
// the share of open azimuths, aspect, slope and accumulated solar radiation
// as new variables of an extended copy of the data set.
#pragma once

#include <string>
#include <vector>

#include "core/raster_data.h"
#include "core/feedback.h"
#include "terrain/dem.h"
#include "terrain/solar.h"

namespace tv {

// Horizon search steps a run may take: some minutes of work.
constexpr double kHorizonStepLimit = 1e11;

// What setting up one azimuth (its ray, its column loop) costs, counted in
// search steps; on a grid of a few cells it is most of an azimuth's work.
constexpr double kAzimuthSteps = 10;

// The steps the horizon searches along `azimuths` directions from every cell
// take at most: each walks the distance, or across the grid, in steps of at
// least the smaller cell side; and each azimuth's setting up as
// kAzimuthSteps steps.
double HorizonSearchSteps(const Dem& dem, double azimuths, double distance);

struct TopoLightSettings {
    std::string elevation;          // Text1
    bool horizon = false;           // Check4
    std::string azimuths = "32";    // Text13
    bool eachAzimuth = false;       // Check3
    bool aspect = false;            // Check10
    bool slope = false;             // Check2
    std::string t9 = "0";           // Text9
    std::string distance = "5000";  // Text7
    bool positiveOnly = true;       // Check1
    // Radiation.
    bool horizontal = false;                                // Check5
    bool onSlope = false;                                   // Check6
    bool perMapArea = false;                                // Check7
    bool fixed = false;                                     // Check8
    std::string firstDay = "1", lastDay = "365";            // Text3, Text4
    std::string firstHour = "0", lastHour = "24";           // Text5, Text6
    std::string latitude = "35";                            // Text8
    std::string clear = "70";                               // Text10, percent
    std::string cloudy = "40";                              // Text12, percent
    std::string cloudChance = "52";                         // Text2, percent
    std::string beamAzimuth, beamElevation, beamIntensity;  // Text14, Text15, Text16
    // The most steps the horizon searches of all azimuths may take together.
    double stepLimit = kHorizonStepLimit;
};

struct TopoLightResult {
    bool ok = true;
    std::string message;
};

// Builds the extended data set `out` from `in` (never changed). On failure
// (with the message to show; none once the feedback asked to stop, the
// window closed) `out` is not to be written.
TopoLightResult TopoLightRun(const RasterData& in, const TopoLightSettings& s, RasterData& out,
                             const Feedback& progress = {});

// Radiation over a grid (the part of the run after the slope), for tests and
// the benchmark. `missing` marks cells whose elevation is missing; the grids
// get NaN where no value is written (slope and map-area results).
struct SolarParameters {
    int firstDay = 1, lastDay = 365, firstHour = 0, lastHour = 24;
    double phi = 0, p = 0.7, pc = 0.4, d = 0.52, t9 = 0;
};
struct RadiationRequest {
    bool horizontal = false, onSlope = false, perMapArea = false, fixed = false;
    double distance = 5000;
    SolarParameters sun;
    double beamAzimuth = 0, beamElevation = 0, beamIntensity = 0;  // degrees, degrees, intensity
};
struct RadiationGrids {
    std::vector<double> horizontal, slope, mapArea;
};
void Radiation(const Dem& dem, const std::vector<char>& missing, const RadiationRequest& q, RadiationGrids& out,
               const Feedback& progress = {});

// The same under given sector horizons (8 per cell, degrees).
void RadiationUnder(const Dem& dem, const std::vector<char>& missing, const std::vector<double>& horizons,
                    const RadiationRequest& q, RadiationGrids& out, const Feedback& progress = {});

// The eight sector horizons of every cell (cell-major: 8 values per cell).
std::vector<double> SectorHorizons(const Dem& dem, double distance, double t9, const Feedback& progress = {});

}  // namespace tv
