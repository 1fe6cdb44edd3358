/*
 * Turns a long list into a wide table, and runs that conversion from the ListToTable window.
 * ListToTableData orders the row and column keys with category and refuses an empty or oversized
 * table. It then makes one pass over the figures in file order, recording each row's first figure
 * and each cell's first non-missing element, and builds one output figure per row with one added
 * attribute per column key. It also returns a places function that maps a table value back to the
 * list figure it came from, which the handler hands to the writer.
 */
#include "attributes/list_to_table.h"

#include <memory>
#include <unordered_map>
#include <vector>

#include "core/missing_value.h"
#include "core/variables.h"
#include "core/figure_copies.h"
#include "platform/declare.h"
#include "platform/run_button.h"
#include "kit/load.h"
#include "core/category.h"
#include "core/numform.h"
#include "core/vector_file.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "core/feedback.h"
#include "kit/label_feedback.h"
#include "kit/show_status.h"
#include "kit/run_write.h"

namespace tv {

ReshapeResult ListToTableData(const VectorData& in, const ListToTableSettings& s, VectorData& out,
                              const Feedback& progress) {
    const int objn = in.objn();
    const int rowK = s.rowK, colK = s.colK, elemK = s.elemK;
    Categories rows, cols;
    // Rows are ordered first, then columns; the first failure returns category's message and its
    // too-many flag.
    for (auto [k, keys] : {std::pair{rowK, &rows}, std::pair{colK, &cols}}) {
        if (CategoryResult c = category(in, k, *keys, objn, progress, s.missvalue); !c)
            return {ReshapeStatus::Abandoned, c.message, c.tooMany};
    }
    const int R = rows.categnum;
    const int C = cols.categnum;
    // R is 0 when category found no row key.
    if (R == 0) return {ReshapeStatus::Empty, "表にする図形がありません"};
    const int valn = in.valn() + C;
    // The estimate is 8 bytes per cell of R rows by valn values plus 16 per list figure; for
    // example, 1000 rows and valn 5 give 40000 bytes plus 16 × objn.
    if (!FitsInMemory(8.0 * static_cast<double>(R) * valn + 16.0 * objn))
        return {ReshapeStatus::TooLarge, "表が大きすぎて作成できません"};

    // The keys are views into rows and cols, which live until the function returns. The lookups
    // below use at(), so every figure's row and column value is expected to be among the keys
    // category collected.
    std::unordered_map<std::string_view, int> rowOf, colOf;
    rowOf.reserve(static_cast<std::size_t>(R));
    colOf.reserve(static_cast<std::size_t>(C));
    for (int r = 1; r <= R; ++r) rowOf.emplace(rows.categtype(r), r);
    for (int c = 1; c <= C; ++c) colOf.emplace(cols.categtype(c), c);

    // Visiting the figures in file order, the first figure of a row gives its
    // copy and the first non-missing element of a cell fills it: the same
    // result as a backward visit in which the earliest figure writes last.
    std::vector<int> firstOfRow(static_cast<std::size_t>(R) + 1, 0);
    // The key is unique for c in 1..C; with C 3, cell (2, 1) is key 9.
    std::unordered_map<long long, int> cellFrom;  // r * (C + 1) + c -> figure
    for (int m = 1; m <= objn; ++m) {
        const int r = rowOf.at(in.val(m, rowK));
        const int c = colOf.at(in.val(m, colK));
        if (firstOfRow[static_cast<std::size_t>(r)] == 0) firstOfRow[static_cast<std::size_t>(r)] = m;
        std::string_view e = in.val(m, elemK);
        if (IsMissingValue(e)) continue;
        // emplace keeps the entry already present, so the earliest non-missing element of a cell
        // stays.
        cellFrom.emplace(static_cast<long long>(r) * (C + 1) + c, m);
    }

    std::vector<std::string> attributes(in.valnames().begin(), in.valnames().begin() + in.valn());
    // The new columns are named after the column keys, in category order.
    for (int c = 1; c <= C; ++c) attributes.push_back(cols.categtype(c));

    out.clear();
    VectorSize size;
    size.valn = valn;
    size.objn = R;
    size.maxline = 3;
    out.dimension(size);
    for (int r = 1; r <= R; ++r) {
        const int m = firstOfRow[static_cast<std::size_t>(r)];
        // The row's figure takes the attributes and geometry of its first list figure; the columns
        // after in.valn() are filled below.
        const int j = out.addFigureFrom(in, m, true);
        for (int c = 1; c <= C; ++c) {
            auto it = cellFrom.find(static_cast<long long>(r) * (C + 1) + c);
            // A cell that no figure filled gets "null".
            out.setVal(j, in.valn() + c, it == cellFrom.end() ? std::string_view("null") : in.val(it->second, elemK));
        }
    }
    out.setHeader(CopiedHeader(in, std::move(attributes), CopiesMaxline(out)), valn);
    out.filetype = in.filetype;
    out.comment = "[" + in.comment + "] のリストを表に";
    ReshapeResult done;
    // The row's copy holds the attributes and the geometry of its first
    // figure, a cell the element of the figure that filled it.
    struct Sources {
        std::vector<int> firstOfRow;
        std::unordered_map<long long, int> cellFrom;
    };
    // The shared pointer moves both tables into the lambda cheaply and keeps them alive after the
    // function returns; in, however, is captured by reference.
    auto sources = std::make_shared<const Sources>(Sources{std::move(firstOfRow), std::move(cellFrom)});
    done.places = [&in, sources, elemK, C](int j, int k) {
        FigurePlace at;
        // Any figure outside 1..R gives an empty place.
        if (j < 1 || static_cast<std::size_t>(j) >= sources->firstOfRow.size()) return at;
        const int copied = in.valn();
        // Values up to valn, including 0 (the coordinates), come from the row's first figure.
        if (k <= copied) {
            at.figure = sources->firstOfRow[static_cast<std::size_t>(j)];
        } else {
            // k minus valn is the column c of the cell.
            auto it = sources->cellFrom.find(static_cast<long long>(j) * (C + 1) + (k - copied));
            if (it == sources->cellFrom.end()) return at;
            at.figure = it->second;
            // The column is named after its key: the element's own variable.
            at.variable = in.valname(elemK);
        }
        at.name = in.objname(at.figure);
        at.file = kFileRead;
        return at;
    };
    return done;
}

ListToTable::ListToTable() : Form("ListToTable") {
    setCaption("リストを表に");
    setSize(10200, 7800);
    Label1.setCaption("リストを表にする");
    Label1.setFont(14, true);
    Label1.move(240, 120, 5000, 420);
    Label2.setCaption(
        "２つの属性変数で行と列をつくり，第3の属性変数を要素とする表に仕立てる．新しく行や列となる属性変数はソートするので文字列変数名には＄をつける．");
    Label2.move(240, 600, 9600, 500);

    input_.place("もとのデータファイル", "ファイル名", 240, 1200);

    Label5.setCaption("集計元ファイルの属性変数");
    Label5.move(2880, 1200, 2400, 255);
    List1.move(2880, 1500, 2400, 4300);

    Label6.setCaption("値ごとに新図形を作成する属性変数名");
    Label6.move(5520, 1200, 3600, 255);
    Command2.setCaption("→");
    Command2.move(5520, 1500, 450, 300);
    Command3.setCaption("←");
    Command3.move(6000, 1500, 450, 300);
    Text1.move(6520, 1500, 2400, 300);
    Label7.setCaption("値ごとに新属性変数を作成する属性変数名");
    Label7.move(5520, 1950, 3600, 255);
    Command6.setCaption("→");
    Command6.move(5520, 2250, 450, 300);
    Command7.setCaption("←");
    Command7.move(6000, 2250, 450, 300);
    Text2.move(6520, 2250, 2400, 300);
    Label8.setCaption("表の要素となる変数");
    Label8.move(5520, 2700, 3600, 255);
    Command8.setCaption("→");
    Command8.move(5520, 3000, 450, 300);
    Command9.setCaption("←");
    Command9.move(6000, 3000, 450, 300);
    Text3.move(6520, 3000, 2400, 300);

    Label9.setCaption("保存対象の新しいベクトル・ファイル");
    Label9.move(5520, 3500, 3600, 255);
    Label10.setCaption("ファイル名");
    outColumn_.placeNameBeside(5520, 3800, 4360, 1200, 1200);
    Command4.setCaption("変換実行");
    Command4.move(5520, 5900, 1800, 420);
    Label11.move(5520, 6400, 3600, 255);
    Command5.setCaption("終了");
    Command5.move(7920, 6900, 1200, 420);

    TV_CLICKS(Command1, Command4)
    Command5.Click = [this] { CloseTool(*this); };
    BindPickerRow(List1, {Command2, Text1, Command3});
    BindPickerRow(List1, {Command6, Text2, Command7});
    BindPickerRow(List1, {Command8, Text3, Command9});
    DblClickForward(List1, Command2);
}

// missvalue "null" is passed both to the read and to the run.
void ListToTable::Form_Load() {
    Text1.setText("");
    Text2.setText("");
    Text3.setText("");
    Label18.setCaption("");
    Label11.setCaption("");
    List1.clear();
    Text7.setText("ベクトル.csv");
    Text11.setText("結果.csv");
    missvalue = "null";
    Check100.setValue(1);
}

// The list is read into data_ through the work file temp1.tmp, and List1 is refilled with its
// attribute names.
void ListToTable::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    ReadButton(data_, ColumnLoadRequest(input_, {&List1}, &List1, "temp1.tmp", missvalue), {&Label11});
}

