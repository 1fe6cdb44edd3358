/*
 * Tests of the spread simulation. SpreadPrepare checks the settings against the habitat inputs,
 * may rewrite the settings boxes, and fills a SpreadPlan. SpreadRun then takes that plan, the same
 * settings and inputs, and a UniformSource of draws, and returns a SpreadOutcome holding the log's
 * count table and the habitat data with new columns, or an estimation file instead.
 * SpreadLogHeader reads the prepared settings and plan. ReadParameterSets and HabitatDistances are
 * tested on their own, using files written in the fixture's directory.
 */
#include "population/spread_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "tests/attributes/merge_fixtures.h"
#include "tests/core/file_fixture.h"

namespace tv {
namespace {

using testdata::Fig;
using testdata::Make;
using testdata::Point;
using Lines = std::vector<std::string>;

// Five points 0.4 apart along the x axis. With a = -10000 and c = 5000 the
// logistic q1 is 1 for a neighbour (0.4) and 0 from 0.8 on, so the spread
// takes exactly one patch a step, whatever the draws.
VectorData Chain(const std::vector<std::string>& init = {"1", "0", "0", "0", "0"}) {
    // Point j sits at x = 0.4 * j on the x axis. Only p3 (j == 2) gets the external value 0.25.
    // env is 1 and e is 0.5 everywhere, and kind$ holds the text t, which the initial-state check
    // refuses. init must have at least five entries.
    std::vector<Fig> figs;
    for (int j = 0; j < 5; ++j)
        figs.push_back(Point("p" + std::to_string(j + 1),
                             {init[static_cast<std::size_t>(j)], j == 2 ? "0.25" : "0", "1", "0.5", "t"}, 0.4 * j, 0));
    // The names list gives the attribute columns in the order the values are passed. "chain"
    // becomes the data's comment, which the extended data keeps.
    return Make({"init", "ext", "env", "e", "kind$"}, figs, "chain");
}

// Both habitat sets are separate copies of the same data. The distance matrix is not set here, so
// a test that asks for a distance file must supply one.
SpreadInputs Inputs(const VectorData& d) {
    SpreadInputs in;
    in.habitat.first = std::make_shared<VectorData>(d);
    in.habitat.second = std::make_shared<VectorData>(d);
    return in;
}

// Every value is text, as the settings boxes hold it. With b = 0 and d = 0 the medium term adds
// nothing. Three steps, interval 1 and two trials give the log three step rows and two trial
// columns.
SpreadSettings Chainwise() {
    SpreadSettings s;
    s.a = "-10000";
    s.b = "0";
    s.c = "5000";
    s.d = "0";
    s.steps = "3";
    s.interval = "1";
    s.trials = "2";
    s.initial = "init";
    s.habitatName = "vector.csv";
    return s;
}

class SpreadRunTest : public testing::FileTest {
protected:
    // Prepares and runs; the outcome of the run.
    SpreadOutcome Run(SpreadSettings s, const SpreadInputs& in, std::vector<double> draws = {0.5}) {
        // SpreadPrepare must fill the plan before SpreadRun uses it. A failed prepare is reported
        // as a test failure, but the run still goes ahead with whatever the plan holds.
        SpreadPlan plan;
        RunStatus r = SpreadPrepare(s, in, plan);
        EXPECT_TRUE(r.ok) << r.message;
        UniformSource u(std::move(draws));
        return SpreadRun(s, plan, in, u, Feedback());
    }
    // Attribute indices start at 1, and the last column with the name wins. A missing column
    // yields "?" for every figure, so the failure shows in the comparison instead of an
    // out-of-range read.
    static Lines Column(const VectorData& d, const std::string& name) {
        Lines v;
        int k = 0;
        for (int i = 1; i <= d.valn(); ++i)
            if (d.valname(i) == name) k = i;
        for (int j = 1; j <= d.objn(); ++j) v.emplace_back(k ? d.val(j, k) : "?");
        return v;
    }
    // valnames holds more than valn names (type$ follows at valn + 1, as checked below), so the
    // end is taken from valn and not from the vector's end. With the chain's five attributes, from
    // = 5 leaves only the columns the run appended.
    static Lines Added(const VectorData& d, int from) {
        return Lines(d.valnames().begin() + from, d.valnames().begin() + d.valn());
    }
};

// The checks stop in the order of the run, each with its message before
// anything is shown; the silent ends have no message.
TEST_F(SpreadRunTest, ChecksInOrder) {
    // Five rows to match the chain's five figures, for the case where the distance matrix is read.
    SquareTable matrix(5, 1);
    struct Case {
        const char* what;
        std::function<void(SpreadSettings&, SpreadInputs&)> change;
        std::string message;  // "" and stopped: a silent end; "ok": passes
    };
    // Each case changes one thing from a passing base, and the cases follow the order of the
    // checks. "external before suitability" sets two bad names to show which one is checked first.
    // The round-half-to-even rule seen below explains some messages: steps 0.5 becomes 0 and fails
    // "1以上", and interval 3.5 becomes 4, which exceeds the 3 steps. "nothing read" first fails at
    // the initial-state lookup, after every parameter check has passed.
    const Case cases[] = {
        {"passes", [](SpreadSettings&, SpreadInputs&) {}, "ok"},
        {"empty parameter", [](SpreadSettings& s, SpreadInputs&) { s.d = ""; },
         "移住カーネルのパラメータ「d」を入れてください"},
        {"parameter no number", [](SpreadSettings& s, SpreadInputs&) { s.c = "5e"; },
         "「c」が半角の数値ではありません"},
        {"empty initial state", [](SpreadSettings& s, SpreadInputs&) { s.initial = ""; }, kEmptySpreadInitialMessage},
        {"steps no number", [](SpreadSettings& s, SpreadInputs&) { s.steps = "ten"; },
         "「計算するステップ数」が半角の数値ではありません"},
        {"interval no number", [](SpreadSettings& s, SpreadInputs&) { s.interval = "null"; },
         "「記録間隔」が半角の数値ではありません"},
        {"trials no number", [](SpreadSettings& s, SpreadInputs&) { s.trials = "1,5"; },
         "「予測の試行回数」が半角の数値ではありません"},
        {"no steps", [](SpreadSettings& s, SpreadInputs&) { s.steps = "0.5"; },
         "「計算するステップ数」は１以上にしてください"},
        {"interval 0", [](SpreadSettings& s, SpreadInputs&) { s.interval = "0"; },
         "「記録間隔」は１以上で，計算するステップ数以下にしてください"},
        {"interval above the steps", [](SpreadSettings& s, SpreadInputs&) { s.interval = "4"; },
         "「記録間隔」は１以上で，計算するステップ数以下にしてください"},
        {"interval rounds to the steps", [](SpreadSettings& s, SpreadInputs&) { s.interval = "3.5"; },
         "「記録間隔」は１以上で，計算するステップ数以下にしてください"},
        {"no trials", [](SpreadSettings& s, SpreadInputs&) { s.trials = "-1"; },
         "「予測の試行回数」は１以上にしてください"},
        {"unknown external", [](SpreadSettings& s, SpreadInputs&) { s.external = "x"; },
         "固定変数の変数名が正しくありません"},
        {"unknown suitability", [](SpreadSettings& s, SpreadInputs&) { s.suitability = "x"; },
         "環境適合度の変数名が正しくありません"},
        {"external before suitability",
         [](SpreadSettings& s, SpreadInputs&) {
             s.suitability = "x";
             s.external = "y";
         },
         "固定変数の変数名が正しくありません"},
        {"unknown initial state", [](SpreadSettings& s, SpreadInputs&) { s.initial = "Init"; },
         "初期状態の変数名が正しくありません"},
        {"text initial state", [](SpreadSettings& s, SpreadInputs&) { s.initial = "kind$"; },
         "初期状態の変数 kind$ の値が数値ではありません（ 1番目の図形 p1：t）"},
        {"null suitability",
         [](SpreadSettings& s, SpreadInputs& in) {
             // setVal(4, 3, …) sets figure 4, attribute 3 (env). The message names the 4th figure,
             // p4, and the offending text "null".
             VectorData d = Chain();
             d.setVal(4, 3, "null");
             in = Inputs(d);
             s.suitability = "env";
         },
         "環境適合度の変数 env の値が数値ではありません（ 4番目の図形 p4：null）"},
        {"fixed extinction no number",
         [](SpreadSettings& s, SpreadInputs&) {
             // An empty fixed value fails the number check before any range check.
             s.extinction = ExtinctionMode::Fixed;
             s.fixedExtinction = "";
         },
         "「指定」が半角の数値ではありません"},
        {"fixed extinction above 1",
         [](SpreadSettings& s, SpreadInputs&) {
             // 1.01 fails the range check while exactly 1 passes in the next case, so the upper
             // bound 1 is inclusive.
             s.extinction = ExtinctionMode::Fixed;
             s.fixedExtinction = "1.01";
         },
         kFixedExtinctionRangeMessage},
        {"fixed extinction 1",
         [](SpreadSettings& s, SpreadInputs&) {
             s.extinction = ExtinctionMode::Fixed;
             s.fixedExtinction = "1";
         },
         "ok"},
        {"unknown extinction variable",
         [](SpreadSettings& s, SpreadInputs&) {
             // In variable mode an empty name fails the name lookup.
             s.extinction = ExtinctionMode::Variable;
             s.extinctionVariable = "";
         },
         "絶滅確率の変数名が正しくありません"},
        {"distance matrix not read", [](SpreadSettings& s, SpreadInputs&) { s.distanceFile = true; },
         "距離行列のファイルが読み込まれていません．ファイル名を入れて読込をやり直してください"},
        {"distance matrix read",
         [&](SpreadSettings& s, SpreadInputs& in) {
             s.distanceFile = true;
             // Once the matrix is present, the distance-file setting passes.
             in.distance = std::make_shared<SquareTable>(matrix);
         },
         "ok"},
        {"medium named, b = 0", [](SpreadSettings& s, SpreadInputs&) { s.mediumName = "m.csv"; }, "ok"},
        {"medium named, not read",
         [](SpreadSettings& s, SpreadInputs&) {
             // A named but unread medium file passes while b is 0 (the case above) and fails once
             // b is 1, so the medium check depends on b.
             s.mediumName = "m.csv";
             s.b = "1";
         },
         "媒体輸送量の行列のファイルが読み込まれていません．ファイル名を入れて読込をやり直してください"},
        {"nothing read", [](SpreadSettings&, SpreadInputs& in) { in = SpreadInputs(); },
         "初期状態の変数名が正しくありません"},
    };
    // Fresh settings and inputs for every case, so one case's change never leaks into the next.
    for (const Case& c : cases) {
        SpreadSettings s = Chainwise();
        SpreadInputs in = Inputs(Chain());
        c.change(s, in);
        SpreadPlan plan;
        RunStatus r = SpreadPrepare(s, in, plan);
        if (c.message == "ok") {
            EXPECT_TRUE(r.ok) << c.what << ": " << r.message;
        } else {
            EXPECT_FALSE(r.ok) << c.what;
            EXPECT_EQ(r.message, c.message) << c.what;
        }
    }
}

// Empty boxes take their defaults as far as the checks get; the estimation
// mode sets its seven boxes to "1" first.
TEST_F(SpreadRunTest, BoxesTheChecksFill) {
    // SpreadPrepare writes defaults back into the boxes as it goes, so the boxes show how far it
    // got. Case 1 fills steps, interval and trials with 10, 1 and 10. Case 2 stops at the empty
    // initial state after steps is filled, so interval and trials fill later. Case 3 stops at the
    // empty b before any default. Case 4, in estimation mode, overwrites even "x" and "7" with
    // "1".
    struct Case {
        bool estimation;
        std::string initial;
        Lines boxes;  // a, b, c, d, steps, interval, trials before
        Lines want;
    };
    const Case cases[] = {
        {false, "init", {"1", "0", "2", "0", "", "", ""}, {"1", "0", "2", "0", "10", "1", "10"}},
        // Stopped at the initial state: the trial and interval boxes stay empty.
        {false, "", {"1", "0", "2", "0", "", "", ""}, {"1", "0", "2", "0", "10", "", ""}},
        // Stopped at an empty parameter: nothing filled.
        {false, "init", {"1", "", "2", "0", "", "", ""}, {"1", "", "2", "0", "", "", ""}},
        {true, "init", {"", "x", "", "", "", "7", ""}, {"1", "1", "1", "1", "1", "1", "1"}},
    };
    for (const Case& c : cases) {
        SpreadSettings s = Chainwise();
        s.estimation = c.estimation;
        s.initial = c.initial;
        // Pointers let one array both set the boxes before SpreadPrepare and read them back after
        // it.
        std::string* boxes[] = {&s.a, &s.b, &s.c, &s.d, &s.steps, &s.interval, &s.trials};
        for (int i = 0; i < 7; ++i) *boxes[i] = c.boxes[static_cast<std::size_t>(i)];
        SpreadPlan plan;
        // The status is ignored here; only the rewritten boxes are compared.
        SpreadPrepare(s, Inputs(Chain()), plan);
        Lines got;
        for (std::string* b : boxes) got.push_back(*b);
        EXPECT_EQ(got, c.want);
    }
    // Halves round to the even integer: steps 2.5 gives 2, trials 3.5 gives 4 and interval 1.5
    // gives 2. records is steps / interval = 2 / 2 = 1.
    SpreadSettings s = Chainwise();
    s.steps = "2.5";
    s.trials = "3.5";
    s.interval = "1.5";
    SpreadPlan plan;
    ASSERT_TRUE(SpreadPrepare(s, Inputs(Chain()), plan).ok);
    EXPECT_EQ(plan.steps, 2);
    EXPECT_EQ(plan.trials, 4);
    EXPECT_EQ(plan.interval, 2);
    EXPECT_EQ(plan.records, 1);
}

// The spread along the chain: one patch a step; the count table of the log
// and the added columns in their order.
TEST_F(SpreadRunTest, ColumnsAndCounts) {
    // Because q1 is 0 or 1, both trials match: the count grows from the initial 1 by one patch a
    // step, giving 2, 3 and 4.
    SpreadSettings s = Chainwise();
    SpreadOutcome out = Run(s, Inputs(Chain()));
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_EQ(out.summary, (Lines{"生息地数", "ステップ, , 1回, 2回", " 1ステップ, , 2, 2", " 2ステップ, , 3, 3",
                                  " 3ステップ, , 4, 4"}));
    EXPECT_EQ(Added(out.extended, 5),
              (Lines{"初期分布", "ステップ1_全繰返の平均", "ステップ2_全繰返の平均", "ステップ3_全繰返の平均"}));
    EXPECT_EQ(Column(out.extended, "初期分布"), (Lines{"1", "0", "0", "0", "0"}));
    // After two steps p1 to p3 are present in both trials, so the mean is written as plain "1".
    EXPECT_EQ(Column(out.extended, "ステップ2_全繰返の平均"), (Lines{"1", "1", "1", "0", "0"}));
    // The attributes and figures of the habitat stay ahead of the new columns.
    EXPECT_EQ(testdata::Row(out.extended, 3), (Lines{"0", "0.25", "1", "0.5", "t", "0", "0", "1", "1"}));
    // type$ follows the last appended column, and the figure comment and node coordinates (p5 at
    // 0.4 * 4 = 1.6) come through unchanged.
    EXPECT_EQ(out.extended.valname(out.extended.valn() + 1), "type$");
    EXPECT_EQ(out.extended.comment, "chain");
    EXPECT_EQ(out.extended.nodex(5, 1, 1), 1.6);

    // Every trial kept: N = 2, S = 4, T = 2.
    s.keepTrials = true;
    // Columns are grouped by trial, then the means follow; only steps 2 and 4 are recorded.
    s.steps = "4";
    s.interval = "2";
    out = Run(s, Inputs(Chain()));
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_EQ(Added(out.extended, 5), (Lines{"初期分布", "ステップ2_繰返1", "ステップ4_繰返1", "ステップ2_繰返2",
                                             "ステップ4_繰返2", "ステップ2_全繰返の平均", "ステップ4_全繰返の平均"}));
    // Kept-trial values are written with a leading space, unlike the plain text of the mean
    // columns.
    EXPECT_EQ(Column(out.extended, "ステップ2_繰返2"), (Lines{" 1", " 1", " 1", " 0", " 0"}));
    EXPECT_EQ(Column(out.extended, "ステップ4_繰返1"), (Lines{" 1", " 1", " 1", " 1", " 1"}));

    // S = 5, T = 2: the fifth step counts in the log only.
    s.keepTrials = false;
    // Records come at steps 2 and 4 only. The summary still has two header lines plus five step
    // rows, which makes 7, and at step 5 all five patches are present.
    s.steps = "5";
    out = Run(s, Inputs(Chain()));
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_EQ(Added(out.extended, 5), (Lines{"初期分布", "ステップ2_全繰返の平均", "ステップ4_全繰返の平均"}));
    ASSERT_EQ(out.summary.size(), 7u);
    EXPECT_EQ(out.summary.back(), " 5ステップ, , 5, 5");
}

// Averages over trials in plain number text: patch 3 is invaded through its
// external value in one trial of two.
TEST_F(SpreadRunTest, AveragesOverTrials) {
    // a = 0 and c = 0 take the chain rule out of play, so only the external value matters. One
    // step uses five draws per trial.
    SpreadSettings s = Chainwise();
    s.a = "0";
    s.c = "0";
    s.external = "ext";
    s.steps = "1";
    // Trial 1 draws 0.2 for every patch, trial 2 draws 0.3.
    SpreadOutcome out = Run(s, Inputs(Chain()), {0.2, 0.2, 0.2, 0.2, 0.2, 0.3, 0.3, 0.3, 0.3, 0.3});
    ASSERT_TRUE(out.ok) << out.message;
    // p3 is present after the step in one trial of two, giving 0.5. The other patches keep their
    // initial states in both trials.
    EXPECT_EQ(Column(out.extended, "ステップ1_全繰返の平均"), (Lines{"1", "0", "0.5", "0", "0"}));
}

// Backward: state 1 is absence; "初期分布" still marks values above 0, and
// the presence recorded is state 0. Absence spreads from the last patch.
TEST_F(SpreadRunTest, Backward) {
    SpreadSettings s = Chainwise();
    s.backward = true;
    s.steps = "2";
    s.trials = "1";
    // Initial values 1, 2, 0.5, 1, 0 give the initial-distribution marks 1, 1, 1, 1, 0, because
    // any value above 0 counts.
    SpreadOutcome out = Run(s, Inputs(Chain({"1", "2", "0.5", "1", "0"})));
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_EQ(Column(out.extended, "初期分布"), (Lines{"1", "1", "1", "1", "0"}));
    // The recorded presence shrinks from the last patch by one a step, so the single trial's
    // counts are 3 and then 2.
    EXPECT_EQ(Column(out.extended, "ステップ1_全繰返の平均"), (Lines{"1", "1", "1", "0", "0"}));
    EXPECT_EQ(Column(out.extended, "ステップ2_全繰返の平均"), (Lines{"1", "1", "0", "0", "0"}));
    EXPECT_EQ(out.summary, (Lines{"生息地数", "ステップ, , 1回", " 1ステップ, , 3", " 2ステップ, , 2"}));
}

// The log's header for each form and extinction mode.
TEST_F(SpreadRunTest, LogHeader) {
    SpreadSettings s = Chainwise();
    s.external = "ext";
    s.mediumName = "m.csv";
    SpreadPlan plan;
    ASSERT_TRUE(SpreadPrepare(s, Inputs(Chain()), plan).ok);
    // With no suitability variable its line ends empty. The parameters print as they were typed,
    // padded, and the header ends with an empty line.
    EXPECT_EQ(SpreadLogHeader(s, plan), (Lines{"分布拡大シミュレーション",
                                               "総ハビタット数： 5",
                                               "ハビタットファイル：vector.csv",
                                               "距離：　直線距離",
                                               "媒体輸送量行列ファイル：m.csv",
                                               "初期分布変数名：init",
                                               "外部侵入変数名：ext",
                                               "環境適合度変数名：",
                                               "絶滅確率：　いったん侵入すると絶滅せず",
                                               "複数経路で少なくとも１つの経路で侵入すれば定着",
                                               "距離はロジスティックカーネル",
                                               "媒体流量はロジスティックカーネル",
                                               "　最近接生息域からの距離の係数：-10000   同定数項： 5000",
                                               "　既生息域からの媒体流入量の係数： 0   同定数項： 0",
                                               "　地点の環境適合確率の変数：",
                                               "　外部侵入確率（時間で変化しない）の変数：ext",
                                               "シミュレーション",
                                               "　ステップ数：3",
                                               "　記録間隔：1ステップ",
                                               "　試行繰返数：2",
                                               ""}));

    // In the additive form, a, b, c and d print as separate terms (distance, medium, external,
    // constant). d "-.5" and the fixed value "0.10" are printed as typed, not reformatted.
    s = Chainwise();
    s.backward = true;
    s.additive = true;
    s.d = "-.5";
    s.distanceFile = true;
    s.distanceName = "d.csv";
    s.extinction = ExtinctionMode::Fixed;
    s.fixedExtinction = "0.10";
    SpreadInputs in = Inputs(Chain());
    // The distance-file setting needs a matrix, or SpreadPrepare fails.
    in.distance = std::make_shared<SquareTable>(5, 1.0);
    ASSERT_TRUE(SpreadPrepare(s, in, plan).ok);
    const Lines l = SpreadLogHeader(s, plan);
    EXPECT_EQ(l[0], "分布拡大の時間をさかのぼる逆シミュレーション");
    EXPECT_EQ(l[3], "距離は距離行列ファイル：d.csv");
    EXPECT_EQ(l[8], "絶滅確率は固定値：　0.10");
    EXPECT_EQ(Lines(l.begin() + 9, l.begin() + 14),
              (Lines{"足し算のロジスティックカーネル", "　最近接生息域からの距離の項：-10000",
                     "　既生息域からの媒体流入量の項： 0", "　外部侵入（時間で変化しない地点の属性）： 5000",
                     "　定数項：-.5"}));

    // The other two extinction modes. Turning off both logistic flags changes the two kernel lines
    // to the exponential form.
    struct Mode {
        ExtinctionMode mode;
        std::string line;
    };
    for (const Mode& m : {Mode{ExtinctionMode::OwnPatch, "絶滅確率：　自パッチ定着率"},
                          Mode{ExtinctionMode::Variable, "絶滅確率は図形の属性　変数名：　e"}}) {
        s = Chainwise();
        s.extinction = m.mode;
        s.extinctionVariable = "e";
        s.q1Logistic = false;
        s.q2Logistic = false;
        ASSERT_TRUE(SpreadPrepare(s, Inputs(Chain()), plan).ok);
        const Lines h = SpreadLogHeader(s, plan);
        EXPECT_EQ(h[8], m.line);
        EXPECT_EQ(h[10], "距離は指数カーネル");
        EXPECT_EQ(h[11], "媒体流量は指数カーネル");
    }
}

// The estimation-data file: one line per patch with its initial value as
// stored and the distance, medium and external terms in print form; the
// habitat's data set is not extended.
TEST_F(SpreadRunTest, EstimationData) {
    // Estimation mode writes est.csv in place of extending the data, so the extended data has no
    // figures and the summary is empty.
    SpreadSettings s = Chainwise();
    s.estimation = true;
    s.estimationFile = "est.csv";
    s.external = "ext";
    SpreadOutcome out = Run(s, Inputs(Chain()));
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_TRUE(out.estimationWritten);
    EXPECT_EQ(out.extended.objn(), 0);
    EXPECT_TRUE(out.summary.empty());
    // Lines are CRLF. The distance column is the shortest distance to a present patch: p1 is
    // present, so 0, .4, .8, 1.2, 1.6, printed without a leading zero. The medium total is 0, and
    // p3 alone shows its external value .25.
    EXPECT_EQ(ReadUtf8("est.csv"),
              testing::Crlf({"図形名$, init_前ステップ, 次ステップ在不在_回帰従属変数, "
                             "既侵入最短距離, 合計媒体量, ext",
                             "p1, 1, , 0 , 0 , 0 ", "p2, 0, , .4 , 0 , 0 ", "p3, 0, , .8 , 0 , .25 ",
                             "p4, 0, , 1.2 , 0 , 0 ", "p5, 0, , 1.6 , 0 , 0 "}));
    // No external variable: the last name of the header is empty; nobody
    // present: the distance term is 1e300.
    s.external = "";
    // With nobody present, no patch has a nearest present patch.
    out = Run(s, Inputs(Chain({"0", "0", "0", "0", "0"})));
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_EQ(ReadUtf8("est.csv"),
              testing::Crlf({"図形名$, init_前ステップ, 次ステップ在不在_回帰従属変数, "
                             "既侵入最短距離, 合計媒体量, ",
                             "p1, 0, , 1E+300 , 0 , 0 ", "p2, 0, , 1E+300 , 0 , 0 ", "p3, 0, , 1E+300 , 0 , 0 ",
                             "p4, 0, , 1E+300 , 0 , 0 ", "p5, 0, , 1E+300 , 0 , 0 "}));
}

// Parameter set files.
TEST_F(SpreadRunTest, ParameterSets) {
    struct Case {
        std::string text;
        std::vector<std::vector<double>> sets;
        std::string message;
    };
    // Values are read as a stream of four-value groups, so blank lines, trailing commas and a
    // group split over lines are accepted, and the header word ignores letter case. On every
    // failure the result holds no sets. A non-number is reported with its group number and value.
    const Case cases[] = {
        {"parameter,a,b,c,d\r\n1,2,3,4\r\n-1,0,.5,0\r\n", {{1, 2, 3, 4}, {-1, 0, .5, 0}}, ""},
        // Trailing commas, another letter case, blank lines, records across lines.
        {"PARAMETER,a,b,c,d,,\r\n\r\n1,2,\r\n3,4,,,\r\n\r\n", {{1, 2, 3, 4}}, ""},
        {"param,a,b,c,d\r\n1,2,3,4\r\n", {}, "パラメータのファイルp.csvの書式が正しくありません"},
        {"parameter,a,b,c,d\r\n", {}, "パラメータのファイルp.csvにパラメータの組がありません"},
        {"parameter,a,b,c,d\r\n1,2,3,4\r\n5,6\r\n",
         {},
         "パラメータのファイルp.csvの最後の組に４個の値がそろっていません"},
        {"parameter,a,b,c,d\r\n1,2,3,4\r\n5,x,7,8\r\n",
         {},
         "パラメータのファイルp.csvの 2組目に数値でない値があります：x"},
    };
    for (const Case& c : cases) {
        // Each case rewrites the file in Shift-JIS, as the reader expects.
        WriteSjis("p.csv", c.text);
        std::vector<SpreadParams> sets;
        RunStatus r = ReadParameterSets("p.csv", sets);
        EXPECT_EQ(r.message, c.message) << c.text;
        ASSERT_EQ(sets.size(), c.sets.size()) << c.text;
        for (std::size_t i = 0; i < sets.size(); ++i) {
            EXPECT_EQ(sets[i].a, c.sets[i][0]);
            EXPECT_EQ(sets[i].b, c.sets[i][1]);
            EXPECT_EQ(sets[i].c, c.sets[i][2]);
            EXPECT_EQ(sets[i].d, c.sets[i][3]);
        }
    }
    std::vector<SpreadParams> sets;
    EXPECT_EQ(ReadParameterSets("none.csv", sets).message, "ファイルを開けません：none.csv");
}

// Each trial draws one set with one number before its steps, and keeps it:
// of the three sets only the third spreads.
TEST_F(SpreadRunTest, TrialsDrawTheirSets) {
    WriteSjis("p.csv", testing::Crlf({"parameter,a,b,c,d", "0,0,0,0", "0,0,0,0", "-10000,0,5000,0"}));
    SpreadSettings s = Chainwise();
    s.parameterSets = true;
    s.parameterFile = "p.csv";
    s.trials = "3";
    SpreadPlan plan;
    // Before any trial draws, the plan holds the last set of the file.
    ASSERT_TRUE(SpreadPrepare(s, Inputs(Chain()), plan).ok);
    // The last set until a trial draws its own.
    EXPECT_EQ(plan.params.a, -10000);
    EXPECT_EQ(SpreadLogHeader(s, plan)[16], "　多数のパラメータセットをファイルから読み込む： p.csv");
    // 3 steps x 5 patches draws a trial, after its own draw of the set.
    std::vector<double> draws = {0.9};
    draws.insert(draws.end(), 15, 0.5);
    draws.push_back(0.1);
    draws.insert(draws.end(), 15, 0.5);
    draws.push_back(0.5);
    draws.insert(draws.end(), 15, 0.5);
    UniformSource u(draws);
    // The prepared plan is passed directly, so the run uses the sets read by SpreadPrepare.
    SpreadOutcome out = SpreadRun(s, plan, Inputs(Chain()), u, Feedback());
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_EQ(out.summary, (Lines{"生息地数", "ステップ, , 1回, 2回, 3回", " 1ステップ, , 2, 1, 1",
                                  " 2ステップ, , 3, 1, 1", " 3ステップ, , 4, 1, 1"}));
}

// The straight-line table: row k, column j is the distance between figure j
// of the first set and figure k of the second.
TEST_F(SpreadRunTest, StraightLineTable) {
    // a is at the origin, b at (3, 4), and c is a square from -1 to 1 around the origin.
    VectorData d = Make({"v"}, {Point("a", {"1"}, 0, 0), Point("b", {"1"}, 3, 4),
                                testdata::Polygon("c", {"1"}, {-1, -1, 1, -1, 1, 1, -1, 1})});
    SquareTable t;
    std::vector<std::string> shown;
    Feedback f([&](const std::string& text) { shown.push_back(text); });
    ASSERT_TRUE(HabitatDistances(d, d, TableRows::Second, t, f, "距離計算").ok);
    // a to b is 5 (a 3-4-5 triangle). a lies inside c, so that distance is 0. b to c is measured
    // to the nearest corner (1, 1): dx 2, dy 3, giving sqrt(13). The table is read with indices
    // from 1.
    const double want[3][3] = {{0, 5, 0}, {5, 0, std::sqrt(4.0 + 9.0)}, {0, std::sqrt(4.0 + 9.0), 0}};
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) EXPECT_DOUBLE_EQ(t(r, c), want[r - 1][c - 1]) << r << "," << c;
    // One progress text per row, with the percentage truncated: 1/3 shows 33 and 2/3 shows 66.
    EXPECT_EQ(shown, (Lines{"距離計算 33%", "距離計算 66%", "距離計算 100%"}));
}

}  // namespace
}  // namespace tv
