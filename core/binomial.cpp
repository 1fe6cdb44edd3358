#include "core/binomial.h"

#include <cmath>
#include <vector>

namespace tv {

double LogFactorialSum(double n) {
    if (n > static_cast<double>(kLogSumLimit)) return std::lgamma(n + 1);
    double s = 0;
    for (double i = 1; i <= n; ++i) s += std::log(i);
    return s;
}

namespace {

constexpr int kGridPoints = 100000;
// Yields while a curve is computed: every this many grid points.
constexpr int kYieldEvery = 4096;

// The likelihood from ln p, ln(1 - p) and ln C(n, k). With n = k the term of
// 1 - p is 0 also at p = 1, where ln(1 - p) is minus infinity.
double LikelihoodOf(int n, int k, double lnP, double lnQ, double lnC) {
    const double a = static_cast<double>(k) * lnP;
    const double b = n == k ? 0.0 : static_cast<double>(n - k) * lnQ;
    return std::exp(a + b + lnC);
}

// ln p and ln(1 - p) at the grid points p = (i - 0.5) / 100000, computed once.
struct Grid {
    std::vector<double> lnP, lnQ;
    Grid() : lnP(kGridPoints), lnQ(kGridPoints) {
        for (int i = 1; i <= kGridPoints; ++i) {
            const double p = (i - 0.5) / kGridPoints;
            lnP[static_cast<std::size_t>(i - 1)] = std::log(p);
            lnQ[static_cast<std::size_t>(i - 1)] = std::log(1 - p);
        }
    }
};

const Grid& TheGrid() {
    static const Grid grid;
    return grid;
}

bool InRange(int h, int t) { return !(t < h || h < 0 || t <= 0); }

// The curve of h successes in t trials over the grid, divided by its sum.
std::vector<double> Curve(int h, int t, const Feedback& feedback) {
    const Grid& g = TheGrid();
    const double lnC = LogBinomialCoefficient(t, h);
    std::vector<double> q(kGridPoints);
    double sum = 0;
    for (std::size_t i = 0; i < q.size(); ++i) {
        if (i % kYieldEvery == 0) feedback.yield();
        q[i] = LikelihoodOf(t, h, g.lnP[i], g.lnQ[i], lnC);
        sum += q[i];
    }
    if (sum > 0)
        for (double& v : q) v /= sum;
    return q;
}

}  // namespace

// ln C(n, k) as the sum of ln(k + i) - ln i over i = 1..n-k.
double LogBinomialCoefficient(int n, int k) {
    double c = 0;
    for (int i = 1; i <= n - k; ++i) c += std::log(static_cast<double>(k) + i) - std::log(static_cast<double>(i));
    return c;
}

double BinomLikelihood(int n, int k, double p) { return BinomLikelihood(n, k, p, LogBinomialCoefficient(n, k)); }

double BinomLikelihood(int n, int k, double p, double lnC) {
    if (p == 0) return 0;
    return LikelihoodOf(n, k, std::log(p), std::log(1 - p), lnC);
}

bool BinomOverlap(int h1, int t1, int h2, int t2, double& r, const Feedback& feedback) {
    if (!InRange(h1, t1) || !InRange(h2, t2)) return false;
    const std::vector<double> q1 = Curve(h1, t1, feedback);
    const std::vector<double> q2 = h1 == h2 && t1 == t2 ? std::vector<double>() : Curve(h2, t2, feedback);
    const std::vector<double>& other = q2.empty() ? q1 : q2;
    double sum = 0;
    for (std::size_t i = 0; i < q1.size(); ++i) sum += q1[i] * other[i];
    r = sum;
    return true;
}

}  // namespace tv
