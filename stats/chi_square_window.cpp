/*
 * Provides the chi-square test window. A vector file is read into data_, and variables are moved
 * from List1 into Text1 and Text2. Command4 checks the inputs, runs ChiSquareRun and appends its
 * log lines to List3, which Command6 saves and Command9 clears. Command1 and Command4 both return
 * at once when beginRun gives nothing.
 */
#include "stats/chi_square_window.h"

#include "platform/run_button.h"
#include "core/numform.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "core/feedback.h"
#include "stats/chi_square.h"
#include "kit/load.h"
#include "kit/log_list.h"
#include "platform/pickers.h"
#include "core/variables.h"
#include "kit/label_feedback.h"
#include "kit/run_write.h"

namespace tv {

ChiSquare::ChiSquare() : Form("ChiSquare") {
    setCaption("χ2乗検定");
    Label1.setCaption("期待した数との差の検定");
    Label16.setCaption(
        "図形ごとに数えた個体数が，期待度数の比率から期待される数と異なるかどうかを，モンテカルロ法によるχ２乗検定で調べる．");
    Label6.setCaption("データファイル　（ベクトルファイル）");
    Label9.setCaption("ステップ１：　ファイル読み込み");
    Label2.setCaption("ファイル名");
    Command1.setCaption("ファイル読込");
    Check100.setCaption("Check略");
    Label10.setCaption("ステップ２：　変数を選択");
    Label3.setCaption("属性変数");
    Label5.setCaption("実際の出現数の変数");
    Label7.setCaption("期待度数の変数");
    Label4.setCaption(
        "期待度数が空白の場合は全地点での出現確率が等しいと仮定する．「期待度数」は相対値を計算して使うので，合計が全個体数にならなくてもかまいません");
    Label8.setCaption("試行数：");
    for (CommandButton* b : {&Command2, &Command7}) b->setCaption("→");
    for (CommandButton* b : {&Command3, &Command8}) b->setCaption("←");
    Command4.setCaption("実　行");
    Command6.setCaption("計算結果を保存");
    Command9.setCaption("表示を消去");
    Command5.setCaption("終了");

    TV_CLICKS(Command1, Command2, Command3, Command7, Command8, Command4, Command6, Command9, Command5)
    layout();
}

// The input controls occupy the left column, and the run button and log list start at x 6200 on
// the right.
void ChiSquare::layout() {
    setSize(12000, 8900);
    Label1.move(120, 60, 4000, 360);
    Label16.move(4300, 60, 7500, 600);
    Label6.move(120, 480, 4000, 255);
    Label9.move(120, 800, 4000, 255);
    column_.placeBeside(120, 1100, 3000, 1560, 2600, 1000);
    Command1.move(120, 3500, 1500, 375);
    Label18.move(1740, 3560, 2100, 255);
    Check100.move(3960, 3520, 1600, 300);
    Label10.move(120, 4000, 4000, 255);
    Label3.move(120, 4300, 2400, 255);
    List1.move(120, 4560, 2400, 3400);
    Label5.move(3360, 4300, 2500, 255);
    Command2.move(2640, 4560, 600, 375);
    Text1.move(3360, 4580, 2000, 300);
    Command3.move(5460, 4560, 500, 375);
    Label7.move(3360, 5100, 2500, 255);
    Command7.move(2640, 5360, 600, 375);
    Text2.move(3360, 5380, 2000, 300);
    Command8.move(5460, 5360, 500, 375);
    Label4.move(3360, 5860, 2600, 1400);
    Label8.move(3360, 7400, 1000, 255);
    Text3.move(4400, 7360, 1000, 300);
    Command4.move(6200, 1100, 1500, 450);
    Label11.move(7800, 1200, 4000, 255);
    List3.move(6200, 1700, 5600, 5200);
    Text4.move(6200, 7060, 2600, 300);
    Command6.move(8900, 7030, 1800, 375);
    Command9.move(6200, 7500, 1500, 375);
    Command5.move(10600, 7950, 1200, 375);
}

void ChiSquare::Form_Load() {
    List1.clear();
    List3.clear();
    Label18.setCaption("");
    Label11.setCaption("");
    Text7.setText("vector.csv");
    Text1.setText("");
    Text2.setText("");
    Text3.setText("10000");
    Text4.setText("ChiSqare.txt");
    // The skip-checks box starts ticked and the missing-value text starts as "null".
    Check100.setValue(1);
    missvalue = "null";
    data_.clear();
}

void ChiSquare::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    ReadButton(data_, StatsReadOf(trio1_, Command1, Label18, {&List1}, Check100, missvalue), {&Label11});
}

// Both arrows take their pick from List1: Command2 fills the observed box, Command7 the weight
// box.
void ChiSquare::Command2_Click() { PickNumericToText(List1, Text1); }
void ChiSquare::Command3_Click() { ClearText(Text1); }
void ChiSquare::Command7_Click() { PickNumericToText(List1, Text2); }
void ChiSquare::Command8_Click() { ClearText(Text2); }

void ChiSquare::Command4_Click() {
    auto run = beginRun();
    if (!run) return;
    RunButtonScope busy(Command4, "実行中", "実行");
    RunLabel status(Label11);
    // Checked before the trial count, so an empty observed box warns even when Text3 is also bad.
    if (Text1.text().empty()) {
        // The observed counts are the one variable a run cannot do without.
        WarningBox(MissingVariableMessage(data_, "実際の出現数の変数", "実際の出現数の変数"));
        return;
    }
    ChiSquareSettings s;
    bool raised = false;
    std::string m = ChiSquareTrials(Text3.text(), s.trials, raised);
    // raised is set only alongside an empty message, so for example "500" runs 1000 trials and the
    // box then shows 1000.
    if (raised) Text3.setText("1000");
    if (!m.empty()) {
        WarningBox(m);
        return;
    }
    s.observed = Text1.text();
    s.expected = Text2.text();
    s.fileName = Text7.text();
    std::vector<std::string> lines;
    UniformSource uniform;
    const Feedback feedback = LabelFeedback(Label11);
    // On a refusal the message is shown and lines stays empty, so List3 is untouched.
    if (m = ChiSquareRun(data_, s, lines, uniform, feedback); !m.empty()) {
        WarningBox(m);
        return;
    }
    // A stop also returns "" with no lines, so it is told apart from success here and skips both
    // AppendLog and status.end().
    if (feedback.stopRequested()) return;
    AppendLog(List3, lines);
    status.end();
}

// Writes List3 to the file named in Text4, which is "ChiSqare.txt" after Form_Load.
void ChiSquare::Command6_Click() { LogListSave(List3, Text4.text()); }
void ChiSquare::Command9_Click() { LogListClear(List3); }
void ChiSquare::Command5_Click() { CloseTool(*this); }

}  // namespace tv
