// Form42: "図形周辺の属性集計". For every figure of a region vector file,
// statistics of the source figures or raster cells within a distance, stored
// as new variables of the region file.
#pragma once

#include <memory>

#include "core/vector_data.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "spatial/aggregate_figures.h"
#include "spatial/two_file_read.h"

namespace tv {

class Form42 : public Form {
public:
    Form42();
    void Form_Load() override;

    void Command1_Click();  // read
    void Command4_Click();  // run

    TV_CONTROLS(Frame, Frame1, Frame2)
    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10,
        Label11, Label12, Label13, Label14, Label15, Label16, Label18)
    TV_FILE_SLOT(in1_, Drive1, Dir1, File1, Text7)
    TV_FILE_SLOT(in2_, Drive2, Dir2, File2, Text11)
    TV_CONTROLS(CommandButton, Command1, Command2, Command3, Command4, Command5, Command6, Command7)
    TV_CONTROLS(CheckBox, Check100)
    TV_CONTROLS(ListBox, List1, List2, List3)
    TV_CONTROLS(TextBox, Text1, Text2)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option6, Option11)
    TV_CONTROLS_IN(Frame2, OptionButton, Option7, Option8)

private:
    FigureAggregationSettings settings() const;

    // The data sets of the last successful read; a read builds new ones, so a
    // run keeps its own.
    SpatialSet source_;
    std::shared_ptr<const VectorData> region_;
};

}  // namespace tv
