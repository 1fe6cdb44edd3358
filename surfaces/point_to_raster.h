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

    // Fixed texts.
    Label Label1{this, "Label1"};    // title
    Label Label2{this, "Label2"};    // help
    Label Label3{this, "Label3"};    // step 1
    Label Label4{this, "Label4"};    // step 2
    Label Label5{this, "Label5"};    // point file
    Label Label6{this, "Label6"};    // raster file
    Label Label7{this, "Label7"};    // "地点ファイル名"
    Label Label8{this, "Label8"};    // "受取ファイル名"
    Label Label9{this, "Label9"};    // List1
    Label Label10{this, "Label10"};  // List2
    Label Label13{this, "Label13"};  // List3
    Label Label14{this, "Label14"};  // "ダンパ："
    Label Label16{this, "Label16"};  // "打切："
    Label Label17{this, "Label17"};  // "外れ値："
    Label Label19{this, "Label19"};  // "σ"

    // Point file.
    DriveListBox Drive1{this, "Drive1"};
    DirListBox Dir1{this, "Dir1"};
    FileListBox File1{this, "File1"};
    TextBox Text7{this, "Text7"};
    // Receiving raster file.
    DriveListBox Drive2{this, "Drive2"};
    DirListBox Dir2{this, "Dir2"};
    FileListBox File2{this, "File2"};
    TextBox Text11{this, "Text11"};

    CommandButton Command1{this, "Command1"};
    Label Label18{this, "Label18"};
    CheckBox Check100{this, "Check100"};
    ListBox List1{this, "List1"};
    ListBox List2{this, "List2"};
    ListBox List3{this, "List3"};
    CommandButton Command2{this, "Command2"};
    CommandButton Command3{this, "Command3"};

    Frame Frame1{this, "Frame1"};
    OptionButton Option1{this, "Option1", &Frame1};
    OptionButton Option2{this, "Option2", &Frame1};
    OptionButton Option3{this, "Option3", &Frame1};
    TextBox Text1{this, "Text1"};
    TextBox Text2{this, "Text2"};
    TextBox Text3{this, "Text3"};
    CheckBox Check1{this, "Check1"};
    Frame Frame2{this, "Frame2"};
    OptionButton Option4{this, "Option4", &Frame2};
    OptionButton Option5{this, "Option5", &Frame2};

    CommandButton Command4{this, "Command4"};
    Label Label11{this, "Label11"};
    Label Label12{this, "Label12"};
    Label Label15{this, "Label15"};
    CommandButton Command5{this, "Command5"};

private:
    void layout();
    FillProgress progress();
    // The fill settings from the controls.
    PointFillSettings fillSettings() const;
    CurvatureSettings curvatureSettings();

    FileListTrio trio1_{Drive1, Dir1, File1, Text7};
    FileListTrio trio2_{Drive2, Dir2, File2, Text11};
    // The data sets of the last successful read (a run works on its own
    // references, so nothing can replace them under it).
    std::shared_ptr<VectorData> points_;
    std::shared_ptr<RasterData> raster_;
};

}  // namespace tv
