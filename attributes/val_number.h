// valNumber: "同一地点で重複測定したデータをリストに変換". A plain text file whose
// lines hold N fixed fields followed by a varying number of measurements
// becomes a list with one measurement per line, each line repeating the fixed
// fields.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"

namespace tv {

// Splits one data line (the header excluded) into its output lines: the first
// n fields joined with ", ", then ", " and one value. Fields are the texts
// between commas, kept verbatim (blanks included, quotes protect nothing); a
// last field that is empty is no value. False (nothing appended) when the line
// has fewer than n commas.
bool SplitValueRow(std::string_view line, int n, std::vector<std::string>& out);

enum class ValueRowsStatus {
    Done,
    InputUnreadable,  // the input cannot be opened
    EmptyInput,       // the input has no line at all
    SameFile,         // the output names the input
    OutputUnwritable, // the output cannot be created or written
};

struct ValueRowsSink {
    // Before line k (1 = first line after the header) is split.
    std::function<void(long long k)> line;
    // Each line written to the output, the header first.
    std::function<void(const std::string&)> written;
    // Line k has fewer than n commas and gives no output.
    std::function<void(long long k)> tooShort;
};

// The run: reads inPath, writes outPath (replaced whole only when the run
// completes; nothing is created before the input is open).
ValueRowsStatus ValueRowsToList(const std::string& inPath, const std::string& outPath, int n,
                                const ValueRowsSink& sink);

// The number of fixed fields typed in the box: the nearest whole number, a half
// to the even neighbour. False for a text that is not a number or a count below 1.
bool ReadFixedFieldCount(std::string_view text, int& n);

class valNumber : public Form {
public:
    valNumber();
    void Form_Load() override;

    void Command2_Click();
    void Dir1_Change();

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
    Label Label11{this, "Label11"};
    Label Label12{this, "Label12"};
    Label Label13{this, "Label13"};
    Label Label14{this, "Label14"};
    Label Label15{this, "Label15"};
    Label Label16{this, "Label16"};
    DriveListBox Drive1{this, "Drive1"};
    DirListBox Dir1{this, "Dir1"};
    FileListBox File1{this, "File1"};
    TextBox Text7{this, "Text7"};
    DriveListBox Drive2{this, "Drive2"};
    DirListBox Dir2{this, "Dir2"};
    FileListBox File2{this, "File2"};
    TextBox Text11{this, "Text11"};
    Label Label18{this, "Label18"};
    TextBox Text1{this, "Text1"};
    CommandButton Command2{this, "Command2"};
    ListBox List1{this, "List1"};
    Label Label20{this, "Label20"};
    CommandButton Command5{this, "Command5"};

private:
    FileListTrio in_{Drive1, Dir1, File1, Text7};
    FileListTrio out_{Drive2, Dir2, File2, Text11};
};

}  // namespace tv
