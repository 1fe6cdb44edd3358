// MaxReg "最大値回帰": maximum- (or minimum-) value regression of one
// dependent variable of a vector file on combinations of listed independent
// variables, over the figures that pass an attribute condition.
#pragma once

#include "kit/attribute_condition_block.h"
#include "core/vector_data.h"
#include "platform/controls.h"
#include "platform/declare.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "platform/output_column.h"

namespace tv {

class MaxReg : public Form {
public:
    MaxReg();

    void Form_Load() override;

    void Command2_Click();   // read
    void Command1_Click();   // dependent →
    void Command3_Click();   // independent →
    void Command7_Click();   // remove an independent
    void Command11_Click();  // condition variable and its summary
    void Command4_Click();   // run
    void Command6_Click();   // save the log
    void Command8_Click();   // clear the log
    void Command5_Click();   // end

    TV_CONTROLS(Label, Label1, Label2, Label3, Label5, Label6)
    TV_FILE_SLOT(trio1_, Drive1, Dir1, File1, Text7)
    OutputColumn column_{&Label3, trio1_, &Label5};
    TV_CONTROLS(CommandButton, Command2)
    TV_CONTROLS(Label, Label18)
    TV_CONTROLS(CheckBox, Check100)
    TV_CONTROLS(Label, Label7)
    TV_CONTROLS(ListBox, List1)
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(TextBox, Text1)
    TV_CONTROLS(CommandButton, Command3)
    TV_CONTROLS(ListBox, List2)
    TV_CONTROLS(CommandButton, Command7, Command11)
    TV_CONTROLS(Label, Label8)
    TV_CONTROLS(TextBox, Text4)
    TV_CONTROLS(Label, Label17, Label19, Label20, Label9, Label10)
    AttributeConditionBlock condition{this, AttributeConditionBlock::Names{}};
    TV_CONTROLS(Frame, Frame1)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2)
    TV_CONTROLS(Label, Label12, Label13, Label14)
    TV_CONTROLS(TextBox, Text2, Text3, Text9)
    TV_CONTROLS(CommandButton, Command4)
    TV_CONTROLS(Label, Label11, Label4)
    TV_CONTROLS(ListBox, List3)
    TV_CONTROLS(TextBox, Text8)
    TV_CONTROLS(CommandButton, Command6, Command8, Command5)

private:
    void layout();

    VectorData data_;
};

}  // namespace tv
