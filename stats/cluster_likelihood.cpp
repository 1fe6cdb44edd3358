/*
 * Computes the log-likelihood of a partition into regions under the normal, binary and
 * hits-and-trials models, and the grid-averaged probability estimate each region gets.
 * LogFactorial and RegionProbability loop directly. LogFactorialTable and RegionProbabilities keep
 * partial sums and finished estimates, and add terms in the same order. One static Grid of 1000
 * midpoints, with their logarithms, feeds both RegionProbabilities and the underflow fallback
 * ShiftedMean.
 */
#include "stats/cluster_likelihood.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/numform.h"

namespace tv {

namespace {

constexpr int kGrid = 1000;

// For i = 1..1000 this gives .0005 up to .9995.
double GridPoint(int i) { return i / 1000.0 - 0.5 / 1000.0; }

// The mean of p when every weight exp(l(i)) underflows: the weights are
// taken relative to the largest, which is then 1.
double ShiftedMean(double c, double a, double rest, const double* p, const double* logP, const double* logQ) {
    // The first pass finds the largest log weight. The second uses exp(l - top), so the largest
    // weight is exactly 1 and sw is at least 1.
    double l[kGrid];
    double top = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < kGrid; ++i) {
        l[i] = c + a * logP[i] + rest * logQ[i];
        top = std::max(top, l[i]);
    }
    double sw = 0, spw = 0;
    for (int i = 0; i < kGrid; ++i) {
        const double w = std::exp(l[i] - top);
        spw += p[i] * w;
        sw += w;
    }
    return spw / sw;
}

// The grid and its logarithms, as the plain loop computes them.
struct Grid {
    double p[kGrid], logP[kGrid], logQ[kGrid];
    Grid() {
        for (int i = 0; i < kGrid; ++i) {
            p[i] = GridPoint(i + 1);
            logP[i] = std::log(p[i]);
            logQ[i] = std::log(1 - p[i]);
        }
    }
};

const Grid& TheGrid() {
    // The function-local static builds the grid once, on first use.
    static const Grid g;
    return g;
}

}  // namespace

double LogFactorial(long long n) {
    double s = 0;
    for (long long i = 1; i <= n; ++i) s += std::log(static_cast<double>(i));
    return s;
}

double RegionProbability(long long a, long long b) {
    const long long n = a + b;
    double c = LogFactorial(n) - LogFactorial(a) - LogFactorial(b);
    // With a or b at 0 the binomial coefficient is 1, so its logarithm is set to 0.
    if (a == 0 || b == 0) c = 0;
    double sw = 0, spw = 0;
    // The weighted mean is sum p·w over sum w. For (0, 0) every weight is 1, so the estimate is
    // the plain grid mean, .5.
    for (int i = 1; i <= kGrid; ++i) {
        const double p = GridPoint(i);
        const double w =
            std::exp(c + static_cast<double>(a) * std::log(p) + static_cast<double>(n - a) * std::log(1 - p));
        spw += p * w;
        sw += w;
    }
    // sw is 0 only when every weight underflowed; the shifted form then keeps the ratio finite.
    if (sw == 0) {
        const Grid& g = TheGrid();
        return ShiftedMean(c, static_cast<double>(a), static_cast<double>(n - a), g.p, g.logP, g.logQ);
    }
    return spw / sw;
}

double HalfLogTwoPi() { return 0.5 * std::log(6.2831853); }

Likelihood PartitionLikelihood(ClusterModel model, int R, const std::vector<int>& label, const std::vector<double>& y,
                               const std::vector<double>& t) {
    const std::size_t n = label.size();
    // Regions are indexed 1..R, and slot 0 is unused.
    const std::size_t regions = static_cast<std::size_t>(R) + 1;
    Likelihood out;
    double G = 0;
    if (model == ClusterModel::Normal) {
        std::vector<double> sum(regions, 0.0), mean(regions, 0.0);
        std::vector<long long> count(regions, 0);
        for (std::size_t i = 0; i < n; ++i) {
            sum[static_cast<std::size_t>(label[i])] += y[i];
            ++count[static_cast<std::size_t>(label[i])];
        }
        for (std::size_t r = 1; r < regions; ++r)
            if (count[r] >= 1) mean[r] = sum[r] / static_cast<double>(count[r]);
        double ss = 0;
        long long df = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t r = static_cast<std::size_t>(label[i]);
            // A single-figure region adds nothing to ss or df. Its squared deviation in the lambda
            // is 0, because its mean is its own value.
            if (count[r] < 2) continue;
            const double d = y[i] - mean[r];
            ss += d * d;
        }
        for (std::size_t r = 1; r < regions; ++r)
            if (count[r] >= 2) df += count[r] - 1;
        return NormalLikelihood(ss, df, n, [&](std::size_t i) {
            const double d = y[i] - mean[static_cast<std::size_t>(label[i])];
            return d * d;
        });
    } else if (model == ClusterModel::Binary) {
        std::vector<long long> a(regions, 0), b(regions, 0);
        for (std::size_t i = 0; i < n; ++i) {
            // Any y above 0 counts as a hit; 0 and negative values count as misses.
            if (y[i] > 0) ++a[static_cast<std::size_t>(label[i])];
            else ++b[static_cast<std::size_t>(label[i])];
        }
        std::vector<double> p(regions);
        for (std::size_t r = 1; r < regions; ++r) p[r] = RegionProbability(a[r], b[r]);
        for (std::size_t i = 0; i < n; ++i) {
            const double pr = p[static_cast<std::size_t>(label[i])];
            // If pr were 0 or 1, a logarithm would be infinite. The isfinite check below turns
            // that into NotFinite.
            G += y[i] > 0 ? std::log(pr) : std::log(1 - pr);
        }
    } else {
        std::vector<double> a(regions, 0.0), b(regions, 0.0);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t r = static_cast<std::size_t>(label[i]);
            // Hits and misses are summed per region in figure order, with each partial sum rounded
            // half to even, so the counts passed on are whole.
            a[r] = RoundHalfEven(a[r] + y[i]);
            b[r] = RoundHalfEven(b[r] + (t[i] - y[i]));
        }
        std::vector<double> p(regions);
        for (std::size_t r = 1; r < regions; ++r)
            p[r] = RegionProbability(RoundHalfEvenInt(a[r]), RoundHalfEvenInt(b[r]));
        for (std::size_t i = 0; i < n; ++i) {
            // This is the figure's own ln of t! / (y! (t-y)!). It is set to 0 when t - y or t is
            // 0.
            double c = LogFactorial(RoundHalfEvenInt(t[i])) - LogFactorial(RoundHalfEvenInt(y[i])) -
                       LogFactorial(RoundHalfEvenInt(t[i] - y[i]));
            if ((t[i] - y[i]) * t[i] == 0) c = 0;
            const double pr = p[static_cast<std::size_t>(label[i])];
            G += c + y[i] * std::log(pr) + (t[i] - y[i]) * std::log(1 - pr);
        }
    }
    // An infinite or NaN sum gives NotFinite with G 0, never a partial value.
    if (!std::isfinite(G)) return {LikelihoodOutcome::NotFinite, 0};
    out.G = G;
    return out;
}

