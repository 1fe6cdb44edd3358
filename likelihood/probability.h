// The two halves of the probability calculator, each under a uniform prior:
// the likelihood distribution of an occurrence probability from k finds in n
// surveyed sites (binomial), and that of an individual density from counts
// (Poisson). The window is Probability (likelihood/probability_window.h).
#pragma once

#include <string>
#include <vector>

#include "core/run_status.h"

namespace tv {

// Results of one half: the mode, the mean, and the points of levels
// .05, .25, .5, .75 and .95 (in that order).
struct LikelihoodSummary {
    double mode = 0;
    double mean = 0;
    double points[5] = {0, 0, 0, 0, 0};
};

inline constexpr double kSummaryLevels[5] = {0.05, 0.25, 0.5, 0.75, 0.95};

// Binomial half, for 0 <= k <= n, n >= 1: on the grid r = m / 100000,
// m = 0..100000, the terms C r^k (1 - r)^(n - k) divided by their sum over
// the interior points; the mean is the sum of r times the mass, the point of
// level a the largest grid value whose cumulative mass (its own included)
// does not exceed a (0 when none), the mode k / n. Refused (with a message)
// when the counts are so large that the masses leave the range of doubles.
RunStatus BinomialSummary(long long k, long long n, LikelihoodSummary& out);

// The counts of the Poisson box: its fields by the comma-separated rules
// (commas and line ends separate, blanks around a field dropped, an empty
// field 0), each taken to the nearest whole number, a half to the even one.
// Refused: a field that is not a number, a negative count.
RunStatus ReadPoissonCounts(const std::string& text, std::vector<long long>& counts);

// Poisson half: on the grid lambda = 0.01 k, k = 0..K with
// K = Int(max(20 X, 20) / 0.01) + 1 (X the largest count), the product of the
// counts' Poisson likelihoods (L(0) = 1 when every count is 0, else 0),
// normalised; the mean is the sum of lambda times the mass (unrounded here),
// the point of level a the smallest grid value whose cumulative mass (its
// own included) reaches a, the mode the first grid value of greatest mass.
// When every likelihood underflows to 0 they are taken relative to the
// largest. Refused when the grid would exceed 2^31 points or memory.
RunStatus PoissonSummary(const std::vector<long long>& counts, LikelihoodSummary& out);

}  // namespace tv
