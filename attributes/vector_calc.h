// VectorCalc: computes one attribute variable u of a vector file from the
// variables v and w of the same file (or constants) for the figures that pass
// the attribute condition on s, and writes the file back with u replaced or
// appended; also deletes attribute variables.
#pragma once

#include <string>

#include "kit/attribute_condition_block.h"
#include "attributes/calc_window.h"
#include "core/vector_data.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "platform/output_column.h"

namespace tv {

struct CalcJob;

class VectorCalc : public Form {
public:
    VectorCalc();

    void Form_Load() override;

    void Command2_Click();   // read
    void Command4_Click();   // run
    void Command5_Click();   // end
    void Command8_Click();   // pick u
    void Command9_Click();   // pick v
    void Command10_Click();  // pick w
    void Command11_Click();  // pick s
    void Command12_Click();  // add to the delete list
    void Command13_Click();  // delete
    void List5_DblClick();

    // The operation code of the selected option (1 to 19, 24 to 27).
    int operationCode() const;
    const VectorData& data() const { return data_; }

    // Controls, by kind.
    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10, Label11,
                Label12, Label13, Label14, Label15, Label16, Label17, Label18, Label19, Label20, Label21, Label22,
                Label23, Label24, Label25, Label26, Label27, Label28, Label29)
    TV_CONTROLS(Frame, Frame1)
    TV_FILE_SLOT(trio1_, Drive1, Dir1, File1, Text7)
    OutputColumn column_{&Label1, trio1_, &Label2};
    TV_CONTROLS(CommandButton, Command2, Command4, Command5, Command8, Command9, Command10, Command11, Command12,
                Command13)
    TV_CONTROLS(TextBox, Text1, Text2, Text3, Text4)
    TV_CONTROLS(CheckBox, Check1, Check2, Check3, Check5, Check100)
    TV_CONTROLS(ListBox, List1, List5)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2, Option3, Option4, Option5, Option6, Option7, Option8,
                   Option9, Option10, Option11, Option12, Option13, Option14, Option15, Option16, Option17, Option18,
                   Option19, Option24, Option25, Option26, Option27)
    // Condition (Text5, Text6, Option20-23, 36-38, 41, 48, 49, Check4).
    AttributeConditionBlock condition{this, AttributeConditionBlock::Names{}};

private:
    OptionButton* option(int code);
    void layout();
    // The read action (also after a run or a deletion). True when it read.
    bool readFile();
    void pick(TextBox& box, Label& l1, Label& l2, Label& l3, bool forU);
    CalcJob job() const;
    // After a write: the data set as the file reads back; after a failed
    // write: nothing counts as read.
    void afterWrite(int erf, int resultColumn);
    // Writes the data set back to the file read; erf.
    int writeBack(const Feedback& progress, int resultColumn);
    CalcButtons buttons() { return {Command4, Command13, Label11, List5}; }
    VectorData data_;
    bool read_ = false;  // data_ holds the file readPath_
    std::string readPath_;
};

}  // namespace tv
