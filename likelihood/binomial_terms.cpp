/*
 * Computes the binomial grid terms directly. When the direct route is not finite or sums to 0, it
 * falls back to logarithms shifted by their maximum over the normalising range.
 */
#include "likelihood/binomial_terms.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/binomial.h"

namespace tv {

namespace {

// k ln r, with 0 ln 0 taken as 0 (the factor r^0 is 1 whatever r is).
double PowerLog(long long k, double lnR) { return k == 0 ? 0.0 : static_cast<double>(k) * lnR; }

}  // namespace

double LogBinomialBySums(long long n, long long k) {
    return LogFactorialSum(static_cast<double>(n)) - LogFactorialSum(static_cast<double>(k)) -
           LogFactorialSum(static_cast<double>(n - k));
}

BinomialTerms BinomialGridTerms(long long n, long long k, std::span<const double> r, std::size_t from, std::size_t to,
                                std::vector<double>& terms) {
    terms.resize(r.size());
    const double c = std::exp(LogBinomialBySums(n, k));
    const double kd = static_cast<double>(k), rest = static_cast<double>(n - k);
    BinomialTerms out;
    if (std::isfinite(c)) {
        // Example: n = 2, k = 1, r = 0.5 gives C = 2 and the term 2 · 0.5 · 0.5 = 0.5.
        for (std::size_t i = 0; i < r.size(); ++i) terms[i] = c * std::pow(r[i], kd) * std::pow(1 - r[i], rest);
        for (std::size_t i = from; i < to; ++i) out.sum += terms[i];
        if (std::isfinite(out.sum) && out.sum > 0) return out;
    }
    out.logarithmic = true;
    double largest = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < r.size(); ++i) {
        // PowerLog turns k = 0 at r = 0 into 0 rather than 0 · -inf, which would be NaN.
        terms[i] = PowerLog(k, std::log(r[i])) + PowerLog(n - k, std::log(1 - r[i]));
        // The maximum is taken only over [from, to), so terms outside that range may exceed 1
        // after the shift.
        if (i >= from && i < to) largest = std::max(largest, terms[i]);
    }
    for (double& t : terms) t = std::exp(t - largest);
    out.sum = 0;
    for (std::size_t i = from; i < to; ++i) out.sum += terms[i];
    return out;
}

}  // namespace tv
