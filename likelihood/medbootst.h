// medbootst "ブートストラップ検定": the bootstrap test of a percentile between
// two unpaired groups of pasted numbers, line by line, into a log list.
#pragma once

#include "platform/controls.h"
#include "platform/declare.h"
#include "platform/form.h"

namespace tv {

class medbootst : public Form {
public:
    medbootst();

    void Form_Load() override;

    void Command1_Click();  // run
    void Command2_Click();  // save the log
    void Command3_Click();  // end

    TV_CONTROLS(Label, Label11, Label9, Label1, Label2)
    TV_CONTROLS(TextBox, Text1)
    TV_CONTROLS(Label, Label3)
    TV_CONTROLS(TextBox, Text2)
    TV_CONTROLS(Label, Label4)
    TV_CONTROLS(TextBox, Text4)
    TV_CONTROLS(Label, Label7)
    TV_CONTROLS(TextBox, Text5)
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(Label, Label5, Label6)
    TV_CONTROLS(ListBox, List1)
    TV_CONTROLS(TextBox, Text3)
    TV_CONTROLS(CommandButton, Command2, Command3)

private:
    void layout();
};

}  // namespace tv
