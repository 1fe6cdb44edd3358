// TableToList: "表をリストに". A wide table (chosen attribute variables as
// columns) is unfolded into a long list: every figure repeated once per chosen
// column, each copy carrying the column's name and its value.
#pragma once

#include <string>
#include <vector>

#include "attributes/figure_copies.h"
#include "attributes/list_to_table.h"
#include "core/vector_data.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"

namespace tv {

struct TableToListOptions {
    std::vector<int> columns;     // chosen attribute indices, in list order
    std::string nameVariable;     // Text1: the column-name variable
    std::string valueVariable;    // Text3: the value variable
    bool dropMissing = true;      // Check1: drop "null" (any case) and empty elements
    bool dropEqual = false;       // Check2: drop elements equal to equalText
    std::string equalText;        // Text2, compared exactly
};

// Builds the list. The result's variables are the kept variables (those not
// chosen), the column-name variable and the value variable; each element not
// dropped gives one figure named "<figure>_<column>". Empty when no element
// remains; TooLarge when the list would not fit in memory.
ReshapeStatus TableToListData(const VectorData& in, const TableToListOptions& opt, VectorData& out);

class TableToList : public Form {
public:
    TableToList();
    void Form_Load() override;

    void Command1_Click();
    void Command2_Click();
    void Command4_Click();

    Label Label1{this, "Label1"};
    Label Label2{this, "Label2"};
    Label Label3{this, "Label3"};
    Label Label4{this, "Label4"};
    Label Label5{this, "Label5"};
    Label Label6{this, "Label6"};
    Label Label7{this, "Label7"};
    Label Label8{this, "Label8"};
    Label Label9{this, "Label9"};
    Label Label10{this, "Label10"};
    DriveListBox Drive1{this, "Drive1"};
    DirListBox Dir1{this, "Dir1"};
    FileListBox File1{this, "File1"};
    TextBox Text7{this, "Text7"};
    DriveListBox Drive2{this, "Drive2"};
    DirListBox Dir2{this, "Dir2"};
    FileListBox File2{this, "File2"};
    TextBox Text11{this, "Text11"};
    CommandButton Command1{this, "Command1"};
    ListBox List1{this, "List1"};
    ListBox List2{this, "List2"};
    CommandButton Command6{this, "Command6"};
    CommandButton Command7{this, "Command7"};
    CommandButton Command2{this, "Command2"};
    TextBox Text1{this, "Text1"};
    TextBox Text3{this, "Text3"};
    CheckBox Check1{this, "Check1"};
    CheckBox Check2{this, "Check2"};
    TextBox Text2{this, "Text2"};
    CommandButton Command4{this, "Command4"};
    CommandButton Command5{this, "Command5"};
    CheckBox Check100{this, "Check100"};
    Label Label18{this, "Label18"};
    Label Label11{this, "Label11"};

private:
    FileListTrio in_{Drive1, Dir1, File1, Text7};
    FileListTrio out_{Drive2, Dir2, File2, Text11};
    InputColumn input_{Label3, Drive1, Dir1, File1, Label4, Text7, Command1, Check100, Label18};
    VectorData data_;
};

}  // namespace tv
