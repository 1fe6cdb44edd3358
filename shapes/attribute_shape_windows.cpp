/*
 * Turns the four attribute-shape windows into working tools. Each constructor sets the captions,
 * binds the buttons and places the controls. Form_Load sets the default file names and empties the
 * boxes, lists and labels. A read button loads the source file into the window's shared data set
 * (data_), and a run button checks the boxes, then passes that data set to a run declared in
 * attribute_shapes.h. Every read and run handler first calls beginRun() and returns when it yields
 * nothing. Val2Circle and Val2Point share ReadSource and the local RunWrite; ObjShift alone puts
 * its results back into data_ and may re-read afterwards.
 */
#include "shapes/attribute_shape_windows.h"

#include <functional>

#include "platform/run_button.h"
#include "core/file_common.h"
#include "kit/load.h"
#include "core/numform.h"
#include "core/vector_file.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "core/feedback.h"
#include "core/read_file.h"
#include "platform/textfile.h"
#include "shapes/attribute_shapes.h"
#include "kit/label_feedback.h"
#include "kit/run_write.h"
#include "kit/show_status.h"

namespace tv {

namespace {

// The read of the circle and point windows: the file through "temp2.tmp",
// its attribute names into the list, the run's label emptied. A failed read
// leaves nothing read; one refused for an empty name box leaves `data` (and
// the list and the label) as it was.
void ReadSource(std::shared_ptr<const VectorData>& data, const InputColumn& column, ListBox& names, Label& run,
                const std::string& missvalue) {
    if (RefuseUnnamedRead({column.files.path()})) return;
    // The read fills a fresh data set, so a failed read cannot leave a half-filled one behind in
    // `data`.
    auto d = std::make_shared<VectorData>();
    const bool read = ReadButton(*d, ColumnLoadRequest(column, {&names}, &names, "temp2.tmp", missvalue), {&run});
    // A null `data` is what the run handlers later replace with an empty data set.
    data = read ? std::move(d) : nullptr;
}

// The shape windows' run tail over a tool that answers with its message
// (empty when it finished); true when it finished.
bool RunWrite(CommandButton& button, Label& label, const std::function<std::string(const Feedback&)>& write) {
    // The idle text matches the caption both constructors give Command4.
    RunTexts texts;
    texts.idle = "実行";
    // The qualified four-argument call picks the tv-level RunWrite that takes RunTexts, not this
    // three-argument helper.
    return tv::RunWrite(
        button, label,
        [&](const Feedback& f) {
            std::string m = write(f);
            // An empty message from `write` becomes Done; any other text becomes Stop carrying
            // that text.
            return m.empty() ? RunStatus::Done() : RunStatus::Stop(std::move(m));
        },
        texts);
}

// "→" with a selection only.
void PickSelected(ListBox& list, TextBox& box) {
    // A negative index means no selection, and then PickToText is not called and the box keeps its
    // text.
    if (list.listIndex() >= 0) PickToText(list, box);
}

}  // namespace

// ====================================================================== Val2Circle

Val2Circle::Val2Circle() : Form("Val2Circle") {
    setCaption("属性変数から円を作成");
    Label1.setCaption("属性変数から円形のpolygonを作成");
    Label2.setCaption(
        "「精度」として指定した線分長を辺の長さとする円形のpolygonを作成します．線分長が長いとpolygonのかわりにpointを作ります．円の属性変数はもとの図形の属性変数を継承します．図形名も継承します．");
    Label3.setCaption("円の中心や半径を属性値に持つベクトル・ファイル");
    Label4.setCaption("中心半径ファイル名");
    Label5.setCaption("ステップ１：　ファイル読み込み");
    Command1.setCaption("ファイル読込");
    Check100.setCaption("ベクトルのチェック省略");
    Label6.setCaption("元ファイルの属性変数");
    Label7.setCaption("ステップ２：　変数を選択");
    Label8.setCaption("円の位置と形を決める属性変数");
    Label9.setCaption("中心座標　（ｘ）");
    Label10.setCaption("中心座標　（ｙ）");
    Label12.setCaption("半径");
    // Command2/6/8 pick into Text1/2/3 and Command3/7/9 clear them, paired the same way by the
    // PickerRow bindings below.
    for (CommandButton* b : {&Command2, &Command6, &Command8}) b->setCaption("→");
    for (CommandButton* b : {&Command3, &Command7, &Command9}) b->setCaption("←");
    Frame1.setCaption("精度");
    Option1.setCaption("線分の中心角");
    Option2.setCaption("線分長");
    Label13.setCaption("度");
    Label14.setCaption("ｍ");
    Label15.setCaption("円形polygonをもつ新しいベクトルファイル");
    Label16.setCaption("新規ファイル名");
    Command4.setCaption("実行");
    Command5.setCaption("終了");
    TV_CLICKS(Command1)
    for (const PickerRow& r : {PickerRow{Command2, Text1, Command3}, PickerRow{Command6, Text2, Command7},
                               PickerRow{Command8, Text3, Command9}})
        BindPickerRow(List1, r);
    TV_CLICKS(Command4)
    Command5.Click = [this] { CloseTool(*this); };
    // layout() runs once, after every caption and binding is set.
    layout();
}

void Val2Circle::layout() {
    setSize(11400, 9400);
    Label1.move(120, 60, 7000, 360);
    Label2.move(120, 460, 11000, 540);
    Label3.move(120, 1100, 3500, 540);
    input_.placeCompact(120, 1660, 3400, 1500, 660);
    Label5.move(120, 4120, 3400, 270);
    Label6.move(3700, 1100, 2400, 270);
    List1.move(3700, 1380, 2400, 3500);
    Label8.move(6300, 1100, 4800, 270);
    // Each right-hand row takes 700 units: the heading at y, then the pick, clear and box 280
    // below it. The rows start at 1400, 2100 and 2800, so the last box ends at 3380, above Frame1
    // at 3600.
    int y = 1400;
    struct Row {
        Label* head;
        CommandButton* pick;
        CommandButton* clear;
        TextBox* box;
    } rows[] = {{&Label9, &Command2, &Command3, &Text1},
                {&Label10, &Command6, &Command7, &Text2},
                {&Label12, &Command8, &Command9, &Text3}};
    for (const Row& r : rows) {
        r.head->move(6300, y, 2400, 270);
        r.pick->move(6300, y + 280, 500, 300);
        r.clear->move(6860, y + 280, 500, 300);
        r.box->move(7420, y + 280, 2400, 300);
        y += 700;
    }
    Frame1.move(6300, 3600, 4800, 1100);
    // Option1 through Label14 are declared inside Frame1, so these positions are relative to the
    // frame, not the form.
    Option1.move(120, 260, 1900, 300);
    Text4.move(2100, 240, 1400, 300);
    Label13.move(3560, 280, 600, 270);
    Option2.move(120, 640, 1900, 300);
    Text5.move(2100, 620, 1400, 300);
    Label14.move(3560, 660, 600, 270);
    Label7.move(6300, 4800, 4800, 270);
    Label15.move(120, 5300, 5000, 270);
    outColumn_.placeLists(120, 5580, 3400);
    Label16.move(120, 7420, 1500, 270);
    Text7.move(1700, 7380, 4400, 300);
    Command4.move(6300, 5580, 1500, 450);
    Label11.move(7900, 5660, 3200, 270);
    Command5.move(10000, 8400, 1000, 375);
}

void Val2Circle::Form_Load() {
    // "null" is the missing text ReadSource passes on to the load request.
    missvalue = "null";
    Text11.setText("vector.csv");
    Text7.setText("円形polygon.csv");
    for (TextBox* t : {&Text1, &Text2, &Text3}) t->setText("");
    Text4.setText("1.0");
    Text5.setText("1.0");
    // The chord-length precision is on by default; Command4 reads only Option1 to choose angle or
    // chord.
    Option2.setValue(true);
    Check100.setValue(1);
    List1.clear();
    Label18.setCaption("");
    Label11.setCaption("");
}

void Val2Circle::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    ReadSource(data_, input_, List1, Label11, missvalue);
}

