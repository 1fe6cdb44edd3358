/*
 * Runs the vector and raster calculators end to end on small data sets built in memory. A CalcJob
 * names the operation code, the result variable, the v and w boxes and an optional selection
 * condition. Each run first calls the Check function, which validates the job and fills a plan,
 * then passes that plan to the Run function. The tests fix the first message Check reports and
 * that a stop in Run leaves the data unchanged. They also fix the progress texts of the selection,
 * calculation and storing passes, and how raster operands on other grids are read at each result
 * cell's centre. Variable deletion, the picker summary and ReadBackForm are tested as well.
 */
#include "attributes/calc_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/numform.h"
#include "platform/random.h"

namespace tv {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Builds one point figure per row, with its single node at (i, 0) and attribute k + 1 set from
// rows[i][k]. The line, polygon and node limits are fixed small sizes for these tiny sets.
VectorData makeVector(const std::vector<std::string>& attrs, const Rows& rows) {
    VectorData d;
    VectorSize s;
    s.valn = static_cast<int>(attrs.size());
    s.objn = static_cast<int>(rows.size());
    s.maxline = 5;
    s.maxpolygon = 1;
    s.maxnode = 1;
    d.dimension(s);
    d.setHeader(VectorData::StandardHeader(attrs, 5), s.valn);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        int j = d.addFigure("point", "P" + std::to_string(i + 1));
        d.addPart("");
        d.addNode(static_cast<double>(i), 0);
        for (std::size_t k = 0; k < attrs.size(); ++k) d.setVal(j, static_cast<int>(k + 1), rows[i][k]);
    }
    return d;
}

// Collects variable k of every figure, numbered from 1 to objn.
std::vector<std::string> column(const VectorData& d, int k) {
    std::vector<std::string> out;
    for (int j = 1; j <= d.objn(); ++j) out.emplace_back(d.val(j, k));
    return out;
}

// Sets only the code, the result name and the two box texts; every other field keeps its CalcJob
// default.
CalcJob job(int code, const char* result, const char* v, const char* w) {
    CalcJob j;
    j.code = code;
    j.result = result;
    j.v = v;
    j.w = w;
    return j;
}

// Run needs the plan that Check fills, so Check must pass first. A Check message is prefixed
// "check: " to tell it from a stop reported by Run; an empty return means the job was stored.
std::string runVector(VectorData& d, const CalcJob& j) {
    CalcPlan plan;
    std::string m = VectorCalcCheck(d, j, plan);
    if (!m.empty()) return "check: " + m;
    return VectorCalcRun(d, j, plan, Feedback());
}

// The result is named as the file holds it: blanks at the ends of the typed
// name are dropped, as every read drops them, so " b " is the variable b and a
// new " c " is written and looked up as c.
TEST(VectorCalcCheck, TheResultNameAsTheFileHoldsIt) {
    VectorData d = makeVector({"a", "b"}, {{"1", "2"}});
    CalcPlan plan;
    // The result " b\t" is trimmed to the existing b, so plan.u points at column 2.
    ASSERT_EQ(VectorCalcCheck(d, job(27, " b\t", "", ""), plan), "");
    EXPECT_EQ(plan.u, 2);
    // The first run adds c as column 3 holding 1 + 2. The second stores b + b = " 4" into that
    // same c, so the variable count stays 3.
    EXPECT_EQ(runVector(d, job(3, " c ", "a", "b")), "");
    ASSERT_EQ(d.valn(), 3);
    EXPECT_EQ(d.valname(3), "c");
    EXPECT_EQ(runVector(d, job(3, "c", "b", "b")), "");
    EXPECT_EQ(d.valn(), 3);
    EXPECT_EQ(d.val(1, 3), " 4");
}

