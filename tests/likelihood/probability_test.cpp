#include "likelihood/probability.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/numform.h"

namespace tv {
namespace {

TEST(Probability, BinomialEdgeCases) {
    LikelihoodSummary s;
    ASSERT_TRUE(BinomialSummary(0, 1, s));
    EXPECT_EQ(NumberText(s.mode), " 0");
    // The end points count in the mass but not in the normaliser.
    EXPECT_NEAR(s.mean, 0.33333667, 5e-9);
    ASSERT_TRUE(BinomialSummary(3, 6, s));
    EXPECT_EQ(NumberText(s.mode), " .5");
    EXPECT_EQ(NumberText(s.points[2]), " .49999");
}

// Mean and points against scipy.stats.beta(k + 1, n - k + 1): the mean
// within 1e-6; a point's cumulative mass holds its own mass, which reaches
// half a step past it, so the point lies between half a step and a step and
// a half below the quantile. 1,000 in 2,000 overflow the binomial coefficient.
// (With k = 0 or k = n an end point adds its mass beyond the normaliser.)
TEST(Probability, BinomialMatchesTheBetaDistribution) {
    struct Case {
        long long k, n;
        double mean;
        double q[5];
    };
    const Case cases[] = {
        {3, 6, 0.5, {0.225321584, 0.3788484406, 0.5, 0.6211515594, 0.774678416}},
        {7, 50, 0.1538461538, {0.08052082507, 0.1180633787, 0.1493947635, 0.1848451955, 0.2423991447}},
        {1000, 2000, 0.5, {0.4816230809, 0.4924622301, 0.5, 0.5075377699, 0.5183769191}},
        {17, 5000, 0.003598560576, {0.002327645288, 0.002997308586, 0.003532614852, 0.004128027239, 0.005094492566}},
        {49, 50, 0.9615384615, {0.9103284617, 0.9480723555, 0.9673091501, 0.9811435939, 0.992987456}},
    };
    for (const Case& c : cases) {
        LikelihoodSummary s;
        ASSERT_TRUE(BinomialSummary(c.k, c.n, s)) << c.k << "/" << c.n;
        EXPECT_NEAR(s.mean, c.mean, 1e-6) << c.k << "/" << c.n;
        for (int a = 0; a < 5; ++a) {
            EXPECT_LE(s.points[a], c.q[a] - 0.5e-5 + 1e-7) << c.k << "/" << c.n << " level " << a;
            EXPECT_GE(s.points[a], c.q[a] - 1.5e-5 - 1e-7) << c.k << "/" << c.n << " level " << a;
        }
    }
}

TEST(Probability, PoissonCountsOfTheBox) {
    struct Case {
        std::string text;
        std::vector<long long> counts;
        std::string message;
    };
    const Case cases[] = {
        {"", {0}, ""},
        {"2, 3", {2, 3}, ""},
        {"1,", {1, 0}, ""},
        {" 4 ,, 2.5 ", {4, 0, 2}, ""},
        {"1\r\n2", {1, 2}, ""},
        {"2,x", {}, "出現個体数は半角の数値をコンマで区切って入力してください：x"},
        {"-1", {}, "出現個体数は0以上の数で入力してください：-1"},
    };
    for (const Case& c : cases) {
        std::vector<long long> counts;
        const RunStatus r = ReadPoissonCounts(c.text, counts);
        EXPECT_EQ(r.message, c.message) << c.text;
        if (c.message.empty()) {
            EXPECT_EQ(counts, c.counts) << c.text;
        }
    }
}

TEST(Probability, PoissonEdgeCases) {
    LikelihoodSummary s;
    ASSERT_TRUE(PoissonSummary({0}, s));
    EXPECT_EQ(NumberText(s.mode), " 0");
    EXPECT_EQ(NumberText(RoundHalfEven(s.mean * 100) / 100), " 1");
    ASSERT_TRUE(PoissonSummary({2, 3}, s));
    EXPECT_EQ(NumberText(s.mode), " 2.5");
    EXPECT_EQ(NumberText(RoundHalfEven(s.mean * 100) / 100), " 3");
    // 69 finds in 100 counts: the mode is the 69th grid step.
    std::vector<long long> counts(100, 0);
    for (int i = 0; i < 69; ++i) counts[static_cast<std::size_t>(i)] = 1;
    ASSERT_TRUE(PoissonSummary(counts, s));
    EXPECT_EQ(NumberText(s.mode), " .69");
}

// Points against scipy.stats.gamma(sum + 1, scale = 1 / s) within 0.01;
// 200 counts of 1000 underflow every likelihood.
TEST(Probability, PoissonMatchesTheGammaDistribution) {
    struct Case {
        std::vector<long long> counts;
        double mean;
        double q[5];
    };
    const Case cases[] = {
        {{7}, 8, {3.980822786, 5.956109849, 7.669249443, 9.68443011, 13.1481138}},
        {{1, 0, 4, 2}, 2, {0.9952056965, 1.489027462, 1.917312361, 2.421107528, 3.287028451}},
        {std::vector<long long>(200, 1000), 1000.005, {996.329831, 998.4958842, 1000.003333, 1001.512299, 1003.685854}},
    };
    for (const Case& c : cases) {
        LikelihoodSummary s;
        ASSERT_TRUE(PoissonSummary(c.counts, s)) << c.counts.size();
        EXPECT_NEAR(s.mean, c.mean, 0.01) << c.counts.size();
        for (int a = 0; a < 5; ++a) EXPECT_NEAR(s.points[a], c.q[a], 0.01) << c.counts.size() << " level " << a;
    }
}

}  // namespace
}  // namespace tv
