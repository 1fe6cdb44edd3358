/*
 * Drives the contour window: a raster read, a variable pick with its statistics, a value series,
 * and the contour run. Command1_Click reads a raster into raster_ and lists its variables in
 * List1. Command2_Click copies the chosen name into Text1 and shows the variable's minimum, mean
 * and maximum. Command3_Click fills Text2 from the from, to and step boxes. Command4_Click parses
 * Text2 for the chosen kind and hands the raster, the variable and the settings to ContourRun,
 * which writes to the output slot's file. raster_ and readFailed_ carry the outcome of the last
 * read to the other handlers.
 */
#include "surfaces/contour_window.h"

#include <cmath>
#include <memory>

#include "platform/run_button.h"
#include "kit/load.h"
#include "core/file_common.h"
#include "core/variables.h"
#include "core/read_file.h"
#include "core/numform.h"
#include "core/raster_file.h"
#include "core/vector_file.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "platform/textfile.h"
#include "surfaces/contour_run.h"
#include "kit/label_feedback.h"
#include "kit/show_status.h"
#include "kit/run_write.h"

namespace tv {

namespace {
const char* const kDescription =
    "ラスタファイルから等値線（等高線）を作成し，新しいベクトルファイルに保存します．また一定の値の範囲の地域を多角形図形(area)として取得できます．";
// The hint differs by kind: isoline items take only the u and l marks, while area items also take
// ":" and the "+" and "-" ends.
const char* const kLineHint = "例：1,2u,4l  1未満と1以上の境，2未満と2以上の境，4以下と4超の境";
const char* const kAreaHint = "例：1:2,2l:3,4+  1以上2未満の領域，2超3未満の領域，4以上の領域";
}  // namespace

Contour::Contour() : Form("Contour") {
    setCaption("等値線の作成");
    Label1.setCaption("等値線と領域取得");
    Label16.setCaption(kDescription);
    Label9.setCaption("ステップ１：　ファイル読み込み");
    Label10.setCaption("ステップ２：　");
    Label2.setCaption("データのラスタ・ファイル");
    Label3.setCaption("データファイル名");
    Label4.setCaption("対象の属性変数");
    Label5.setCaption("等値線の値（コンマ区切り）");
    Label6.setCaption("から");
    Label7.setCaption("まで");
    Label8.setCaption("区間幅");
    Label12.setCaption("等値線を保存する新しいベクトルファイル");
    Label13.setCaption("保存ファイル名");
    Label17.setCaption("後置記号：　u上に所属　 l下に所属　 -未満全域   +以上全域");
    Command1.setCaption("ファイル読込");
    Command2.setCaption("選択↓");
    Frame1.setCaption("");
    Option1.setCaption("間隔");
    Option2.setCaption("倍");
    Command3.setCaption("↑値の列を作成");
    Frame2.setCaption("等値線のタイプ");
    Option3.setCaption("等値線（微小線分，　高速に印刷）");
    Option4.setCaption("等値線（連続した折線）");
    Option12.setCaption("領域を多角形として取得");
    Frame3.setCaption("等値線を滑らかに");
    Option6.setCaption("そのまま");
    Option7.setCaption("角をおとす");
    Command4.setCaption("実行");
    Command5.setCaption("終了");
    Check100.setCaption("ベクトルのチェック省略");

    TV_CLICKS(Command1, Command2, Command3, Command4, Command5)
    DblClickForward(List1, Command2);
    // Each kind button refreshes Label19, because items are read in a different syntax for areas
    // than for lines.
    Option3.Click = [this] { OptionNote(); };
    Option4.Click = [this] { OptionNote(); };
    Option12.Click = [this] { OptionNote(); };
    layout();
}

void Contour::layout() {
    setSize(12800, 9800);
    Label1.move(120, 60, 4000, 360);
    Label16.move(4200, 60, 8280, 600);
    Label9.move(120, 720, 4000, 255);
    Label2.move(120, 1020, 3900, 255);
    // The name box is placed 40 below the y returned by placeStackedLists, so it follows the list
    // heights passed in.
    inColumn_.placeName(120, inColumn_.placeStackedLists(120, 1300, 3900, 1280, 1100) + 40, 3900, 1500);
    Command1.move(120, 4560, 1500, 400);
    Label18.move(1700, 4620, 2320, 255);
    List1.move(120, 5080, 2400, 1800);
    Command2.move(2640, 5080, 1380, 375);
    Label4.move(120, 7000, 1500, 255);
    Text1.move(1680, 6980, 2340, 300);
    Label15.move(120, 7400, 8000, 255);

    Label10.move(4200, 720, 2000, 255);
    Label5.move(4200, 1020, 3900, 255);
    Text2.move(4200, 1300, 8280, 300);
    Command3.move(4200, 1700, 1700, 375);
    Label6.move(6000, 1740, 500, 255);
    Text3.move(6520, 1720, 900, 300);
    Label7.move(7500, 1740, 500, 255);
    Text4.move(8020, 1720, 900, 300);
    Label8.move(9000, 1740, 700, 255);
    Text5.move(9720, 1720, 900, 300);
    Frame1.move(10740, 1620, 1740, 700);
    Option1.move(100, 120, 1500, 255);
    Option2.move(100, 400, 1500, 255);
    Label17.move(4200, 2400, 8280, 255);
    Frame2.move(4200, 2760, 4100, 1300);
    Option3.move(120, 260, 3860, 300);
    Option4.move(120, 600, 3860, 300);
    Option12.move(120, 940, 3860, 300);
    Frame3.move(8400, 2760, 4080, 1300);
    Option6.move(120, 300, 3800, 300);
    Option7.move(120, 700, 3800, 300);
    Label19.move(4200, 4140, 8280, 255);

    Label12.move(4200, 4560, 3900, 255);
    outColumn_.placeName(4200, outColumn_.placeStackedLists(4200, 4840, 3900, 980, 700) + 40, 3900, 1500);
    Command4.move(8400, 4560, 1500, 450);
    Label11.move(10000, 4640, 2480, 255);
    Check100.move(8400, 5200, 4080, 300);
    Command5.move(11280, 8700, 1200, 375);
}

void Contour::Form_Load() {
    for (TextBox* t : {&Text1, &Text2, &Text3, &Text4, &Text5}) t->setText("");
    Text7.setText("Contour.csv");
    Text11.setText("Raster.csv");
    for (Label* l : {&Label18, &Label11, &Label19, &Label15}) l->setCaption("");
    List1.clear();
    Option1.setValue(true);
    Option3.setValue(true);
    Option7.setValue(true);
    // Brings Label19's hint in line with the default kind, Option3.
    OptionNote();
    missvalue = "null";
    Check100.setValue(1);
}

void Contour::OptionNote() { Label19.setCaption(Option12.value() ? kAreaHint : kLineHint); }

void Contour::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    // The read needs the shared work-file lock; while another window holds it, the read is refused
    // with a warning.
    WorkFileReadLock reading;
    if (!reading.ok()) {
        WarnReadBusy();
        return;
    }
    // Without a name the read does not start: the run's caption stays.
    if (RefuseUnnamedRead({trio2_.path()})) return;
    FileReadOptions o;
    o.path = trio2_.path();
    o.workFile = "temp2.tmp";
    o.missvalue = missvalue;
    o.progress = LabelFeedback(Label18);
    o.typeRefusal = OnlyType("raster", "データファイルはrasterだけです");
    // The read fills a fresh RasterData, so raster_ keeps the earlier read until the outcome is
    // known.
    auto raster = std::make_shared<RasterData>();
    FileReadStatus read;
    {
        RunButtonScope busy(Command1, "読込中", "ファイル読込");
        read = ReadRasterFile(reading, *raster, o);
        ShowIfStopped(read);
    }
    // A file of another kind leaves the earlier read as it was; a file that
    // fails its check or its read leaves nothing to run on.
    if (read.result == FileReadResult::WrongType) return;
    // From here raster_ is null and readFailed_ is true until the read succeeds, so Command4_Click
    // refuses with its "read first" warning.
    raster_.reset();
    readFailed_ = true;
    // The run's caption goes with the raster it was made from.
    Label11.setCaption("");
    // After a failed check, List1 still shows the earlier names, but Command2_Click does nothing
    // while raster_ is null.
    if (read.result == FileReadResult::CheckFailed) return;
    List1.clear();
    if (!read) return;
    for (int v = 1; v <= raster->valn(); ++v) List1.addItem(raster->valname(v));
    raster_ = std::move(raster);
    readFailed_ = false;
    Label18.setCaption("");
}

