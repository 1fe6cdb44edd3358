/*
 * Expands each figure of a vector data set into as many copies as its count attribute asks for,
 * and runs that expansion from the CountSpread window. CountSpreadData reads every count, and when
 * asked every assignment count, in a first pass that stops at the first non-number and refuses an
 * empty or oversized result before anything is built. A second pass appends the copies, names each
 * after its source and fills the added variable. The run handler checks the typed names, calls
 * CountSpreadData on the data set the read button loaded, and writes the result with each copy's
 * source recorded so a refused value is named in the file read.
 */
#include "attributes/count_spread.h"

#include <cmath>

#include "core/missing_value.h"
#include "core/figure_copies.h"
#include "platform/run_button.h"
#include "kit/load.h"
#include "core/file_common.h"
#include "core/numform.h"
#include "core/vector_file.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "kit/show_status.h"
#include "kit/label_feedback.h"
#include "kit/run_write.h"

namespace tv {

// n is set to 0 before anything else, so a null text gives 0 copies and a refused text leaves n at
// 0.
bool CopyCount(std::string_view text, long long& n) {
    n = 0;
    if (IsNullText(text)) return true;
    double v = 0;
    if (!StrictNumber(text, v)) return false;
    // Round half to even: "2.5" gives 2, "3.5" gives 4, "0.4" gives 0 and "-3" gives 0.
    const double r = RoundHalfEven(v);
    // Far beyond any count that fits in memory; kept finite for the sums.
    n = r < 1 ? 0 : r > 4e18 ? static_cast<long long>(4e18) : static_cast<long long>(r);
    return true;
}

CountSpreadResult CountSpreadData(const VectorData& in, const CountSpreadOptions& opt, VectorData& out) {
    CountSpreadResult res;
    // The added variable, when asked for, takes the index right after the input's attributes, so
    // it becomes attribute valn.
    const int valn = in.valn() + (opt.assign ? 1 : 0);

    // First pass: every count read and the cost of the copies known before
    // anything is built.
    std::vector<long long> copies(static_cast<std::size_t>(in.objn()) + 1, 0);
    // Both vectors are indexed by figure number 1..objn, with slot 0 unused; hits is left empty
    // when no assignment is asked for.
    std::vector<long long> hits(opt.assign ? copies.size() : 0, 0);
    // These sums are kept in double, so counts of up to 4e18 each cannot overflow while they are
    // added.
    double total = 0, bytes = 0;
    for (int j = 1; j <= in.objn(); ++j) {
        long long n = 0;
        if (!CopyCount(in.val(j, opt.countK), n)) {
            res.status = ReshapeStatus::Abandoned;
            res.badFigure = j;
            res.badValue = std::string(in.val(j, opt.countK));
            return res;
        }
        copies[static_cast<std::size_t>(j)] = n;
        if (opt.assign) {
            long long h = 0;
            if (!CopyCount(in.val(j, opt.assignK), h)) {
                res.status = ReshapeStatus::Abandoned;
                res.badFigure = j;
                res.badIsAssign = true;
                res.badValue = std::string(in.val(j, opt.assignK));
                return res;
            }
            hits[static_cast<std::size_t>(j)] = h;
        }
        total += static_cast<double>(n);
        // Each of the n copies costs the figure's estimate for valn values plus a fixed extra per
        // copy.
        bytes += static_cast<double>(n) * (FigureCopyBytes(in, j, valn) + 12 + sizeof(int));
    }
    res.copies = total;
    // A zero total means every count was null or below 1; this is tested before the size, so such
    // data is reported as Empty and not as TooLarge.
    if (total == 0) {
        res.status = ReshapeStatus::Empty;
        return res;
    }
    // Totals above 2147483647 would not fit in the int objn set below.
    if (total > 0x7fffffff || !FitsInMemory(bytes)) {
        res.status = ReshapeStatus::TooLarge;
        return res;
    }

    // out is only cleared once every check has passed, so a refused run returns without touching
    // it.
    out.clear();
    VectorSize size;
    size.valn = valn;
    size.objn = static_cast<int>(total);
    // A starting value only; the header below takes its maxline from the copies actually added.
    size.maxline = 3;
    out.dimension(size);
    // from gets one entry per copy, in the order the copies are appended.
    res.from.reserve(static_cast<std::size_t>(total));
    std::string name;
    for (int j = 1; j <= in.objn(); ++j) {
        const long long n = copies[static_cast<std::size_t>(j)];
        for (long long i = 1; i <= n; ++i) {
            const int c = out.addFigureFrom(in, j, true);
            res.from.push_back(j);
            // A figure named "A" with count 3 yields "A_1", "A_2" and "A_3".
            name.assign(in.objname(j));
            name += '_';
            name += std::to_string(i);
            out.setObjname(c, name);
            // With an assignment count of 2 and a count of 3, copies 1 and 2 get hitValue and copy
            // 3 gets otherValue; an assignment count at or above the count gives every copy
            // hitValue.
            if (opt.assign) out.setVal(c, valn, i <= hits[static_cast<std::size_t>(j)] ? opt.hitValue : opt.otherValue);
        }
    }
    // Only the attribute names are taken here; CopiedHeader appends the structure and coordinate
    // names after them.
    std::vector<std::string> attributes(in.valnames().begin(), in.valnames().begin() + in.valn());
    if (opt.assign) attributes.push_back("付加変数");
    out.setHeader(CopiedHeader(in, std::move(attributes), CopiesMaxline(out)), valn);
    out.filetype = in.filetype;
    out.comment = in.comment;
    return res;
}

CountSpread::CountSpread() : Form("CountSpread") {
    setCaption("カウント数により複数サンプルに展開");
    setSize(9600, 7800);
    Label1.setCaption("カウント数により複数サンプルに展開");
    Label1.setFont(14, true);
    Label1.move(240, 120, 6000, 420);
    Label2.setCaption(
        "同一図形に複数のサンプルが重なっている場合に，これを同型の複数の図形に展開します．このうち指定した個数の図形に指定した値を割り当てることもできます．変数名は「付加変数」．");
    Label2.move(240, 600, 9000, 500);

    input_.place("元のベクトル・ファイル", "元ファイル名", 240, 1200);

    Label5.setCaption("元ファイルの属性変数");
    Label5.move(2880, 1200, 2200, 255);
    List1.move(2880, 1500, 2200, 4300);

    Label6.setCaption("重複した図形数を保持する変数名");
    Label6.move(5280, 1200, 3600, 255);
    Command2.setCaption("→");
    Command2.move(5280, 1500, 450, 300);
    Command3.setCaption("←");
    Command3.move(5760, 1500, 450, 300);
    Text1.move(6280, 1500, 2400, 300);
    Check1.setCaption("指定個数に指定値を割当");
    Check1.move(5280, 1950, 3600, 300);
    Label7.setCaption("値代入個数を保持する変数名");
    Label7.move(5280, 2300, 3600, 255);
    Command6.setCaption("→");
    Command6.move(5280, 2600, 450, 300);
    Command7.setCaption("←");
    Command7.move(5760, 2600, 450, 300);
    Text2.move(6280, 2600, 2400, 300);
    Label8.setCaption("該当する場合の値");
    Label8.move(5280, 3000, 2000, 255);
    Text3.move(7300, 3000, 1400, 300);
    Label9.setCaption("該当しない場合の値");
    Label9.move(5280, 3400, 2000, 255);
    Text4.move(7300, 3400, 1400, 300);

    Label10.setCaption("新しいベクトルファイル");
    Label10.move(5280, 3900, 3600, 255);
    Label12.setCaption("新規ファイル名");
    outColumn_.placeNameBeside(5280, 4200, 3960, 1400, 1200);
    Command4.setCaption("実行");
    Command4.move(5280, 6250, 1800, 420);
    Label11.move(5280, 6750, 3600, 255);
    Command5.setCaption("終了");
    Command5.move(7900, 6250, 1200, 420);

    TV_CLICKS(Command1, Command4)
    Command5.Click = [this] { CloseTool(*this); };
    BindPickerRow(List1, {Command2, Text1, Command3});
    BindPickerRow(List1, {Command6, Text2, Command7});
}

// missvalue "null" is passed both to the read and to the write.
void CountSpread::Form_Load() {
    Text11.setText("vector.csv");
    Text7.setText("新vector.csv");
    Text1.setText("");
    Check1.setValue(0);
    Text2.setText("");
    Text3.setText("1");
    Text4.setText("0");
    Check100.setValue(1);
    List1.clear();
    Label18.setCaption("");
    Label11.setCaption("");
    missvalue = "null";
}

// The data set is read into data_ through the work file temp2.tmp, and List1 is refilled with its
// attribute names.
void CountSpread::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    ReadButton(data_, ColumnLoadRequest(input_, {&List1}, &List1, "temp2.tmp", missvalue), {&Label11});
}

