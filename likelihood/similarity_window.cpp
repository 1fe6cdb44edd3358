/*
 * Drives the similarity run from a window. A read fills the window's data set and the variable
 * lists, and the user moves species variables into List2 and picks how sample totals are found.
 * The run button packs these into SimilaritySettings for SimilarityRun and appends the returned
 * log block to List3. The data set and its path are shared between the read and the run, and a run
 * before any successful read only warns. With appending, the extended set is written back and
 * replaces the window's data set; the log list can be saved under the name in Text3.
 */
#include "likelihood/similarity_window.h"

#include "core/read_file.h"
#include "core/numform.h"
#include "core/vector_file.h"
#include "core/file_common.h"
#include "kit/label_feedback.h"
#include "kit/load.h"
#include "kit/log_list.h"
#include "kit/run_write.h"
#include "kit/show_status.h"
#include "likelihood/similarity.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "platform/run_button.h"

namespace tv {

Similarity::Similarity() : Form("Similarity") {
    setCaption("類似度");
    Label1.setCaption("サンプルの類似度");
    Label16.setCaption(
        "多数の変数（種）をもとにサンプル間のJaccardの類似度 CC=(A and B）/(A or B)を計算します．出現確率を入力した場合は群集からスタンドを再サンプリングして計算したものに相当し，同じ群集間の類似度も1.0になりません．");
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
    Command7.setCaption("全変数→");
    Command8.setCaption("←全変数");
    Frame1.setCaption("全変数合計");
    Option1.setCaption("確率１．０");
    Option2.setCaption("１００％");
    Option3.setCaption("テスト回数の変数");
    Command9.setCaption("テスト回数の変数→");
    Check3.setCaption("非対称なCC=(A and B)/A");
    Check2.setCaption("同群集の再サンプリングCCで補正  CC=CC/(類似度AA＋類似度BB)");
    Check1.setCaption("結果を入力ファイルに追加");
    Command4.setCaption("実　行");
    Command6.setCaption("計算ログ保存");
    Command5.setCaption("終了");
    File1.setPattern("*.csv");

    // Double-clicking an entry of List1 acts as Command2, and one of List2 as Command3.
    TV_CLICKS(Command1, Command2, Command3, Command7, Command8, Command9, Command4, Command6, Command5)
    DblClickForward(List1, Command2);
    DblClickForward(List2, Command3);
    layout();
}

void Similarity::layout() {
    setSize(12700, 9200);
    Label1.move(120, 60, 3000, 360);
    Label16.move(3300, 60, 9100, 700);
    Label6.move(120, 840, 4000, 255);
    Label9.move(120, 1120, 4000, 255);
    column_.placeBeside(120, 1420, 3000, 1500, 2600, 1000);
    Command1.move(120, 3760, 1500, 375);
    Label18.move(1740, 3820, 2100, 255);
    Check100.move(3960, 3780, 1600, 300);
    Label10.move(120, 4260, 4000, 255);
    Label3.move(120, 4560, 2400, 255);
    List1.move(120, 4820, 2400, 3800);
    Command2.move(2640, 4820, 1300, 375);
    Command3.move(2640, 5260, 1300, 375);
    Command7.move(2640, 5700, 1300, 375);
    Command8.move(2640, 6140, 1300, 375);
    Label4.move(4060, 4560, 2400, 255);
    List2.move(4060, 4820, 2400, 3800);
    Frame1.move(6700, 840, 2800, 1300);
    // Option1 to Option3 are declared inside Frame1, so these positions count from the frame, not
    // the window.
    Option1.move(120, 260, 2500, 280);
    Option2.move(120, 580, 2500, 280);
    Option3.move(120, 900, 2500, 280);
    Command9.move(9700, 900, 2600, 375);
    Text1.move(9700, 1340, 2600, 300);
    Check3.move(6700, 2300, 5700, 300);
    Check2.move(6700, 2660, 5700, 300);
    Check1.move(6700, 3020, 5700, 300);
    Command4.move(6700, 3500, 1500, 450);
    Label11.move(8300, 3600, 3000, 255);
    List3.move(6700, 4100, 5700, 4000);
    Text3.move(6700, 8300, 2600, 300);
    Command6.move(9400, 8270, 1600, 375);
    Command5.move(11200, 8270, 1200, 375);
}

// Sets the defaults: totals as probabilities, no asymmetry, correction or appending, Check100 on,
// and no data set, so a run before a read stops at the read-first warning.
void Similarity::Form_Load() {
    List1.clear();
    List2.clear();
    List3.clear();
    Label18.setCaption("");
    Label11.setCaption("");
    Text7.setText("");
    Text1.setText("");
    Text3.setText("SimilarityMatrix.csv");
    Option1.setValue(true);
    Check1.setValue(0);
    Check2.setValue(0);
    Check3.setValue(0);
    Check100.setValue(1);
    // The same text is passed to the read and to the write-back of an appending run as the mark of
    // a missing value.
    missvalue = "null";
    data_.reset();
}

void Similarity::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    const std::string path = trio1_.path();
    // Without a name the read does not start: the data set stays.
    if (RefuseUnnamedRead({path})) return;
    // The old data set is dropped before the read, so a failed read leaves none and a later run
    // warns instead of using it; readPath_ changes only when the read completes.
    data_.reset();
    auto d = std::make_shared<VectorData>();
    if (!ReadButton(*d, StatsReadOf(trio1_, Command1, Label18, {&List1, &List2}, Check100, missvalue), {&Label11}))
        return;
    data_ = std::move(d);
    readPath_ = path;
}

