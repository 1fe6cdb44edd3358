// TableToList: "表をリストに". A wide table (chosen attribute variables as
// columns) is unfolded into a long list: every figure repeated once per chosen
// column, each copy carrying the column's name and its value.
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

struct TableToListOptions {
    std::vector<int> columns;   // chosen attribute indices, in list order
    std::string nameVariable;   // Text1: the column-name variable
    std::string valueVariable;  // Text3: the value variable
    bool dropMissing = true;    // Check1: drop "null" (any case) and empty elements
    bool dropEqual = false;     // Check2: drop elements equal to equalText
    std::string equalText;      // Text2, compared exactly
};

// Builds the list. The result's variables are the kept variables (those not
// chosen), the column-name variable and the value variable; each element not
// dropped gives one figure named "<figure>_<column>". Empty when no element
// remains; TooLarge when the list would not fit in memory. `from`, when
// given, gets for each figure of the list the figure of `in` it unfolds.
ReshapeStatus TableToListData(const VectorData& in, const TableToListOptions& opt, VectorData& out,
                              std::vector<int>* from = nullptr);

class TableToList : public Form {
public:
    TableToList();
    void Form_Load() override;

    void Command1_Click();
    void Command2_Click();
    void Command4_Click();

    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10, Label11,
                Label18)
    TV_FILE_SLOT(in_, Drive1, Dir1, File1, Text7)
    TV_FILE_SLOT(out_, Drive2, Dir2, File2, Text11)
    TV_CONTROLS(CommandButton, Command1, Command2, Command4, Command5, Command6, Command7)
    TV_CONTROLS(TextBox, Text1, Text2, Text3)
    TV_CONTROLS(CheckBox, Check1, Check2, Check100)
    TV_CONTROLS(ListBox, List1, List2)

private:
    InputColumn input_{Label3, in_, Label4, Command1, Check100, Label18};
    OutputColumn output_{&Label9, out_, &Label10};
    VectorData data_;
};

}  // namespace tv
