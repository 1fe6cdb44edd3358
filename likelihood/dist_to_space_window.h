// DistToSpace "距離の尤度分布から地図を再構築": the second half of the distance
// likelihood method, from a table of distance likelihoods between samples
// to a vector file of their points and a likelihood map.
#pragma once

#include "platform/controls.h"
#include "platform/declare.h"
#include "platform/form.h"
#include "platform/output_column.h"

namespace tv {

class DistToSpace : public Form {
public:
    DistToSpace();
    void Form_Load() override;

    void Command1_Click();  // run
    void Command2_Click();  // save the result list
    void Command4_Click();  // end
    void Text3_LostFocus();
    void Text4_Change();

    TV_CONTROLS(Label, Label1, Label27, Label16, Label18, Label19, Label14)
    TV_FILE_SLOT(in_, Drive1, Dir1, File1, Text1)
    OutputColumn inColumn_{nullptr, in_, &Label8};
    TV_CONTROLS(Label, Label8, Label20, Label17, Label12, Label10, Label2)
    TV_CONTROLS(Label, Label4)
    TV_CONTROLS(TextBox, Text3)
    TV_CONTROLS(CheckBox, Check1)
    TV_CONTROLS(Label, Label3, Label24)
    TV_CONTROLS(TextBox, Text5)
    TV_CONTROLS(Label, Label13)
    TV_CONTROLS(TextBox, Text6)
    TV_CONTROLS(Label, Label21)
    TV_CONTROLS(TextBox, Text7)
    TV_CONTROLS(Label, Label5, Label9, Label7)
    TV_FILE_SLOT(out_, Drive2, Dir2, File2, Text4)
    TV_CONTROLS(Label, Label23, Label22)
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(Label, Label11, Label25)
    TV_CONTROLS(ListBox, List1)
    TV_CONTROLS(Label, Label6)
    TV_CONTROLS(TextBox, Text2)
    TV_CONTROLS(CommandButton, Command2, Command4)

private:
    OutputColumn outColumn_{&Label5, out_, &Label9};
};

}  // namespace tv
