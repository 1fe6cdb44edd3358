// PointToRaster: "Point地点の情報収集". Reads a point file and a raster file,
// and writes chosen point attributes into new variables of the raster: cells
// without a point stay missing, take the nearest point's value or are
// interpolated by minimum curvature.
#pragma once

#include <memory>
#include <string>

#include "core/raster_data.h"
#include "core/vector_data.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "platform/output_column.h"
#include "surfaces/min_curvature.h"
#include "surfaces/point_fill.h"

namespace tv {

class PointToRaster : public Form {
public:
    PointToRaster();
    void Form_Load() override;

    void Command1_Click();  // read
    void Command2_Click();  // "→"
    void Command3_Click();  // "←"
    void Command4_Click();  // run
    void Command5_Click();  // end

    TV_CONTROLS(Frame, Frame1, Frame2)
    // Label1 title; Label2 help; Label3 step 1; Label4 step 2; Label5 point file; Label6 raster file; Label9
    // List1; Label10 List2; Label13 List3.
    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10, Label11,
                Label12, Label13, Label14, Label15, Label16, Label17, Label18, Label19)
    TV_FILE_SLOT(trio1_, Drive1, Dir1, File1, Text7)
    OutputColumn column1_{&Label5, trio1_, &Label7};
    TV_FILE_SLOT(trio2_, Drive2, Dir2, File2, Text11)
    OutputColumn column2_{&Label6, trio2_, &Label8};
    TV_CONTROLS(CommandButton, Command1, Command2, Command3, Command4, Command5)
    TV_CONTROLS(CheckBox, Check1, Check100)
    TV_CONTROLS(ListBox, List1, List2, List3)
    TV_CONTROLS(TextBox, Text1, Text2, Text3)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2, Option3)
    TV_CONTROLS_IN(Frame2, OptionButton, Option4, Option5)

private:
    void layout();
    FillProgress progress();
    // The fill settings from the controls.
    PointFillSettings fillSettings() const;
    CurvatureSettings curvatureSettings();

    // The data sets of the last successful read (a run works on its own
    // references, so nothing can replace them under it).
    std::shared_ptr<VectorData> points_;
    std::shared_ptr<RasterData> raster_;
    std::string rasterPath_;  // the file raster_ was read from
};

}  // namespace tv
