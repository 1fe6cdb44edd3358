/*
 * Builds the eradication window, reads a habitat file, lets variables be picked into boxes and
 * runs the eradication strategy search. Command1 reads the file and, on success, sets
 * habitat_data_ and read_path_ together. Both are cleared on every new read and in Form_Load.
 * Command4 snapshots those two, passes the box texts through EradPrepare and then EradRun, and
 * shows the result lines. It then writes the extended data set back to the path of that read.
 * Without a successful read, Command4 works on an empty Habitat.
 */
#include "population/erad_sim.h"

#include <initializer_list>

#include "core/file_common.h"
#include "core/numform.h"
#include "core/read_file.h"
#include "core/vector_file.h"
#include "kit/label_feedback.h"
#include "kit/load.h"
#include "kit/log_list.h"
#include "kit/run_write.h"
#include "kit/show_status.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "platform/run_button.h"
#include "platform/textfile.h"
#include "population/erad_run.h"

namespace tv {

EradSim::EradSim() : Form("EradSim") {
    setCaption("最適eradication戦略");
    Label1.setCaption("最適駆除戦略");
    Label2.setCaption(
        "メッシュの在不在データからクラスター分析で個体群を抽出し，さまざまな組み合わせで複数の個体群をeradicationしながら"
        "分布拡大シミュレーションを繰り返し，最適eradication戦略をみつける．指定年数後の（拡大阻止メッシュ数／eradication"
        "メッシュ数）を最大化．");
    Label3.setCaption("ハビタットの地図ファイル");
    Label4.setCaption("(point,line,polygon,areaなどを含むもの）");
    Command1.setCaption("読込");
    Check100.setCaption("ベクトルのチェック省略");
    Label5.setCaption("変数リスト");
    Label6.setCaption("在・不在の初期状態を与える変数");
    Command2.setCaption("↓初期状態変数");
    Label7.setCaption("ロジスティック関数のパラメータ");
    Label8.setCaption("p(x) = exp(ax+b)/(1+exp(ax+b))");
    Label9.setCaption("ａ");
    Label10.setCaption("ｂ");
    Label11.setCaption("個体群グループ分け距離");
    Label12.setCaption("ｍ");
    Label13.setCaption("何世代後を最適化するか");
    Label14.setCaption("世代");
    Label15.setCaption("予測は繰返");
    Label16.setCaption("回の平均");
    Check1.setCaption("グループ保存");
    Label19.setCaption("最適eradication保存");
    Label20.setCaption("番目まで");
    Frame1.setCaption("ﾊﾟｯﾁからの絶滅確率（世代あたり）");
    Option1.setCaption("絶滅なし");
    Option2.setCaption("自パッチ定着失敗確率");
    Option3.setCaption("指定");
    Option4.setCaption("絶滅確率は属性変数");
    Command6.setCaption("↓絶滅確率変数");
    Command4.setCaption("実行");
    Label21.setCaption("保存側ファイル名");
    Command3.setCaption("保存");
    Command5.setCaption("終了");

    TV_CLICKS(Command1, Command2, Command6, Command4, Command3, Command5)
    DblClickForward(List1, Command2);
    layout();
}

void EradSim::layout() {
    setSize(12900, 9600);
    Label1.move(120, 120, 3600, 300);
    Label2.move(120, 480, 12240, 760);

    // The habitat file, its read and its variables.
    const int left = 120, wide = 3700;
    Label3.move(left, 1360, wide, 255);
    Label4.move(left, 1640, wide, 255);
    habitatColumn_.place(left, 1960, wide, 1600);
    Command1.move(left, 4420, 1100, 375);
    Label18.move(left + 1200, 4480, wide - 1200, 255);
    Check100.move(left, 4900, wide, 300);
    Label5.move(left, 5300, wide, 255);
    List1.move(left, 5580, wide, 3300);

    // The model.
    const int mid = 4020, span = 4000;
    Label6.move(mid, 1360, span, 255);
    Command2.move(mid, 1660, 2000, 360);
    Text4.move(mid, 2080, span, 300);
    Label7.move(mid, 2520, span, 255);
    Label8.move(mid, 2800, span, 255);
    Label9.move(mid, 3140, 300, 255);
    Text1.move(mid + 320, 3100, 1560, 300);
    Label10.move(mid + 2020, 3140, 300, 255);
    Text2.move(mid + 2340, 3100, 1560, 300);
    Label11.move(mid, 3540, span, 255);
    Text10.move(mid, 3820, 2000, 300);
    Label12.move(mid + 2100, 3860, 400, 255);
    Label13.move(mid, 4260, span, 255);
    Text12.move(mid, 4540, 2000, 300);
    Label14.move(mid + 2100, 4580, 800, 255);
    Label15.move(mid, 5000, 1300, 255);
    Text5.move(mid + 1360, 4960, 1200, 300);
    Label16.move(mid + 2640, 5000, 1300, 255);
    Check1.move(mid, 5420, span, 300);
    Label19.move(mid, 5820, span, 255);
    Text3.move(mid, 6100, 1200, 300);
    Label20.move(mid + 1300, 6140, 1300, 255);
    Frame1.move(mid, 6560, span, 2320);
    // These offsets are small beside mid, which places the options and their boxes inside Frame1.
    Option1.move(120, 280, 3760, 300);
    Option2.move(120, 600, 3760, 300);
    Option3.move(120, 920, 900, 300);
    Text8.move(1100, 920, 1200, 300);
    Option4.move(120, 1240, 3760, 300);
    Text9.move(120, 1640, 1700, 300);
    Command6.move(1900, 1620, 1980, 360);

    // The run and its result list.
    const int right = 8220, last = 4260;
    Command4.move(right, 1360, 1300, 450);
    Label17.move(right + 1400, 1460, last - 1400, 255);
    List2.move(right, 1960, last, 6240);
    Label21.move(right, 8340, 1800, 255);
    Text7.move(right + 1860, 8300, last - 1860, 300);
    Command3.move(right, 8740, 1000, 360);
    Command5.move(right + last - 1000, 8740, 1000, 360);
}

void EradSim::Form_Load() {
    List1.clear();
    List2.clear();
    Text11.setText("vector.csv");
    // The parameter, initial-state, fixed-extinction and variable boxes start empty and must be
    // filled before a run.
    for (TextBox* t : {&Text4, &Text1, &Text2, &Text8, &Text9}) t->setText("");
    // The defaults are a grouping distance of 10000, 10 generations, 50 repetitions and 32 kept
    // strategies.
    Text10.setText("10000");
    Text12.setText("10");
    Text5.setText("50");
    Text3.setText("32");
    Text7.setText("EradSim.log.txt");
    Label17.setCaption("");
    Label18.setCaption("");
    Option1.setValue(true);
    Check1.setValue(0);
    Check100.setValue(1);
    // This missing-value text is passed to both the read and the write-back.
    missvalue = "null";
    habitat_data_.reset();
    read_path_.clear();
}

void EradSim::Command1_Click() {
    // If a run cannot begin, the click ends at once and nothing is cleared.
    auto run = beginRun();
    if (!run) return;
    // Without a name the read does not start: the run's label stays.
    if (RefuseUnnamedRead({habitat_.path()})) return;
    RunButtonScope busy(Command1, "読込中", "読込");
    List1.clear();
    // The label shows this read's progress only: a read that reads nothing
    // leaves no figure of the one before, and the run's label goes with the
    // habitat read before.
    Label18.setCaption("");
    Label17.setCaption("");
    // The old data goes before the read, so a failed or refused read leaves Command4 with nothing
    // to run on.
    habitat_data_.reset();
    WorkFileReadLock lock;
    // If the lock is held, the read is refused with a warning, and the variable list and data are
    // already cleared.
    if (!lock.ok()) {
        WarnReadBusy();
        return;
    }
    FileReadOptions o;
    o.path = habitat_.path();
    o.missvalue = missvalue;
    o.progress = LabelFeedback(Label18);
    o.skipFigureChecks = SkipChecksOf(&Check100);
    auto h = std::make_shared<Habitat>();
    // The stop is shown on Label18, and the partly read habitat is dropped.
    if (ShowIfStopped(ReadHabitat(lock, o, *h), Label18)) return;
    for (int k = 1; k <= h->first->valn(); ++k) List1.addItem(h->first->valname(k));
    // The initial-state variable stays when the file read has it.
    if (List1.find(Text4.text()) < 0) Text4.setText("");
    // The data and its path are stored only after a full read, so the run always writes back to
    // the file its data came from.
    habitat_data_ = std::move(h);
    read_path_ = o.path;
}

void EradSim::Command2_Click() { PickToText(List1, Text4); }

void EradSim::Command6_Click() {
    PickToText(List1, Text9);
    // Picking an extinction variable also selects the variable-extinction option.
    Option4.setValue(true);
}

void EradSim::Command4_Click() {
    auto run = beginRun();
    if (!run) return;
    // The run keeps the data sets of the read it starts from, and writes back
    // into the file they were read from.
    static const auto kNothingRead = std::make_shared<const Habitat>();
    const std::shared_ptr<const Habitat> in = habitat_data_ ? habitat_data_ : kNothingRead;
    const std::string target = read_path_;
    EradSettings s;
    s.a = Text1.text();
    s.b = Text2.text();
    s.cut = Text10.text();
    s.generations = Text12.text();
    s.repetitions = Text5.text();
    s.keep = Text3.text();
    s.initial = Text4.text();
    // Only Option2 to Option4 are passed in, which leaves Option1's no-extinction mode to
    // ExtinctionModeOf when none of them is set.
    s.extinction = ExtinctionModeOf(Option2.value(), Option3.value(), Option4.value());
    s.fixedExtinction = Text8.text();
    s.extinctionVariable = Text9.text();
    s.everyStep = Check1.checked();
    EradPlan plan;
    const RunStatus checked = EradPrepare(s, *in, plan);
    // The boxes the checks filled in.
    Text3.setText(s.keep);
    Text5.setText(s.repetitions);
    Text10.setText(s.cut);
    // A refused or stopped run leaves the progress label empty.
    if (ShowIfStopped(checked, Label17)) return;
    RunButtonScope busy(Command4, "実行中", "実行");
    Label17.setCaption(PercentText(0));
    // The old result list is cleared before the run, so only this run's lines remain.
    LogListClear(List2);
    UniformSource uniform;
    EradOutcome out = EradRun(s, plan, *in, uniform, LabelFeedback(Label17));
    // Lines are appended before the stop check, so a stopped run still shows what it wrote.
    AppendLog(List2, out.lines);
    if (ShowIfStopped(out, Label17)) return;
    FileContext ctx;
    ctx.missvalue = missvalue;
    ctx.progress = WindowFeedback();
    {
        // The write-back scope ends with this block, before the work files are removed.
        const WriteBackScope back(target);
        if (ShowIfStopped(TrimmedCopy(out.extended, target, ctx), Label17)) return;
    }
    // Work files are removed only after the write-back succeeded; any earlier return leaves them
    // in place.
    for (const char* work : {"temp1.tmp", "temp2.tmp", "temp3.tmp"}) RemoveWorkFile(work);
    Label17.setCaption(kDoneShort);
}

void EradSim::Command3_Click() { LogListSave(List2, Text7.text()); }
void EradSim::Command5_Click() { CloseTool(*this); }

}  // namespace tv