// Each case expects the first message Check gives, so earlier checks win. With an empty upper
// bound the bound message comes before the unknown names x and y. Names must match exactly in
// case, and a box the code does not read is never looked up. Result names that clash with the
// figure structure (type$, NodeNum, x1, Name$, Y40, in any letter case), contain a comma, a quote
// or a line end, or are only blanks (full-width included) are refused. x0 and A are accepted.
TEST(VectorCalcCheck, OrderOfMessages) {
    VectorData d = makeVector({"a", "b", "kind$"}, {{"1", "2", "oak"}});
    struct Case {
        CalcJob j;
        const char* want;
    };
    auto cond = [](CalcJob j, ConditionBound up, const char* t1, const char* s) {
        j.condition.upper = up;
        j.condition.t1 = t1;
        j.condition.selector = s;
        return j;
    };
    std::vector<Case> cases = {
        {job(3, "", "x", "y"), "結果を保存する変数を指定してください"},
        {cond(job(3, "c", "x", "y"), ConditionBound::Less, "", "zz"), "上限値を指定してください"},
        {job(3, "c", "x", "y"), "変数２の変数名が違います"},
        {job(3, "c", "a", "y"), "変数３の変数名が違います"},
        {job(3, "c", "A", "b"), "変数２の変数名が違います"},  // exact, case-sensitive
        {job(9, "c", "a", "y"), ""},                          // w not used by code 9
        {job(27, "c", "x", "y"), ""},                         // no operands
        {cond(job(3, "c", "a", "b"), ConditionBound::Less, "1", "zz"), "変数４の変数名が違います"},
        {cond(job(3, "c", "a", "b"), ConditionBound::Less, "1", "kind$"), "文字列変数での条件判定は等号だけが可能です"},
        // Result names the file could not hold.
        {job(3, "type$", "a", "b"),
         "結果を保存する変数名が不正です（図形構造の変数名，カンマ，引用符は使えません）：type$"},
        {job(3, "TYPE$", "a", "b"),
         "結果を保存する変数名が不正です（図形構造の変数名，カンマ，引用符は使えません）：TYPE$"},
        {job(3, "NodeNum", "a", "b"),
         "結果を保存する変数名が不正です（図形構造の変数名，カンマ，引用符は使えません）：NodeNum"},
        {job(3, "x1", "a", "b"), "結果を保存する変数名が不正です（図形構造の変数名，カンマ，引用符は使えません）：x1"},
        {job(3, "nodenum", "a", "b"),
         "結果を保存する変数名が不正です（図形構造の変数名，カンマ，引用符は使えません）：nodenum"},
        {job(3, "Name$", "a", "b"),
         "結果を保存する変数名が不正です（図形構造の変数名，カンマ，引用符は使えません）：Name$"},
        {job(3, "Y40", "a", "b"),  // beyond this file's coordinate columns
         "結果を保存する変数名が不正です（図形構造の変数名，カンマ，引用符は使えません）：Y40"},
        {job(3, "x0", "a", "b"), ""},
        {job(3, "c,d", "a", "b"),
         "結果を保存する変数名が不正です（図形構造の変数名，カンマ，引用符は使えません）：c,d"},
        {job(3, "A", "a", "b"), ""},  // differs only in case: a new variable
        // A name of blanks only is no name; quotes and line ends split or
        // change the header.
        {job(3, "   ", "a", "b"), "結果を保存する変数を指定してください"},
        {job(3, "\u3000", "a", "b"), "結果を保存する変数を指定してください"},
        {job(3, "c\"d", "a", "b"),
         "結果を保存する変数名が不正です（図形構造の変数名，カンマ，引用符は使えません）：c\"d"},
        {job(3, "c\nd", "a", "b"),
         "結果を保存する変数名が不正です（図形構造の変数名，カンマ，引用符は使えません）：c\nd"},
    };
    for (const Case& c : cases) {
        CalcPlan plan;
        EXPECT_EQ(VectorCalcCheck(d, c.j, plan), c.want) << c.j.result << " " << c.j.v << " " << c.j.w;
    }
    // Constant boxes are not looked up.
    CalcJob k = job(3, "c", "10", "zz");
    // Constant boxes hold values, not names, so "zz" is never looked up. plan.v stays 0, and
    // plan.u stays 0 because c does not exist yet.
    k.vConstant = k.wConstant = true;
    CalcPlan plan;
    EXPECT_EQ(VectorCalcCheck(d, k, plan), "");
    EXPECT_EQ(plan.v, 0);
    EXPECT_EQ(plan.u, 0);
}

// A constant that an operation copies into the cells as it stands: one with a
// comma is stored whole (the file writes it quoted), one the file would not
// give back as typed is refused naming its box.
TEST(VectorCalcCheck, ConstantsTheFileWouldNotGiveBackAreRefused) {
    // Code 25 copies the v constant into the cells as text, so "1,000" is stored whole in the new
    // c$.
    VectorData d = makeVector({"a", "b"}, {{"1", "null"}});
    CalcJob v = job(25, "c$", "1,000", "");
    v.vConstant = true;
    EXPECT_EQ(runVector(d, v), "");
    EXPECT_EQ(d.val(1, 3), "1,000");
    const std::string quote =
        "の文字はファイルから読み戻せません（カンマか改行を含む文字と \" で始まる文字には \" を使えません）：";
    v.v = "\"7";
    CalcPlan plan;
    // The message starts with the label of the box holding the constant; a constant that begins
    // with a quote is refused.
    EXPECT_EQ(VectorCalcCheck(d, v, plan), "「変数２（ｖ）の定数」" + quote + "\"7");
    CalcJob w = job(1, "c$", "b", "x\",y");
    w.wConstant = true;
    EXPECT_EQ(VectorCalcCheck(d, w, plan), "「変数３（ｗ）の定数」" + quote + "x\",y");
    // A constant the operation does not use is not looked at.
    w.code = 9;
    EXPECT_EQ(VectorCalcCheck(d, w, plan), "");
}

