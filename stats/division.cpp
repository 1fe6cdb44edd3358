#include "stats/division.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/numform.h"

namespace tv {

double CutSetCount(int cuts) {
    if (cuts < 0 || cuts > 100) return 0;
    double count = 1;
    for (int f = 0; f < cuts; ++f) count = count * (100 - f) / (f + 1);
    return std::round(count);
}

namespace {

// Eigenvalues within this relative distance of the largest one count as the
// same eigenvalue (the solver's own error is near 1E-15).
constexpr double kRepeatedEigenvalue = 1e-9;

// Cyclic Jacobi rotations on a symmetric matrix: on return a holds the
// eigenvalues on its diagonal and v the eigenvectors as columns.
void Jacobi(std::vector<double>& a, std::vector<double>& v, int p) {
    auto at = [p](std::vector<double>& m, int r, int c) -> double& { return m[static_cast<std::size_t>(r * p + c)]; };
    v.assign(static_cast<std::size_t>(p * p), 0.0);
    for (int i = 0; i < p; ++i) at(v, i, i) = 1;
    for (int sweep = 0; sweep < 100; ++sweep) {
        double off = 0, diag = 0;
        for (int r = 0; r < p; ++r)
            for (int c = 0; c < p; ++c) (r == c ? diag : off) += at(a, r, c) * at(a, r, c);
        if (off <= 1e-30 * std::max(diag, 1e-300)) break;
        for (int r = 0; r < p - 1; ++r)
            for (int c = r + 1; c < p; ++c) {
                double arc = at(a, r, c);
                if (arc == 0) continue;
                double theta = (at(a, c, c) - at(a, r, r)) / (2 * arc);
                double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
                double cs = 1 / std::sqrt(t * t + 1), sn = t * cs;
                for (int k = 0; k < p; ++k) {  // columns r and c
                    double akr = at(a, k, r), akc = at(a, k, c);
                    at(a, k, r) = cs * akr - sn * akc;
                    at(a, k, c) = sn * akr + cs * akc;
                }
                for (int k = 0; k < p; ++k) {  // rows r and c
                    double ark = at(a, r, k), ack = at(a, c, k);
                    at(a, r, k) = cs * ark - sn * ack;
                    at(a, c, k) = sn * ark + cs * ack;
                }
                for (int k = 0; k < p; ++k) {
                    double vkr = at(v, k, r), vkc = at(v, k, c);
                    at(v, k, r) = cs * vkr - sn * vkc;
                    at(v, k, c) = sn * vkr + cs * vkc;
                }
            }
    }
}

// Iterates the cut sets 1 <= c1 < ... < cK <= 100 in lexicographic order.
bool NextCutSet(std::vector<int>& c) {
    int k = static_cast<int>(c.size());
    for (int i = k - 1; i >= 0; --i) {
        if (c[static_cast<std::size_t>(i)] < 100 - (k - 1 - i)) {
            ++c[static_cast<std::size_t>(i)];
            for (int j = i + 1; j < k; ++j) c[static_cast<std::size_t>(j)] = c[static_cast<std::size_t>(j - 1)] + 1;
            return true;
        }
    }
    return false;
}

// Count, sum of squared deviations, smallest and largest score of the figures
// whose positions lie in [lo, hi), for every 0 <= lo <= hi <= 101. Figures of
// the same membership give the same bits whatever the range, so equal
// partitions score exactly equally.
struct RangeStats {
    static constexpr int kSpan = 102;
    std::vector<int> count;
    std::vector<double> ss, lo, hi;
    std::size_t at(int a, int b) const { return static_cast<std::size_t>(a * kSpan + b); }

