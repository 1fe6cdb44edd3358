#include "attributes/calc_run.h"

#include <cmath>

#include "core/file_common.h"
#include "core/missing_value.h"
#include "core/numform.h"
#include "core/progress_ticker.h"
#include "core/text_cells.h"
#include "core/variables.h"
#include "core/vector_file.h"

namespace tv {

namespace {

std::string operandMessage(CalcStatus st, const CalcJob& job, std::string_view v, std::string_view w) {
    if (st == CalcStatus::VNotNumber) {
        if (job.vConstant) return "変数２（ｖ）の定数が半角の数値ではありません：" + std::string(v);
        return "変数２（ｖ）に数値でない値があります：" + std::string(v);
    }
    if (job.wConstant) return "変数３（ｗ）の定数が半角の数値ではありません：" + std::string(w);
    return "変数３（ｗ）に数値でない値があります：" + std::string(w);
}

// The refusal of a run whose result box is empty, or holds only blanks.
const char* const kNoResultMessage = "結果を保存する変数を指定してください";

// An empty constant box holds no number: refused before the run, since as an
// operand the empty text is a missing value. A constant that some operations
// copy into the cells as it stands (v代入, 統合) is refused when the file
// would not give it back as typed.
std::string constantMessage(const CalcJob& job) {
    if (job.vConstant && CalcUsesV(job.code) && job.v.empty())
        return operandMessage(CalcStatus::VNotNumber, job, "", "");
    if (job.wConstant && CalcUsesW(job.code) && job.w.empty())
        return operandMessage(CalcStatus::WNotNumber, job, "", "");
    if (job.vConstant && CalcUsesV(job.code))
        if (std::string m = TypedTextMessage("変数２（ｖ）の定数", job.v); !m.empty()) return m;
    if (job.wConstant && CalcUsesW(job.code))
        if (std::string m = TypedTextMessage("変数３（ｗ）の定数", job.w); !m.empty()) return m;
    return {};
}

// Removes, for each entry in order, the last name equal to it; refuses the
// whole list when an entry finds nothing or nothing would remain. Returns the
// 1-based indices to remove, in order, through `order`.
std::string planDeletion(std::vector<std::string> names, const std::vector<std::string>& entries,
                         std::vector<int>& order) {
    order.clear();
    for (const std::string& e : entries) {
        int k = LastIndexOf(names, static_cast<int>(names.size()), e);
        if (k == 0) return "削除する変数「" + e + "」がありません";
        names.erase(names.begin() + (k - 1));
        order.push_back(k);
    }
    if (names.empty()) return "最低１個の変数が必要です";
    return {};
}

}  // namespace

std::string CheckResultName(const std::string& name, const std::vector<std::string>& structure, bool vector) {
    const NewVariableName n = CheckNewVariableName(name, vector ? NameFile::Vector : NameFile::Raster);
    if (n.fault == NewNameFault::Empty) return kNoResultMessage;
    bool bad = !n.ok();
    // Structure names are refused case-blind and whatever the width of this
    // file: "X9" would become a coordinate column once a figure grows.
    if (vector)
        for (const std::string& s : structure)
            if (s == n.name) bad = true;
    if (!bad) return {};
    if (!vector) return "結果を保存する変数名が不正です（カンマ，引用符は使えません）：" + n.name;
    return "結果を保存する変数名が不正です（図形構造の変数名，カンマ，引用符は使えません）：" + n.name;
}

std::string ReadBackForm(std::string_view value) {
    std::size_t a = 0, b = value.size();
    while (a < b && (value[a] == ' ' || value[a] == '\t')) ++a;
    while (b > a && (value[b - 1] == ' ' || value[b - 1] == '\t')) --b;
    if (a == b) return "null";
    return std::string(value.substr(a, b - a));
}

// ---------------------------------------------------------------- vector

std::string VectorCalcCheck(const VectorData& d, const CalcJob& job, CalcPlan& plan) {
    plan = CalcPlan{};
    plan.condition = AttributeCondition(job.condition, ConditionVariant::Calculator);
    const NewVariableName result = CheckNewVariableName(job.result, NameFile::Vector);
    if (result.fault == NewNameFault::Empty) return kNoResultMessage;
    plan.result = result.name;
    if (std::string m = plan.condition.checkBounds(); !m.empty()) return m;
    const std::vector<std::string> names(AttributeNames(d).begin(), AttributeNames(d).end());
    const int n = d.valn();
    plan.u = LastIndexOf(names, n, plan.result);
    if (plan.u == 0) {
        std::vector<std::string> structure(d.valnames().begin() + n, d.valnames().end());
        if (std::string m = CheckResultName(plan.result, structure, true); !m.empty()) return m;
    }
    if (!job.vConstant && CalcUsesV(job.code)) {
        plan.v = LastIndexOf(names, n, job.v);
        if (plan.v == 0) return "変数２の変数名が違います";
    }
    if (!job.wConstant && CalcUsesW(job.code)) {
        plan.w = LastIndexOf(names, n, job.w);
        if (plan.w == 0) return "変数３の変数名が違います";
    }
    if (std::string m = plan.condition.checkSelector(names); !m.empty()) return m;
    return constantMessage(job);
}

std::string VectorCalcRun(VectorData& d, const CalcJob& job, const CalcPlan& plan, const Feedback& progress) {
    const int objn = d.objn();
    const AttributeCondition& cond = plan.condition;
    const int sk = cond.selectorIndex() + 1;  // 0 under select-all

    // Selection.
    std::vector<unsigned char> selected(static_cast<std::size_t>(objn), 0);
    {
        ProgressTicker pp(progress, "条件判定中", "%", objn);
        for (int j = 1; j <= objn; ++j) {
            pp.at(j);
            if (sk == 0) {
                selected[static_cast<std::size_t>(j - 1)] = 1;
                continue;
            }
            std::string_view s = d.val(j, sk);
            auto r = cond.test(s);
            if (r == AttributeCondition::NotNumber) return cond.notNumberMessage(s);
            selected[static_cast<std::size_t>(j - 1)] = r == AttributeCondition::Selected;
        }
    }

    // Calculation, into a table of its own: the operands are the values as
    // they were before the run, also when u is v or w.
    TextCells results;
    results.resize(static_cast<std::size_t>(objn));
    {
        ProgressTicker pp(progress, "計算中", "%", objn);
        std::string out;
        const bool useV = CalcUsesV(job.code), useW = CalcUsesW(job.code);
        for (int j = 1; j <= objn; ++j) {
            pp.at(j);
            if (!selected[static_cast<std::size_t>(j - 1)]) continue;
            std::string_view v = job.vConstant ? std::string_view(job.v) : useV ? d.val(j, plan.v) : std::string_view();
            std::string_view w = job.wConstant ? std::string_view(job.w) : useW ? d.val(j, plan.w) : std::string_view();
            CalcStatus st = CalcOperation(job.code, CalcKind::Vector, v, w, out);
            if (st != CalcStatus::Ok) return operandMessage(st, job, v, w);
            results.set(static_cast<std::size_t>(j - 1), out);
        }
    }

    // Storing.
    int k = plan.u;
    if (k == 0) k = d.addVariable(plan.result, "null");
    ProgressTicker pp(progress, "新変数代入", "%", objn);
    for (int j = 1; j <= objn; ++j) {
        pp.at(j);
        if (selected[static_cast<std::size_t>(j - 1)]) d.setVal(j, k, results.get(static_cast<std::size_t>(j - 1)));
    }
    return {};
}

std::string DeleteVariables(VectorData& d, const std::vector<std::string>& entries) {
    std::vector<int> order;
    if (std::string m = planDeletion({AttributeNames(d).begin(), AttributeNames(d).end()}, entries, order); !m.empty())
        return m;
    for (int k : order) d.removeVariable(k);
    return {};
}

// ---------------------------------------------------------------- raster

namespace {

bool hasArea(const RasterData& r) { return r.xto != r.xfrom && r.yto != r.yfrom; }

// Columns worked on together by the raster passes (see ColumnBands).
constexpr int kCalcBand = 64;

// For each u column (and row), the column (row) of R that holds its centre,
// or 0 when the centre lies outside R.
struct Lookup {
    std::vector<int> col, row;
};

Lookup lookupFor(const RasterData& u, const RasterData& r) {
    Lookup l;
    l.col.resize(static_cast<std::size_t>(u.pixelx()));
    l.row.resize(static_cast<std::size_t>(u.pixely()));
    for (int i = 1; i <= u.pixelx(); ++i) {
        long long c = r.columnOf(u.centreX(i));
        l.col[static_cast<std::size_t>(i - 1)] = c >= 1 && c <= r.pixelx() ? static_cast<int>(c) : 0;
    }
    for (int j = 1; j <= u.pixely(); ++j) {
        long long c = r.rowOf(u.centreY(j));
        l.row[static_cast<std::size_t>(j - 1)] = c >= 1 && c <= r.pixely() ? static_cast<int>(c) : 0;
    }
    return l;
}

std::string_view valueAt(const RasterData& r, int var, const Lookup& l, int i, int j) {
    int c = l.col[static_cast<std::size_t>(i - 1)], rr = l.row[static_cast<std::size_t>(j - 1)];
    if (c == 0 || rr == 0) return "null";
    return r.val(var, rr, c);
}

// The passes of a run go over the grid column by column from the west, rows
// from the south in each, and tell the column in the progress. The tables
// are held row by row, so the cells are visited in bands of `band` columns,
// each band row by row, which reads them in order. work(i, j) returns false
// to stop the run at that cell: the stop told is the first in column order,
// so a band that stops goes on only over the columns west of it (and the
// same column's rows further south, which it has passed). A band's columns
// are told after its work, up to the column the run stops at, so the
// progress reads as column by column.
template <typename Work>
void ColumnBands(int nx, int ny, int band, ProgressTicker& ticker, Work&& work) {
    for (int from = 1; from <= nx; from += band) {
        int to = from + band - 1 < nx ? from + band - 1 : nx;
        int stopAt = 0;  // column of the first stop in column order
        for (int j = 1; j <= ny; ++j)
            for (int i = from; i <= to; ++i)
                if (!work(i, j)) {
                    // Later rows of this column come after this cell; only
                    // columns west of it can hold an earlier stop.
                    stopAt = i;
                    to = i - 1;
                    break;
                }
        const int told = stopAt ? stopAt : to;
        for (int i = from; i <= told; ++i) ticker.at(i);
        if (stopAt) return;
    }
}

}  // namespace

std::string RasterCalcCheck(const RasterCalcSets& sets, const CalcJob& job, RasterCalcPlan& plan) {
    plan = RasterCalcPlan{};
    plan.condition = AttributeCondition(job.condition, ConditionVariant::Calculator);
    const NewVariableName result = CheckNewVariableName(job.result, NameFile::Raster);
    if (result.fault == NewNameFault::Empty) return kNoResultMessage;
    plan.result = result.name;
    if (std::string m = plan.condition.checkBounds(); !m.empty()) return m;
    const RasterData& u = *sets.u;
    plan.u = LastIndexOf(u.valnames(), u.valn(), plan.result);
    if (plan.u == 0)
        if (std::string m = CheckResultName(plan.result, {}, false); !m.empty()) return m;
    const bool useV = !job.vConstant && CalcUsesV(job.code);
    const bool useW = !job.wConstant && CalcUsesW(job.code);
    if (useV) {
        plan.v = sets.v ? LastIndexOf(sets.v->valnames(), sets.v->valn(), job.v) : 0;
        if (plan.v == 0) return "変数２の変数名が違います";
    }
    if (useW) {
        plan.w = sets.w ? LastIndexOf(sets.w->valnames(), sets.w->valn(), job.w) : 0;
        if (plan.w == 0) return "変数３の変数名が違います";
    }
    static const RasterData kNone;
    const RasterData& s = sets.s ? *sets.s : kNone;
    if (std::string m = plan.condition.checkSelector(s.valnames()); !m.empty()) return m;
    plan.s = plan.condition.selectorIndex() + 1;
    // The cell that holds a point divides by the operand's width and height.
    const char* flat = "のラスタの空間範囲に幅か高さがありません";
    if (useV && !hasArea(*sets.v)) return std::string("変数２") + flat;
    if (useW && !hasArea(*sets.w)) return std::string("変数３") + flat;
    if (plan.s != 0 && !hasArea(s)) return std::string("変数４") + flat;
    return constantMessage(job);
}

std::string RasterCalcRun(const RasterCalcSets& sets, const CalcJob& job, const RasterCalcPlan& plan,
                          const Feedback& progress) {
    RasterData& u = *sets.u;
    const int nx = u.pixelx(), ny = u.pixely();
    const AttributeCondition& cond = plan.condition;
    const bool useV = !job.vConstant && plan.v != 0;
    const bool useW = !job.wConstant && plan.w != 0;
    Lookup lv, lw, ls;
    if (useV) lv = lookupFor(u, *sets.v);
    if (useW) lw = lookupFor(u, *sets.w);
    if (plan.s != 0) ls = lookupFor(u, *sets.s);
    auto cell = [nx](int i, int j) {
        return static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i - 1);
    };
    // Random draws (code 27) are made column by column; any other operation
    // gives the same cells in any order, so it goes through bands of columns.
    const int band = job.code == 27 ? 1 : kCalcBand;