// The names are checked before beginRun, so a wrong name refuses the run without starting it;
// AttributeIndex returns 0 when no attribute has exactly the typed name.
void CountSpread::Command4_Click() {
    CountSpreadOptions opt;
    opt.countK = AttributeIndex(data_, Text1.text());
    if (opt.countK == 0) {
        RefuseRun(Label11, "重複数の変数名が正しくありません");
        return;
    }
    // Text3 and Text4 are only read when Check1 is ticked.
    opt.assign = Check1.value() == 1;
    if (opt.assign) {
        opt.assignK = AttributeIndex(data_, Text2.text());
        if (opt.assignK == 0) {
            RefuseRun(Label11, "指定値のわりつけの変数名が正しくありません");
            return;
        }
        opt.hitValue = Text3.text();
        opt.otherValue = Text4.text();
    }
    auto run = beginRun();
    if (!run) return;
    // Command4 shows "実行中" for the rest of the handler.
    RunButtonScope busy(Command4, "実行中", "実行");
    RunLabel status(Label11);

    VectorData out;
    CountSpreadResult r = CountSpreadData(data_, opt, out);
    switch (r.status) {
        case ReshapeStatus::Done: break;
        case ReshapeStatus::Abandoned:
            // The message names the figure and says whether its count or its assignment count is
            // not a number.
            WarningBox(std::string(data_.objname(r.badFigure)) + " の" + (r.badIsAssign ? "値代入個数" : "重複数") +
                       "が数値ではありません：" + r.badValue);
            return;
        case ReshapeStatus::TooLarge: WarningBox("展開後の図形数が多すぎます：" + PlainText(r.copies)); return;
        case ReshapeStatus::Empty: WarningBox("重複数が１以上の図形がありません"); return;
    }
    FileContext ctx;
    ctx.missvalue = missvalue;
    ctx.progress = WindowFeedback();
    // A refused value is named where it stands in the file read.
    ctx.places = PlacesIn(data_, std::move(r.from));
    // A stop at the target check or at the write returns before status.end, so "100% 完了" is never
    // shown after a failed write.
    if (ShowIfStopped(OutputTargetCheck(out_.path()))) return;
    if (ShowIfStopped(VectorFileWrite(out_.path(), out, ctx))) return;
    status.end();
}

}  // namespace tv
