// OccurenceToDistance "頻度をもとにした尤度による傾度解析": the first half of
// the distance likelihood method over a table of browsed and unbrowsed
// counts; at the end of every run it shows the second half, DistToSpace.
#pragma once

#include "platform/controls.h"
#include "platform/declare.h"
#include "platform/form.h"
#include "platform/output_column.h"

namespace tv {

class OccurenceToDistance : public Form {
public:
    OccurenceToDistance();
    void Form_Load() override;

    void Command1_Click();  // run
    void Command2_Click();  // save the result list
    void Command4_Click();  // end

    TV_CONTROLS(Label, Label1, Label24, Label16, Label18, Label19)
    TV_FILE_SLOT(in_, Drive1, Dir1, File1, Text1)
    OutputColumn column_{nullptr, in_, &Label8};
    TV_CONTROLS(Label, Label8, Label2, Label23, Label22, Label3, Label13, Label21)
    TV_CONTROLS(CheckBox, Check1)
    TV_CONTROLS(Label, Label20, Label4, Label5, Label9, Label7, Label10, Label12, Label15, Label14, Label17)
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(Label, Label11, Label6, Label25, Label26)
    TV_CONTROLS(ListBox, List1)
    TV_CONTROLS(TextBox, Text2)
    TV_CONTROLS(CommandButton, Command2, Command4)
};

}  // namespace tv
