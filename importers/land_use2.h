// LandUse2: "10mメッシュ土地利用図を読込む（広域）". Adds to an existing raster
// file the area of each of the 19 land-use categories of the capital-region
// 10 m tiles inside every cell, as 19 new variables.
#pragma once

#include <string>

#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "importers/survey_frames.h"
#include "platform/form.h"
#include "platform/output_column.h"

namespace tv {

class LandUse2 : public Form {
public:
    LandUse2();
    void Form_Load() override;

    void Dir1_Change();
    void File1_PathChange();
    void Command1_Click();  // run
    void Command5_Click();  // end

    // Frame1 region; Frame2 survey period.
    TV_CONTROLS(Frame, Frame1, Frame2)
    // Label1 heading; Label2 what it does; Label3 extent and cell size; Label4 how to make the raster;
    // Label13 datum of the listed tiles; Label18 progress.
    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label13, Label18)
    TV_FILE_SLOT(trio2_, Drive2, Dir2, File2, Text11)
    TV_CONTROLS(DriveListBox, Drive1)
    TV_CONTROLS(DirListBox, Dir1)
    TV_CONTROLS(FileListBox, File1)
    TV_CONTROLS(CommandButton, Command1, Command5)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2, Option3)
    TV_CONTROLS_IN(Frame2, OptionButton, Option4, Option5, Option6, Option7, Option8)
    SurveyFrames survey_{
        Frame1, {&Option1, &Option2, &Option3}, Frame2, {&Option8, &Option7, &Option6, &Option5, &Option4}};

    // "N" when the listed tiles are of the world geodetic system.
    std::string DatumPrefix;

private:
    void layout();

    OutputColumn outColumn_{&Label7, trio2_, &Label9};
};

}  // namespace tv