// The lower bound selects figures with 1 < a. a = 1 is not selected and keeps "1". a = 2 gets 2 +
// 20 = " 22", and a = 3 with b missing gets "null". The figure with a missing is not selected and
// keeps its "null".
TEST(VectorCalcRun, SumIntoItselfUsesValuesBeforeTheRun) {
    // a = a + b where a > 1: the sum uses a as it was; unselected figures keep a.
    VectorData d = makeVector({"a", "b"}, {{"1", "10"}, {"2", "20"}, {"3", "null"}, {"null", "5"}});
    CalcJob j = job(3, "a", "a", "b");
    j.condition.lower = ConditionBound::Less;
    j.condition.t2 = "1";
    j.condition.selector = "a";
    EXPECT_EQ(runVector(d, j), "");
    EXPECT_EQ(d.valn(), 2);
    EXPECT_EQ(column(d, 1), (std::vector<std::string>{"1", " 22", "null", "null"}));
}

// h <= 10 selects the first two figures: 10 * 1 and 10 * 2. The unselected third figure gets
// "null" in the new variable. The new column is placed before the type$ header entry, which moves
// to column 4.
TEST(VectorCalcRun, NewVariableAfterTheAttributes) {
    VectorData d = makeVector({"a", "h"}, {{"1", "5"}, {"2", "10"}, {"3", "11"}});
    CalcJob j = job(5, "c", "10", "a");
    j.vConstant = true;
    j.condition.upper = ConditionBound::LessEqual;
    j.condition.t1 = "10";
    j.condition.selector = "h";
    EXPECT_EQ(runVector(d, j), "");
    ASSERT_EQ(d.valn(), 3);
    EXPECT_EQ(d.valname(3), "c");
    EXPECT_EQ(d.valname(4), "type$");
    EXPECT_EQ(column(d, 3), (std::vector<std::string>{" 10", " 20", "null"}));
}

// With two variables named u, the result goes to the later one (column 3), and the earlier keeps
// "x".
TEST(VectorCalcRun, LastOfTwoEqualNamesReceivesTheResult) {
    VectorData d = makeVector({"a", "u", "u"}, {{"4", "x", "y"}});
    EXPECT_EQ(runVector(d, job(25, "u", "a", "")), "");
    EXPECT_EQ(column(d, 2), std::vector<std::string>{"x"});
    EXPECT_EQ(column(d, 3), std::vector<std::string>{"4"});
}

// Code 1 keeps v unless it is missing, and then takes the w constant exactly as typed: "0", not
// the number text " 0". "NULL" counts as missing as well.
TEST(VectorCalcRun, CodeOneWithConstantCopiesTheBoxText) {
    VectorData d = makeVector({"v"}, {{"7"}, {"null"}, {"NULL"}});
    CalcJob j = job(1, "r", "v", "0");
    j.wConstant = true;
    EXPECT_EQ(runVector(d, j), "");
    EXPECT_EQ(column(d, 2), (std::vector<std::string>{"7", "0", "0"}));
}

// Text equality is case-sensitive, so "Oak" is not selected; the unselected figures get "null" in
// the new r.
TEST(VectorCalcRun, TextSelectorEquality) {
    VectorData d = makeVector({"kind$", "n"}, {{"oak", "1"}, {"Oak", "2"}, {"pine", "3"}});
    CalcJob j = job(25, "r", "n", "");
    j.condition.upper = ConditionBound::Equal;
    j.condition.t1 = "oak";
    j.condition.selector = "kind$";
    EXPECT_EQ(runVector(d, j), "");
    EXPECT_EQ(column(d, 3), (std::vector<std::string>{"1", "null", "null"}));
}

// h < 0 selects nothing, so the existing a keeps every value.
TEST(VectorCalcRun, NothingSelectedWithAnExistingName) {
    VectorData d = makeVector({"a", "h"}, {{"1", "5"}, {"2", "6"}});
    CalcJob j = job(3, "a", "a", "h");
    j.condition.upper = ConditionBound::Less;
    j.condition.t1 = "0";
    j.condition.selector = "h";
    EXPECT_EQ(runVector(d, j), "");
    EXPECT_EQ(column(d, 1), (std::vector<std::string>{"1", "2"}));
}

