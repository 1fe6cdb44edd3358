// LineCensus: "ライン沿いの個体位置の座標化". Reads a table of individuals
// recorded along census lines and a vector file of the lines, and writes a
// point file "<table>.point.csv" with one point per individual.
#pragma once

#include "core/vector_data.h"
#include "platform/declare.h"
#include "platform/form.h"
#include "platform/output_column.h"

namespace tv {

class LineCensus : public Form {
public:
    LineCensus();
    void Form_Load() override;

    void Command1_Click();  // "ファイル読込"
    void Command4_Click();  // "実行"
    void Command5_Click();  // "終了"

    const VectorData& table() const { return table_; }
    const VectorData& lines() const { return lines_; }

    TV_CONTROLS(Label, Label1, Label16, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10,
                Label12, Label13, Label14, Label18, Label11)
    TV_FILE_SLOT(in_, Drive1, Dir1, File1, Text7)
    OutputColumn inColumn_{&Label4, in_, &Label5};
    TV_FILE_SLOT(lines_in_, Drive2, Dir2, File2, Text11)
    OutputColumn linesColumn_{&Label6, lines_in_, &Label8};
    TV_CONTROLS(CheckBox, Check100)
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(ListBox, List1)
    TV_CONTROLS(CommandButton, Command2)
    TV_CONTROLS(TextBox, Text1)
    TV_CONTROLS(CommandButton, Command3)
    TV_CONTROLS(TextBox, Text2)
    TV_CONTROLS(CommandButton, Command6)
    TV_CONTROLS(TextBox, Text3)
    TV_CONTROLS(CommandButton, Command4, Command5)

private:
    void layout();
    VectorData table_, lines_;
};

}  // namespace tv
