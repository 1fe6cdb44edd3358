// ListToTable: "リストを表に". A long list (one figure per observation with a
// row key, a column key and a value) becomes a wide table: one figure per row
// key, one new variable per column key.
#pragma once

#include <string>

#include "attributes/figure_copies.h"
#include "core/vector_data.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"

namespace tv {

enum class ReshapeStatus {
    Done,
    Abandoned,  // a shared routine (category) has told the user already
    TooLarge,   // the result would not fit in memory
    Empty,      // the result would hold no figure
};

// Builds the table of the list `in` with row variable rowK, column variable
// colK and element variable elemK (attribute indices 1..valn). Row and column
// keys are ordered by category (progress in label, which may be null). Figure
// r of the result is a copy of the first figure in file order whose row value
// is key r; cell (r, c) holds the element of the earliest figure of that row
// and column whose element is not missing ("null" in any letter case), else
// "null".
ReshapeStatus ListToTableData(const VectorData& in, int rowK, int colK, int elemK, VectorData& out,
                              Label* label, const std::string& missvalue = "null");

class ListToTable : public Form {
public:
    ListToTable();
    void Form_Load() override;

    void Command1_Click();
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
    TextBox Text1{this, "Text1"};
    CommandButton Command2{this, "Command2"};
    CommandButton Command3{this, "Command3"};
    TextBox Text2{this, "Text2"};
    CommandButton Command6{this, "Command6"};
    CommandButton Command7{this, "Command7"};
    TextBox Text3{this, "Text3"};
    CommandButton Command8{this, "Command8"};
    CommandButton Command9{this, "Command9"};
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
