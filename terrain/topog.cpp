/*
 * A window for catchment and relief analysis of a DEM raster. Command1 reads the file into data_
 * and keeps its path, and the pick buttons copy variable names from List1 into the text boxes.
 * Command4 gathers the controls into TopogSettings, checks them, computes, and writes the new
 * variables back into the file that was read. Command4 works on whatever Command1 last loaded into
 * data_. The constructor sets the captions, while Form_Load resets the values.
 */
#include "terrain/topog.h"

#include "platform/run_button.h"
#include "core/numform.h"
#include "core/raster_file.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "core/feedback.h"
#include "core/file_common.h"
#include "kit/label_feedback.h"
#include "kit/show_status.h"
#include "kit/run_write.h"

namespace tv {

Topog::Topog() : Form("Topog") {
    setCaption("集水面積と起伏");
    Label1.setCaption("集水面積と起伏の計算");
    Label16.setCaption(
        "ラスタファイルのメッシュ地形データ（DEM）を使って地形的環境の計算を行います．結果は同一ファイルに格納されます．");
    Label9.setCaption("ステップ１：　ファイル読み込み");
    Label7.setCaption("地形ファイル名");
    Label8.setCaption("標高のメッシュ値（DEM）を持つラスタ・ファイル");
    Command1.setCaption("ファイル読込");
    Label13.setCaption("地形ファイルの変数");
    Label10.setCaption("ステップ２：　解析内容を選択（重複可）");
    Label3.setCaption("標高変数（必須）");
    Command2.setCaption("選択→");
    Label4.setCaption("＜集水域・地表凸凹＞");
    Check1.setCaption("傾斜（Inclination）");
    Check2.setCaption("ラプラシアン凹凸（Laplacian）");
    Check8.setCaption("集水量(Catchment)");
    Check3.setCaption("止水域をあらわす別変数を作成(Stillwater)");
    Check4.setCaption("集水域の重要度(Importance)");
    Label2.setCaption("重要度評価対象の流入セル");
    Command6.setCaption("選択→");
    Label5.setCaption(
        "重要度評価の対象セルに流入する水の通過量を求める．重要度がゼロを超えるセルの集合が集水域の外縁（ただし外部への流出もある）．");
    Frame1.setCaption("降水量");
    Option1.setCaption("均一に1000mmの降水");
    Option2.setCaption("メッシュ値（変数名指定）");
    Command3.setCaption("選択→");
    Label14.setCaption("（1000mmの均一な降水時は集水面積に相当）");
    Frame2.setCaption("指標");
    Option3.setCaption("メッシュの集水面積");
    Option4.setCaption("比集水面積");
    Label6.setCaption("止水域の面積");
    Label12.setCaption("% 以下");
    Check5.setCaption("計算範囲外からの流入がある地点を欠損値に");
    Command4.setCaption("実行");
    Command5.setCaption("終了");

    // Each listed button's click goes to its _Click handler, and a double click in List1 is passed
    // on to Command2, the elevation picker.
    TV_CLICKS(Command1, Command2, Command3, Command6, Command4, Command5)
    DblClickForward(List1, Command2);
    layout();
}

// Option1 to Label14 and Option3, Option4 are placed inside Frame1 and Frame2, which is why their
// x starts again at 120.
void Topog::layout() {
    setSize(15000, 9300);
    Label1.move(120, 120, 4400, 300);
    Label16.move(4700, 120, 10100, 480);

    // Step 1: the file.
    Label9.move(120, 720, 4400, 255);
    Label7.move(120, 1020, 1600, 255);
    Label8.move(120, 1300, 4400, 255);
    dem_.place(120, 1600, 4400, 2400);

    // Step 2: the analyses.
    Label10.move(4700, 720, 5000, 255);
    Label3.move(4700, 1020, 2000, 255);
    Command2.move(4700, 1300, 900, 330);
    Text1.move(5700, 1310, 3900, 300);
    Label4.move(4700, 1780, 4900, 255);
    Check1.move(4700, 2080, 4900, 300);
    Check2.move(4700, 2420, 4900, 300);
    Check8.move(4700, 2760, 4900, 300);
    Check3.move(4700, 3100, 4900, 300);
    Check4.move(4700, 3440, 4900, 300);
    Label2.move(4700, 3820, 4900, 255);
    Command6.move(4700, 4100, 900, 330);
    Text3.move(5700, 4110, 3900, 300);
    Label5.move(4700, 4560, 4900, 1000);

    // Parameters and run.
    Frame1.move(9900, 720, 4900, 2000);
    Option1.move(120, 280, 4600, 300);
    Option2.move(120, 620, 4600, 300);
    Command3.move(120, 980, 900, 330);
    Text2.move(1120, 990, 3600, 300);
    Label14.move(120, 1440, 4600, 255);
    Frame2.move(9900, 2840, 4900, 1020);
    Option3.move(120, 280, 4600, 300);
    Option4.move(120, 620, 4600, 300);
    Label6.move(9900, 4020, 1600, 255);
    Text4.move(11600, 3990, 1200, 300);
    Label12.move(12900, 4020, 1000, 255);
    Check5.move(9900, 4420, 4900, 300);
    Command4.move(9900, 4900, 1500, 450);
    Label11.move(11500, 4990, 3300, 255);
    Command5.move(13800, 8300, 1000, 375);
}

void Topog::Form_Load() {
    Text11.setText("地形DEM.csv");
    for (TextBox* t : {&Text1, &Text2, &Text3}) t->setText("");
    // This is the default still-water area limit in percent, which settings() passes on as
    // stillLimit.
    Text4.setText("10");
    for (CheckBox* c : {&Check1, &Check2, &Check3, &Check4, &Check5, &Check8}) c->setValue(0);
    // Uniform rain and specific catchment area are the starting choices.
    Option1.setValue(true);
    Option4.setValue(true);
    Label18.setCaption("");
    Label11.setCaption("");
    List1.clear();
    // The same missing-value token serves when the file is read and, through ctx.missvalue, when
    // the results are written.
    missvalue = "null";
}

void Topog::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    // readPath_ remembers which file was read, so that Command4 writes the results back into it.
    readPath_ = dem_.load(data_, missvalue, "", Label11);
}

