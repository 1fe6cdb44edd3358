/*
 * Tests for EradPrepare, which checks the text settings in a fixed order, writes defaults back
 * into them and builds an EradPlan, and for EradRun, which turns that plan into report lines and
 * an extended attribute table. Habitat1 lays points along the x axis with attribute columns taken
 * figure by figure. Both pairs that data with a separate copy of it. Typical gives text settings
 * that pass every check, so each case changes only the box under test. The EradRunTest fixture
 * runs both steps in a temporary directory of its own, with a scripted uniform source.
 */
#include "population/erad_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

// Points on a line with attribute columns given figure by figure.
std::shared_ptr<VectorData> Habitat1(const std::vector<std::string>& names, const std::vector<double>& xs,
                                     const std::vector<std::vector<std::string>>& values) {
    // The counts in the size are set before any figure is added; each figure then gets its values
    // in 1-based columns, one empty part and one node at (x, 0).
    auto d = std::make_shared<VectorData>();
    VectorSize size;
    size.valn = static_cast<int>(names.size());
    size.objn = static_cast<int>(xs.size());
    size.maxline = 5;
    d->dimension(size);
    for (std::size_t j = 0; j < xs.size(); ++j) {
        const int k = d->addFigure("point", "p" + std::to_string(j + 1));
        for (std::size_t v = 0; v < names.size(); ++v) d->setVal(k, static_cast<int>(v) + 1, values[j][v]);
        d->addPart("");
        d->addNode(xs[j], 0);
    }
    d->setHeader(VectorData::StandardHeader(names, 5), static_cast<int>(names.size()));
    return d;
}

// The second member is built through the VectorData copy constructor, so the two members hold
// separate objects rather than one shared one.
Habitat Both(const std::shared_ptr<VectorData>& d) {
    Habitat h;
    h.first = d;
    h.second = std::make_shared<VectorData>(*d);
    return h;
}

// Every field is text, as typed into the boxes; EradPrepare turns them into numbers.
EradSettings Typical() {
    EradSettings s;
    s.a = "-1000";
    s.b = "500";
    s.cut = "5";
    s.generations = "3";
    s.repetitions = "2";
    s.keep = "4";
    s.initial = "init";
    return s;
}

// init twice (the last counts), e twice (the last counts), a text variable.
const Habitat kHabitat = Both(Habitat1({"init", "e", "init", "e", "kind$"}, {0, 1, 2, 3},
                                       {{"9", "9", "1", "-0.5", "x"},
                                        {"9", "9", "0", "0.5", "x"},
                                        {"9", "9", "-2", "2", "x"},
                                        {"9", "9", "0.1", "null", "x"}}));

TEST(EradPrepare, ExtinctionModes) {
    struct Case {
        const char* what;
        ExtinctionMode mode;
        std::string b, fixed, variable;
        bool ok;
        std::string message;
        std::vector<double> extinction;
    };
    // std::to_string keeps six decimals ("1.098612"), so the expected .25 is only met to about
    // 1e-6, the tolerance used below.
    const double ln3 = std::log(3.0);
    const Case cases[] = {
        {"none", ExtinctionMode::None, "500", "", "", true, "", {0, 0, 0, 0}},
        // 1 - exp(b) / (1 + exp(b)): .25 for b = ln 3, 0 where exp overflows.
        {"own patch", ExtinctionMode::OwnPatch, std::to_string(ln3), "", "", true, "", {.25, .25, .25, .25}},
        {"own patch, overflow", ExtinctionMode::OwnPatch, "1000", "", "", true, "", {0, 0, 0, 0}},
        {"fixed", ExtinctionMode::Fixed, "500", "0.3", "", true, "", {.3, .3, .3, .3}},
        {"fixed 1", ExtinctionMode::Fixed, "500", "1", "", true, "", {1, 1, 1, 1}},
        {"fixed above 1 refused", ExtinctionMode::Fixed, "500", "1.5", "", false, kFixedExtinctionRangeMessage, {}},
        {"fixed below 0 refused", ExtinctionMode::Fixed, "500", "-0.1", "", false, kFixedExtinctionRangeMessage, {}},
        {"fixed not a number",
         ExtinctionMode::Fixed,
         "500",
         "half",
         "",
         false,
         "「指定」が半角の数値ではありません",
         {}},
        {"variable not found",
         ExtinctionMode::Variable,
         "500",
         "",
         "E",
         false,
         "絶滅確率の変数名が正しくありません",
         {}},
        {"variable with a missing value",
         ExtinctionMode::Variable,
         "500",
         "",
         "e",
         false,
         "絶滅確率の変数 e の 4番目の図形 p4 の値が数値ではありません：null",
         {}},
        {"variable of text",
         ExtinctionMode::Variable,
         "500",
         "",
         "kind$",
         false,
         "絶滅確率の変数 kind$ の 1番目の図形 p1 の値が数値ではありません：x",
         {}},
    };
    // Each case starts again from Typical, so a refusal in one case cannot carry over into the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EradSettings s = Typical();
        s.b = c.b;
        s.extinction = c.mode;
        s.fixedExtinction = c.fixed;
        s.extinctionVariable = c.variable;
        EradPlan plan;
        const RunStatus r = EradPrepare(s, kHabitat, plan);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.message, c.message);
        // A refused case is not expected to fill the plan, so its extinction and occupancy are not
        // checked.
        if (!c.ok) continue;
        ASSERT_EQ(plan.extinction.size(), c.extinction.size());
        for (std::size_t i = 0; i < c.extinction.size(); ++i) EXPECT_NEAR(plan.extinction[i], c.extinction[i], 1e-6);
        // The last "init": 1, 0, -2, .1.
        EXPECT_EQ(plan.occupied, (std::vector<char>{1, 0, 0, 1}));
    }
}

