/*
 * Unfolds a wide table into a long list. TableToListData copies each figure once for every chosen
 * column whose element is not dropped, and the window drives it. Command1 reads the input and
 * lists its variable names, refusing duplicates; the arrow buttons and the all-variables button
 * fill List2 with the columns to unfold. Command4 checks the two new names, maps List2's names
 * back to indices, builds the list and writes it through TrimmedCopy, passing each copy's source
 * figure so a refused value can be found in the input.
 */
#include "attributes/table_to_list.h"

#include <unordered_set>
#include <utility>

#include "core/missing_value.h"
#include "core/figure_copies.h"
#include "platform/run_button.h"
#include "kit/load.h"
#include "core/numform.h"
#include "core/variables.h"
#include "core/vector_file.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "kit/show_status.h"
#include "kit/label_feedback.h"
#include "kit/run_write.h"

namespace tv {

namespace {

// The missing-value test comes first; the equality test compares the whole element with equalText
// exactly.
bool Dropped(std::string_view e, const TableToListOptions& opt) {
    if (opt.dropMissing && IsMissingValue(e)) return true;
    return opt.dropEqual && e == opt.equalText;
}

}  // namespace

ReshapeStatus TableToListData(const VectorData& in, const TableToListOptions& opt, VectorData& out,
                              std::vector<int>* from) {
    // chosen is indexed by 1-based attribute number, hence valn()+1 entries, so every index in
    // columns must lie in 1..valn(). Example: with 5 variables and columns {2,4}, kept becomes
    // {1,3,5} and valn is 3+2 = 5.
    std::vector<char> chosen(static_cast<std::size_t>(in.valn()) + 1, 0);
    for (int k : opt.columns) chosen[static_cast<std::size_t>(k)] = 1;
    std::vector<int> kept;
    for (int k = 1; k <= in.valn(); ++k)
        if (!chosen[static_cast<std::size_t>(k)]) kept.push_back(k);
    const int valn = static_cast<int>(kept.size()) + 2;

    // First pass: the elements that stay, and what they will cost.
    long long count = 0;
    double bytes = 0;
    for (int j = 1; j <= in.objn(); ++j) {
        for (int k : opt.columns) {
            if (Dropped(in.val(j, k), opt)) continue;
            ++count;
            bytes +=
                FigureCopyBytes(in, j, valn) + static_cast<double>(in.valname(k).size()) + 1 + (from ? sizeof(int) : 0);
        }
    }
    if (count == 0) return ReshapeStatus::Empty;
    if (count > 0x7fffffff || !FitsInMemory(bytes)) return ReshapeStatus::TooLarge;

    out.clear();
    VectorSize size;
    size.valn = valn;
    size.objn = static_cast<int>(count);
    size.maxline = 3;
    out.dimension(size);
    if (from) {
        from->clear();
        from->reserve(static_cast<std::size_t>(count));
    }
    std::string name;
    for (int j = 1; j <= in.objn(); ++j) {
        for (int k : opt.columns) {
            std::string_view e = in.val(j, k);
            if (Dropped(e, opt)) continue;
            // The second pass repeats the first pass's Dropped test, so exactly count figures are
            // added. Figure "P1" with column "oak" becomes "P1_oak". With kept {1,3,5}, values 1–3
            // are the kept variables, value 4 is "oak" and value 5 is the element.
            const int n = out.addFigureFrom(in, j, false);
            if (from) from->push_back(j);
            name.assign(in.objname(j));
            name += '_';
            name += in.valname(k);
            out.setObjname(n, name);
            int c = 1;
            for (int kk : kept) out.setVal(n, c++, in.val(j, kk));
            out.setVal(n, c++, in.valname(k));
            out.setVal(n, c, e);
        }
    }

    // The header follows the order of the values set above, then the geometry columns; names xy4
    // up to CopiesMaxline(out) follow NodeNum.
    std::vector<std::string> header;
    for (int k : kept) header.push_back(in.valname(k));
    header.push_back(opt.nameVariable);
    header.push_back(opt.valueVariable);
    header.push_back("type$");
    header.push_back("name$");
    header.push_back("NodeNum");
    const int maxline = CopiesMaxline(out);
    for (int p = 4; p <= maxline; ++p) header.push_back("xy" + std::to_string(p));
    out.setHeader(std::move(header), valn);
    out.filetype = in.filetype;
    // The new comment wraps the input's comment in brackets.
    out.comment = "[" + in.comment + "] の表をリストに";
    return ReshapeStatus::Done;
}

TableToList::TableToList() : Form("TableToList") {
    setCaption("表をリストに");
    setSize(11400, 7800);
    Label1.setCaption("表をリストにする");
    Label1.setFont(14, true);
    Label1.move(240, 120, 5000, 420);
    Label2.setCaption(
        "場所×種などの表を展開して，１地点の1種が１つの図形に対応し，同一地点の図形が種の数だけ重複して存在するようなリストに変換する．");
    Label2.move(240, 600, 10200, 500);

    input_.place("もとのデータファイル", "ファイル名", 240, 1200);

    Label5.setCaption("集計元ファイルの属性変数");
    Label5.move(2880, 1200, 2200, 255);
    List1.move(2880, 1500, 2200, 4300);
    Command6.setCaption("→");
    Command6.move(5160, 2200, 600, 360);
    Command7.setCaption("←");
    Command7.move(5160, 2700, 600, 360);
    Command2.setCaption("全変数→");
    Command2.move(5160, 3200, 600, 600);
    Label6.setCaption("表の列の範囲（列名は属性変数名）");
    Label6.move(5840, 1200, 2200, 480);
    List2.move(5840, 1700, 2200, 4100);

    Label7.setCaption("旧表の列変数名を値として格納する変数の名称（新規）");
    Label7.move(8160, 1200, 2400, 500);
    Text1.move(8160, 1720, 2400, 300);
    Label8.setCaption("表の要素値を格納する変数の名称（新規）");
    Label8.move(8160, 2100, 2400, 500);
    Text3.move(8160, 2620, 2400, 300);
    Check1.setCaption("空白（欠損値）の要素は削除");
    Check1.move(8160, 3000, 2900, 300);
    Check2.setCaption("値が下記の要素は削除");
    Check2.move(8160, 3360, 2400, 300);
    Text2.move(8160, 3720, 2400, 300);

    Label9.setCaption("保存対象の新しいベクトル・ファイル");
    Label9.move(2880, 5900, 3600, 255);
    output_.placeListsInRow(2880, 6200, 5960, 900);
    Label10.setCaption("ファイル名");
    output_.placeNameAbove(8160, 4200, 2400);
    Command4.setCaption("変換実行");
    Command4.move(8160, 4900, 1800, 420);
    Label11.move(8160, 5400, 2400, 255);
    Command5.setCaption("終了");
    Command5.move(9000, 6880, 1200, 420);

    TV_CLICKS(Command1, Command2, Command4)
    Command5.Click = [this] { CloseTool(*this); };
    // → adds List1's selected name to List2 without repeats. A single click on a List2 entry
    // presses ←, so clicking takes that column out.
    Command6.Click = [this] { PickToListUnique(List1, List2); };
    Command7.Click = [this] { RemoveFromList(List2); };
    List2.Click = [this] { Command7.press(); };
    DblClickForward(List1, Command6);
}

// Check1 starts on, so missing elements are dropped by default; equality dropping starts off with
// an empty Text2.
void TableToList::Form_Load() {
    Text7.setText("ベクトル.csv");
    Text11.setText("結果.csv");
    Text1.setText("表での変数名（列名称）");
    Text3.setText("表の要素値の名称");
    Check1.setValue(1);
    Check2.setValue(0);
    Text2.setText("");
    Check100.setValue(1);
    List1.clear();
    List2.clear();
    Label18.setCaption("");
    Label11.setCaption("");
    missvalue = "null";
}

void TableToList::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    if (!ReadButton(data_, ColumnLoadRequest(input_, {&List1, &List2}, nullptr, "temp1.tmp", missvalue), {&Label11}))
        return;
    // The columns are chosen by name, so a name may occur only once.
    std::unordered_set<std::string> seen;
    // On a duplicate name, reading stops with a warning and List1 keeps only the names before it.
    for (int k = 1; k <= data_.valn(); ++k) {
        const std::string& n = data_.valname(k);
        if (!seen.insert(n).second) {
            WarningBox(n + " が重複しています");
            Label18.setCaption("読込中断");
            return;
        }
        List1.addItem(n);
    }
}

