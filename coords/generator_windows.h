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
#include "platform/output_column.h"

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

    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10, Label11,
                Label12, Label13, Label14, Label15, Label18)
    TV_FILE_SLOT(output_, Drive1, Dir1, File1, Text7)
    OutputColumn outColumn_{nullptr, output_, &Label12};
    TV_CONTROLS(TextBox, Text1, Text2, Text3, Text4, Text5, Text8, Text10, Text19, Text20, Text21)
    TV_CONTROLS(CommandButton, Command1, Command2)
    GeneratedValue Value{this, 120, 3000};

private:
    void recompute(TextBox& from, TextBox& to, TextBox& count, TextBox& width);
    void countFromWidth(TextBox& from, TextBox& to, TextBox& width, TextBox& count);
    bool points_;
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

    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10, Label11,
                Label12, Label13, Label14, Label15, Label18, Label19, Label20)
    TV_FILE_SLOT(output_, Drive1, Dir1, File1, Text7)
    OutputColumn outColumn_{nullptr, output_, &Label11};
    TV_CONTROLS(TextBox, Text1, Text2, Text3, Text4, Text5, Text6, Text8, Text9, Text10)
    TV_CONTROLS(CommandButton, Command1, Command2)

private:
    void gridSize(TextBox& from, TextBox& to, TextBox& count, Label& out, const std::string& head);
};

// "円形のpolygonデータの生成".
class NewCircle : public Form {
public:
    NewCircle();
    void Form_Load() override;
    void Command1_Click();
    void Text4_LostFocus();
    void Text5_LostFocus();

    TV_CONTROLS(Frame, Frame1)
    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label12, Label13,
                Label14, Label15, Label16, Label17, Label18, Label19)
    TV_FILE_SLOT(output_, Drive1, Dir1, File1, Text7)
    OutputColumn outColumn_{nullptr, output_, &Label13};
    TV_CONTROLS(TextBox, Text1, Text2, Text3, Text6, Text8, Text9, Text10)
    TV_CONTROLS(CheckBox, Check1)
    TV_CONTROLS(CommandButton, Command1, Command2)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2)
    TV_CONTROLS_IN(Frame1, TextBox, Text4, Text5)
    TV_CONTROLS_IN(Frame1, Label, Label10, Label11)

private:
    // The division from the angle or the side; false (nothing changed) when
    // it stops; message set when a box holds no number and, with explain,
    // when the division cannot be made (why not).
    bool divide(bool byAngle, CircleDivision& d, std::string& message, bool explain = false);
    void show(const CircleDivision& d);
    // Divides by the angle or the chord box and shows it; leaves the window
    // as it is, without a message, when that cannot be done (the run says why).
    void redivide(bool byAngle);
};

// "ランダムpointデータの生成".
class RandPoint : public Form {
public:
    RandPoint();
    void Form_Load() override;
    void Command1_Click();

    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label12, Label13,
                Label14, Label15, Label18)
    TV_FILE_SLOT(output_, Drive1, Dir1, File1, Text7)
    OutputColumn outColumn_{nullptr, output_, &Label12};
    TV_CONTROLS(TextBox, Text1, Text2, Text3, Text4, Text5, Text8, Text10)
    TV_CONTROLS(CommandButton, Command1, Command2)
    GeneratedValue Value{this, 120, 3000};

private:
    ValueDrawer drawer_;
};

}  // namespace tv
