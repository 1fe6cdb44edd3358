// Similarity "類似度": the Jaccard similarity matrix between the figures of a
// vector file over chosen species variables, into a log list that can be
// saved, and optionally appended to the file as one variable per figure.
#pragma once

#include <memory>

#include "core/vector_data.h"
#include "platform/controls.h"
#include "platform/declare.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "platform/output_column.h"

namespace tv {

class Similarity : public Form {
public:
    Similarity();

    void Form_Load() override;

    void Command1_Click();  // read
    void Command2_Click();  // →
    void Command3_Click();  // ←
    void Command7_Click();  // 全変数→
    void Command8_Click();  // ←全変数
    void Command9_Click();  // テスト回数の変数→
    void Command4_Click();  // run
    void Command6_Click();  // save the log
    void Command5_Click();  // end

    TV_CONTROLS(Label, Label1, Label16, Label6, Label9, Label2)
    TV_FILE_SLOT(trio1_, Drive1, Dir1, File1, Text7)
    OutputColumn column_{&Label9, trio1_, &Label2};
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(Label, Label18)
    TV_CONTROLS(CheckBox, Check100)
    TV_CONTROLS(Label, Label10, Label3)
    TV_CONTROLS(ListBox, List1)
    TV_CONTROLS(CommandButton, Command2, Command3, Command7, Command8)
    TV_CONTROLS(Label, Label4)
    TV_CONTROLS(ListBox, List2)
    TV_CONTROLS(Frame, Frame1)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2, Option3)
    TV_CONTROLS(CommandButton, Command9)
    TV_CONTROLS(TextBox, Text1)
    TV_CONTROLS(CheckBox, Check3, Check2, Check1)
    TV_CONTROLS(CommandButton, Command4)
    TV_CONTROLS(Label, Label11)
    TV_CONTROLS(ListBox, List3)
    TV_CONTROLS(TextBox, Text3)
    TV_CONTROLS(CommandButton, Command6, Command5)

private:
    void layout();

    // The data set read (extended by each appending run) and the file it
    // was read from.
    std::shared_ptr<const VectorData> data_;
    std::string readPath_;
};

}  // namespace tv
