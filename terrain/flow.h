// Water over an elevation grid: flow routing with still water, accumulation
// of precipitation (catchment), the cells that water from beyond the grid may
// reach, and the importance of cells for chosen target cells.
//
// The pieces, each with its own header: the routing with its moves
// (terrain/flow_routing.h), the still-water areas (terrain/flow_still_water.h),
// the single order over the moves (terrain/flow_order.h) and the repeated
// passes (terrain/flow_passes.h) that add sums along them, the catchment
// (terrain/flow_catchment.h) and the importance (terrain/flow_importance.h).
#pragma once

#include "terrain/flow_catchment.h"
#include "terrain/flow_importance.h"
#include "terrain/flow_order.h"
#include "terrain/flow_routing.h"
