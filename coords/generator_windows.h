// The generator windows: Form6 (raster), Form7 (point grid), Form8 (grid
// polygons), NewCircle and RandPoint. Their runs are in coords/generators.h.
#pragma once

#include <cstdint>
#include <string>

#include "coords/generated_value.h"
#include "coords/generators.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"

namespace tv {

// Form6 and Form7: the same window for cells and for lattice points.
class GridGenerator : public Form {
public:
    GridGenerator(const std::string& cls, bool points);
    void Form_Load() override;
    void Command1_Click();  // run
    void RecomputeX();      // Text1, Text2, Text3 lost focus
    void RecomputeY();      // Text4, Text5, Text19 lost focus
    void Text20_LostFocus();
    void Text21_LostFocus();

    Label Label1{this, "Label1"};
    Label Label2{this, "Label2"};
    Label Label3{this, "Label3"};
    Label Label4{this, "Label4"};
    Label Label5{this, "Label5"};
    Label Label6{this, "Label6"};
    TextBox Text1{this, "Text1"};
    TextBox Text2{this, "Text2"};
    TextBox Text3{this, "Text3"};
    TextBox Text20{this, "Text20"};
    Label Label7{this, "Label7"};
    Label Label8{this, "Label8"};
    Label Label9{this, "Label9"};
    Label Label10{this, "Label10"};
    Label Label11{this, "Label11"};
    TextBox Text4{this, "Text4"};
    TextBox Text5{this, "Text5"};
    TextBox Text19{this, "Text19"};
    TextBox Text21{this, "Text21"};
    DriveListBox Drive1{this, "Drive1"};
    DirListBox Dir1{this, "Dir1"};
    FileListBox File1{this, "File1"};
    Label Label12{this, "Label12"};
    TextBox Text7{this, "Text7"};
    Label Label13{this, "Label13"};
    Label Label14{this, "Label14"};
    TextBox Text8{this, "Text8"};
    Label Label15{this, "Label15"};
    TextBox Text10{this, "Text10"};
    GeneratedValue Value{this, 120, 3000};
    CommandButton Command1{this, "Command1"};
    Label Label18{this, "Label18"};
    CommandButton Command2{this, "Command2"};

private:
    void recompute(TextBox& from, TextBox& to, TextBox& count, TextBox& width);
    void countFromWidth(TextBox& from, TextBox& to, TextBox& width, TextBox& count);
    bool points_;
    FileListTrio output_{Drive1, Dir1, File1, Text7};
    ValueDrawer drawer_;
};

// "ラスタ・データの生成".
class Form6 : public GridGenerator {
public:
    Form6() : GridGenerator("Form6", false) {}
};

// "格子点データの生成".
class Form7 : public GridGenerator {
public:
    Form7() : GridGenerator("Form7", true) {}
};

// "格子polygonデータの生成".
class Form8 : public Form {
public:
    Form8();
    void Form_Load() override;
    void Command1_Click();
    void GridSizeX();
    void GridSizeY();

    Label Label1{this, "Label1"};
    Label Label2{this, "Label2"};
    Label Label3{this, "Label3"};
    Label Label4{this, "Label4"};
    Label Label5{this, "Label5"};
    Label Label6{this, "Label6"};
    TextBox Text1{this, "Text1"};
    TextBox Text2{this, "Text2"};
    TextBox Text3{this, "Text3"};
    Label Label19{this, "Label19"};
    Label Label7{this, "Label7"};
    Label Label8{this, "Label8"};
    Label Label9{this, "Label9"};
    Label Label10{this, "Label10"};
    TextBox Text4{this, "Text4"};
    TextBox Text5{this, "Text5"};
    TextBox Text6{this, "Text6"};
    Label Label20{this, "Label20"};
    DriveListBox Drive1{this, "Drive1"};
    DirListBox Dir1{this, "Dir1"};
    FileListBox File1{this, "File1"};
    Label Label11{this, "Label11"};
    TextBox Text7{this, "Text7"};
    Label Label12{this, "Label12"};
    Label Label13{this, "Label13"};
    TextBox Text8{this, "Text8"};
    Label Label14{this, "Label14"};
    TextBox Text9{this, "Text9"};
    Label Label15{this, "Label15"};
    TextBox Text10{this, "Text10"};
    CommandButton Command1{this, "Command1"};
    Label Label18{this, "Label18"};
    CommandButton Command2{this, "Command2"};

private:
    void gridSize(TextBox& from, TextBox& to, TextBox& count, Label& out, const std::string& head);
    FileListTrio output_{Drive1, Dir1, File1, Text7};
};

// "円形のpolygonデータの生成".
class NewCircle : public Form {
public:
    NewCircle();
    void Form_Load() override;
    void Command1_Click();
    void Text4_LostFocus();
    void Text5_LostFocus();

