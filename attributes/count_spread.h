// CountSpread: "カウント数により複数サンプルに展開". A figure that stands for
// several samples at one place becomes as many copies as its count variable
// says; optionally the first copies of each figure get one value and the
// others another, in the added variable "付加変数".
#pragma once

#include <string>

#include "attributes/figure_copies.h"
#include "attributes/list_to_table.h"
#include "core/vector_data.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"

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
    Label Label12{this, "Label12"};
    DriveListBox Drive2{this, "Drive2"};
    DirListBox Dir2{this, "Dir2"};
    FileListBox File2{this, "File2"};
    TextBox Text11{this, "Text11"};
    DriveListBox Drive1{this, "Drive1"};
    DirListBox Dir1{this, "Dir1"};
    FileListBox File1{this, "File1"};
    TextBox Text7{this, "Text7"};
    CommandButton Command1{this, "Command1"};
    ListBox List1{this, "List1"};
    TextBox Text1{this, "Text1"};
    CommandButton Command2{this, "Command2"};
    CommandButton Command3{this, "Command3"};
    CheckBox Check1{this, "Check1"};
    TextBox Text2{this, "Text2"};
    CommandButton Command6{this, "Command6"};
    CommandButton Command7{this, "Command7"};
    TextBox Text3{this, "Text3"};
    TextBox Text4{this, "Text4"};
    CommandButton Command4{this, "Command4"};
    CommandButton Command5{this, "Command5"};
    CheckBox Check100{this, "Check100"};
    Label Label18{this, "Label18"};
    Label Label11{this, "Label11"};

private:
    FileListTrio in_{Drive2, Dir2, File2, Text11};
    FileListTrio out_{Drive1, Dir1, File1, Text7};
    InputColumn input_{Label3, Drive2, Dir2, File2, Label4, Text11, Command1, Check100, Label18};
    VectorData data_;
};

}  // namespace tv