    RangeStats(const std::vector<double>& sorted, const std::vector<int>& start) {
        std::size_t cells = static_cast<std::size_t>(kSpan * kSpan);
        count.assign(cells, 0);
        ss.assign(cells, 0.0);
        lo.assign(cells, 0.0);
        hi.assign(cells, 0.0);
        for (int a = 0; a < kSpan; ++a) {
            int first = start[static_cast<std::size_t>(a)];
            int i = first;
            double mean = 0, m2 = 0, mn = 0, mx = 0;
            for (int b = a; b < kSpan; ++b) {
                int end = start[static_cast<std::size_t>(b)];
                for (; i < end; ++i) {
                    double s = sorted[static_cast<std::size_t>(i)];
                    int n = i - first + 1;
                    double d = s - mean;
                    mean += d / n;
                    m2 += d * (s - mean);
                    if (n == 1) mn = mx = s;
                    mn = std::min(mn, s);
                    mx = std::max(mx, s);
                }
                std::size_t k = at(a, b);
                count[k] = i - first;
                ss[k] = m2;
                lo[k] = mn;
                hi[k] = mx;
            }
        }
    }
};

std::string RowText(const std::vector<double>& r, int p, int j) {
    std::string line;
    for (int k = 0; k < p; ++k) line += " " + NumberText(r[static_cast<std::size_t>(j * p + k)]);
    return line;
}

// The standardised values z[j][i] of the group: mean 0 and sample standard
// deviation 1 for every variable.
std::vector<std::vector<double>> Standardise(const DivisionGroup& group, int p, int n) {
    std::vector<std::vector<double>> z(static_cast<std::size_t>(p), std::vector<double>(static_cast<std::size_t>(n)));
    for (int j = 0; j < p; ++j) {
        const auto& x = group.values[static_cast<std::size_t>(j)];
        double mean = 0;
        for (int i = 0; i < n; ++i) mean += x[static_cast<std::size_t>(i)];
        mean /= n;
        double sq = 0;
        for (int i = 0; i < n; ++i)
            sq += (x[static_cast<std::size_t>(i)] - mean) * (x[static_cast<std::size_t>(i)] - mean);
        double sd = std::sqrt(sq / (n - 1));
        for (int i = 0; i < n; ++i)
            z[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] = (x[static_cast<std::size_t>(i)] - mean) / sd;
    }
    return z;
}

// The correlation matrix R (p x p, row-major) of standardised values.
std::vector<double> CorrelationMatrix(const std::vector<std::vector<double>>& z, int p, int n) {
    std::vector<double> R(static_cast<std::size_t>(p * p), 0.0);
    for (int j = 0; j < p; ++j)
        for (int k = 0; k < p; ++k) {
            if (j == k) {
                R[static_cast<std::size_t>(j * p + k)] = 1;
                continue;
            }
            double s = 0;
            for (int i = 0; i < n; ++i)
                s += z[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] *
                     z[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)];
            R[static_cast<std::size_t>(j * p + k)] = s / n;
        }
    return R;
}

// The score of every figure on the axis v.
std::vector<double> AxisScores(const std::vector<std::vector<double>>& z, const std::vector<double>& v, int p, int n) {
    std::vector<double> score(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < p; ++j)
            score[static_cast<std::size_t>(i)] +=
                z[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] * v[static_cast<std::size_t>(j)];
    return score;
}

// The details of the ordination: the variables by their component of the
// axis and the figures by their score, each from the largest down.
void LogOrdination(const DivisionGroup& group, const std::vector<double>& v, const std::vector<double>& score,
                   std::vector<std::string>& log) {
    const int p = static_cast<int>(v.size());
    const int n = static_cast<int>(score.size());
    log.push_back(" ");
    log.push_back("変数の固有ベクトル");
    std::vector<int> order(static_cast<std::size_t>(p));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return v[static_cast<std::size_t>(a)] > v[static_cast<std::size_t>(b)]; });
    for (int j : order)
        log.push_back(group.variables[static_cast<std::size_t>(j)] + " " + NumberText(v[static_cast<std::size_t>(j)]));
    log.push_back(" ");
    log.push_back("サンプルのスコア");
    std::vector<int> byScore(static_cast<std::size_t>(n));
    std::iota(byScore.begin(), byScore.end(), 0);
    std::stable_sort(byScore.begin(), byScore.end(), [&](int a, int b) {
        return score[static_cast<std::size_t>(a)] > score[static_cast<std::size_t>(b)];
    });
    for (int i : byScore)
        log.push_back(group.figures[static_cast<std::size_t>(i)] + " " +
                      NumberText(score[static_cast<std::size_t>(i)]));
    log.push_back(" ");
}

// The scores placed on the 101 positions of their range: each figure's
// position, the figures in order of position, their scores in that order
// and where each position starts among them (kSpan + 1 entries).
struct Positions {
    std::vector<int> pos, byPos;
    std::vector<double> sorted;
    std::vector<int> start;

