/*
 * Checks the invasion reliability step in three layers: the fixed grid of trial points, the
 * cumulative tables drawn over that grid, and the reliability run that draws one matrix per trial
 * and averages the principal eigenvectors. TrialTable turns three counts into a cumulative table
 * over the grid's points, and TrialPick turns a uniform number into a point index. reliability
 * repeats that draw for every region pair in each trial, so the tests rebuild the same matrices
 * from the same uniform values and compare the means and spreads exactly. A feedback object
 * receives progress text and can stop the trials.
 */
#include "invasion/reliability.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/eigenvector.h"
#include "tests/invasion/invasion_fixtures.h"
#include "tests/support/stopping_feedback.h"

namespace tv {
namespace {

TEST(TrialGrid, PointsByRepeatedAddition) {
    const TrialGrid& g = TheTrialGrid();
    // The count of 1128 and the largest p1 of 0.94 come from building the points by repeated
    // addition of 0.02, so rounding decides which boundary sums are kept.
    ASSERT_EQ(g.size(), 1128u);
    EXPECT_EQ(g.p1.front(), 0.02);
    EXPECT_EQ(g.p2.front(), 0.02);
    double low = 10, high = 0;
    for (std::size_t i = 0; i < g.size(); ++i) {
        EXPECT_GE(g.p3[i], 0.02);
        // Every point's three shares must sum to 1, so each point is a probability triple.
        EXPECT_NEAR(g.p1[i] + g.p2[i] + g.p3[i], 1, 1e-12);
        low = std::min(low, g.code[i]);
        high = std::max(high, g.code[i]);
    }
    // The extremes of the code bound every value TrialPick can return; the draw test below uses
    // the same bounds.
    EXPECT_NEAR(low, 1.10, 1e-12);
    EXPECT_NEAR(high, 2.94, 1e-12);
    // Largest p1: the sum that reaches 0.98 lies just below it.
    EXPECT_NEAR(g.p1.back(), 0.94, 1e-12);
}

// The expected trial value of a table: the code of each point by its chance.
double ExpectedCode(int h, int o, int l) {
    const TrialGrid& g = TheTrialGrid();
    // TrialTable fills one cumulative value per grid point, so the buffer must hold the grid's
    // size.
    std::vector<double> c(g.size());
    TrialTable(h, o, l, c.data());
    double mean = 0, before = 0;
    for (std::size_t i = 0; i < g.size(); ++i) {
        // Each point's chance is its step in the cumulative table. In the uniform table every step
        // is 1/1128, so the mean is the plain average of the codes, 2.02.
        mean += (c[i] - before) * g.code[i];
        before = c[i];
    }
    // A table whose last entry falls short of 1 would leave part of the chance unassigned, and the
    // mean would be too small.
    EXPECT_NEAR(c.back(), 1, 1e-12);
    return mean;
}

TEST(TrialTable, CountsDrawTheirCodes) {
    struct Case {
        int h, o, l;
        double mean;
    };
    const Case cases[] = {
        {10, 0, 0, 1.2926},  // earlier ten times: near 1
        {0, 0, 0, 2.0200},   // nothing known: the grid's mean
        {0, 0, 10, 2.7428},  // later ten times: towards 3 (p3 reaches 0.96, p1 only 0.94)
        {0, 10, 0, 2.0200},  // equal ten times
    };
    // The three counts are streamed with the failure, so the failing case can be identified.
    for (const Case& c : cases) EXPECT_NEAR(ExpectedCode(c.h, c.o, c.l), c.mean, 5e-5) << c.h << c.o << c.l;
}

TEST(TrialTable, UniformWithoutComparisonsAndDrawsInRange) {
    const TrialGrid& g = TheTrialGrid();
    std::vector<double> c(g.size());
    TrialTable(0, 0, 0, c.data());
    // With no counts the table rises by one 1128th per point: entry 0 is 1/1128 and the last entry
    // is exactly 1.
    for (std::size_t i = 0; i < g.size(); ++i) EXPECT_NEAR(c[i], (i + 1.0) / 1128, 1e-12);
    // A fixed seed makes the 200000 draws, and so the sample mean, repeat on every run.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(0, 1);
    double sum = 0;
    const int draws = 200000;
    for (int i = 0; i < draws; ++i) {
        const double v = g.code[TrialPick(c.data(), u(rng))];
        EXPECT_GE(v, 1.10 - 1e-12);
        EXPECT_LE(v, 2.94 + 1e-12);
        sum += v;
    }
    // The sample mean of the uniform table must land within 0.005 of the grid mean, 2.02.
    EXPECT_NEAR(sum / draws, 2.02, 0.005);
}

TEST(TrialPick, TheFirstPointAtLeastTheNumber) {
    const TrialGrid& g = TheTrialGrid();
    std::vector<double> c(g.size());
    TrialTable(3, 1, 2, c.data());
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 0; i < 2000; ++i) {
        // The first three numbers are edge cases. 0 must give index 0. A value exactly equal to
        // c[500] must give 500, because the pick is the first entry at least the number. A value
        // just under 1 must give the last point.
        const double x = i < 3 ? (i == 0 ? 0.0 : i == 1 ? c[500] : 0.999999999) : u(rng);
        std::size_t scan = 0;
        while (scan + 1 < g.size() && c[scan] < x) ++scan;
        EXPECT_EQ(TrialPick(c.data(), x), scan) << x;
    }
}

// Builds the counts for n regions; each vector passed in these tests has n*n entries, one per
// region pair.
OrderCounts Counts(int n, std::vector<int> hayai, std::vector<int> onaji, std::vector<int> osoi) {
    OrderCounts c;
    c.n = n;
    c.hayai = std::move(hayai);
    c.onaji = std::move(onaji);
    c.osoi = std::move(osoi);
    return c;
}

TEST(Reliability, DrawsRowByRowAndAveragesOverAllTrials) {
    // Two regions without comparisons: every pair draws from the whole grid.
    const OrderCounts c = Counts(2, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0});
    // Two trials of four pairs use eight numbers: trial t takes u[4t] to u[4t+3] in pair order.
    const std::vector<double> u = {0.0, 0.5, 0.7, 0.2, 0.9, 0.1, 0.3, 0.6};
    UniformSource uniform(u);
    std::vector<std::string> shown;
    const ReliabilityValues r =
        reliability(c, 2, uniform, "信頼性試行", Feedback([&](const std::string& s) { shown.push_back(s); }));
    // One progress text per trial: the given label, a blank, and the trial number.
    EXPECT_EQ(shown, (std::vector<std::string>{"信頼性試行 1", "信頼性試行 2"}));
    // The trials' matrices, pairs (1,1), (1,2), (2,1), (2,2) in draw order.
    const TrialGrid& g = TheTrialGrid();
    std::vector<double> table(g.size());
    TrialTable(0, 0, 0, table.data());
    std::vector<double> s[2];
    for (int t = 0; t < 2; ++t) {
        std::vector<double> m;
        for (int k = 0; k < 4; ++k)
            m.push_back(g.code[TrialPick(table.data(), u[static_cast<std::size_t>(4 * t + k)])]);
        PrincipalEigenvector(2, m, s[t]);
    }
    for (int j = 0; j < 2; ++j) {
        const double mean = (s[0][j] + s[1][j]) / 2;
        EXPECT_DOUBLE_EQ(r.eigenmean[static_cast<std::size_t>(j)], mean);
        // The spread divides by the number of trials, 2, not by one less.
        const double sd = std::sqrt(((s[0][j] - mean) * (s[0][j] - mean) + (s[1][j] - mean) * (s[1][j] - mean)) / 2);
        EXPECT_DOUBLE_EQ(r.eigensd[static_cast<std::size_t>(j)], sd);
    }
    // vectorshift is the mean of the per-region spreads.
    EXPECT_DOUBLE_EQ(r.vectorshift, (r.eigensd[0] + r.eigensd[1]) / 2);
    // The two trials draw different codes, so the spread must be positive.
    EXPECT_GT(r.vectorshift, 0);
}