// Appends all of List1 to List2 in List1's order, skipping names already there, so a second press
// adds nothing.
void TableToList::Command2_Click() {
    std::unordered_set<std::string> have;
    for (int i = 0; i < List2.listCount(); ++i) have.insert(List2.list(i));
    for (int i = 0; i < List1.listCount(); ++i)
        if (have.insert(List1.list(i)).second) List2.addItem(List1.list(i));
}

namespace {

const char* const kNameBox = "旧表の列変数名を値として格納する変数の名称（新規）";
const char* const kValueBox = "表の要素値を格納する変数の名称（新規）";

// The refusal of the two new variables' names, "" when both may be used:
// a box left empty (or holding only blanks), a name no reader takes back as
// it was typed, the value's name equal to the column name's, a name the
// table already has.
std::string NewNamesRefusal(const VectorData& d, const NewVariableName& name, const NewVariableName& value) {
    for (const auto& [n, box] : {std::pair{&name, kNameBox}, std::pair{&value, kValueBox}})
        if (n->fault == NewNameFault::Empty) return std::string("「") + box + "」に新しい変数名を入れてください";
    for (const auto& [n, box] : {std::pair{&name, kNameBox}, std::pair{&value, kValueBox}})
        if (!n->ok()) return NewVariableNameMessage(box, *n, NameFile::Vector);
    if (AttributeIndex(d, name.name) != 0) return "列用の変数名が重複しています";
    if (AttributeIndex(d, value.name) != 0) return "要素用の変数名が重複しています";
    return {};
}

}  // namespace

