// VectorMerge: "ベクトルファイルの統合". Reads two vector files or plain
// tables, builds and edits the merged structure (renames, delete lists) and
// runs the merge into a vector file or a plain table.
#pragma once

#include <memory>
#include <string>

#include "attributes/attribute_condition.h"
#include "attributes/vector_merge.h"
#include "core/read_file.h"
#include "core/vector_data.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"

namespace tv {

class VectorMerge : public Form {
public:
    VectorMerge();
    void Form_Load() override;

    void Command1_Click();  // "全読込"
    void Command2_Click();  // "↓読込" file 1
    void Command3_Click();  // "↓読込" file 2
    void Command4_Click();  // "統合実行"
    void Command6_Click();  // "キー変数"
    void Command10_Click();  // "適用"
    void List5_DblClick();
    void List6_DblClick();
    void NewStructure();

    // Entries a list of file 1 or of the merged structure shows at most.
    static constexpr int kListLimit = 65536;

    const MergedStructure& structure() const { return structure_; }

    // Static labels.
    Label Label40{this, "Label40"};
    Label Label41{this, "Label41"};
    Label Label42{this, "Label42"};
    Label Label43{this, "Label43"};
    Label Label44{this, "Label44"};
    Label Label45{this, "Label45"};
    Label Label46{this, "Label46"};
    Label Label47{this, "Label47"};
    Label Label48{this, "Label48"};
    Label Label49{this, "Label49"};
    Label Label50{this, "Label50"};
    Label Label51{this, "Label51"};
    Label Label52{this, "Label52"};

    // Files.
    DriveListBox Drive1{this, "Drive1"};
    DirListBox Dir1{this, "Dir1"};
    FileListBox File1{this, "File1"};
    TextBox Text7{this, "Text7"};
    DriveListBox Drive2{this, "Drive2"};
    DirListBox Dir2{this, "Dir2"};
    FileListBox File2{this, "File2"};
    TextBox Text11{this, "Text11"};
    DriveListBox Drive3{this, "Drive3"};
    DirListBox Dir3{this, "Dir3"};
    FileListBox File3{this, "File3"};
    TextBox Text10{this, "Text10"};
    CommandButton Command2{this, "Command2"};
    CommandButton Command3{this, "Command3"};
    CommandButton Command1{this, "Command1"};
    ListBox List1{this, "List1"};
    ListBox List3{this, "List3"};
    ListBox List2{this, "List2"};
    ListBox List4{this, "List4"};
    Label Label35{this, "Label35"};
    Label Label34{this, "Label34"};
    Label Label18{this, "Label18"};

    // Missing-value code of plain tables.
    Frame Frame1{this, "Frame1"};
    OptionButton Option1{this, "Option1", &Frame1};
    OptionButton Option2{this, "Option2", &Frame1};
    OptionButton Option3{this, "Option3", &Frame1};
    TextBox Text1{this, "Text1", &Frame1};

    // Variables present in both files.
    Frame Frame2{this, "Frame2"};
    OptionButton Option4{this, "Option4", &Frame2};
    OptionButton Option5{this, "Option5", &Frame2};
    OptionButton Option6{this, "Option6", &Frame2};
    CheckBox Check1{this, "Check1"};

    // Figure records.
    Frame Frame3{this, "Frame3"};
    OptionButton Option7{this, "Option7", &Frame3};
    OptionButton Option11{this, "Option11", &Frame3};
    OptionButton Option8{this, "Option8", &Frame3};
    TextBox Text13{this, "Text13", &Frame3};
    CheckBox Check4{this, "Check4"};
    CommandButton Command6{this, "Command6"};

    // The merged structure and its editing.
    ListBox List5{this, "List5"};
    ListBox List6{this, "List6"};
    TextBox Text12{this, "Text12"};
    Label Label32{this, "Label32"};
    CommandButton Command10{this, "Command10"};
    CommandButton Command7{this, "Command7"};
    ListBox List7{this, "List7"};
    CommandButton Command8{this, "Command8"};
    ListBox List8{this, "List8"};

    // Coordinate range.
    Frame Frame4{this, "Frame4"};
    OptionButton Option9{this, "Option9", &Frame4};
    OptionButton Option10{this, "Option10", &Frame4};
    TextBox Text2{this, "Text2", &Frame4};
    TextBox Text3{this, "Text3", &Frame4};
    TextBox Text4{this, "Text4", &Frame4};
    TextBox Text8{this, "Text8", &Frame4};

    // Attribute condition.
    CommandButton Command9{this, "Command9"};
    TextBox Text9{this, "Text9"};
    AttributeConditionBlock condition{this, conditionNames()};

    CheckBox Check2{this, "Check2"};
    CheckBox Check5{this, "Check5"};
    CheckBox Check100{this, "Check100"};
    CommandButton Command4{this, "Command4"};
    Label Label11{this, "Label11"};
    CommandButton Command5{this, "Command5"};

private:
    static AttributeConditionBlock::Names conditionNames();
    // One file slot of the window.
    struct Slot {
        int number;
        FileListTrio& trio;
        CommandButton& button;
        ListBox& vars;
        ListBox& figs;
        Label& marker;
        std::shared_ptr<const VectorData>& data;
    };
    Slot slot(int number);
    void readFile(int number, const WorkFileReadLock& reading);
    void readBoth();
    void fillMergedLists(int limit);
    void pickRenameTarget(ListBox& list, bool cut, char which);
    TableMissing tableMissing() const;
    MergePriority priority() const;
    MergeFigures figures() const;
    MergeRunSettings runSettings() const;

    FileListTrio in1_{Drive1, Dir1, File1, Text7};
    FileListTrio in2_{Drive2, Dir2, File2, Text11};
    FileListTrio out_{Drive3, Dir3, File3, Text10};
    // The data sets present (null: absent). A read builds a new data set, so a
    // run that holds the old one is never disturbed.
    std::shared_ptr<const VectorData> data1_, data2_;
    MergedStructure structure_;
    bool loading_ = false;
    // Rename target: 'v' (variable list) or 'o' (figure list), 1-based position.
    char renameList_ = 0;
    int renamePos_ = 0;
    bool varListCut_ = false, objListCut_ = false;
};

}  // namespace tv
