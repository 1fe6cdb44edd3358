/*
 * Drives the resampling window. Its controls gather the settings, the read button loads one vector
 * file into data_, and the run button passes data_ and the settings to ResampleDraw and then to
 * ResampleWrite. data_ is the state the handlers share. It is emptied on load, so a run must
 * follow a read. missvalue, set empty on load, is handed to the read. Draw messages appear in a
 * warning box, and the write reports its progress in Label11.
 */
#include "stats/resample_window.h"

#include "platform/run_button.h"
#include "core/numform.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "core/feedback.h"
#include "kit/load.h"
#include "kit/log_list.h"
#include "platform/pickers.h"
#include "core/read_file.h"
#include "core/variables.h"
#include "stats/resample.h"
#include "kit/label_feedback.h"
#include "kit/show_status.h"
#include "kit/run_write.h"

namespace tv {

resample::resample() : Form("resample") {
    setCaption("再サンプリング");
    Label1.setCaption("データの再サンプリング");
    Label8.setCaption("入力ファイル");
    Label7.setCaption("データファイル名");
    Label19.setCaption("（ベクトルァイル）");
    Command1.setCaption("ファイル読込");
    Check100.setCaption("ベクトルチェック省略");
    Label3.setCaption("データファイルの変数");
    Label4.setCaption("キーにする変数");
    Label21.setCaption("（文字列変数名は必ず＄をつける）");
    Command2.setCaption("→");
    Command3.setCaption("←");
    Frame1.setCaption("再サンプリング方法");
    Option1.setCaption("重複を許してもとのデータと同じ個数をサンプリング（bootstrap用）");
    Option2.setCaption("一定の確率でサンプリング．サンプル後の個数は二項分布（重複なし）");
    Option3.setCaption("一定の比率でデータを２分．サンプル後の個数は一定（モデル検証用）");
    Option4.setCaption("図形（１行）を単位として再サンプリング");
    Option5.setCaption("変数値ごとにまとめて再サンプリング");
    Label13.setCaption("確率・比率");
    Label15.setCaption("％");
    Label17.setCaption("(bootstrap以外)");
    Label12.setCaption("くりかえし");
    Label14.setCaption("回");
    Check2.setCaption("繰返ごとに別ファイル");
    Check1.setCaption("外部ファイルとして保存 (別ファイル)");
    Label6.setCaption("出力ファイル");
    Label20.setCaption("（新しいベクトルファイル）");
    Label2.setCaption("n_出力ファイル名.csv");
    Command4.setCaption("実行");
    Command5.setCaption("終了");
    Label16.setCaption(
        "ブートストラップ・サンプリングと任意の比率での再サンプリングを主ないます．１行１サンプルとするだけでなく，"
        "変数の値ごとにまとめて再サンプリングできます．");

    // Wires the five buttons to their handlers. A double-click in List1 is forwarded to Command2,
    // so it acts as the → button.
    TV_CLICKS(Command1, Command2, Command3, Command4, Command5)
    DblClickForward(List1, Command2);
    layout();
}

// Fixed positions on a 13200 by 9300 form. Option1 to Option5 take small offsets because they are
// declared inside Frame1 and Frame2.
void resample::layout() {
    setSize(13200, 9300);
    Label1.move(120, 60, 5000, 360);
    Label8.move(120, 480, 2000, 255);
    Label19.move(2200, 480, 2400, 255);
    inColumn_.placeBeside(120, 780, 3000, 1500, 2600, 1800);
    Command1.move(120, 3120, 1500, 375);
    Label18.move(1740, 3180, 2100, 255);
    Check100.move(3900, 3140, 2200, 300);
    Label3.move(120, 3620, 2600, 255);
    List1.move(120, 3880, 2600, 3400);
    Command2.move(2840, 4200, 600, 375);
    Command3.move(2840, 4700, 600, 375);
    Label4.move(3560, 3880, 2500, 255);
    Text2.move(3560, 4200, 2200, 300);
    Label21.move(3560, 4600, 2600, 500);
    Frame1.move(6300, 480, 6700, 1300);
    Option1.move(120, 260, 6400, 300);
    Option2.move(120, 580, 6400, 300);
    Option3.move(120, 900, 6400, 300);
    Frame2.move(6300, 1900, 6700, 1000);
    Option4.move(120, 260, 6400, 300);
    Option5.move(120, 580, 6400, 300);
    Label13.move(6300, 3100, 1300, 255);
    Text1.move(7700, 3060, 800, 300);
    Label15.move(8600, 3100, 300, 255);
    Label17.move(9000, 3100, 2000, 255);
    Label12.move(6300, 3500, 1300, 255);
    Text3.move(7700, 3460, 800, 300);
    Label14.move(8600, 3500, 300, 255);
    Check2.move(6300, 3900, 3000, 300);
    Check1.move(6300, 4250, 4200, 300);
    Label6.move(6300, 4700, 1600, 255);
    Label20.move(8000, 4700, 3000, 255);
    outColumn_.placeBeside(6300, 5000, 3000, 1500, 3580, 2640);
    Command4.move(6300, 7400, 1500, 450);
    Label11.move(7900, 7500, 2600, 255);
    Label5.move(10600, 7500, 2400, 255);
    Command5.move(11800, 8200, 1200, 375);
    Label16.move(120, 7500, 6000, 1000);
}

// Resets the inputs to the defaults that ResampleSettings also holds: 50 per cent, 100
// repetitions, 再サンプル.csv, the bootstrap scheme (Option1) and single figures as units (Option4).
void resample::Form_Load() {
    List1.clear();
    Label5.setCaption("");
    Label11.setCaption("");
    Label18.setCaption("");
    Text11.setText("データ.csv");
    Text7.setText("再サンプル.csv");
    Text2.setText("");
    Text1.setText("50");
    Text3.setText("100");
    Option1.setValue(true);
    Option4.setValue(true);
    Check100.setValue(1);
    Check1.setValue(0);
    Check2.setValue(0);
    // Nothing counts as missing here: "null" is written back as it stands.
    missvalue = "";
    // Emptied so that Command4 warns through NothingRead until a file has been read.
    data_.clear();
}

// Reads the file chosen through trio2_ into data_, with the options StatsReadOf builds from the
// controls. The handler does nothing when beginRun returns a false value.
void resample::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    StatsRead read = StatsReadOf(trio2_, Command1, Label18, {&List1}, Check100, missvalue);
    read.workFile = "temp2.tmp";
    read.doneText = kDoneWide;
    // The run's label and its group count go with the file read before.
    ReadButton(data_, read, {&Label11, &Label5});
}

