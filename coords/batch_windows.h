// IdoPoint ("経緯度座標のpointを平面直角座標などに一括変換") and PubGrid
// ("地域メッシュを平面直角座標などに一括変換"): the batch converters. Both read
// a vector file or a plain table (VectorOrTableRead) and write a new vector
// file of the converted figures; the conversions are in coords/batch_convert.h.
#pragma once

#include "kit/coord_block.h"
#include "core/vector_data.h"
#include "platform/declare.h"
#include "platform/form.h"
#include "platform/output_column.h"

namespace tv {

class IdoPoint : public Form {
public:
    IdoPoint();
    void Form_Load() override;

    void Command1_Click();  // "変換実行"
    void Command2_Click();  // "読 込"
    void Command5_Click();  // "終了"

    const VectorData& data() const { return data_; }

    TV_CONTROLS(Label, Label4, Label1, Label2, Label3, Label18, Label5, Label6, Label7, Label8, Label9, Label10,
                Label12, Label13, Label14, Label15, Label16, Label19, Label20, Label11)
    TV_FILE_SLOT(in_, Drive1, Dir1, File1, Text7)
    TV_CONTROLS(CommandButton, Command2)
    TV_CONTROLS(CheckBox, Check100)
    TV_CONTROLS(ListBox, List1)
    TV_CONTROLS(CommandButton, Command4)
    TV_CONTROLS(TextBox, Text3)
    TV_CONTROLS(CommandButton, Command6)
    TV_CONTROLS(TextBox, Text4)
    TV_CONTROLS(CommandButton, Command7)
    TV_CONTROLS(TextBox, Text5)
    TV_CONTROLS(CommandButton, Command8)
    TV_CONTROLS(TextBox, Text6)
    TV_CONTROLS(CommandButton, Command9)
    TV_CONTROLS(TextBox, Text8)
    TV_CONTROLS(CommandButton, Command10)
    TV_CONTROLS(TextBox, Text9)
    CoordSystemBlock block{this};
    TV_FILE_SLOT(out_, Drive2, Dir2, File2, Text11)
    TV_CONTROLS(CommandButton, Command1, Command5)
    OutputColumn inColumn_{nullptr, in_, &Label3};
    OutputColumn outColumn_{nullptr, out_, &Label20};

private:
    void layout();
    VectorData data_;
    std::string readFrom_;  // the file data_ was read from
};

class PubGrid : public Form {
public:
    PubGrid();
    void Form_Load() override;

    void Command1_Click();  // "変換実行"
    void Command2_Click();  // "読 込"
    void Command4_Click();  // "メッシュ番号↓"
    void Command5_Click();  // "終了"
    void File1_Click();

    const VectorData& data() const { return data_; }

    TV_CONTROLS(Label, Label1, Label6, Label3, Label4, Label2, Label18, Label19, Label9, Label10, Label22, Label12,
                Label13, Label8, Label7, Label11)
    TV_CONTROLS(Frame, Frame1)
    TV_FILE_SLOT(in_, Drive1, Dir1, File1, Text7)
    TV_CONTROLS(CommandButton, Command2)
    TV_CONTROLS(CheckBox, Check100)
    TV_CONTROLS(ListBox, List1)
    TV_CONTROLS(CommandButton, Command4)
    TV_CONTROLS(TextBox, Text3)
    CoordSystemBlock block{this};
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2)
    TV_FILE_SLOT(out_, Drive2, Dir2, File2, Text11)
    TV_CONTROLS(CommandButton, Command1, Command5)
    OutputColumn inColumn_{nullptr, in_, &Label2};
    OutputColumn outColumn_{nullptr, out_, &Label7};

private:
    void layout();
    VectorData data_;
    std::string readFrom_;  // the file data_ was read from
};

}  // namespace tv
