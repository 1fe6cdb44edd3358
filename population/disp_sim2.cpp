/*
 * Holds the form for the multi-route spread simulation: three file slots (habitat, distance
 * matrix, medium matrix), the variable picks, the model options and the run log. Command1 reads
 * the habitat and any named matrices into a SpreadInputs kept in inputs_, and Command4 runs from
 * the inputs_ of that read. A run first passes settings() through SpreadPrepare, which may rewrite
 * the box texts. SpreadRun then either writes an estimation table or returns columns that go back
 * into the habitat file. Command8 and Command9 keep and restore the four kernel parameters in a
 * small text file.
 */
#include "population/disp_sim2.h"

#include <initializer_list>

#include "core/field_reader.h"
#include "core/file_common.h"
#include "core/geometry.h"
#include "core/numform.h"
#include "core/read_file.h"
#include "core/vector_file.h"
#include "kit/label_feedback.h"
#include "kit/load.h"
#include "kit/log_list.h"
#include "kit/show_status.h"
#include "kit/run_write.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "platform/run_button.h"
#include "platform/textfile.h"
#include "population/figure_matrix.h"

namespace tv {

namespace {

// The file Command8 writes and Command9 reads: one field per line, in the order a, b, c, d.
constexpr const char* kParamList = "tmpParamList.txt";

// Shown instead of a log when the run wrote the table for estimating the parameters.
constexpr const char* kEstimationDone =
    "パラメータ計算用のファイルを作成しました．Excelなどで開いて次ステップ在不在状態（従属変数）は自分でコピーし，"
    "別の統計ソフトで統計回帰を行ってください．";

}  // namespace

DispSim2::DispSim2() : Form("DispSim2") {
    setCaption("複数経路による個体群の分布拡大シミュレーション");
    Label1.setCaption("ハビタットの地図ファイル");
    Label2.setCaption("（ベクトルファイル　必須）");
    Label3.setCaption("ファイル名");
    Label4.setCaption("距離行列");
    Label5.setCaption("ファイル名");
    Label8.setCaption("（両端に図形名を入れた対称あるいは非対称行列のCSVファイル）");
    Label6.setCaption("媒体輸送量の行列");
    Label7.setCaption("ファイル名");
    Frame3.setCaption("侵入確率");
    Option8.setCaption("多経路を積算的に（少なくともどれかで侵入）");
    Option7.setCaption("侵入確率はロジスティック加算");
    Check4.setCaption("q1:距離のロジスティック関数／指数関数");
    Check5.setCaption("q2:媒体流量のロジスティック関数／指数関数");
    Label9.setCaption("P= 環境適合確率 [1-{1-q1(距離)} {1-q2(媒体)}");
    Label10.setCaption("{1-外部侵入確率}]");
    Label11.setCaption("q1=1/(1+exp(-(a距離+c))");
    Label12.setCaption("offでは q1=exp(a距離+c)");
    Label13.setCaption("q2=1/(1+exp(-(b流量+d))");
    Label14.setCaption("offでは q2=exp(b流量+d)");
    Label15.setCaption("P=");
    Label16.setCaption("exp(a距離+b媒体+c外部侵入+d)");
    Label19.setCaption("(1+exp(a距離+b媒体+c外部侵入+d))");
    Command1.setCaption("読込");
    Check100.setCaption("ベクトルのチェック省略");
    Label20.setCaption("ハビタットファイル変数リスト");
    Label21.setCaption("在・不在の初期状態を与える変数");
    Label22.setCaption("外部侵入（図形ごと固定）");
    Label23.setCaption("環境適合確率（図形ごと）");
    for (CommandButton* b : {&Command2, &Command7, &Command10}) b->setCaption("→");
    Frame1.setCaption("ﾊﾟｯﾁからの絶滅確率（世代あたり）");
    Option1.setCaption("絶滅なし");
    Option2.setCaption("自パッチ定着失敗確率");
    Option3.setCaption("指定");
    Option4.setCaption("絶滅確率は属性変数");
    Command6.setCaption("↓固定絶滅確率変数");
    Frame2.setCaption("距離");
    Option5.setCaption("直線距離を計算");
    Option6.setCaption("別ファイルから");
    Label24.setCaption("移住カーネル");
    Label25.setCaption("（両カーネルとも）");
    Label26.setCaption("ａ");
    Label27.setCaption("ｂ");
    Label28.setCaption("c");
    Label29.setCaption("d");
    Label30.setCaption("パラメータの一時保存");
    Command8.setCaption("保存");
    Command9.setCaption("読出");
    Label31.setCaption("計算するステップ数");
    Label32.setCaption("在・不在の記録");
    Label33.setCaption("ステップごと");
    Label34.setCaption("予測の試行回数");
    Check6.setCaption("時間をさかのぼり過去を再現するシミュレーション");
    Check2.setCaption("全試行の結果を保存");
    Check3.setCaption("パラメータ(a-d)を試行ごとにランダム変更");
    Check1.setCaption("パラメータ計算ファイル作成");
    Label35.setCaption("作成ファイル名");
    Label36.setCaption("パラメータ推定のデータ作成のためのオプション．移住カーネルのパラメータはゼロのままでよい．");
    Command4.setCaption("実行");
    Command3.setCaption("保存");
    Command5.setCaption("終了");

    // A double click on the variable list acts as the initial-state → button.
    TV_CLICKS(Command1, Command2, Command7, Command10, Command6, Command8, Command9, Command4, Command3, Command5)
    DblClickForward(List1, Command2);
    layout();
}

void DispSim2::layout() {
    setSize(17200, 10500);
    // The three files across the top.
    const int slot = 3500;
    int left = 120;
    // Headings land at x = 120, 3740 and 7360, each column 3500 plus a 120 gap to the right of the
    // one before.
    for (OutputColumn* c : {&habitatColumn_, &distanceColumn_, &mediumColumn_}) {
        c->heading->move(left, 120, slot, 255);
        c->placeNameBeside(left, 700, slot, 900, 1500);
        left += slot + 120;
    }
    Label2.move(120, 400, slot, 255);
    // This caption spans the distance and medium columns: 2 × 3500 + 120 = 7120 wide from x =
    // 3740.
    Label8.move(3740, 400, 2 * slot + 120, 255);

    // Read, variable list and the variable boxes.
    Command1.move(120, 3100, 1200, 375);
    Label18.move(1440, 3160, 1500, 255);
    Check100.move(120, 3560, 2800, 300);
    Label20.move(120, 3940, 2800, 255);
    List1.move(120, 4220, 2800, 5600);
    const int vars = 3060;
    struct Pick {
        Label& label;
        CommandButton& button;
        TextBox& box;
    };
    // Each pick row has its label on top and its → button below, with the box right of the button.
    // The rows start at 3100, 3800 and 4500.
    int top = 3100;
    for (const Pick& p :
         {Pick{Label21, Command2, Text4}, Pick{Label22, Command7, Text13}, Pick{Label23, Command10, Text18}}) {
        p.label.move(vars, top, 3900, 255);
        p.button.move(vars, top + 280, 500, 330);
        p.box.move(vars + 600, top + 290, 3300, 300);
        top += 700;
    }
    Frame1.move(vars, 5280, 3900, 2160);
    // These controls are declared inside Frame1, so their small coordinates are offsets within
    // that frame.
    Option1.move(120, 280, 3600, 300);
    Option2.move(120, 600, 3600, 300);
    Option3.move(120, 920, 900, 300);
    Text8.move(1100, 920, 1200, 300);
    Option4.move(120, 1240, 3600, 300);
    Text9.move(120, 1640, 1700, 300);
    Command6.move(1900, 1620, 1880, 360);
    Frame2.move(vars, 7580, 3900, 980);
    Option5.move(120, 280, 3600, 300);
    Option6.move(120, 600, 3600, 300);

    // Parameters, steps and trials.
    const int pars = 7080, wide = 4500;
    Label24.move(pars, 3100, 1500, 255);
    Label25.move(pars + 1600, 3100, 2200, 255);
    struct Pair {
        Label& label;
        TextBox& box;
    };
    const Pair parameters[] = {{Label26, Text1}, {Label27, Text2}, {Label28, Text15}, {Label29, Text14}};
    // i % 2 picks the column and i / 2 the row: a at (7080, 3400), b at (9040, 3400), c at (7080,
    // 3760), d at (9040, 3760).
    for (int i = 0; i < 4; ++i) {
        const int x = pars + (i % 2) * 1960, y = 3400 + (i / 2) * 360;
        parameters[i].label.move(x, y + 40, 300, 255);
        parameters[i].box.move(x + 320, y, 1500, 300);
    }
    Label30.move(pars, 4200, 2200, 255);
    Command8.move(pars + 2280, 4150, 720, 360);
    Command9.move(pars + 3060, 4150, 720, 360);
    Label31.move(pars, 4660, 2200, 255);
    Text3.move(pars + 2280, 4620, 1500, 300);
    Label32.move(pars, 5020, 1500, 255);
    Text6.move(pars + 1600, 4980, 800, 300);
    Label33.move(pars + 2500, 5020, 1300, 255);
    Label34.move(pars, 5380, 2200, 255);
    Text5.move(pars + 2280, 5340, 1500, 300);
    // The three check boxes sit at 5760, 6120 and 6480, and the parameter-file box follows at
    // 6820.
    top = 5760;
    for (CheckBox* c : {&Check6, &Check2, &Check3}) {
        c->move(pars, top, wide, 300);
        top += 360;
    }
    Text17.move(pars + 320, 6820, wide - 320, 300);
    Check1.move(pars, 7240, wide, 300);
    Label35.move(pars + 320, 7620, 1400, 255);
    Text16.move(pars + 1760, 7580, wide - 1760, 300);
    Label36.move(pars, 7980, wide, 620);

    // The model form with its formulas, the run and the log on the right.
    const int right = 11760, width = 5280;
    Frame3.move(right, 120, width, 1560);
    top = 280;
    // The list is typed explicitly because option buttons and check boxes are different pointer
    // types: a plain braced list could not deduce one element type.
    for (Control* c : std::initializer_list<Control*>{&Option8, &Option7, &Check4, &Check5}) {
        c->move(120, top, width - 240, 300);
        top += 310;
    }
    Label9.move(right, 1780, width, 255);
    Label10.move(right + 400, 2040, width - 400, 255);
    Label11.move(right, 2300, 2500, 255);
    Label12.move(right + 2600, 2300, width - 2600, 255);
    Label13.move(right, 2560, 2500, 255);
    Label14.move(right + 2600, 2560, width - 2600, 255);
    Label15.move(right, 2980, 360, 255);
    Label16.move(right + 400, 2840, width - 400, 255);
    Label19.move(right + 400, 3100, width - 400, 255);
    Command4.move(right, 3500, 1500, 450);
    Label17.move(right + 1620, 3600, width - 1620, 255);
    List2.move(right, 4060, width, 4900);
    Text7.move(right, 9080, 2600, 300);
    Command3.move(right + 2700, 9050, 900, 360);
    Command5.move(right + width - 1200, 9050, 1200, 360);
}

// Resets every box and option to its default and drops any read inputs, so a run straight after
// loading has no data set.
void DispSim2::Form_Load() {
    List1.clear();
    List2.clear();
    Text11.setText("vector.csv");
    for (TextBox* t : {&Text10, &Text12, &Text4, &Text13, &Text18, &Text8, &Text9}) t->setText("");
    for (TextBox* t : {&Text1, &Text2, &Text15, &Text14}) t->setText("0");
    Text3.setText("10");
    Text6.setText("1");
    Text5.setText("10");
    Text17.setText("パラメータ・ファイル.csv");
    Text16.setText("パラメータ計算用.csv");
    Text7.setText("DispSim2.log.csv");
    Label18.setCaption("");
    Label17.setCaption("");
    Check100.setValue(1);
    Check4.setValue(1);
    Check5.setValue(1);
    Check6.setValue(0);
    Check2.setValue(0);
    Check3.setValue(0);
    Check1.setValue(0);
    Option1.setValue(true);
    Option8.setValue(true);
    // The missing-value text is used for both the read in Command1 and the write-back in Command4.
    missvalue = "null";
    inputs_.reset();
}

void DispSim2::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    List1.clear();
    // The label shows this read's progress only: a read that reads nothing
    // leaves no figure of the one before.
    Label18.setCaption("");
    // An empty habitat name clears only the initial-state box, not the external or suitability
    // boxes.
    if (Text11.text().empty()) {
        // Nothing is read: no data set stays behind the emptied list. The
        // read does not start, so the run's label stays.
        Text4.setText("");
        inputs_.reset();
        return;
    }
    // The run's label goes with the habitat read before.
    Label17.setCaption("");
    (Text10.text().empty() ? Option5 : Option6).setValue(true);
    // Cleared before reading, so a busy lock or a failed read leaves no inputs from an earlier
    // read.
    inputs_.reset();
    WorkFileReadLock lock;
    if (!lock.ok()) {
        WarnReadBusy();
        return;
    }
    FileReadOptions o;
    o.path = habitat_.path();
    o.missvalue = missvalue;
    o.progress = LabelFeedback(Label18);
    o.skipFigureChecks = SkipChecksOf(&Check100);
    auto in = std::make_shared<SpreadInputs>();
    // A stopped or failed read is shown on Label18 and returns with inputs_ still empty and List1
    // empty.
    if (ShowIfStopped(ReadHabitat(lock, o, in->habitat), Label18)) return;
    in->habitatPath = o.path;
    const VectorData& first = *in->habitat.first;
    // Variables are numbered from 1 to valn().
    for (int k = 1; k <= first.valn(); ++k) List1.addItem(first.valname(k));
    // The initial-state variable stays when the file read has it.
    if (List1.find(Text4.text()) < 0) Text4.setText("");
    // A matrix that cannot be read is told and not held; the habitat stays.
    auto matrix = [&](const TextBox& name, const FileListTrio& slot, double fill,
                      std::shared_ptr<const SquareTable>& out) {
        // No file name is not a failure: the next matrix is still tried.
        if (name.text().empty()) return true;
        auto t = std::make_shared<SquareTable>();
        if (RunStatus r = ReadFigureMatrix(slot.path(), first, fill, *t); !r) {
            WarningBox(r.message);
            return false;
        }
        out = std::move(t);
        return true;
    };
    // The medium matrix is read only when the distance matrix succeeded or was not named.
    // kNoDistance and 0 are passed as their fill values. The inputs are stored even after a failed
    // matrix, holding the habitat and whatever matrix was read.
    if (matrix(Text10, distance_, kNoDistance, in->distance)) matrix(Text12, medium_, 0, in->medium);
    inputs_ = std::move(in);
}