// Every case stops with a message naming the first text that is not a number. The result a already
// exists, yet the variable count and column a stay as built. selText uses a as its selector, and
// its row 2 holds "x".
TEST(VectorCalcRun, ValuesThatAreNotNumbersStopBeforeAnythingChanges) {
    const Rows rows = {{"1", "2", "oak"}, {"x", "2", "pine"}};
    struct Case {
        CalcJob j;
        const char* want;
    };
    CalcJob constV = job(3, "a", "ten", "b");
    constV.vConstant = true;
    CalcJob sel = job(3, "a", "a", "b");
    sel.condition.upper = ConditionBound::Less;
    sel.condition.t1 = "5";
    sel.condition.selector = "k$x";
    CalcJob selText = sel;
    selText.condition.selector = "a";
    std::vector<Case> cases = {
        {job(3, "a", "a", "b"), "変数２（ｖ）に数値でない値があります：x"},
        {job(3, "a", "b", "a"), "変数３（ｗ）に数値でない値があります：x"},
        {constV, "変数２（ｖ）の定数が半角の数値ではありません：ten"},
        {job(3, "new", "kind$", "b"), "変数２（ｖ）に数値でない値があります：oak"},
        {selText, "変数４（ｓ）に数値でない値があります：x"},
    };
    for (const Case& c : cases) {
        VectorData d = makeVector({"a", "b", "kind$"}, rows);
        EXPECT_EQ(runVector(d, c.j), c.want);
        EXPECT_EQ(d.valn(), 3);
        EXPECT_EQ(column(d, 1), (std::vector<std::string>{"1", "x"}));
    }
}

// Once the data set has been written, its missing values are empty texts: a
// second run on it takes them as missing, not as values that are no numbers.
// An empty constant box is still no number.
TEST(VectorCalcRun, EmptyTextsAreMissingAndEmptyConstantsRefused) {
    // Row 2 has a empty and row 3 has b empty, and both count as missing. The sums are " 3",
    // "null", "null" and the counts of present operands " 2", " 1", " 0".
    VectorData d = makeVector({"a", "b"}, {{"1", "2"}, {"", "2"}, {"null", ""}});
    EXPECT_EQ(runVector(d, job(3, "s", "a", "b")), "");
    EXPECT_EQ(column(d, 3), (std::vector<std::string>{" 3", "null", "null"}));
    EXPECT_EQ(runVector(d, job(8, "n", "a", "b")), "");
    EXPECT_EQ(column(d, 4), (std::vector<std::string>{" 2", " 1", " 0"}));

    CalcJob constW = job(3, "t", "a", "");
    constW.wConstant = true;
    // The refused empty w constant is reported by Check, and the message ends with the empty text.
    EXPECT_EQ(runVector(d, constW), "check: 変数３（ｗ）の定数が半角の数値ではありません：");
    CalcJob unused = job(9, "t", "a", "");  // code 9 takes no w
    unused.wConstant = true;
    EXPECT_EQ(runVector(d, unused), "");
}

// Each of the three passes reports once per figure, so two figures give 50% and 100%. The storing
// pass uses the new-variable word because b does not exist yet.
TEST(VectorCalcRun, ProgressTextsOfThePasses) {
    VectorData d = makeVector({"a"}, {{"1"}, {"2"}});
    std::vector<std::string> seen;
    Feedback p([&](const std::string& t) { seen.push_back(t); });
    CalcPlan plan;
    CalcJob j = job(25, "b", "a", "");
    ASSERT_EQ(VectorCalcCheck(d, j, plan), "");
    ASSERT_EQ(VectorCalcRun(d, j, plan, p), "");
    EXPECT_EQ(seen, (std::vector<std::string>{"条件判定中 50%", "条件判定中 100%", "計算中 50%", "計算中 100%",
                                              "新変数代入 50%", "新変数代入 100%"}));
}

