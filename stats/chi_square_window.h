// ChiSquare "χ2乗検定": the Monte Carlo test of counts observed per figure
// against expected shares; the results go to a log list that can be saved.
#pragma once

#include "core/vector_data.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"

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

    Label Label1, Label16, Label6, Label9, Label2;
    DriveListBox Drive1;
    DirListBox Dir1;
    FileListBox File1;
    TextBox Text7;
    CommandButton Command1;
    Label Label18;
    CheckBox Check100;
    Label Label10, Label3;
    ListBox List1;
    Label Label5;
    CommandButton Command2, Command3;
    TextBox Text1;
    Label Label7;
    CommandButton Command7, Command8;
    TextBox Text2;
    Label Label4;
    Label Label8;
    TextBox Text3;
    CommandButton Command4;
    Label Label11;
    ListBox List3;
    CommandButton Command6;
    TextBox Text4;
    CommandButton Command9;
    CommandButton Command5;

private:
    void layout();

    FileListTrio trio1_;
    VectorData data_;
};

}  // namespace tv