void Val2Circle::Command4_Click() {
    // The run keeps the data set it starts with, whatever a read does meanwhile.
    std::shared_ptr<const VectorData> d = data_ ? data_ : std::make_shared<const VectorData>();
    AttributeCircleJob job;
    job.x = Text1.text();
    job.y = Text2.text();
    job.r = Text3.text();
    // Both precision texts go into the job, and Val2CircleCheck parses only the one byAngle
    // selects.
    job.byAngle = Option1.value();
    job.angle = Text4.text();
    job.chord = Text5.text();
    CirclePlan plan;
    // A refusal leaves no caption of an earlier run in the label.
    if (std::string m = Val2CircleCheck(*d, job, plan); !m.empty()) return RefuseRun(Label11, m);
    // The check runs before beginRun, so a refused job never opens a run.
    auto run = beginRun();
    if (!run) return;
    // plan carries the column indexes and step the check worked out; d is a local that outlives
    // RunWrite, so capturing it by reference holds.
    RunWrite(Command4, Label11, [&](const Feedback& p) { return Val2CircleRun(*d, plan, output_.path(), p); });
}

// ====================================================================== Val2Point

Val2Point::Val2Point() : Form("Val2Point") {
    setCaption("属性変数からpointを作成");
    Label1.setCaption("属性変数からpointを作成");
    Label2.setCaption(
        "属性変数値を座標値とするpolygonを作成します．pointの属性変数はもとの図形の属性変数を継承します．また図形名も継承します．");
    Label3.setCaption("座標ファイル名");
    Command1.setCaption("ファイル読込");
    Check100.setCaption("ベクトルのチェック省略");
    Label4.setCaption("元ファイルの属性変数");
    Label5.setCaption("座標　（ｘ）");
    Label6.setCaption("座標　（ｙ）");
    for (CommandButton* b : {&Command2, &Command6}) b->setCaption("→");
    for (CommandButton* b : {&Command3, &Command7}) b->setCaption("←");
    Label7.setCaption("新規ファイル名");
    Command4.setCaption("実行");
    Command5.setCaption("終了");
    TV_CLICKS(Command1)
    for (const PickerRow& r : {PickerRow{Command2, Text1, Command3}, PickerRow{Command6, Text2, Command7}})
        BindPickerRow(List1, r);
    TV_CLICKS(Command4)
    Command5.Click = [this] { CloseTool(*this); };
    layout();
}

