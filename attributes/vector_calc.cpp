/*
 * Computes one attribute variable u of a vector file from v and w (variables or constants) for the
 * figures that pass the condition on s, and deletes listed variables. readFile loads the chosen
 * file into data_, sets read_ and remembers readPath_. CalcRunClick drives a run through the
 * ready, check, compute and write lambdas. CalcDeleteClick drives a deletion the same way. Both
 * write data_ back to readPath_ through writeBack. afterWrite then makes data_ match the file, or
 * marks nothing as read after a failed write. Checking the box Check3 rereads the file after each
 * run.
 */
#include "attributes/vector_calc.h"

#include "attributes/calc_run.h"
#include "attributes/calc_window.h"
#include "platform/run_button.h"
#include "kit/load.h"
#include "core/numform.h"
#include "core/vector_file.h"
#include "platform/pickers.h"
#include "core/feedback.h"
#include "core/file_common.h"
#include "kit/show_status.h"

namespace tv {

namespace {
// The option codes in order. option(code) finds each button, PlaceCalcOptions lays them out in
// this order, and operationCode looks up the selected one among them.
const int kCodes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 24, 25, 26, 27};
const char* const kHelp =
    "ひとつのベクトルファイルの変数間の演算をします．結果を格納する変数が演算式にあらわれてもかまいません（例　a=a+b, if a>5）．条件を満たせば演算が行われ，満たさなければ既存値のままです．";
}  // namespace

VectorCalc::VectorCalc() : Form("VectorCalc") {
    setCaption("ベクトル図形の属性変数の演算");
    Label1.setCaption("操作するベクトルファイル");
    Label2.setCaption("ファイル名");
    Command2.setCaption("↓読込");
    Check100.setCaption("読込時ベクトルのチェック省略");
    Label3.setCaption("変数リスト");
    Command8.setCaption("↓選択　ｕ");
    Command9.setCaption("↓選択　ｖ");
    Command10.setCaption("↓選択　ｗ");
    Command11.setCaption("↓選択　ｓ");
    Label21.setCaption("変数１（ｕ）");
    Label22.setCaption("変数２（ｖ）");
    Label23.setCaption("変数３（ｗ）");
    Label24.setCaption("変数４（ｓ）");
    Check1.setCaption("ｖに定数を使用");
    Check2.setCaption("ｗに定数を使用");
    Check5.setCaption("変数の集計情報を表示");
    Frame1.setCaption("演算の種類 （ｖとｗ）");
    for (int code : kCodes) {
        OptionButton* o = option(code);
        o->setCaption(CalcOptionCaption(code, CalcKind::Vector));
        // OptionNote: the option's short name goes to Label27.
        o->Click = [this, code] { Label27.setCaption(CalcShortName(code)); };
    }
    Check3.setCaption("処理結果をすぐに読込む");
    Command4.setCaption("演算実行");
    Command12.setCaption("削除→");
    Label25.setCaption("変数を削除");
    Command13.setCaption("削除実行");
    Command5.setCaption("終了");
    Label4.setCaption("ベクトル図形の属性変数の演算");
    Label6.setCaption(kHelp);
    Label8.setCaption("If");
    Label26.setCaption("演算");
    Label28.setCaption("条件");
    Label29.setCaption("＝");

    TV_CLICKS(Command2, Command4, Command5, Command8, Command9, Command10, Command11, Command12, Command13)
    List5.DblClick = [this] { List5_DblClick(); };
    layout();
}

OptionButton* VectorCalc::option(int code) { return CalcOption(*this, code); }

int VectorCalc::operationCode() const { return CalcSelectedCode(*this, kCodes); }

