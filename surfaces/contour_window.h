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

    // Fixed texts.
    Label Label1{this, "Label1"};
    Label Label16{this, "Label16"};
    Label Label9{this, "Label9"};
    Label Label10{this, "Label10"};
    Label Label2{this, "Label2"};   // "データのラスタ・ファイル"
    Label Label3{this, "Label3"};   // "データファイル名"
    Label Label4{this, "Label4"};   // "対象の属性変数"
    Label Label5{this, "Label5"};   // "等値線の値（コンマ区切り）"
    Label Label6{this, "Label6"};   // "から"
    Label Label7{this, "Label7"};   // "まで"
    Label Label8{this, "Label8"};   // "区間幅"
    Label Label12{this, "Label12"};  // "等値線を保存する新しいベクトルファイル"
    Label Label13{this, "Label13"};  // "保存ファイル名"
    Label Label17{this, "Label17"};  // suffix legend

    // Input raster.
    DriveListBox Drive2{this, "Drive2"};
    DirListBox Dir2{this, "Dir2"};
    FileListBox File2{this, "File2"};
    TextBox Text11{this, "Text11"};
    CommandButton Command1{this, "Command1"};
    Label Label18{this, "Label18"};
    ListBox List1{this, "List1"};
    CommandButton Command2{this, "Command2"};
    TextBox Text1{this, "Text1"};
    Label Label15{this, "Label15"};

    // Values.
    TextBox Text2{this, "Text2"};
    TextBox Text3{this, "Text3"};
    TextBox Text4{this, "Text4"};
    TextBox Text5{this, "Text5"};
    Frame Frame1{this, "Frame1"};
    OptionButton Option1{this, "Option1", &Frame1};
    OptionButton Option2{this, "Option2", &Frame1};
    CommandButton Command3{this, "Command3"};
    Frame Frame2{this, "Frame2"};
    OptionButton Option3{this, "Option3", &Frame2};
    OptionButton Option4{this, "Option4", &Frame2};
    OptionButton Option12{this, "Option12", &Frame2};
    Label Label19{this, "Label19"};
    Frame Frame3{this, "Frame3"};
    OptionButton Option6{this, "Option6", &Frame3};
    OptionButton Option7{this, "Option7", &Frame3};

    // Run and output.
    CommandButton Command4{this, "Command4"};
    Label Label11{this, "Label11"};
    DriveListBox Drive1{this, "Drive1"};
    DirListBox Dir1{this, "Dir1"};
    FileListBox File1{this, "File1"};
    TextBox Text7{this, "Text7"};
    CheckBox Check100{this, "Check100"};
    CommandButton Command5{this, "Command5"};

private:
    void layout();

    FileListTrio trio2_{Drive2, Dir2, File2, Text11};
    FileListTrio trio1_{Drive1, Dir1, File1, Text7};
    // The raster of the last successful read; null before one, and after a
    // read that failed once the file had passed its type test.
    std::shared_ptr<RasterData> raster_;
    bool readFailed_ = false;
};

}  // namespace tv
