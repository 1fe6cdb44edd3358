// VectorMerge: "ベクトルファイルの統合". Reads two vector files or plain
// tables, builds and edits the merged structure (renames, delete lists) and
// runs the merge into a vector file or a plain table.
#pragma once

#include <memory>
#include <string>

#include "kit/attribute_condition_block.h"
#include "attributes/vector_merge.h"
#include "core/read_file.h"
#include "core/vector_data.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "platform/output_column.h"

namespace tv {

class VectorMerge : public Form {
public:
    VectorMerge();
    void Form_Load() override;

    void Command1_Click();   // "全読込"
    void Command2_Click();   // "↓読込" file 1
    void Command3_Click();   // "↓読込" file 2
    void Command4_Click();   // "統合実行"
    void Command6_Click();   // "キー変数"
    void Command10_Click();  // "適用"
    void List5_DblClick();
    void List6_DblClick();
    void NewStructure();

    // Entries a list of file 1 or of the merged structure shows at most.
    static constexpr int kListLimit = 65536;

    const MergedStructure& structure() const { return structure_; }

    // Controls, by kind.
    TV_CONTROLS(Label, Label11, Label18, Label32, Label34, Label35, Label40, Label41, Label42, Label43, Label44,
                Label46, Label47, Label48, Label49, Label50, Label51, Label52)
    TV_CONTROLS(Frame, Frame1, Frame2, Frame3, Frame4)
    TV_FILE_SLOT(in1_, Drive1, Dir1, File1, Text7)
    OutputColumn column1_{&Label41, in1_, nullptr};
    TV_FILE_SLOT(in2_, Drive2, Dir2, File2, Text11)
    OutputColumn column2_{&Label44, in2_, nullptr};
    TV_FILE_SLOT(out_, Drive3, Dir3, File3, Text10)
    OutputColumn outColumn_{nullptr, out_, nullptr};
    TV_CONTROLS(CommandButton, Command1, Command2, Command3, Command4, Command5, Command6, Command7, Command8, Command9,
                Command10)
    TV_CONTROLS(TextBox, Text9, Text12)
    TV_CONTROLS(CheckBox, Check1, Check2, Check4, Check5, Check100)
    TV_CONTROLS(ListBox, List1, List2, List3, List4, List5, List6, List7, List8)
    TV_CONTROLS_IN(Frame1, Label, Label45)
    TV_CONTROLS_IN(Frame1, TextBox, Text1)
    TV_CONTROLS_IN(Frame3, TextBox, Text13)
    TV_CONTROLS_IN(Frame4, TextBox, Text2, Text3, Text4, Text8)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2, Option3)
    TV_CONTROLS_IN(Frame2, OptionButton, Option4, Option5, Option6)
    TV_CONTROLS_IN(Frame3, OptionButton, Option7, Option8, Option11)
    TV_CONTROLS_IN(Frame4, OptionButton, Option9, Option10)
    AttributeConditionBlock condition{this, conditionNames()};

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
        std::string& path;  // the file data was read from
    };
    Slot slot(int number);
    // Reads file 1 or 2 into its slot, building the merged structure after a
    // successful read when `build`; false when the read fails.
    bool readFile(int number, const WorkFileReadLock& reading, bool build = true);
    void readBoth();
    void fillMergedLists(int limit);
    void pickRenameTarget(ListBox& list, bool cut, char which);
    TableMissing tableMissing() const;
    MergePriority priority() const;
    MergeFigures figures() const;
    MergeRunSettings runSettings() const;
    // The data sets present (null: absent). A read builds a new data set, so a
    // run that holds the old one is never disturbed.
    std::shared_ptr<const VectorData> data1_, data2_;
    // The files they were read from: a run may write its result over them.
    std::string path1_, path2_;
    MergedStructure structure_;
    bool loading_ = false;
    // Rename target: 'v' (variable list) or 'o' (figure list), 1-based position.
    char renameList_ = 0;
    int renamePos_ = 0;
    bool varListCut_ = false, objListCut_ = false;
};

}  // namespace tv