void VectorCalc::layout() {
    setSize(15600, 10200);
    Label4.move(120, 60, 6000, 360);
    Label6.move(6300, 60, 9000, 600);
    Label1.move(120, 720, 3000, 255);
    column_.placeBeside(120, 1000, 3000, 1800, 3000, 1000);
    Command2.move(120, 3560, 1200, 375);
    Label18.move(1440, 3600, 1800, 255);
    Check100.move(3300, 3560, 2900, 300);
    Label3.move(120, 4040, 2000, 255);
    List1.move(120, 4300, 2600, 3600);
    List5.move(120, 8380, 2600, 1300);
    Command12.move(2820, 8380, 1000, 375);
    Label25.move(120, 8120, 2000, 255);
    Command13.move(2820, 8820, 1000, 375);
    Label26.move(6400, 720, 1000, 255);
    Label29.move(8200, 1000, 300, 255);
    // The u, v, w and s rows sit 1400 apart, at y = 1000, 2400, 3800 and 5200. Each row has its
    // head at y, its box at y + 260 and three summary labels at y + 600, y + 840 and y + 1080.
    int y = 1000;
    TextBox* boxes[] = {&Text1, &Text2, &Text3, &Text4};
    Label* heads[] = {&Label21, &Label22, &Label23, &Label24};
    CommandButton* picks[] = {&Command8, &Command9, &Command10, &Command11};
    // Row i holds the labels that pick fills for picks[i]; Command8 to Command11 pass the same
    // triples.
    Label* sums[4][3] = {{&Label5, &Label7, &Label9},
                         {&Label10, &Label12, &Label13},
                         {&Label14, &Label15, &Label16},
                         {&Label17, &Label19, &Label20}};
    for (int i = 0; i < 4; ++i) {
        picks[i]->move(2820, 4300 + i * 440, 1300, 375);
        heads[i]->move(6400, y, 1220, 255);
        boxes[i]->move(6400, y + 260, 1700, 300);
        for (int k = 0; k < 3; ++k) sums[i][k]->move(6400, y + 600 + k * 240, 2600, 240);
        y += 1400;
    }
    Check1.move(7680, 2360, 1600, 300);
    Check2.move(7680, 3760, 1600, 300);
    Check5.move(4200, 4040, 2100, 300);
    Label8.move(8200, 5400, 300, 255);
    Frame1.move(9300, 720, 6100, 3700);
    PlaceCalcOptions(*this, kCodes, 120, 2000, 8, 400, 1900);
    Label27.move(9300, 4480, 2000, 255);
    Label28.move(9300, 4800, 1000, 255);
    condition.place(9300, 5100);
    Check3.move(9300, 7500, 2900, 300);
    Command4.move(9300, 7900, 1500, 450);
    Label11.move(10900, 7980, 3000, 255);
    Command5.move(14200, 9300, 1000, 375);
}

void VectorCalc::Form_Load() {
    for (TextBox* t : {&Text1, &Text2, &Text3, &Text4, &Text7}) t->setText("");
    for (Label* l : {&Label5, &Label7, &Label9, &Label10, &Label11, &Label12, &Label13, &Label14, &Label15, &Label16,
                     &Label17, &Label18, &Label19, &Label20})
        l->setCaption("");
    List1.clear();
    List5.clear();
    Check1.setValue(0);
    Check2.setValue(0);
    // By default the result file is read again after a run and a deletion, and the vector check is
    // skipped on reading.
    Check3.setValue(1);
    Check5.setValue(1);
    Check100.setValue(1);
    condition.setDefaults();
    Option1.setValue(true);
    // Set directly so that Label27 matches the preselected Option1.
    Label27.setCaption("統合(v優先)");
    // The text written for missing values; it is also given to the reader and to afterWrite.
    missvalue = "null";
}

bool VectorCalc::readFile() {
    if (Text7.text().empty()) return false;  // nothing happens
    // Cleared before reading, so a failed read leaves nothing counted as read. An empty file name
    // returns earlier and keeps the previous state.
    read_ = false;
    bool ok = ReadButton(
        data_, Guarded(StatsReadOf(trio1_, Command2, Label18, {&List1, &List5}, Check100, missvalue), "↓読込"),
        {&Label11});
    if (ok) {
        read_ = true;
        // Writes go to this path even if the file picker later changes. The samePath checks
        // compare the current choice against it.
        readPath_ = trio1_.path();
    }
    return ok;
}

void VectorCalc::Command2_Click() {
    auto run = beginRun();
    if (!run) return;
    readFile();
}

CalcJob VectorCalc::job() const {
    CalcJob j;
    j.code = operationCode();
    j.result = Text1.text();
    j.vConstant = Check1.checked();
    j.v = Text2.text();
    j.wConstant = Check2.checked();
    j.w = Text3.text();
    j.condition = condition.settings(Text4.text());
    return j;
}

