// ra "自動分類": divisive classification of the figures of one vector file
// along principal axes, level by level; the subgroup digits of every level and
// optional colour variables are appended to the file.
#pragma once

#include "core/vector_data.h"
#include "platform/controls.h"
#include "platform/declare.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "platform/output_column.h"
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

    TV_CONTROLS(Label, Label1, Label16, Label6, Label9, Label2)
    TV_FILE_SLOT(trio1_, Drive1, Dir1, File1, Text7)
    OutputColumn column_{&Label9, trio1_, &Label2};
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(Label, Label18)
    TV_CONTROLS(CheckBox, Check100)
    TV_CONTROLS(Label, Label10, Label3, Label4)
    TV_CONTROLS(ListBox, List1)
    TV_CONTROLS(CommandButton, Command2, Command3)
    TV_CONTROLS(ListBox, List2)
    TV_CONTROLS(Label, Label5, Label8)
    TV_CONTROLS(TextBox, Text1, Text2)
    TV_CONTROLS(Frame, Frame1)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2, Option3, Option4)
    TV_CONTROLS(Frame, Frame2)
    TV_CONTROLS_IN(Frame2, OptionButton, Option5, Option6, Option7)
    TV_CONTROLS(CheckBox, Check3, Check2, Check1)
    TV_CONTROLS(CommandButton, Command4)
    TV_CONTROLS(Label, Label11)
    TV_CONTROLS(ListBox, List3)
    TV_CONTROLS(TextBox, Text3)
    TV_CONTROLS(CommandButton, Command6, Command5)

private:
    void layout();
    ClassificationSettings settings() const;

    VectorData data_;
    bool read_ = false;
    std::string readPath_;  // the file data_ was read from
};

}  // namespace tv
