/*
 * Tests for max regression. The first tests cover the sizing helpers and the zero-position line.
 * Next come whole runs of MaxRegRun, each fed a MaxRegInput, a log vector, a UniformSource and an
 * optional Feedback. These runs check the exact log of a run worked by hand, stopping through the
 * feedback, the candidate counts for each model size, how ties are broken, and refusing draws that
 * can never be accepted. Last come MaxRegCheck's checks in their order and MaxRegCases' case
 * selection on a small table. An empty returned string means success. Tests that seed the global
 * random source reset it with SeedRandom(0, false) at their end.
 */
#include "stats/max_regression.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "merge_fixtures.h"
#include "stats/max_reg_cases.h"
#include "tests/support/stopping_feedback.h"

namespace tv {
namespace {

using testdata::Make;
using testdata::Point;

TEST(MaxRegression, SizesFromTheBoxes) {
    // The group counts fit rounding halves to the even neighbour: 250 / 100 = 2.5 gives 2, 350 /
    // 100 = 3.5 gives 4, and 349 / 100 = 3.49 gives 3.
    EXPECT_EQ(MaxRegGroups(250, 100), 2);
    EXPECT_EQ(MaxRegGroups(350, 100), 4);
    EXPECT_EQ(MaxRegGroups(349, 100), 3);
    // The search draws are a tenth of the bootstrap count, truncated, with a floor of 50: 1045
    // gives 104, 650 gives 65, but 300 gives 50 rather than 30.
    EXPECT_EQ(MaxRegSearchDraws(1000), 100);
    EXPECT_EQ(MaxRegSearchDraws(300), 50);
    EXPECT_EQ(MaxRegSearchDraws(650), 65);
    EXPECT_EQ(MaxRegSearchDraws(1045), 104);
}

TEST(MaxRegression, ZeroPositionLine) {
    std::vector<double> r(1000, 0.5);
    // 1000 values made of 40 negatives, then two zeros at places 41 and 42, and 0.5 after them;
    // the expected 4.15 % is 41.5 of 1000, the middle of the zeros' places.
    for (int i = 0; i < 40; ++i) r[static_cast<std::size_t>(i)] = -0.1;
    r[40] = r[41] = 0;
    EXPECT_EQ(ZeroPositionLine(r), "  r=0の位置： 4.15 %");
    // A zero at the top end still yields 100 % with the all-negative note, and a zero at the
    // bottom yields 0 % with the all-positive note; an input of only zeros gives an empty line.
    EXPECT_EQ(ZeroPositionLine({-1, -.5, 0}), "  r=0の位置： 100 %（すべて負）");
    EXPECT_EQ(ZeroPositionLine({0, .5, 1}), "  r=0の位置： 0 %（すべて正）");
    EXPECT_EQ(ZeroPositionLine({0, 0}), "");
}

// Three cases with y equal to the case number and one variable a equal to ten times it, in groups
// of one, with a single bootstrap and models of one variable; several tests start from this input.
MaxRegInput ThreeCases() {
    MaxRegInput in;
    in.y = {1, 2, 3};
    in.x = {{10, 20, 30}};
    in.names = {"a"};
    in.dependent = "y";
    in.groupSize = 1;
    in.bootstrap = 1;
    in.largestModel = 1;
    in.comment = "c";
    return in;
}

// Every draw takes cases 1, 2, 3 (Int(3U) + 1 for U = .1, .5, .9): z = -1, 0,
// 1, groups of one case, r = 1 for the weight +1 and -1 for -1. The later of
// the equal candidates (+1) wins; slope 1, intercept 2; in the variables'
// units the coefficient is 1 / 10 and the intercept 0.
TEST(MaxRegression, HandWorkedRun) {
    std::vector<std::string> log, texts;
    UniformSource u({.1, .5, .9});
    // The feedback texts are collected so the progress messages of the search and reliability
    // stages can be counted.
    ASSERT_EQ(MaxRegRun(ThreeCases(), log, u, Feedback([&](const std::string& t) { texts.push_back(t); })), "");
    const std::vector<std::string> want = {"最大値回帰 ",
                                           " ",
                                           "コメント： c",
                                           "従属変数： y",
                                           "独立変数： a ",
                                           "全有効サンプル数： 3",
                                           "１グループのサンプル数： 1",
                                           "グループ数： 3",
                                           " ",
                                           " ",
                                           "モデルの変数  1個",
                                           "最大ｒ２(平均)： 1",
                                           "相関係数ｒ(平均)： 1",
                                           "選択された変数とそのウェイト",
                                           "    a  1",
                                           "相関係数ｒのブートストラップ",
                                           "      1%値： 1",
                                           "      5%値： 1",
                                           "     25%値： 1",
                                           "    中央値： 1",
                                           "     75%値： 1",
                                           "     95%値： 1",
                                           "     99%値： 1",
                                           "  r=0の位置： 0 %（すべて正）",
                                           "回帰モデル（ブートストラップの平均）",
                                           "  変数名，平均，標準偏差，最小～最大",
                                           "    y  2  1  1～ 3",
                                           "    a  20  10  10～ 30",
                                           "  独立変数名，係数",
                                           "    a  .1",
                                           "    定数項  0",
                                           "  予測誤差（予測値のまわりの標準偏差）  0",
                                           " ",
                                           " ",
                                           " ",
                                           " "};
    // The whole log is compared line for line, including the blank lines that pad the header and
    // close the report.
    EXPECT_EQ(log, want);
    // c = 1: 19 weight points (index 10 skipped).
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const std::string& t) { return t.find("ﾊﾟﾗﾒｰﾀ") != std::string::npos; }),
              19);
    // The first progress text names the model size, the set and the parameter index; the last one
    // reports the reliability stage finished at 100 %.
    EXPECT_EQ(texts.front(), " 1変数　ｾｯﾄ： 1　ﾊﾟﾗﾒｰﾀ： 1");
    EXPECT_EQ(texts.back(), "信頼性計算 100 %");

    // The minimum of each group of one is the same case.
    MaxRegInput in = ThreeCases();
    // With minimum set, only the header changes; log[12] is the mean r line, at the same index as
    // in the maximum run above.
    in.minimum = true;
    log.clear();
    ASSERT_EQ(MaxRegRun(in, log, u), "");
    EXPECT_EQ(log[0], "最小値回帰 ");
    EXPECT_EQ(log[12], "相関係数ｒ(平均)： 1");
}