void Similarity::Command2_Click() { PickNumericToList(List1, List2); }
void Similarity::Command3_Click() { RemoveFromList(List2); }

// List2 is cleared first, so pressing twice does not list each name twice; a repeated name would
// count twice in the run.
void Similarity::Command7_Click() {
    List2.clear();
    for (int i = 0; i < List1.listCount(); ++i) List2.addItem(List1.list(i));
}

void Similarity::Command8_Click() { List2.clear(); }

void Similarity::Command9_Click() {
    // Only a selected variable that is not a text variable can be the total; choosing it also
    // switches the total to Option3.
    if (List1.listIndex() < 0 || IsTextVariable(List1.list(List1.listIndex()))) return;
    PickNumericToText(List1, Text1);
    Option3.setValue(true);
}

void Similarity::Command4_Click() {
    auto run = beginRun();
    if (!run) return;
    RunButtonScope busy(Command4, "実行中", "実行");
    RunLabel status(Label11);
    // The run and its write-back use the data set and path as they stood when the button was
    // pressed.
    const std::shared_ptr<const VectorData> d = data_;
    const std::string readFrom = readPath_;
    if (!d) {
        WarningBox(kReadFirstMessage);
        return;
    }
    SimilaritySettings s;
    // Option3 is checked before Option2; with neither, totals are taken as 1.
    s.total = Option3.value() ? SampleTotal::Variable : Option2.value() ? SampleTotal::Hundred : SampleTotal::One;
    s.totalName = Text1.text();
    for (int i = 0; i < List2.listCount(); ++i) s.names.push_back(List2.list(i));
    s.asymmetric = Check3.checked();
    s.corrected = Check2.checked();
    s.append = Check1.checked();
    SimilarityResult r = SimilarityRun(*d, s, LabelFeedback(Label11));
    // A refusal with an empty message ends without a warning and leaves List3 as it was.
    if (!r) {
        if (!r.message.empty()) WarningBox(r.message);
        return;
    }
    AppendLog(List3, r.log);
    if (s.append) {
        FileContext ctx;
        ctx.missvalue = missvalue;
        ctx.progress = WindowFeedback();
        // The new variables go back into the file read, under the name the
        // box shows now.
        const WriteBackScope back(readFrom);
        // If the write is stopped, data_ keeps the set without the new variables and the status
        // label is not ended.
        if (ShowIfStopped(TrimmedCopy(r.extended, trio1_.path(), ctx))) return;
        // The window's data set takes the extension over: a further
        // appending run adds its variables after these.
        data_ = std::make_shared<const VectorData>(std::move(r.extended));
    }
    status.end();
}

// Writes List3 under the name in Text3, which is SimilarityMatrix.csv after a load.
void Similarity::Command6_Click() { LogListSave(List3, Text3.text()); }
void Similarity::Command5_Click() { CloseTool(*this); }

}  // namespace tv
