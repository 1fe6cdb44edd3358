// The likelihood of the dependent variable over a partition of the figures
// into regions, as the regional cluster search judges its merges: the three
// models of the window `Cluster` ("普通の値", "0/1データ", "当り回数と試行回数"),
// the probability estimate of one region and the log-factorial they share.
//
// The plain functions define the values. The search calls them many times
// over the same arguments, so it uses the memoised forms below, which give the
// same doubles bit for bit.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace tv {

enum class ClusterModel { Normal, Binary, HitsTrials };

// ln(n!) as the sum of ln i for i = 1..n, added in that order; 0 for n < 1.
double LogFactorial(long long n);

// The probability estimate of a region with a hits and b misses: the mean of
// p under a uniform prior on the 1000 midpoints .0005, .0015, ..., .9995,
// weighted by the binomial probability of the counts. (0, 0) gives .5.
// For a large region every weight underflows to 0; the mean is then taken
// with the logarithms of the weights shifted by their largest value, so the
// estimate stays a number ((0, 1500000) gives .0005).
double RegionProbability(long long a, long long b);

// How the likelihood of one partition came out.
enum class LikelihoodOutcome {
    Value,          // G holds the log-likelihood
    NoDegrees,      // normal model, every region a single figure
    ZeroDeviation,  // normal model, pooled deviation 0: no likelihood
    NotFinite,      // the sum overflowed: no likelihood
};

struct Likelihood {
    LikelihoodOutcome outcome = LikelihoodOutcome::Value;
    double G = 0;
};

// Log-likelihood of the partition in which figure i (0-based) lies in region
// label[i] (1..R): y the dependent values, t the trials (hits and trials
// only; y is then the number of hits). Sums run over the figures in their
// order, each region's sums over its figures in their order.
Likelihood PartitionLikelihood(ClusterModel model, int R, const std::vector<int>& label, const std::vector<double>& y,
                               const std::vector<double>& t);

// The normal model's constant: half the logarithm of 6.2831853.
double HalfLogTwoPi();

// The normal model's log-likelihood from the pooled sum of squares ss of
// the regions of two or more figures, its degrees of freedom df, and the
// squared deviation of each figure from its region mean, squared(i) for
// i = 0..n-1, added in that order.
template <typename Squared>
Likelihood NormalLikelihood(double ss, long long df, std::size_t n, Squared squared) {
    if (df == 0) return {LikelihoodOutcome::NoDegrees, 0};
    if (ss == 0) return {LikelihoodOutcome::ZeroDeviation, 0};
    const double sigma = std::sqrt(ss / static_cast<double>(df));
    const double twiceVariance = 2 * sigma * sigma;
    const double logSigma = std::log(sigma);
    const double half = HalfLogTwoPi();
    double G = 0;
    for (std::size_t i = 0; i < n; ++i) G += -squared(i) / twiceVariance - logSigma - half;
    if (!std::isfinite(G)) return {LikelihoodOutcome::NotFinite, 0};
    return {LikelihoodOutcome::Value, G};
}

// LogFactorial with the partial sums kept: every value is the plain sum's
// double, found without summing again.
class LogFactorialTable {
public:
    double operator()(long long n);

private:
    // Partial sums up to kDense are all kept; beyond, one in every kStep.
    static constexpr long long kDense = 1 << 20;
    static constexpr long long kStep = 1024;
    std::vector<double> dense_{0.0};  // dense_[n] = ln(n!)
    std::vector<double> marks_;       // marks_[m] = ln((kDense + m * kStep)!)
};

// RegionProbability remembered by its counts.
class RegionProbabilities {
public:
    RegionProbabilities();
    double operator()(long long a, long long b);
    LogFactorialTable& logFactorial() { return lf_; }

private:
    double compute(long long a, long long b);

    LogFactorialTable lf_;
    std::vector<double> p_, logP_, logQ_;  // the grid, ln p and ln(1 - p)
    std::unordered_map<std::uint64_t, double> known_;
};

}  // namespace tv