// Only the later "e" column counts: -0.5, 0.5 and 2 become 0, 0.5 and 1, clamped to the range 0 to
// 1.
TEST(EradPrepare, VariableClampedAndTheLastOfTheName) {
    const Habitat h =
        Both(Habitat1({"e", "init", "e"}, {0, 1, 2}, {{"1", "1", "-0.5"}, {"1", "1", "0.5"}, {"1", "1", "2"}}));
    EradSettings s = Typical();
    s.extinction = ExtinctionMode::Variable;
    s.extinctionVariable = "e";
    EradPlan plan;
    ASSERT_TRUE(EradPrepare(s, h, plan).ok);
    EXPECT_EQ(plan.extinction, (std::vector<double>{0, 0.5, 1}));
}

// The checks run in a fixed order and stop at the first refusal. The boxes show which defaults
// were already written: an empty keep becomes "3" before the empty initial is refused, but stays
// empty when a is refused first. With nothing refused, empty keep, repetitions and cut become "3",
// "3" and "0".
TEST(EradPrepare, BoxesInOrder) {
    struct Case {
        const char* what;
        EradSettings s;
        std::string message;
        bool ok;
        std::string keep, repetitions, cut;  // the boxes afterwards
    };
    // Builds the settings of one case from Typical, changed only by the given lambda.
    auto with = [](auto change) {
        EradSettings s = Typical();
        change(s);
        return s;
    };
    const Case cases[] = {
        {"empty a", with([](EradSettings& s) {
             s.a = "";
             s.keep = "";
         }),
         kEmptyParameterMessageA, false, "", "2", "5"},
        {"empty b", with([](EradSettings& s) { s.b = ""; }), kEmptyParameterMessageB, false, "4", "2", "5"},
        {"empty initial, K defaulted first", with([](EradSettings& s) {
             s.initial = "";
             s.keep = "";
             s.repetitions = "";
         }),
         kEmptyInitialMessage, false, "3", "", "5"},
        {"defaults", with([](EradSettings& s) {
             s.keep = "";
             s.repetitions = "";
             s.cut = "";
         }),
         "", true, "3", "3", "0"},
        {"a not a number", with([](EradSettings& s) { s.a = "1e999"; }), "「ａ」が半角の数値ではありません", false, "4",
         "2", "5"},
        {"b null", with([](EradSettings& s) { s.b = "null"; }), "「ｂ」が半角の数値ではありません", false, "4", "2",
         "5"},
        {"generations empty", with([](EradSettings& s) { s.generations = ""; }),
         "「何世代後を最適化するか」が半角の数値ではありません", false, "4", "2", "5"},
        {"repetitions below 1", with([](EradSettings& s) { s.repetitions = "0.5"; }),
         "シミュレーションの繰返は１回以上にしてください", false, "4", "0.5", "5"},
        {"K below 1", with([](EradSettings& s) { s.keep = "-3"; }), "最適eradication保存は１番目以上にしてください",
         false, "-3", "2", "5"},
        {"initial not found", with([](EradSettings& s) { s.initial = "Init"; }), "初期状態の変数名が正しくありません",
         false, "4", "2", "5"},
    };
    // s is a copy because EradPrepare writes its defaults into the settings it is given.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EradSettings s = c.s;
        EradPlan plan;
        const RunStatus r = EradPrepare(s, kHabitat, plan);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(s.keep, c.keep);
        EXPECT_EQ(s.repetitions, c.repetitions);
        EXPECT_EQ(s.cut, c.cut);
    }
    // Whole numbers round half to even.
    EradSettings s = Typical();
    // Rounding half to even: 2.5 gives 2, 3.5 gives 4, and 0.5000001 lies just above one half, so
    // it gives 1 and passes the K of at least 1.
    s.generations = "2.5";
    s.repetitions = "3.5";
    s.keep = "0.5000001";
    EradPlan plan;
    ASSERT_TRUE(EradPrepare(s, kHabitat, plan).ok);
    EXPECT_EQ(plan.generations, 2);
    EXPECT_EQ(plan.repetitions, 4);
    EXPECT_EQ(plan.keep, 1);
}

