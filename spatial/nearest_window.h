// nearest: "最短距離の図形の属性". For every figure of a receiving vector file,
// a statistic of the attribute figures or raster cells at the smallest
// distance, stored as new variables of the receiving file.
#pragma once

#include "spatial/collect_window.h"
#include "spatial/nearest_run.h"

namespace tv {

class nearest : public CollectStatsWindow {
public:
    nearest();

    void Command4_Click();  // run

    TV_CONTROLS(Label, Label13)

private:
    NearestSettings settings() const;
};

}  // namespace tv
