/*
 * Reads a data file into a shared data set, lets the user choose a dependent variable (with a
 * trials column for the hits-and-trials model) and either chosen independent variables or the
 * plane coordinates, then runs the regional cluster search and writes its results. Command1_Click
 * sets data_, readPath_ and readName_ together, and Command4_Click works only on what the last
 * successful read left there. Which controls are visible follows Option_Click and Check3_Click,
 * which Form_Load calls after setting its defaults. A run fills the log list first, then writes
 * the mesh polygons together with the data-file write-back. Only after that write succeeds does
 * the data set take the region variables.
 */
#include "stats/cluster_window.h"

#include "core/read_file.h"
#include "core/file_common.h"
#include "core/numform.h"
#include "core/vector_file.h"
#include "kit/label_feedback.h"
#include "kit/load.h"
#include "kit/log_list.h"
#include "kit/show_status.h"
#include "kit/run_write.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "platform/run_button.h"
#include "platform/textfile.h"
#include "stats/cluster_input.h"
#include "stats/cluster_run.h"

namespace tv {

namespace {

const char* const kHelp =
    "空間をメッシュに切り，メッシュ内のpointの属性により，類似した隣接メッシュを統合してクラスターを作ります．"
    "空間は地理的空間以外の多次元の属性変数でもかまいません．";

// "Text2": the largest number of divisions, a number rounded to a whole
// number (halves to even) of at least 1.
bool DivisionLimit(const std::string& text, int& L) {
    double v = 0;
    if (!StrictNumber(text, v)) return false;
    // Halves go to the even whole number: "4.5" gives 4 and "5.5" gives 6. "0.4" rounds to 0 and
    // is refused, and anything above the int range is clamped to 2147483647.
    const double r = RoundHalfEven(v);
    if (r < 1) return false;
    L = r > 2147483647.0 ? 2147483647 : static_cast<int>(r);
    return true;
}

}  // namespace

// Sets every caption, connects the click handlers and places the controls. Initial values are left
// to Form_Load.
Cluster::Cluster() : Form("Cluster") {
    setCaption("領域クラスター");
    Label1.setCaption("領域のクラスター分析");
    Label1.setFont(12, true);
    Label16.setCaption(kHelp);
    Label9.setCaption("ステップ１：　ファイル読み込み");
    Label6.setCaption("データファイル");
    Label2.setCaption("ファイル名");
    Command1.setCaption("ファイル読込");
    Check100.setCaption("check略");
    Label10.setCaption("ステップ２：　変数を選択");
    Label3.setCaption("属性変数");
    Frame2.setCaption("従属変数（必須）");
    Option3.setCaption("普通の値");
    Option5.setCaption("0/1データ");
    Option6.setCaption("当り回数と試行回数");
    Label8.setCaption("試行回数");
    for (CommandButton* b : {&Command7, &Command10, &Command2}) b->setCaption("→");
    for (CommandButton* b : {&Command8, &Command9, &Command3}) b->setCaption("←");
    Label5.setCaption("独立変数（必須）");
    Label4.setCaption("　（独立変数が地理座標値の場合はpointのみ）");
    Check3.setCaption("独立変数は地理座標値");
    Frame1.setCaption("統合可能なメッシュ");
    Option1.setCaption("辺で接する");
    Option2.setCaption("点で接しても可");
    Label7.setCaption("各変数の最大分割数：");
    Label12.setCaption("メッシュ当たりサンプル数の平均値の下限：　");
    Label13.setCaption("（サンプル数＝図形数；　メッシュ数＝分割数^考慮した変数の数）");
    Command4.setCaption("実　行");
    Command6.setCaption("計算ログ保存");
    Command5.setCaption("終了");

    TV_CLICKS(Command1, Command7, Command8, Command10, Command9, Command2, Command3, Command4, Command6, Command5)
    for (OptionButton* o : {&Option3, &Option5, &Option6}) o->Click = [this] { Option_Click(); };
    TV_CLICKS(Check3)
    List1.DblClick = [this] { List1_DblClick(); };
    DblClickForward(List2, Command3);
    layout();
}

// Controls declared inside Frame2 and Frame1 take small coordinates because they are placed within
// those frames.
void Cluster::layout() {
    setSize(12800, 9900);
    Label1.move(120, 60, 4100, 420);
    Label16.move(4400, 60, 8100, 780);
    Label9.move(120, 900, 4000, 255);
    Label6.move(120, 1180, 2400, 255);
    column_.placeBeside(120, 1460, 3000, 1400, 2600, 1000);
    Command1.move(120, 3680, 1500, 375);
    Label18.move(1740, 3740, 2000, 255);
    Check100.move(3900, 3700, 1900, 300);
    Label10.move(120, 4200, 4000, 255);
    Label3.move(120, 4480, 2200, 255);
    List1.move(120, 4740, 2200, 4500);
    Frame2.move(2460, 4480, 3400, 2060);
    Option3.move(120, 260, 1400, 280);
    Option5.move(1640, 260, 1600, 280);
    Option6.move(120, 560, 3100, 280);
    Command7.move(120, 900, 450, 330);
    Text1.move(640, 915, 2100, 300);
    Command8.move(2820, 900, 450, 330);
    Label8.move(120, 1320, 1500, 255);
    Command10.move(120, 1600, 450, 330);
    Text4.move(640, 1615, 2100, 300);
    Command9.move(2820, 1600, 450, 330);
    Label5.move(2460, 6660, 3400, 255);
    Label4.move(2460, 6920, 3400, 500);
    Check3.move(2460, 7460, 3400, 300);
    Command2.move(2460, 7820, 450, 330);
    List2.move(2980, 7820, 2300, 1420);
    Command3.move(5360, 7820, 450, 330);
    Frame1.move(6100, 900, 3000, 980);
    Option1.move(120, 280, 2700, 280);
    Option2.move(120, 600, 2700, 280);
    Label7.move(6100, 2040, 3000, 255);
    Text2.move(9200, 2000, 900, 300);
    Label12.move(6100, 2420, 4600, 255);
    Text5.move(10800, 2380, 900, 300);
    Label13.move(6100, 2780, 6400, 500);
    Command4.move(6100, 3400, 1500, 450);
    Label11.move(7700, 3500, 3000, 255);
    List3.move(6100, 3960, 6400, 4600);
    Text3.move(6100, 8760, 2800, 300);
    Command6.move(9000, 8740, 1800, 375);
    Command5.move(11300, 8740, 1200, 375);
}

// Sets the defaults: the binary model, edge merging, at most 4 divisions, at least 2 figures per
// mesh, and coordinates as the independent variables. Any earlier read is forgotten.
void Cluster::Form_Load() {
    for (Label* l : {&Label18, &Label11}) l->setCaption("");
    for (ListBox* l : {&List1, &List2, &List3}) l->clear();
    Text7.setText("point.csv");
    Text1.setText("");
    Text4.setText("");
    Text2.setText("4");
    Text5.setText("2");
    Text3.setText("division.txt.csv");
    Option1.setValue(true);
    Option5.setValue(true);
    Check3.setValue(1);
    // As the user's clicks on them would: the trials row and the arrows of
    // the independent list hidden.
    Option_Click();
    Check3_Click();
    Check100.setValue(1);
    // This missing-value text is passed to every read and to the write-back.
    missvalue = "null";
    data_.reset();
    readPath_.clear();
    readName_.clear();
}

void Cluster::Command1_Click() {
    // If beginRun gives nothing, the click does nothing and the current data set is kept.
    auto run = beginRun();
    if (!run) return;
    const std::string path = trio1_.path(), name = Text7.text();
    // Without a name the read does not start: the data set stays.
    if (RefuseUnnamedRead({path})) return;
    auto d = std::make_shared<VectorData>();
    // A fresh data set is filled, so a failed read never leaves a half-read set in data_.
    const bool ok =
        ReadButton(*d, StatsReadOf(trio1_, Command1, Label18, {&List1, &List2}, Check100, missvalue), {&Label11});
    // After a failure nothing is read.
    data_ = ok ? d : nullptr;
    readPath_ = ok ? path : std::string();
    readName_ = ok ? name : std::string();
}

void Cluster::Command7_Click() { PickNumericToText(List1, Text1); }
void Cluster::Command8_Click() { ClearText(Text1); }
void Cluster::Command10_Click() { PickNumericToText(List1, Text4); }
void Cluster::Command9_Click() { ClearText(Text4); }
void Cluster::Command2_Click() { MoveNumericToList(List1, List2); }
void Cluster::Command3_Click() { MoveBack(List2, List1); }

// When coordinates are chosen, the run fills List2 itself, so a double-click moves nothing.
void Cluster::List1_DblClick() {
    if (!Check3.checked()) Command2_Click();
}

void Cluster::Check3_Click() {
    // The arrows for List2 appear only while the user picks the independent variables by hand.
    const bool chosen = !Check3.checked();
    Command2.setVisible(chosen);
    Command3.setVisible(chosen);
}

void Cluster::Option_Click() {
    // The trials box and its arrows are shown and enabled only for the hits-and-trials model.
    const bool trials = Option6.value();
    Text4.setEnabled(trials);
    for (Control* c : std::initializer_list<Control*>{&Text4, &Command9, &Command10, &Label8}) c->setVisible(trials);
}

void Cluster::Command4_Click() {
    auto run = beginRun();
    if (!run) return;
    RunButtonScope busy(Command4, "実行中", "実行");
    RunLabel status(Label11);
    List3.clear();
    // The run works on the data set and file of the last read.
    const std::shared_ptr<VectorData> d = data_;
    const std::string target = readPath_;
    if (!d) {
        WarningBox(kReadFirstMessage);
        return;
    }
    // The checks run in a fixed order: a data set, the division limit, the columns, the per-mesh
    // lower limit, gathering, then the polygon-file clash. The first one that fails warns and
    // returns.
    ClusterSettings s;
    if (!DivisionLimit(Text2.text(), s.L)) {
        WarningBox("各変数の最大分割数には1以上の半角の整数を入れてください");
        return;
    }
    ClusterChoice choice;
    choice.coordinates = Check3.checked();
    if (choice.coordinates) {
        // With coordinates, List2 is refilled with the coordinate names, and any variables placed
        // there by hand are dropped.
        List2.clear();
        for (const std::string& name : CoordinateNames(*d)) List2.addItem(name);
    } else {
        for (int i = 0; i < List2.listCount(); ++i) choice.independents.push_back(List2.list(i));
    }
    choice.dependent = Text1.text();
    choice.trials = Text4.text();
    // Option3 means the normal model and Option6 means hits and trials. Anything else, including
    // Option5, is treated as binary.
    choice.model = Option3.value()   ? ClusterModel::Normal
                   : Option6.value() ? ClusterModel::HitsTrials
                                     : ClusterModel::Binary;
    ClusterColumns columns;
    if (RunStatus r = ClusterFindColumns(*d, choice, columns); !r) {
        if (!r.message.empty()) WarningBox(r.message);
        return;
    }
    if (!StrictNumber(Text5.text(), s.S)) {
        WarningBox("メッシュ当たりサンプル数の平均値の下限には半角の数値を入れてください");
        return;
    }
    s.model = choice.model;
    s.rule = Option2.value() ? MergeRule::Corner : MergeRule::Edge;
    ClusterData data;
    if (RunStatus r = ClusterGather(*d, choice, columns, data); !r) {
        WarningBox(r.message);
        return;
    }
    // With coordinates, the polygon output would overwrite the very file the regions are written
    // back into, so the run is refused.
    if (choice.coordinates && SameFile(target, kClusterPolygonFile)) {
        WarningBox(std::string("データファイルが ") + kClusterPolygonFile + " なので，結果のメッシュを書き込めません");
        return;
    }

    ClusterReportContext context;
    context.fileName = readName_;
    context.dependent = choice.dependent;
    context.coordinates = choice.coordinates;
    context.rule = s.rule;
    context.model = s.model;
    ClusterRunResult result = ClusterRun(data, s, context, LabelFeedback(Label11));
    // The log is appended before the result is checked, so a stopped run still shows its skipped
    // patterns.
    AppendLog(List3, result.log);
    if (!result) {
        if (!result.message.empty()) WarningBox(result.message);
        return;
    }
    // The meshes replace "ClusterPolygon.csv" together with the write-back,
    // or not at all: a failed run leaves the meshes of the last run that
    // ended well beside the data file that holds its regions.
    TextWriter polygons;
    if (choice.coordinates) {
        // Lines are written only into an opened file. If opening fails, the run returns before the
        // write-back, and the data file stays untouched.
        bool opened = polygons.open(kClusterPolygonFile);
        for (const std::string& line : result.polygon)
            if (opened) polygons.writeLine(line);
        if (!opened) {
            WarningBox(StartFolderWriteMessage(kClusterPolygonFile));
            return;
        }
    }
    TextWriter* const withPolygons[] = {&polygons};
    // Without coordinates the span is empty, and only the data file is written.
    const std::span<TextWriter* const> together =
        choice.coordinates ? std::span<TextWriter* const>(withPolygons) : std::span<TextWriter* const>();
    // The region counts go back into the data file read; the window's data
    // set takes them only once the file holds them, so that a run again
    // after a failed write adds them once.
    VectorData extended = WithRegionVariables(*d, result.records, result.C);
    FileContext ctx;
    ctx.missvalue = missvalue;
    {
        // The scope ends before *d is replaced, so the data set changes only after the file has
        // been written and the scope has closed.
        const WriteBackScope back(target);
        if (ShowIfStopped(TrimmedCopy(extended, target, ctx, kTrimWork, together))) return;
    }
    *d = std::move(extended);
    status.end();
}

// Saves the log list under the name typed in Text3.
void Cluster::Command6_Click() { LogListSave(List3, Text3.text()); }
void Cluster::Command5_Click() { CloseTool(*this); }

}  // namespace tv
