/*
 * Runs the maximum- or minimum-value regression window: a vector file is read into data_, the
 * dependent, independent and condition variables are picked from its variable list, and Command4
 * runs the computation. A run copies the boxes into MaxRegSettings, then calls MaxRegCheck,
 * MaxRegCases and MaxRegRun in that order on one MaxRegInput and one AttributeCondition. Each
 * later step relies on what the earlier one filled in. The report lines go to List3, which can be
 * saved under the name in Text8 or cleared. Label11 shows the run's progress and Label4 the best
 * model found so far.
 */
#include "stats/max_reg_window.h"

#include "core/picker_summary.h"
#include "platform/run_button.h"
#include "core/numform.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "core/feedback.h"
#include "kit/load.h"
#include "kit/log_list.h"
#include "platform/pickers.h"
#include "core/variables.h"
#include "stats/max_reg_cases.h"
#include "kit/label_feedback.h"
#include "kit/run_write.h"

namespace tv {

namespace {
const char* const kHelp =
    "複数の独立変数の合成によって１次元の座標軸をつくり，この座標軸に沿ってサンプルをグループ分けし，各グループでの従属変数の最大値を求める．この最大値と座標軸との相関が最も大きくなるように，座標軸を構成する．";
}

// Captions are set first, then TV_CLICKS binds each listed button to its handler, and layout runs
// last so that every control is placed once it exists.
MaxReg::MaxReg() : Form("MaxReg") {
    setCaption("最大値回帰");
    Label1.setCaption("最大値回帰");
    Label2.setCaption(kHelp);
    Label3.setCaption("データを含んだベクトルファイル");
    Label5.setCaption("ファイル名");
    Label6.setCaption("If");
    Command2.setCaption("↓読込");
    Check100.setCaption("ベクトルのチェック省略");
    Label7.setCaption("変数リスト");
    Command1.setCaption("従属変数→");
    Command3.setCaption("独立変数→");
    Command7.setCaption("変数削除←");
    Command11.setCaption("条件変数↓");
    Label8.setCaption("条件変数（ｓ）");
    Label9.setCaption("条件");
    Label10.setCaption("");
    condition.missingBox.setCaption("欠損値は真");
    Frame1.setCaption("回帰の対象");
    Option1.setCaption("最大");
    Option2.setCaption("最小");
    Label12.setCaption("ｸﾞﾙｰﾌﾟのｻﾝﾌﾟﾙ数");
    Label13.setCaption("ﾌﾞｰﾄｽﾄﾗｯﾌﾟ回数");
    Label14.setCaption("変数組合せの上限");
    Command4.setCaption("実行");
    Command6.setCaption("計算ログを保存");
    Command8.setCaption("消去");
    Command5.setCaption("終了");

    TV_CLICKS(Command2, Command1, Command3, Command7, Command11, Command4, Command6, Command8, Command5)
    layout();
}

// Fixed positions and sizes. Option1 and Option2 are declared inside Frame1, so their small
// coordinates are relative to that frame, not to the form.
void MaxReg::layout() {
    setSize(13600, 9600);
    Label1.move(120, 60, 3000, 360);
    Label2.move(3300, 60, 10100, 600);
    Label3.move(120, 720, 3600, 255);
    column_.placeBeside(120, 1000, 3000, 1500, 2600, 1000);
    Command2.move(120, 3340, 1200, 375);
    Label18.move(1440, 3400, 1800, 255);
    Check100.move(3300, 3360, 2540, 300);
    Label7.move(120, 3820, 2400, 255);
    List1.move(120, 4080, 2400, 5000);
    Command1.move(2640, 4080, 1300, 375);
    Text1.move(4060, 4100, 1800, 300);
    Command3.move(2640, 4560, 1300, 375);
    List2.move(4060, 4560, 1800, 1800);
    Command7.move(2640, 5040, 1300, 375);
    Command11.move(2640, 6560, 1300, 375);
    Label8.move(4060, 6480, 1800, 255);
    Text4.move(4060, 6740, 1800, 300);
    Label17.move(4060, 7120, 1800, 255);
    Label19.move(4060, 7400, 1800, 255);
    Label20.move(4060, 7680, 1800, 255);
    Label9.move(6100, 720, 1000, 255);
    Label6.move(7200, 720, 400, 255);
    Label10.move(7700, 720, 400, 255);
    condition.place(6100, 1000);
    Frame1.move(6100, 3400, 1900, 900);
    Option1.move(120, 260, 1600, 280);
    Option2.move(120, 560, 1600, 280);
    Label12.move(8200, 3440, 2200, 255);
    Text2.move(10500, 3400, 900, 300);
    Label13.move(8200, 3800, 2200, 255);
    Text3.move(10500, 3760, 900, 300);
    Label14.move(8200, 4160, 2200, 255);
    Text9.move(10500, 4120, 900, 300);
    Command4.move(6100, 4560, 1300, 450);
    Label11.move(7500, 4660, 5900, 255);
    Label4.move(6100, 5120, 7300, 255);
    List3.move(6100, 5440, 7300, 3000);
    Text8.move(6100, 8580, 2600, 300);
    Command6.move(8800, 8550, 1800, 375);
    Command8.move(10700, 8550, 900, 375);
    Command5.move(12200, 8550, 1200, 375);
}

// Brings the window back to its starting state. The boxes for group size, bootstrap count and
// largest model get the same texts as the MaxRegSettings defaults, and missvalue is the
// missing-value text later passed to the read.
void MaxReg::Form_Load() {
    for (Label* l : {&Label18, &Label11, &Label4, &Label17, &Label19, &Label20}) l->setCaption("");
    List1.clear();
    List2.clear();
    List3.clear();
    for (TextBox* t : {&Text7, &Text1, &Text4}) t->setText("");
    condition.setDefaults();
    Check100.setValue(1);
    Option1.setValue(true);
    Text2.setText("100");
    Text3.setText("1000");
    Text9.setText("2");
    Text8.setText("最大値回帰.txt");
    missvalue = "null";
    data_.clear();
}

void MaxReg::Command2_Click() {
    auto run = beginRun();
    if (!run) return;
    // The read refills List1 from the file chosen in trio1_, so the variable lists always come
    // from the current data_.
    ReadButton(data_, Guarded(StatsReadOf(trio1_, Command2, Label18, {&List1}, Check100, missvalue)), {&Label11});
}

void MaxReg::Command1_Click() { PickToText(List1, Text1); }
void MaxReg::Command3_Click() { PickNumericToList(List1, List2); }
void MaxReg::Command7_Click() { RemoveFromList(List2); }

void MaxReg::Command11_Click() {
    PickToText(List1, Text4);
    // The summary is looked up by the typed name's index in data_. It returns up to three lines,
    // and any label beyond the lines returned is cleared so that no text from an earlier variable
    // remains.
    int k = AttributeIndex(data_, Text4.text());
    std::vector<std::string> s = PickerSummary(data_, k, !IsTextVariable(Text4.text()), false);
    Label* labels[] = {&Label17, &Label19, &Label20};
    for (int i = 0; i < 3; ++i)
        labels[i]->setCaption(i < static_cast<int>(s.size()) ? s[static_cast<std::size_t>(i)] : "");
}

void MaxReg::Command4_Click() {
    auto run = beginRun();
    if (!run) return;
    MaxRegSettings s;
    s.dependent = Text1.text();
    for (int i = 0; i < List2.listCount(); ++i) s.independents.push_back(List2.list(i));
    s.condition = condition.settings(Text4.text());
    s.groupSize = Text2.text();
    s.bootstrap = Text3.text();
    s.largestModel = Text9.text();
    s.minimum = Option2.value();
    // in and cond start empty. MaxRegCheck fills in with the sizes, names and kind and makes cond
    // ready, so the order check, cases, run must not change. A failed check returns before the
    // busy scope, so the button keeps its caption.
    MaxRegInput in;
    RunLabel status(Label11);
    AttributeCondition cond{ConditionSettings{}};
    if (std::string m = MaxRegCheck(data_, s, in, cond); !m.empty()) {
        WarningBox(m);
        return;
    }
    // From here to the end of the handler the button shows the busy caption; the scope restores
    // the other caption when it ends.
    RunButtonScope busy(Command4, "実行中", "実行");
    Feedback progress = LabelFeedback(Label11);
    bool tooFew = false;
    if (std::string m = MaxRegCases(data_, s, cond, in, tooFew, progress); !m.empty()) {
        WarningBox(m);
        status.end("中断しました");
        return;
    }
    std::vector<std::string> lines;
    UniformSource uniform;
    // Label11 gets the run texts and Label4 the best model so far. When a stop is requested, the
    // early return leaves List3 and both labels untouched.
    std::string m = MaxRegRun(in, lines, uniform, progress, LabelFeedback(Label4));
    // The window closed during the run: nothing more to show.
    if (progress.stopRequested()) return;
    AppendLog(List3, lines);
    Label4.setCaption("");
    if (!m.empty()) {
        WarningBox(m);
        status.end("中断しました");
        return;
    }
    status.end(kDoneCompleteShort);
}

void MaxReg::Command6_Click() { LogListSave(List3, Text8.text()); }
void MaxReg::Command8_Click() { LogListClear(List3); }
void MaxReg::Command5_Click() { CloseTool(*this); }

}  // namespace tv
