#include "coords/generator_windows.h"

#include <algorithm>
#include <functional>

#include "coords/box_numbers.h"
#include "core/numform.h"
#include "core/pi.h"
#include "core/variables.h"
#include "platform/app.h"
#include "platform/random.h"
#include "platform/today.h"
#include "kit/label_feedback.h"
#include "kit/run_write.h"
#include "kit/show_status.h"
#include "platform/run_button.h"

namespace tv {

namespace {

// A count box at the run: its whole part in plain text, at least `least`.
bool RunCount(TextBox& box, double least, const std::string& what, std::int64_t& n, std::string& message) {
    double v = 0;
    if (!BoxNumber(box, v)) {
        message = NoNumberMessage(what);
        return false;
    }
    const double whole = Int(v);
    if (whole > 2147483647.0) {
        message = "「" + what + "」が大きすぎます";
        return false;
    }
    box.setText(PlainText(whole));
    if (whole < least) box.setText(PlainText(least));
    n = static_cast<std::int64_t>(std::max(whole, least));
    return true;
}

// The variable's name from the box "変数名", as the file will hold it; false
// after the refusal of a name that no reader takes back as it was typed (an
// empty one too: the file would hold a variable that no name box can take).
bool ReadVariableName(const TextBox& box, NameFile file, std::string& name) {
    const NewVariableName n = CheckNewVariableName(box.text(), file);
    if (!n.ok()) {
        WarningBox(NewVariableNameMessage("変数名", n, file));
        return false;
    }
    name = n.name;
    return true;
}

// A reversed extent collapses: the to box takes the from box's text. A box
// without a number is left as typed, for the run to refuse.
void CollapseReversed(const TextBox& from, TextBox& to) {
    double a = 0, b = 0;
    if (BoxNumber(from, a) && BoxNumber(to, b) && a > b) to.setText(from.text());
}

// The extent of a run from the X and Y boxes (from, to), each reversed pair
// collapsed first; false and the message when a box holds no number.
bool ReadExtent(TextBox& x0, TextBox& x1, TextBox& y0, TextBox& y1, GridJob& job, std::string& message) {
    CollapseReversed(x0, x1);
    CollapseReversed(y0, y1);
    return BoxNumbers({{&x0, &job.x0}, {&x1, &job.x1}, {&y0, &job.y0}, {&y1, &job.y1}},
                      {"Ｘ軸 から", "Ｘ軸 まで", "Ｙ軸 から", "Ｙ軸 まで"}, message);
}

std::string AxisLine(const char* head, const TextBox& count, const TextBox& from, const TextBox& to) {
    std::string line = head;
    AppendNumberPrint(line, LeadingNumber(count.text()));
    line += ',';
    AppendNumberPrint(line, LeadingNumber(from.text()));
    line += ',';
    AppendNumberPrint(line, LeadingNumber(to.text()));
    return line;
}

// The run button reads "保存中" during a run and stays enabled; a second
// press does nothing (the window's run token).
double Uniform() { return static_cast<double>(Rnd()); }

// The run of a window that draws its values from the frame "属性変数の値":
// the value table is built for the values of `variable`, then `write` runs with the run caption and a
// Feedback whose progress texts go to `label` and whose texts and yields both
// let the window's events through and take the value boxes again. False after
// the message of a failure; the handler's RunLabel on `label` shows the done
// caption after a true.
using DrawingWrite = std::function<RunStatus(const Feedback&)>;
bool RunDrawing(GeneratedValue& value, ValueDrawer& drawer, const std::string& variable, CommandButton& run,
                Label& label, const DrawingWrite& write) {
    if (std::string m = value.PrepareValueTable(drawer, variable); !m.empty()) {
        WarningBox(m);
        return false;
    }
    RunButtonScope busy(run, "保存中", "実行");
    const Feedback window = LabelFeedback(label);
    Feedback::Hooks hooks = window.hooks();
    hooks.yield = [&] {
        window.yield();
        value.refresh(drawer);
    };
    hooks.show = [&](const std::string& t) {
        window(t);
        value.refresh(drawer);
    };
    return !ShowIfStopped(write(Feedback(std::move(hooks))));
}

// An axis row: the heading, then "from から to まで" and, where the window
// has one, the count box and its unit.
void PlaceAxisRow(int y, Label& head, const char* headText, TextBox& from, Label& fromL, TextBox& to, Label& toL) {
    head.setCaption(headText);
    head.move(120, y, 3000, 270);
    from.move(120, y + 300, 1100, 300);
    fromL.setCaption("から");
    fromL.move(1260, y + 330, 600, 270);
    to.move(1900, y + 300, 1100, 300);
    toL.setCaption("まで");
    toL.move(3040, y + 330, 600, 270);
}

void PlaceAxisRow(int y, Label& head, const char* headText, TextBox& from, Label& fromL, TextBox& to, Label& toL,
                  TextBox& count, Label& countL, const char* countText) {
    PlaceAxisRow(y, head, headText, from, fromL, to, toL);
    count.move(3700, y + 300, 1100, 300);
    countL.setCaption(countText);
    countL.move(4840, y + 330, 600, 270);
}

// The attribute row: "属性", "変数名" and the name box at `boxLeft`.
void PlaceNameRow(int y, Label& attr, Label& nameL, TextBox& name, int boxLeft) {
    attr.setCaption("属性");
    attr.move(120, y + 30, 700, 270);
    nameL.setCaption("変数名");
    nameL.move(900, y + 30, 900, 270);
    name.move(boxLeft, y, 2000, 300);
}

// The run button, its progress label beside it and the closing button at
// `closeTop`, under the output column; the closing button closes the window.
void PlaceRunRow(Form& form, CommandButton& run, Label& progress, CommandButton& close, int closeTop) {
    run.setCaption("実行");
    run.move(7700, 3600, 1500, 450);
    progress.move(9300, 3680, 2100, 270);
    close.setCaption("終了");
    close.move(10200, closeTop, 1200, 375);
    close.Click = [&form] { form.unload(); };
}

}  // namespace

// ====================================================================== Form6, Form7

GridGenerator::GridGenerator(const std::string& cls, bool points) : Form(cls), points_(points) {
    setCaption(points ? "格子点データの生成" : "ラスタ・データの生成");
    Label1.setCaption(points ? "格子点のpointデータの新規作成" : "ラスタ・データの新規作成");
    Label1.move(120, 60, 6000, 360);
    PlaceAxisRow(500, Label2, "Ｘ軸　（横方向）", Text1, Label3, Text2, Label4, Text3, Label5, "地点");
    Text20.move(5500, 800, 1100, 300);
    Label6.setCaption("間隔");
    Label6.move(6640, 830, 600, 270);
    PlaceAxisRow(1300, Label7, "Ｙ軸　（縦方向）", Text4, Label8, Text5, Label9, Text19, Label10, "地点");
    Text21.move(5500, 1600, 1100, 300);
    Label11.setCaption("間隔");
    Label11.move(6640, 1630, 600, 270);
    PlaceNameRow(2100, Label13, Label14, Text8, 1900);
    Label15.setCaption("コメント行");
    Label15.move(120, 2530, 1600, 270);
    Text10.move(1900, 2500, 3000, 300);
    File1.setPattern("*.csv");
    Label12.setCaption("ファイル名");
    outColumn_.place(7700, 500, 3700, 1800);
    PlaceRunRow(*this, Command1, Label18, Command2, 5300);
    setSize(11700, 6300);

    for (TextBox* t : {&Text1, &Text2, &Text3}) t->LostFocus = [this] { RecomputeX(); };
    for (TextBox* t : {&Text4, &Text5, &Text19}) t->LostFocus = [this] { RecomputeY(); };
    Text20.LostFocus = [this] { Text20_LostFocus(); };
    Text21.LostFocus = [this] { Text21_LostFocus(); };
    TV_CLICKS(Command1)
}

void GridGenerator::Form_Load() {
    Text1.setText("0");
    Text2.setText("1");
    Text3.setText("2");
    Text4.setText("0");
    Text5.setText("1");
    Text19.setText("2");
    Text7.setText(points_ ? "NewPoint.csv" : "NewRaster.csv");
    Text8.setText("view");
    Text10.setText(TodayText());
    Value.setDefaults();
    Label18.setCaption("");
    RecomputeX();
    RecomputeY();
}

// The recompute handlers show no message: a message box while the focus
// moves would swallow the click that moved it (on "実行" among others). A box
// without a number, or a width of 0, leaves the boxes as they are; the run
// names a box that holds no number.
void GridGenerator::recompute(TextBox& from, TextBox& to, TextBox& count, TextBox& width) {
    double n = 0;
    if (!BoxNumber(count, n)) return;
    n = RoundHalfEven(n);
    count.setText(NumberText(n));
    double a = 0, b = 0;
    if (n < 2 || !BoxNumber(from, a) || !BoxNumber(to, b)) return;
    width.setText(PlainText((b - a) / (points_ ? n - 1 : n)));
}

void GridGenerator::countFromWidth(TextBox& from, TextBox& to, TextBox& width, TextBox& count) {
    double a = 0, b = 0, w = 0;
    if (!BoxNumber(from, a) || !BoxNumber(to, b) || !BoxNumber(width, w) || w == 0) return;
    count.setText(NumberText((b - a) / w + (points_ ? 1 : 0)));
}

void GridGenerator::RecomputeX() { recompute(Text1, Text2, Text3, Text20); }
void GridGenerator::RecomputeY() { recompute(Text4, Text5, Text19, Text21); }
void GridGenerator::Text20_LostFocus() { countFromWidth(Text1, Text2, Text20, Text3); }
void GridGenerator::Text21_LostFocus() { countFromWidth(Text4, Text5, Text21, Text19); }

void GridGenerator::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    RunLabel status(Label18, PercentText(0));
    GridJob job;
    if (!ReadVariableName(Text8, points_ ? NameFile::Vector : NameFile::Raster, job.name)) return;
    Randomize();
    std::string m;
    if (!RunCount(Text3, 2, "Ｘ軸の地点", job.nx, m) || !RunCount(Text19, 2, "Ｙ軸の地点", job.ny, m)) {
        WarningBox(m);
        return;
    }
    if (!ReadExtent(Text1, Text2, Text4, Text5, job, m)) {
        WarningBox(m);
        return;
    }
    job.xLine = AxisLine("x, ", Text3, Text1, Text2);
    job.yLine = AxisLine("y, ", Text19, Text4, Text5);
    job.comment = Text10.text();
    const bool done = RunDrawing(Value, drawer_, job.name, Command1, Label18, [&](const Feedback& feedback) {
        return points_ ? WritePointGrid(job, drawer_, Uniform, output_.path(), feedback)
                       : WriteGeneratedRaster(job, drawer_, Uniform, output_.path(), feedback);
    });
    if (done) status.end(kDoneShort);
}

