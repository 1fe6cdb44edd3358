/*
 * Builds and runs the window frame that both likelihood-fit windows share. The constructor sets
 * the captions from the window's Texts, wires the clicks and places the controls, and Form_Load
 * sets the defaults and an empty data set. The read button loads a vector file into a fresh data
 * set, which then replaces data_. The pickers move names between List1 and the response and
 * explanatory lists. A derived window's run checks ChosenVariables and ResampleChoiceOf, then
 * calls RefuseFit, RunFit or RunFitLogged. Those show progress on Label11 and Label5 and write the
 * result to the log List3.
 */
#include "kit/likelihood_form.h"

#include "core/read_file.h"
#include "core/variables.h"
#include "kit/label_feedback.h"
#include "kit/load.h"
#include "kit/log_list.h"
#include "kit/run_write.h"
#include "kit/show_status.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "platform/run_button.h"
#include "platform/textfile.h"

namespace tv {

// texts_ is moved in by the member initialiser before the body runs, so the captions below can
// read it; the captions that both windows share are fixed here.
LikelihoodFitForm::LikelihoodFitForm(const std::string& name, Texts texts) : Form(name), texts_(std::move(texts)) {
    setCaption(texts_.caption);
    Label1.setCaption(texts_.title);
    Label16.setCaption(texts_.help);
    Label8.setCaption("入力ファイル");
    Label19.setCaption("（ベクトルァイル）");
    Label7.setCaption("データファイル名");
    Label3.setCaption("ファイル名");
    Command1.setCaption("ファイル読込");
    Check100.setCaption("ベクトルチェック省略");
    Label20.setCaption("変数リスト");
    Label21.setCaption("（文字列変数名は必ず＄をつける）");
    Label2.setCaption(texts_.responseLabel);
    Label6.setCaption(texts_.explanatoryLabel);
    for (CommandButton* b : {&Command6, &Command8}) b->setCaption("→");
    for (CommandButton* b : {&Command7, &Command9}) b->setCaption("←");
    Command2.setCaption("選択→");
    Command3.setCaption(texts_.keyClear);
    Label22.setCaption(texts_.boxLabel);
    Label23.setCaption(texts_.boxUnit);
    Command4.setCaption("実行");
    Command10.setCaption("保存");
    Command11.setCaption("消去");
    Command5.setCaption("終了");

    // A double-click on a List1 name is forwarded to Command6, so it acts as the response →
    // button.
    TV_CLICKS(Command1, Command6, Command7, Command8, Command9, Command2, Command3, Command10, Command11, Command5)
    TV_CLICKS(Command4)
    DblClickForward(List1, Command6);
    layout();
}

void LikelihoodFitForm::layout() {
    // Fixed twip positions in a 13500 × 9900 window; only Command2 and Command3 are placed
    // relative to another control.
    setSize(13500, 9900);
    Label1.move(120, 60, 3000, 360);
    Label16.move(3300, 60, 9900, 600);
    Label8.move(120, 780, 1500, 255);
    Label19.move(1700, 780, 2400, 255);
    inColumn_.placeListsBeside(120, 1080, 3000, 1500, 2600);
    Label7.move(120, 3040, 1800, 255);
    Label3.move(1950, 3040, 950, 255);
    Text11.move(2900, 3000, 2940, 300);
    Command1.move(120, 3420, 1500, 375);
    Label18.move(1740, 3480, 1900, 255);
    Check100.move(3700, 3440, 2140, 300);
    Label20.move(120, 3920, 2400, 255);
    List1.move(120, 4180, 2400, 4200);
    Label21.move(120, 8440, 2700, 480);
    Label2.move(3260, 4180, 2600, 255);
    Command6.move(2640, 4440, 500, 375);
    List4.move(3260, 4440, 2600, 450);
    Command7.move(2640, 4860, 500, 375);
    Label6.move(3260, 5400, 2600, 255);
    Command8.move(2640, 5900, 500, 375);
    List2.move(3260, 5660, 2600, 2720);
    Command9.move(2640, 6320, 500, 375);
    block.place(6300, 780);
    // The key buttons follow the resampling block's Text2 wherever block.place put it: Command2
    // sits 100 twips right of Text2 and 20 above its top, and Command3 starts 1000 twips after
    // Command2's left, which leaves 100 twips past its 900 width.
    Command2.move(block.Text2.left() + block.Text2.width() + 100, block.Text2.top() - 20, 900, 340);
    Command3.move(Command2.left() + 1000, block.Text2.top() - 20, 800, 340);
    Label22.move(6300, 4200, 2400, 255);
    Text4.move(8800, 4160, 800, 300);
    Label23.move(9700, 4200, 500, 255);
    Command4.move(6300, 4620, 1300, 450);
    Label11.move(7700, 4720, 5500, 255);
    List3.move(6300, 5200, 6900, 3600);
    Text5.move(6300, 8950, 2800, 300);
    Command10.move(9200, 8920, 1000, 375);
    Command11.move(10300, 8920, 1000, 375);
    Command5.move(12000, 8920, 1200, 375);
}

void LikelihoodFitForm::Form_Load() {
    // The progress and run labels start empty, so no caption from an earlier session stays.
    for (Label* l : {&Label18, &Label11}) l->setCaption("");
    List1.clear();
    Text11.setText("データ.csv");
    Text4.setText(texts_.box);
    Text5.setText(texts_.logFile);
    block.load(texts_.repetitions);
    // The box starts ticked, so the figure checks are skipped unless it is cleared before a read;
    // SkipChecksOf reads it during the read.
    Check100.setValue(1);
    missvalue = "null";
    // An empty data set until the first read, so a run before any read has nothing read to refuse
    // on.
    data_ = std::make_shared<VectorData>();
}

void LikelihoodFitForm::Command1_Click() {
    auto run = beginRun();
    // When beginRun gives nothing, the click does nothing.
    if (!run) return;
    LoadVectorRequest r;
    r.button = &Command1;
    r.progress = &Label18;
    r.names = &List1;  // a second read appends its names
    r.folder = Dir2.path();
    r.name = Text11.text();
    r.workFile = "temp2.tmp";
    r.check100 = &Check100;
    r.missvalue = missvalue;
    r.idleCaption = "ファイル読込";
    r.doneText = kDoneWide;
    // Without a name the read does not start: the data set stays.
    if (RefuseUnnamedRead({JoinPath(r.folder, r.name)})) return;
    // The read fills a fresh data set, and data_ is replaced by it once ReadButton returns, so a
    // run holding the old set keeps working on it through this read's yields.
    auto fresh = std::make_shared<VectorData>();
    // The fit's label and group count go with the file read before.
    ReadButton(*fresh, r, {&Label11, &block.Label5});
    data_ = std::move(fresh);
}

// Names move from List1 into the response slot List4 or the explanatory list List2 and back;
// Command2 copies a List1 choice into the block's key box Text2 and Command3 empties it.
void LikelihoodFitForm::Command6_Click() { MoveNumericToSlot(List1, List4); }
void LikelihoodFitForm::Command7_Click() { MoveSlotBack(List4, List1); }
void LikelihoodFitForm::Command8_Click() { MoveNumericToList(List1, List2); }
void LikelihoodFitForm::Command9_Click() { MoveBack(List2, List1); }
void LikelihoodFitForm::Command2_Click() { PickToText(List1, block.Text2); }
void LikelihoodFitForm::Command3_Click() { ClearText(block.Text2); }

void LikelihoodFitForm::Command10_Click() {
    // Label11 tells of the save only when LogListSave reports success.
    if (LogListSave(List3, Text5.text())) Label11.setCaption("保存終了");
}

void LikelihoodFitForm::Command11_Click() { LogListClear(List3); }
void LikelihoodFitForm::Command5_Click() { CloseTool(*this); }

std::string LikelihoodFitForm::ChosenVariables(const VectorData& d, int& response,
                                               std::vector<int>& explanatory) const {
    // The checks run in order: data read, response chosen, explanatory chosen, then each name
    // looked up; the first that fails gives the message.
    if (NothingRead(d)) return kReadFirstMessage;
    if (List4.listCount() == 0) return ChooseVariableMessage(texts_.responseWhat, texts_.responseLabel);
    if (List2.listCount() == 0) return ChooseVariableMessage(texts_.explanatoryWhat, texts_.explanatoryLabel);
    // Only the first entry of List4 is taken as the response; an index of 0 means the name is not
    // among d's attributes.
    response = FirstAttributeIndex(d, List4.list(0));
    if (response == 0) return VariableNotReadMessage(texts_.responseWhat, List4.list(0));
    // explanatory is emptied only after the response is found, so an earlier refusal leaves the
    // caller's vector as it was.
    explanatory.clear();
    for (int i = 0; i < List2.listCount(); ++i) {
        const int k = FirstAttributeIndex(d, List2.list(i));
        if (k == 0) return VariableNotReadMessage(texts_.explanatoryWhat, List2.list(i));
        explanatory.push_back(k);
    }
    return {};
}

std::vector<std::string> LikelihoodFitForm::ExplanatoryNames() const {
    std::vector<std::string> names;
    // The names come in List2's order, the same order as the indices from ChosenVariables.
    for (int i = 0; i < List2.listCount(); ++i) names.push_back(List2.list(i));
    return names;
}

std::string LikelihoodFitForm::DataFileText() const { return JoinPath(Dir2.path(), Text11.text()); }

std::string LikelihoodFitForm::ResampleChoiceOf(const VectorData& d, ResampleChoice& out) const {
    // The block checks its boxes against d's object count.
    return block.choice(d.objn(), out);
}

void LikelihoodFitForm::RefuseFit(const std::string& message) {
    // The group count of an earlier run belongs to that run.
    block.Label5.setCaption("");
    ShowIfStopped(RunStatus::Stop(message), Label11);
}

void LikelihoodFitForm::RunFit(const std::function<FitLogResult(UniformSource&, const Feedback&)>& fit) {
    RunButtonScope busy(Command4, "実行中", "実行");
    Label11.setCaption(" ");
    block.Label5.setCaption("");
    UniformSource uniform;
    // Channel 0 of the feedback is Label11 and channel 1 is Label5, in the order of the list given
    // to LabelFeedback.
    FitLogResult r = fit(uniform, LabelFeedback({&Label11, &block.Label5}));
    // A run stopped by the window's close has nothing to tell.
    if (ShowIfStopped(r, Label11)) return;
    // The lines are appended, so the output of earlier runs stays in List3 until Command11 clears
    // it.
    AppendLog(List3, r.lines);
    Label11.setCaption("終 了");
}

void LikelihoodFitForm::RunFitLogged(
    const std::function<FitLogResult(UniformSource&, const Feedback&, const LogLine&)>& fit) {
    RunButtonScope busy(Command4, "実行中", "実行");
    Label11.setCaption(" ");
    block.Label5.setCaption("");
    UniformSource uniform;
    // The log is emptied only when this run's first line arrives, so a run that stops before
    // giving any line leaves the previous log in place.
    bool first = true;
    const LogLine line = [&](const std::string& text) {
        if (first) List3.clear();
        first = false;
        List3.addItem(text);
    };
    const FitLogResult r = fit(uniform, LabelFeedback({&Label11, &block.Label5}), line);
    // A failed result shows its message as a warning box when it has one; either way Label11 is
    // emptied and "終 了" is not shown.
    if (!r) {
        if (!r.message.empty()) WarningBox(r.message);
        Label11.setCaption("");
        return;
    }
    Label11.setCaption("終 了");
}

}  // namespace tv