// A stop asked during the search or the reliability stage (the window
// closed) ends the run there: no further candidate or bootstrap draw, and no
// result line after the point it reached.
TEST(MaxRegression, StopsInTheSearchAndInTheReliabilityStage) {
    // after is handed to StoppingFeedback; lastLineNot is a line the log must not end on once the
    // stop has taken effect.
    struct Case {
        const char* what;
        long long after;
        const char* lastLineNot;
    };
    // A stop at 5 falls inside the 19 candidate texts of the search, so the mean r² line must not
    // be reached; a stop at 40 lies past them, so the closing blank lines must not be written.
    const Case cases[] = {{"search", 5, "最大ｒ２(平均)： 1"}, {"reliability", 40, " "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MaxRegInput in = ThreeCases();
        // 2000 bootstrap draws make the reliability stage long enough for a stop at 40 to land
        // inside it.
        in.bootstrap = 2000;
        std::vector<std::string> log;
        testing::StoppingFeedback stop(c.after);
        UniformSource u({.1, .5, .9});
        EXPECT_EQ(MaxRegRun(in, log, u, stop.feedback()), "");
        EXPECT_TRUE(stop.told());
        // At most one feedback call may come after the stop has been asked.
        EXPECT_LE(stop.yieldsAfterStop(), 1);
        ASSERT_FALSE(log.empty());
        EXPECT_NE(log.back(), c.lastLineNot);
    }
}

TEST(MaxRegression, CandidatesOfEveryModelSize) {
    MaxRegInput in;
    for (int i = 0; i < 6; ++i) {
        // Six cases with three variables built from different modular patterns, so the variables
        // are not copies of each other; groups of 2 give three groups.
        in.y.push_back(i % 3 + i * 0.5);
        for (int k = 0; k < 3; ++k) {
            if (in.x.size() < 3) in.x.resize(3);
            in.x[static_cast<std::size_t>(k)].push_back((i * (k + 2)) % 7 + k);
        }
    }
    in.names = {"a", "b", "c"};
    in.dependent = "y";
    in.groupSize = 2;
    in.bootstrap = 1;
    in.largestModel = 2;
    // Seeding makes the default UniformSource reproducible; the counts below do not depend on the
    // values drawn.
    SeedRandom(8);
    UniformSource u;
    std::vector<std::string> log, texts;
    ASSERT_EQ(MaxRegRun(in, log, u, Feedback([&](const std::string& t) { texts.push_back(t); })), "");
    auto count = [&](const std::string& prefix) {
        return std::count_if(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(prefix, 0) == 0; });
    };
    // Three one-variable sets with 19 weight points each, and three pairs with 399 points each.
    EXPECT_EQ(count(" 1変数"), 3 * 19);
    EXPECT_EQ(count(" 2変数"), 3 * 399);
    // Colexicographic combinations: {a,b}, {a,c}, {b,c}.
    EXPECT_NE(std::find(texts.begin(), texts.end(), " 2変数　ｾｯﾄ： 3　ﾊﾟﾗﾒｰﾀ： 399"), texts.end());
    // One bootstrap block is written for each model size up to largestModel = 2.
    EXPECT_EQ(std::count(log.begin(), log.end(), "相関係数ｒのブートストラップ"), 2);
    SeedRandom(0, false);
}