// Two fixed rows, 700 apart (labels at 1100 and 1800), stand in for the row loop Val2Circle uses.
void Val2Point::layout() {
    setSize(10400, 8200);
    Label1.move(120, 60, 6000, 360);
    Label2.move(120, 460, 10000, 540);
    input_.placeCompact(120, 1100, 3400);
    Label4.move(3700, 1100, 2400, 270);
    List1.move(3700, 1380, 2400, 3000);
    Label5.move(6300, 1100, 2400, 270);
    Command2.move(6300, 1380, 500, 300);
    Command3.move(6860, 1380, 500, 300);
    Text1.move(7420, 1380, 2600, 300);
    Label6.move(6300, 1800, 2400, 270);
    Command6.move(6300, 2080, 500, 300);
    Command7.move(6860, 2080, 500, 300);
    Text2.move(7420, 2080, 2600, 300);
    outColumn_.placeLists(120, 4600, 3400);
    Label7.move(120, 6400, 1500, 270);
    Text7.move(1700, 6360, 4400, 300);
    Command4.move(6300, 4600, 1500, 450);
    Label11.move(7900, 4680, 2200, 270);
    Command5.move(9000, 7300, 1000, 375);
}

void Val2Point::Form_Load() {
    missvalue = "null";
    Text11.setText("vector.csv");
    Text7.setText("属性値point.csv");
    Text1.setText("");
    Text2.setText("");
    Check100.setValue(1);
    List1.clear();
    Label18.setCaption("");
    Label11.setCaption("");
}