void TableToList::Command4_Click() {
    // A run without the names of its two new variables, or without a column,
    // says what it lacks.
    const NewVariableName name = CheckNewVariableName(Text1.text(), NameFile::Vector);
    // The column-name variable's name is passed to the value name's check, so the two being equal
    // is reported.
    const std::string before[] = {name.name};
    const NewVariableName value = CheckNewVariableName(Text3.text(), NameFile::Vector, before);
    // These refusals come before beginRun, so a run without names or columns never starts.
    if (std::string m = NewNamesRefusal(data_, name, value); !m.empty()) return RefuseRun(Label11, m);
    if (List2.listCount() == 0)
        return RefuseRun(Label11,
                         MissingVariableMessage(data_, "表の列にする属性変数", "表の列の範囲（列名は属性変数名）"));
    auto run = beginRun();
    if (!run) return;
    RunButtonScope busy(Command4, "実行中", "変換実行");
    RunLabel status(Label11);

    TableToListOptions opt;
    // List2's names are mapped back to attribute indices; a name not found (index 0) stops the run
    // with a warning.
    const NameLookup index(data_);
    for (int i = 0; i < List2.listCount(); ++i) {
        const int k = index(List2.list(i));
        if (k == 0) {
            WarningBox("変数が見つかりません");
            return;
        }
        opt.columns.push_back(k);
    }
    opt.nameVariable = name.name;
    opt.valueVariable = value.name;
    opt.dropMissing = Check1.value() == 1;
    opt.dropEqual = Check2.value() == 1;
    opt.equalText = Text2.text();

    VectorData out;
    std::vector<int> from;
    switch (TableToListData(data_, opt, out, &from)) {
        case ReshapeStatus::Done: break;
        case ReshapeStatus::Abandoned: return;
        case ReshapeStatus::TooLarge: WarningBox("リストが大きすぎて作成できません"); return;
        case ReshapeStatus::Empty: WarningBox("リストに残る要素がありません"); return;
    }
    FileContext ctx;
    ctx.missvalue = missvalue;
    ctx.progress = WindowFeedback();
    // A refused value is named where it stands in the file read.
    ctx.places = PlacesIn(data_, std::move(from));
    // status.end() is reached only when the write was not stopped; a stopped write returns first.
    if (ShowIfStopped(TrimmedCopy(out, out_.path(), ctx))) return;
    status.end();
}

}  // namespace tv
