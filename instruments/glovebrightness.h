// glovebrightness "天球上の輝度分布": fits non-negative sky-cell luminances
// to light readings on sensor planes and shows how well the fitted readings
// follow the measured ones.
#pragma once

#include "platform/controls.h"
#include "platform/declare.h"
#include "platform/form.h"

namespace tv {

class glovebrightness : public Form {
public:
    glovebrightness();

    void Form_Load() override;

    void Command1_Click();  // run
    void Command2_Click();  // end

    TV_CONTROLS(Label, Label1, Label2, Label3, Label4)
    TV_CONTROLS(TextBox, Text1)
    TV_CONTROLS(Label, Label5, Label6)
    TV_CONTROLS(TextBox, Text2)
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(Label, Label7)
    TV_CONTROLS(CommandButton, Command2)
};

}  // namespace tv
