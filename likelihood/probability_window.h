// Probability "確率計算器": the occurrence probability from finds in surveyed
// sites (binomial) and the density from counts of individuals (Poisson),
// each as the mode, mean, median and quartile and 5 % points of its
// likelihood distribution.
#pragma once

#include "platform/controls.h"
#include "platform/declare.h"
#include "platform/form.h"

namespace tv {

class Probability : public Form {
public:
    Probability();

    void Form_Load() override;

    void Command1_Click();  // binomial calculation
    void Command2_Click();  // Poisson calculation
    void Command3_Click();  // end

    TV_CONTROLS(Label, Label7, Label1, Label9, Label2)
    TV_CONTROLS(TextBox, Text1)
    TV_CONTROLS(Label, Label3)
    TV_CONTROLS(TextBox, Text2)
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(Label, Label4, Label5)
    TV_CONTROLS(TextBox, Text3)
    TV_CONTROLS(Label, Label6)
    TV_CONTROLS(TextBox, Text4)
    TV_CONTROLS(Label, Label8)
    TV_CONTROLS(TextBox, Text5)
    TV_CONTROLS(Label, Label21)
    TV_CONTROLS(TextBox, Text12)
    TV_CONTROLS(Label, Label22)
    TV_CONTROLS(TextBox, Text13)
    TV_CONTROLS(Label, Label10, Label12, Label13)
    TV_CONTROLS(TextBox, Text6)
    TV_CONTROLS(CommandButton, Command2)
    TV_CONTROLS(Label, Label14, Label15)
    TV_CONTROLS(TextBox, Text7)
    TV_CONTROLS(Label, Label16)
    TV_CONTROLS(TextBox, Text8)
    TV_CONTROLS(Label, Label17)
    TV_CONTROLS(TextBox, Text9)
    TV_CONTROLS(Label, Label18)
    TV_CONTROLS(TextBox, Text10)
    TV_CONTROLS(Label, Label19)
    TV_CONTROLS(TextBox, Text11)
    TV_CONTROLS(CommandButton, Command3)

private:
    void layout();
};

}  // namespace tv
