/*
 * Runs the automatic classification window. A vector file is read into data_, and read_ records
 * whether that read succeeded. The variables to use are moved from List1 to List2, and settings()
 * turns the boxes and options into ClassificationSettings. A run classifies a copy of the data,
 * appends the log to List3, and writes the copy back to the file that was read. data_ takes the
 * copy only once that write is done, so a failed or stopped run leaves data_ as it was. The log
 * can be saved under the name in Text3.
 */
#include "stats/ra.h"

#include "platform/run_button.h"
#include "core/numform.h"
#include "core/vector_file.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "core/feedback.h"
#include "kit/load.h"
#include "kit/log_list.h"
#include "platform/pickers.h"
#include "core/variables.h"
#include "core/file_common.h"
#include "core/read_file.h"
#include "kit/label_feedback.h"
#include "kit/show_status.h"
#include "kit/run_write.h"

namespace tv {

namespace {
const char* const kHelp =
    "まず主成分分析によって１次元の座標づけを行い，その座標軸上でサンプルをグループ分けする．次に各グループごとに改めて座標付けとグループ分割を行い，これを繰り返す．";
}

// Captions first, then the button handlers, the list double-clicks and the layout.
ra::ra() : Form("ra") {
    setCaption("自動分類");
    Label1.setCaption("サンプルの自動分類");
    Label16.setCaption(kHelp);
    Label6.setCaption("データファイル　（ベクトルファイル）");
    Label9.setCaption("ステップ１：　ファイル読み込み");
    Label2.setCaption("ファイル名");
    Command1.setCaption("ファイル読込");
    Check100.setCaption("check略");
    Label10.setCaption("ステップ２：　変数を選択");
    Label3.setCaption("属性変数");
    Label4.setCaption("計算に使う属性変数");
    Command2.setCaption("→");
    Command3.setCaption("←");
    Label5.setCaption("分割階数：");
    Label8.setCaption("最大同時分割：");
    Frame1.setCaption("選択の基準");
    Option1.setCaption("尤度");
    Option2.setCaption("尤度比");
    Option3.setCaption("MDL");
    Option4.setCaption("AIC");
    Frame2.setCaption("個別分布ごとの重み付け");
    Option5.setCaption("加重");
    Option6.setCaption("加重せず");
    Option7.setCaption("逆加重");
    Check3.setCaption("等標準偏差を仮定");
    Check2.setCaption("座標づけの詳細を表示");
    Check1.setCaption("色変数作成");
    Command4.setCaption("実　行");
    Command6.setCaption("計算ログ保存");
    Command5.setCaption("終了");

    TV_CLICKS(Command1, Command2, Command3, Command4, Command5, Command6)
    DblClickForward(List1, Command2);
    DblClickForward(List2, Command3);
    layout();
}

void ra::layout() {
    setSize(12000, 9000);
    Label1.move(120, 60, 4000, 360);
    Label16.move(4300, 60, 7500, 900);
    Label6.move(120, 480, 4000, 255);
    Label9.move(120, 800, 4000, 255);
    column_.placeBeside(120, 1100, 3000, 1560, 2600, 1000);
    Command1.move(120, 3500, 1500, 375);
    Label18.move(1740, 3560, 2100, 255);
    Check100.move(3960, 3520, 1600, 300);
    Label10.move(120, 4000, 4000, 255);
    Label3.move(120, 4300, 2400, 255);
    List1.move(120, 4560, 2400, 3000);
    Command2.move(2640, 5000, 600, 375);
    Command3.move(2640, 5500, 600, 375);
    Label4.move(3360, 4300, 2500, 255);
    List2.move(3360, 4560, 2400, 3000);
    Label5.move(6100, 1100, 1500, 255);
    Text1.move(7700, 1060, 800, 300);
    Label8.move(6100, 1500, 1500, 255);
    Text2.move(7700, 1460, 800, 300);
    Frame1.move(6100, 1900, 2600, 1500);
    OptionButton* criteria[] = {&Option1, &Option2, &Option3, &Option4};
    // The options are spaced 300 apart vertically inside their frames, so the layout follows the
    // order of the arrays.
    for (int i = 0; i < 4; ++i) criteria[i]->move(120, 260 + i * 300, 2300, 280);
    Frame2.move(8900, 1900, 2900, 1200);
    OptionButton* weights[] = {&Option5, &Option6, &Option7};
    for (int i = 0; i < 3; ++i) weights[i]->move(120, 260 + i * 300, 2600, 280);
    Check3.move(6100, 3500, 2600, 300);
    Check2.move(6100, 3850, 2900, 300);
    Check1.move(6100, 4200, 2000, 300);
    Command4.move(6100, 4600, 1500, 450);
    Label11.move(7700, 4700, 4100, 255);
    List3.move(6100, 5150, 5700, 2400);
    Text3.move(6100, 7680, 2600, 300);
    Command6.move(8800, 7650, 1600, 375);
    Command5.move(10600, 8150, 1200, 375);
}

// Clears the read state along with the lists. Until a new read succeeds, read_ stays false and
// Command4 refuses to run.
void ra::Form_Load() {
    List1.clear();
    List2.clear();
    List3.clear();
    Label18.setCaption("");
    Label11.setCaption("");
    Text7.setText("vector.csv");
    Text1.setText("3");
    Text2.setText("2");
    Text3.setText("division.txt");
    Option1.setValue(true);
    Option6.setValue(true);
    Check100.setValue(1);
    Check3.setValue(1);
    Check2.setValue(1);
    Check1.setValue(1);
    missvalue = "null";
    data_.clear();
    read_ = false;
}

void ra::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    // read_ is cleared before the read, so a read that fails leaves it false. readPath_ keeps the
    // path as it was when the read started, which is where the later write goes.
    read_ = false;
    readPath_ = trio1_.path();
    read_ =
        ReadButton(data_, StatsReadOf(trio1_, Command1, Label18, {&List1, &List2}, Check100, missvalue), {&Label11});
}

