/*
 * Checks the binomial likelihood, the log-factorial sum and its switch to lgamma, the overlap of
 * two binomial likelihood curves, and the power-iteration eigenvector. The overlap and eigenvector
 * results are compared against reference routines written here: a 100,000-point grid sum and the
 * plain passes. The library must therefore agree with the same grid to 1e-12, and with the same
 * pass order to the bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/binomial.h"
#include "core/eigenvector.h"
#include "core/numform.h"

namespace tv {
namespace {

TEST(BinomLikelihood, ProbabilityOfTheCounts) {
    struct Case {
        int n, k;
        double p, expected;
    };
    // Worked first case: C(10,3) = 120, and 120 × 0.008 × 0.2097152 = 0.201326592.
    const Case cases[] = {
        {10, 3, 0.2, 0.201326592},  // C(10,3) .2^3 .8^7
        {5, 5, 0.5, 0.03125},
        {5, 0, 0.5, 0.03125},
        {1, 1, 0.3, 0.3},
        {0, 0, 0.7, 1},
        {4, 2, 0, 0},  // p = 0 gives 0 whatever k is
        {4, 0, 0, 0},
        {4, 4, 1, 1},  // all successes at p = 1, no 0 x log 0
        {4, 3, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(BinomLikelihood(c.n, c.k, c.p), c.expected, 1e-12) << c.n << " " << c.k << " " << c.p;
}

TEST(LogFactorialSum, SumsUpToTheLimitAndTakesLgammaBeyondIt) {
    // Adds log i one at a time in ascending order. EXPECT_EQ then demands that LogFactorialSum, up
    // to kLogSumLimit, produce the very same rounding.
    const auto sum = [](double n) {
        double s = 0;
        for (double i = 1; i <= n; ++i) s += std::log(i);
        return s;
    };
    // Zero and negative counts give the empty sum, 0.
    EXPECT_EQ(LogFactorialSum(0), 0);
    EXPECT_EQ(LogFactorialSum(-3), 0);
    EXPECT_EQ(LogFactorialSum(5), sum(5));
    EXPECT_EQ(LogFactorialSum(1000), sum(1000));
    EXPECT_EQ(LogFactorialSum(static_cast<double>(kLogSumLimit)), sum(static_cast<double>(kLogSumLimit)));
    // Beyond the limit, counts that no pass over their units could reach
    // (1E+18, 1E+300: the units stop growing at 2^53) come at once.
    for (double n : {static_cast<double>(kLogSumLimit) + 1, 1e18, 1e300}) {
        EXPECT_EQ(LogFactorialSum(n), std::lgamma(n + 1)) << n;
        EXPECT_TRUE(std::isfinite(LogFactorialSum(n))) << n;
    }
    // One past the limit, the lgamma value must lie within 1e-3 of the summed value plus one more
    // log, so the switch to lgamma makes no jump.
    EXPECT_NEAR(LogFactorialSum(static_cast<double>(kLogSumLimit) + 1),
                sum(static_cast<double>(kLogSumLimit)) + std::log(static_cast<double>(kLogSumLimit) + 1), 1e-3);
}

TEST(BinomOverlap, PairsOutOfRangeLeaveTheResult) {
    // Rows are {h1, t1, h2, t2}: heads above trials, negative counts and zero trials are all
    // refused. r starts at 7.5 to show that a refusal leaves it untouched.
    const int pairs[][4] = {{3, 2, 1, 2}, {-1, 2, 1, 2}, {0, 0, 1, 2}, {1, 2, 3, 2}, {1, 2, 0, -1}};
    for (const auto& p : pairs) {
        double r = 7.5;
        EXPECT_FALSE(BinomOverlap(p[0], p[1], p[2], p[3], r));
        EXPECT_EQ(r, 7.5);
    }
}

// The overlap by its definition, the likelihoods of every grid point
// normalised and multiplied.
double OverlapByDefinition(int h1, int t1, int h2, int t2) {
    std::vector<double> q1, q2;
    double s1 = 0, s2 = 0;
    for (int i = 1; i <= 100000; ++i) {
        // Cell midpoints run from 0.000005 to 0.999995, so p never reaches 0 or 1. Each curve is
        // divided by its own sum, so it sums to 1 on the grid.
        const double p = (i - 0.5) / 100000;
        q1.push_back(BinomLikelihood(t1, h1, p));
        q2.push_back(BinomLikelihood(t2, h2, p));
        s1 += q1.back();
        s2 += q2.back();
    }
    double r = 0;
    for (std::size_t i = 0; i < q1.size(); ++i) r += q1[i] / s1 * (q2[i] / s2);
    return r;
}

TEST(BinomOverlap, SumsTheProductsOfTheNormalisedCurves) {
    const int pairs[][4] = {{3, 10, 3, 10}, {2, 5, 7, 9}, {0, 4, 4, 4}, {12, 12, 12, 12}};
    for (const auto& p : pairs) {
        double r = -1;
        ASSERT_TRUE(BinomOverlap(p[0], p[1], p[2], p[3], r));
        // The tolerance is relative to the reference overlap, so the library must use this same
        // grid.
        EXPECT_NEAR(r, OverlapByDefinition(p[0], p[1], p[2], p[3]),
                    1e-12 * OverlapByDefinition(p[0], p[1], p[2], p[3]));
    }
}

TEST(BinomOverlap, SameCountsGrowWithTheirNumberAndYieldSeldom) {
    // p^o normalised: the overlap is about (o + 1)^2 / (2o + 1) / 100000.
    double last = 0;
    int yields = 0;
    Feedback::Hooks h;
    h.yield = [&] { ++yields; };
    for (int o : {1, 2, 5, 20, 100, 1000}) {
        double r = 0;
        ASSERT_TRUE(BinomOverlap(o, o, o, o, r, Feedback(h)));
        EXPECT_GT(r, last);
        // The normalised curve is about (o + 1) p^o per unit of p. With cells of width 1e-5, the
        // summed product is about (o + 1)^2 / (2o + 1) × 1e-5; for o = 1 that is 4/3 × 1e-5. The
        // tolerance widens with o.
        EXPECT_NEAR(r * 100000, (o + 1.0) * (o + 1.0) / (2.0 * o + 1), 1e-3 * o);
        last = r;
    }
    // Six curves of 100,000 points: a yield every few thousand points.
    EXPECT_GT(yields, 6);
    // More than one yield per curve, and fewer than a hundred.
    EXPECT_LT(yields, 6 * 100);
}

TEST(PrincipalEigenvector, AllCellsEqualGiveTheUniformVector) {
    for (int n : {1, 2, 5, 13}) {
        const std::vector<double> m(static_cast<std::size_t>(n * n), 2.0);
        std::vector<double> v;
        PrincipalEigenvector(n, m, v);
        ASSERT_EQ(v.size(), static_cast<std::size_t>(n));
        // For n = 4 each entry is 0.5.
        for (double x : v) EXPECT_NEAR(x, 1 / std::sqrt(static_cast<double>(n)), 1e-15) << n;
    }
}

TEST(PrincipalEigenvector, PassesUntilTheChangeIsSmall) {
    // [[2, 1], [3, 2]]: eigenvalue 2 + sqrt 3 with the vector (1/2, sqrt 3 / 2).
    std::vector<double> v;
    // The returned pass count is 7. The mean change must fall below 1e-7, so v[0] stops about 7e-9
    // above the exact 1/2; the texts pin those digits.
    EXPECT_EQ(PrincipalEigenvector(2, std::vector<double>{2, 1, 3, 2}, v), 7);
    EXPECT_EQ(PlainText(v[0]), "0.50000000737557");
    EXPECT_EQ(PlainText(v[1]), "0.866025399526151");
}

TEST(PrincipalEigenvector, ZeroMatrixKeepsTheStart) {
    std::vector<double> v;
    PrincipalEigenvector(3, std::vector<double>(9, 0.0), v);
    // Multiplying gives the zero vector, and the start (1, 0, 0) comes back unchanged.
    EXPECT_EQ(v, (std::vector<double>{1, 0, 0}));
}

// The passes as written: w(j) the sum over k of M(j, k) v(k) in column
// order, for a check of the four-lane products to the bit.
std::vector<double> PassesByDefinition(int n, const std::vector<double>& m) {
    std::vector<double> v(static_cast<std::size_t>(n), 0.0), w(static_cast<std::size_t>(n));
    v[0] = 1;
    for (int pass = 0; pass < 1000000; ++pass) {
        for (int j = 0; j < n; ++j) {
            double s = 0;
            for (int k = 0; k < n; ++k) s += m[static_cast<std::size_t>(j * n + k)] * v[static_cast<std::size_t>(k)];
            w[static_cast<std::size_t>(j)] = s;
        }
        double len = 0;
        for (double x : w) len += x * x;
        len = std::sqrt(len);
        double d = 0;
        for (int j = 0; j < n; ++j) {
            w[static_cast<std::size_t>(j)] /= len;
            d += std::fabs(w[static_cast<std::size_t>(j)] - v[static_cast<std::size_t>(j)]);
        }
        v = w;
        // Stops on a mean absolute change below 1e-7, or after a million passes.
        if (d / n < 1E-7) break;
    }
    double len = 0;
    for (double x : v) len += x * x;
    len = std::sqrt(len);
    for (double& x : v) x /= len;
    return v;
}

TEST(PrincipalEigenvector, EqualsThePlainPassesToTheBit) {
    // The seed is fixed and the entries lie in [1, 3), so every cell is positive. The sizes fall
    // below, on and past multiples of four.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(1, 3);
    for (int n : {1, 3, 4, 7, 9, 33}) {
        std::vector<double> m(static_cast<std::size_t>(n * n));
        for (double& x : m) x = u(rng);
        std::vector<double> v;
        PrincipalEigenvector(n, m, v);
        EXPECT_EQ(v, PassesByDefinition(n, m)) << n;
    }
}

}  // namespace
}  // namespace tv
