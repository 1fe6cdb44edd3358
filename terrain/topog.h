// Topog: "集水面積と起伏". Reads a raster file with an elevation variable and
// adds slope, Laplacian, catchment or specific catchment, still water and
// importance to the same file.
#pragma once

#include "core/raster_data.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "terrain/dem_column.h"
#include "terrain/topog_run.h"

namespace tv {

class Topog : public Form {
public:
    Topog();
    void Form_Load() override;

    void Command1_Click();  // read
    void Command2_Click();  // elevation variable
    void Command3_Click();  // precipitation variable
    void Command6_Click();  // target variable
    void Command4_Click();  // run
    void Command5_Click();  // end

    TopogSettings settings() const;
    const RasterData& data() const { return data_; }

    TV_CONTROLS(Frame, Frame1, Frame2)
    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10, Label11,
                Label12, Label13, Label16, Label18)
    TV_FILE_SLOT(trio_, Drive2, Dir2, File2, Text11)
    TV_CONTROLS(CommandButton, Command1, Command2, Command4, Command5, Command6)
    TV_CONTROLS(ListBox, List1)
    TV_CONTROLS(TextBox, Text1, Text3, Text4)
    TV_CONTROLS(CheckBox, Check1, Check2, Check3, Check4, Check5, Check8)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2)
    TV_CONTROLS_IN(Frame1, CommandButton, Command3)
    TV_CONTROLS_IN(Frame1, TextBox, Text2)
    TV_CONTROLS_IN(Frame1, Label, Label14)
    TV_CONTROLS_IN(Frame2, OptionButton, Option3, Option4)
    DemColumn dem_{trio_, Command1, Label18, Label13, List1};

private:
    void layout();

    RasterData data_;
    std::string readPath_;  // the file data_ was read from
};

}  // namespace tv
