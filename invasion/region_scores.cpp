#include "invasion/region_scores.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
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

WeightScaling ScaleTargetWeights(const SpeciesAgreement& a, int t, double x, double y, std::vector<double>& w) {
    WeightScaling result;
    // The logarithm of each weight; -Inf for a weight that is exactly 0.
    constexpr double kNone = -std::numeric_limits<double>::infinity();
    std::vector<double> logs(w.size(), kNone);
    bool positive = false;
    for (int k = 1; k <= a.s; ++k) {
        const int o = a.validPairs(t, k);
        if (k == t || o < 1) continue;
        const int h = a.sameOrderPairs(t, k);
        double& l = logs[static_cast<std::size_t>(k - 1)];
        if (h == 0) {
            if (x < 0) {
                result.infinite = k;
                return result;
            }
            if (x > 0) continue;                       // 0^x = 0
            l = y * std::log(static_cast<double>(o));  // 0^0 = 1
        } else {
            l = x * std::log(static_cast<double>(h) / o) + y * std::log(static_cast<double>(o));
        }
        positive = true;
    }
    double sum = 0;
    for (double v : w) sum += v;
    // Four times the weights bounds every sum of codes times weights.
    if (std::isfinite(4 * sum) && (sum >= std::numeric_limits<double>::min() || !positive)) return result;
    const double largest = *std::max_element(logs.begin(), logs.end());
    for (std::size_t k = 0; k < w.size(); ++k) w[k] = logs[k] == kNone ? 0 : std::exp(logs[k] - largest);
    result.relative = true;
    result.log10Largest = largest / std::log(10.0);
    return result;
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

// Adds the codes c of `species` species (one after the other) over `count`
// pairs: forward += c w (the pair as it stands), backward += c' w (the pair
// the other way round, whose code c' mirrors c), total += w where c is not 0.
void AddSpeciesPlain(const std::uint8_t* const* codes, const double* w, int species, std::size_t from, std::size_t to,
                     double* forward, double* backward, double* total) {
    for (std::size_t i = from; i < to; ++i) {
        double f = forward[i], b = backward[i], t = total[i];
        for (int k = 0; k < species; ++k) {
            const double c = codes[k][i];
            const bool compared = codes[k][i] != 0;
            f += c * w[k];
            b += (compared ? 4.0 - c : 0.0) * w[k];
            t += compared ? w[k] : 0.0;
        }
        forward[i] = f;
        backward[i] = b;
        total[i] = t;
    }
}

#if defined(__x86_64__)
// The same four pairs at a time; each lane does the operations of
// AddSpeciesPlain in their order, so the sums are equal to the bit.
__attribute__((target("avx"))) void AddSpeciesAvx(const std::uint8_t* const* codes, const double* w, int species,
                                                  std::size_t from, std::size_t to, double* forward, double* backward,
                                                  double* total) {
    const __m256d four = _mm256_set1_pd(4.0), zero = _mm256_setzero_pd();
    std::size_t i = from;
    for (; i + 4 <= to; i += 4) {
        __m256d f = _mm256_loadu_pd(forward + i), b = _mm256_loadu_pd(backward + i), t = _mm256_loadu_pd(total + i);
        for (int k = 0; k < species; ++k) {
            std::int32_t packed;
            std::memcpy(&packed, codes[k] + i, sizeof packed);
            const __m256d c = _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(packed)));
            const __m256d compared = _mm256_cmp_pd(c, zero, _CMP_GT_OQ);
            const __m256d wv = _mm256_broadcast_sd(w + k);
            f = _mm256_add_pd(f, _mm256_mul_pd(c, wv));
            b = _mm256_add_pd(b, _mm256_mul_pd(_mm256_and_pd(compared, _mm256_sub_pd(four, c)), wv));
            t = _mm256_add_pd(t, _mm256_and_pd(compared, wv));
        }
        _mm256_storeu_pd(forward + i, f);
        _mm256_storeu_pd(backward + i, b);
        _mm256_storeu_pd(total + i, t);
    }
    AddSpeciesPlain(codes, w, species, i, to, forward, backward, total);
}
#endif

void AddSpecies(const std::uint8_t* const* codes, const double* w, int species, std::size_t from, std::size_t to,
                double* forward, double* backward, double* total) {
#if defined(__x86_64__)
    if (HasAvx()) {
        AddSpeciesAvx(codes, w, species, from, to, forward, backward, total);
        return;
    }
#endif
    AddSpeciesPlain(codes, w, species, from, to, forward, backward, total);
}

}  // namespace

