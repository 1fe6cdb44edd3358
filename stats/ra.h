// ra "自動分類": divisive classification of the figures of one vector file
// along principal axes, level by level; the subgroup digits of every level and
// optional colour variables are appended to the file.
#pragma once

#include "core/vector_data.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "stats/classification.h"

namespace tv {

class ra : public Form {
public:
    ra();

    void Form_Load() override;

    void Command1_Click();  // read
    void Command2_Click();  // →
    void Command3_Click();  // ←
    void Command4_Click();  // run
    void Command5_Click();  // end
    void Command6_Click();  // save the log

    const VectorData& data() const { return data_; }

    Label Label1, Label16, Label6, Label9, Label2;
    DriveListBox Drive1;
    DirListBox Dir1;
    FileListBox File1;
    TextBox Text7;
    CommandButton Command1;
    Label Label18;
    CheckBox Check100;
    Label Label10, Label3, Label4;
    ListBox List1;
    CommandButton Command2, Command3;
    ListBox List2;
    Label Label5, Label8;
    TextBox Text1, Text2;
    Frame Frame1;
    OptionButton Option1, Option2, Option3, Option4;
    Frame Frame2;
    OptionButton Option5, Option6, Option7;
    CheckBox Check3, Check2, Check1;
    CommandButton Command4;
    Label Label11;
    ListBox List3;
    TextBox Text3;
    CommandButton Command6;
    CommandButton Command5;

private:
    void layout();
    ClassificationSettings settings() const;

    FileListTrio trio1_;
    VectorData data_;
    bool read_ = false;
};

}  // namespace tv
