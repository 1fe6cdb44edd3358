/*
 * Form44 runs FigureDistances between a target file and a store file and writes the result over
 * the store file. Unlike Form41 and Form42 it has no separate read button. Each run reads both
 * files afresh with ReadSourceAndRegion, with the target as the source and the store as the
 * region, and vectors only. The option buttons and the two k boxes become FigureDistanceSettings,
 * and two labels show the figures being measured.
 */
#include "spatial/form44.h"

#include "platform/run_button.h"
#include "kit/load.h"
#include "core/numform.h"
#include "core/vector_file.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "core/feedback.h"
#include "core/file_common.h"
#include "kit/two_file_read.h"
#include "kit/label_feedback.h"
#include "kit/show_status.h"
#include "kit/run_write.h"

namespace tv {

// Only Command4 and Command5 have click handlers; the option buttons and k boxes are read when the
// run starts.
Form44::Form44() : Form("Form44") {
    setCaption("図形間の距離");
    setSize(10320, 9900);

    Label1.setCaption("図形間の距離を求める");
    Label1.move(120, 120, 9000, 300);
    Label16.setCaption(
        "２つのファイルに含まれる図形間の距離を求めて一方のファイルの属性として保存します．同じファイルを指定するとそのファイルに含まれる図形どうしの距離が計算されます．");
    Label16.move(120, 480, 9960, 520);

    Label6.setCaption("計算対象のファイル");
    Label6.move(120, 1120, 4800, 255);
    Label12.setCaption("（point,line,polygon,areaなどを含むもの）");
    Label12.move(120, 1400, 4800, 255);
    targetColumn_.placeStacked(120, 1700, 4800, 960, 900);
    Label2.setCaption("対象側ファイル名");

    Label8.setCaption("距離を保存する側のファイル");
    Label8.move(5160, 1120, 4800, 255);
    Label13.setCaption("(point,line,polygon,areaなどを含むもの）");
    Label13.move(5160, 1400, 4800, 255);
    storeColumn_.placeStacked(5160, 1700, 4800, 960, 900);
    Label7.setCaption("保存側ファイル名");

    Frame2.setCaption("距離の種類");
    Frame2.move(120, 4800, 4800, 2500);
    Option4.setCaption("普通の距離");
    Option4.move(120, 300, 4500, 300);
    Option5.setCaption("飛び石距離");
    Option5.move(120, 640, 4500, 300);
    Label5.setCaption(
        "飛び石距離は，島状に分布するハビタットを伝わって生物が分布を拡大するとき，ふたつのパッチ間の移動で乗り越えなければならないいちばん大きなギャップです．"
        "保存側と対象側のファイル内のパッチが違うときにも，両ファイルの全てのパッチを利用して分布拡大できると仮定します．");
    Label5.move(120, 1000, 4560, 1400);

    Frame1.setCaption("距離の保存");
    Frame1.move(5160, 4800, 4800, 1500);
    Option1.setCaption("全組み合わせを保存");
    Option1.move(120, 300, 4500, 300);
    Option2.setCaption("最近接のもの");
    Option2.move(120, 660, 1800, 300);
    Text1.move(2040, 660, 900, 300);
    Label3.setCaption("番以内（near1-）");
    Label3.move(3060, 680, 1650, 255);
    Option3.setCaption("最遠隔のもの");
    Option3.move(120, 1020, 1800, 300);
    Text2.move(2040, 1020, 900, 300);
    Label4.setCaption("番以内(far1-)");
    Label4.move(3060, 1040, 1650, 255);

    Check100.setCaption("ベクトルのチェック省略");
    Check100.move(5160, 6420, 3000, 300);
    Command4.setCaption("実行");
    Command4.move(5160, 6840, 1500, 420);
    Label18.move(6780, 6920, 3000, 255);
    Label9.move(5160, 7400, 4800, 255);
    Label10.move(5160, 7700, 4800, 255);
    Command5.setCaption("終了");
    Command5.move(8760, 8760, 1200, 420);

    TV_CLICKS(Command4)
    Command5.Click = [this] { CloseTool(*this); };
}

// Both boxes start on the same file name, so the default run measures figures within one file.
// Both k boxes start at 3.
void Form44::Form_Load() {
    missvalue = "null";
    Text7.setText("vector.csv");
    Text11.setText("vector.csv");
    Option4.setValue(true);
    Option1.setValue(true);
    Text1.setText("3");
    Text2.setText("3");
    Check100.setValue(1);
    Label18.setCaption("");
    Label9.setCaption("");
    Label10.setCaption("");
}

void Form44::Command4_Click() {
    auto run = beginRun();
    if (!run) return;
    RunButtonScope busy(Command4, "実行中", "実行");
    RunLabel status(Label18);
    // The figures measured: those of an earlier run go as the run starts,
    // and a run that does not end leaves none of its own.
    RunLabel store(Label9, ""), target(Label10, "");

    // Both files are read once and kept for the whole run.
    TwoFileReadSettings rs;
    rs.sourcePath = target_.path();
    rs.regionPath = store_.path();
    rs.check100 = &Check100;
    rs.missvalue = missvalue;
    rs.vectorsOnly = true;
    rs.progress = LabelFeedback(Label18);
    TwoFileReadResult read = ReadSourceAndRegion(rs);
    // A failed read returns with no box raised here.
    if (!read.ok) return;

    FigureDistanceSettings s;
    // The save mode follows option precedence: Option2 nearest, then Option3 farthest, otherwise
    // every pair.
    s.kind = Option5.value() ? DistanceKind::SteppingStone : DistanceKind::Ordinary;
    s.save = Option2.value()   ? DistanceSave::Nearest
             : Option3.value() ? DistanceSave::Farthest
                               : DistanceSave::EveryPair;
    // Text2 is used only for the farthest mode; the nearest and every-pair modes both pass Text1.
    s.k = Option3.value() ? Text2.text() : Text1.text();
    // The checkbox is wrapped in a callable, so its state is read when the stepping-stone checks
    // are about to run.
    s.skipFigureChecks = SkipChecksOf(&Check100);
    // Each call overwrites both labels with the latest store and target figure names.
    s.measuring = [this](std::string_view store, std::string_view target) {
        Label9.setCaption("保存側：" + std::string(store));
        Label10.setCaption("対象側：" + std::string(target));
    };
    // read.source.vector is the target and read.region.vector the store, matching
    // FigureDistances(target, store, ...).
    FigureDistanceResult r = FigureDistances(*read.source.vector, *read.region.vector, s, LabelFeedback(Label18));
    if (!r.ok) {
        if (!r.message.empty()) WarningBox(r.message);
        return;
    }
    FileContext ctx;
    ctx.missvalue = missvalue;
    ctx.progress = WindowFeedback();
    // The results go back into the store file read.
    const WriteBackScope back(store_.path());
    if (ShowIfStopped(TrimmedCopy(r.output, store_.path(), ctx))) return;
    status.end();
    // Only a run that gets through the write keeps the last measured pair in Label9 and Label10.
    store.keep();
    target.keep();
}

}  // namespace tv
