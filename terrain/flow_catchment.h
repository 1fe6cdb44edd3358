// Accumulation of precipitation over a flow routing (the catchment of every
// cell), and the cells that water from beyond the grid may reach.
#pragma once

#include <vector>

#include "core/feedback.h"
#include "terrain/dem.h"
#include "terrain/flow_order.h"
#include "terrain/flow_routing.h"

namespace tv {

struct CatchmentSettings {
    // Precipitation depth per cell (null as 0); empty: one unit on every cell.
    const std::vector<double>* precipitation = nullptr;
    bool specific = false;       // divide by the width across the flow
    bool outsideInflow = false;  // mark cells that water from beyond the grid may reach
};

struct Catchment {
    std::vector<double> total;  // water that passed each cell (own precipitation included)
    std::vector<char> mark;     // 1: may receive water from beyond the grid
};

// Lets the precipitation fall on every interior cell and moves it along the
// moves until none is left. A propagation that runs more passes than there
// are interior cells (the moves hold a cycle) stops with a message.
FlowStatus AccumulateWater(const Dem& dem, const FlowRouting& fr, const CatchmentSettings& s, Catchment& out,
                           const Feedback& progress = {});
// The same over an order already built from fr.
FlowStatus AccumulateWater(const Dem& dem, const FlowOrder& order, const CatchmentSettings& s, Catchment& out,
                           const Feedback& progress = {});

}  // namespace tv
