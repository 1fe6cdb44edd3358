// DEM50m: "50mメッシュ標高データ読込". One sheet file of the 50 m mesh
// elevation medium becomes a point grid of 40,000 points in plane rectangular
// or UTM coordinates. The window lists the medium's sheets from its index and
// finds the sheet that holds a point.
#pragma once

#include <string>
#include <vector>

#include "core/map_sheet_index.h"
#include "kit/coord_block.h"
#include "platform/form.h"
#include "platform/output_column.h"

namespace tv {

class DEM50m : public Form {
public:
    DEM50m();
    void Form_Load() override;

    void Dir1_Change();  // MapSheetIndex of this window
    void File1_Click();
    void Command2_Click();  // take the selected sheet
    void Command4_Click();  // the sheet that holds a point
    void Command1_Click();  // read and convert
    void Command5_Click();  // end

    TV_CONTROLS(Label, Label1, Label4, Label6)
    TV_FILE_SLOT(in_, Drive1, Dir1, File1, Text7)
    OutputColumn inColumn_{&Label6, in_, &Label21};
    TV_CONTROLS(Label, Label7)
    TV_CONTROLS(ListBox, List1)
    TV_CONTROLS(CommandButton, Command2)
    TV_CONTROLS(Label, Label5, Label23, Label8, Label9)
    TV_CONTROLS(TextBox, Text3)
    TV_CONTROLS(Label, Label10, Label11)
    TV_CONTROLS(TextBox, Text4)
    TV_CONTROLS(Label, Label12)
    TV_CONTROLS(CommandButton, Command4)
    TV_CONTROLS(Label, Label13, Label14, Label15, Label16, Label19)
    CoordSystemBlock block_{this};
    TV_CONTROLS(Frame, Frame1)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2)
    TV_CONTROLS(Label, Label20, Label21, Label24, Label25, Label26)
    TV_FILE_SLOT(out_, Drive2, Dir2, File2, Text11)
    OutputColumn output_{&Label24, out_, &Label26};
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(Label, Label3)
    TV_CONTROLS(CommandButton, Command5)

    // From the last sheet index read: whether it came from a world-datum
    // medium, the medium's data folder and its sheets (entry i of List1).
    bool WorldEdition = false;
    std::string DataFolder;
    std::vector<MapSheet> Sheets;

private:
    void layout();
};

}  // namespace tv
