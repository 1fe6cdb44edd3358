// DispSim2 "複数経路による個体群の分布拡大シミュレーション": reads a habitat
// vector file (twice, as the data set the run reads and the one it extends)
// and, when they are named, a distance matrix and a medium transport matrix;
// runs the multi-route spread model forward or backward in time over trials
// and writes the presence it records back into the habitat file as new
// variables, with a log of the counts; or writes a table for fitting the
// model's parameters.
#pragma once

#include <memory>

#include "platform/controls.h"
#include "platform/declare.h"
#include "platform/form.h"
#include "platform/output_column.h"
#include "population/spread_run.h"

namespace tv {

class DispSim2 : public Form {
public:
    DispSim2();
    void Form_Load() override;

    void Command1_Click();   // read
    void Command2_Click();   // initial-state variable →
    void Command7_Click();   // external invasion variable →
    void Command10_Click();  // suitability variable →
    void Command6_Click();   // extinction variable ↓
    void Command8_Click();   // keep the parameters in "tmpParamList.txt"
    void Command9_Click();   // take them back
    void Command4_Click();   // run
    void Command3_Click();   // save the log
    void Command5_Click();   // end

    // Habitat file, distance matrix, medium matrix.
    TV_CONTROLS(Label, Label1, Label2, Label3)
    TV_FILE_SLOT(habitat_, Drive2, Dir2, File2, Text11)
    OutputColumn habitatColumn_{&Label1, habitat_, &Label3};
    TV_CONTROLS(Label, Label4, Label5, Label8)
    TV_FILE_SLOT(distance_, Drive1, Dir1, File1, Text10)
    OutputColumn distanceColumn_{&Label4, distance_, &Label5};
    TV_CONTROLS(Label, Label6, Label7)
    TV_FILE_SLOT(medium_, Drive3, Dir3, File3, Text12)
    OutputColumn mediumColumn_{&Label6, medium_, &Label7};
    // Model form and its formulas.
    TV_CONTROLS(Frame, Frame3)
    TV_CONTROLS_IN(Frame3, OptionButton, Option8, Option7)
    TV_CONTROLS_IN(Frame3, CheckBox, Check4, Check5)
    TV_CONTROLS(Label, Label9, Label10, Label11, Label12, Label13, Label14, Label15, Label16, Label19)
    // Read and variables.
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(Label, Label18, Label20)
    TV_CONTROLS(CheckBox, Check100)
    TV_CONTROLS(ListBox, List1)
    TV_CONTROLS(Label, Label21)
    TV_CONTROLS(CommandButton, Command2)
    TV_CONTROLS(TextBox, Text4)
    TV_CONTROLS(Label, Label22)
    TV_CONTROLS(CommandButton, Command7)
    TV_CONTROLS(TextBox, Text13)
    TV_CONTROLS(Label, Label23)
    TV_CONTROLS(CommandButton, Command10)
    TV_CONTROLS(TextBox, Text18)
    // Extinction and distances.
    TV_CONTROLS(Frame, Frame1)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2, Option3)
    TV_CONTROLS_IN(Frame1, TextBox, Text8)
    TV_CONTROLS_IN(Frame1, OptionButton, Option4)
    TV_CONTROLS_IN(Frame1, TextBox, Text9)
    TV_CONTROLS_IN(Frame1, CommandButton, Command6)
    TV_CONTROLS(Frame, Frame2)
    TV_CONTROLS_IN(Frame2, OptionButton, Option5, Option6)
    // Parameters, steps and trials.
    TV_CONTROLS(Label, Label24, Label25, Label26)
    TV_CONTROLS(TextBox, Text1)
    TV_CONTROLS(Label, Label27)
    TV_CONTROLS(TextBox, Text2)
    TV_CONTROLS(Label, Label28)
    TV_CONTROLS(TextBox, Text15)
    TV_CONTROLS(Label, Label29)
    TV_CONTROLS(TextBox, Text14)
    TV_CONTROLS(Label, Label30)
    TV_CONTROLS(CommandButton, Command8, Command9)
    TV_CONTROLS(Label, Label31)
    TV_CONTROLS(TextBox, Text3)
    TV_CONTROLS(Label, Label32)
    TV_CONTROLS(TextBox, Text6)
    TV_CONTROLS(Label, Label33, Label34)
    TV_CONTROLS(TextBox, Text5)
    TV_CONTROLS(CheckBox, Check6, Check2, Check3)
    TV_CONTROLS(TextBox, Text17)
    TV_CONTROLS(CheckBox, Check1)
    TV_CONTROLS(Label, Label35)
    TV_CONTROLS(TextBox, Text16)
    TV_CONTROLS(Label, Label36)
    // Run and log.
    TV_CONTROLS(CommandButton, Command4)
    TV_CONTROLS(Label, Label17)
    TV_CONTROLS(ListBox, List2)
    TV_CONTROLS(TextBox, Text7)
    TV_CONTROLS(CommandButton, Command3, Command5)

    // The data sets and tables of the last read (tests).
    const std::shared_ptr<const SpreadInputs>& inputs() const { return inputs_; }

private:
    void layout();
    SpreadSettings settings() const;

    std::shared_ptr<const SpreadInputs> inputs_;
};

}  // namespace tv
