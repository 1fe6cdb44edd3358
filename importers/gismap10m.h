// Gismap10m: "10mメッシュ標高データ読込". One 10 m mesh elevation file
// (".hgf", named by the second-level mesh code of its sheet) becomes a point
// grid in plane rectangular or UTM coordinates.
#pragma once

#include "kit/coord_block.h"
#include "platform/form.h"
#include "platform/output_column.h"

namespace tv {

class Gismap10m : public Form {
public:
    Gismap10m();
    void Form_Load() override;

    void File1_Click();
    void Command1_Click();  // read and convert
    void Command5_Click();  // end

    TV_CONTROLS(Label, Label1, Label4, Label6, Label7)
    TV_FILE_SLOT(in_, Drive1, Dir1, File1, Text7)
    TV_CONTROLS(Label, Label8, Label9, Label10)
    TV_FILE_SLOT(out_, Drive2, Dir2, File2, Text11)
    TV_CONTROLS(Label, Label13, Label14, Label15, Label16, Label19)
    CoordSystemBlock block_{this};
    TV_CONTROLS(Frame, Frame1)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2)
    TV_CONTROLS(Label, Label20)
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(Label, Label3)
    TV_CONTROLS(CommandButton, Command5)

private:
    void layout();
    OutputColumn inColumn_{&Label6, in_, nullptr};
    OutputColumn outColumn_{&Label8, out_, &Label10};
};

}  // namespace tv
