// The windows that make figures from attribute values: Val2Circle, Val2Point,
// ObjShift and RasterToTile (shapes/attribute_shapes.h holds their runs).
#pragma once

#include <memory>
#include <string>

#include "core/raster_data.h"
#include "core/vector_data.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"

namespace tv {

// "属性変数から円を作成".
class Val2Circle : public Form {
public:
    Val2Circle();
    void Form_Load() override;
    void Command1_Click();  // read
    void Command4_Click();  // run

    Label Label1{this, "Label1"};  // title
    Label Label2{this, "Label2"};  // help
    Label Label3{this, "Label3"};  // source frame text
    DriveListBox Drive2{this, "Drive2"};
    DirListBox Dir2{this, "Dir2"};
    FileListBox File2{this, "File2"};
    Label Label4{this, "Label4"};
    TextBox Text11{this, "Text11"};
    Label Label5{this, "Label5"};  // step 1
    CommandButton Command1{this, "Command1"};
    Label Label18{this, "Label18"};
    CheckBox Check100{this, "Check100"};
    Label Label6{this, "Label6"};
    ListBox List1{this, "List1"};
    Label Label7{this, "Label7"};  // step 2
    Label Label8{this, "Label8"};  // group of the three boxes
    Label Label9{this, "Label9"};
    CommandButton Command2{this, "Command2"};
    CommandButton Command3{this, "Command3"};
    TextBox Text1{this, "Text1"};
    Label Label10{this, "Label10"};
    CommandButton Command6{this, "Command6"};
    CommandButton Command7{this, "Command7"};
    TextBox Text2{this, "Text2"};
    Label Label12{this, "Label12"};
    CommandButton Command8{this, "Command8"};
    CommandButton Command9{this, "Command9"};
    TextBox Text3{this, "Text3"};
    Frame Frame1{this, "Frame1"};
    OptionButton Option1{this, "Option1", &Frame1};
    TextBox Text4{this, "Text4", &Frame1};
    Label Label13{this, "Label13", &Frame1};
    OptionButton Option2{this, "Option2", &Frame1};
    TextBox Text5{this, "Text5", &Frame1};
    Label Label14{this, "Label14", &Frame1};
    Label Label15{this, "Label15"};  // output frame text
    DriveListBox Drive1{this, "Drive1"};
    DirListBox Dir1{this, "Dir1"};
    FileListBox File1{this, "File1"};
    Label Label16{this, "Label16"};
    TextBox Text7{this, "Text7"};
    CommandButton Command4{this, "Command4"};
    Label Label11{this, "Label11"};
    CommandButton Command5{this, "Command5"};

private:
    void layout();
    FileListTrio source_{Drive2, Dir2, File2, Text11};
    FileListTrio output_{Drive1, Dir1, File1, Text7};
    std::shared_ptr<const VectorData> data_;
};

// "属性変数からpointを作成".
class Val2Point : public Form {
public:
    Val2Point();
    void Form_Load() override;
    void Command1_Click();  // read
    void Command4_Click();  // run

    Label Label1{this, "Label1"};
    Label Label2{this, "Label2"};
    DriveListBox Drive2{this, "Drive2"};
    DirListBox Dir2{this, "Dir2"};
    FileListBox File2{this, "File2"};
    Label Label3{this, "Label3"};
    TextBox Text11{this, "Text11"};
    CommandButton Command1{this, "Command1"};
    Label Label18{this, "Label18"};
    CheckBox Check100{this, "Check100"};
    Label Label4{this, "Label4"};
    ListBox List1{this, "List1"};
    Label Label5{this, "Label5"};
    CommandButton Command2{this, "Command2"};
    CommandButton Command3{this, "Command3"};
    TextBox Text1{this, "Text1"};
    Label Label6{this, "Label6"};
    CommandButton Command6{this, "Command6"};
    CommandButton Command7{this, "Command7"};
    TextBox Text2{this, "Text2"};
    DriveListBox Drive1{this, "Drive1"};
    DirListBox Dir1{this, "Dir1"};
    FileListBox File1{this, "File1"};
    Label Label7{this, "Label7"};
    TextBox Text7{this, "Text7"};
    CommandButton Command4{this, "Command4"};
    Label Label11{this, "Label11"};
    CommandButton Command5{this, "Command5"};

private:
    void layout();
    FileListTrio source_{Drive2, Dir2, File2, Text11};
    FileListTrio output_{Drive1, Dir1, File1, Text7};
    std::shared_ptr<const VectorData> data_;
};

// "個々の図形の平行移動と回転".
class ObjShift : public Form {
public:
    ObjShift();
    void Form_Load() override;
    void Command2_Click();  // read
    void Command1_Click();  // run

