// Zukeikika: "図形の幾何特性". Reads a vector file afresh at every run and adds
// the ticked measures of every figure as new variables
// (shapes/measure_run.h, shapes/figure_measures.h).
#pragma once

#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "platform/output_column.h"

namespace tv {

struct MeasureChoice;

class Zukeikika : public Form {
public:
    Zukeikika();
    void Form_Load() override;

    void Command4_Click();  // run
    void Command5_Click();  // end

    TV_CONTROLS(Label, Label1, Label2, Label7, Label8, Label13, Label16, Label18)
    TV_FILE_SLOT(trio2_, Drive2, Dir2, File2, Text11)
    OutputColumn column_{&Label13, trio2_, &Label7};
    TV_CONTROLS(CheckBox, Check1, Check2, Check3, Check4, Check5, Check6, Check7, Check8, Check100)
    TV_CONTROLS(CommandButton, Command4, Command5)

private:
    void layout();
    MeasureChoice choice() const;
};

}  // namespace tv
