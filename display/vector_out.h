// VectorOut: the display window. Reads a vector or raster display file and an
// optional background raster, sets colours, extent, pixel size and scale, and
// makes a BMP picture (with an optional raster copy) shown in the picture
// window.
#pragma once

#include <string>

#include "core/raster_data.h"
#include "core/vector_data.h"
#include "display/extent.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"

namespace tv {

class VectorOut : public Form {
public:
    VectorOut();
    void Form_Load() override;

    // Handlers.
    void Command1_Click();
    void Command4_Click();
    void Command5_Click();
    void Command19_Click();
    void Command20_Click();
    void Option_Click();
    void Check10_Click();
    // Computes the output geometry and the size label; erf 1 when the boxes
    // give no picture.
    void sizecalc(int& erf);

    // State read by the run and by tests.
    const OutGeometry& geometry() const { return geo_; }
    const std::string& displayType() const { return filetype_; }

    // Controls, in the window's order.
    Label Label1{this, "Label1"};
    Label Label2{this, "Label2"};
    Label Label3{this, "Label3"};
    DriveListBox Drive1{this, "Drive1"};
    DirListBox Dir1{this, "Dir1"};
    FileListBox File1{this, "File1"};
    Label Label4{this, "Label4"};
    TextBox Text7{this, "Text7"};
    Label Label5{this, "Label5"};
    Label Label6{this, "Label6"};
    DriveListBox Drive2{this, "Drive2"};
    DirListBox Dir2{this, "Dir2"};
    FileListBox File2{this, "File2"};
    Label Label7{this, "Label7"};
    TextBox Text11{this, "Text11"};
    CheckBox Check100{this, "Check100"};
    CommandButton Command1{this, "Command1"};
    Label Label18{this, "Label18"};
    Label Label8{this, "Label8"};

    Label Label9{this, "Label9"};
    ListBox List1{this, "List1"};
    CommandButton Command7{this, "Command7"};
    TextBox Text12{this, "Text12"};
    CommandButton Command6{this, "Command6"};
    CommandButton Command9{this, "Command9"};
    TextBox Text13{this, "Text13"};
    CommandButton Command8{this, "Command8"};
    CommandButton Command11{this, "Command11"};
    TextBox Text14{this, "Text14"};
    CommandButton Command10{this, "Command10"};
    CommandButton Command2{this, "Command2"};
    TextBox Text15{this, "Text15"};
    CommandButton Command3{this, "Command3"};
    CheckBox Check4{this, "Check4"};
    CheckBox Check6{this, "Check6"};
    CheckBox Check8{this, "Check8"};
    TextBox Text22{this, "Text22"};
    TextBox Text23{this, "Text23"};
    ListBox List2{this, "List2"};
    CommandButton Command12{this, "Command12"};
    TextBox Text16{this, "Text16"};
    CommandButton Command13{this, "Command13"};
    CommandButton Command14{this, "Command14"};
    TextBox Text17{this, "Text17"};
    CommandButton Command15{this, "Command15"};
    CommandButton Command16{this, "Command16"};
    TextBox Text18{this, "Text18"};
    CommandButton Command17{this, "Command17"};
    CheckBox Check5{this, "Check5"};
    CheckBox Check7{this, "Check7"};
    CheckBox Check9{this, "Check9"};
    TextBox Text24{this, "Text24"};
    TextBox Text25{this, "Text25"};
    CheckBox Check1{this, "Check1"};
    CheckBox Check2{this, "Check2"};
    CheckBox Check3{this, "Check3"};
    Label Label10{this, "Label10"};
    TextBox Text19{this, "Text19"};
    TextBox Text20{this, "Text20"};
    TextBox Text21{this, "Text21"};
    Label Label12{this, "Label12"};
    DriveListBox Drive3{this, "Drive3"};
    DirListBox Dir3{this, "Dir3"};
    FileListBox File3{this, "File3"};
    Label Label13{this, "Label13"};
    TextBox Text10{this, "Text10"};
    Label Label14{this, "Label14"};

    Frame Frame1{this, "Frame1"};
    OptionButton Option1{this, "Option1", &Frame1};
    OptionButton Option2{this, "Option2", &Frame1};
    OptionButton Option3{this, "Option3", &Frame1};
    CheckBox Check10{this, "Check10"};
    Label Label15{this, "Label15"};
    TextBox Text2{this, "Text2"};
    TextBox Text3{this, "Text3"};
    Label Label16{this, "Label16"};
    TextBox Text4{this, "Text4"};
    TextBox Text5{this, "Text5"};
    Label Label17{this, "Label17"};
    Label Label29{this, "Label29"};
    Label Label19{this, "Label19"};
    Label Label30{this, "Label30"};
    Label Label31{this, "Label31"};
    Label Label20{this, "Label20"};
    Label Label32{this, "Label32"};
    Label Label21{this, "Label21"};
    TextBox Text6{this, "Text6"};
    Label Label22{this, "Label22"};
    Label Label23{this, "Label23"};
    Label Label24{this, "Label24"};
    TextBox Text9{this, "Text9"};
    Label Label25{this, "Label25"};
    TextBox Text1{this, "Text1"};
    Label Label26{this, "Label26"};
    Label Label27{this, "Label27"};
    Label Label33{this, "Label33"};
    CommandButton Command19{this, "Command19"};
    CommandButton Command20{this, "Command20"};
    CommandButton Command4{this, "Command4"};
    Label Label11{this, "Label11"};
    CommandButton Command5{this, "Command5"};

private:
    void layout();
    bool readFiles();
    void listNames();
    void applyExtentRule();
    void applyMargin();
    bool runPicture();
    bool boxNumber(const TextBox& box, const std::string& what, double& v);

    FileListTrio trio1_{Drive1, Dir1, File1, Text7};
    FileListTrio trio2_{Drive2, Dir2, File2, Text11};
    FileListTrio trio3_{Drive3, Dir3, File3, Text10};

    // The display data set (one of the two, by filetype_) and the background.
    std::string filetype_;
    VectorData vector_;
    RasterData raster_;
    std::string bgType_;
    bool bgRead_ = false;
    RasterData background_;
    // Extents stored at the last reading.
    Extent data_;
    Extent bgExtent_;
    OutGeometry geo_;
    SizeCalcResult::Why sizeWhy_ = SizeCalcResult::Why::None;
    int erf = 0;
};

}  // namespace tv