// ====================================================================== Form8

Form8::Form8() : Form("Form8") {
    setCaption("格子polygonデータの生成");
    Label1.setCaption("格子状polygonデータの新規作成");
    Label1.move(120, 60, 6000, 360);
    Label2.setCaption("新しいpolygonデータを作成してファイルに保存します．属性は１変数のみです．");
    Label2.move(120, 440, 11400, 270);
    PlaceAxisRow(800, Label3, "Ｘ軸　（横方向）", Text1, Label4, Text2, Label5, Text3, Label6, "区画");
    Label19.move(120, 1440, 7400, 270);
    PlaceAxisRow(1800, Label7, "Ｙ軸　（縦方向）", Text4, Label8, Text5, Label9, Text6, Label10, "区画");
    Label20.move(120, 2440, 7400, 270);
    PlaceNameRow(2800, Label12, Label13, Text8, 1900);
    Label14.setCaption("値");
    Label14.move(4100, 2830, 500, 270);
    Text9.move(4700, 2800, 2000, 300);
    Label15.setCaption("コメント");
    Label15.move(120, 3230, 1600, 270);
    Text10.move(1900, 3200, 3000, 300);
    File1.setPattern("*.csv");
    Label11.setCaption("ファイル名");
    outColumn_.place(7700, 800, 3700, 1500);
    PlaceRunRow(*this, Command1, Label18, Command2, 4400);
    setSize(11700, 5400);

    for (TextBox* t : {&Text1, &Text2, &Text3}) t->LostFocus = [this] { GridSizeX(); };
    for (TextBox* t : {&Text4, &Text5, &Text6}) t->LostFocus = [this] { GridSizeY(); };
    TV_CLICKS(Command1)
}