TEST(MaxRegression, LaterEqualCombinationWins) {
    // b is a copy of a: with the same draws every candidate of {b} equals its
    // counterpart of {a}, and the later one is kept.
    MaxRegInput in = ThreeCases();
    // Six cases in groups of 2 give three groups; the draws cover all six cases.
    in.y = {1, 3, 2, 5, 4, 6};
    in.x = {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}};
    in.names = {"a", "b"};
    in.groupSize = 2;
    std::vector<std::string> log;
    UniformSource u({.0, .2, .4, .5, .7, .9});
    ASSERT_EQ(MaxRegRun(in, log, u), "");
    // log[14] is the first line of selected variables, so it names b.
    EXPECT_EQ(log[14].substr(0, 6), "    b ");
}

TEST(MaxRegression, DrawsThatCanNeverBeAcceptedStopTheRun) {
    MaxRegInput in = ThreeCases();
    // A constant variable leaves no acceptable draw: the run returns a message, and the log ends
    // at the model-size line.
    in.x = {{5, 5, 5}};
    std::vector<std::string> log;
    UniformSource u({.1, .5, .9});
    EXPECT_NE(MaxRegRun(in, log, u), "");
    EXPECT_EQ(log.back(), "モデルの変数  1個");
}

// y is missing as "null" on p8 and a on p4; s holds "NULL" on p2, which is treated as missing in
// the selection; w$ is a text variable.
VectorData Table() {
    return Make({"y", "a", "s", "w$"}, {Point("p1", {"1", "10", "1", "x"}), Point("p2", {"2", "20", "NULL", "x"}),
                                        Point("p3", {"3", "30", "3", "x"}), Point("p4", {"4", "null", "4", "x"}),
                                        Point("p5", {"5", "50", "5", "x"}), Point("p6", {"6", "60", "6", "x"}),
                                        Point("p7", {"7", "70", "7", "x"}), Point("p8", {"null", "80", "8", "x"})});
}

MaxRegSettings Basic() {
    MaxRegSettings s;
    s.dependent = "y";
    s.independents = {"a"};
    s.groupSize = "1";
    return s;
}

// Each case breaks one check of Basic while the earlier checks still pass, so the message shows
// where that check stands in the order. For example, the dependent q is unknown in the condition
// cases, yet the condition message comes first, and of r and t only r is reported.
TEST(MaxRegression, ChecksInOrder) {
    struct Case {
        std::function<void(MaxRegSettings&)> change;
        std::string message;
    };
    const Case cases[] = {
        {[](MaxRegSettings& s) {
             s.dependent = "";
             s.independents = {};
         },
         "従属変数が必要です"},
        {[](MaxRegSettings& s) { s.dependent = " "; }, "従属変数が必要です"},
        {[](MaxRegSettings& s) {
             s.independents = {};
             s.dependent = "q";
         },
         "独立変数が必要です"},
        {[](MaxRegSettings& s) {
             s.condition.upper = ConditionBound::Less;
             s.condition.selector = "q";
             s.dependent = "q";
         },
         "条件変数がリストにありません"},
        {[](MaxRegSettings& s) {
             s.condition.upper = ConditionBound::Less;
             s.condition.selector = "s";
             s.dependent = "q";
         },
         "上限値を指定してください"},
        {[](MaxRegSettings& s) {
             s.condition.lower = ConditionBound::Less;
             s.condition.selector = "s";
             s.dependent = "q";
             s.condition.t1 = "x";
         },
         "下限値を指定してください"},
        {[](MaxRegSettings& s) {
             s.dependent = "q";
             s.independents = {"r"};
         },
         "従属変数 q はファイルにありません"},
        {[](MaxRegSettings& s) {
             s.independents = {"a", "r", "t"};
             s.groupSize = "0";
         },
         "独立変数 r はファイルにありません"},
        {[](MaxRegSettings& s) { s.groupSize = "0.4"; }, "ｸﾞﾙｰﾌﾟのｻﾝﾌﾟﾙ数は１以上の半角の数です"},
        {[](MaxRegSettings& s) { s.bootstrap = "0"; }, "ﾌﾞｰﾄｽﾄﾗｯﾌﾟ回数は１以上の半角の数です"},
        {[](MaxRegSettings& s) { s.bootstrap = "１０００"; }, "ﾌﾞｰﾄｽﾄﾗｯﾌﾟ回数は１以上の半角の数です"},
        {[](MaxRegSettings& s) {
             s.condition.upper = ConditionBound::Less;
             s.condition.selector = "s";
             s.condition.t1 = "x";
         },
         "上限値が半角の数値ではありません"},
    };
    for (const Case& c : cases) {
        MaxRegSettings s = Basic();
        c.change(s);
        MaxRegInput in;
        AttributeCondition cond{ConditionSettings{}};
        EXPECT_EQ(MaxRegCheck(Table(), s, in, cond), c.message);
    }
    MaxRegInput in;
    AttributeCondition cond{ConditionSettings{}};
    // An empty data set is refused before any setting is looked at.
    EXPECT_EQ(MaxRegCheck(VectorData{}, Basic(), in, cond), "ファイルを読み込んでおいてください");
    MaxRegSettings s = Basic();
    // largestModel 5 is cut to the two listed independents, counting the duplicate; 0 is raised to
    // 1.
    s.independents = {"a", "a"};
    s.largestModel = "5";
    ASSERT_EQ(MaxRegCheck(Table(), s, in, cond), "");
    EXPECT_EQ(in.largestModel, 2);
    s.largestModel = "0";
    ASSERT_EQ(MaxRegCheck(Table(), s, in, cond), "");
    EXPECT_EQ(in.largestModel, 1);
}

