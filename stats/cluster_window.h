// Cluster "領域クラスター": regional cluster analysis. The space of the
// independent variables (by default the plane coordinates of the figures) is
// cut into meshes, and neighbouring meshes are merged by the likelihood of the
// dependent variable; the report goes to a log list, the mesh polygons of the
// least-AIC partition to "ClusterPolygon.csv" and the region of every figure
// per region count back into the data file.
#pragma once

#include <memory>
#include <string>

#include "core/vector_data.h"
#include "platform/controls.h"
#include "platform/declare.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "platform/output_column.h"

namespace tv {

class Cluster : public Form {
public:
    Cluster();

    void Form_Load() override;

    void Command1_Click();   // read
    void Command7_Click();   // dependent →
    void Command8_Click();   // ← (empties Text1)
    void Command10_Click();  // trials →
    void Command9_Click();   // ← (empties Text4)
    void Command2_Click();   // independent →
    void Command3_Click();   // ← back to List1
    void List1_DblClick();
    void Check3_Click();
    void Option_Click();    // Option3, Option5, Option6
    void Command4_Click();  // run
    void Command6_Click();  // save the log
    void Command5_Click();  // end

    TV_CONTROLS(Label, Label1, Label16, Label9, Label6)
    TV_FILE_SLOT(trio1_, Drive1, Dir1, File1, Text7)
    OutputColumn column_{&Label6, trio1_, &Label2};
    TV_CONTROLS(Label, Label2)
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(Label, Label18)
    TV_CONTROLS(CheckBox, Check100)
    TV_CONTROLS(Label, Label10, Label3)
    TV_CONTROLS(ListBox, List1)
    TV_CONTROLS(Frame, Frame2)
    TV_CONTROLS_IN(Frame2, OptionButton, Option3, Option5, Option6)
    TV_CONTROLS_IN(Frame2, CommandButton, Command7)
    TV_CONTROLS_IN(Frame2, TextBox, Text1)
    TV_CONTROLS_IN(Frame2, CommandButton, Command8)
    TV_CONTROLS_IN(Frame2, Label, Label8)
    TV_CONTROLS_IN(Frame2, CommandButton, Command10)
    TV_CONTROLS_IN(Frame2, TextBox, Text4)
    TV_CONTROLS_IN(Frame2, CommandButton, Command9)
    TV_CONTROLS(Label, Label5, Label4)
    TV_CONTROLS(CheckBox, Check3)
    TV_CONTROLS(CommandButton, Command2, Command3)
    TV_CONTROLS(ListBox, List2)
    TV_CONTROLS(Frame, Frame1)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2)
    TV_CONTROLS(Label, Label7)
    TV_CONTROLS(TextBox, Text2)
    TV_CONTROLS(Label, Label12)
    TV_CONTROLS(TextBox, Text5)
    TV_CONTROLS(Label, Label13)
    TV_CONTROLS(CommandButton, Command4)
    TV_CONTROLS(Label, Label11)
    TV_CONTROLS(ListBox, List3)
    TV_CONTROLS(TextBox, Text3)
    TV_CONTROLS(CommandButton, Command6, Command5)

private:
    void layout();

    // The data set of the last read, and the file and name it came from; a
    // run keeps its own reference, so a read during its yields never changes
    // what it works on.
    std::shared_ptr<VectorData> data_;
    std::string readPath_, readName_;
};

}  // namespace tv