// A stop asked during the trials (the window closed) ends them at the next
// trial, with no values.
TEST(Reliability, StopsAtTheNextTrial) {
    const OrderCounts c =
        Counts(3, {0, 4, 4, 0, 0, 4, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0, 4, 0, 0, 4, 4, 0});
    UniformSource uniform({0.3, 0.8, 0.55});
    testing::StoppingFeedback stop(3);
    const ReliabilityValues r = reliability(c, 1000, uniform, "", stop.feedback());
    // A stopped run reports no values at all, not partial averages over the trials that finished.
    EXPECT_FALSE(r.present());
    EXPECT_TRUE(stop.told());
    // At most one more yield may follow the stop, so the run ends at the next trial boundary.
    EXPECT_LE(stop.yieldsAfterStop(), 1);
}

TEST(Reliability, OneTrialHasNoSpread) {
    const OrderCounts c =
        Counts(3, {0, 4, 4, 0, 0, 4, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0, 4, 0, 0, 4, 4, 0});
    UniformSource uniform({0.3, 0.8, 0.55});
    const ReliabilityValues r = reliability(c, 1, uniform, "", Feedback());
    ASSERT_EQ(r.eigensd.size(), 3u);
    // With one trial every region equals its own mean, so every spread is exactly zero.
    for (double sd : r.eigensd) EXPECT_EQ(sd, 0);
    EXPECT_EQ(r.vectorshift, 0);
    // Region 1 earlier than the others, region 3 the latest.
    EXPECT_LT(r.eigenmean[0], r.eigenmean[1]);
    EXPECT_LT(r.eigenmean[1], r.eigenmean[2]);
}

}  // namespace
}  // namespace tv
