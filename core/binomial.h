// Binomial likelihoods: the probability of k successes in n trials, and the
// overlap of two normalised likelihood curves of the success probability,
// which tells how likely the same counts are to be observed again.
#pragma once

#include "core/feedback.h"

namespace tv {

// ln n! of a whole n (n below 1 gives 0) as a running sum of ln i, i = 1..n
// in order. Beyond kLogSumLimit it is lgamma(n + 1), which gives the same
// value to the last few digits without a pass per unit, so a count of any
// size takes no longer than ten million logarithms.
inline constexpr long long kLogSumLimit = 10'000'000;
double LogFactorialSum(double n);

// C(n, k) p^k (1 - p)^(n - k), through its logarithm
// k ln p + (n - k) ln(1 - p) + sum over i = 1..n-k of (ln(k + i) - ln i).
// 0 when p is 0 (whatever k is).
double BinomLikelihood(int n, int k, double p);
// ln C(n, k) as BinomLikelihood takes it, for a caller that evaluates one
// (n, k) at many p.
double LogBinomialCoefficient(int n, int k);
// BinomLikelihood(n, k, p) with lnC = LogBinomialCoefficient(n, k) given:
// the same doubles without summing the coefficient again.
double BinomLikelihood(int n, int k, double p, double lnC);

// The two likelihood curves of (h1 successes in t1 trials) and (h2 in t2)
// over the grid p = (i - 0.5) / 100000, i = 1..100000, each divided by its
// sum, and r = the sum over the grid of their products. When either pair is
// out of range (t < h, h < 0 or t <= 0) r is left as it was and false is
// returned. The feedback is given yields while the curves are computed.
bool BinomOverlap(int h1, int t1, int h2, int t2, double& r, const Feedback& feedback = {});

}  // namespace tv
