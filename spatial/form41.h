// Form41: "Point地点の情報収集". Every point of a point file takes the values
// of the polygons and areas of a source vector file that contain it, or of
// the raster cells under it, as new variables of the point file.
#pragma once

#include <memory>

#include "core/vector_data.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "platform/output_column.h"
#include "spatial/point_values.h"
#include "kit/two_file_read.h"

namespace tv {

class Form41 : public Form {
public:
    Form41();
    void Form_Load() override;

    void Command1_Click();  // read
    void Command4_Click();  // run

    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label11, Label12, Label13, Label14,
                Label15, Label18)
    TV_FILE_SLOT(points_, Drive1, Dir1, File1, Text7)
    OutputColumn pointsColumn_{nullptr, points_, &Label2};
    TV_FILE_SLOT(source_, Drive2, Dir2, File2, Text11)
    OutputColumn sourceColumn_{nullptr, source_, &Label3};
    TV_CONTROLS(CommandButton, Command1, Command2, Command3, Command4, Command5)
    TV_CONTROLS(CheckBox, Check100)
    TV_CONTROLS(ListBox, List1, List2, List3)
    TV_CONTROLS(TextBox, Text1)

private:
    // The source and the points of the last read.
    TwoFileSets sets_;
};

}  // namespace tv
