// resample "再サンプリング": bootstrap, fixed-probability and split samples of
// the figures (or key groups) of one vector file, as count variables of a new
// file or as one file per repetition.
#pragma once

#include "core/vector_data.h"
#include "platform/controls.h"
#include "platform/declare.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "platform/output_column.h"

namespace tv {

class resample : public Form {
public:
    resample();

    void Form_Load() override;

    void Command1_Click();  // read
    void Command2_Click();  // key variable →
    void Command3_Click();  // ←
    void Command4_Click();  // run
    void Command5_Click();  // end

    TV_CONTROLS(Label, Label1, Label8, Label7, Label19)
    TV_FILE_SLOT(trio2_, Drive2, Dir2, File2, Text11)
    OutputColumn inColumn_{&Label8, trio2_, &Label7};
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(Label, Label18)
    TV_CONTROLS(CheckBox, Check100)
    TV_CONTROLS(Label, Label3)
    TV_CONTROLS(ListBox, List1)
    TV_CONTROLS(Label, Label4, Label21)
    TV_CONTROLS(CommandButton, Command2, Command3)
    TV_CONTROLS(TextBox, Text2)
    TV_CONTROLS(Frame, Frame1)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2, Option3)
    TV_CONTROLS(Frame, Frame2)
    TV_CONTROLS_IN(Frame2, OptionButton, Option4, Option5)
    TV_CONTROLS(Label, Label13, Label15, Label17)
    TV_CONTROLS(TextBox, Text1)
    TV_CONTROLS(Label, Label12, Label14)
    TV_CONTROLS(TextBox, Text3)
    TV_CONTROLS(CheckBox, Check2, Check1)
    TV_CONTROLS(Label, Label6, Label20, Label2)
    TV_FILE_SLOT(trio1_, Drive1, Dir1, File1, Text7)
    TV_CONTROLS(CommandButton, Command4)
    TV_CONTROLS(Label, Label11, Label5)
    TV_CONTROLS(CommandButton, Command5)
    TV_CONTROLS(Label, Label16)

private:
    void layout();

    OutputColumn outColumn_{&Label6, trio1_, &Label2};
    VectorData data_;
};

}  // namespace tv
