// Vegetation: "全国1km格子点の植生データ読込". Reads the third-level mesh
// vegetation data of the 4th or 5th national survey with its four legend
// tables into a point grid of the cell centres inside a range of plane
// coordinates.
#pragma once

#include "kit/coord_block.h"
#include "platform/declare.h"
#include "platform/form.h"
#include "platform/output_column.h"

namespace tv {

class Vegetation : public Form {
public:
    Vegetation();
    void Form_Load() override;

    void Dir1_Change();
    void Command1_Click();  // run
    void Command5_Click();  // end

    TV_CONTROLS(Label, Label1, Label2, Label4)
    TV_CONTROLS(DriveListBox, Drive1)
    TV_CONTROLS(DirListBox, Dir1)
    TV_CONTROLS(FileListBox, File1)
    TV_CONTROLS(Label, Label5, Label22)
    TV_FILE_SLOT(out_, Drive2, Dir2, File2, Text11)
    TV_CONTROLS(Label, Label23, Label24)
    TV_CONTROLS(Frame, Frame1)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2)
    TV_CONTROLS(Label, Label6, Label7, Label8, Label9)
    TV_CONTROLS(TextBox, Text3)
    TV_CONTROLS(Label, Label12)
    TV_CONTROLS(TextBox, Text4)
    TV_CONTROLS(Label, Label13, Label10, Label11)
    TV_CONTROLS(TextBox, Text5)
    TV_CONTROLS(Label, Label14)
    TV_CONTROLS(TextBox, Text6)
    TV_CONTROLS(Label, Label15, Label16, Label18, Label19, Label20, Label21)
    CoordSystemBlock coords_{this};
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(Label, Label3)
    TV_CONTROLS(CommandButton, Command5)
    OutputColumn output_{&Label22, out_, &Label23};

    // The data file of the chosen survey is listed in File1.
    bool DataFileFound = false;
    // How many of the four legend files File1 lists.
    int LegendCount = 0;

private:
    void layout();
};

}  // namespace tv
