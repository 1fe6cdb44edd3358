/*
 * Runs the merge window. Each read fills one slot (data set, path, input lists) from a vector file
 * or a plain table. While any data set holds variables, each read or change of a structure option
 * rebuilds the merged structure with tv::NewStructure and refills List5 and List6. Renames and the
 * delete lists List7 and List8 change only what the window holds, and runSettings collects them
 * with the options into MergeRunSettings. Command4 checks them with MergeRunCheck, runs
 * VectorMergeRun on a copy of the structure and the shared data sets, writes the result as a table
 * or a vector file, and can then re-read both inputs. Reads and runs start through beginRun, and
 * reads also hold a WorkFileReadLock; a busy lock gives a warning and reads nothing.
 */
#include "attributes/vector_merge_window.h"

#include <climits>
#include <filesystem>

#include "platform/run_button.h"
#include "core/file_common.h"
#include "core/numform.h"
#include "core/read_file.h"
#include "core/read_table.h"
#include "core/variables.h"
#include "core/vector_file.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "core/feedback.h"
#include "platform/textfile.h"
#include "kit/label_feedback.h"
#include "kit/load.h"
#include "kit/show_status.h"
#include "kit/run_write.h"

namespace tv {

namespace {

// Scratch file name given to both the vector reader and the table reader.
constexpr const char* kWork = "temp1.tmp";
// Closing entry of a list cut at its limit. pickRenameTarget refuses it because it stands for no
// name.
constexpr const char* kMore = "以下略";

// Adds item(0) to item(limit-1), then kMore when count exceeds limit. For example, count 5 and
// limit 3 give three items and kMore, four entries in all. A count of 0 adds nothing.
void FillList(ListBox& list, int count, int limit, const std::function<std::string(int)>& item) {
    for (int i = 0; i < count && i < limit; ++i) list.addItem(item(i));
    if (count > limit) list.addItem(kMore);
}

}  // namespace

AttributeConditionBlock::Names VectorMerge::conditionNames() {
    AttributeConditionBlock::Names n;
    n.missingBox = "Check3";
    n.compactCaptions = true;
    n.upperLabel = "上限値（ｔ1）";
    n.lowerLabel = "下限値（ｔ2）";
    // Frame2 and Frame4 are the window's own.
    n.upperFrame = "FrameUpper";
    n.lowerFrame = "FrameLower";
    n.joinFrame = "FrameJoin";
    return n;
}

VectorMerge::VectorMerge() : Form("VectorMerge") {
    setCaption("ベクトルファイルの統合");
    setSize(15660, 10500);

    Label40.setCaption(
        "複数のベクトルファイルのマージを行います．いったん全て読み込んでから操作するので，結果を格納するファイルが読み込み側にあらわれてもかまいません．また再読込しなければメモリ上のファイルは変更されません．");
    Label40.move(120, 60, 15000, 480);

    // File 1, file 2 and the output, side by side.
    Label41.setCaption("ファイル1");
    Label41.move(120, 600, 2200, 255);
    column1_.placeStacked(120, 880, 2200, 1160, 1000);
    Command2.setCaption("↓読込");
    Command2.move(120, 3840, 1000, 360);
    Label35.move(1200, 3880, 1120, 255);
    Label42.setCaption("変数");
    Label42.move(120, 4240, 1000, 255);
    List1.move(120, 4500, 1080, 1800);
    Label43.setCaption("図形");
    Label43.move(1240, 4240, 1000, 255);
    List3.move(1240, 4500, 1080, 1800);

    Label44.setCaption("ファイル2");
    Label44.move(2460, 600, 2200, 255);
    column2_.placeStacked(2460, 880, 2200, 1160, 1000);
    Command3.setCaption("↓読込");
    Command3.move(2460, 3840, 1000, 360);
    Label34.move(3540, 3880, 1120, 255);
    List2.move(2460, 4500, 1080, 1800);
    List4.move(3580, 4500, 1080, 1800);

    Command1.setCaption("全読込");
    Command1.move(120, 6360, 4540, 360);
    Label18.move(120, 6760, 4540, 255);
    Check100.setCaption("ベクトルの読込時チェック省略");
    Check100.move(120, 7060, 4540, 300);

    Frame1.setCaption("外部ファイル");
    Frame1.move(120, 7420, 4540, 1000);
    Label45.setCaption("欠損値");
    Label45.move(120, 330, 900, 255);
    Option1.setCaption("データ無");
    Option1.move(1080, 300, 1300, 300);
    Option2.setCaption("ピリオド");
    Option2.move(2440, 300, 1300, 300);
    Option3.setCaption("その他");
    Option3.move(1080, 620, 1300, 300);
    Text1.move(2440, 620, 1300, 300);

    Label46.setCaption("図形はファイル1優先");
    Label46.move(120, 8500, 4540, 255);

    // Structure options.
    Frame2.setCaption("変数重複のとき");
    Frame2.move(4800, 600, 2600, 1300);
    Option4.setCaption("ファイル１優先");
    Option4.move(120, 260, 2300, 300);
    Option5.setCaption("ファイル２優先");
    Option5.move(120, 580, 2300, 300);
    Option6.setCaption("別変数名作成");
    Option6.move(120, 900, 2300, 300);
    Check1.setCaption("欠損値はあるほうで充当");
    Check1.move(4800, 1960, 2600, 300);

    Frame3.setCaption("図形レコード");
    Frame3.move(4800, 2340, 2600, 1700);
    Option7.setCaption("図形名をキーにしてマージ");
    Option7.move(100, 260, 2480, 300);
    Option11.setCaption("キー変数で属性のみマージ");
    Option11.move(100, 580, 2480, 300);
    Text13.move(360, 900, 2100, 300);
    Option8.setCaption("全て別図形");
    Option8.move(120, 1260, 2400, 300);
    Check4.setCaption("図形名ﾁｪｯｸ略");
    Check4.move(4800, 4100, 1600, 300);
    Command6.setCaption("キー変数");
    Command6.move(6440, 4100, 960, 360);

    // The merged structure.
    Label47.setCaption("新変数名");
    Label47.move(7560, 600, 1800, 255);
    List5.move(7560, 880, 1800, 3000);
    Label48.setCaption("新図形名");
    Label48.move(9480, 600, 1800, 255);
    List6.move(9480, 880, 1800, 3000);
    Label49.setCaption("名称変更");
    Label49.move(7560, 3960, 1000, 255);
    Label32.move(8600, 3960, 2700, 255);
    Text12.move(7560, 4240, 2700, 300);
    Command10.setCaption("適用");
    Command10.move(10320, 4220, 960, 360);
    Command7.setCaption("削除");
    Command7.move(7560, 4660, 960, 360);
    Label50.setCaption("削除変数リスト");
    Label50.move(7560, 5060, 1800, 255);
    List7.move(7560, 5320, 1800, 1500);
    Command8.setCaption("削除");
    Command8.move(9480, 4660, 960, 360);
    Label51.setCaption("削除図形リスト");
    Label51.move(9480, 5060, 1800, 255);
    List8.move(9480, 5320, 1800, 1500);

    // Selection.
    Frame4.setCaption("空間範囲で選択");
    Frame4.move(11460, 600, 3780, 1700);
    Option9.setCaption("全空間");
    Option9.move(120, 260, 1600, 300);
    Option10.setCaption("以下の座標範囲(m)");
    Option10.move(1740, 260, 1960, 300);
    Text2.move(120, 700, 1700, 300);
    Text3.move(1940, 700, 1700, 300);
    Text4.move(120, 1140, 1700, 300);
    Text8.move(1940, 1140, 1700, 300);
    Command9.setCaption("選択変数ｓ");
    Command9.move(11460, 2400, 1400, 360);
    Label52.setCaption("選択変数（ｓ）");
    Label52.move(12960, 2330, 2200, 255);
    Text9.move(12960, 2590, 2200, 280);
    condition.placeNarrow(11460, 2880);

    Check2.setCaption("外部ファイルに保存");
    Check2.move(4800, 4600, 2600, 300);
    Check5.setCaption("終了後に再読込");
    Check5.move(4800, 4940, 2600, 300);
    outColumn_.placeStacked(4800, 5400, 2600, 1180, 1000);
    Command4.setCaption("統合実行");
    Command4.move(7560, 8000, 1800, 420);
    Label11.move(7560, 8500, 3700, 255);
    Command5.setCaption("終了");
    Command5.move(14000, 9600, 1200, 420);

    TV_CLICKS(Command1, Command2, Command3, Command4)
    Command5.Click = [this] { CloseTool(*this); };
    TV_CLICKS(Command6)
    Command7.Click = [this] { PickToListUnique(List5, List7); };
    Command8.Click = [this] { PickToListUnique(List6, List8); };
    Command9.Click = [this] { PickToText(List5, Text9); };
    TV_CLICKS(Command10)
    List5.DblClick = [this] { List5_DblClick(); };
    List6.DblClick = [this] { List6_DblClick(); };
    List7.DblClick = [this] { RemoveFromList(List7); };
    List8.DblClick = [this] { RemoveFromList(List8); };
    // Each of these options changes the merged structure, so a click rebuilds it at once. The
    // loading_ flag makes that rebuild return during Form_Load.
    for (OptionButton* o : {&Option4, &Option5, &Option6, &Option7, &Option8, &Option11})
        o->Click = [this] { NewStructure(); };
}

// Resets the boxes, lists and options to their defaults, with loading_ held true so that any
// rebuild started meanwhile returns at once. data1_, data2_ and structure_ are left as they were;
// only the lists that show them are cleared.
void VectorMerge::Form_Load() {
    loading_ = true;
    // missvalue goes to both the vector reader and the vector writer.
    missvalue = "null";
    Text7.setText("");
    Text11.setText("");
    Text10.setText("新vector.csv");
    for (TextBox* t : {&Text1, &Text2, &Text3, &Text4, &Text8, &Text9, &Text12, &Text13}) t->setText("");
    for (ListBox* l : {&List1, &List2, &List3, &List4, &List5, &List6, &List7, &List8}) l->clear();
    for (Label* l : {&Label11, &Label18, &Label32, &Label34, &Label35}) l->setCaption("");
    Option1.setValue(true);
    Option4.setValue(true);
    Check1.setValue(0);
    Option8.setValue(true);
    Check4.setValue(1);
    Option9.setValue(true);
    condition.setDefaults();
    Check2.setValue(0);
    Check5.setValue(1);
    Check100.setValue(1);
    loading_ = false;
}

// Bundles the controls and members of file 1 or file 2. Any number other than 1 gives file 2's
// slot.
VectorMerge::Slot VectorMerge::slot(int number) {
    if (number == 1) return Slot{1, in1_, Command2, List1, List3, Label35, data1_, path1_};
    return Slot{2, in2_, Command3, List2, List4, Label34, data2_, path2_};
}

// Missing-value style for plain tables, used both when reading and when exporting. Option2 and
// Option3 choose Period and Other; otherwise TableMissing keeps its starting kind. Text1's text is
// copied whatever the kind.
TableMissing VectorMerge::tableMissing() const {
    TableMissing m;
    if (Option2.value()) m.kind = TableMissing::Period;
    else if (Option3.value()) m.kind = TableMissing::Other;
    m.other = Text1.text();
    return m;
}

// No option set gives File1, the same as Option4.
MergePriority VectorMerge::priority() const {
    if (Option5.value()) return MergePriority::File2;
    if (Option6.value()) return MergePriority::Separate;
    return MergePriority::File1;
}

// No option set gives Separate, the same as Option8.
MergeFigures VectorMerge::figures() const {
    if (Option7.value()) return MergeFigures::ByName;
    if (Option11.value()) return MergeFigures::ByKey;
    return MergeFigures::Separate;
}

// Reads the slot's file, fills its variable and figure lists and, when build is set, rebuilds the
// structure. It returns false, with Label18 showing why, when the name box is empty, the first
// field cannot be read or the reader stops. Command4 is disabled on entry and enabled again only
// on the success path here.
bool VectorMerge::readFile(int number, const WorkFileReadLock& reading, bool build) {
    Slot s = slot(number);
    Command4.setEnabled(false);
    if (s.trio.name.text().empty()) {
        Label18.setCaption("ファイル名不在");
        return false;
    }
    RunButtonScope busy(s.button, "読込中", "↓読込");
    // The data set is absent from here on until the read succeeds, and the
    // caption of a run on it goes.
    s.data.reset();
    Label11.setCaption("");
    // Every failure from here on goes through fail, which shows the error and returns false.
    auto fail = [&] {
        Label18.setCaption("読込エラー");
        return false;
    };

    const std::string path = s.trio.path();
    std::string first;
    // If the first field cannot be read, the slot stays absent and its lists are cleared before
    // the warning.
    if (!ReadFirstField(path, first)) {
        s.vars.clear();
        s.figs.clear();
        WarningBox(CannotOpenMessage(s.trio.name.text()));
        return fail();
    }
    Label18.setCaption(PercentText(0));
    s.vars.clear();
    s.figs.clear();
    // The file is read into a new data set, so s.data is set only after a whole read. A stopped
    // read drops that data set.
    auto d = std::make_shared<VectorData>();
    if (first == "vector") {
        FileReadOptions o;
        o.path = path;
        o.workFile = kWork;
        o.missvalue = missvalue;
        // Check100 is passed as a function, so the reader reads the box when it needs it rather
        // than once here.
        o.skipFigureChecks = [this] { return Check100.checked(); };
        o.progress = LabelFeedback(Label18);
        if (ShowIfStopped(ReadVectorFile(reading, *d, o))) return fail();
        // The marker is blank for a vector file and set for a table read.
        s.marker.setCaption("");
    } else {
        // A raster file loses its trailing commas; anything else is taken as
        // a plain table and copied as it is.
        TableFileReadOptions o;
        o.path = path;
        o.workFile = kWork;
        o.trimCommas = first == "raster";
        o.table.missing = tableMissing();
        o.progress = LabelFeedback(Label18);
        if (ShowIfStopped(ReadTableFile(reading, *d, o))) return fail();
        s.marker.setCaption("外部ファイル");
    }

    // File 1's lists stop at kListLimit with a closing kMore entry; file 2's lists are filled in
    // full.
    const int limit = number == 1 ? kListLimit : INT_MAX;
    FillList(s.vars, d->valn(), limit, [&](int i) { return d->valname(i + 1); });
    FillList(s.figs, d->objn(), limit, [&](int i) { return std::string(d->objname(i + 1)); });
    s.data = std::move(d);
    s.path = path;
    if (build) NewStructure();
    Label18.setCaption("100 %");
    Command4.setEnabled(true);
    return true;
}

// A click does nothing when beginRun gives no guard. A busy work-file lock gives a warning instead
// of a read.
void VectorMerge::Command2_Click() {
    auto run = beginRun();
    if (!run) return;
    WorkFileReadLock reading;
    if (!reading.ok()) return WarnReadBusy();
    readFile(1, reading);
}

void VectorMerge::Command3_Click() {
    auto run = beginRun();
    if (!run) return;
    WorkFileReadLock reading;
    if (!reading.ok()) return WarnReadBusy();
    readFile(2, reading);
}

// Reads file 1, then file 2, from the names in Text7 and Text11, under one lock and one busy
// caption on Command1. For example, with both names set and no file 2 held, file 1 is read without
// a build. If file 2 then fails, NewStructure builds from file 1 alone; if it succeeds, file 2's
// read builds the structure. read becomes false if either read fails.
void VectorMerge::readBoth() {
    bool read = true;
    {
        WorkFileReadLock reading;
        if (!reading.ok()) return WarnReadBusy();
        RunButtonScope busy(Command1, "読込中", "全読込");
        // A successful read of file 2 builds the structure anew. With both
        // files named and no file 2 held (whose names a failed read would
        // leave in the structure), file 1's structure is built only when
        // that read fails.
        const bool defer = !Text7.text().empty() && !Text11.text().empty() && !data2_;
        bool pending = false;
        if (!Text7.text().empty()) {
            read = readFile(1, reading, !defer);
            pending = read && defer;
        }
        if (!Text11.text().empty() && !readFile(2, reading)) {
            read = false;
            if (pending) NewStructure();
        }
    }
    // A read that failed says so, even when the other one succeeded after it.
    Label18.setCaption(read ? "100%　読込完了" : "読込エラー");
}

void VectorMerge::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    readBoth();
}

