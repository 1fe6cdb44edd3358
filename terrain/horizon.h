// Horizon angles over an elevation grid: from the centre of a cell, steps of
// one cell along a compass azimuth, the largest elevation angle of the ground
// seen along the way up to a distance D.
#pragma once

#include "terrain/dem.h"

namespace tv {

// One direction of search: the step and its x and y parts.
struct HorizonRay {
    double step = 0, sx = 0, sy = 0;
};

// The ray along compass azimuth `azimuth` (degrees, clockwise from north) on a
// grid whose +y axis points to compass azimuth t9.
HorizonRay RayAlong(const Dem& dem, double azimuth, double t9);

struct HorizonRule {
    double distance = 0;      // D
    double start = 0;         // the running maximum starts here
    bool countBeyond = true;  // the first sample beyond D inside the grid counts
};

// Horizon angle in degrees of cell (r, c). A step that leaves the grid counts
// as ground at height 0 at distance D and ends the search.
double HorizonAngle(const Dem& dem, int r, int c, const HorizonRay& ray, const HorizonRule& rule);

}  // namespace tv