void VectorCalc::afterWrite(int erf, int resultColumn) {
    if (erf != 0) {
        // The file was left as it was, while the data set holds the change:
        // nothing counts as read until the file is read again.
        data_.clear();
        read_ = false;
        List1.clear();
        List5.clear();
        return;
    }
    // The writer leaves missing values as empty texts; keep the data set as
    // the file reads back, so that a further run without reading sees the
    // same values as one after reading.
    for (int j = 1; j <= data_.objn(); ++j)
        for (int k = 1; k <= data_.valn(); ++k) {
            std::string_view v = data_.val(j, k);
            if (k == resultColumn) {
                data_.setVal(j, k, ReadBackForm(v));
            } else if (v.empty()) {
                data_.setVal(j, k, missvalue);
            }
        }
}

void VectorCalc::Command4_Click() {
    // The job is taken when the button is clicked. check fills plan, and compute and write then
    // use it.
    CalcJob j = job();
    CalcPlan plan;
    // A run needs a loaded variable list and a successful read.
    CalcRunClick(*this, buttons(),
                 {.ready = [&] { return List1.listCount() != 0 && read_; },
                  .check = [&] { return VectorCalcCheck(data_, j, plan); },
                  .samePath = [&] { return trio1_.path() == readPath_; },
                  .compute = [&](const Feedback& p) { return VectorCalcRun(data_, j, plan, p); },
                  .write = [&](const Feedback& p) { return writeBack(p, plan.u != 0 ? plan.u : data_.valn()); },
                  .afterRun =
                      [&] {
                          if (Check3.checked()) readFile();
                      }});
}

void VectorCalc::Command13_Click() {
    // Deletion writes with resultColumn 0. Since columns start at 1, afterWrite then only turns
    // empty values into missvalue.
    CalcDeleteClick(*this, buttons(),
                    {.variables = [&] { return data_.valn(); },
                     .emptyListDoesNothing = true,
                     .ready = [&] { return read_; },
                     .samePath = [&] { return trio1_.path() == readPath_; },
                     .erase = [&](const std::vector<std::string>& names) { return DeleteVariables(data_, names); },
                     .write = [&](const Feedback& p) { return writeBack(p, 0); },
                     .afterDelete =
                         [&] {
                             if (Check3.checked()) readFile();
                         }});
}

int VectorCalc::writeBack(const Feedback& progress, int resultColumn) {
    FileContext ctx;
    ctx.missvalue = missvalue;
    ctx.progress = progress;
    // The result column goes back into the file read.
    const WriteBackScope back(readPath_);
    // erf is 1 when ShowIfStopped reports that the write stopped, otherwise 0. afterWrite runs in
    // both cases.
    const int erf = ShowIfStopped(VectorFileWrite(readPath_, data_, ctx)) ? 1 : 0;
    afterWrite(erf, resultColumn);
    return erf;
}

void VectorCalc::pick(TextBox& box, Label& l1, Label& l2, Label& l3, bool forU) {
    PickToText(List1, box);
    // The summary depends on Check5 and on whether the box is u. Its first three texts fill the
    // row's labels.
    std::vector<std::string> s = PickerSummary(data_, AttributeIndex(data_, box.text()), Check5.checked(), forU);
    l1.setCaption(s[0]);
    l2.setCaption(s[1]);
    l3.setCaption(s[2]);
}

void VectorCalc::Command8_Click() { pick(Text1, Label5, Label7, Label9, true); }
void VectorCalc::Command9_Click() { pick(Text2, Label10, Label12, Label13, false); }
void VectorCalc::Command10_Click() { pick(Text3, Label14, Label15, Label16, false); }
void VectorCalc::Command11_Click() { pick(Text4, Label17, Label19, Label20, false); }
// Adds the List1 choice to the delete list; List5 double-click takes an entry out again.
void VectorCalc::Command12_Click() { PickToListUnique(List1, List5); }
void VectorCalc::List5_DblClick() { RemoveFromList(List5); }
void VectorCalc::Command5_Click() { CloseTool(*this); }

}  // namespace tv
