// LikeliDist "出現確率の尤度分布": the likelihood distribution of each
// figure's occurrence probability, added to its vector file as the mass above
// an expected probability and the masses of equal intervals.
#pragma once

#include <memory>

#include "core/vector_data.h"
#include "platform/controls.h"
#include "platform/declare.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "platform/output_column.h"

namespace tv {

class LikeliDist : public Form {
public:
    LikeliDist();

    void Form_Load() override;

    void Command1_Click();   // read
    void Command2_Click();   // trials →
    void Command3_Click();   // ←
    void Command7_Click();   // occurrences →
    void Command8_Click();   // ←
    void Command10_Click();  // expected probability →
    void Command11_Click();  // ←
    void Command12_Click();  // new variable name →
    void Check3_Click();     // one trial per figure
    void Command4_Click();   // run
    void Command5_Click();   // end

    TV_CONTROLS(Label, Label1, Label4, Label6, Label9, Label2)
    TV_FILE_SLOT(trio1_, Drive1, Dir1, File1, Text7)
    OutputColumn column_{&Label9, trio1_, &Label2};
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(Label, Label18)
    TV_CONTROLS(CheckBox, Check100)
    TV_CONTROLS(Label, Label10, Label3)
    TV_CONTROLS(ListBox, List1)
    TV_CONTROLS(Label, Label5)
    TV_CONTROLS(CheckBox, Check3)
    TV_CONTROLS(CommandButton, Command2)
    TV_CONTROLS(TextBox, Text1)
    TV_CONTROLS(CommandButton, Command3)
    TV_CONTROLS(Label, Label7)
    TV_CONTROLS(CommandButton, Command7)
    TV_CONTROLS(TextBox, Text2)
    TV_CONTROLS(CommandButton, Command8)
    TV_CONTROLS(Label, Label8)
    TV_CONTROLS(CommandButton, Command10)
    TV_CONTROLS(TextBox, Text3)
    TV_CONTROLS(CommandButton, Command11)
    TV_CONTROLS(CheckBox, Check1)
    TV_CONTROLS(Label, Label12)
    TV_CONTROLS(CommandButton, Command12)
    TV_CONTROLS(TextBox, Text5)
    TV_CONTROLS(CheckBox, Check2)
    TV_CONTROLS(Label, Label13)
    TV_CONTROLS(TextBox, Text6)
    TV_CONTROLS(CommandButton, Command4)
    TV_CONTROLS(Label, Label11)
    TV_CONTROLS(CommandButton, Command5)

private:
    void layout();

    // The data set as read and the file it was read from; a run extends a
    // copy of it.
    std::shared_ptr<const VectorData> data_;
    std::string readPath_;
};

}  // namespace tv