void ra::Command2_Click() { MoveNumericToList(List1, List2); }
void ra::Command3_Click() { MoveBack(List2, List1); }

// Copies the boxes as text; the level and subgroup counts are not parsed here. When Option2 to
// Option4 are all off, the criterion falls back to Likelihood, and when neither Option5 nor
// Option7 is set, the weighting falls back to Unweighted.
ClassificationSettings ra::settings() const {
    ClassificationSettings s;
    s.levels = Text1.text();
    s.subgroups = Text2.text();
    for (int i = 0; i < List2.listCount(); ++i) s.variables.push_back(List2.list(i));
    s.division.equalDeviation = Check3.checked();
    s.division.details = Check2.checked();
    s.division.criterion = Option2.value()   ? DivisionCriterion::LikelihoodRatio
                           : Option3.value() ? DivisionCriterion::MDL
                           : Option4.value() ? DivisionCriterion::AIC
                                             : DivisionCriterion::Likelihood;
    s.division.weighting = Option5.value()   ? DivisionWeighting::Weighted
                           : Option7.value() ? DivisionWeighting::Inverse
                                             : DivisionWeighting::Unweighted;
    s.colours = Check1.checked();
    return s;
}

void ra::Command4_Click() {
    auto run = beginRun();
    if (!run) return;
    // The busy scope starts before the checks, so the button changes caption even for a run that
    // stops at a warning.
    RunButtonScope busy(Command4, "実行中", "実行");
    RunLabel status(Label11);
    // Before any read there is nothing to divide: the run asks for the
    // read. An empty level box is told as one that holds no whole number.
    if (!read_) return WarningBox(kReadFirstMessage);
    if (Text1.text().empty()) return WarningBox(classification_text::kBadLevels);
    // A run without a chosen variable would only add undivided levels.
    if (List2.listCount() == 0) return WarningBox(ChooseVariableMessage("計算に使う属性変数"));
    // The run works on its own copy, so that a failure leaves the data set
    // and the file as they were.
    ClassificationSettings s = settings();
    // The target is the path the box shows when the run starts; the data is written back under
    // that name, not under the name read.
    const std::string target = trio1_.path();
    VectorData work = data_;
    std::vector<std::string> lines;
    const Feedback feedback = LabelFeedback(Label11);
    // A failed classification returns with the log unshown and data_ untouched.
    if (std::string m = ClassifyFigures(work, s, lines, feedback); !m.empty()) {
        WarningBox(m);
        return;
    }
    // A stop requested during the classification ends the run with nothing logged or written.
    if (feedback.stopRequested()) return;
    AppendLog(List3, lines);
    FileContext ctx;
    ctx.missvalue = missvalue;
    ctx.progress = WindowFeedback();
    // The classes go back into the file read, under the name the box shows
    // now.
    const WriteBackScope back(readPath_);
    // If the write-back reports a stop, the handler returns before data_ is replaced and before
    // the status ends, so the window keeps the data it had before the run.
    if (ShowIfStopped(TrimmedCopy(work, target, ctx))) return;
    data_ = std::move(work);
    status.end();
}

void ra::Command6_Click() { LogListSave(List3, Text3.text()); }

void ra::Command5_Click() { CloseTool(*this); }

}  // namespace tv
