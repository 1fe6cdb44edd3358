// nearest: "最短距離の図形の属性". For every figure of a receiving vector file,
// a statistic of the attribute figures or raster cells at the smallest
// distance, stored as new variables of the receiving file.
#pragma once

#include <memory>

#include "core/vector_data.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "spatial/nearest_run.h"
#include "spatial/two_file_read.h"

namespace tv {

class nearest : public Form {
public:
    nearest();
    void Form_Load() override;

    void Command1_Click();  // read
    void Command4_Click();  // run

    TV_CONTROLS(Frame, Frame1, Frame2)
    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10,
        Label11, Label12, Label13, Label14, Label16, Label18)
    TV_FILE_SLOT(in1_, Drive1, Dir1, File1, Text7)
    TV_FILE_SLOT(in2_, Drive2, Dir2, File2, Text11)
    TV_CONTROLS(CommandButton, Command1, Command2, Command3, Command4, Command5)
    TV_CONTROLS(CheckBox, Check100)
    TV_CONTROLS(ListBox, List1, List2, List3)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2, Option3, Option4, Option5, Option6, Option9,
        Option10, Option11)
    TV_CONTROLS_IN(Frame2, OptionButton, Option7, Option8)

private:
    NearestSettings settings() const;

    SpatialSet source_;
    std::shared_ptr<const VectorData> region_;
};

}  // namespace tv