    Label Label1{this, "Label1"};
    Label Label2{this, "Label2"};
    Label Label3{this, "Label3"};
    Label Label4{this, "Label4"};
    TextBox Text1{this, "Text1"};
    Label Label5{this, "Label5"};
    Label Label6{this, "Label6"};
    TextBox Text2{this, "Text2"};
    Label Label7{this, "Label7"};
    Label Label8{this, "Label8"};
    TextBox Text3{this, "Text3"};
    Label Label9{this, "Label9"};
    Frame Frame1{this, "Frame1"};
    OptionButton Option1{this, "Option1", &Frame1};
    TextBox Text4{this, "Text4", &Frame1};
    Label Label10{this, "Label10", &Frame1};
    OptionButton Option2{this, "Option2", &Frame1};
    TextBox Text5{this, "Text5", &Frame1};
    Label Label11{this, "Label11", &Frame1};
    Label Label19{this, "Label19"};
    CheckBox Check1{this, "Check1"};
    Label Label12{this, "Label12"};
    TextBox Text6{this, "Text6"};
    DriveListBox Drive1{this, "Drive1"};
    DirListBox Dir1{this, "Dir1"};
    FileListBox File1{this, "File1"};
    Label Label13{this, "Label13"};
    TextBox Text7{this, "Text7"};
    Label Label14{this, "Label14"};
    Label Label15{this, "Label15"};
    TextBox Text8{this, "Text8"};
    Label Label16{this, "Label16"};
    TextBox Text9{this, "Text9"};
    Label Label17{this, "Label17"};
    TextBox Text10{this, "Text10"};
    CommandButton Command1{this, "Command1"};
    Label Label18{this, "Label18"};
    CommandButton Command2{this, "Command2"};

private:
    // The division from the angle or the side; false (nothing changed) when
    // it stops; message set when a box holds no number.
    bool divide(bool byAngle, CircleDivision& d, std::string& message);
    void show(const CircleDivision& d);
    FileListTrio output_{Drive1, Dir1, File1, Text7};
};

// "ランダムpointデータの生成".
class RandPoint : public Form {
public:
    RandPoint();
    void Form_Load() override;
    void Command1_Click();

    Label Label1{this, "Label1"};
    Label Label2{this, "Label2"};
    Label Label3{this, "Label3"};
    Label Label4{this, "Label4"};
    Label Label5{this, "Label5"};
    Label Label6{this, "Label6"};
    TextBox Text1{this, "Text1"};
    TextBox Text2{this, "Text2"};
    TextBox Text3{this, "Text3"};
    Label Label7{this, "Label7"};
    Label Label8{this, "Label8"};
    Label Label9{this, "Label9"};
    TextBox Text4{this, "Text4"};
    TextBox Text5{this, "Text5"};
    DriveListBox Drive1{this, "Drive1"};
    DirListBox Dir1{this, "Dir1"};
    FileListBox File1{this, "File1"};
    Label Label12{this, "Label12"};
    TextBox Text7{this, "Text7"};
    Label Label13{this, "Label13"};
    Label Label14{this, "Label14"};
    TextBox Text8{this, "Text8"};
    Label Label15{this, "Label15"};
    TextBox Text10{this, "Text10"};
    GeneratedValue Value{this, 120, 3000};
    CommandButton Command1{this, "Command1"};
    Label Label18{this, "Label18"};
    CommandButton Command2{this, "Command2"};

private:
    FileListTrio output_{Drive1, Dir1, File1, Text7};
    ValueDrawer drawer_;
};

}  // namespace tv