    Positions(const std::vector<double>& score, double smin, double range) {
        const int n = static_cast<int>(score.size());
        pos.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            pos[static_cast<std::size_t>(i)] =
                static_cast<int>(Int((score[static_cast<std::size_t>(i)] - smin) / range * 100));
        byPos.resize(static_cast<std::size_t>(n));
        std::iota(byPos.begin(), byPos.end(), 0);
        std::stable_sort(byPos.begin(), byPos.end(), [&](int a, int b) {
            return pos[static_cast<std::size_t>(a)] < pos[static_cast<std::size_t>(b)];
        });
        sorted.resize(static_cast<std::size_t>(n));
        start.assign(RangeStats::kSpan + 1, n);
        for (int r = n - 1; r >= 0; --r) {
            int i = byPos[static_cast<std::size_t>(r)];
            sorted[static_cast<std::size_t>(r)] = score[static_cast<std::size_t>(i)];
            for (int q = pos[static_cast<std::size_t>(i)]; q >= 0 && start[static_cast<std::size_t>(q)] > r; --q)
                start[static_cast<std::size_t>(q)] = r;
        }
        for (int q = RangeStats::kSpan - 1; q >= 0; --q)
            start[static_cast<std::size_t>(q)] =
                std::min(start[static_cast<std::size_t>(q)], start[static_cast<std::size_t>(q + 1)]);
    }
};

// The best cut set of the search: the cuts, the score of the criterion
// (below 1e30 once a cut set was scored) and the smallest scores of the
// normal and the uniform model.
struct BestCuts {
    std::vector<int> cuts;
    double criterion = 1e30;
    double normal = 1e300, uniform = 1e300;
};

