// Translate: "平行移動と回転". Shifts, turns or rescales the coordinates of a
// whole vector or raster file and writes it back (shapes/whole_file_moves.h).
#pragma once

#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "platform/output_column.h"

namespace tv {

struct MoveJob;

class Translate : public Form {
public:
    Translate();
    void Form_Load() override;

    void Command4_Click();  // run
    void Command5_Click();  // end

    // Label9 heading; Label10 help.
    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10, Label11,
                Label12, Label13, Label14, Label15, Label18)
    TV_FILE_SLOT(trio2_, Drive2, Dir2, File2, Text11)
    OutputColumn column_{&Label2, trio2_, &Label3};
    TV_CONTROLS(OptionButton, Option1, Option2, Option3)
    TV_CONTROLS(TextBox, Text1, Text2, Text3, Text4, Text5, Text6)
    TV_CONTROLS(CheckBox, Check100)
    TV_CONTROLS(CommandButton, Command4, Command5)

private:
    void layout();
    MoveJob job() const;
};

}  // namespace tv