void Val2Point::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    ReadSource(data_, input_, List1, Label11, missvalue);
}

void Val2Point::Command4_Click() {
    std::shared_ptr<const VectorData> d = data_ ? data_ : std::make_shared<const VectorData>();
    // The check returns the two column indexes; a zero index never reaches the run because the
    // check refuses it with a message.
    int kx = 0, ky = 0;
    // A refusal leaves no caption of an earlier run in the label.
    if (std::string m = Val2PointCheck(*d, Text1.text(), Text2.text(), kx, ky); !m.empty())
        return RefuseRun(Label11, m);
    auto run = beginRun();
    if (!run) return;
    // The indexes found by the check are handed to the run unchanged.
    RunWrite(Command4, Label11, [&](const Feedback& p) { return Val2PointRun(*d, kx, ky, output_.path(), p); });
}

// ====================================================================== ObjShift

ObjShift::ObjShift() : Form("ObjShift") {
    setCaption("個々の図形の平行移動と回転");
    Label1.setCaption("個々の図形の平行移動と回転");
    Label2.setCaption(
        "個々の図形の回転と移動を行い，新しいファイルに書き出します．平行移動量や回転量はあらかじめ属性変数にいれておきます．移動量などが欠損値の場合はゼロとみなします．");
    Label3.setCaption("変換元のベクトルファイル");
    Command2.setCaption("読　込");
    Check100.setCaption("ベクトルチェック略");
    Option1.setCaption("平行移動");
    Option2.setCaption("回　　転");
    Label4.setCaption("ｘ軸方向の移動量を持つ変数名");
    Label5.setCaption("ｙ軸方向の移動量を持つ変数名");
    Label6.setCaption("回転の中心座標（ｘ）をもつ変数名");
    Label7.setCaption("回転の中心座標（ｙ）をもつ変数名");
    Label8.setCaption("回転角（度，時計回り）をもつ変数名");
    for (CommandButton* b : {&Command4, &Command6, &Command7, &Command8, &Command9}) b->setCaption("→");
    for (CommandButton* b : {&Command3, &Command10, &Command11, &Command12, &Command13}) b->setCaption("←");
    Label9.setCaption("変換後のベクトルファイル");
    Check1.setCaption("終了後にファイルを再読込する　（読み込みと書き出しファイル名を同じにして連続作業）");
    Command1.setCaption("変換実行");
    Command5.setCaption("終了");
    TV_CLICKS(Command2)
    List1.DblClick = [this] { Command2_Click(); };
    // These picks go through PickSelected, so a click with nothing selected leaves the box as it
    // was.
    Command4.Click = [this] { PickSelected(List1, Text3); };
    Command6.Click = [this] { PickSelected(List1, Text4); };
    Command7.Click = [this] { PickSelected(List1, Text5); };
    Command8.Click = [this] { PickSelected(List1, Text6); };
    Command9.Click = [this] { PickSelected(List1, Text8); };
    Command3.Click = [this] { ClearText(Text3); };
    Command10.Click = [this] { ClearText(Text4); };
    Command11.Click = [this] { ClearText(Text5); };
    Command12.Click = [this] { ClearText(Text6); };
    Command13.Click = [this] { ClearText(Text8); };
    TV_CLICKS(Command1)
    Command5.Click = [this] { CloseTool(*this); };
    layout();
}