// A repeated entry counts as a second deletion and fails once b is gone. Names are case-sensitive,
// and deleting every variable is refused. On any refusal nothing is deleted, and the type$ entry
// stays right after the last variable.
TEST(DeleteVariables, ListsAndRefusals) {
    struct Case {
        std::vector<std::string> entries;
        const char* want;
        std::vector<std::string> left;
    };
    const std::vector<Case> cases = {
        {{"b", "a"}, "", {"c"}},
        {{}, "", {"a", "b", "c"}},
        {{"b", "b"}, "削除する変数「b」がありません", {"a", "b", "c"}},
        {{""}, "削除する変数「」がありません", {"a", "b", "c"}},
        {{"a", "b", "c"}, "最低１個の変数が必要です", {"a", "b", "c"}},
        {{"B"}, "削除する変数「B」がありません", {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        VectorData d = makeVector({"a", "b", "c"}, {{"1", "2", "3"}, {"4", "5", "6"}});
        EXPECT_EQ(DeleteVariables(d, c.entries), c.want);
        std::vector<std::string> names(d.valnames().begin(), d.valnames().begin() + d.valn());
        EXPECT_EQ(names, c.left);
        EXPECT_EQ(d.valname(d.valn() + 1), "type$");
    }
    // The later of two equal names goes first.
    VectorData d = makeVector({"a", "b", "a"}, {{"1", "2", "3"}});
    EXPECT_EQ(DeleteVariables(d, {"a"}), "");
    EXPECT_EQ(column(d, 1), std::vector<std::string>{"1"});
    EXPECT_EQ(column(d, 2), std::vector<std::string>{"2"});
}

// Only number texts enter the statistics: 2 and 4 give a count of 2 and a mean of 3. The standard
// deviation is sqrt(((2-3)^2 + (4-3)^2) / (2 - 1)) = 1.414214. The other flag cases return the
// first three cell texts, including for a text variable, and column 0 gives three empty lines. A
// single value gets an empty line in place of the deviation.
TEST(PickerSummary, StatisticsAndSamples) {
    VectorData d = makeVector({"h", "k$"}, {{"2", "a"}, {"4", "b"}, {"null", "c"}, {"NULL", "d"}, {"x", "e"}});
    EXPECT_EQ(PickerSummary(d, 1, true, true),
              (std::vector<std::string>{"データ数  2", "平　　均 3", "標準偏差 1.414214"}));
    EXPECT_EQ(PickerSummary(d, 1, true, false)[0], "データ数 2");
    EXPECT_EQ(PickerSummary(d, 1, false, false), (std::vector<std::string>{"2", "4", "null"}));
    EXPECT_EQ(PickerSummary(d, 2, true, false), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(PickerSummary(d, 0, true, false), (std::vector<std::string>{"", "", ""}));
    VectorData one = makeVector({"h"}, {{"-.5"}});
    EXPECT_EQ(PickerSummary(one, 1, true, false), (std::vector<std::string>{"データ数 1", "平　　均-.5", ""}));
    EXPECT_EQ(PickerSummary(one, 1, false, false), (std::vector<std::string>{"-.5", "", ""}));
}

// Leading blanks are dropped, empty or all-blank text reads as "null", and the letter case of
// "Null" is kept.
TEST(ReadBackForm, AsTheReaderGivesItBack) {
    EXPECT_EQ(ReadBackForm(" 12"), "12");
    EXPECT_EQ(ReadBackForm("-.5"), "-.5");
    EXPECT_EQ(ReadBackForm(""), "null");
    EXPECT_EQ(ReadBackForm("  "), "null");
    EXPECT_EQ(ReadBackForm("Null"), "Null");
}

// ---------------------------------------------------------------- raster

RasterData makeRaster(int nx, int ny, double x0, double x1, double y0, double y1,
                      const std::vector<std::pair<std::string, std::vector<std::string>>>& vars) {
    // The extent runs from x0 to x1 and y0 to y1. Row 1 is the southern row, and each variable's
    // values are listed row by row from the south, west to east within a row.
    RasterData r;
    RasterSize s;
    s.valn = static_cast<int>(vars.size());
    s.pixelx = nx;
    s.pixely = ny;
    s.xfrom = x0;
    s.xto = x1;
    s.yfrom = y0;
    s.yto = y1;
    r.dimension(s);
    for (std::size_t v = 0; v < vars.size(); ++v) {
        r.setValname(static_cast<int>(v + 1), vars[v].first);
        // Values listed row by row from the south, west to east.
        for (int row = 1; row <= ny; ++row)
            for (int c = 1; c <= nx; ++c)
                r.setVal(static_cast<int>(v + 1), row, c,
                         vars[v].second[static_cast<std::size_t>((row - 1) * nx + (c - 1))]);
    }
    return r;
}

// Returns the cells in the same south-first, west-to-east order that makeRaster takes them.
std::vector<std::string> grid(const RasterData& r, int v) {
    std::vector<std::string> out;
    for (int row = 1; row <= r.pixely(); ++row)
        for (int c = 1; c <= r.pixelx(); ++c) out.emplace_back(r.val(v, row, c));
    return out;
}

// The four entries of sets are the result raster u, then the rasters searched for v, w and the
// selector, in that order as the tests fill them. A null entry means no raster for that role.
std::string runRaster(RasterCalcSets sets, const CalcJob& j, const Feedback& p = Feedback()) {
    RasterCalcPlan plan;
    std::string m = RasterCalcCheck(sets, j, plan);
    if (!m.empty()) return "check: " + m;
    return RasterCalcRun(sets, j, plan, p);
}

// Each result cell takes the operand cell that holds its centre. u's centres x = 0.5 and 1.5 fall
// in p's western cell (10), and 2.5 and 3.5 in its eastern one (20). w spans only x 0..2, so the
// eastern cells have no w: their sum is "null" and their count is 1. Swapping v and w makes code 1
// take q where present, else p.
TEST(RasterCalcRun, CoarserOperandGridAndHalfCoverage) {
    // u: 4 x 2 cells over 0..4 x 0..2.
    RasterData u = makeRaster(4, 2, 0, 4, 0, 2, {{"a", {"1", "1", "1", "1", "1", "1", "1", "1"}}});
    // v: 2 x 1 cells over the same extent, twice as coarse.
    RasterData v = makeRaster(2, 1, 0, 4, 0, 2, {{"p", {"10", "20"}}});
    // w: covers only the western half.
    RasterData w = makeRaster(1, 1, 0, 2, 0, 2, {{"q", {"5"}}});
    RasterCalcSets sets{&u, &v, &w, nullptr};
    EXPECT_EQ(runRaster(sets, job(25, "vv", "p", "")), "");
    EXPECT_EQ(grid(u, 2), (std::vector<std::string>{"10", "10", "20", "20", "10", "10", "20", "20"}));
    EXPECT_EQ(runRaster(sets, job(3, "sum", "p", "q")), "");
    EXPECT_EQ(grid(u, 3), (std::vector<std::string>{" 15", " 15", "null", "null", " 15", " 15", "null", "null"}));
    EXPECT_EQ(runRaster(sets, job(8, "n", "p", "q")), "");
    EXPECT_EQ(grid(u, 4), (std::vector<std::string>{" 2", " 2", " 1", " 1", " 2", " 2", " 1", " 1"}));
    EXPECT_EQ(runRaster({&u, &w, &v, nullptr}, job(1, "pick", "q", "p")), "");
    EXPECT_EQ(grid(u, 5), (std::vector<std::string>{"5", "5", "20", "20", "5", "5", "20", "20"}));
}

// u's centre x = 1 lies on the edge between v's cells 0..1 and 1..2, and the eastern cell is used.
// v2 spans -1..1, so the same centre sits on its eastern edge, counts as outside and gives "null".
TEST(RasterCalcRun, CentreOnACommonEdgeBelongsToTheHigherCell) {
    // u has one cell over 0..2: its centre x = 1 lies on the edge of v's two cells.
    RasterData u = makeRaster(1, 1, 0, 2, 0, 2, {{"a", {"0"}}});
    RasterData v = makeRaster(2, 1, 0, 2, 0, 2, {{"p", {"west", "east"}}});
    // A centre on v's eastern edge lies outside v.
    RasterData v2 = makeRaster(1, 1, -1, 1, 0, 2, {{"p", {"in"}}});
    EXPECT_EQ(runRaster({&u, &v, nullptr, nullptr}, job(25, "r", "p", "")), "");
    EXPECT_EQ(grid(u, 2), std::vector<std::string>{"east"});
    EXPECT_EQ(runRaster({&u, &v2, nullptr, nullptr}, job(25, "r2", "p", "")), "");
    EXPECT_EQ(grid(u, 3), std::vector<std::string>{"null"});
}

// s covers only x 0..1. u's second cell has its centre at 1.5, so its selector value is missing.
// It is selected only once missingTrue is set, and selected cells take v's 7 and 8.
TEST(RasterCalcRun, SelectorOutsideItsExtentCountsAsMissing) {
    RasterData u = makeRaster(2, 1, 0, 2, 0, 1, {{"a", {"1", "2"}}});
    RasterData s = makeRaster(1, 1, 0, 1, 0, 1, {{"h", {"3"}}});
    RasterData v = u;
    CalcJob j = job(25, "a", "a", "");
    j.condition.upper = ConditionBound::Less;
    j.condition.t1 = "10";
    j.condition.selector = "h";
    // Outside s: selected only with the missing-is-true box.
    RasterData u1 = u;
    v.setVal(1, 1, 1, "7");
    v.setVal(1, 1, 2, "8");
    EXPECT_EQ(runRaster({&u1, &v, nullptr, &s}, j), "");
    EXPECT_EQ(grid(u1, 1), (std::vector<std::string>{"7", "2"}));
    j.condition.missingTrue = true;
    RasterData u2 = u;
    EXPECT_EQ(runRaster({&u2, &v, nullptr, &s}, j), "");
    EXPECT_EQ(grid(u2, 1), (std::vector<std::string>{"7", "8"}));
}

// With no condition no selector raster is needed, and the constant v needs no v raster.
TEST(RasterCalcRun, SelectAllNeedsNoSelectorRaster) {
    RasterData u = makeRaster(1, 1, 0, 1, 0, 1, {{"a", {"2"}}});
    CalcJob j = job(3, "b", "10", "a");
    j.vConstant = true;
    RasterData w = u;
    EXPECT_EQ(runRaster({&u, nullptr, &w, nullptr}, j), "");
    EXPECT_EQ(grid(u, 2), std::vector<std::string>{" 12"});
}

// Each case runs on a fresh copy of u, so no case sees another's result variable. The raster
// calculator refuses commas and quotes in the result name but accepts type$. It also refuses an
// operand raster whose extent has no width. With the Or join, the same condition passes with no
// selector raster given.
TEST(RasterCalcRun, ChecksAndRefusals) {
    RasterData u = makeRaster(1, 1, 0, 1, 0, 1, {{"a", {"2"}}});
    RasterData flat = makeRaster(1, 1, 0, 0, 0, 1, {{"a", {"2"}}});
    RasterData s = makeRaster(1, 1, 0, 1, 0, 1, {{"k$", {"oak"}}});
    CalcJob sel = job(25, "b", "a", "");
    sel.condition.upper = ConditionBound::Less;
    sel.condition.t1 = "1";
    sel.condition.selector = "k$";
    CalcJob selAll = sel;
    selAll.condition.join = ConditionJoin::Or;
    struct Case {
        RasterCalcSets sets;
        CalcJob j;
        const char* want;
    };
    std::vector<Case> cases = {
        {{&u, nullptr, nullptr, nullptr}, job(25, "b", "a", ""), "check: 変数２の変数名が違います"},
        {{&u, &u, nullptr, nullptr}, job(3, "b", "a", "a"), "check: 変数３の変数名が違います"},
        {{&u, &u, nullptr, nullptr}, sel, "check: 変数４の変数名が違います"},
        {{&u, &u, nullptr, &s}, sel, "check: 文字列変数での条件判定は等号だけが可能です"},
        {{&u, &u, nullptr, nullptr}, selAll, ""},
        {{&u, &flat, nullptr, nullptr}, job(25, "b", "a", ""), "check: 変数２のラスタの空間範囲に幅か高さがありません"},
        {{&u, &u, nullptr, nullptr},
         job(25, "b,c", "a", ""),
         "check: 結果を保存する変数名が不正です（カンマ，引用符は使えません）：b,c"},
        {{&u, &u, nullptr, nullptr}, job(25, "type$", "a", ""), ""},
        {{&u, &u, nullptr, nullptr}, job(25, " \u3000", "a", ""), "check: 結果を保存する変数を指定してください"},
    };
    for (Case& c : cases) {
        RasterData copy = u;
        c.sets.u = &copy;
        EXPECT_EQ(runRaster(c.sets, c.j), c.want) << c.j.result;
    }
}

// The draws fill the result column by column from the south: (row 1, col 1), (row 2, col 1), then
// (row 1, col 2), (row 2, col 2). PlainTextSingle is expected to give the same text as each stored
// draw.
TEST(RasterCalcRun, RandomDrawsColumnByColumnFromTheSouth) {
    RasterData u = makeRaster(2, 2, 0, 2, 0, 2, {{"a", {"1", "2", "3", "4"}}});
    SeedRandom(42);
    EXPECT_EQ(runRaster({&u, nullptr, nullptr, nullptr}, job(27, "r", "", "")), "");
    SeedRandom(42);
    std::vector<std::string> draws;
    for (int i = 0; i < 4; ++i) draws.push_back(PlainTextSingle(Rnd()));
    // Column 1 rows 1, 2, then column 2 rows 1, 2.
    EXPECT_EQ(std::string(u.val(2, 1, 1)), draws[0]);
    EXPECT_EQ(std::string(u.val(2, 2, 1)), draws[1]);
    EXPECT_EQ(std::string(u.val(2, 1, 2)), draws[2]);
    EXPECT_EQ(std::string(u.val(2, 2, 2)), draws[3]);
}

// The text "oops" in v's second cell stops code 9. u keeps its single variable and its grid, even
// though the result a already exists there.
TEST(RasterCalcRun, StopLeavesTheResultRasterUnchanged) {
    RasterData u = makeRaster(2, 1, 0, 2, 0, 1, {{"a", {"1", "oops"}}});
    RasterData v = u;
    EXPECT_EQ(runRaster({&u, &v, nullptr, nullptr}, job(9, "a", "a", "")),
              "変数２（ｖ）に数値でない値があります：oops");
    EXPECT_EQ(grid(u, 1), (std::vector<std::string>{"1", "oops"}));
    EXPECT_EQ(u.valn(), 1);
}

// The passes work through bands of columns, but a stop is the first in
// column order (west first, then south first), and the progress of the pass
// ends at its column. Grids of three bands (64 + 64 + 22 columns).
TEST(RasterCalcRun, StopIsTheFirstInColumnOrderAcrossBands) {
    const int nx = 150, ny = 6;
    struct Case {
        std::vector<std::pair<int, int>> bad;  // (column, row) of texts that are not numbers
        std::pair<int, int> told;
    };
    const std::vector<Case> cases = {
        {{{100, 3}}, {100, 3}},         {{{70, 1}, {66, 6}}, {66, 6}}, {{{66, 5}, {66, 2}}, {66, 2}},
        {{{100, 1}, {10, 6}}, {10, 6}}, {{{65, 1}, {64, 4}}, {64, 4}}, {{{1, 1}, {150, 6}}, {1, 1}},
        {{{150, 6}}, {150, 6}},
    };
    auto values = [&](const Case& c) {
        // Cells are indexed (row - 1) * nx + (col - 1), the order makeRaster reads.
        std::vector<std::string> cells(static_cast<std::size_t>(nx * ny), "5");
        for (auto [col, row] : c.bad)
            cells[static_cast<std::size_t>((row - 1) * nx + (col - 1))] =
                "x" + std::to_string(col) + "_" + std::to_string(row);
        return cells;
    };
    for (const Case& c : cases) {
        const std::string bad = "x" + std::to_string(c.told.first) + "_" + std::to_string(c.told.second);
        const std::string pct = NumberText(Percent(c.told.first, nx)) + "%";
        RasterData good = makeRaster(nx, ny, 0, nx, 0, ny, {{"a", std::vector<std::string>(nx * ny, "5")}});
        RasterData odd = makeRaster(nx, ny, 0, nx, 0, ny, {{"a", values(c)}});
        std::vector<std::string> seen;
        Feedback p([&](const std::string& t) { seen.push_back(t); });

        // In the selection: the selector's value is not a number.
        RasterData u = good;
        CalcJob sel = job(3, "r", "a", "a");
        sel.condition.upper = ConditionBound::Less;
        sel.condition.t1 = "10";
        sel.condition.selector = "a";
        // odd is given as the selector raster, so the stop comes in the selection pass and names
        // box 4.
        EXPECT_EQ(runRaster({&u, &good, &good, &odd}, sel, p), "変数４（ｓ）に数値でない値があります：" + bad) << bad;
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), "条件判定中" + pct) << bad;
        EXPECT_EQ(u.valn(), 1);

        // In the calculation: an operand is not a number.
        seen.clear();
        EXPECT_EQ(runRaster({&u, &odd, &good, nullptr}, job(3, "r", "a", "a"), p),
                  "変数２（ｖ）に数値でない値があります：" + bad)
            << bad;
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), "計算中" + pct) << bad;
        EXPECT_EQ(u.valn(), 1);
        // After the stop u still has one variable, and its values equal good's: nothing was
        // written.
        EXPECT_EQ(grid(u, 1), grid(good, 1));
    }
}

