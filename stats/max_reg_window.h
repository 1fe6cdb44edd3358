// MaxReg "最大値回帰": maximum- (or minimum-) value regression of one
// dependent variable of a vector file on combinations of listed independent
// variables, over the figures that pass an attribute condition.
#pragma once

#include "attributes/attribute_condition.h"
#include "core/vector_data.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"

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

    Label Label1, Label2, Label3, Label5, Label6;
    DriveListBox Drive1;
    DirListBox Dir1;
    FileListBox File1;
    TextBox Text7;
    CommandButton Command2;
    Label Label18;
    CheckBox Check100;
    Label Label7;
    ListBox List1;
    CommandButton Command1;
    TextBox Text1;
    CommandButton Command3;
    ListBox List2;
    CommandButton Command7;
    CommandButton Command11;
    Label Label8;
    TextBox Text4;
    Label Label17, Label19, Label20;
    Label Label9, Label10;
    AttributeConditionBlock condition;
    Frame Frame1;
    OptionButton Option1, Option2;
    Label Label12, Label13, Label14;
    TextBox Text2, Text3, Text9;
    CommandButton Command4;
    Label Label11, Label4;
    ListBox List3;
    TextBox Text8;
    CommandButton Command6, Command8, Command5;

private:
    void layout();

    FileListTrio trio1_;
    VectorData data_;
};

}  // namespace tv
