/*
 * Tests DivideGroup, which splits figures into groups along the first principal axis of their
 * variables. It standardises each variable, takes the leading eigenvector of the correlation
 * matrix from FirstPrincipalAxis, and scores each figure on that axis. It then cuts the score
 * range into K + 1 groups, returns each figure's group index and writes a text log. The helpers
 * build a DivisionGroup, build settings, and pick lines out of that log. The tests check the axis
 * against hand-worked cases and a power-iteration reference, and cover the tie rules for cuts and
 * repeated eigenvalues, inputs too small to split, agreement between criteria, the
 * likelihood-ratio table and the progress texts.
 */
#include "stats/division.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>

#include "core/numform.h"

namespace tv {
namespace {

// Every row of values is one variable and must be as long as the first row, which sets the figure
// count, so an empty values list cannot be passed. Names missing from vars fall back to "v" plus a
// 1-based index: three rows with vars {"a"} are named a, v2, v3.
DivisionGroup Group(std::vector<std::vector<double>> values, std::vector<std::string> vars = {}) {
    DivisionGroup g;
    g.values = std::move(values);
    for (std::size_t j = 0; j < g.values.size(); ++j)
        g.variables.push_back(j < vars.size() ? vars[j] : "v" + std::to_string(j + 1));
    // Figures are named f1, f2, … after the length of the first variable row.
    for (std::size_t i = 0; i < g.values[0].size(); ++i) g.figures.push_back("f" + std::to_string(i + 1));
    return g;
}

// details is switched off here, so tests that read the correlation matrix, eigenvector or scores
// must set it back to true themselves.
DivisionSettings DivSettings(int cuts, bool equal = true, DivisionCriterion c = DivisionCriterion::Likelihood,
                             DivisionWeighting w = DivisionWeighting::Unweighted) {
    DivisionSettings s;
    s.cuts = cuts;
    s.equalDeviation = equal;
    s.criterion = c;
    s.weighting = w;
    s.details = false;
    return s;
}

// rfind at position 0 only tests for a prefix. Each kept line gives one group's score range and
// count, so the number of kept lines is the number of groups produced.
std::vector<std::string> GroupLines(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    for (const auto& l : log)
        if (l.rfind("グループ", 0) == 0) out.push_back(l);
    return out;
}

// Returns an empty string when the heading is missing or is the last line, so an absent heading
// fails the comparison instead of reading past the end.
std::string LineAfter(const std::vector<std::string>& log, const std::string& head) {
    auto it = std::find(log.begin(), log.end(), head);
    return it == log.end() || it + 1 == log.end() ? std::string() : *(it + 1);
}

TEST(Division, OneVariableGivesItsStandardisedScores) {
    DivisionSettings s = DivSettings(1);
    s.details = true;
    std::vector<std::string> log;
    // The sample deviation divides by n − 1: (4 + 1 + 9) / 2 = 7.
    DivideGroup(Group({{1, 2, 6}}, {"a"}), s, log);
    EXPECT_EQ(log[0], "相関係数行列（順番は上記の変数リストとおなじ）");
    EXPECT_EQ(log[1], "  1");
    EXPECT_EQ(log[2], "寄与率　　： 100 %");
    EXPECT_EQ(LineAfter(log, "変数の固有ベクトル"), "a  1");
    // mean 3, sd sqrt(7): the scores from the largest.
    auto it = std::find(log.begin(), log.end(), "サンプルのスコア");
    ASSERT_NE(it, log.end());
    // The largest score belongs to f3: (6 − 3) / sqrt 7.
    EXPECT_EQ(*(it + 1), "f3 " + NumberText(3 / std::sqrt(7.0)));
    EXPECT_EQ(*(it + 2), "f2 " + NumberText(-1 / std::sqrt(7.0)));
    EXPECT_EQ(*(it + 3), "f1 " + NumberText(-2 / std::sqrt(7.0)));
}

// a = 1,1,2,2, b = 1,2,1,2, c = 1,3,1,3: R = ((1,0,0),(0,1,.75),(0,.75,1)).
// The first principal axis lies in b and c, not along a.
TEST(Division, AxisIsTheLargestEigenvectorNotTheStartingOne) {
    std::vector<std::string> log;
    DivisionSettings s = DivSettings(1);
    s.details = true;
    auto sub = DivideGroup(Group({{1, 1, 2, 2}, {1, 2, 1, 2}, {1, 3, 1, 3}}, {"a", "b", "c"}), s, log);
    // The explained share is the eigenvalue over the trace: 1.75 / 3 = 58.33 %.
    EXPECT_NE(std::find(log.begin(), log.end(), "寄与率　　： 58.3333333333333 %"), log.end());
    // The axis has no weight on a, so figures 2 and 4 (b = 2, c = 3) score high and fall above the
    // single cut.
    EXPECT_EQ(sub, (std::vector<int>{0, 1, 0, 1}));
    std::vector<double> R = {1, 0, 0, 0, 1, .75, 0, .75, 1};
    // R is passed row-major as a p × p array.
    PrincipalAxis pa = FirstPrincipalAxis(R, 3);
    EXPECT_NEAR(pa.eigenvalue, 1.75, 1e-12);
    EXPECT_NEAR(pa.axis[0], 0, 1e-12);
    EXPECT_NEAR(pa.axis[1], std::sqrt(.5), 1e-12);
    EXPECT_NEAR(pa.axis[2], std::sqrt(.5), 1e-12);
}

// Power iteration from (1, 0, ..., 0) as a reference where it converges.
std::vector<double> PowerAxis(const std::vector<double>& R, int p, bool& converged) {
    std::vector<double> v(static_cast<std::size_t>(p), 0.0);
    v[0] = 1;
    converged = false;
    for (int it = 0; it < 100000 && !converged; ++it) {
        std::vector<double> w(static_cast<std::size_t>(p), 0.0);
        for (int r = 0; r < p; ++r)
            for (int c = 0; c < p; ++c) w[r] += R[r * p + c] * v[c];
        int lead = 0;
        for (int r = 1; r < p; ++r)
            if (std::fabs(w[r]) > std::fabs(w[lead])) lead = r;
        double lambda = w[lead], change = 0;
        for (int r = 0; r < p; ++r) change += std::fabs(w[r] / lambda - v[r]);
        for (int r = 0; r < p; ++r) v[r] = w[r] / lambda;
        converged = change / p < 1e-13;
    }
    double len = 0;
    for (double x : v) len += x * x;
    for (double& x : v) x /= std::sqrt(len);
    return v;
}

// Each variable loads 0.3 (j + 1) on a shared normal factor, so the leading eigenvector is well
// defined and tilted towards the later variables.
TEST(Division, AxisAgreesWithConvergedPowerIteration) {
    std::mt19937 gen(5);
    std::normal_distribution<double> nd;
    for (int trial = 0; trial < 40; ++trial) {
        int p = 2 + trial % 5, n = 30;
        std::vector<std::vector<double>> x(p, std::vector<double>(n));
        for (int i = 0; i < n; ++i) {
            double common = nd(gen);
            for (int j = 0; j < p; ++j) x[j][i] = common * (j + 1) * 0.3 + nd(gen);
        }
        std::vector<double> R(p * p);
        for (int j = 0; j < p; ++j)
            for (int k = 0; k < p; ++k) {
                double c = 0;
                for (int i = 0; i < n; ++i) c += x[j][i] * x[k][i];
                // This gives a symmetric matrix with a unit diagonal. The cross-products are
                // shrunk by n and by 3, so it need not be an exact correlation matrix.
                R[j * p + k] = j == k ? 1 : c / n / 3;
            }
        bool converged = false;
        std::vector<double> ref = PowerAxis(R, p, converged);
        // Trials where the reference did not converge are skipped. The element-wise comparison
        // also requires FirstPrincipalAxis to give the same sign as the reference.
        if (!converged) continue;
        PrincipalAxis pa = FirstPrincipalAxis(R, p);
        for (int j = 0; j < p; ++j) EXPECT_NEAR(pa.axis[j], ref[j], 1e-6) << trial;
    }
}

TEST(Division, RepeatedEigenvalueTakesTheProjectionOfTheFirstUnitVector) {
    struct Case {
        std::vector<double> R;
        int p;
        std::vector<double> axis;
    };
    const double h = std::sqrt(.5);
    // Each case pairs a matrix whose top eigenvalue is repeated or has a sign choice with the
    // expected unit axis. The first, the 2 × 2 identity, keeps e1 itself.
    const Case cases[] = {
        {{1, 0, 0, 1}, 2, {1, 0}},
        // Eigenvalue 2 on span{(1,1,0)/sqrt2, (0,0,1)}: e1 projects on (1,1,0).
        {{1, 1, 0, 1, 1, 0, 0, 0, 2}, 3, {h, h, 0}},
        // Eigenspace {(0,1,0),(0,0,1)} has no part of e1: e2 is taken.
        {{.5, 0, 0, 0, 3, 0, 0, 0, 3}, 3, {0, 1, 0}},
        // A negative leading component is turned round.
        {{1, -.5, -.5, 1}, 2, {h, -h}},
    };
    // The tolerance is per component, so a flipped sign or a different vector within the
    // eigenspace would fail.
    for (const Case& c : cases) {
        PrincipalAxis pa = FirstPrincipalAxis(c.R, c.p);
        for (int j = 0; j < c.p; ++j) EXPECT_NEAR(pa.axis[j], c.axis[j], 1e-9) << j;
    }
}

// Three figures at positions 0, 37 and 100 (values 0, 37.5, 100), K = 1: cuts
// 1..37 and 38..100 each give one partition; the better one keeps its first cut.
TEST(Division, EqualPartitionsKeepTheFirstCut) {
    std::vector<std::string> log;
    auto sub = DivideGroup(Group({{0, 37.5, 100}}), DivSettings(1), log);
    EXPECT_EQ(sub, (std::vector<int>{0, 0, 1}));
    // One cut gives two groups, so exactly two group lines are expected.
    auto lines = GroupLines(log);
    ASSERT_EQ(lines.size(), 2u);
    // smin and smax of the standardised scores: the cut lies at 38 %.
    double sd =
        std::sqrt((std::pow(0 - 137.5 / 3, 2) + std::pow(37.5 - 137.5 / 3, 2) + std::pow(100 - 137.5 / 3, 2)) / 2);
    double smin = (0 - 137.5 / 3) / sd, smax = (100 - 137.5 / 3) / sd;
    // Group 0 holds two figures, and its upper end lies 38 % of the way from smin to smax.
    EXPECT_EQ(lines[0], "グループ0     from " + NumberText(smin) + " to " +
                            NumberText(smin + 38 / 100.0 * (smax - smin)) + ":   2");

    log.clear();
    // At 62.5, cuts 1..62 give {0} | {62.5, 100} and cuts 63..100 give {0, 62.5} | {100}. The
    // first partition wins here, leaving one figure in group 0 and two in group 1.
    sub = DivideGroup(Group({{0, 62.5, 100}}), DivSettings(1), log);
    EXPECT_EQ(sub, (std::vector<int>{0, 1, 1}));
    lines = GroupLines(log);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(":   1"), std::string::npos);
    EXPECT_NE(lines[1].find(":   2"), std::string::npos);
}

TEST(Division, TooFewFiguresScoreNothing) {
    struct Case {
        std::vector<double> x;
        int cuts;
        bool equal;
    };
    const Case cases[] = {
        {{0, 37.5, 100}, 1, false},   // 2 + 2 figures needed
        {{1, 2, 3, 4, 5}, 2, false},  // n < 2(K + 1)
        {{1, 2, 3}, 2, true},         // m = n with the pooled deviation
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        auto sub = DivideGroup(Group({c.x}), DivSettings(c.cuts, c.equal), log);
        // Every figure stays in group 0 and no group line is written, but the result heading is
        // still logged.
        EXPECT_EQ(sub, std::vector<int>(c.x.size(), 0));
        EXPECT_TRUE(GroupLines(log).empty());
        EXPECT_NE(std::find(log.begin(), log.end(), "分割結果 "), log.end());
    }
}

// For one group, the likelihood, likelihood-ratio, MDL and AIC criteria must pick the same
// partition for a fixed K. This is checked with both the pooled and the separate deviations.
TEST(Division, CriteriaAgreeWithinOneGroup) {
    std::vector<std::vector<double>> x = {{1, 2, 2.5, 7, 8, 8.2, 15, 16, 30}, {3, 1, 4, 1, 5, 9, 2, 6, 5}};
    for (bool equal : {true, false}) {
        std::vector<std::string> reference;
        std::vector<int> refSub;
        for (auto c : {DivisionCriterion::Likelihood, DivisionCriterion::LikelihoodRatio, DivisionCriterion::MDL,
                       DivisionCriterion::AIC}) {
            std::vector<std::string> log;
            auto sub = DivideGroup(Group(x), DivSettings(2, equal, c), log);
            if (reference.empty()) {
                reference = GroupLines(log);
                refSub = sub;
                // K = 2 gives three group lines.
                EXPECT_EQ(reference.size(), 3u);
            } else {
                EXPECT_EQ(GroupLines(log), reference);
                EXPECT_EQ(sub, refSub);
            }
        }
    }
}

TEST(Division, CutAtOneHundredIsolatesTheLargestScore) {
    std::vector<std::string> log;
    auto sub = DivideGroup(Group({{0, 0.1, 99.2, 99.3, 100}}), DivSettings(2), log);
    // 99.2 and 99.3 lie below a cut at 100 % of the range, so the last group holds only the
    // largest figure.
    EXPECT_EQ(sub, (std::vector<int>{0, 0, 1, 1, 2}));
    auto lines = GroupLines(log);
    ASSERT_EQ(lines.size(), 3u);
    // The line for the last group ends with a count of 1.
    EXPECT_EQ(lines[2].substr(lines[2].size() - 5), ":   1");
}

// The likelihood-ratio table holds K + 1 rows, only the last computed; its
// values are the smallest normal and uniform terms, ln w entering with +.
TEST(Division, LikelihoodRatioTable) {
    const std::vector<double> x = {0, 1, 2, 10};
    const double mean = 13 / 4.0;
    double sq = 0;
    for (double v : x) sq += (v - mean) * (v - mean);
    std::vector<double> s;
    for (double v : x) s.push_back((v - mean) / std::sqrt(sq / 3));
    // Group deviations and widths never go below one ten-thousandth of the score range.
    const double floor = (s[3] - s[0]) / 10000;
    for (auto w : {DivisionWeighting::Weighted, DivisionWeighting::Unweighted, DivisionWeighting::Inverse}) {
        double bestN = 1e300, bestU = 1e300;
        // The reference tries every split of the four sorted scores into two non-empty groups and
        // keeps the smallest normal and uniform sums separately.
        for (int split = 1; split <= 3; ++split) {  // sizes split | 4 - split
            int cnt[2] = {split, 4 - split};
            double wk[2];
            // Weighted uses group share, Unweighted uses 0.5, and Inverse uses 1/count normalised.
            // For split 1, counts 1 and 3 give Inverse weights 0.75 and 0.25.
            for (int k = 0; k < 2; ++k)
                wk[k] = w == DivisionWeighting::Weighted     ? cnt[k] / 4.0
                        : w == DivisionWeighting::Unweighted ? 0.5
                                                             : (1.0 / cnt[k]) / (1.0 / cnt[0] + 1.0 / cnt[1]);
            double ss = 0, U = 0, means[2] = {0, 0};
            // i >= split selects group 1. Dividing each score by its group count makes the sums
            // come out as group means.
            for (int i = 0; i < 4; ++i) means[i >= split] += s[i] / cnt[i >= split];
            for (int i = 0; i < 4; ++i) ss += std::pow(s[i] - means[i >= split], 2);
            // The pooled deviation has n − 2 = 2 degrees of freedom.
            double sd = std::max(std::sqrt(ss / 2), floor), N = 0;
            for (int i = 0; i < 4; ++i) {
                int k = i >= split;
                N += 0.5 * std::log(6.283184) + std::log(sd) + std::pow(s[i] - means[k], 2) / (2 * sd * sd) +
                     std::log(wk[k]);
            }
            // A one-figure group has width 0 and takes the floor value instead.
            double width[2] = {std::max(s[split - 1] - s[0], floor), std::max(s[3] - s[split], floor)};
            for (int i = 0; i < 4; ++i) U += std::log(width[i >= split]) + std::log(wk[i >= split]);
            bestN = std::min(bestN, N);
            bestU = std::min(bestU, U);
        }
        std::vector<std::string> log;
        DivideGroup(Group({x}), DivSettings(1, true, DivisionCriterion::LikelihoodRatio, w), log);
        auto it = std::find(log.begin(), log.end(), "分割数と最大対数尤度");
        ASSERT_NE(it, log.end());
        EXPECT_EQ(*(it + 1), "分割数　正規分布　一様分布　最大対数尤度の差");
        // The one-group row is not computed and carries the -1E+300 sentinel with a zero
        // difference.
        EXPECT_EQ(*(it + 2), " 1 -1E+300 -1E+300  0");
        std::istringstream row(*(it + 3));
        double m = 0, n = 0, u = 0, diff = 0;
        // The second row holds the group count, the negated best normal sum, the negated best
        // uniform sum, and their difference.
        row >> m >> n >> u >> diff;
        EXPECT_EQ(m, 2);
        EXPECT_NEAR(n, -bestN, 1e-9);
        EXPECT_NEAR(u, -bestU, 1e-9);
        EXPECT_NEAR(diff, bestU - bestN, 1e-9);
        EXPECT_EQ(*(it + 4), " ");
    }
}

TEST(Division, ProgressNamesThePassesAndEndsAtTheirShare) {
    std::vector<std::string> texts;
    std::vector<std::string> log;
    DivideGroup(Group({{1, 2, 3, 10, 11, 12}}), DivSettings(1, true, DivisionCriterion::LikelihoodRatio), log,
                Feedback([&](const std::string& t) { texts.push_back(t); }));
    ASSERT_FALSE(texts.empty());
    // The first step is 1/102 = 0.98 %. The last shows 98.039 % cut, not rounded, to 98.03.
    EXPECT_EQ(texts.front(), "一様分布　 .98 %");
    // 100 sets over D = 102.
    EXPECT_EQ(texts.back(), "正規分布　 98.03 %");
}

}  // namespace
}  // namespace tv