// Progress is reported per column, so two columns give 50% and 100% for each pass. The storing
// word differs between an existing result (a) and a new one (z).
TEST(RasterCalcRun, ProgressPerColumnAndStoringWord) {
    RasterData u = makeRaster(2, 1, 0, 2, 0, 1, {{"a", {"1", "2"}}});
    RasterData v = u;
    std::vector<std::string> seen;
    Feedback p([&](const std::string& t) { seen.push_back(t); });
    EXPECT_EQ(runRaster({&u, &v, nullptr, nullptr}, job(25, "a", "a", ""), p), "");
    EXPECT_EQ(seen, (std::vector<std::string>{"条件判定中 50%", "条件判定中 100%", "計算中 50%", "計算中 100%",
                                              "既存変数代入 50%", "既存変数代入 100%"}));
    seen.clear();
    EXPECT_EQ(runRaster({&u, &v, nullptr, nullptr}, job(25, "z", "a", ""), p), "");
    EXPECT_EQ(seen.back(), "新変数代入 100%");
}

// Deleting a, a and b would leave no variable, so it is refused and all three stay. b listed twice
// fails on the second entry. Deleting a and b removes the later a (value 3), leaving the first a
// with "1".
TEST(DeleteRasterVariables, ListsAndRefusals) {
    RasterData u = makeRaster(1, 1, 0, 1, 0, 1, {{"a", {"1"}}, {"b", {"2"}}, {"a", {"3"}}});
    EXPECT_EQ(DeleteRasterVariables(u, {"a", "a", "b"}), "最低１個の変数が必要です");
    EXPECT_EQ(u.valn(), 3);
    EXPECT_EQ(DeleteRasterVariables(u, {"b", "b"}), "削除する変数「b」がありません");
    EXPECT_EQ(DeleteRasterVariables(u, {"a", "b"}), "");
    ASSERT_EQ(u.valn(), 1);
    EXPECT_EQ(u.valname(1), "a");
    EXPECT_EQ(std::string(u.val(1, 1, 1)), "1");
}

}  // namespace
}  // namespace tv
