// The importance of cells for chosen target cells: how much of the water
// flowing into the targets passed through each cell.
#pragma once

#include <string>
#include <vector>

#include "core/feedback.h"
#include "terrain/dem.h"
#include "terrain/flow_catchment.h"
#include "terrain/flow_order.h"
#include "terrain/flow_routing.h"

namespace tv {

struct Importance {
    std::vector<double> value;  // per cell; NaN where no value is written
    std::string warning;        // "重要度評価対象セルがありません" when there is no target
};

// How much of the water flowing into the targets (interior cells whose value
// is not 0) passed through each cell. `targets` holds one value per cell
// (null as 0).
FlowStatus ImportanceOfCells(const Dem& dem, const FlowRouting& fr, const Catchment& water,
                             const std::vector<double>& targets, Importance& out, const Feedback& progress = {});
// The same over an order already built from fr.
FlowStatus ImportanceOfCells(const Dem& dem, const FlowOrder& order, const Catchment& water,
                             const std::vector<double>& targets, Importance& out, const Feedback& progress = {});

}  // namespace tv
