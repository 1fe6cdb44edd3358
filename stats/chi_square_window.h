// ChiSquare "χ2乗検定": the Monte Carlo test of counts observed per figure
// against expected shares; the results go to a log list that can be saved.
#pragma once

#include "core/vector_data.h"
#include "platform/controls.h"
#include "platform/declare.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "platform/output_column.h"

namespace tv {

class ChiSquare : public Form {
public:
    ChiSquare();

    void Form_Load() override;

    void Command1_Click();  // read
    void Command2_Click();  // observed variable →
    void Command3_Click();  // ← (empties Text1)
    void Command7_Click();  // expected variable →
    void Command8_Click();  // ← (empties Text2)
    void Command4_Click();  // run
    void Command6_Click();  // save the log
    void Command9_Click();  // clear the log
    void Command5_Click();  // end

    TV_CONTROLS(Label, Label1, Label16, Label6, Label9, Label2)
    TV_FILE_SLOT(trio1_, Drive1, Dir1, File1, Text7)
    OutputColumn column_{&Label9, trio1_, &Label2};
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(Label, Label18)
    TV_CONTROLS(CheckBox, Check100)
    TV_CONTROLS(Label, Label10, Label3)
    TV_CONTROLS(ListBox, List1)
    TV_CONTROLS(Label, Label5)
    TV_CONTROLS(CommandButton, Command2, Command3)
    TV_CONTROLS(TextBox, Text1)
    TV_CONTROLS(Label, Label7)
    TV_CONTROLS(CommandButton, Command7, Command8)
    TV_CONTROLS(TextBox, Text2)
    TV_CONTROLS(Label, Label4, Label8)
    TV_CONTROLS(TextBox, Text3)
    TV_CONTROLS(CommandButton, Command4)
    TV_CONTROLS(Label, Label11)
    TV_CONTROLS(ListBox, List3)
    TV_CONTROLS(CommandButton, Command6)
    TV_CONTROLS(TextBox, Text4)
    TV_CONTROLS(CommandButton, Command9, Command5)

private:
    void layout();

    VectorData data_;
};

}  // namespace tv
