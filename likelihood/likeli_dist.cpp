/*
 * The LikeliDist window reads a vector file with Command1 into data_ and remembers its path in
 * readPath_. The arrow buttons copy numeric variables from List1 into the boxes for trials,
 * occurrences, expected probability and new name. Command4 checks those boxes against the data set
 * read, runs LikeliDistRun on it and writes the new variables back into the file that was read. A
 * read must come before a run, because data_ stays empty until a read succeeds.
 */
#include "likelihood/likeli_dist.h"

#include "core/read_file.h"
#include "core/numform.h"
#include "core/vector_file.h"
#include "core/file_common.h"
#include "kit/label_feedback.h"
#include "kit/load.h"
#include "kit/run_write.h"
#include "kit/show_status.h"
#include "likelihood/occurrence_likelihood.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "platform/run_button.h"

namespace tv {

LikeliDist::LikeliDist() : Form("LikeliDist") {
    setCaption("出現確率の尤度分布");
    Label1.setCaption("出現確率の検討");
    Label4.setCaption("－尤度分布を確率密度分布とした評価－");
    Label6.setCaption("データファイル　（ベクトルファイル）");
    Label9.setCaption("ステップ１：　ファイル読み込み");
    Label2.setCaption("ファイル名");
    Command1.setCaption("ファイル読込");
    Check100.setCaption("Check略");
    Label10.setCaption("ステップ２：　変数を選択");
    Label3.setCaption("属性変数");
    Label5.setCaption("総調査回数");
    Check3.setCaption("常に1回");
    Label7.setCaption("出現回数（在不在）");
    Label8.setCaption("期待出現確率");
    Check1.setCaption("尤度分布における期待出現確率の偏り（期待以上の確率）");
    Label12.setCaption("新変数名");
    Check2.setCaption("尤度の確率分布（区間ごとの値）");
    Label13.setCaption("区間数");
    // The → buttons copy the numeric variable picked in List1 into their box, and the ← buttons
    // empty it.
    for (CommandButton* b : {&Command2, &Command7, &Command10, &Command12}) b->setCaption("→");
    for (CommandButton* b : {&Command3, &Command8, &Command11}) b->setCaption("←");
    Command4.setCaption("実　行");
    Command5.setCaption("終了");
    File1.setPattern("*.csv");

    TV_CLICKS(Command1, Command2, Command3, Command7, Command8, Command10, Command11, Command12, Check3, Command4,
              Command5)
    layout();
}

void LikeliDist::layout() {
    setSize(11900, 8100);
    Label1.move(120, 60, 2600, 360);
    Label4.move(2800, 100, 5000, 300);
    Label6.move(120, 520, 4000, 255);
    Label9.move(120, 800, 4000, 255);
    column_.placeBeside(120, 1100, 3000, 1560, 2600, 1000);
    Command1.move(120, 3500, 1500, 375);
    Label18.move(1740, 3560, 2100, 255);
    Check100.move(3960, 3520, 1600, 300);
    Label10.move(120, 4000, 4000, 255);
    Label3.move(120, 4300, 2400, 255);
    List1.move(120, 4560, 2400, 3000);

    Label5.move(6100, 560, 2000, 255);
    Check3.move(8300, 520, 1600, 300);
    Command2.move(6100, 860, 500, 375);
    Text1.move(6700, 880, 2600, 300);
    Command3.move(9400, 860, 500, 375);
    Label7.move(6100, 1400, 3000, 255);
    Command7.move(6100, 1680, 500, 375);
    Text2.move(6700, 1700, 2600, 300);
    Command8.move(9400, 1680, 500, 375);
    Label8.move(6100, 2220, 3000, 255);
    Command10.move(6100, 2500, 500, 375);
    Text3.move(6700, 2520, 2600, 300);
    Command11.move(9400, 2500, 500, 375);
    Check1.move(6100, 3060, 5600, 300);
    Label12.move(6400, 3480, 1000, 255);
    Command12.move(7500, 3420, 500, 375);
    Text5.move(8100, 3440, 2600, 300);
    Check2.move(6100, 3980, 5600, 300);
    Label13.move(6400, 4400, 1000, 255);
    Text6.move(7500, 4360, 1000, 300);
    Command4.move(6100, 5000, 1500, 450);
    Label11.move(7700, 5100, 3000, 255);
    Command5.move(10300, 7000, 1200, 375);
}

void LikeliDist::Form_Load() {
    List1.clear();
    Label18.setCaption("");
    Label11.setCaption("");
    Text7.setText("vector.csv");
    for (TextBox* t : {&Text1, &Text2, &Text3, &Text5}) t->setText("");
    Text6.setText("10");
    Check100.setValue(1);
    Check3.setValue(1);
    Check1.setValue(0);
    Check2.setValue(1);
    // Text1 (trials) is hidden while Check3, one trial per figure, is ticked; Check3_Click keeps
    // the two in step.
    Text1.setVisible(false);
    missvalue = "null";
    // With no data set, Command4 refuses with kReadFirstMessage until Command1 has read a file.
    data_.reset();
}

void LikeliDist::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    const std::string path = trio1_.path();
    // Without a name the read does not start: the data set stays.
    if (RefuseUnnamedRead({path})) return;
    // The old data set is dropped only after the name check, so a read that then fails leaves none
    // and a run is refused.
    data_.reset();
    auto d = std::make_shared<VectorData>();
    // Reads into a fresh object using Check100 and missvalue, and stores it only when ReadButton
    // succeeds.
    if (!ReadButton(*d, StatsReadOf(trio1_, Command1, Label18, {&List1}, Check100, missvalue), {&Label11})) return;
    data_ = std::move(d);
    // Remembered so the write-back goes to the file these data came from, even if the list
    // selection changes later.
    readPath_ = path;
}

