/*
 * A window that reads up to four raster files into the slots u, v, w and s, computes the chosen
 * operation cell by cell into a variable of u, and deletes variables of u. Each slot holds a
 * shared_ptr to a RasterData; slots that read the same file share one set, and ownU gives u its
 * own copy before anything changes it. Reads go through readSlot, alone or through readAll.
 * Command4 and Command13 hand their checks, their work and writeBack to CalcRunClick and
 * CalcDeleteClick; writeBack then calls afterWrite, which either trims the result variable or
 * marks u unread.
 */
#include "attributes/raster_calc.h"

#include "attributes/calc_run.h"
#include "attributes/calc_window.h"
#include "platform/run_button.h"
#include "kit/load.h"
#include "core/numform.h"
#include "core/raster_file.h"
#include "platform/pickers.h"
#include "core/feedback.h"
#include "core/file_common.h"
#include "kit/show_status.h"

namespace tv {

namespace {
// The operation codes offered. Each code has an OptionN button of the same number in Frame1, and
// option(code) and operationCode map between a code and its button.
const int kCodes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 24, 25, 27};
const char* const kHelp1 =
    "ラスタファイルの変数間の演算をします．空間範囲や解像度には結果を格納する変数（ｕ）のパラメータが使われ，引数(v, w, s)の側で空間範囲外であれば，その引数は欠損値として扱われます．結果を格納する変数が演算式にあらわれてもかまいません（例　a=a+b, if a>5）．結果はファイルに書込まれます．";
const char* const kHelp2 =
    "演算のなかの「データ有無」は，ｖとｗが両方欠損値であれば０を，片方だけ欠損値なら１を，両方とも欠損値でなければ２を与える";

}  // namespace

// The condition block's two bounds are shown as the constants t1 (upper) and t2 (lower).
AttributeConditionBlock::Names RasterCalc::conditionNames() {
    AttributeConditionBlock::Names n;
    n.upperLabel = "定数（ｔ1）上限";
    n.lowerLabel = "定数（ｔ2）下限";
    return n;
}

RasterCalc::RasterCalc() : Form("RasterCalc") {
    setCaption("ラスタ変数の演算と統合");
    Label1.setCaption("変数１（ｕ）");
    Label2.setCaption("変数２（ｖ）");
    Label3.setCaption("変数３（ｗ）");
    Label4.setCaption("変数４（ｓ）");
    for (CommandButton* b : {&Command2, &Command3, &Command6, &Command7}) b->setCaption("↓読込");
    for (CommandButton* b : {&Command8, &Command9, &Command10, &Command11}) b->setCaption("↓選択");
    Command12.setCaption("削除");
    Command13.setCaption("削除実行");
    Label21.setCaption("削除する変数");
    Check1.setCaption("ｖに定数を使用");
    Check2.setCaption("ｗに定数を使用");
    Frame1.setCaption("演　算");
    for (int code : kCodes) option(code)->setCaption(CalcOptionCaption(code, CalcKind::Raster));
    Command4.setCaption("演算実行");
    Check3.setCaption("処理結果をすぐに読込む");
    Command1.setCaption("全読込");
    Command5.setCaption("終了");
    Label6.setCaption("ラスタ変数の演算と統合");
    Label8.setCaption("If");
    Label22.setCaption("＝");
    Label23.setCaption(kHelp1);
    Label24.setCaption(kHelp2);

    TV_CLICKS(Command1, Command2, Command3, Command6, Command7, Command4, Command5, Command8, Command9, Command10,
              Command11, Command12, Command13)
    DblClickForward(List1, Command8);
    DblClickForward(List4, Command11);
    // Picking a v variable puts a name into Text2, so Check1 is cleared and job reads Text2 as a
    // variable, not a constant; List3 does the same for w and Check2.
    List2.DblClick = [this] {
        Command9.press();
        Check1.setValue(0);
    };
    List3.DblClick = [this] {
        Command10.press();
        Check2.setValue(0);
    };
    layout();
}

OptionButton* RasterCalc::option(int code) { return CalcOption(*this, code); }

int RasterCalc::operationCode() const { return CalcSelectedCode(*this, kCodes); }

