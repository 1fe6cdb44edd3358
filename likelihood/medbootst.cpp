/*
 * Builds the bootstrap-test window, which compares a percentile of two unpaired groups of pasted
 * comma-separated numbers line by line. The constructor sets the captions and layout places the
 * controls at fixed positions. Form_Load fills in the defaults. Command1 reads the repetition and
 * percentile boxes, then the A and B groups, and requires both to have the same number of lines.
 * It then runs BootstrapPercentiles, which reports progress to Label5 and Label6, and adds its log
 * to List1. Command2 saves that list under the name in Text3, and Command3 closes the tool.
 */
#include "likelihood/medbootst.h"

#include <string>
#include <vector>

#include "core/uniform.h"
#include "kit/label_feedback.h"
#include "kit/log_list.h"
#include "likelihood/percentile_bootstrap.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "kit/run_write.h"

namespace tv {

medbootst::medbootst() : Form("medbootst") {
    setCaption("ブートストラップ検定");
    Label11.setCaption("ブートストラップ検定");
    Label9.setCaption(
        "対のない２グループのパーセンタイル値（中央値＝0．5）の差のブートストラップ検定です．コンマ区切りの数値をサンプリングして中央値を求める試行を繰り返します．改行されている場合は行どうしを比較します．また各行の中央値を積算した値の頻度分布を検定します．");
    Label1.setCaption("コンマ区切の数値をペースト．改行が入っていると行ごとに計算");
    Label2.setCaption("グループA");
    Label3.setCaption("グループB");
    Label4.setCaption("繰り返し数");
    Label7.setCaption("パーセンタイル");
    Command1.setCaption("計算する");
    Command2.setCaption("保存");
    Command3.setCaption("終了");
    Text1.setMultiLine(true);
    Text2.setMultiLine(true);

    TV_CLICKS(Command1, Command2, Command3)
    layout();
}

void medbootst::layout() {
    setSize(11400, 8400);
    Label11.move(120, 60, 3600, 360);
    Label9.move(3900, 60, 7200, 900);
    Label1.move(120, 1040, 5300, 255);
    Label2.move(120, 1360, 2000, 255);
    Text1.move(120, 1620, 5000, 2300);
    Label3.move(120, 4040, 2000, 255);
    Text2.move(120, 4300, 5000, 2300);
    Label4.move(120, 6800, 1500, 255);
    Text4.move(1700, 6760, 1200, 300);
    Label7.move(3000, 6800, 1500, 255);
    Text5.move(4500, 6760, 800, 300);
    Command1.move(5500, 1040, 1500, 450);
    Label5.move(7100, 1040, 3900, 255);
    Label6.move(7100, 1320, 2000, 255);
    List1.move(5500, 1620, 5600, 5100);
    Text3.move(5500, 6860, 3000, 300);
    Command2.move(8600, 6830, 1000, 375);
    Command3.move(9900, 7500, 1200, 375);
}

void medbootst::Form_Load() {
    Text1.setText("");
    Text2.setText("");
    // The defaults are 1000 repetitions and percentile 0.5, which is the median.
    Text4.setText("1000");
    Text5.setText("0.5");
    // This is the file name Command2 saves the list under.
    Text3.setText("ブートストラップ検定.txt");
    Label5.setCaption("");
    Label6.setCaption("");
    List1.clear();
}

void medbootst::Command1_Click() {
    // When beginRun gives nothing to hold, the click ends without touching any control.
    auto run = beginRun();
    if (!run) return;
    // A run that is refused or stops leaves no stage or figure in the labels,
    // neither its own nor one of the run before.
    RunLabel stage(Label5, ""), figure(Label6, "");
    BootstrapSettings s;
    GroupLines a, b;
    // Each read runs only if the one before succeeded, so the warning shows the message of the
    // first box that fails.
    RunStatus r = ReadBootstrapBoxes(Text4.text(), Text5.text(), s);
    if (r) r = ReadGroupLines(Text1.text(), "A", a);
    if (r) r = ReadGroupLines(Text2.text(), "B", b);
    if (!r) return WarningBox(r.message);
    // A line-count mismatch goes into the list rather than a warning box, and the RunLabel guards
    // still blank both labels.
    if (a.size() != b.size()) {
        List1.addItem("AとBの改行数が違います");
        return;
    }
    // The sizes are equal at this point, so an empty A means both groups are empty.
    if (a.empty()) return WarningBox("グループAとBに数値を入力してください");
    UniformSource uniform;
    std::vector<std::string> log;
    if (r = BootstrapPercentiles(a, b, s, uniform, log, LabelFeedback({&Label5, &Label6})); !r) {
        // A failure with an empty message ends quietly, with no warning box.
        if (!r.message.empty()) WarningBox(r.message);
        return;
    }
    // The log reaches the list only after a successful run, and keep() then leaves the last stage
    // and figure in the labels.
    AppendLog(List1, log);
    stage.keep();
    figure.keep();
}

void medbootst::Command2_Click() { LogListSave(List1, Text3.text()); }
void medbootst::Command3_Click() { CloseTool(*this); }

}  // namespace tv