void ObjShift::layout() {
    setSize(12000, 9600);
    Label1.move(120, 60, 6000, 360);
    Label2.move(120, 460, 11600, 540);
    Label3.move(120, 1100, 3400, 270);
    input_.placeCompact(120, 1380, 3400, 1200);
    List1.move(3700, 1100, 2400, 3220);
    Option1.move(6300, 1100, 2400, 300);
    // The shift rows start at 1440 and take 680 each; Option2 then sits 40 below the next slot,
    // and the turn rows start 400 further down. That puts the shift rows at 1440 and 2120, Option2
    // at 2840, and the turn rows at 3200, 3880 and 4560.
    int y = 1440;
    struct Row {
        Label* head;
        CommandButton* pick;
        CommandButton* clear;
        TextBox* box;
    } shift[] = {{&Label4, &Command4, &Command3, &Text3}, {&Label5, &Command6, &Command10, &Text4}},
      turn[] = {{&Label6, &Command7, &Command11, &Text5},
                {&Label7, &Command8, &Command12, &Text6},
                {&Label8, &Command9, &Command13, &Text8}};
    auto place = [&y](const Row& r) {
        r.head->move(6540, y, 5000, 270);
        r.pick->move(6540, y + 280, 500, 300);
        r.clear->move(7100, y + 280, 500, 300);
        r.box->move(7660, y + 280, 2600, 300);
        y += 680;
    };
    for (const Row& r : shift) place(r);
    Option2.move(6300, y + 40, 2400, 300);
    y += 400;
    for (const Row& r : turn) place(r);
    Label9.move(120, 5200, 3400, 270);
    outColumn_.placeLists(120, 5480, 3400);
    Text11.move(120, 7280, 3400, 300);
    Check1.move(120, 7700, 11600, 300);
    Command1.move(6300, 8160, 1500, 450);
    Label11.move(7900, 8240, 2400, 270);
    Command5.move(10800, 8700, 1000, 375);
}

void ObjShift::Form_Load() {
    missvalue = "null";
    Text7.setText("変換元ベクトル.csv");
    Text11.setText("変換後ベクトル.csv");
    for (TextBox* t : {&Text3, &Text4, &Text5, &Text6, &Text8}) t->setText("");
    Option1.setValue(true);
    // With Check1 on, each finished run reads the source file named in Text7 again.
    Check1.setValue(1);
    Check100.setValue(1);
    List1.clear();
    Label18.setCaption("");
    Label11.setCaption("");
}

void ObjShift::readFile(bool afterRun) {
    // An empty source name only shows its message in Label18; data_, readPath_, the list and the
    // boxes stay as they were.
    if (Text7.text().empty()) {
        Label18.setCaption("ファイル名不在");
        return;
    }
    std::string first;
    // A file that is not a vector file is passed over without a word.
    if (!ReadFirstField(input_.path(), first) || AsciiLower(first) != "vector") return;
    // From here on the five boxes are emptied, even if the read below fails.
    for (TextBox* t : {&Text3, &Text4, &Text5, &Text6, &Text8}) t->setText("");
    // Unlike ReadSource, no list goes in the fourth argument; List1 is filled by the loop below.
    LoadVectorRequest request = ColumnLoadRequest(input_, {&List1}, nullptr, "temp1.tmp", missvalue);
    request.idleCaption = "読　込";
    request.doneText = kDoneShort;
    request.failText = "読込エラー";
    // Both are dropped before the read, so a failed read leaves nothing to move and no file to
    // write back to.
    data_.reset();
    readPath_.clear();
    const std::string path = input_.path();
    auto d = std::make_shared<VectorData>();
    if (!ReadButton(*d, request, afterRun ? RunLabels{} : RunLabels{&Label11})) return;
    // Names are 1-based. At most kListLimit (65536) are listed, and one extra entry marks the cut
    // when there are more.
    for (int k = 1; k <= d->valn() && k <= kListLimit; ++k) List1.addItem(d->valname(k));
    if (d->valn() > kListLimit) List1.addItem("以下略");
    // data_ and readPath_ are set together, and only after a complete read.
    data_ = std::move(d);
    readPath_ = path;
}

void ObjShift::Command2_Click() {
    auto run = beginRun();
    if (!run) return;
    readFile(false);
}