void ListToTable::Command4_Click() {
    // A run without its three variables says which one it lacks.
    const struct {
        const TextBox& box;
        const char* what;
        const char* slot;
    } needed[] = {{Text1, "行（新図形）にする属性変数", "値ごとに新図形を作成する属性変数名"},
                  {Text2, "列（新属性変数）にする属性変数", "値ごとに新属性変数を作成する属性変数名"},
                  {Text3, "表の要素となる変数", "表の要素となる変数"}};
    // Blank boxes are refused before beginRun, in the order row, column, element, with the first
    // blank one named.
    for (const auto& n : needed) {
        if (BlankOnly(n.box.text())) return RefuseRun(Label11, MissingVariableMessage(data_, n.what, n.slot));
    }
    auto run = beginRun();
    if (!run) return;
    RunButtonScope busy(Command4, "実行中", "変換実行");
    RunLabel status(Label11, PercentText(0));

    ListToTableSettings s;
    s.missvalue = missvalue;
    // A filled box whose name matches no attribute is refused after the run has started; that box
    // is emptied and the handler returns.
    for (auto [box, k] : {std::pair{&Text1, &s.rowK}, {&Text2, &s.colK}, {&Text3, &s.elemK}}) {
        *k = AttributeIndex(data_, box->text());
        if (*k == 0) {
            box->setText("");
            WarningBox("変数が見つかりません");
            return;
        }
    }

    VectorData out;
    // The label shows the ordering of the keys and then its caption again;
    // after too many keys it says so.
    const std::string caption = Label11.caption();
    // The label's caption is kept so it can be restored after category's progress texts.
    ReshapeResult r = ListToTableData(data_, s, out, LabelFeedback(Label11));
    Label11.setCaption(r.tooManyCategories ? "カテゴリ過多" : caption);
    if (r.status != ReshapeStatus::Done) {
        // After too many keys, the label is ended with "カテゴリ過多" before the warning.
        if (r.tooManyCategories) status.end("カテゴリ過多");
        WarningBox(r.message);
        return;
    }
    FileContext ctx;
    ctx.missvalue = missvalue;
    ctx.progress = WindowFeedback();
    // A refused value is named where it stands in the file read.
    ctx.places = std::move(r.places);
    if (ShowIfStopped(TrimmedCopy(out, out_.path(), ctx))) return;
    status.end(kDoneShort);
}

}  // namespace tv