void Form8::Form_Load() {
    Text1.setText("0");
    Text2.setText("1");
    Text3.setText("1");
    Text4.setText("0");
    Text5.setText("1");
    Text6.setText("1");
    Text7.setText("NewPolygon.csv");
    Text8.setText("view");
    Text9.setText("1");
    Text10.setText(TodayText());
    Label19.setCaption("");
    Label20.setCaption("");
    Label18.setCaption("");
}

// As the recompute handlers of Form6: no message; boxes without numbers, a
// reversed extent or a count that rounds to 0 leave the readout as it was.
void Form8::gridSize(TextBox& from, TextBox& to, TextBox& count, Label& out, const std::string& head) {
    if (from.text().empty() || to.text().empty() || count.text().empty() || LeadingNumber(count.text()) == 0) return;
    double a = 0, b = 0;
    if (!BoxNumber(from, a) || !BoxNumber(to, b) || !(a < b)) return;
    const double c = RoundHalfEven(LeadingNumber(count.text()));
    if (c == 0) return;
    out.setCaption(head + NumberText((b - a) / c));
}

void Form8::GridSizeX() { gridSize(Text1, Text2, Text3, Label19, "グリッドサイズ　X方向"); }
void Form8::GridSizeY() { gridSize(Text4, Text5, Text6, Label20, "Y方向"); }

