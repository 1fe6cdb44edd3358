#include "invasion/region_scores.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "core/binomial.h"
#include "core/eigenvector.h"
#include "core/numform.h"
#include "platform/cpu_features.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tv {

double TargetWeight(const SpeciesAgreement& a, int t, int k, double x, double y) {
    if (k == t) return 0;
    const int o = a.validPairs(t, k);
    if (o < 1) return 0;
    const int h = a.sameOrderPairs(t, k);
    return std::pow(static_cast<double>(h) / o, x) * std::pow(static_cast<double>(o), y);
}

std::vector<double> TargetWeights(const SpeciesAgreement& a, int t, double x, double y) {
    std::vector<double> w(static_cast<std::size_t>(a.s));
    for (int k = 1; k <= a.s; ++k) w[static_cast<std::size_t>(k - 1)] = TargetWeight(a, t, k, x, y);
    return w;
}

double ReproducibilityWeight(const SpeciesAgreement& a, int k, const Feedback& feedback) {
    const int o = a.validPairs(k, k);
    double r = 0;
    if (!BinomOverlap(o, o, o, o, r, feedback)) return 0;
    return r;
}

std::string WeightShareText(int k, int s) {
    const double share = static_cast<double>(k) / s * 100;
    return NumberText(RoundHalfEven(share * 10) / 10) + " %";
}

// ---------------------------------------------------------------- OrderMatrix

namespace {

// Pairs summed over all species before the next block is taken, so that the
// block's sums stay in the processor's nearest cache.
constexpr std::size_t kBlock = 1024;

// Adds one species' codes c over `count` pairs: forward += c w (the pair as
// it stands), backward += c' w (the pair the other way round, whose code c'
// mirrors c), total += w where c is not 0.
void AddSpeciesPlain(const std::uint8_t* codes, double w, std::size_t count, double* forward, double* backward,
                     double* total) {
    for (std::size_t i = 0; i < count; ++i) {
        const double c = codes[i];
        const bool compared = codes[i] != 0;
        forward[i] += c * w;
        backward[i] += (compared ? 4.0 - c : 0.0) * w;
        total[i] += compared ? w : 0.0;
    }
}

#if defined(__x86_64__)
// The same four pairs at a time; each lane does the operations of
// AddSpeciesPlain in their order, so the sums are equal to the bit.
__attribute__((target("avx"))) void AddSpeciesAvx(const std::uint8_t* codes, double w, std::size_t count,
                                                  double* forward, double* backward, double* total) {
    const __m256d wv = _mm256_set1_pd(w), four = _mm256_set1_pd(4.0), zero = _mm256_setzero_pd();
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        std::int32_t packed;
        std::memcpy(&packed, codes + i, sizeof packed);
        const __m256d c = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(packed)));
        const __m256d compared = _mm256_cmp_pd(c, zero, _CMP_GT_OQ);
        _mm256_storeu_pd(forward + i, _mm256_add_pd(_mm256_loadu_pd(forward + i), _mm256_mul_pd(c, wv)));
        const __m256d mirrored = _mm256_and_pd(compared, _mm256_sub_pd(four, c));
        _mm256_storeu_pd(backward + i, _mm256_add_pd(_mm256_loadu_pd(backward + i), _mm256_mul_pd(mirrored, wv)));
        _mm256_storeu_pd(total + i, _mm256_add_pd(_mm256_loadu_pd(total + i), _mm256_and_pd(compared, wv)));
    }
    AddSpeciesPlain(codes + i, w, count - i, forward + i, backward + i, total + i);
}
#endif

void AddSpecies(const std::uint8_t* codes, double w, std::size_t count, double* forward, double* backward,
                double* total) {
#if defined(__x86_64__)
    if (HasAvx()) {
        AddSpeciesAvx(codes, w, count, forward, backward, total);
        return;
    }
#endif
    AddSpeciesPlain(codes, w, count, forward, backward, total);
}

}  // namespace