void RasterCalc::layout() {
    setSize(16200, 11100);
    // The help text takes the width beside the title: two lines, with
    // room for a third.
    Label6.move(120, 60, 2400, 360);
    Label23.move(2640, 60, 13360, 645);
    struct Group {
        Label* head;
        DriveListBox* drive;
        DirListBox* dir;
        FileListBox* file;
        TextBox* name;
        CommandButton* read;
        ListBox* list;
        CommandButton* pick;
        TextBox* box;
        Label* info[3];
    };
    Group groups[] = {
        {&Label1, &Drive1, &Dir1, &File1, &Text7, &Command2, &List1, &Command8, &Text1, {&Label5, &Label7, &Label9}},
        {&Label2,
         &Drive2,
         &Dir2,
         &File2,
         &Text11,
         &Command3,
         &List2,
         &Command9,
         &Text2,
         {&Label10, &Label12, &Label13}},
        {&Label3,
         &Drive3,
         &Dir3,
         &File3,
         &Text10,
         &Command6,
         &List3,
         &Command10,
         &Text3,
         {&Label14, &Label15, &Label16}},
        {&Label4,
         &Drive4,
         &Dir4,
         &File4,
         &Text12,
         &Command7,
         &List4,
         &Command11,
         &Text4,
         {&Label17, &Label19, &Label20}},
    };
    // One column per slot, 3000 apart: x is 120, 3120, 6120 and 9120 for u, v, w and s. Check1 and
    // Check2 below sit at the x of the v and w columns.
    for (int g = 0; g < 4; ++g) {
        int x = 120 + g * 3000;
        Group& G = groups[g];
        G.head->move(x, 720, 2800, 255);
        G.drive->move(x, 1000, 2800, 300);
        G.dir->move(x, 1340, 2800, 1150);
        G.file->move(x, 2530, 2800, 1150);
        G.name->move(x, 3720, 2800, 300);
        G.read->move(x, 4060, 1000, 375);
        G.list->move(x, 4480, 2800, 1500);
        G.pick->move(x, 6020, 1000, 375);
        G.box->move(x + 1100, 6040, 1700, 300);
        for (int k = 0; k < 3; ++k) G.info[k]->move(x, 6460 + k * 240, 2800, 240);
    }
    Check1.move(3120, 7220, 2500, 300);
    Check2.move(6120, 7220, 2500, 300);
    Label22.move(11940, 6040, 240, 255);
    Label21.move(120, 7580, 2000, 255);
    List5.move(120, 7840, 1800, 1200);
    Command12.move(2000, 7840, 900, 375);
    Command13.move(2000, 8280, 900, 375);
    Frame1.move(12200, 720, 3800, 5200);
    PlaceCalcOptions(*this, kCodes, 60, 1870, 11, 440, 1860);
    Label8.move(3120, 7600, 300, 255);
    condition.place(3120, 7900);
    Label24.move(12200, 6000, 3800, 900);
    Command1.move(12200, 7000, 1200, 375);
    Label18.move(13500, 7060, 2500, 255);
    Check3.move(12200, 7500, 2900, 300);
    Command4.move(12200, 7900, 1500, 450);
    Label11.move(13800, 7980, 2200, 255);
    Command5.move(15000, 10200, 1000, 375);
}

// Clears every box, info label and list, so a reopened window starts with nothing shown. Check3
// starts on, so a run's result is read back at once, and Option1 (code 1) is the default
// operation.
void RasterCalc::Form_Load() {
    for (TextBox* t : {&Text7, &Text11, &Text10, &Text12, &Text1, &Text2, &Text3, &Text4}) t->setText("");
    for (Label* l : {&Label5, &Label7, &Label9, &Label10, &Label11, &Label12, &Label13, &Label14, &Label15, &Label16,
                     &Label17, &Label18, &Label19, &Label20})
        l->setCaption("");
    for (ListBox* l : {&List1, &List2, &List3, &List4, &List5}) l->clear();
    Check1.setValue(0);
    Check2.setValue(0);
    Check3.setValue(1);
    Option1.setValue(true);
    condition.setDefaults();
    missvalue = "null";
}