// Each test gets a directory named after the test, created in SetUp and removed with its contents
// in TearDown.
class EradRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("erad_run_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Only the pattern file path is set here; a failed prepare is recorded, and the run still goes
    // on with whatever plan was built.
    EradOutcome Run(const Habitat& h, EradSettings s) {
        s.patternFile = (dir_ / "erpattern.temp.csv").string();
        EradPlan plan;
        EXPECT_TRUE(EradPrepare(s, h, plan).ok);
        UniformSource uniform({0.5});
        return EradRun(s, plan, h, uniform, Feedback());
    }
    // Compares whole lines exactly, so spacing inside a report line matters.
    static bool Has(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::filesystem::path dir_;
};

// Every patch occupied: no class 0, each class a population.
TEST_F(EradRunTest, NoUnoccupiedPatch) {
    // Three occupied points 10 apart: every patch is occupied and each one is its own population.
    const Habitat h = Both(Habitat1({"init"}, {0, 10, 20}, {{"1"}, {"1"}, {"1"}}));
    const EradOutcome out = Run(h, Typical());
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_TRUE(Has(out.lines, "個体群グループ数： 3"));
    EXPECT_FALSE(Has(out.lines, "個体群番号： 0  小パッチ数： 0"));
    EXPECT_TRUE(Has(out.lines, "個体群番号： 1  小パッチ数： 1"));
    EXPECT_TRUE(Has(out.lines, "個体群番号： 3  小パッチ数： 1"));
    // 2^3 = 8 patterns, K = 4 slots.
    EXPECT_EQ(out.extended.valn(), 1 + 1 + 4);
    EXPECT_EQ(out.extended.valname(2), "結合距離:10");
}

// The occupied patches lie closer together than the grouping distance: the
// one group after the last merge is the population, and the column is named
// with the grouping distance.
TEST_F(EradRunTest, NoMergeReachesTheGroupingDistance) {
    // The gaps between occupied points are 0.4 and 4.6 (0 to 5, with 0.8 unoccupied), both below
    // the cut of 12.5, so the three occupied points end in one group.
    const Habitat h = Both(Habitat1({"init"}, {0, 0.4, 0.8, 5}, {{"1"}, {"1"}, {"0"}, {"1"}}));
    EradSettings s = Typical();
    s.cut = "12.5";
    const EradOutcome out = Run(h, s);
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_EQ(out.extended.valname(2), "結合距離:12.5");
    const std::string groups[] = {"1", "1", "0", "1"};
    // Column 2 holds the group of figure j: 1 for each occupied point and 0 for the unoccupied
    // third one.
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(out.extended.val(j, 2), groups[j - 1]) << j;
    EXPECT_TRUE(Has(out.lines, "個体群番号： 1  小パッチ数： 3"));
}

}  // namespace
}  // namespace tv