// ------------------------------------------------------------ memoised forms

double LogFactorialTable::operator()(long long n) {
    // n < 1 gives 0, as LogFactorial does.
    if (n < 1) return 0;
    if (n < kDense) {
        // dense_ grows one term at a time from dense_[0] = 0, adding ln k in the same order as
        // LogFactorial, so the doubles match.
        while (static_cast<long long>(dense_.size()) <= n)
            dense_.push_back(dense_.back() + std::log(static_cast<double>(dense_.size())));
        return dense_[static_cast<std::size_t>(n)];
    }
    // marks_[0] is ln(kDense!), built on dense_[kDense-1].
    if (marks_.empty()) marks_.push_back((*this)(kDense - 1) + std::log(static_cast<double>(kDense)));
    // m picks the last mark at or below n. For n = kDense + 2500, m is 2, the mark sits at kDense
    // + 2048, and 452 terms are added after it.
    const long long m = (n - kDense) / kStep;
    while (static_cast<long long>(marks_.size()) <= m) {
        // Each new mark adds the kStep terms that follow the previous mark.
        const long long from = kDense + (static_cast<long long>(marks_.size()) - 1) * kStep;
        double s = marks_.back();
        for (long long i = from + 1; i <= from + kStep; ++i) s += std::log(static_cast<double>(i));
        marks_.push_back(s);
    }
    double s = marks_[static_cast<std::size_t>(m)];
    for (long long i = kDense + m * kStep + 1; i <= n; ++i) s += std::log(static_cast<double>(i));
    return s;
}

RegionProbabilities::RegionProbabilities() {
    const Grid& g = TheGrid();
    p_.assign(g.p, g.p + kGrid);
    logP_.assign(g.logP, g.logP + kGrid);
    logQ_.assign(g.logQ, g.logQ + kGrid);
}

double RegionProbabilities::operator()(long long a, long long b) {
    // Counts are cached only when both lie in [0, 2^32). They are packed as a in the high 32 bits
    // and b in the low; other counts are computed each time.
    const bool keyed = a >= 0 && b >= 0 && a < (1LL << 32) && b < (1LL << 32);
    if (!keyed) return compute(a, b);
    const std::uint64_t key = (static_cast<std::uint64_t>(a) << 32) | static_cast<std::uint64_t>(b);
    auto it = known_.find(key);
    if (it != known_.end()) return it->second;
    const double v = compute(a, b);
    known_.emplace(key, v);
    return v;
}

double RegionProbabilities::compute(long long a, long long b) {
    const long long n = a + b;
    // lf_ supplies the log-factorials, so they are cached across calls as well.
    double c = lf_(n) - lf_(a) - lf_(b);
    if (a == 0 || b == 0) c = 0;
    const double da = static_cast<double>(a), rest = static_cast<double>(n - a);
    double sw = 0, spw = 0;
    // The logarithms of the weights rise to one peak and fall (they are
    // concave in p). Past the peak, a weight below e^-46 of the largest so far
    // is below 2^-54 of the sum and, times p, below 2^-54 of the weighted sum
    // (at least .0005 of the sum): less than half a unit in the last place of
    // both, so adding it, or any later one, changes neither sum.
    double top = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < kGrid; ++i) {
        const double l = c + da * logP_[static_cast<std::size_t>(i)] + rest * logQ_[static_cast<std::size_t>(i)];
        if (l < -750) continue;  // exp gives exactly 0
        if (l < top - 46) break;
        const double w = std::exp(l);
        spw += p_[static_cast<std::size_t>(i)] * w;
        sw += w;
        top = std::max(top, l);
    }
    // When every weight was skipped or underflowed, this falls back as RegionProbability does.
    if (sw == 0) return ShiftedMean(c, da, rest, p_.data(), logP_.data(), logQ_.data());
    return spw / sw;
}

}  // namespace tv
