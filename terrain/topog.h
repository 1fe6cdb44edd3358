// Topog: "集水面積と起伏". Reads a raster file with an elevation variable and
// adds slope, Laplacian, catchment or specific catchment, still water and
// importance to the same file.
#pragma once

#include "core/raster_data.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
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

    Label Label1{this, "Label1"};
    Label Label16{this, "Label16"};
    Label Label9{this, "Label9"};
    Label Label7{this, "Label7"};
    Label Label8{this, "Label8"};
    DriveListBox Drive2{this, "Drive2"};
    DirListBox Dir2{this, "Dir2"};
    FileListBox File2{this, "File2"};
    TextBox Text11{this, "Text11"};
    CommandButton Command1{this, "Command1"};
    Label Label18{this, "Label18"};
    Label Label13{this, "Label13"};
    ListBox List1{this, "List1"};

    Label Label10{this, "Label10"};
    Label Label3{this, "Label3"};
    CommandButton Command2{this, "Command2"};
    TextBox Text1{this, "Text1"};
    Label Label4{this, "Label4"};
    CheckBox Check1{this, "Check1"};
    CheckBox Check2{this, "Check2"};
    CheckBox Check8{this, "Check8"};
    CheckBox Check3{this, "Check3"};
    CheckBox Check4{this, "Check4"};
    Label Label2{this, "Label2"};
    CommandButton Command6{this, "Command6"};
    TextBox Text3{this, "Text3"};
    Label Label5{this, "Label5"};

    Frame Frame1{this, "Frame1"};
    OptionButton Option1{this, "Option1", &Frame1};
    OptionButton Option2{this, "Option2", &Frame1};
    CommandButton Command3{this, "Command3", &Frame1};
    TextBox Text2{this, "Text2", &Frame1};
    Label Label14{this, "Label14", &Frame1};
    Frame Frame2{this, "Frame2"};
    OptionButton Option3{this, "Option3", &Frame2};
    OptionButton Option4{this, "Option4", &Frame2};
    Label Label6{this, "Label6"};
    TextBox Text4{this, "Text4"};
    Label Label12{this, "Label12"};
    CheckBox Check5{this, "Check5"};
    CommandButton Command4{this, "Command4"};
    Label Label11{this, "Label11"};
    CommandButton Command5{this, "Command5"};

private:
    void layout();

    FileListTrio trio_{Drive2, Dir2, File2, Text11};
    RasterData data_;
};

}  // namespace tv