void Topog::Command2_Click() { PickToText(List1, Text1); }
void Topog::Command3_Click() { PickToText(List1, Text2); }
void Topog::Command6_Click() { PickToText(List1, Text3); }

TopogSettings Topog::settings() const {
    TopogSettings s;
    s.elevation = Text1.text();
    s.inclination = Check1.checked();
    s.laplacian = Check2.checked();
    s.catchment = Check8.checked();
    s.stillWater = Check3.checked();
    s.importance = Check4.checked();
    s.target = Text3.text();
    // Rain is uniform unless Option2 is set, and the index is specific unless Option3 is set, so
    // any other option state still yields these defaults.
    s.uniformRain = !Option2.value();
    s.rain = Text2.text();
    s.specific = !Option3.value();
    s.stillLimit = Text4.text();
    s.outsideInflow = Check5.checked();
    return s;
}

void Topog::Command4_Click() {
    auto run = beginRun();
    if (!run) return;
    RunLabel status(Label11, PercentText(0));
    const TopogSettings s = settings();
    // Settings are checked before the button turns busy, so a rejected run only shows the message
    // and leaves Command4 as it was.
    if (std::string m = TopogCheck(data_, s); !m.empty()) {
        WarningBox(m);
        return;
    }
    // Command4 reads 実行中 while the run lasts and is set back to 実行 by the scope.
    RunButtonScope busy(Command4, "実行中", "実行");
    Feedback progress = LabelFeedback(Label11);
    TopogOutput out;
    TopogResult r = TopogCompute(data_, s, out, progress);
    if (!r.ok) {
        // A run stopped by the window's close has nothing to tell.
        if (!r.message.empty()) WarningBox(r.message);
        return;
    }
    // Warnings do not stop the run: each one is shown, and the results are still written.
    for (const std::string& w : r.warnings) WarningBox(w);
    FileContext ctx;
    ctx.missvalue = missvalue;
    ctx.progress = progress;
    // The new variables go back into the elevation file read, under the
    // name the box shows now.
    const WriteBackScope back(readPath_);
    // When the write is stopped, the handler returns before the status gets the done mark.
    if (ShowIfStopped(TopogWrite(data_, out, trio_.path(), ctx))) return;
    status.end(kDoneShort);
}

void Topog::Command5_Click() { CloseTool(*this); }

}  // namespace tv
