/*
 * Drives the pairwise-comparison ordination window. A read converts the chosen file into a work
 * copy, sizes it and reads it into a shared table, then lists its column names. A run gathers the
 * name boxes, the exclusion check, the threshold and the log name into settings and hands them,
 * with that table, to OrdinationRun. Column names reach the three boxes only through the arrow
 * buttons, which copy the pick from the name list. The run's lines go to the result list, and the
 * save button writes that list under the name in Text3.
 */
#include "likelihood/ordination_window.h"

#include "core/file_common.h"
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

namespace tv {

namespace {
// Work copy of the chosen file made by the read; removed once a read has filled the table from it.
constexpr const char* kWork = "temp1.tmp";
}

OrdinationByComparison::OrdinationByComparison() : Form("OrdinationByComparison") {
    setCaption("一対比較による傾度分析");
    Label1.setCaption("シカ食害調査の解析（species-to-species comparison matrix method）");
    Label6.setCaption("データファイル　");
    Label9.setCaption("ステップ１：　ファイル読み込み");
    Label2.setCaption("ファイル名");
    Command1.setCaption("ファイル読込");
    Label10.setCaption("ステップ２：　変数を選択");
    Label3.setCaption("変数");
    Label4.setCaption("調査グループ（地域）");
    Label5.setCaption("対象アイテム（エサ名）");
    Label7.setCaption("嗜好強度");
    // The three arrow buttons stand between the name list and the box each one fills.
    for (CommandButton* b : {&Command2, &Command3, &Command7}) b->setCaption("→");
    Check1.setCaption("出現グループ数が少ないアイテムは除外");
    Label8.setCaption("以下は除く");
    Command4.setCaption("実　行");
    Command6.setCaption("計算結果保存");
    Label15.setCaption("ログ保存");
    Command5.setCaption("終了");
    File1.setPattern("*.csv");

    setSize(12500, 8700);
    Label1.move(120, 120, 12100, 300);
    Label6.move(120, 520, 2600, 255);
    Label9.move(2800, 520, 3200, 255);
    column_.placeBeside(120, 820, 2800, 1500, 2960, 1100);
    Command1.move(120, 3200, 1500, 375);
    Label18.move(1740, 3260, 2200, 255);
    Label10.move(120, 3720, 4000, 255);
    Label3.move(120, 4000, 2400, 255);
    List1.move(120, 4280, 2400, 3300);
    Label4.move(3360, 4000, 2640, 255);
    Command2.move(2640, 4260, 600, 375);
    Text1.move(3360, 4280, 2640, 300);
    Label5.move(3360, 4740, 2640, 255);
    Command3.move(2640, 5000, 600, 375);
    Text2.move(3360, 5020, 2640, 300);
    Label7.move(3360, 5480, 2640, 255);
    Command7.move(2640, 5740, 600, 375);
    Text4.move(3360, 5760, 2640, 300);
    Check1.move(2640, 6300, 3700, 300);
    Text5.move(2760, 6700, 700, 300);
    Label8.move(3560, 6740, 1800, 255);
    Command4.move(6480, 520, 1500, 450);
    Label11.move(8100, 600, 4160, 255);
    Label14.move(8100, 900, 4160, 255);
    List3.move(6480, 1260, 5780, 5400);
    Text3.move(6480, 6820, 3000, 300);
    Command6.move(9600, 6780, 1800, 375);
    Label15.move(6480, 7300, 1100, 255);
    Text6.move(7640, 7260, 3000, 300);
    Command5.move(11060, 7740, 1200, 375);

    TV_CLICKS(Command1, Command2, Command3, Command7, Command4, Command6, Command5)
}

void OrdinationByComparison::Form_Load() {
    // Threshold 4 and the exclusion check on match the defaults of ComparisonSettings, so the
    // window and the settings agree before any edit.
    Text7.setText("外部ファイル.csv");
    for (TextBox* t : {&Text1, &Text2, &Text4, &Text6}) t->setText("");
    Text3.setText("division.csv");
    Text5.setText("4");
    Check1.setValue(1);
    List1.clear();
    List3.clear();
    for (Label* l : {&Label18, &Label11, &Label14}) l->setCaption("");
    missvalue = "null";
    // No table until a read succeeds; a run before then only warns.
    table_.reset();
}

void OrdinationByComparison::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    // The run's labels go with the table read before.
    ReadFrame frame(&Command1, "読込中", "ファイル読込", &Label18, {&List1, &List3}, {&Label11, &Label14},
                    {in_.path()});
    if (!frame) return;
    // Output names follow the read file's name: "a.csv" gives "division_a.csv" for the saved
    // result list and "log_a.csv" for the run's log.
    Text3.setText("division_" + Text7.text());
    Text6.setText("log_" + Text7.text());
    // Dropped before reading, so a read that stops part way leaves no table from an older file for
    // a run to use.
    table_.reset();
    const std::string work = WorkPath(kWork);
    if (ShowIfStopped(filecomma(in_.path(), work))) return;
    const ComparisonSize size = ComparisonTableSize(work, WindowFeedback());
    if (!size) {
        // The sizer's message is shown under a blank title.
        WarningBox(size.message, "  ");
        return;
    }
    auto t = std::make_shared<ComparisonTable>();
    ComparisonTableRead(work, size.valn, size.objn, *t, LabelFeedback(Label18));
    t->source = in_.path();
    for (const std::string& n : t->names) List1.addItem(n);
    // A picked column the new table lacks leaves its box.
    DropStaleChoices(List1);
    RemoveWorkPath(work);
    // Published last, once the table is complete and its names are listed.
    table_ = std::move(t);
    frame.done();
    Label18.setCaption(kDoneComplete);
}

void OrdinationByComparison::Command2_Click() { PickToTextGuarded(List1, Text1); }
void OrdinationByComparison::Command3_Click() { PickToTextGuarded(List1, Text2); }
void OrdinationByComparison::Command7_Click() { PickToTextGuarded(List1, Text4); }

void OrdinationByComparison::Command4_Click() {
    auto run = beginRun();
    if (!run) return;
    // The run writes its own " 0 %" as it starts.
    RunLabel status(Label11, "");
    const std::shared_ptr<const ComparisonTable> table = table_;
    if (!table) {
        WarningBox(kReadFirstMessage);
        return;
    }
    RunButtonScope busy(Command4, "実行中", "実行");
    ComparisonSettings s;
    s.group = Text1.text();
    s.item = Text2.text();
    s.strength = Text4.text();
    s.exclude = Check1.value() == 1;
    // The threshold goes as text; OrdinationRun checks that it is a number.
    s.threshold = Text5.text();
    s.logFile = Text6.text();
    // memoryLimit stays 0, so the matrices may take half of the machine's memory.
    const ComparisonResult r = OrdinationRun(*table, s, LabelFeedback({&Label11, &Label14}));
    // Lines are appended even when the run stops, so a stop on its data still shows what it
    // logged.
    AppendLog(List3, r.list);
    if (!r) {
        // An empty message marks a stop the feedback asked for, which ends without a box.
        if (!r.message.empty()) WarningBox(r.message, r.title);
        return;
    }
    // Only a run that ends well marks the progress label as done.
    status.end(kDoneShort);
}

void OrdinationByComparison::Command6_Click() { LogListSave(List3, Text3.text()); }
void OrdinationByComparison::Command5_Click() { CloseTool(*this); }

}  // namespace tv