void DispSim2::Command2_Click() { PickToText(List1, Text4); }
void DispSim2::Command7_Click() { PickToText(List1, Text13); }
void DispSim2::Command10_Click() { PickToText(List1, Text18); }

void DispSim2::Command6_Click() {
    PickToText(List1, Text9);
    // Picking an extinction variable also selects the attribute-variable mode, so the pick takes
    // effect without a second click.
    Option4.setValue(true);
}

void DispSim2::Command8_Click() {
    TextWriter w(kParamList);
    // Each value goes through FieldText, one per line.
    for (const TextBox* t : {&Text1, &Text2, &Text15, &Text14}) w.writeLine(FieldText(t->text()));
    if (!w.commit()) WarningBox(StartFolderWriteMessage(kParamList));
}

void DispSim2::Command9_Click() {
    FieldReader r;
    if (!r.open(kParamList)) {
        WarningBox(CannotOpenMessage(kParamList));
        return;
    }
    std::string v[4];
    // Boxes change only after all four fields have been read. A file with fewer fields leaves all
    // four boxes as they were.
    for (std::string& f : v) {
        if (!r.next(f)) {
            WarningBox(std::string(kParamList) + " にパラメータが４個ありません");
            return;
        }
    }
    Text1.setText(v[0]);
    Text2.setText(v[1]);
    Text15.setText(v[2]);
    Text14.setText(v[3]);
}

