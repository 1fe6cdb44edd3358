// OrdinationByComparison "一対比較による傾度分析": the items of a survey
// ordered along one preference gradient from comparisons within groups.
#pragma once

#include <memory>

#include "likelihood/ordination.h"
#include "platform/controls.h"
#include "platform/declare.h"
#include "platform/form.h"
#include "platform/output_column.h"

namespace tv {

class OrdinationByComparison : public Form {
public:
    OrdinationByComparison();
    void Form_Load() override;

    void Command1_Click();  // read
    void Command2_Click();  // group column →
    void Command3_Click();  // item column →
    void Command7_Click();  // strength column →
    void Command4_Click();  // run
    void Command6_Click();  // save the result list
    void Command5_Click();  // end

    TV_CONTROLS(Label, Label1, Label6, Label9)
    TV_FILE_SLOT(in_, Drive1, Dir1, File1, Text7)
    OutputColumn column_{&Label9, in_, &Label2};
    TV_CONTROLS(Label, Label2)
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(Label, Label18, Label10, Label3)
    TV_CONTROLS(ListBox, List1)
    TV_CONTROLS(Label, Label4)
    TV_CONTROLS(CommandButton, Command2)
    TV_CONTROLS(TextBox, Text1)
    TV_CONTROLS(Label, Label5)
    TV_CONTROLS(CommandButton, Command3)
    TV_CONTROLS(TextBox, Text2)
    TV_CONTROLS(Label, Label7)
    TV_CONTROLS(CommandButton, Command7)
    TV_CONTROLS(TextBox, Text4)
    TV_CONTROLS(CheckBox, Check1)
    TV_CONTROLS(TextBox, Text5)
    TV_CONTROLS(Label, Label8)
    TV_CONTROLS(CommandButton, Command4)
    TV_CONTROLS(Label, Label11, Label14)
    TV_CONTROLS(ListBox, List3)
    TV_CONTROLS(TextBox, Text3)
    TV_CONTROLS(CommandButton, Command6)
    TV_CONTROLS(Label, Label15)
    TV_CONTROLS(TextBox, Text6)
    TV_CONTROLS(CommandButton, Command5)

private:
    // The table of the last read; a run keeps its own reference while a new
    // read may replace it.
    std::shared_ptr<const ComparisonTable> table_;
};

}  // namespace tv
