// assignment "自動配属": places individuals (the chosen attribute variables)
// on places (the figures) under each place's least and greatest number of
// individuals, by a combination search or by sequential placement; the
// report goes to a log list that can be saved. No file is written.
#pragma once

#include <memory>

#include "core/vector_data.h"
#include "invasion/assignment_run.h"
#include "platform/controls.h"
#include "platform/declare.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "platform/output_column.h"

namespace tv {

class assignment : public Form {
public:
    assignment();

    void Form_Load() override;

    void Command1_Click();   // read the data file (and the weight file)
    void Command2_Click();   // individual →
    void Command3_Click();   // ← individual
    void Command7_Click();   // upper-bound variable →
    void Command8_Click();   // ← upper-bound variable
    void Command9_Click();   // lower-bound variable →
    void Command10_Click();  // ← lower-bound variable
    void Command4_Click();   // run
    void Command6_Click();   // save the log
    void Command5_Click();   // end

    TV_CONTROLS(Label, Label1, Label16)
    TV_CONTROLS(Label, Label9, Label6)
    TV_FILE_SLOT(data_in_, Drive1, Dir1, File1, Text7)
    OutputColumn dataColumn_{&Label6, data_in_, &Label2};
    TV_CONTROLS(Label, Label2)
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(Label, Label18, Label10, Label3)
    TV_CONTROLS(ListBox, List1)
    TV_CONTROLS(CommandButton, Command2, Command3)
    TV_CONTROLS(Label, Label4)
    TV_CONTROLS(ListBox, List2)
    TV_CONTROLS(Label, Label5)
    TV_CONTROLS(CommandButton, Command7)
    TV_CONTROLS(TextBox, Text1)
    TV_CONTROLS(CommandButton, Command8)
    TV_CONTROLS(Label, Label7)
    TV_CONTROLS(CommandButton, Command9)
    TV_CONTROLS(TextBox, Text2)
    TV_CONTROLS(CommandButton, Command10)
    TV_CONTROLS(CheckBox, Check1)
    TV_CONTROLS(Label, Label8)
    TV_FILE_SLOT(weight_in_, Drive2, Dir2, File2, Text4)
    OutputColumn weightColumn_{&Label8, weight_in_, &Label12};
    TV_CONTROLS(Label, Label12, Label13, Label14)
    TV_CONTROLS(TextBox, Text5)
    TV_CONTROLS(Label, Label15)
    TV_CONTROLS(CheckBox, Check100, Check2)
    TV_CONTROLS(TextBox, Text3)
    TV_CONTROLS(CommandButton, Command6)
    TV_CONTROLS(ListBox, List3)
    TV_CONTROLS(Frame, Frame1)
    TV_CONTROLS_IN(Frame1, OptionButton, Option2)
    TV_CONTROLS_IN(Frame1, TextBox, Text10)
    TV_CONTROLS_IN(Frame1, Label, Label19)
    TV_CONTROLS_IN(Frame1, OptionButton, Option5)
    TV_CONTROLS_IN(Frame1, TextBox, Text11)
    TV_CONTROLS_IN(Frame1, OptionButton, Option3)
    TV_CONTROLS_IN(Frame1, TextBox, Text6)
    TV_CONTROLS_IN(Frame1, OptionButton, Option4)
    TV_CONTROLS_IN(Frame1, TextBox, Text8)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1)
    TV_CONTROLS(Frame, Frame2)
    TV_CONTROLS_IN(Frame2, OptionButton, Option6)
    TV_CONTROLS_IN(Frame2, Label, Label17)
    TV_CONTROLS_IN(Frame2, TextBox, Text9)
    TV_CONTROLS_IN(Frame2, OptionButton, Option7)
    TV_CONTROLS_IN(Frame2, CheckBox, Check3, Check4)
    TV_CONTROLS(CommandButton, Command4)
    TV_CONTROLS(Label, Label11)
    TV_CONTROLS(CommandButton, Command5)

private:
    void layout();
    // The run's settings, read from the controls once.
    AssignmentRequest request() const;

    // The data sets of the last read; a run keeps its own references.
    std::shared_ptr<const VectorData> data_;
    std::shared_ptr<const VectorData> weights_;
};

}  // namespace tv
