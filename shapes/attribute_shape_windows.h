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
#include "platform/input_column.h"
#include "platform/output_column.h"

namespace tv {

// "属性変数から円を作成".
class Val2Circle : public Form {
public:
    Val2Circle();
    void Form_Load() override;
    void Command1_Click();  // read
    void Command4_Click();  // run

    TV_CONTROLS(Frame, Frame1)
    // Label1 title; Label2 help; Label3 source frame text; Label5 step 1; Label7 step 2; Label8 group of the
    // three boxes; Label15 output frame text.
    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10, Label11,
                Label12, Label15, Label16, Label18)
    TV_FILE_SLOT(source_, Drive2, Dir2, File2, Text11)
    TV_FILE_SLOT(output_, Drive1, Dir1, File1, Text7)
    TV_CONTROLS(CommandButton, Command1, Command2, Command3, Command4, Command5, Command6, Command7, Command8, Command9)
    TV_CONTROLS(CheckBox, Check100)
    TV_CONTROLS(ListBox, List1)
    TV_CONTROLS(TextBox, Text1, Text2, Text3)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2)
    TV_CONTROLS_IN(Frame1, TextBox, Text4, Text5)
    TV_CONTROLS_IN(Frame1, Label, Label13, Label14)
    InputColumn input_{&Label3, source_, &Label4, Command1, Check100, Label18};
    OutputColumn outColumn_{nullptr, output_, nullptr};

private:
    void layout();
    std::shared_ptr<const VectorData> data_;
};

// "属性変数からpointを作成".
class Val2Point : public Form {
public:
    Val2Point();
    void Form_Load() override;
    void Command1_Click();  // read
    void Command4_Click();  // run

    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label11, Label18)
    TV_FILE_SLOT(source_, Drive2, Dir2, File2, Text11)
    TV_FILE_SLOT(output_, Drive1, Dir1, File1, Text7)
    TV_CONTROLS(CommandButton, Command1, Command2, Command3, Command4, Command5, Command6, Command7)
    TV_CONTROLS(CheckBox, Check100)
    TV_CONTROLS(ListBox, List1)
    TV_CONTROLS(TextBox, Text1, Text2)
    InputColumn input_{nullptr, source_, &Label3, Command1, Check100, Label18};
    OutputColumn outColumn_{nullptr, output_, nullptr};

private:
    void layout();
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

    // Label3 input; Label9 output.
    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label11, Label18)
    TV_FILE_SLOT(source_, Drive1, Dir1, File1, Text7)
    TV_FILE_SLOT(output_, Drive2, Dir2, File2, Text11)
    TV_CONTROLS(CommandButton, Command1, Command2, Command3, Command4, Command5, Command6, Command7, Command8, Command9,
                Command10, Command11, Command12, Command13)
    TV_CONTROLS(CheckBox, Check1, Check100)
    TV_CONTROLS(ListBox, List1)
    TV_CONTROLS(OptionButton, Option1, Option2)
    TV_CONTROLS(TextBox, Text3, Text4, Text5, Text6, Text8)
    InputColumn input_{&Label3, source_, nullptr, Command2, Check100, Label18};
    OutputColumn outColumn_{nullptr, output_, nullptr};

private:
    void layout();
    // The read: the read button's empties the run's label; the re-read that
    // ends a run (Check1) keeps the run's done caption.
    void readFile(bool afterRun);
    std::shared_ptr<VectorData> data_;
    // The file data_ was read from: an output of that name chains runs on it.
    std::string readPath_;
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

    TV_CONTROLS(Frame, Frame1)
    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10, Label11,
                Label18)
    TV_FILE_SLOT(source_, Drive2, Dir2, File2, Text11)
    TV_FILE_SLOT(output_, Drive1, Dir1, File1, Text7)
    TV_CONTROLS(CommandButton, Command1, Command2, Command3, Command4, Command5)
    TV_CONTROLS(CheckBox, Check100)
    TV_CONTROLS(ListBox, List1, List2)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2)
    InputColumn input_{&Label3, source_, &Label4, Command1, Check100, Label18};
    OutputColumn outColumn_{nullptr, output_, nullptr};

private:
    void layout();
    std::shared_ptr<const RasterData> data_;
};

}  // namespace tv