// Returns while loading, or when neither data set holds a variable, leaving the previous structure
// and lists in place. Otherwise it clears the merged lists, the delete lists and the rename
// target, which belong to the old structure, and then builds and shows the new one.
void VectorMerge::NewStructure() {
    if (loading_) return;
    // For example, file 1 with no variables and no file 2 gives 0 + 0, and the old structure
    // stays.
    if ((data1_ ? data1_->valn() : 0) + (data2_ ? data2_->valn() : 0) == 0) return;
    for (ListBox* l : {&List5, &List6, &List7, &List8}) l->clear();
    Text12.setText("");
    Label32.setCaption("");
    // A renameList_ of 0 means no rename target, and Command10 then does nothing.
    renameList_ = 0;
    renamePos_ = 0;
    structure_ = tv::NewStructure(data1_.get(), data2_.get(), priority(), figures(), Check4.value() == 1,
                                  LabelFeedback(Label18));
    fillMergedLists(kListLimit);
}

// List5 and List6 are disabled while they fill. varListCut_ and objListCut_ record whether a kMore
// entry ends each list, so pickRenameTarget can tell it from a name. With INT_MAX neither list is
// cut.
void VectorMerge::fillMergedLists(int limit) {
    List5.clear();
    List6.clear();
    List5.setEnabled(false);
    List6.setEnabled(false);
    FillList(List5, structure_.newvaln(), limit,
             [&](int i) { return structure_.newvalname[static_cast<std::size_t>(i)]; });
    FillList(List6, structure_.newobjn(), limit,
             [&](int i) { return structure_.newobjname[static_cast<std::size_t>(i)]; });
    varListCut_ = structure_.newvaln() > limit;
    objListCut_ = structure_.newobjn() > limit;
    List5.setEnabled(true);
    List6.setEnabled(true);
}

