// Form42: "図形周辺の属性集計". For every figure of a region vector file,
// statistics of the source figures or raster cells within a distance, stored
// as new variables of the region file.
#pragma once

#include "spatial/aggregate_figures.h"
#include "spatial/collect_window.h"

namespace tv {

class Form42 : public CollectWindow {
public:
    Form42();
    void Form_Load() override;

    void Command4_Click();  // run

    TV_CONTROLS(Label, Label13, Label15)
    TV_CONTROLS(CommandButton, Command6, Command7)
    TV_CONTROLS(TextBox, Text1, Text2)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option6, Option11)

private:
    FigureAggregationSettings settings() const;
};

}  // namespace tv