    // Entries List1 shows at most.
    static constexpr int kListLimit = 65536;

    Label Label1{this, "Label1"};
    Label Label2{this, "Label2"};
    Label Label3{this, "Label3"};  // input
    DriveListBox Drive1{this, "Drive1"};
    DirListBox Dir1{this, "Dir1"};
    FileListBox File1{this, "File1"};
    TextBox Text7{this, "Text7"};
    CommandButton Command2{this, "Command2"};
    Label Label18{this, "Label18"};
    CheckBox Check100{this, "Check100"};
    ListBox List1{this, "List1"};
    OptionButton Option1{this, "Option1"};
    Label Label4{this, "Label4"};
    CommandButton Command4{this, "Command4"};
    CommandButton Command3{this, "Command3"};
    TextBox Text3{this, "Text3"};
    Label Label5{this, "Label5"};
    CommandButton Command6{this, "Command6"};
    CommandButton Command10{this, "Command10"};
    TextBox Text4{this, "Text4"};
    OptionButton Option2{this, "Option2"};
    Label Label6{this, "Label6"};
    CommandButton Command7{this, "Command7"};
    CommandButton Command11{this, "Command11"};
    TextBox Text5{this, "Text5"};
    Label Label7{this, "Label7"};
    CommandButton Command8{this, "Command8"};
    CommandButton Command12{this, "Command12"};
    TextBox Text6{this, "Text6"};
    Label Label8{this, "Label8"};
    CommandButton Command9{this, "Command9"};
    CommandButton Command13{this, "Command13"};
    TextBox Text8{this, "Text8"};
    Label Label9{this, "Label9"};  // output
    DriveListBox Drive2{this, "Drive2"};
    DirListBox Dir2{this, "Dir2"};
    FileListBox File2{this, "File2"};
    TextBox Text11{this, "Text11"};
    CheckBox Check1{this, "Check1"};
    CommandButton Command1{this, "Command1"};
    Label Label11{this, "Label11"};
    CommandButton Command5{this, "Command5"};

private:
    void layout();
    void readFile();
    FileListTrio input_{Drive1, Dir1, File1, Text7};
    FileListTrio output_{Drive2, Dir2, File2, Text11};
    std::shared_ptr<VectorData> data_;
};

// "Rasterを方形polygonのタイルに変換".
class RasterToTile : public Form {
public:
    RasterToTile();
    void Form_Load() override;
    void Command1_Click();  // read
    void Command2_Click();  // →
    void Command3_Click();  // ←
    void Command4_Click();  // run

    Label Label1{this, "Label1"};
    Label Label2{this, "Label2"};
    Label Label3{this, "Label3"};
    DriveListBox Drive2{this, "Drive2"};
    DirListBox Dir2{this, "Dir2"};
    FileListBox File2{this, "File2"};
    Label Label4{this, "Label4"};
    TextBox Text11{this, "Text11"};
    Label Label5{this, "Label5"};
    CommandButton Command1{this, "Command1"};
    Label Label18{this, "Label18"};
    CheckBox Check100{this, "Check100"};
    Label Label6{this, "Label6"};
    ListBox List1{this, "List1"};
    CommandButton Command2{this, "Command2"};
    CommandButton Command3{this, "Command3"};
    Label Label7{this, "Label7"};
    Label Label8{this, "Label8"};
    ListBox List2{this, "List2"};
    Frame Frame1{this, "Frame1"};
    OptionButton Option1{this, "Option1", &Frame1};
    OptionButton Option2{this, "Option2", &Frame1};
    Label Label9{this, "Label9"};
    DriveListBox Drive1{this, "Drive1"};
    DirListBox Dir1{this, "Dir1"};
    FileListBox File1{this, "File1"};
    Label Label10{this, "Label10"};
    TextBox Text7{this, "Text7"};
    CommandButton Command4{this, "Command4"};
    Label Label11{this, "Label11"};
    CommandButton Command5{this, "Command5"};

private:
    void layout();
    FileListTrio source_{Drive2, Dir2, File2, Text11};
    FileListTrio output_{Drive1, Dir1, File1, Text7};
    std::shared_ptr<const RasterData> data_;
};

}  // namespace tv
