/*
 * Checks the Monte Carlo chi-square run: the trial-count box, the order of refusals, the log built
 * from scripted uniform draws, a stop during the trials, the dropping of unusable rows and the way
 * weights act only through their shares. Each test builds point figures with a count "o", a weight
 * "w" and a text "o$", and feeds ChiSquareRun draws from a UniformSource.
 */
#include "stats/chi_square.h"

#include <gtest/gtest.h>

#include "core/numform.h"
#include "merge_fixtures.h"
#include "tests/support/stopping_feedback.h"

namespace tv {
namespace {

using testdata::Make;
using testdata::Point;

// Each row becomes point fi with o and w from the pair and "t" in o$, under the comment "patches"
// that the log repeats.
VectorData Counts(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::vector<testdata::Fig> figs;
    for (std::size_t i = 0; i < rows.size(); ++i)
        figs.push_back(Point("f" + std::to_string(i + 1), {rows[i].first, rows[i].second, "t"}));
    return Make({"o", "w", "o$"}, figs, "patches");
}

// An empty expected name means equal probabilities, as the log line "無指定（確率は均一）" shows.
ChiSquareSettings ChiSettings(std::string expected = "w", int trials = 1000) {
    ChiSquareSettings s;
    s.observed = "o";
    s.expected = std::move(expected);
    s.trials = trials;
    s.fileName = "vector.csv";
    return s;
}

TEST(ChiSquare, TrialBox) {
    struct Case {
        std::string text;
        int trials;
        bool raised;
        std::string message;
    };
    // 500 is raised to 1000 and flagged; halves go to the even neighbour (1000.5 to 1000, 1001.5
    // to 1002); 3E+9 is refused as too large.
    const Case cases[] = {
        {"10000", 10000, false, ""},
        {"500", 1000, true, ""},
        {"1050", 1050, false, ""},
        {"1000.5", 1000, false, ""},
        {"1001.5", 1002, false, ""},
        {"abc", 0, false, "試行数は半角の数値で指定してください"},
        {"", 0, false, "試行数は半角の数値で指定してください"},
        {"3E+9", 0, false, "試行数が大きすぎます"},
    };
    for (const Case& c : cases) {
        int n = 0;
        bool raised = false;
        EXPECT_EQ(ChiSquareTrials(c.text, n, raised), c.message) << c.text;
        if (c.message.empty()) {
            EXPECT_EQ(n, c.trials) << c.text;
            EXPECT_EQ(raised, c.raised) << c.text;
        }
    }
}

TEST(ChiSquare, RefusalsInOrder) {
    struct Case {
        std::string observed, expected;
        std::vector<std::pair<std::string, std::string>> rows;
        std::string message;
    };
    const std::vector<std::pair<std::string, std::string>> ok = {{"1", "1"}, {"2", "1"}};
    // Each case passes every earlier check and fails exactly one, so the list fixes the order of
    // the checks: names and types first, then category count, total, non-numeric values and
    // extreme weights.
    const Case cases[] = {
        {"o$", "w$", ok, "観察度数は数値です"},
        {"x", "w$", ok, "観察度数の変数名が正しくありません"},
        {"o", "o$", ok, "期待度数は数値です"},
        {"o", "x", ok, "期待度数の変数名が正しくありません"},
        {"o", "w", {{"1", "1"}, {"-1", "1"}, {"3", "0"}}, "カテゴリ数不足で計算できません"},
        {"o", "w", {{"0", "1"}, {"0", "1"}}, "出現数の合計が０なので計算できません"},
        {"o", "w", {{"0.2", "1"}, {"0.2", "1"}}, "出現数の合計が０なので計算できません"},
        {"o", "w", {{"2000000000", "1"}, {"2000000000", "1"}}, "出現数の合計が大きすぎて計算できません"},
        {"o", "w", {{"null", "1"}, {"1", "1"}}, "観察度数に数値でない値があります：null"},
        {"o", "w", {{"1", "a"}, {"1", "1"}}, "期待度数に数値でない値があります：a"},
        // A weight whose expected count leaves the doubles beside the others,
        // or whose deviation does.
        {"o",
         "w",
         {{"5", "1e-320"}, {"7", "1e308"}, {"3", "1e308"}},
         "期待度数 w の値 1e-320 は他の値に比べて小さすぎて計算できません"},
        {"o",
         "w",
         {{"5", "1e-200"}, {"7", "1"}, {"3", "1"}},
         "期待度数 w の値 1e-200 は他の値に比べて小さすぎて計算できません"},
    };
    for (const Case& c : cases) {
        VectorData d = Counts(c.rows);
        ChiSquareSettings s = ChiSettings(c.expected);
        s.observed = c.observed;
        std::vector<std::string> log;
        UniformSource u({0.5});
        EXPECT_EQ(ChiSquareRun(d, s, log, u), c.message);
        // A refused run must leave the log untouched.
        EXPECT_TRUE(log.empty());
    }
}

// Six individuals over two equal categories (E = 3, 3), four trials repeated:
// (3, 3) with draws at exactly .5 counting for the first category, (4, 2),
// (6, 0) and (5, 1). Of 1050 trials the statistic 2 comes 262 times, 8/9 262
// times, 2/9 and 0 263 times each.
TEST(ChiSquare, ScriptedTrialsAndPercentagePoints) {
    // Twenty-four draws are six individuals in each of four trials, cycled for all 1050 trials.
    // The statistic values in the comment above fit the sum of ((O - E) / E)², so (6, 0) gives 1 +
    // 1 = 2.
    std::vector<double> draws = {.5, .5, .5, .9, .9, .9, .1, .2, .3, .4, .6, .7,
                                 .1, .1, .1, .1, .1, .1, .1, .1, .1, .1, .1, .99};
    VectorData d = Counts({{"2", "7"}, {"4", "7"}});
    // The run appends: the earlier line must stay first.
    std::vector<std::string> log = {"earlier"};
    UniformSource u(draws);
    ASSERT_EQ(ChiSquareRun(d, ChiSettings("", 1050), log, u), "");
    const std::vector<std::string> want = {"earlier",
                                           "χ２乗検定（モンテカルロ法）",
                                           " ",
                                           "ファイル名： vector.csv",
                                           "コメント：　patches",
                                           "図形数：  2",
                                           "有効カテゴリ数：  2",
                                           "出現数変数名： o",
                                           "期待度数変数名： 無指定（確率は均一）",
                                           " ",
                                           "χ２乗値 ",
                                           "実測： " + NumberText(2.0 / 9),
                                           "99%点：  2",
                                           "95%点：  2",
                                           "75%点：  2",
                                           "50%点： " + NumberText(2.0 / 9),
                                           " ",
                                           " ",
                                           " ",
                                           " "};
    EXPECT_EQ(log, want);
}

// A stop asked during the trials (the window closed) ends them at once with
// nothing logged.
TEST(ChiSquare, StopsWithinATrialAndLogsNothing) {
    VectorData d = Counts({{"2", "7"}, {"4", "7"}});
    std::vector<std::string> log = {"earlier"};
    // With 100000 trials the stop comes well before the end, and at most one yield may follow it.
    testing::StoppingFeedback stop(30);
    UniformSource u({.5});
    EXPECT_EQ(ChiSquareRun(d, ChiSettings("", 100000), log, u, stop.feedback()), "");
    EXPECT_EQ(log, std::vector<std::string>{"earlier"});
    EXPECT_TRUE(stop.told());
    EXPECT_LE(stop.yieldsAfterStop(), 1);
}

TEST(ChiSquare, FilterTotalAndShares) {
    // Dropped: count -1, weights 0 and -2; ".5" is a weight.
    VectorData d = Counts({{"2.5", "1"}, {"-1", "1"}, {"2.5", ".5"}, {"3", "0"}, {"1", "-2"}, {"3", "1.5"}});
    std::vector<std::string> log;
    UniformSource u({.1});
    ASSERT_EQ(ChiSquareRun(d, ChiSettings(), log, u), "");
    // log[5] is the valid-category line, after the title, blank, file, comment and figure-count
    // lines.
    EXPECT_EQ(log[5], "有効カテゴリ数：  3");
    // n = 2, 4, 7 rounded as it goes; shares 1/3, 1/6, 1/2; X_obs from the
    // counts as read.
    std::vector<double> E = {7 * (1 / 3.0), 7 * (.5 / 3.0), 7 * (1.5 / 3.0)};
    EXPECT_EQ(log[10], "実測： " + NumberText(RelativeDeviationSum({2.5, 2.5, 3}, E)));
    // Every draw .1 lands in the first category: S = (7, 0, 0).
    EXPECT_EQ(log[11], "99%点： " + NumberText(RelativeDeviationSum({7, 0, 0}, E)));
}

TEST(ChiSquare, WeightsActThroughTheirShares) {
    std::vector<double> draws = {.05, .3, .6, .2, .9, .26, .24, .7};
    std::vector<std::string> a, b;
    UniformSource ua(draws), ub(draws);
    // d2's weights times 10 give d1's, so the shares (1/4, 3/4) and the logs agree.
    VectorData d1 = Counts({{"2", "10"}, {"6", "30"}});
    VectorData d2 = Counts({{"2", "1"}, {"6", "3"}});
    ASSERT_EQ(ChiSquareRun(d1, ChiSettings(), a, ua), "");
    ASSERT_EQ(ChiSquareRun(d2, ChiSettings(), b, ub), "");
    EXPECT_EQ(a, b);
    // Expected counts 8 × 1/4 = 2 and 8 × 3/4 = 6 equal the observed (2, 6), so the statistic is
    // 0.
    EXPECT_EQ(a[10], "実測：  0");
    // Weights whose sum overflows the double range act through their shares
    // as well: no line of the log is "Inf" or "NaN".
    std::vector<std::string> c;
    UniformSource uc(draws);
    // 5E+307 and 1.5E+308 keep the ratio 1 : 3 while their sum passes the double range.
    VectorData d3 = Counts({{"2", "5E+307"}, {"6", "1.5E+308"}});
    ASSERT_EQ(ChiSquareRun(d3, ChiSettings(), c, uc), "");
    EXPECT_EQ(c, a);
}

TEST(ChiSquare, TinyWeightWithoutObservationsStaysFinite) {
    // A share of 1e-200 with nothing observed there: its expected count is
    // tiny but a double, the statistic finite.
    VectorData d = Counts({{"0", "1e-200"}, {"7", "1"}, {"3", "1"}});
    std::vector<std::string> log;
    UniformSource u({.1, .7});
    ASSERT_EQ(ChiSquareRun(d, ChiSettings(), log, u), "");
    // Every log line is checked, including the percentage points from the trials.
    for (const std::string& line : log) {
        EXPECT_EQ(line.find("Inf"), std::string::npos) << line;
        EXPECT_EQ(line.find("NaN"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace tv
