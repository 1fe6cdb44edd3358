// Form44: "図形間の距離". The distances between every figure of a store
// vector file and the figures of a target vector file, ordinary or
// stepping-stone, stored as new variables of the store file.
#pragma once

#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "platform/output_column.h"
#include "spatial/figure_distances.h"

namespace tv {

class Form44 : public Form {
public:
    Form44();
    void Form_Load() override;

    void Command4_Click();  // run

    TV_CONTROLS(Frame, Frame1, Frame2)
    TV_CONTROLS(Label, Label1, Label2, Label6, Label7, Label8, Label9, Label10, Label12, Label13, Label16, Label18)
    TV_FILE_SLOT(target_, Drive1, Dir1, File1, Text7)
    OutputColumn targetColumn_{&Label12, target_, &Label2};
    TV_FILE_SLOT(store_, Drive2, Dir2, File2, Text11)
    OutputColumn storeColumn_{&Label13, store_, &Label7};
    TV_CONTROLS(CheckBox, Check100)
    TV_CONTROLS(CommandButton, Command4, Command5)
    TV_CONTROLS_IN(Frame2, OptionButton, Option4, Option5)
    TV_CONTROLS_IN(Frame2, Label, Label5)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2, Option3)
    TV_CONTROLS_IN(Frame1, TextBox, Text1, Text2)
    TV_CONTROLS_IN(Frame1, Label, Label3, Label4)
};

}  // namespace tv