void Contour::Command2_Click() {
    int i = List1.listIndex();
    // Nothing happens without a selection or without a successful read.
    if (i < 0 || i >= List1.listCount() || !raster_) return;
    const std::string name = List1.list(i);
    if (IsTextVariable(name)) return;
    Text1.setText(name);
    Label15.setCaption("");
    int v = RasterVariableIndex(*raster_, name);
    // A name with no raster variable (index 0) leaves Label15 empty.
    if (v == 0) return;
    std::vector<double> values;
    if (std::string m = CellValues(*raster_, v, values); !m.empty()) {
        WarningBox(m);
        return;
    }
    // lo and hi start at the far ends, and NaN cells are skipped. Example: cells 2, NaN, 6 give
    // minimum 2, mean 4, maximum 6. If every cell is NaN, n stays 0 and the label stays blank.
    double lo = 1E+300, hi = -1E+300, sum = 0;
    long long n = 0;
    for (double d : values) {
        if (std::isnan(d)) continue;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
        sum += d;
        ++n;
    }
    if (n == 0) return;
    // The three values are shown at single precision through float.
    Label15.setCaption("最小値：" + NumberTextSingle(static_cast<float>(lo)) + "　　平均値：" +
                       NumberTextSingle(static_cast<float>(sum / static_cast<double>(n))) + "　　最大値：" +
                       NumberTextSingle(static_cast<float>(hi)));
}

