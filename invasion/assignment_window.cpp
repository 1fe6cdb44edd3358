/*
 * A form that reads a vector data file, and a variable-weight file when Check1 is ticked, then
 * runs an assignment of the chosen variables. Command1 parses the files into data_ and weights_
 * and lists the data's variable names in List1. The arrow buttons move names from List1 into List2
 * or into the upper- and lower-bound boxes. Command4 gathers every setting through request(),
 * hands the last read sets to PrepareAssignment and, only if it accepts, to AssignmentRun, with
 * progress on Label11. The report goes to List3, which Command6 saves under the name in Text3.
 */
#include "invasion/assignment_window.h"

#include "core/numform.h"
#include "kit/label_feedback.h"
#include "kit/load.h"
#include "kit/log_list.h"
#include "kit/run_write.h"
#include "kit/show_status.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "platform/run_button.h"

namespace tv {

// Sets the captions and file patterns, wires the events and places the controls; the controls'
// starting values are left to Form_Load.
assignment::assignment() : Form("assignment") {
    setCaption("自動配属");
    Label1.setCaption("変数を最適な図形に自動配属");
    Label16.setCaption(
        "変数（個体）をもれなく図形（場所）にわりあてる．各変数値は個体の出現頻度（存在確率）である．ただし各変数（個体）は1カ所のみに配属され，また一つの場所に配属される変数（個体）の数には上限と下限がある．");
    Label9.setCaption("ステップ１：　ファイル読み込み");
    Label6.setCaption("データファイル　（ベクトルファイル）");
    Label2.setCaption("ファイル名");
    Command1.setCaption("ファイル読込");
    Label10.setCaption("ステップ２：　変数を選択");
    Label3.setCaption("属性変数");
    Label4.setCaption("計算に使う属性変数");
    Label5.setCaption("上限配属数の変数");
    Label7.setCaption("下限配属数の変数");
    // Command2 and Command3 serve the List2 individuals, Command7 and Command8 the upper-bound box
    // Text1, Command9 and Command10 the lower-bound box Text2.
    for (CommandButton* b : {&Command2, &Command7, &Command9}) b->setCaption("→");
    for (CommandButton* b : {&Command3, &Command8, &Command10}) b->setCaption("←");
    Check1.setCaption("変数のウェイトを使用（ベクトルファイル）");
    Label8.setCaption("各変数（個体）の優先権．必須ではない");
    Label12.setCaption("ファイル名");
    Label13.setCaption("ウェイト幅（自動計算）：");
    Label14.setCaption("下限＝1.0　上限＝");
    Label15.setCaption("倍");
    Check100.setCaption("check略");
    Check2.setCaption("座標づけの詳細を表示");
    Command6.setCaption("計算ログ保存");
    Frame1.setCaption("PCA軸上のpoint spread 関数 （変数の指向性が強すぎるとき）");
    Option2.setCaption("PCA軸上での標準偏差×");
    Label19.setCaption("倍");
    Option5.setCaption("合計出現頻度の　　　　　　　　倍の固定値を全域加算　");
    Option3.setCaption("指定SDの正規分布");
    Option4.setCaption("指定半径の一様分布");
    Option1.setCaption("入力データそのまま");
    Frame2.setCaption("探索方法");
    Option6.setCaption("組み合わせ最適化");
    Label17.setCaption("表示候補数");
    Option7.setCaption("順次計算");
    Check3.setCaption("詳細を表示する");
    Check4.setCaption("大ウェイトから計算");
    Command4.setCaption("実　行");
    Command5.setCaption("終了");
    File1.setPattern("*.csv");
    File2.setPattern("*.csv");

    TV_CLICKS(Command1, Command2, Command3, Command7, Command8, Command9, Command10, Command4, Command6, Command5)
    DblClickForward(List1, Command2);
    DblClickForward(List2, Command3);
    layout();
}

void assignment::layout() {
    setSize(15000, 10900);
    Label1.move(120, 60, 6000, 360);
    Label16.move(120, 480, 13000, 600);
    Command5.move(13560, 60, 1200, 375);
    // Left column: the data file, then the variables.
    Label9.move(120, 1200, 4000, 255);
    Label6.move(120, 1500, 4000, 255);
    dataColumn_.placeBeside(120, 1780, 3000, 1440, 3360, 1000);
    Command1.move(120, 4040, 1500, 375);
    Label18.move(1740, 4100, 2400, 255);
    Label10.move(120, 4560, 4000, 255);
    Label3.move(120, 4860, 2400, 255);
    List1.move(120, 5120, 2400, 2760);
    Command2.move(2640, 5300, 500, 375);
    Command3.move(2640, 5780, 500, 375);
    Label4.move(3260, 4860, 3340, 255);
    List2.move(3260, 5120, 3340, 1500);
    Label5.move(3260, 6700, 3340, 255);
    Command7.move(2640, 6940, 500, 330);
    Text1.move(3260, 6960, 2620, 300);
    Command8.move(6000, 6940, 500, 330);
    Label7.move(3260, 7340, 3340, 255);
    Command9.move(2640, 7580, 500, 330);
    Text2.move(3260, 7600, 2620, 300);
    Command10.move(6000, 7580, 500, 330);
    // Bottom left: the point spread.
    Frame1.move(120, 8100, 6600, 2280);
    // Controls inside Frame1 and Frame2 are placed relative to their frame, so these small offsets
    // fall under the frame's top edge at 8100.
    Option2.move(120, 300, 2800, 300);
    Text10.move(3000, 280, 800, 300);
    Label19.move(3880, 320, 400, 255);
    Option5.move(120, 680, 5460, 300);
    Text11.move(5640, 660, 800, 300);
    Option3.move(120, 1060, 2800, 300);
    Text6.move(3000, 1040, 800, 300);
    Option4.move(120, 1440, 2800, 300);
    Text8.move(3000, 1420, 800, 300);
    Option1.move(120, 1820, 2800, 300);
    // Right column: the weight file, the check boxes and the log.
    Check1.move(6960, 1200, 5000, 300);
    Label8.move(6960, 1520, 5000, 255);
    weightColumn_.placeBeside(6960, 1780, 3000, 1080, 3360, 1000);
    Label13.move(6960, 3700, 2700, 255);
    Label14.move(9720, 3700, 2100, 255);
    Text5.move(11880, 3660, 700, 300);
    Label15.move(12640, 3700, 400, 255);
    Check100.move(6960, 4060, 1500, 300);
    Check2.move(8580, 4060, 3200, 300);
    Text3.move(6960, 4460, 3000, 300);
    Command6.move(10080, 4440, 1800, 375);
    List3.move(6960, 4920, 7800, 3000);
    // Bottom right: the method and the run.
    Frame2.move(6960, 8100, 4700, 2280);
    Option6.move(120, 300, 2500, 300);
    Label17.move(2680, 320, 1200, 255);
    Text9.move(3900, 280, 640, 300);
    Option7.move(120, 700, 2500, 300);
    Check3.move(360, 1080, 3600, 300);
    Check4.move(360, 1460, 3600, 300);
    Command4.move(11880, 8200, 1500, 450);
    Label11.move(11880, 8760, 2880, 255);
}

// Resets every control and drops both read data sets, so after this Command4 hands null data to
// PrepareAssignment until a new read.
void assignment::Form_Load() {
    Text7.setText("vector.csv");
    Text1.setText("");
    Text2.setText("");
    Check1.setValue(1);
    Text4.setText("変数ウェイトvector.csv");
    Text5.setText("4");
    Check100.setValue(1);
    Check2.setValue(1);
    Text3.setText("assign.csv");
    Text10.setText("0.1");
    Text11.setText("0.01");
    Text6.setText("1");
    Text8.setText("1");
    // The default spread is Option5 with Text11's 0.01, and the default method is Option7, the
    // sequential one.
    Option5.setValue(true);
    Text9.setText("10");
    Option7.setValue(true);
    Check3.setValue(0);
    Check4.setValue(0);
    Label18.setCaption("");
    Label11.setCaption("");
    List1.clear();
    List2.clear();
    List3.clear();
    missvalue = "null";
    data_.reset();
    weights_.reset();
}

void assignment::Command1_Click() {
    // When beginRun yields nothing, the click does nothing.
    auto run = beginRun();
    if (!run) return;
    ReadNames names{data_in_.path()};
    if (Check1.checked()) names.push_back(weight_in_.path());
    FilesRead read(Command1, "ファイル読込", Label18, &Check100, missvalue, {&Label11}, names);
    if (!read) return;
    // The lists and data_ are cleared before parsing, so a failed read leaves no data and no
    // chosen variables.
    List1.clear();
    List2.clear();
    data_.reset();
    auto data = std::make_shared<VectorData>();
    // On a stopped read the handler returns before read.done(), and Label18 never shows the done
    // caption.
    if (ShowIfStopped(ReadVectorFile(read.lock, *data, read.file(data_in_.path(), "temp1.tmp")))) return;
    for (int k = 1; k <= data->valn(); ++k) List1.addItem(data->valname(k));
    data_ = std::move(data);
    // The weights are read only with Check1 ticked; otherwise the last ones read stay.
    if (Check1.checked()) {
        // weights_ is emptied before parsing, so a failed weight read leaves the new data_ with no
        // weights.
        weights_.reset();
        auto weights = std::make_shared<VectorData>();
        if (ShowIfStopped(ReadVectorFile(read.lock, *weights, read.file(weight_in_.path(), "temp1.tmp")))) return;
        weights_ = std::move(weights);
    }
    read.done();
    Label18.setCaption(kDoneComplete);
}

// Names reach the bound variables through the text boxes Text1 and Text2, not through a list.
void assignment::Command2_Click() { MoveNumericToList(List1, List2); }
void assignment::Command3_Click() { MoveBack(List2, List1); }
void assignment::Command7_Click() { MoveNumericToText(List1, Text1); }
void assignment::Command8_Click() { MoveTextBack(Text1, List1); }
void assignment::Command9_Click() { MoveNumericToText(List1, Text2); }
void assignment::Command10_Click() { MoveTextBack(Text2, List1); }

AssignmentRequest assignment::request() const {
    // Number boxes are copied as their raw text, without conversion.
    AssignmentRequest r;
    for (int i = 0; i < List2.listCount(); ++i) r.individuals.push_back(List2.list(i));
    r.upperName = Text1.text();
    r.lowerName = Text2.text();
    r.dataFile = Text7.text();
    r.useWeights = Check1.checked();
    r.weightFile = Text4.text();
    r.weightTop = Text5.text();
    r.detail = Check2.checked();
    // Each spread option is paired with the box that holds its parameter; AsInput has none, so
    // spreadText stays empty.
    const std::pair<const OptionButton*, std::pair<SpreadOption, const TextBox*>> spreads[] = {
        {&Option1, {SpreadOption::AsInput, nullptr}},    {&Option2, {SpreadOption::AxisSpread, &Text10}},
        {&Option3, {SpreadOption::NormalSd, &Text6}},    {&Option4, {SpreadOption::UniformRadius, &Text8}},
        {&Option5, {SpreadOption::Background, &Text11}},
    };
    // Should several buttons be set, the last one in this table wins; if none is set, r.spread
    // keeps AssignmentRequest's default.
    for (const auto& [option, spread] : spreads)
        if (option->value()) {
            r.spread = spread.first;
            r.spreadText = spread.second ? spread.second->text() : std::string();
        }
    r.combination = Option6.value();
    r.candidates = Text9.text();
    r.stepReport = Check3.checked();
    r.largestFirst = Check4.checked();
    return r;
}

void assignment::Command4_Click() {
    auto run = beginRun();
    if (!run) return;
    RunButtonScope busy(Command4, "実行中", "実行");
    const AssignmentRequest r = request();
    // Local copies of the shared pointers, so this run's sets stay alive even if data_ or weights_
    // is replaced.
    const std::shared_ptr<const VectorData> data = data_, weights = weights_;
    // A run refused on its choices keeps the log of the run before it.
    AssignmentPlan plan;
    // PrepareAssignment fills plan; a refusal with an empty message shows no box.
    if (const AssignmentOutcome checked = PrepareAssignment(data.get(), r, plan); !checked) {
        if (!checked.message.empty()) WarningBox(checked.message);
        Label11.setCaption("異常終了");
        return;
    }
    Label11.setCaption(PercentText(0));
    List3.clear();
    std::vector<std::string> lines;
    const AssignmentOutcome o = AssignmentRun(*data, weights.get(), r, plan, lines, LabelFeedback(Label11));
    // Lines are appended on failure too, unless the outcome asks for the log to stay clear.
    if (!o.clearLog) AppendLog(List3, lines);
    if (!o) {
        if (!o.message.empty()) WarningBox(o.message);
        Label11.setCaption("異常終了");
        return;
    }
    Label11.setCaption(kDoneShort);
}

void assignment::Command6_Click() { LogListSave(List3, Text3.text()); }
void assignment::Command5_Click() { CloseTool(*this); }

}  // namespace tv
