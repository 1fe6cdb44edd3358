// resample "再サンプリング": bootstrap, fixed-probability and split samples of
// the figures (or key groups) of one vector file, as count variables of a new
// file or as one file per repetition.
#pragma once

#include "core/vector_data.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"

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

    Label Label1, Label8, Label7, Label19;
    DriveListBox Drive2;
    DirListBox Dir2;
    FileListBox File2;
    TextBox Text11;
    CommandButton Command1;
    Label Label18;
    CheckBox Check100;
    Label Label3;
    ListBox List1;
    Label Label4, Label21;
    CommandButton Command2, Command3;
    TextBox Text2;
    Frame Frame1;
    OptionButton Option1, Option2, Option3;
    Frame Frame2;
    OptionButton Option4, Option5;
    Label Label13, Label15, Label17;
    TextBox Text1;
    Label Label12, Label14;
    TextBox Text3;
    CheckBox Check2, Check1;
    Label Label6, Label20, Label2;
    DriveListBox Drive1;
    DirListBox Dir1;
    FileListBox File1;
    TextBox Text7;
    CommandButton Command4;
    Label Label11, Label5;
    CommandButton Command5;

private:
    void layout();

    FileListTrio trio2_, trio1_;
    VectorData data_;
};

}  // namespace tv