// The key is picked from List5, the merged variable names, not from either file's own list.
void VectorMerge::Command6_Click() {
    PickToText(List5, Text13);
    if (Option11.value()) NewStructure();
}

void VectorMerge::List5_DblClick() { pickRenameTarget(List5, varListCut_, 'v'); }

void VectorMerge::List6_DblClick() { pickRenameTarget(List6, objListCut_, 'o'); }

// Remembers the list ('v' or 'o') and the 1-based position of the entry double-clicked, and shows
// its name in Text12 and Label32. The position indexes structure_'s name vectors directly, which
// holds because FillList adds the names from the first one in order.
void VectorMerge::pickRenameTarget(ListBox& list, bool cut, char which) {
    const int i = list.listIndex();
    // The closing "以下略" entry of a cut list stands for no name of its own.
    if (i < 0 || (cut && i >= kListLimit)) return;
    Text12.setText(list.list(i));
    Label32.setCaption(list.list(i));
    renameList_ = which;
    renamePos_ = i + 1;
}

// Writes the new name straight into structure_, so later runs use it until NewStructure replaces
// the structure and the rename is lost.
void VectorMerge::Command10_Click() {
    std::string name = Text12.text();
    if (renameList_ == 0) return;
    std::vector<std::string>& names = renameList_ == 'v' ? structure_.newvalname : structure_.newobjname;
    // Ignores a remembered position that falls outside the current names.
    if (renamePos_ < 1 || renamePos_ > static_cast<int>(names.size())) return;
    if (renameList_ == 'v') {
        // A variable's new name as the file will hold it, beside the other
        // names of the merged file (those renamed before included); one of
        // nothing but blanks is taken as an empty box.
        std::vector<std::string> others = names;
        others.erase(others.begin() + (renamePos_ - 1));
        const NewVariableName n = CheckNewVariableName(name, NameFile::Vector, others);
        // An empty result gets past this test and then stops at the name.empty() check, so the
        // name stays unchanged.
        if (n.fault != NewNameFault::Empty && !n.ok())
            return WarningBox(NewVariableNameMessage("名称変更", n, NameFile::Vector));
        name = n.fault == NewNameFault::Empty ? std::string() : n.name;
    } else if (std::string m = TypedTextMessage("名称変更", name); !m.empty()) {
        // A figure's new name the file would not give back as typed.
        return WarningBox(m);
    }
    if (name.empty()) return;
    // Refuses a name equal to any other entry of the same list, for variables as well as figures.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (static_cast<int>(i) + 1 != renamePos_ && names[i] == name) {
            WarningBox("図形名が重複しています");
            return;
        }
    }
    names[static_cast<std::size_t>(renamePos_ - 1)] = name;
    Label32.setCaption("");
    Text12.setText("");
    // The delete lists are emptied and the merged lists refilled in full with INT_MAX, so after a
    // rename neither merged list is cut.
    for (ListBox* l : {&List5, &List6, &List7, &List8}) l->clear();
    fillMergedLists(INT_MAX);
}

