// Form45: "Pixel周辺の属性集計". For every pixel of a region raster file,
// a statistic of the source figures or raster cells within a distance of the
// pixel centre, stored as new variables of the region raster.
#pragma once

#include "spatial/aggregate_pixels.h"
#include "spatial/collect_window.h"

namespace tv {

class Form45 : public CollectStatsWindow {
public:
    Form45();
    void Form_Load() override;

    void Command4_Click();  // run

    TV_CONTROLS(TextBox, Text1)

private:
    PixelAggregationSettings settings() const;
};

}  // namespace tv