void LikeliDist::Command2_Click() { PickNumericToText(List1, Text1); }
void LikeliDist::Command3_Click() { ClearText(Text1); }
void LikeliDist::Command7_Click() { PickNumericToText(List1, Text2); }
void LikeliDist::Command8_Click() { ClearText(Text2); }
void LikeliDist::Command10_Click() { PickNumericToText(List1, Text3); }
void LikeliDist::Command11_Click() { ClearText(Text3); }
void LikeliDist::Command12_Click() { PickNumericToText(List1, Text5); }
void LikeliDist::Check3_Click() { Text1.setVisible(!Check3.checked()); }

void LikeliDist::Command4_Click() {
    auto run = beginRun();
    if (!run) return;
    RunButtonScope busy(Command4, "実行中", "実行");
    // A refused run says what to choose and leaves the label empty.
    if (Text2.text().empty()) {
        // The occurrences box is checked before the data set, so this refusal shows first.
        ShowIfStopped(RunStatus::Stop(kNoOccurrencesMessage), Label11);
        return;
    }
    // An empty trials box forces one trial per figure.
    if (Text1.text().empty()) Check3.setValue(1);
    // Local copies keep the data set and its source path fixed for the whole run, even if a read
    // is started in the meantime.
    const std::shared_ptr<const VectorData> d = data_;
    const std::string readFrom = readPath_;
    if (!d) {
        ShowIfStopped(RunStatus::Stop(kReadFirstMessage), Label11);
        return;
    }
    const LikeliDistBoxes boxes{Check3.checked(), Text1.text(), Text2.text(),     Check1.checked(),
                                Text3.text(),     Text5.text(), Check2.checked(), Text6.text()};
    LikeliDistSettings s;
    s.missvalue = missvalue;
    bool named = false;
    const RunStatus checked = ReadLikeliDistBoxes(*d, boxes, s, named);
    // The chosen name is shown in Text5 even when the check below then refuses the run.
    if (named) Text5.setText(s.aboveName);
    if (ShowIfStopped(checked, Label11)) return;
    Label11.setCaption(PercentText(0));
    VectorData out;
    // out receives the new variables; a stop here leaves the file read untouched.
    if (ShowIfStopped(LikeliDistRun(*d, s, out, LabelFeedback(Label11)), Label11)) return;
    FileContext ctx;
    ctx.missvalue = missvalue;
    ctx.progress = WindowFeedback();
    // The new variables go back into the file read, under the name the box
    // shows now.
    const WriteBackScope back(readFrom);
    // TrimmedCopy writes to the name the list shows now, within the scope opened on the original
    // source path.
    if (ShowIfStopped(TrimmedCopy(out, trio1_.path(), ctx), Label11)) return;
    Label11.setCaption(kDoneShort);
}

void LikeliDist::Command5_Click() { CloseTool(*this); }

}  // namespace tv