// Reads every setting from the controls at the moment of the call. The delete lists are passed as
// names, not as positions.
MergeRunSettings VectorMerge::runSettings() const {
    MergeRunSettings st;
    st.priority = priority();
    st.figures = figures();
    st.fillMissing = Check1.value() == 1;
    st.keyName = Text13.text();
    for (int i = 0; i < List7.listCount(); ++i) st.deleteVariables.push_back(List7.list(i));
    for (int i = 0; i < List8.listCount(); ++i) st.deleteFigures.push_back(List8.list(i));
    st.useRange = Option10.value();
    st.x1 = Text2.text();
    st.x2 = Text3.text();
    st.y1 = Text4.text();
    st.y2 = Text8.text();
    st.condition = condition.settings(Text9.text());
    st.outputName = Text10.text();
    st.name1 = Text7.text();
    st.name2 = Text11.text();
    return st;
}

// The steps run in this order: run guard, at least one data set held, MergeRunCheck, output target
// check, run, write, and the optional re-read.
void VectorMerge::Command4_Click() {
    auto run = beginRun();
    if (!run) return;
    RunLabel status(Label11, PercentText(0));
    if (!data1_ && !data2_) return WarningBox(kReadFirstMessage);
    const MergeRunSettings st = runSettings();
    bool nothing = false;
    const std::string refused = MergeRunCheck(structure_, st, nothing);
    // `nothing` ends the click before any refusal message is shown, with a warning only in the
    // key-mode case.
    if (nothing) {
        // Key mode joins file 2's attributes onto file 1's figures: with
        // file 2 read alone there is nothing to join them onto.
        if (st.figures == MergeFigures::ByKey && !data1_ && data2_) WarningBox(merge_text::kKeyNeedsFile1);
        return;
    }
    if (!refused.empty()) {
        WarningBox(refused);
        return;
    }
    // The run works on its own copy of the structure and holds the data sets
    // it started with: clicks during its yields cannot change what it merges,
    // and a further run finds the structure as this one found it.
    const MergedStructure s = structure_;
    const std::shared_ptr<const VectorData> d1 = data1_, d2 = data2_;
    // The result may replace file 1 or file 2 of the merge (with the re-read,
    // a merge into file 1 goes on from the merged file); any other file the
    // window read stays refused.
    const std::string in1 = d1 ? path1_ : std::string(), in2 = d2 ? path2_ : std::string();
    {
        // The inputs are allowed as targets only inside these scopes: once here for the target
        // check, and again for the write.
        const WriteBackScope back1(in1), back2(in2);
        if (ShowIfStopped(OutputTargetCheck(out_.path()))) return;
    }
    {
        RunButtonScope busy(Command4, "実行中", "統合実行");
        MergeRunResult r = VectorMergeRun(d1.get(), d2.get(), s, st, LabelFeedback(Label11));
        // A Stopped result with an empty message ends quietly. Neither a Stopped nor a NoneKept
        // result writes anything.
        if (r.status == MergeRunResult::Stopped) {
            if (!r.message.empty()) WarningBox(r.message);
            return;
        }
        // Unlike Stopped, NoneKept still re-reads both files when Check5 is set, and ends the
        // status label with its own caption.
        if (r.status == MergeRunResult::NoneKept) {
            WarningBox(r.message);
            if (Check5.value() == 1) readBoth();
            status.end("処理中止");
            return;
        }
        const std::string path = out_.path();
        RunStatus written;
        {
            const WriteBackScope back1(in1), back2(in2);
            // Check2 chooses a table export with the window's missing-value style; otherwise a
            // vector file is written with missvalue. Both writers get r.places, so their refusals
            // can name the input figures.
            if (Check2.value() == 1) {
                written = TableExport(path, r.out, tableMissing(), LabelFeedback(Label11), r.places);
            } else {
                FileContext ctx;
                ctx.missvalue = missvalue;
                ctx.progress = WindowFeedback();
                ctx.places = r.places;
                written = VectorFileWrite(path, r.out, ctx);
            }
        }
        // A failed write skips the re-read and the completed status.
        if (ShowIfStopped(written)) return;
        // The re-read runs while Command4 still shows its busy caption.
        if (Check5.value() == 1) readBoth();
    }
    status.end(kDoneCompleteShort);
}

}  // namespace tv
