// Form45: "Pixel周辺の属性集計". For every pixel of a region raster file,
// a statistic of the source figures or raster cells within a distance of the
// pixel centre, stored as new variables of the region raster.
#pragma once

#include <memory>

#include "core/raster_data.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "spatial/aggregate_pixels.h"
#include "spatial/two_file_read.h"

namespace tv {

class Form45 : public Form {
public:
    Form45();
    void Form_Load() override;

    void Command1_Click();  // read
    void Command4_Click();  // run

    TV_CONTROLS(Frame, Frame1, Frame2)
    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10,
        Label11, Label12, Label14, Label16, Label18)
    TV_FILE_SLOT(in1_, Drive1, Dir1, File1, Text7)
    TV_FILE_SLOT(in2_, Drive2, Dir2, File2, Text11)
    TV_CONTROLS(CommandButton, Command1, Command2, Command3, Command4, Command5)
    TV_CONTROLS(CheckBox, Check100)
    TV_CONTROLS(ListBox, List1, List2, List3)
    TV_CONTROLS(TextBox, Text1)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2, Option3, Option4, Option5, Option6, Option9,
        Option10, Option11)
    TV_CONTROLS_IN(Frame2, OptionButton, Option7, Option8)

private:
    PixelAggregationSettings settings() const;

    SpatialSet source_;
    std::shared_ptr<const RasterData> region_;
};

}  // namespace tv
