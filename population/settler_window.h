// Settler "遺伝子頻度から初期導入個体数を求める": the number of founders of a
// population estimated from the allele counts of its source and its own
// (population/founder_estimate.h); the run's report goes into a list that
// can be saved.
#pragma once

#include "platform/controls.h"
#include "platform/declare.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "platform/output_column.h"

namespace tv {

class Settler : public Form {
public:
    Settler();

    void Form_Load() override;

    void Command1_Click();  // run
    void Command2_Click();  // save the list
    void Command4_Click();  // end

    TV_CONTROLS(Label, Label1, Label2, Label3, Label4)
    TV_FILE_SLOT(in_, Drive1, Dir1, File1, Text1)
    OutputColumn column_{&Label4, in_, &Label5};
    TV_CONTROLS(Label, Label5, Label6, Label7, Label8, Label9)
    TV_CONTROLS(Label, Label12)
    TV_CONTROLS(TextBox, Text3)
    TV_CONTROLS(Label, Label13, Label14)
    TV_CONTROLS(TextBox, Text4)
    TV_CONTROLS(Label, Label15)
    TV_CONTROLS(TextBox, Text5)
    TV_CONTROLS(Label, Label16)
    TV_CONTROLS(TextBox, Text6)
    TV_CONTROLS(Label, Label17)
    TV_CONTROLS(CheckBox, Check2)
    TV_CONTROLS(Label, Label18)
    TV_CONTROLS(Frame, Frame1)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2)
    TV_CONTROLS(Label, Label19)
    TV_CONTROLS(TextBox, Text7)
    TV_CONTROLS(CheckBox, Check3)
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(Label, Label10, Label11)
    TV_CONTROLS(ListBox, List1)
    TV_CONTROLS(TextBox, Text2)
    TV_CONTROLS(CommandButton, Command2, Command4)

private:
    void layout();
};

}  // namespace tv
