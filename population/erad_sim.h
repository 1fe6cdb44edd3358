// EradSim "最適eradication戦略": reads a habitat vector file (twice, as the
// data set the run reads and the one it extends), groups its occupied patches
// into populations, simulates the spread with every combination of
// populations eradicated, lists the best strategies and writes the groupings
// and the strategies back into the habitat file as new variables.
#pragma once

#include <memory>
#include <string>

#include "platform/controls.h"
#include "platform/declare.h"
#include "platform/form.h"
#include "platform/output_column.h"
#include "population/habitat.h"

namespace tv {

class EradSim : public Form {
public:
    EradSim();
    void Form_Load() override;

    void Command1_Click();  // read
    void Command2_Click();  // initial-state variable ↓
    void Command6_Click();  // extinction variable ↓
    void Command4_Click();  // run
    void Command3_Click();  // save the result list
    void Command5_Click();  // end

    TV_CONTROLS(Label, Label1, Label2)
    // The habitat file and its read.
    TV_CONTROLS(Label, Label3, Label4)
    TV_FILE_SLOT(habitat_, Drive2, Dir2, File2, Text11)
    OutputColumn habitatColumn_{&Label4, habitat_, nullptr};
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(Label, Label18)
    TV_CONTROLS(CheckBox, Check100)
    TV_CONTROLS(Label, Label5)
    TV_CONTROLS(ListBox, List1)
    // The model.
    TV_CONTROLS(Label, Label6)
    TV_CONTROLS(CommandButton, Command2)
    TV_CONTROLS(TextBox, Text4)
    TV_CONTROLS(Label, Label7, Label8, Label9)
    TV_CONTROLS(TextBox, Text1)
    TV_CONTROLS(Label, Label10)
    TV_CONTROLS(TextBox, Text2)
    TV_CONTROLS(Label, Label11)
    TV_CONTROLS(TextBox, Text10)
    TV_CONTROLS(Label, Label12, Label13)
    TV_CONTROLS(TextBox, Text12)
    TV_CONTROLS(Label, Label14, Label15)
    TV_CONTROLS(TextBox, Text5)
    TV_CONTROLS(Label, Label16)
    TV_CONTROLS(CheckBox, Check1)
    TV_CONTROLS(Label, Label19)
    TV_CONTROLS(TextBox, Text3)
    TV_CONTROLS(Label, Label20)
    TV_CONTROLS(Frame, Frame1)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2, Option3)
    TV_CONTROLS_IN(Frame1, TextBox, Text8)
    TV_CONTROLS_IN(Frame1, OptionButton, Option4)
    TV_CONTROLS_IN(Frame1, TextBox, Text9)
    TV_CONTROLS_IN(Frame1, CommandButton, Command6)
    // Run and result list.
    TV_CONTROLS(CommandButton, Command4)
    TV_CONTROLS(Label, Label17)
    TV_CONTROLS(ListBox, List2)
    TV_CONTROLS(Label, Label21)
    TV_CONTROLS(TextBox, Text7)
    TV_CONTROLS(CommandButton, Command3, Command5)

    // The data sets of the last read (tests).
    const std::shared_ptr<const Habitat>& habitat() const { return habitat_data_; }

private:
    void layout();

    std::shared_ptr<const Habitat> habitat_data_;
    std::string read_path_;  // the file the data sets come from
};

}  // namespace tv