void ObjShift::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    // The run moves the data set it starts with; a read during its yields
    // builds a new one.
    std::shared_ptr<VectorData> d = data_;
    const std::string readPath = readPath_, target = output_.path();
    // Before any read, or after one that failed, there is nothing to move.
    if (!d) return RefuseRun(Label11, kReadFirstMessage);
    // A file without figures is refused as well, before any box is looked at.
    if (d->objn() == 0)
        return RefuseRun(Label11, "読み込んだファイルには図形がありません．図形のあるファイルを読み込んでください");
    ShiftJob job;
    // Option2 selects the turn. Both the shift boxes and the turn boxes go into the job, and
    // ShiftVariables uses only the set for that mode.
    job.rotate = Option2.value();
    job.dx = Text3.text();
    job.dy = Text4.text();
    job.cx = Text5.text();
    job.cy = Text6.text();
    job.angle = Text8.text();
    // An output named as the file read replaces it whole with the moved
    // figures, so that runs chain on one file; any other file the window
    // read, and a work name, are refused before the figures move.
    const WriteBackScope back(readPath);
    if (ShowIfStopped(OutputTargetCheck(target), Label11)) return;
    {
        // The busy button and the status label are scoped to this block, which closes before the
        // re-read below.
        RunButtonScope busy(Command1, "変換中", "変換実行");
        RunLabel status(Label11, PercentText(0));
        // The figures move on a copy, which becomes the window's data set
        // once written: a stopped run or a failed write leaves them where
        // they were, so that a run again moves them once. A run without a
        // move (the re-read after a run empties the boxes) is refused there,
        // and nothing is written.
        VectorData moved = *d;
        // Progress text goes to Label18 while Label11 holds the percent; a refusal shows its
        // message in a warning box and writes nothing.
        if (std::string m = ObjShiftRun(moved, job, LabelFeedback(Label18)); !m.empty()) {
            WarningBox(m);
            return;
        }
        FileContext ctx;
        ctx.missvalue = missvalue;
        ctx.progress = WindowFeedback();
        // A refused or failed write leaves the label empty and the figures
        // as they were.
        if (ShowIfStopped(TrimmedCopy(moved, target, ctx))) return;
        *d = std::move(moved);
        status.end(kDoneComplete);
    }
    // The re-read reads the source name in Text7, so it continues on the output only when the two
    // names are the same.
    if (Check1.checked()) readFile(true);
}

// ====================================================================== RasterToTile

RasterToTile::RasterToTile() : Form("RasterToTile") {
    setCaption("Rasterを方形polygonのタイルに変換");
    Label1.setCaption("Rasterファイルを方形polygonのタイルに変換");
    Label2.setCaption("ピクセル×変数のテーブルとするほか，変数を属性値にすることでリスト化もできます");
    Label3.setCaption("もとのラスタファイル");
    Label4.setCaption("もとのファイル名");
    Label5.setCaption("ステップ１：　ファイル読み込み");
    Command1.setCaption("ファイル読込");
    Check100.setCaption("ベクトルのチェック省略");
    Label6.setCaption("抽出元ファイルの属性変数");
    Command2.setCaption("→");
    Command3.setCaption("←");
    Label7.setCaption("ステップ２：　抽出する変数を選択");
    Label8.setCaption("抽出する属性変数");
    Frame1.setCaption("保存するデータ形式");
    Option1.setCaption("pixel×変数のテーブル");
    Option2.setCaption("もとの変数名を属性変数としたリスト");
    Label9.setCaption("新たに保存するベクトルファイル");
    Label10.setCaption("保存ファイル名");
    Command4.setCaption("実行");
    Command5.setCaption("終了");
    TV_CLICKS(Command1, Command2, Command3)
    List1.DblClick = [this] { Command2_Click(); };
    List2.DblClick = [this] { Command3_Click(); };
    TV_CLICKS(Command4)
    Command5.Click = [this] { CloseTool(*this); };
    layout();
}

