// Climate: "1kmメッシュ気候値読込". Reads one element of the 1 km mesh climate
// normals (temperature, precipitation or the deepest snow) from the "MESH"
// folder of the CD-ROM into a vector file of the third-level mesh squares
// inside a latitude/longitude range.
#pragma once

#include <string>

#include "kit/coord_block.h"
#include "importers/mesh_climate.h"
#include "platform/declare.h"
#include "platform/form.h"
#include "platform/output_column.h"

namespace tv {

class Climate : public Form {
public:
    Climate();
    void Form_Load() override;

    void Dir1_Change();
    void Option3_Click();
    void Option4_Click();
    void Option5_Click();
    void File1_Click();
    void Command1_Click();  // run
    void Command5_Click();  // end

    TV_CONTROLS(Label, Label1, Label2, Label4, Label6)
    TV_CONTROLS(DriveListBox, Drive1)
    TV_CONTROLS(DirListBox, Dir1)
    TV_CONTROLS(FileListBox, File1)
    TV_CONTROLS(Label, Label7)
    TV_CONTROLS(TextBox, Text7)
    TV_CONTROLS(Label, Label8)
    TV_FILE_SLOT(out_, Drive2, Dir2, File2, Text11)
    TV_CONTROLS(Label, Label9, Label10)
    TV_CONTROLS(Frame, Frame2)
    TV_CONTROLS_IN(Frame2, OptionButton, Option3, Option4, Option5)
    TV_CONTROLS(Label, Label16, Label18)
    TV_CONTROLS(TextBox, Text9)
    TV_CONTROLS(Label, Label20)
    TV_CONTROLS(TextBox, Text10)
    TV_CONTROLS(Label, Label22, Label19)
    TV_CONTROLS(TextBox, Text6)
    TV_CONTROLS(Label, Label21)
    TV_CONTROLS(TextBox, Text8)
    TV_CONTROLS(Label, Label23, Label11, Label12, Label13, Label14, Label15)
    CoordSystemBlock coords_{this};
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(Label, Label3, Label5)
    TV_CONTROLS(CommandButton, Command5)
    OutputColumn output_{&Label8, out_, &Label9};

    // The folder ending in "MESH" found last, with a "/" after it; empty
    // until one is found.
    std::string DataFolder;
    ClimateElement Element = ClimateElement::Temperature;

private:
    void layout();
    void chooseElement(ClimateElement e);
    void showElementFiles();

    // Set while File1_Click marks the option of the clicked file, so that
    // the option's own handler leaves Text7 as the click set it.
    bool markingOption_ = false;
};

}  // namespace tv