void BuildOrderMatrix(const PairCodes& codes, const std::vector<double>& weights, const std::vector<int>& kept,
                      RegionMatrix& out, PairSums& work) {
    std::vector<int> active;
    for (int k = 1; k <= codes.species(); ++k)
        if (weights[static_cast<std::size_t>(k - 1)] != 0) active.push_back(k);
    const std::size_t pairs = codes.pairs();
    work.forward.assign(pairs, 0.0);
    work.backward.assign(pairs, 0.0);
    work.total.assign(pairs, 0.0);
    for (std::size_t from = 0; from < pairs; from += kBlock) {
        const std::size_t count = std::min(kBlock, pairs - from);
        for (int k : active)
            AddSpecies(codes.upper(k) + from, weights[static_cast<std::size_t>(k - 1)], count, work.forward.data() + from,
                       work.backward.data() + from, work.total.data() + from);
    }
    const int n = static_cast<int>(kept.size());
    out.n = n;
    const std::size_t cells = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    out.value.assign(cells, 0.0);
    out.total.assign(cells, 0.0);
    for (int a = 1; a <= n; ++a) {
        const int i = kept[static_cast<std::size_t>(a - 1)];
        double sum = 0, total = 0;
        for (int k : active)
            if (codes.hasYear(k, i)) {
                const double w = weights[static_cast<std::size_t>(k - 1)];
                sum += 2.0 * w;
                total += w;
            }
        out.total[out.cell(a, a)] = total;
        out.value[out.cell(a, a)] = total > 0 ? sum / total : 0.0;
        for (int b = a + 1; b <= n; ++b) {
            const std::size_t p = codes.pairIndex(i, kept[static_cast<std::size_t>(b - 1)]);
            const double t = work.total[p];
            out.total[out.cell(a, b)] = out.total[out.cell(b, a)] = t;
            if (t > 0) {
                out.value[out.cell(a, b)] = work.forward[p] / t;
                out.value[out.cell(b, a)] = work.backward[p] / t;
            }
        }
    }
}

bool RegionsLinked(const RegionMatrix& m, const std::string& prefix, const Feedback& feedback) {
    const int n = m.n;
    if (n == 0) return true;
    feedback(prefix + NumberText(1));
    // The links are symmetric (a pair's two cells share their total), so the
    // regions reached from the first are those reached from any other.
    std::vector<char> reached(static_cast<std::size_t>(n), 0);
    std::vector<int> queue{1};
    reached[0] = 1;
    for (std::size_t q = 0; q < queue.size(); ++q) {
        feedback.yield();
        const int l = queue[q];
        for (int r = 1; r <= n; ++r)
            if (!reached[static_cast<std::size_t>(r - 1)] && m.weightTotal(l, r) > 0) {
                reached[static_cast<std::size_t>(r - 1)] = 1;
                queue.push_back(r);
            }
    }
    return static_cast<int>(queue.size()) == n;
}

void FillGaps(RegionMatrix& m, bool rowMeans) {
    const int n = m.n;
    double all = 0;
    long long allCount = 0;
    std::vector<double> rowMean(static_cast<std::size_t>(n), 0.0);
    std::vector<char> rowHas(static_cast<std::size_t>(n), 0);
    for (int l = 1; l <= n; ++l) {
        double row = 0;
        long long count = 0;
        for (int c = 1; c <= n; ++c)
            if (m.weightTotal(l, c) > 0) {
                all += m.at(l, c);
                ++allCount;
                row += m.at(l, c);
                ++count;
            }
        if (count > 0) {
            rowMean[static_cast<std::size_t>(l - 1)] = row / static_cast<double>(count);
            rowHas[static_cast<std::size_t>(l - 1)] = 1;
        }
    }
    // Nothing compared at all (a single region without a year): nothing to fill with.
    if (allCount == 0) return;
    const double overall = all / static_cast<double>(allCount);
    for (int l = 1; l <= n; ++l) {
        const bool ownRow = rowMeans && rowHas[static_cast<std::size_t>(l - 1)];
        const double fill = ownRow ? rowMean[static_cast<std::size_t>(l - 1)] : overall;
        for (int c = 1; c <= n; ++c)
            if (!(m.weightTotal(l, c) > 0)) m.value[m.cell(l, c)] = fill;
    }
}

std::vector<double> ScoresOf(const RegionMatrix& m, const Feedback& feedback) {
    std::vector<double> v;
    PrincipalEigenvectorByColumns(m.n, m.value, v, feedback);
    return v;
}

std::vector<int> RankOrder(const std::vector<double>& score) {
    std::vector<int> order(score.size());
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return score[static_cast<std::size_t>(a - 1)] > score[static_cast<std::size_t>(b - 1)];
    });
    return order;
}

}  // namespace tv