void RasterToTile::layout() {
    setSize(11400, 9000);
    Label1.move(120, 60, 7000, 360);
    Label2.move(120, 460, 11000, 270);
    Label3.move(120, 900, 3400, 270);
    input_.placeCompact(120, 1180, 3400, 1500, 680);
    Label5.move(120, 3660, 3400, 270);
    Label7.move(3700, 900, 5000, 270);
    Label6.move(3700, 1180, 2600, 270);
    List1.move(3700, 1460, 2600, 3000);
    Command2.move(6420, 2200, 600, 375);
    Command3.move(6420, 2700, 600, 375);
    Label8.move(7140, 1180, 2600, 270);
    List2.move(7140, 1460, 2600, 3000);
    Frame1.move(3700, 4600, 6040, 1000);
    Option1.move(120, 260, 5700, 300);
    Option2.move(120, 600, 5700, 300);
    Label9.move(120, 5800, 3400, 270);
    outColumn_.placeLists(120, 6080, 3400);
    Label10.move(120, 7880, 1500, 270);
    Text7.move(1700, 7840, 3400, 300);
    Command4.move(6300, 6080, 1500, 450);
    Label11.move(7900, 6160, 2400, 270);
    Command5.move(10000, 8100, 1000, 375);
}

void RasterToTile::Form_Load() {
    missvalue = "null";
    Text11.setText("raster.csv");
    Text7.setText("TilePolygon.csv");
    Option1.setValue(true);
    Check100.setValue(1);
    List1.clear();
    List2.clear();
    Label18.setCaption("");
    Label11.setCaption("");
}

void RasterToTile::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    // Without a name the read does not start: the run's caption stays.
    if (RefuseUnnamedRead({input_.path()})) return;
    const std::string name = Text11.text();
    std::string first;
    // opened separates a file that could not be opened from one of the wrong type, for the warning
    // text.
    const bool opened = ReadFirstField(input_.path(), first);
    // data_ is dropped before the type test, so a wrong file leaves no raster to tile.
    data_.reset();
    // The first field must be exactly "raster"; no case folding is applied, unlike ObjShift's
    // test.
    if (first != "raster") {
        List1.clear();
        List2.clear();
        // Nothing is read now: no label claims a read or a run.
        Label18.setCaption("");
        Label11.setCaption("");
        WarningBox(opened ? "もとのファイルのタイプが正しくありません" : CannotOpenMessage(name));
        Command1.setCaption("中断");
        return;
    }
    // List2 is added to the request's clear list, so the chosen variables go along with the
    // earlier file.
    LoadRasterRequest request = RasterColumnRequest(source_, Command1, Label18, List1, "temp2.tmp", missvalue, "");
    request.clear.push_back(&List2);
    request.idleCaption = "中断";
    auto d = std::make_shared<RasterData>();
    if (!ReadButton(*d, request, {&Label11})) return;
    // data_ takes the raster only after ReadButton reports a complete read.
    data_ = std::move(d);
    Command1.setCaption("ファイル読込");
}

// Adds the selected name to List2 once. If the name is already there, nothing moves and it stays
// in List1; otherwise it leaves List1.
void RasterToTile::Command2_Click() {
    const int i = List1.listIndex();
    if (i < 0) return;
    const std::string name = List1.list(i);
    for (int k = 0; k < List2.listCount(); ++k)
        if (List2.list(k) == name) return;
    List2.addItem(name);
    List1.removeItem(i);
}

// Moves the selection back to the end of List1, with no duplicate check.
void RasterToTile::Command3_Click() {
    const int i = List2.listIndex();
    if (i < 0) return;
    List1.addItem(List2.list(i));
    List2.removeItem(i);
}

void RasterToTile::Command4_Click() {
    auto run = beginRun();
    if (!run) return;
    // The names are taken in List2's order, which becomes the column order in the table layout.
    std::vector<std::string> names;
    for (int k = 0; k < List2.listCount(); ++k) names.push_back(List2.list(k));
    // Without a read, an empty raster goes to the run.
    std::shared_ptr<const RasterData> d = data_ ? data_ : std::make_shared<const RasterData>();
    // Option2 selects the list layout; otherwise the table is written.
    const TileLayout layout = Option2.value() ? TileLayout::List : TileLayout::Table;
    RunWrite(Command4, Label11,
             [&](const Feedback&) { return RasterToTileRun(*d, names, layout, output_.path(), missvalue); });
}

}  // namespace tv