TEST(MaxRegression, CaseSelection) {
    struct Case {
        ConditionBound upper, lower;
        ConditionJoin join;
        std::string t1, t2;
        bool missingTrue;
        std::vector<double> y;
    };
    const Case cases[] = {
        // Everything selected; only the exact "null" is missing in y and a.
        {ConditionBound::All, ConditionBound::All, ConditionJoin::And, "", "", false, {1, 2, 3, 5, 6, 7}},
        // s < 6; "NULL" counts as missing and follows the box.
        {ConditionBound::Less, ConditionBound::All, ConditionJoin::And, "6", "", false, {1, 3, 5}},
        {ConditionBound::Less, ConditionBound::All, ConditionJoin::And, "6", "", true, {1, 2, 3, 5}},
        // OR with one side "全ケース" selects all.
        {ConditionBound::Equal, ConditionBound::All, ConditionJoin::Or, "3", "", false, {1, 2, 3, 5, 6, 7}},
        {ConditionBound::LessEqual, ConditionBound::LessEqual, ConditionJoin::And, "6", "3", false, {3, 5, 6}},
    };
    for (const Case& c : cases) {
        MaxRegSettings s = Basic();
        // The fields in order are upper bound, lower bound, join, whether missing counts as true,
        // the selector variable, the upper text and the lower text.
        s.condition = {c.upper, c.lower, c.join, c.missingTrue, "s", c.t1, c.t2};
        MaxRegInput in;
        AttributeCondition cond{ConditionSettings{}};
        VectorData d = Table();
        ASSERT_EQ(MaxRegCheck(d, s, in, cond), "");
        bool tooFew = false;
        // Fewer than five valid cases yield the message and set tooFew; five or more return an
        // empty string.
        std::string m = MaxRegCases(d, s, cond, in, tooFew);
        EXPECT_EQ(in.y, c.y);
        EXPECT_EQ(m.empty(), c.y.size() >= 5);
        EXPECT_EQ(tooFew, c.y.size() < 5);
        if (!m.empty()) {
            EXPECT_EQ(m, "有効なサンプル数が５個未満です");
        }
    }
    // Six valid cases in groups of 4: 1.5 groups, rounded to 2.
    MaxRegSettings s = Basic();
    // Six valid cases in groups of 4 give 1.5, rounded to 2, which is below the three groups
    // needed.
    s.groupSize = "4";
    MaxRegInput in;
    AttributeCondition cond{ConditionSettings{}};
    VectorData d = Table();
    ASSERT_EQ(MaxRegCheck(d, s, in, cond), "");
    bool tooFew = false;
    EXPECT_EQ(MaxRegCases(d, s, cond, in, tooFew),
              "グループ数が３個未満です．有効なサンプル数が少ないか，グループのサンプル数が大きいかどちらかです");
    EXPECT_TRUE(tooFew);
}

}  // namespace
}  // namespace tv