void Form8::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    RunLabel status(Label18, PercentText(0));
    GridJob job;
    if (!ReadVariableName(Text8, NameFile::Vector, job.name)) return;
    std::string m;
    if (!RunCount(Text3, 1, "Ｘ軸の区画", job.nx, m) || !RunCount(Text6, 1, "Ｙ軸の区画", job.ny, m)) {
        WarningBox(m);
        return;
    }
    if (!ReadExtent(Text1, Text2, Text4, Text5, job, m)) {
        WarningBox(m);
        return;
    }
    job.comment = Text10.text();
    job.commentBox = "コメント";
    RunButtonScope busy(Command1, "保存中", "実行");
    if (ShowIfStopped(WriteGridPolygons(
            job, [this] { return Text9.text(); }, output_.path(), LabelFeedback(Label18))))
        return;
    status.end(kDoneSpacedWide);
}

// ====================================================================== NewCircle

NewCircle::NewCircle() : Form("NewCircle") {
    setCaption("円形のpolygonデータの生成");
    Label1.setCaption("１個の円形polygonデータの新規作成");
    Label1.move(120, 60, 6000, 360);
    Label2.setCaption(
        "新しい円形のpolygonデータを作成してファイルに保存します．解析というよりも，プレゼンテーション用の機能です．");
    Label2.move(120, 440, 11400, 270);
    Label3.setCaption("中心");
    Label3.move(120, 830, 700, 270);
    Label4.setCaption("Ｘ座標");
    Label4.move(900, 830, 800, 270);
    Text1.move(1800, 800, 1400, 300);
    Label5.setCaption("ｍ");
    Label5.move(3260, 830, 400, 270);
    Label6.setCaption("Ｙ座標");
    Label6.move(3800, 830, 800, 270);
    Text2.move(4700, 800, 1400, 300);
    Label7.setCaption("ｍ");
    Label7.move(6160, 830, 400, 270);
    Label8.setCaption("半径");
    Label8.move(120, 1230, 700, 270);
    Text3.move(1800, 1200, 1400, 300);
    Label9.setCaption("ｍ");
    Label9.move(3260, 1230, 400, 270);
    Frame1.setCaption("精度");
    Frame1.move(120, 1650, 6400, 1100);
    Option1.setCaption("線分の中心角");
    Option1.move(120, 280, 2200, 300);
    Text4.move(2400, 260, 2400, 300);
    Label10.setCaption("度");
    Label10.move(4900, 290, 500, 270);
    Option2.setCaption("線分長");
    Option2.move(120, 660, 2200, 300);
    Text5.move(2400, 640, 2400, 300);
    Label11.setCaption("ｍ");
    Label11.move(4900, 670, 500, 270);
    Label19.move(120, 2850, 4000, 270);
    Check1.setCaption("微細線分として保存（高速印刷）");
    Check1.move(120, 3200, 4200, 300);
    Label12.setCaption("図形名");
    Label12.move(120, 3630, 1000, 270);
    Text6.move(1800, 3600, 2000, 300);
    PlaceNameRow(4000, Label14, Label15, Text8, 1800);
    Label16.setCaption("値");
    Label16.move(4000, 4030, 500, 270);
    Text9.move(4600, 4000, 1800, 300);
    Label17.setCaption("コメント");
    Label17.move(120, 4430, 1600, 270);
    Text10.move(1800, 4400, 3000, 300);
    File1.setPattern("*.csv");
    Label13.setCaption("ファイル名");
    outColumn_.place(7700, 800, 3700, 1500);
    PlaceRunRow(*this, Command1, Label18, Command2, 4600);
    setSize(11700, 5600);

    Text4.LostFocus = [this] { Text4_LostFocus(); };
    Text5.LostFocus = [this] { Text5_LostFocus(); };
    TV_CLICKS(Command1)
}

void NewCircle::Form_Load() {
    Text1.setText("0");
    Text2.setText("0");
    Text3.setText("100");
    Text4.setText("1.0");
    Text5.setText("1.0");
    Option2.setValue(true);
    Check1.setValue(1);
    Text6.setText("円1");
    Text7.setText("NewPolygon.csv");
    Text8.setText("view");
    Text9.setText("1");
    Text10.setText(TodayText());
    Label19.setCaption("");
    Label18.setCaption("");
}