    // Selection, column by column from the west, rows from the south.
    std::vector<unsigned char> selected(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny), 0);
    ProgressTicker selecting(progress, "条件判定中", "%", nx);
    std::string stop;
    ColumnBands(nx, ny, band, selecting, [&](int i, int j) {
        if (plan.s == 0) {
            selected[cell(i, j)] = 1;
            return true;
        }
        std::string_view s = valueAt(*sets.s, plan.s, ls, i, j);
        auto r = cond.test(s);
        if (r == AttributeCondition::NotNumber) {
            stop = cond.notNumberMessage(s);
            return false;
        }
        selected[cell(i, j)] = r == AttributeCondition::Selected;
        return true;
    });
    if (!stop.empty()) return stop;

    // Calculation in the same order.
    TextCells results;
    results.resize(selected.size());
    std::string out;
    ProgressTicker computing(progress, "計算中", "%", nx);
    ColumnBands(nx, ny, band, computing, [&](int i, int j) {
        if (!selected[cell(i, j)]) return true;
        std::string_view v = job.vConstant ? std::string_view(job.v)
                             : useV        ? valueAt(*sets.v, plan.v, lv, i, j)
                                           : std::string_view();
        std::string_view w = job.wConstant ? std::string_view(job.w)
                             : useW        ? valueAt(*sets.w, plan.w, lw, i, j)
                                           : std::string_view();
        CalcStatus st = CalcOperation(job.code, CalcKind::Raster, v, w, out);
        if (st != CalcStatus::Ok) {
            stop = operandMessage(st, job, v, w);
            return false;
        }
        results.set(cell(i, j), out);
        return true;
    });
    if (!stop.empty()) return stop;

    // Storing.
    int k = plan.u;
    const char* word = "既存変数代入";
    if (k == 0) {
        k = u.addVariable(plan.result, "null");
        word = "新変数代入";
    }
    ProgressTicker storing(progress, word, "%", nx);
    ColumnBands(nx, ny, kCalcBand, storing, [&](int i, int j) {
        if (selected[cell(i, j)]) u.setVal(k, j, i, results.get(cell(i, j)));
        return true;
    });
    return {};
}

std::string DeleteRasterVariables(RasterData& d, const std::vector<std::string>& entries) {
    std::vector<int> order;
    if (std::string m = planDeletion(d.valnames(), entries, order); !m.empty()) return m;
    for (int k : order) d.removeVariable(k);
    return {};
}

}  // namespace tv
