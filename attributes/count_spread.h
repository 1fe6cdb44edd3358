// CountSpread: "カウント数により複数サンプルに展開". A figure that stands for
// several samples at one place becomes as many copies as its count variable
// says; optionally the first copies of each figure get one value and the
// others another, in the added variable "付加変数".
#pragma once

#include <string>
#include <vector>

#include "core/figure_copies.h"
#include "attributes/list_to_table.h"
#include "core/vector_data.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "platform/input_column.h"
#include "platform/output_column.h"

namespace tv {

struct CountSpreadOptions {
    int countK = 0;          // count variable (1..valn)
    bool assign = false;     // Check1: add "付加変数"
    int assignK = 0;         // assignment-count variable
    std::string hitValue;    // Text3: value of the first copies
    std::string otherValue;  // Text4: value of the other copies
};

struct CountSpreadResult {
    ReshapeStatus status = ReshapeStatus::Done;
    // With status Abandoned: the figure whose count (or assignment count) is
    // not a number, and that text.
    int badFigure = 0;
    bool badIsAssign = false;
    std::string badValue;
    // With TooLarge: the number of copies asked for.
    double copies = 0;
    // With Done: for each copy, the figure of the input it copies.
    std::vector<int> from;
};

// Copies of a figure: its count rounded half to even; "null" (exactly) and
// counts below 1 give none. False when the text is not a number.
bool CopyCount(std::string_view text, long long& n);

CountSpreadResult CountSpreadData(const VectorData& in, const CountSpreadOptions& opt, VectorData& out);

class CountSpread : public Form {
public:
    CountSpread();
    void Form_Load() override;

    void Command1_Click();
    void Command4_Click();

    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10, Label11,
                Label12, Label18)
    TV_FILE_SLOT(in_, Drive2, Dir2, File2, Text11)
    TV_FILE_SLOT(out_, Drive1, Dir1, File1, Text7)
    TV_CONTROLS(CommandButton, Command1, Command2, Command3, Command4, Command5, Command6, Command7)
    TV_CONTROLS(TextBox, Text1, Text2, Text3, Text4)
    TV_CONTROLS(CheckBox, Check1, Check100)
    TV_CONTROLS(ListBox, List1)

private:
    InputColumn input_{Label3, in_, Label4, Command1, Check100, Label18};
    OutputColumn outColumn_{&Label10, out_, &Label12};
    VectorData data_;
};

}  // namespace tv