void Contour::Command3_Click() {
    std::string text;
    // Option2 selects the geometric series. On a warning, Text2 keeps its text.
    if (std::string m = ValueSeries(Text3.text(), Text4.text(), Text5.text(), Option2.value(), text); !m.empty()) {
        WarningBox(m);
        return;
    }
    Text2.setText(text);
}

void Contour::Command4_Click() {
    auto run = beginRun();
    if (!run) return;
    // The run label starts at 0 percent.
    RunLabel status(Label11, PercentText(0));
    std::shared_ptr<const RasterData> raster = raster_;
    // Before any read, raster is null and readFailed_ is false, so v becomes 0 and the variable
    // warning shows instead.
    if (!raster && readFailed_) {
        WarningBox("ファイルを読み込んでおいてください");
        return;
    }
    int v = raster ? RasterVariableIndex(*raster, Text1.text()) : 0;
    if (v == 0) {
        WarningBox("その変数はありません");
        return;
    }
    if (Text2.text().empty()) {
        WarningBox("等値線の値を指定してください");
        return;
    }
    ContourSettings s;
    // Option12 wins over Option4, and with neither the kind is Segments. Areas read Text2 in class
    // syntax, and both line kinds read it in isoline syntax.
    s.kind = Option12.value() ? ContourKind::Areas : Option4.value() ? ContourKind::Polylines : ContourKind::Segments;
    s.cutCorners = Option7.value();
    const ContourMode mode = s.kind == ContourKind::Areas ? ContourMode::Areas : ContourMode::Isolines;
    if (std::string m = ReadValueList(Text2.text(), mode, s.entries); !m.empty()) {
        WarningBox("等値線の指定方法が違います．" + m);
        return;
    }
    // The output file is checked before the button turns busy, so a refusal leaves the button as
    // it was.
    if (ShowIfStopped(OutputTargetCheck(trio1_.path()))) return;
    RunButtonScope busy(Command4, "実行中", "実行");
    const Feedback feedback = LabelFeedback(Label11);
    ContourResult res = ContourRun(*raster, v, s, trio1_.path(), feedback);
    // After a stop request the run ends with no caption of its own on Label11.
    if (feedback.stopRequested()) return;
    if (!res.message.empty()) {
        WarningBox(res.message);
        // ContourRun reports failure as a message, and the label then shows the stop caption in
        // place of the done text.
        status.end("中断");
        return;
    }
    status.end(kDoneShort);
}

void Contour::Command5_Click() { CloseTool(*this); }

}  // namespace tv