// The exhaustive search over the cut sets of the positions: one pass with
// the uniform model for the likelihood ratio, then one with the normal model.
BestCuts SearchCuts(const RangeStats& ranges, const DivisionSettings& settings, int n, double floor,
                    const Feedback& progress) {
    const int K = std::max(0, settings.cuts);
    const int m = K + 1;
    const int minCount = settings.equalDeviation ? 1 : 2;
    const double lnC = 0.5 * std::log(6.283184);
    double D = 1;
    for (int f = 0; f < K; ++f) D *= 100 + 2 * K - f;

    std::vector<std::size_t> cell(static_cast<std::size_t>(m));
    std::vector<int> cnt(static_cast<std::size_t>(m));
    std::vector<double> lnw(static_cast<std::size_t>(m));
    // Fills the subgroups of a cut set; false when one is below the minimum.
    auto fill = [&](const std::vector<int>& c) {
        int a = 0;
        for (int k = 0; k < m; ++k) {
            int b = k < K ? c[static_cast<std::size_t>(k)] : RangeStats::kSpan - 1;
            cell[static_cast<std::size_t>(k)] = ranges.at(a, b);
            cnt[static_cast<std::size_t>(k)] = ranges.count[cell[static_cast<std::size_t>(k)]];
            if (cnt[static_cast<std::size_t>(k)] < minCount) return false;
            a = b;
        }
        double inv = 0;
        if (settings.weighting == DivisionWeighting::Inverse)
            for (int k = 0; k < m; ++k) inv += 1.0 / cnt[static_cast<std::size_t>(k)];
        for (int k = 0; k < m; ++k) {
            double w = settings.weighting == DivisionWeighting::Weighted
                           ? static_cast<double>(cnt[static_cast<std::size_t>(k)]) / n
                       : settings.weighting == DivisionWeighting::Unweighted
                           ? 1.0 / m
                           : (1.0 / cnt[static_cast<std::size_t>(k)]) / inv;
            lnw[static_cast<std::size_t>(k)] = std::log(w);
        }
        return true;
    };
    // Runs one pass over every cut set; score returns false for a set that
    // is passed over.
    auto pass = [&](const char* name, auto&& score) {
        if (K > 100) return;  // no K distinct cuts among 100 positions
        std::vector<int> c(static_cast<std::size_t>(K));
        std::iota(c.begin(), c.end(), 1);
        double t = 0, shown = -1;
        do {
            ++t;
            double share = Int(t * 100 / D * 100) / 100;
            if (share != shown && progress) {
                shown = share;
                progress(name + NumberText(share) + " %");
                // The window closed: the caller asks the feedback again.
                if (progress.stopRequested()) return;
            }
            if (fill(c)) score(c);
        } while (K > 0 && NextCutSet(c));
    };

    BestCuts found;
    const bool ratio = settings.criterion == DivisionCriterion::LikelihoodRatio;
    double bestU = 1e300;
    if (ratio)
        pass("一様分布　", [&](const std::vector<int>&) {
            double U = 0;
            for (int k = 0; k < m; ++k) {
                std::size_t e = cell[static_cast<std::size_t>(k)];
                double width = std::max(ranges.hi[e] - ranges.lo[e], floor);
                U += cnt[static_cast<std::size_t>(k)] * (std::log(width) + lnw[static_cast<std::size_t>(k)]);
            }
            if (U < bestU) bestU = U;
            return true;
        });

    double bestN = 1e300, best = 1e30;
    std::vector<int> bestCuts;
    const int q = settings.equalDeviation ? m + 1 : 2 * m;
    pass("正規分布　", [&](const std::vector<int>& c) {
        double N = 0;
        if (settings.equalDeviation) {
            if (m == n) return;
            double ss = 0;
            for (int k = 0; k < m; ++k) ss += ranges.ss[cell[static_cast<std::size_t>(k)]];
            double sd = std::max(std::sqrt(ss / (n - m)), floor);
            double lnsd = std::log(sd);
            for (int k = 0; k < m; ++k)
                N += cnt[static_cast<std::size_t>(k)] * (lnC + lnsd + lnw[static_cast<std::size_t>(k)]);
            N += ss / (2 * sd * sd);
        } else {
            for (int k = 0; k < m; ++k) {
                std::size_t e = cell[static_cast<std::size_t>(k)];
                int nk = cnt[static_cast<std::size_t>(k)];
                double sd = std::max(std::sqrt(ranges.ss[e] / (nk - 1)), floor);
                N += nk * (lnC + std::log(sd) + lnw[static_cast<std::size_t>(k)]) + ranges.ss[e] / (2 * sd * sd);
            }
        }
        double C = N;
        switch (settings.criterion) {
            case DivisionCriterion::Likelihood: break;
            case DivisionCriterion::LikelihoodRatio: C = N - bestU; break;
            case DivisionCriterion::MDL: C = N + q / 2.0 * std::log(static_cast<double>(n)); break;
            case DivisionCriterion::AIC: C = 2.0 * q + 2 * N; break;
        }
        if (C < best) {
            best = C;
            bestCuts = c;
        }
        if (N < bestN) bestN = N;
    });
    found.cuts = std::move(bestCuts);
    found.criterion = best;
    found.normal = bestN;
    found.uniform = bestU;
    return found;
}

// The table of the likelihood ratio: the best scores of the two models by
// the number of subgroups.
void LogLikelihoodRatio(int m, double bestN, double bestU, std::vector<std::string>& log) {
    log.push_back("分割数と最大対数尤度");
    log.push_back("分割数　正規分布　一様分布　最大対数尤度の差");
    for (int r = 1; r <= m; ++r) {
        double nStar = r == m ? bestN : 1e300, uStar = r == m ? bestU : 1e300;
        log.push_back(NumberText(r) + " " + NumberText(-nStar) + " " + NumberText(-uStar) + " " +
                      NumberText(uStar - nStar));
    }
    log.push_back(" ");
}

// The subgroups of the cut set with their score ranges and counts in the
// log; result receives the subgroup of every figure.
void ApplyCuts(const RangeStats& ranges, const std::vector<int>& cuts, const std::vector<int>& pos, double smin,
               double smax, std::vector<std::string>& log, std::vector<int>& result) {
    const int K = static_cast<int>(cuts.size());
    const double range = smax - smin;
    int a = 0;
    for (int k = 0; k <= K; ++k) {
        int b = k < K ? cuts[static_cast<std::size_t>(k)] : RangeStats::kSpan - 1;
        double lower = k == 0 ? smin : smin + a / 100.0 * range;
        double upper = k < K ? smin + b / 100.0 * range : smax;
        log.push_back("グループ" + std::to_string(k) + "     from " + NumberText(lower) + " to " + NumberText(upper) +
                      ":  " + NumberText(ranges.count[ranges.at(a, b)]));
        a = b;
    }
    for (std::size_t i = 0; i < pos.size(); ++i) {
        int below = 0;
        for (int c : cuts) below += c <= pos[i];
        result[i] = below;
    }
}

}  // namespace

