// Zukeikika: "図形の幾何特性". Reads a vector file afresh at every run and adds
// the ticked measures of every figure as new variables
// (shapes/measure_run.h, shapes/figure_measures.h).
#pragma once

#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"

namespace tv {

struct MeasureChoice;

class Zukeikika : public Form {
public:
    Zukeikika();
    void Form_Load() override;

    void Command4_Click();  // run
    void Command5_Click();  // end

    Label Label1{this, "Label1"};
    Label Label16{this, "Label16"};
    Label Label8{this, "Label8"};
    Label Label13{this, "Label13"};
    DriveListBox Drive2{this, "Drive2"};
    DirListBox Dir2{this, "Dir2"};
    FileListBox File2{this, "File2"};
    Label Label7{this, "Label7"};
    TextBox Text11{this, "Text11"};
    CheckBox Check1{this, "Check1"};
    CheckBox Check2{this, "Check2"};
    CheckBox Check3{this, "Check3"};
    CheckBox Check4{this, "Check4"};
    CheckBox Check8{this, "Check8"};
    CheckBox Check5{this, "Check5"};
    CheckBox Check6{this, "Check6"};
    CheckBox Check7{this, "Check7"};
    Label Label2{this, "Label2"};
    CheckBox Check100{this, "Check100"};
    CommandButton Command4{this, "Command4"};
    Label Label18{this, "Label18"};
    CommandButton Command5{this, "Command5"};

private:
    void layout();
    MeasureChoice choice() const;
    FileListTrio trio2_{Drive2, Dir2, File2, Text11};
};

}  // namespace tv