bool NewCircle::divide(bool byAngle, CircleDivision& d, std::string& message, bool explain) {
    double r = 0, v = 0;
    if (!BoxNumbers({{&Text3, &r}, {byAngle ? &Text4 : &Text5, &v}}, {"半径", byAngle ? "線分の中心角" : "線分長"},
                    message))
        return false;
    if (byAngle && v == 0) {
        message = "線分の中心角に0は指定できません";
        return false;
    }
    std::string* why = explain ? &message : nullptr;
    return byAngle ? DivideByAngle(r, v, d, why) : DivideByChord(r, v, d, why);
}

void NewCircle::show(const CircleDivision& d) {
    Text5.setText(NumberText(d.chord));
    Text4.setText(NumberText(d.angle / kPi9 * 180));
    Label19.setCaption("分割数：" + NumberText(static_cast<double>(d.sides)));
}

void NewCircle::redivide(bool byAngle) {
    CircleDivision d;
    std::string m;
    if (divide(byAngle, d, m)) show(d);
}

void NewCircle::Text4_LostFocus() { redivide(true); }
void NewCircle::Text5_LostFocus() { redivide(false); }

void NewCircle::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    RunLabel status(Label18, "");
    CircleJob job;
    if (!ReadVariableName(Text8, NameFile::Vector, job.name)) return;
    std::string m;
    if (!BoxNumbers({{&Text1, &job.cx}, {&Text2, &job.cy}, {&Text3, &job.r}}, {"中心 Ｘ座標", "中心 Ｙ座標", "半径"},
                    m)) {
        WarningBox(m);
        return;
    }
    if (!divide(Option1.value(), job.division, m, true)) {
        if (!m.empty()) WarningBox(m);
        return;
    }
    job.lines = Check1.checked();
    job.figure = Text6.text();
    job.value = Text9.text();
    job.comment = Text10.text();
    // A circle the file cannot hold changes nothing in the window.
    if (std::string fault = CircleFault(job); !fault.empty()) {
        WarningBox(fault);
        return;
    }
    RunButtonScope busy(Command1, "保存中", "実行");
    show(job.division);
    letEventsThrough();
    if (ShowIfStopped(WriteCircle(job, output_.path()))) return;
    status.end("終了");
}

// ====================================================================== RandPoint

RandPoint::RandPoint() : Form("RandPoint") {
    setCaption("ランダムpointデータの生成");
    Label1.setCaption("ランダム位置のpointデータの新規作成");
    Label1.move(120, 60, 6000, 360);
    Label2.setCaption("統計的な検定などのための，ランダム位置のpointデータを発生します．");
    Label2.move(120, 440, 7400, 270);
    PlaceAxisRow(800, Label3, "Ｘ軸　（横方向）", Text1, Label4, Text2, Label5, Text3, Label6, "地点");
    PlaceAxisRow(1450, Label7, "Ｙ軸　（縦方向）", Text4, Label8, Text5, Label9);
    PlaceNameRow(2150, Label13, Label14, Text8, 1900);
    Label15.setCaption("コメント行");
    Label15.move(4100, 2180, 1200, 270);
    Text10.move(5400, 2150, 2100, 300);
    File1.setPattern("*.csv");
    Label12.setCaption("ファイル名");
    outColumn_.place(7700, 800, 3700, 1500);
    PlaceRunRow(*this, Command1, Label18, Command2, 5300);
    setSize(11700, 6300);

    TV_CLICKS(Command1)
}

void RandPoint::Form_Load() {
    Text1.setText("0");
    Text2.setText("1");
    Text3.setText("10");
    Text4.setText("0");
    Text5.setText("1");
    Text7.setText("RandPoint.csv");
    Text8.setText("view");
    Text10.setText(TodayText());
    Value.setDefaults();
    Label18.setCaption("");
}

void RandPoint::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    RunLabel status(Label18, PercentText(0));
    GridJob job;
    if (!ReadVariableName(Text8, NameFile::Vector, job.name)) return;
    Randomize();
    std::string m;
    if (!RunCount(Text3, 1, "地点", job.nx, m)) {
        WarningBox(m);
        return;
    }
    if (!ReadExtent(Text1, Text2, Text4, Text5, job, m)) {
        WarningBox(m);
        return;
    }
    job.comment = Text10.text();
    const bool done = RunDrawing(Value, drawer_, job.name, Command1, Label18, [&](const Feedback& feedback) {
        return WriteRandomPoints(job, drawer_, Uniform, output_.path(), feedback);
    });
    if (done) status.end(kDoneShort);
}

}  // namespace tv
