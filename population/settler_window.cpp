/*
 * Settler window for the founder-number estimate. The constructor sets the captions and wires the
 * three buttons. Form_Load restores the default settings. The run button reads the controls into
 * SettlerSettings, checks the number boxes and hands the work to SettlerRun. Each report line is
 * appended to List1, and progress goes to Label11 and Label10. The save button writes List1 to the
 * file named in Text2; the end button closes the window.
 */
#include "population/settler_window.h"

#include "core/uniform.h"
#include "kit/label_feedback.h"
#include "kit/log_list.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "platform/random.h"
#include "platform/run_button.h"
#include "population/founder_estimate.h"
#include "kit/run_write.h"

namespace tv {

Settler::Settler() : Form("Settler") {
    setCaption("遺伝子頻度から初期導入個体数を求める");
    Label1.setCaption("遺伝子頻度をもとにした初期導入個体数の推定");
    Label2.setCaption("移住元の個体群の遺伝的変異と移住先の変異を比較することにより，移住した個体数を推定します．");
    Label3.setCaption("入力ファイル");
    Label4.setCaption("（外部ファイル）");
    Label5.setCaption("データファイル名");
    Label6.setCaption("入力ファイルの例　　　（第1行は変数名，遺伝子座名とハプロタイプ名は$が必要）");
    Label7.setCaption("個体あたりゲノム数,　　遺伝子座名$,　　ハプロタイプ名$,　　母集団発見数,　移住先発見数");
    Label8.setCaption("1,   16SrRNA,   タイプA,   54,   59");
    Label9.setCaption("2,  Aca14,  Aca14_203,  29,  9");
    Label12.setCaption("確率の解像度　１／");
    Label13.setCaption("考慮する個体数の範囲");
    Label14.setCaption("下限");
    Label15.setCaption("～　上限");
    Label16.setCaption("試行繰りかえし回数");
    Label17.setCaption("遺伝子の移住確率");
    Check2.setCaption("移住確率は最尤値(A)");
    Label18.setCaption("移住確率は頻度分布(B)");
    Frame1.setCaption("移住集団の評価方法");
    Option1.setCaption("全組み合わせ");
    Option2.setCaption("確率的サンプリング");
    Label19.setCaption("試行数");
    Check3.setCaption("組み合わせごとの経過報告");
    Command1.setCaption("実行");
    Command2.setCaption("保存");
    Command4.setCaption("終了");

    TV_CLICKS(Command1, Command2, Command4)
    layout();
}

void Settler::layout() {
    setSize(12640, 9200);
    Label1.move(120, 60, 5800, 300);
    Label2.move(120, 400, 5800, 540);
    Label3.move(120, 1000, 1300, 270);
    Label4.move(1500, 1000, 2000, 270);
    column_.placeBeside(120, 1300, 2800, 1300, 2880, 1600);
    Label6.move(120, 3380, 5800, 540);
    Label7.move(120, 3940, 5800, 540);
    Label8.move(120, 4480, 5800, 270);
    Label9.move(120, 4760, 5800, 270);

    Label12.move(6200, 120, 1800, 270);
    Text3.move(8100, 90, 1000, 300);
    Label13.move(6200, 520, 2000, 270);
    Label14.move(6200, 850, 500, 270);
    Text4.move(6760, 820, 900, 300);
    Label15.move(7760, 850, 800, 270);
    Text5.move(8600, 820, 900, 300);
    Label16.move(6200, 1260, 1800, 270);
    Text6.move(8100, 1230, 1000, 300);
    Label17.move(6200, 1680, 1600, 270);
    Check2.move(6400, 1960, 2600, 300);
    Label18.move(6400, 2280, 2600, 270);
    Frame1.move(6200, 2640, 3000, 900);
    // These positions are offsets inside Frame1, which holds both option buttons; they fit within
    // its 3000 x 900 size.
    Option1.move(120, 260, 2700, 280);
    Option2.move(120, 560, 2700, 280);
    Label19.move(6200, 3660, 800, 270);
    Text7.move(7100, 3630, 1000, 300);
    Check3.move(6200, 4020, 3000, 300);
    Command1.move(6200, 4440, 1200, 420);
    Label10.move(7500, 4400, 4900, 270);
    Label11.move(7500, 4700, 4900, 270);

    List1.move(120, 5160, 12280, 3000);
    Text2.move(120, 8300, 3000, 300);
    Command2.move(3240, 8270, 1000, 375);
    Command4.move(11200, 8270, 1200, 375);
}

// The defaults are mode A, sampling with 10000 trials and no report. The 100 repetitions apply in
// mode B only, since a mode A run resets Text6 to 1.
void Settler::Form_Load() {
    Text1.setText("");
    Text3.setText("1000");
    Text4.setText("1");
    Text5.setText("200");
    Text6.setText("100");
    Check2.setValue(1);
    // Ticking Option2 selects sampling, so Option1 (enumeration) starts unticked.
    Option2.setValue(true);
    Text7.setText("10000");
    Check3.setValue(0);
    List1.clear();
    Label10.setCaption("");
    Label11.setCaption("");
    Text2.setText("SettlerPopulation.csv");
}

void Settler::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    // The button reads "計算中" for the whole handler and "実行" again on every return, warnings
    // included.
    RunButtonScope busy(Command1, "計算中", "実行");
    Randomize();
    // Mode A runs one repetition: every trial has the same probabilities.
    if (Check2.checked()) Text6.setText("1");
    // The settings are read once; the controls stay live during the run.
    SettlerSettings s;
    s.path = in_.path();
    s.fileName = Text1.text();
    s.estimate.modeA = Check2.checked();
    s.estimate.enumerate = Option1.value();
    s.estimate.report = Check3.checked();
    // A run that is refused or stops leaves neither the founder number nor
    // the "終了" of the run before in the labels.
    RunLabel founders(Label10, ""), status(Label11, "");
    // The texts follow the order of SettlerBoxTexts (resolution, lower, upper, repetitions,
    // trials), so Text3..Text7 must stay in this order. modeA and enumerate are set beforehand
    // because they decide whether the resolution and the trials are read at all.
    if (std::string m =
            ReadSettlerBoxes({Text3.text(), Text4.text(), Text5.text(), Text6.text(), Text7.text()}, s.estimate);
        !m.empty())
        return WarningBox(m);
    List1.clear();
    UniformSource uniform;
    // Lines are appended as SettlerRun produces them. Feedback channel 0 is Label11 and channel 1
    // is Label10.
    const RunStatus r = SettlerRun(
        s, uniform, [this](const std::string& line) { AppendLog(List1, {line}); }, LabelFeedback({&Label11, &Label10}));
    if (!r) {
        // A run stopped on request carries no message, so no warning is shown for it.
        if (!r.message.empty()) WarningBox(r.message);
        return;
    }
    // Only a completed run keeps the last founder number in Label10 and shows "終了".
    founders.keep();
    status.end("終了");
}

void Settler::Command2_Click() {
    // "保存終了" appears only when LogListSave reports success; a failed save leaves Label11 as it
    // was.
    if (LogListSave(List1, Text2.text())) Label11.setCaption("保存終了");
}

void Settler::Command4_Click() { CloseTool(*this); }

}  // namespace tv