PrincipalAxis FirstPrincipalAxis(const std::vector<double>& matrix, int p) {
    PrincipalAxis out;
    if (p <= 0) return out;
    std::vector<double> a = matrix, v;
    Jacobi(a, v, p);
    auto vec = [&](int r, int c) { return v[static_cast<std::size_t>(r * p + c)]; };
    double top = a[0];
    for (int i = 1; i < p; ++i) top = std::max(top, a[static_cast<std::size_t>(i * p + i)]);
    std::vector<int> space;
    for (int i = 0; i < p; ++i)
        if (std::fabs(a[static_cast<std::size_t>(i * p + i)] - top) <=
            kRepeatedEigenvalue * std::max(1.0, std::fabs(top)))
            space.push_back(i);
    std::vector<double> axis(static_cast<std::size_t>(p), 0.0);
    for (int unit = 0; unit < p; ++unit) {
        std::fill(axis.begin(), axis.end(), 0.0);
        for (int i : space) {
            double coef = vec(unit, i);
            for (int r = 0; r < p; ++r) axis[static_cast<std::size_t>(r)] += coef * vec(r, i);
        }
        double len = std::sqrt(std::inner_product(axis.begin(), axis.end(), axis.begin(), 0.0));
        if (len > 1e-8) {
            for (double& x : axis) x /= len;
            break;
        }
    }
    // The largest component (the first of equal ones) points the axis.
    int lead = 0;
    for (int r = 1; r < p; ++r)
        if (std::fabs(axis[static_cast<std::size_t>(r)]) > std::fabs(axis[static_cast<std::size_t>(lead)]) + 1e-12)
            lead = r;
    if (axis[static_cast<std::size_t>(lead)] < 0)
        for (double& x : axis) x = -x;
    out.axis = std::move(axis);
    out.eigenvalue = top;
    return out;
}

std::vector<int> DivideGroup(const DivisionGroup& group, const DivisionSettings& settings,
                             std::vector<std::string>& log, const Feedback& progress) {
    const int p = static_cast<int>(group.variables.size());
    const int n = static_cast<int>(group.figures.size());
    const int K = std::max(0, settings.cuts);
    std::vector<int> result(static_cast<std::size_t>(n), 0);
    if (p < 1 || n < 2) return result;

    const std::vector<std::vector<double>> z = Standardise(group, p, n);
    const std::vector<double> R = CorrelationMatrix(z, p, n);
    if (settings.details) {
        log.push_back("相関係数行列（順番は上記の変数リストとおなじ）");
        for (int j = 0; j < p; ++j) log.push_back(RowText(R, p, j));
    }

    PrincipalAxis pa = FirstPrincipalAxis(R, p);
    const std::vector<double> score = AxisScores(z, pa.axis, p, n);
    log.push_back("寄与率　　：" + NumberText(std::fabs(pa.eigenvalue) / p * 100) + " %");
    if (settings.details) LogOrdination(group, pa.axis, score, log);

    const double smin = *std::min_element(score.begin(), score.end());
    const double smax = *std::max_element(score.begin(), score.end());
    if (!(smax > smin)) {
        // No position can be given on an axis of zero length.
        log.push_back("分割せず");
        log.push_back("　");
        return result;
    }
    const double range = smax - smin;
    const Positions positions(score, smin, range);
    const RangeStats ranges(positions.sorted, positions.start);

    const BestCuts best = SearchCuts(ranges, settings, n, range / 10000, progress);
    if (settings.criterion == DivisionCriterion::LikelihoodRatio)
        LogLikelihoodRatio(K + 1, best.normal, best.uniform, log);

    log.push_back("分割結果 ");
    log.push_back("第１主成分値範囲  　 サンプル数");
    if (best.criterion < 1e30) ApplyCuts(ranges, best.cuts, positions.pos, smin, smax, log, result);
    for (int r = 0; r < 3; ++r) log.push_back(" ");
    return result;
}

}  // namespace tv
