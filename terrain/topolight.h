// TopoLight: "日射の計算". Reads a raster file with an elevation variable and
// adds horizon angles, the share of open azimuths, aspect, slope and solar
// radiation to the same file.
#pragma once

#include "core/raster_data.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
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

    Label Label1{this, "Label1"};
    Label Label16{this, "Label16"};
    Label Label7{this, "Label7"};
    DriveListBox Drive2{this, "Drive2"};
    DirListBox Dir2{this, "Dir2"};
    FileListBox File2{this, "File2"};
    TextBox Text11{this, "Text11"};
    CommandButton Command1{this, "Command1"};
    Label Label18{this, "Label18"};
    Label Label13{this, "Label13"};
    ListBox List1{this, "List1"};
    CommandButton Command2{this, "Command2"};
    Label Label3{this, "Label3"};
    TextBox Text1{this, "Text1"};

    // Terrain.
    Label Label17{this, "Label17"};
    CheckBox Check4{this, "Check4"};
    Label Label19{this, "Label19"};
    TextBox Text13{this, "Text13"};
    CheckBox Check3{this, "Check3"};
    CheckBox Check10{this, "Check10"};
    CheckBox Check2{this, "Check2"};
    Label Label9{this, "Label9"};
    TextBox Text9{this, "Text9"};
    Label Label8{this, "Label8"};
    TextBox Text7{this, "Text7"};
    Label Label10{this, "Label10"};
    CheckBox Check1{this, "Check1"};
    Label Label20{this, "Label20"};

    // Radiation.
    Label Label21{this, "Label21"};
    CheckBox Check5{this, "Check5"};
    CheckBox Check6{this, "Check6"};
    CheckBox Check7{this, "Check7"};
    Label Label2{this, "Label2"};
    TextBox Text3{this, "Text3"};
    Label Label4{this, "Label4"};
    TextBox Text4{this, "Text4"};
    Label Label5{this, "Label5"};
    Label Label6{this, "Label6"};
    TextBox Text5{this, "Text5"};
    Label Label12{this, "Label12"};
    TextBox Text6{this, "Text6"};
    Label Label14{this, "Label14"};
    Label Label15{this, "Label15"};
    TextBox Text8{this, "Text8"};
    Label Label22{this, "Label22"};
    Label Label23{this, "Label23"};
    TextBox Text10{this, "Text10"};
    Label Label24{this, "Label24"};
    Label Label25{this, "Label25"};
    TextBox Text12{this, "Text12"};
    Label Label26{this, "Label26"};
    Label Label27{this, "Label27"};
    TextBox Text2{this, "Text2"};
    Label Label28{this, "Label28"};
    CheckBox Check8{this, "Check8"};
    Label Label29{this, "Label29"};
    TextBox Text14{this, "Text14"};
    Label Label30{this, "Label30"};
    TextBox Text15{this, "Text15"};
    Label Label31{this, "Label31"};
    TextBox Text16{this, "Text16"};

    CommandButton Command4{this, "Command4"};
    Label Label11{this, "Label11"};
    CommandButton Command5{this, "Command5"};

private:
    void layout();

    FileListTrio trio_{Drive2, Dir2, File2, Text11};
    RasterData data_;
};

}  // namespace tv
