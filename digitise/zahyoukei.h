// The origin chooser "座標系の原点設定": the 26 rows of the coordinate-system
// table; "設定" or a double click writes the chosen row's origin into the
// digitising editor's origin boxes. Opening it applies row 9 at once.
#pragma once

#include "platform/declare.h"
#include "platform/form.h"

namespace tv {

class GpsOriginBoxes;

class zahyoukei : public Form {
public:
    zahyoukei();
    void Form_Load() override;
    void Command3_Click();

    TV_CONTROLS(Label, Label22)
    TV_CONTROLS(ListBox, List2)
    TV_CONTROLS(CommandButton, Command3)
    TV_CONTROLS(Label, Label17)

    // The window whose origin boxes are written: the loaded digitising
    // editor, or null.
    static GpsOriginBoxes* Target();
};

}  // namespace tv