void resample::Command2_Click() { PickToText(List1, Text2); }
void resample::Command3_Click() { ClearText(Text2); }

// Copies the controls into a ResampleSettings, checks that a file was read, then draws the counts
// and writes them. Each failure ends the handler with its message.
void resample::Command4_Click() {
    auto run = beginRun();
    if (!run) return;
    ResampleSettings s;
    // Option2 and Option3 are tested in turn, so Bootstrap is the fallback whenever neither is
    // set.
    s.scheme = Option2.value()   ? ResampleScheme::Probability
               : Option3.value() ? ResampleScheme::Split
                                 : ResampleScheme::Bootstrap;
    // Option4 has no field of its own: figure mode is simply byKey false.
    s.byKey = Option5.value();
    s.key = Text2.text();
    s.rate = Text1.text();
    s.repetitions = Text3.text();
    s.perRepetition = Check2.checked();
    s.plainTables = Check1.checked();
    s.folder = Dir1.path();
    s.name = Text7.text();
    RunButtonScope busy(Command4, "実行中", "実行");
    RunLabel status(Label11);
    // The group count shown is the one of this run, if any.
    Label5.setCaption("");
    // Before a read there is no figure to draw: the run would write samples
    // of nothing.
    if (NothingRead(data_)) return WarningBox(kReadFirstMessage);
    UniformSource uniform;
    ResampleDraws draws;
    // On a message nothing was drawn and nothing is written. The warning is shown and Label11
    // emptied.
    if (std::string m = ResampleDraw(data_, s, uniform, draws); !m.empty()) {
        WarningBox(m);
        Label11.setCaption("");
        return;
    }
    // draws.groups counts key groups only in key mode, so figure mode leaves this label empty.
    if (s.byKey) Label5.setCaption("カテゴリ数： " + NumberText(draws.groups));
    // Write progress goes to Label11. When ShowIfStopped reports a stop, the handler returns
    // before status.end().
    if (ShowIfStopped(ResampleWrite(data_, s, draws, LabelFeedback(Label11)))) return;
    status.end();
}

void resample::Command5_Click() { CloseTool(*this); }

}  // namespace tv