// Builds the load request from one slot's controls and fills the slot's data set. Reading u also
// clears List5, the delete list, because its names belong to the old u.
bool RasterCalc::readSlot(int slot, const Slot* same) {
    struct Parts {
        CommandButton* button;
        FileListTrio* trio;
        ListBox* list;
        TextBox* box;
        Label* info[3];
    };
    Parts parts[] = {
        {&Command2, &trio1_, &List1, &Text1, {&Label5, &Label7, &Label9}},
        {&Command3, &trio2_, &List2, &Text2, {&Label10, &Label12, &Label13}},
        {&Command6, &trio3_, &List3, &Text3, {&Label14, &Label15, &Label16}},
        {&Command7, &trio4_, &List4, &Text4, {&Label17, &Label19, &Label20}},
    };
    Parts& p = parts[slot];
    LoadRasterRequest request =
        RasterColumnRequest(*p.trio, *p.button, Label18, *p.list, "temp1.tmp", missvalue, "100 %");
    if (slot == 0) request.clear.push_back(&List5);
    request.variableBox = p.box;
    request.idleCaption = "↓読込";
    request.resolution = p.info[0];
    request.xrange = p.info[1];
    request.yrange = p.info[2];
    Slot& s = slots_[slot];
    // The slot is marked unread first, so a failed read leaves it unread instead of keeping the
    // flag from an earlier file.
    s.read = false;
    // With same, the slot takes the other slot's data set and fills its own list and labels
    // through LoadRasterShown instead of ReadButton.
    if (same) {
        s.data = same->data;
        s.read = LoadRasterShown(*s.data, request, {&Label11});
    } else {
        // A set still shared with another slot is replaced by a fresh one before reading, so the
        // read cannot overwrite the other slot's data. For example, after readAll made s share u's
        // set, reading s alone leaves u unchanged.
        if (s.data.use_count() > 1) s.data = std::make_shared<RasterData>();
        s.read = ReadButton(*s.data, request, {&Label11});
    }
    // The path is stored only on success; samePath and writeBack use it as the file u was read
    // from.
    if (s.read) s.path = p.trio->path();
    return s.read;
}

void RasterCalc::readAll() {
    RunButtonScope busy(Command1, "読込中", "全読込");
    // A slot is wanted only when its file-name box is filled; v and w are also skipped when their
    // check box makes them constants.
    const bool wanted[4] = {!Text7.text().empty(), !Text11.text().empty() && !Check1.checked(),
                            !Text10.text().empty() && !Check2.checked(), !Text12.text().empty()};
    FileListTrio* trios[4] = {&trio1_, &trio2_, &trio3_, &trio4_};
    // A file named in several slots (u also as w and s, say) is read once;
    // the later slots share what the first one read.
    for (int k = 0; k < 4; ++k) {
        if (!wanted[k]) continue;
        const Slot* same = nullptr;
        const std::string path = trios[k]->path();
        // Only earlier slots that were wanted and read successfully can be shared. If u's read
        // failed, a v naming the same file reads it again itself.
        for (int e = 0; e < k && !same; ++e)
            if (wanted[e] && slots_[e].read && slots_[e].path == path) same = &slots_[e];
        readSlot(k, same);
    }
}

// When beginRun yields nothing, the click does nothing; otherwise its result is kept until the
// handler returns.
void RasterCalc::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    readAll();
    Label18.setCaption("100%　読込完了");
}

// A single-slot read passes no same, so it always reads the file, even one another slot already
// holds.
void RasterCalc::Command2_Click() {
    auto run = beginRun();
    if (run) readSlot(0);
}
void RasterCalc::Command3_Click() {
    auto run = beginRun();
    if (run) readSlot(1);
}
void RasterCalc::Command6_Click() {
    auto run = beginRun();
    if (run) readSlot(2);
}
void RasterCalc::Command7_Click() {
    auto run = beginRun();
    if (run) readSlot(3);
}

