// Contour: "等値線の作成". Reads a raster file, picks one variable and writes
// its isolines or value-class polygons, traced along cell edges, into a new
// vector file.
#pragma once

#include <memory>
#include <string>

#include "core/raster_data.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "platform/output_column.h"

namespace tv {

class Contour : public Form {
public:
    Contour();
    void Form_Load() override;

    void Command1_Click();  // read
    void Command2_Click();  // "選択↓"
    void Command3_Click();  // "↑値の列を作成"
    void Command4_Click();  // run
    void Command5_Click();  // end
    void OptionNote();      // the hint of the selected kind

    TV_CONTROLS(Frame, Frame1, Frame2, Frame3)
    // Label17 suffix legend.
    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10, Label11,
                Label12, Label13, Label15, Label16, Label17, Label18, Label19)
    TV_FILE_SLOT(trio2_, Drive2, Dir2, File2, Text11)
    OutputColumn inColumn_{&Label2, trio2_, &Label3};
    TV_FILE_SLOT(trio1_, Drive1, Dir1, File1, Text7)
    OutputColumn outColumn_{&Label12, trio1_, &Label13};
    TV_CONTROLS(CommandButton, Command1, Command2, Command3, Command4, Command5)
    TV_CONTROLS(ListBox, List1)
    TV_CONTROLS(TextBox, Text1, Text2, Text3, Text4, Text5)
    TV_CONTROLS(CheckBox, Check100)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2)
    TV_CONTROLS_IN(Frame2, OptionButton, Option3, Option4, Option12)
    TV_CONTROLS_IN(Frame3, OptionButton, Option6, Option7)

private:
    void layout();

    // The raster of the last successful read; null before one, and after a
    // read that failed once the file had passed its type test.
    std::shared_ptr<RasterData> raster_;
    bool readFailed_ = false;
};

}  // namespace tv
