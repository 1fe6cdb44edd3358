// TopoLight: "日射の計算". Reads a raster file with an elevation variable and
// adds horizon angles, the share of open azimuths, aspect, slope and solar
// radiation to the same file.
#pragma once

#include "core/raster_data.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "terrain/dem_column.h"
#include "terrain/topolight_run.h"

namespace tv {

class TopoLight : public Form {
public:
    TopoLight();
    void Form_Load() override;

    void Command1_Click();  // read
    void Command2_Click();  // elevation variable
    void Command4_Click();  // run
    void Command5_Click();  // end

    TopoLightSettings settings() const;

    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10, Label11,
                Label12, Label13, Label14, Label15, Label16, Label17, Label18, Label19, Label20, Label21, Label22,
                Label23, Label24, Label25, Label26, Label27, Label28, Label29, Label30, Label31)
    TV_FILE_SLOT(trio_, Drive2, Dir2, File2, Text11)
    TV_CONTROLS(CommandButton, Command1, Command2, Command4, Command5)
    TV_CONTROLS(ListBox, List1)
    TV_CONTROLS(TextBox, Text1, Text2, Text3, Text4, Text5, Text6, Text7, Text8, Text9, Text10, Text12, Text13, Text14,
                Text15, Text16)
    TV_CONTROLS(CheckBox, Check1, Check2, Check3, Check4, Check5, Check6, Check7, Check8, Check10)
    DemColumn dem_{trio_, Command1, Label18, Label13, List1};

private:
    void layout();

    RasterData data_;
    std::string readPath_;  // the file data_ was read from
};

}  // namespace tv