void BuildOrderMatrix(const PairCodes& codes, const std::vector<double>& weights, const std::vector<int>& kept,
                      RegionMatrix& out, PairSums& work) {
    std::vector<const std::uint8_t*> active;
    std::vector<double> activeWeights;
    for (int k = 1; k <= codes.species(); ++k)
        if (weights[static_cast<std::size_t>(k - 1)] != 0) {
            active.push_back(codes.upper(k));
            activeWeights.push_back(weights[static_cast<std::size_t>(k - 1)]);
        }
    const std::size_t pairs = codes.pairs();
    work.forward.assign(pairs, 0.0);
    work.backward.assign(pairs, 0.0);
    work.total.assign(pairs, 0.0);
    // A block of pairs stays in the nearest cache while every species adds
    // to it, eight species in one pass over the block.
    const int species = static_cast<int>(active.size());
    for (std::size_t from = 0; from < pairs; from += kBlock) {
        const std::size_t to = std::min(from + kBlock, pairs);
        for (int k = 0; k < species; k += 8)
            AddSpecies(active.data() + k, activeWeights.data() + k, std::min(8, species - k), from, to,
                       work.forward.data(), work.backward.data(), work.total.data());
    }
    const int n = static_cast<int>(kept.size());
    out.n = n;
    const std::size_t cells = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    out.value.resize(cells);
    out.total.resize(cells);
    // Both cells of a pair, (a, b) and (b, a), in square tiles so that the
    // cells written across a column stay in the cache.
    constexpr int kTile = 32;
    for (int a0 = 1; a0 <= n; a0 += kTile)
        for (int b0 = a0; b0 <= n; b0 += kTile)
            for (int a = a0; a < a0 + kTile && a <= n; ++a) {
                const int i = kept[static_cast<std::size_t>(a - 1)];
                for (int b = std::max(b0, a + 1); b < b0 + kTile && b <= n; ++b) {
                    const std::size_t p = codes.pairIndex(i, kept[static_cast<std::size_t>(b - 1)]);
                    const double t = work.total[p];
                    // Divided whether compared or not, and the quotient taken
                    // only where compared: no branch to mispredict.
                    const bool compared = t > 0;
                    const double divisor = compared ? t : 1.0;
                    const double forward = work.forward[p] / divisor, backward = work.backward[p] / divisor;
                    out.total[out.cell(a, b)] = out.total[out.cell(b, a)] = t;
                    out.value[out.cell(a, b)] = compared ? forward : 0.0;
                    out.value[out.cell(b, a)] = compared ? backward : 0.0;
                }
            }
    // A region against itself: 2 for every species with a year there.
    for (int a = 1; a <= n; ++a) {
        const int i = kept[static_cast<std::size_t>(a - 1)];
        double sum = 0, total = 0;
        for (int k = 1; k <= codes.species(); ++k) {
            const double w = weights[static_cast<std::size_t>(k - 1)];
            if (w != 0 && codes.hasYear(k, i)) {
                sum += 2.0 * w;
                total += w;
            }
        }
        out.total[out.cell(a, a)] = total;
        out.value[out.cell(a, a)] = total > 0 ? sum / total : 0.0;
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
            if (!reached[static_cast<std::size_t>(r - 1)] && m.weightTotal(r, l) > 0) {
                reached[static_cast<std::size_t>(r - 1)] = 1;
                queue.push_back(r);
            }
    }
    return static_cast<int>(queue.size()) == n;
}

void FillGaps(RegionMatrix& m, bool rowMeans) {
    const std::size_t n = static_cast<std::size_t>(m.n);
    const double* total = m.total.data();
    double* value = m.value.data();
    // Row sums cell by cell along each row, gathered column after column
    // (the matrix is held by columns); the overall mean from the row sums.
    // A cell without comparisons (value 0) adds 0 to its row's sum and count.
    std::vector<double> rowSum(n, 0.0);
    std::vector<long long> rowCount(n, 0);
    double* sum = rowSum.data();
    long long* count = rowCount.data();
    for (std::size_t c = 0; c < n; ++c)
        for (std::size_t l = 0; l < n; ++l) {
            const bool compared = total[c * n + l] > 0;
            sum[l] += value[c * n + l] * static_cast<double>(compared);
            count[l] += compared;
        }
    double all = 0;
    long long allCount = 0;
    for (std::size_t l = 0; l < n; ++l) {
        all += sum[l];
        allCount += count[l];
    }
    // Nothing compared at all (a single region without a year): nothing to fill with.
    if (allCount == 0) return;
    const double overall = all / static_cast<double>(allCount);
    std::vector<double> fill(n, overall);
    if (rowMeans)
        for (std::size_t l = 0; l < n; ++l)
            if (count[l] > 0) fill[l] = sum[l] / static_cast<double>(count[l]);
    for (std::size_t c = 0; c < n; ++c)
        for (std::size_t l = 0; l < n; ++l) value[c * n + l] = total[c * n + l] > 0 ? value[c * n + l] : fill[l];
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