// Gathers the chosen code, the result variable name (Text1), v and w as names or constants
// according to Check1 and Check2, and the condition settings with s's variable from Text4.
CalcJob RasterCalc::job() const {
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

// Copy on write for u. When another slot also holds the set (use_count above 1), u gets a copy and
// the other slot keeps the original, so changes to u never show in v, w or s. When u alone holds
// it, the set is returned unchanged.
RasterData& RasterCalc::ownU() {
    std::shared_ptr<RasterData>& u = slots_[0].data;
    if (u.use_count() > 1) u = std::make_shared<RasterData>(*u);
    return *u;
}

void RasterCalc::afterWrite(int erf, int resultVariable) {
    if (erf != 0) {
        // The file was left as it was while the data set holds the change:
        // nothing counts as read until u is read again.
        slots_[0].data = std::make_shared<RasterData>();
        slots_[0].read = false;
        List1.clear();
        List5.clear();
        return;
    }
    // A deletion passes 0, so nothing is trimmed after it.
    if (resultVariable == 0) return;
    // Computed values carry a leading blank that the reader drops.
    RasterData& d = ownU();
    // Rows and columns are 1-based. Every cell of the result variable with a blank at either end
    // is replaced by ReadBackForm's form of it, so the in-memory set matches a fresh read of the
    // file.
    for (int r = 1; r <= d.pixely(); ++r)
        for (int c = 1; c <= d.pixelx(); ++c) {
            std::string_view v = d.val(resultVariable, r, c);
            if (!v.empty() && (v.front() == ' ' || v.back() == ' ')) d.setVal(resultVariable, r, c, ReadBackForm(v));
        }
}

void RasterCalc::Command4_Click() {
    CalcJob j = job();
    RasterCalcPlan plan;
    RasterCalcSets sets;
    // The checks only read u. The run changes u only after reading v, w and
    // s, and then only u's own data set, made when the run starts (a copy
    // when u shares its data with another slot).
    sets.u = slots_[0].data.get();
    // Slots v, w and s that were not read are passed as null instead of as their empty or stale
    // data sets.
    sets.v = slots_[1].read ? slots_[1].data.get() : nullptr;
    sets.w = slots_[2].read ? slots_[2].data.get() : nullptr;
    sets.s = slots_[3].read ? slots_[3].data.get() : nullptr;
    // A run needs u read and its variables listed. samePath compares the u file selected now with
    // the one u was read from.
    CalcRunClick(*this, buttons(),
                 {.ready = [&] { return List1.listCount() != 0 && slots_[0].read; },
                  .check = [&] { return RasterCalcCheck(sets, j, plan); },
                  .samePath = [&] { return trio1_.path() == slots_[0].path; },
                  .compute =
                      [&](const Feedback& p) {
                          // ownU may replace u's pointer with a copy, so sets.u is fetched again.
                          // The pointer taken earlier would still reach the set shared with
                          // another slot.
                          sets.u = &ownU();
                          return RasterCalcRun(sets, j, plan, p);
                      },
                  .write = [&](const Feedback& p) { return writeBack(p, plan.u != 0 ? plan.u : u().valn()); },
                  .afterRun =
                      [&] {
                          // With Check3 off, the window keeps the trimmed in-memory u; with it on,
                          // every wanted slot is read again from its file.
                          if (!Check3.checked()) return;
                          readAll();
                          Label18.setCaption("100%　読込完了");
                      }});
}

// Deletes the names gathered in List5 from u. writeBack gets 0, so nothing is trimmed, and u is
// then read again, which also clears List5.
void RasterCalc::Command13_Click() {
    // u takes its own copy of a shared data set only when the deletion goes ahead.
    CalcDeleteClick(
        *this, buttons(),
        {.variables = [&] { return u().valn(); },
         .ready = [&] { return slots_[0].read; },
         .samePath = [&] { return trio1_.path() == slots_[0].path; },
         .erase = [&](const std::vector<std::string>& names) { return DeleteRasterVariables(ownU(), names); },
         .write = [&](const Feedback& p) { return writeBack(p, 0); },
         .afterDelete = [&] { readSlot(0); }});
}

// Writes u's data set to the path it was read from, not to the current selection. erf is 1 when
// ShowIfStopped reports the write stopped, else 0, and afterWrite runs in both cases.
int RasterCalc::writeBack(const Feedback& progress, int resultVariable) {
    FileContext ctx;
    ctx.missvalue = missvalue;
    ctx.progress = progress;
    // The result variable goes back into the file read.
    const WriteBackScope back(slots_[0].path);
    const int erf = ShowIfStopped(RasterFileWrite(slots_[0].path, ownU(), ctx)) ? 1 : 0;
    afterWrite(erf, resultVariable);
    return erf;
}

void RasterCalc::Command8_Click() { PickToText(List1, Text1); }
void RasterCalc::Command9_Click() { PickToTextUncheck(List2, Text2, Check1); }
void RasterCalc::Command10_Click() { PickToTextUncheck(List3, Text3, Check2); }
void RasterCalc::Command11_Click() { PickToText(List4, Text4); }
void RasterCalc::Command12_Click() {
    // No test for repeats; with nothing selected an empty entry is added.
    int i = List1.listIndex();
    List5.addItem(i >= 0 && i < List1.listCount() ? List1.list(i) : std::string());
}
void RasterCalc::Command5_Click() { CloseTool(*this); }

}  // namespace tv
