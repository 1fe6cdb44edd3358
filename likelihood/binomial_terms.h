// The binomial likelihood of a success probability r on a grid of values, as
// the occurrence calculators evaluate it: the term C(n, k) r^k (1 - r)^(n - k)
// at every grid value, normalised afterwards by the caller.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace tv {

// ln C(n, k) as three running sums of logarithms taken in order
// (LogFactorialSum, core/binomial.h): sum ln i (i = 1..n) - sum ln j (j =
// 1..k) - sum ln j (j = 1..n - k); beyond kLogSumLimit trials lgamma(n + 1)
// and the like.
double LogBinomialBySums(long long n, long long k);

struct BinomialTerms {
    double sum = 0;            // of the terms over the normalising range
    bool logarithmic = false;  // the terms were scaled by e^-(largest ln term)
};

// Fills `terms` (resized to r.size()) and gives their sum over the indices
// [from, to) in order. Normally term i is C * r^k * (1 - r)^(n - k) with C =
// e^(ln C), 0^0 taken as 1. When C is not finite, or the sum is not finite
// or 0 (from about n = 1030 with k near n / 2 the coefficient overflows, and
// the powers underflow for large counts), every term is computed from its
// logarithm k ln r + (n - k) ln(1 - r) less the largest of them over the
// normalising range instead: the same terms up to a common factor, which the
// normalisation removes, and a sum of at least 1.
BinomialTerms BinomialGridTerms(long long n, long long k, std::span<const double> r, std::size_t from, std::size_t to,
                                std::vector<double>& terms);

}  // namespace tv