SpreadSettings DispSim2::settings() const {
    // The raw box texts are taken here; numbers are checked and filled in by SpreadPrepare, not
    // here.
    SpreadSettings s;
    s.a = Text1.text();
    s.b = Text2.text();
    s.c = Text15.text();
    s.d = Text14.text();
    s.steps = Text3.text();
    s.interval = Text6.text();
    s.trials = Text5.text();
    s.initial = Text4.text();
    s.external = Text13.text();
    s.suitability = Text18.text();
    s.extinction = ExtinctionModeOf(Option2.value(), Option3.value(), Option4.value());
    s.fixedExtinction = Text8.text();
    s.extinctionVariable = Text9.text();
    s.additive = Option7.value();
    s.q1Logistic = Check4.checked();
    s.q2Logistic = Check5.checked();
    s.backward = Check6.checked();
    s.keepTrials = Check2.checked();
    s.parameterSets = Check3.checked();
    s.parameterFile = Text17.text();
    s.estimation = Check1.checked();
    s.estimationFile = Text16.text();
    s.distanceFile = Option6.value();
    s.distanceName = Text10.text();
    s.mediumName = Text12.text();
    s.habitatName = Text11.text();
    return s;
}

void DispSim2::Command4_Click() {
    auto run = beginRun();
    if (!run) return;
    // The run keeps the inputs of the read it starts from.
    static const auto kNothingRead = std::make_shared<const SpreadInputs>();
    // Copying the pointer keeps the inputs of this read alive even if Command1 replaces inputs_
    // during the run.
    const std::shared_ptr<const SpreadInputs> in = inputs_ ? inputs_ : kNothingRead;
    SpreadSettings s = settings();
    SpreadPlan plan;
    const RunStatus checked = SpreadPrepare(s, *in, plan);
    // The boxes the checks filled in.
    Text1.setText(s.a);
    Text2.setText(s.b);
    Text15.setText(s.c);
    Text14.setText(s.d);
    Text3.setText(s.steps);
    Text6.setText(s.interval);
    Text5.setText(s.trials);
    // A refused or stopped run leaves the progress label empty.
    if (ShowIfStopped(checked, Label17)) return;
    // The estimation target is checked only when estimation is on, and before the log is touched.
    if (s.estimation && ShowIfStopped(OutputTargetCheck(s.estimationFile), Label17)) return;
    // The previous log is cleared only once every check has passed, so a refused run keeps it.
    LogListClear(List2);
    AppendLog(List2, SpreadLogHeader(s, plan));
    // The button reads 実行中 for as long as busy lives, then 実行.
    RunButtonScope busy(Command4, "実行中", "実行");
    RunLabel status(Label17);
    UniformSource uniform;
    SpreadOutcome out = SpreadRun(s, plan, *in, uniform, LabelFeedback(Label17));
    if (!out) {
        // A stopped run returns with an empty message, so no box appears.
        if (!out.message.empty()) WarningBox(out.message);
        return;
    }
    if (out.estimationWritten) {
        // In estimation mode the header just appended is removed again, and the label ends with
        // 終了.
        List2.clear();
        WarningBox(kEstimationDone);
        status.end("終了");
        return;
    }
    AppendLog(List2, out.summary);
    // The file the boxes name now, at the end of the run.
    FileContext ctx;
    ctx.missvalue = missvalue;
    ctx.progress = WindowFeedback();
    {
        // The run's columns go back into the habitat file it read, under the
        // name the box shows now.
        const WriteBackScope back(in->habitatPath);
        // A failed write returns before status.end(), so the label is not marked ended.
        if (ShowIfStopped(TrimmedCopy(out.extended, habitat_.path(), ctx))) return;
    }
    status.end();
}

void DispSim2::Command3_Click() { LogListSave(List2, Text7.text()); }
void DispSim2::Command5_Click() { CloseTool(*this); }

}  // namespace tv
