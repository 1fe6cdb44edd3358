// The still-water areas of a flow routing. Each still cell opens an area
// from the cells draining into it, flooded up to the level at which it
// overflows; the cells at that level outside the area are its outlets. Areas
// that overflow into each other are merged until no such pair is left, and
// the areas are numbered in the order in which they opened.
#pragma once

#include <vector>

#include "core/feedback.h"
#include "terrain/dem.h"
#include "terrain/flow_routing.h"

namespace tv {

// Builds the still-water areas of a routing whose shares and still cells
// (-1) are set: out.still receives the area numbers, and out.areas,
// out.areaCells, out.outlets and out.spill the areas. h holds the heights
// with the outer ring lowered below every cell. False when there would be
// more than amax areas.
bool FindStillWater(const Dem& dem, std::vector<double>& h, long long amax, FlowRouting& out,
                    const Feedback& progress = {});

}  // namespace tv
