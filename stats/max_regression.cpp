/*
 * Computes maximum- or minimum-value regression with bootstrap resampling. For each model size c
 * up to largestModel, every combination of c variables and every point of a 20-step weight grid is
 * scored by the mean correlation r over N draws. The candidate with the largest r² is kept. One
 * Drawer is built per run and reused for every draw: it resamples D = J·G cases, builds the
 * weighted score of standardised variables, sorts by score, cuts the sorted cases into J groups of
 * G, and correlates each group's extreme y with that case's score. The chosen model is then
 * redrawn B times to give percentiles of r and an averaged regression in the raw variables.
 */
#include "stats/max_regression.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/numform.h"

namespace tv {

namespace {

// Per-variable statistics of one draw. In the reliability stage each field is summed over the B
// draws and divided by B at the end.
struct VariableStats {
    double mean = 0, sd = 0, min = 0, max = 0;
};

// One bootstrap draw of D cases and its correlation between group extremes
// and their scores.
class Drawer {
public:
    // Every buffer is sized once for D = J·G draw positions, so the draws do no allocation. For
    // example, J = 3 and G = 100 give 300 positions, whatever the number of valid cases n is.
    Drawer(const MaxRegInput& in, int J) : in_(in), n_(static_cast<int>(in.y.size())), J_(J), G_(in.groupSize) {
        D_ = J_ * G_;
        idx_.resize(static_cast<std::size_t>(D_));
        score_.resize(static_cast<std::size_t>(D_));
        order_.resize(static_cast<std::size_t>(D_));
        spare_.resize(static_cast<std::size_t>(D_));
        keys_.resize(static_cast<std::size_t>(D_));
        gx_.resize(static_cast<std::size_t>(J_));
        gy_.resize(static_cast<std::size_t>(J_));
    }

    // Draws until one is accepted; false when kMaxDiscardedDraws draws in a
    // row were discarded. before() is called before every draw.
    template <typename Before>
    bool accepted(const std::vector<int>& vars, const std::vector<double>& w, UniformSource& uniform, Before&& before,
                  double& r) {
        // A discarded draw is retried with fresh random numbers. before() runs ahead of every
        // attempt, retries included, so a progress callback sees each attempt.
        for (int tries = 0; tries < kMaxDiscardedDraws; ++tries) {
            before();
            if (draw(vars, w, uniform, r)) return true;
        }
        return false;
    }

    // The statistics of the last accepted draw.
    const std::vector<VariableStats>& variables() const { return stats_; }
    const std::vector<double>& groupX() const { return gx_; }
    const std::vector<double>& groupY() const { return gy_; }
    int groups() const { return J_; }

private:
    // Returns false, with r left unchanged, when a chosen variable has no spread in the draw or
    // when the group extremes or their scores all coincide.
    bool draw(const std::vector<int>& vars, const std::vector<double>& w, UniformSource& uniform, double& r) {
        const int c = static_cast<int>(vars.size());
        for (int i = 0; i < D_; ++i) {
            // The draw is with replacement. The min with n_ keeps the index in 0..n−1 even if the
            // product reaches n, so the last case can be picked but no case past it.
            int k = static_cast<int>(Int(uniform() * n_)) + 1;
            idx_[static_cast<std::size_t>(i)] = std::min(k, n_) - 1;
        }
        stats_.assign(static_cast<std::size_t>(c), VariableStats{});
        std::fill(score_.begin(), score_.end(), 0.0);
        for (int v = 0; v < c; ++v) {
            const std::vector<double>& x = in_.x[static_cast<std::size_t>(vars[static_cast<std::size_t>(v)])];
            double sum = 0, sq = 0, mn = std::numeric_limits<double>::infinity(), mx = -mn;
            for (int i = 0; i < D_; ++i) {
                double value = x[static_cast<std::size_t>(idx_[static_cast<std::size_t>(i)])];
                sum += value;
                sq += value * value;
                mn = std::min(mn, value);
                mx = std::max(mx, value);
            }
            // Sample variance with divisor D−1, which is at least 3 because J ≥ 2 and G ≥ 2 in any
            // run that gets this far. The test !(variance > 0) also rejects a NaN, so a variable
            // that is constant in the draw discards the whole draw before its sd is used as a
            // divisor.
            double variance = (sq - sum * sum / D_) / (D_ - 1);
            if (!(variance > 0)) return false;
            VariableStats& s = stats_[static_cast<std::size_t>(v)];
            s.mean = sum / D_;
            s.sd = std::sqrt(variance);
            s.min = mn;
            s.max = mx;
            const double wv = w[static_cast<std::size_t>(v)];
            // The score is Σ w_v·z_v, where z_v is the value standardised by this draw's own mean
            // and sd, so the axis shifts a little from draw to draw.
            for (int i = 0; i < D_; ++i)
                score_[static_cast<std::size_t>(i)] +=
                    wv * ((x[static_cast<std::size_t>(idx_[static_cast<std::size_t>(i)])] - s.mean) / s.sd);
        }
        // Ascending scores, equal scores in the order drawn: a stable radix
        // sort of the scores' bit patterns.
        SortByScore();
        double sx = 0, sxx = 0, sy = 0, syy = 0, sxy = 0;
        for (int g = 0; g < J_; ++g) {
            // After the sort, group g holds order positions g·G to g·G+G−1: the G lowest scores
            // form group 0. The groups' members depend only on the ranks of the scores.
            const int* first = &order_[static_cast<std::size_t>(g * G_)];
            int best = first[0];
            double by = in_.y[static_cast<std::size_t>(idx_[static_cast<std::size_t>(best)])];
            for (const int* it = first + 1; it != first + G_; ++it) {
                double yi = in_.y[static_cast<std::size_t>(idx_[static_cast<std::size_t>(*it)])];
                // The comparison is strict, so among equal extremes the case earliest in score
                // order wins. gx then takes that case's score, not the group's mean score.
                if (in_.minimum ? yi < by : yi > by) {
                    by = yi;
                    best = *it;
                }
            }
            double bx = score_[static_cast<std::size_t>(best)];
            gx_[static_cast<std::size_t>(g)] = bx;
            gy_[static_cast<std::size_t>(g)] = by;
            sx += bx;
            sxx += bx * bx;
            sy += by;
            syy += by * by;
            sxy += bx * by;
        }
        // Q is the product of the two spread terms J·Σv² − (Σv)². Each is zero when all J values
        // are equal, which is the case that discards the draw, so r is never divided by zero.
        double Q = (J_ * syy - sy * sy) * (J_ * sxx - sx * sx);
        if (!(Q > 0)) return false;
        r = (J_ * sxy - sx * sy) / std::sqrt(Q);
        return true;
    }

    // order_ = the draw positions by ascending score, equal scores in the
    // order drawn (LSD radix sort, 8 bits a pass, passes in which every key
    // has the same digit skipped).
    void SortByScore() {
        const std::size_t D = static_cast<std::size_t>(D_);
        std::size_t count[8][256] = {};
        for (std::size_t i = 0; i < D; ++i) {
            double v = score_[i] == 0 ? 0.0 : score_[i];  // -0 sorts with +0
            std::uint64_t b;
            std::memcpy(&b, &v, sizeof b);
            // Maps the double's bits to an unsigned key that orders like the number. Negatives
            // have all bits flipped and non-negatives get the sign bit set. For example, −1.0 maps
            // to 0x400F… and +1.0 to 0xBFF0…, so −1 sorts below +1.
            b = (b >> 63) ? ~b : (b | 0x8000000000000000ull);
            keys_[i] = b;
            for (int d = 0; d < 8; ++d) ++count[d][(b >> (8 * d)) & 0xFF];
            order_[i] = static_cast<int>(i);
        }
        for (int d = 0; d < 8; ++d) {
            // When every key has the same byte at digit d (its count equals D), the pass would not
            // change the order and is skipped. order_ then still holds the previous pass's result.
            if (count[d][(keys_[0] >> (8 * d)) & 0xFF] == D) continue;
            std::size_t pos = 0;
            // Turns the counts into start offsets. For example, counts 2, 0, 3 become offsets 0,
            // 2, 2.
            for (std::size_t& c : count[d]) {
                std::size_t n = c;
                c = pos;
                pos += n;
            }
            // Walking order_ in its current order and placing each item at the next free slot of
            // its byte keeps the pass stable. Equal keys therefore stay in draw order across all
            // passes.
            for (std::size_t i = 0; i < D; ++i) {
                int o = order_[i];
                std::size_t at = count[d][(keys_[static_cast<std::size_t>(o)] >> (8 * d)) & 0xFF]++;
                spare_[at] = o;
            }
            order_.swap(spare_);
        }
    }

    // in_ is held by reference, so the input must outlive the Drawer. idx_ maps each draw position
    // to a case, and score_, keys_ and order_ are indexed by draw position.
    const MaxRegInput& in_;
    int n_, J_, G_, D_;
    std::vector<int> idx_, order_, spare_;
    std::vector<std::uint64_t> keys_;
    std::vector<double> score_, gx_, gy_;
    std::vector<VariableStats> stats_;
};

// The next combination of c positions out of K in colexicographic order.
bool NextCombination(std::vector<int>& d, int K) {
    // d holds increasing positions. The lowest entry that can step up without meeting its
    // neighbour (or K) is raised, and every entry below it is reset to 0, 1, …. For K = 4, c = 2
    // the sequence is {0,1} {0,2} {1,2} {0,3} {1,3} {2,3}, then false.
    const int c = static_cast<int>(d.size());
    for (int i = 0; i < c; ++i) {
        int limit = i + 1 < c ? d[static_cast<std::size_t>(i + 1)] : K;
        if (d[static_cast<std::size_t>(i)] + 1 < limit) {
            ++d[static_cast<std::size_t>(i)];
            for (int j = 0; j < i; ++j) d[static_cast<std::size_t>(j)] = j;
            return true;
        }
    }
    return false;
}

// The next point of the weight grid, the first index fastest.
bool NextGridPoint(std::vector<int>& g) {
    // An odometer over 0..19 in each entry, giving 20^c points. It returns false after the last
    // point, with g back at all zeros.
    for (int& v : g) {
        if (++v < 20) return true;
        v = 0;
    }
    return false;
}

std::string StatsLine(const std::string& name, const VariableStats& s) {
    return "    " + name + " " + NumberText(s.mean) + " " + NumberText(s.sd) + " " + NumberText(s.min) + "～" +
           NumberText(s.max);
}

}  // namespace

std::string ZeroPositionLine(const std::vector<double>& r) {
    const auto B = static_cast<double>(r.size());
    // r must be in ascending order. first is the 1-based rank of the lowest positive r. For
    // example, 10 values with 3 negative, 1 zero and 6 positive give first = 5, and (3 + 5)/2/10
    // gives 40 %.
    const auto negative = static_cast<double>(std::count_if(r.begin(), r.end(), [](double v) { return v < 0; }));
    const auto positive = static_cast<double>(std::count_if(r.begin(), r.end(), [](double v) { return v > 0; }));
    if (negative > 0 && positive > 0) {
        double first = B - positive + 1;  // the first position above 0
        return "  r=0の位置：" + NumberText((negative + first) / 2 / B * 100) + " %";
    }
    if (negative > 0) return "  r=0の位置： 100 %（すべて負）";
    if (positive > 0) return "  r=0の位置： 0 %（すべて正）";
    return "";
}

// For example, n = 250 and G = 100 give 2.5, which rounds to 2 groups, and n = 350 gives 3.5,
// which rounds to 4.
int MaxRegGroups(int n, int groupSize) { return static_cast<int>(RoundHalfEven(static_cast<double>(n) / groupSize)); }

// For example, B = 1000 gives 100 draws per candidate, and B = 300 gives 30, which is raised to
// 50.
int MaxRegSearchDraws(int bootstrap) { return std::max(50, static_cast<int>(RoundHalfEven(bootstrap / 10.0))); }

std::string MaxRegRun(const MaxRegInput& in, std::vector<std::string>& log, UniformSource& uniform, const Feedback& run,
                      const Feedback& best) {
    const int n = static_cast<int>(in.y.size());
    const int K = static_cast<int>(in.names.size());
    const int J = MaxRegGroups(n, in.groupSize);
    const int B = in.bootstrap;
    const int N = MaxRegSearchDraws(B);
    // At least two groups are needed for a correlation between groups and for the J−1 divisor
    // later. Since J ≥ 2 and G ≥ 1, D = J·G is at least 2 from here on.
    if (n < 1 || K < 1 || J < 2 || B < 1 || in.groupSize < 1) return "計算できる条件ではありません";
    const std::string stopped =
        "抽出したデータが" + std::to_string(kMaxDiscardedDraws) +
        "回続けて使えないので中断しました（値が一定の変数か，どのグループでも等しい極値があります）";
    std::string names;
    for (const std::string& s : in.names) names += s + " ";
    log.push_back(in.minimum ? "最小値回帰 " : "最大値回帰 ");
    log.push_back(" ");
    log.push_back("コメント： " + in.comment);
    log.push_back("従属変数： " + in.dependent);
    log.push_back("独立変数： " + names);
    log.push_back("全有効サンプル数：" + NumberText(n));
    log.push_back("１グループのサンプル数：" + NumberText(in.groupSize));
    log.push_back("グループ数：" + NumberText(J));

    Drawer drawer(in, J);
    // The model size goes up to the lesser of largestModel and the number of listed variables. The
    // log gets one block per size.
    for (int c = 1; c <= std::min(in.largestModel, K); ++c) {
        log.insert(log.end(), {" ", " ", "モデルの変数 " + NumberText(c) + "個"});
        double bestCrit = 0, bestMean = 0;
        std::vector<int> bestVars;
        std::vector<double> bestW;
        std::vector<int> comb(static_cast<std::size_t>(c));
        for (int i = 0; i < c; ++i) comb[static_cast<std::size_t>(i)] = i;
        int combNo = 0;
        do {
            ++combNo;
            std::vector<int> grid(static_cast<std::size_t>(c), 0);
            std::vector<double> w(static_cast<std::size_t>(c));
            int pointNo = 0;
            do {
                int S = 0;
                for (int g : grid) S += std::abs(g - 10);
                // The all-10 point would give every weight 0/0. continue in a do-while jumps to
                // the condition, so NextGridPoint still advances past it.
                if (S == 0) continue;
                // Each weight is scaled so that the absolute values sum to 1. For example, the
                // grid point {12, 7} gives S = 2 + 3 = 5 and w = {0.4, −0.6}. Weights with the
                // same direction but a different scale collapse to one point.
                for (int i = 0; i < c; ++i)
                    w[static_cast<std::size_t>(i)] = (grid[static_cast<std::size_t>(i)] - 10) / static_cast<double>(S);
                ++pointNo;
                if (run) run(NumberText(c) + "変数　ｾｯﾄ：" + NumberText(combNo) + "　ﾊﾟﾗﾒｰﾀ：" + NumberText(pointNo));
                if (run.stopRequested()) return "";
                double sum = 0;
                for (int t = 0; t < N; ++t) {
                    double r = 0;
                    if (!drawer.accepted(
                            comb, w, uniform, [] {}, r))
                        return stopped;
                    sum += r;
                }
                // The candidate is judged on the square of its mean r, so a strongly negative axis
                // counts as much as a positive one. With ≥, a later candidate with an equal
                // criterion replaces the earlier one, and bestCrit starting at 0 means some
                // candidate is always kept.
                double mean = sum / N, crit = mean * mean;
                if (crit >= bestCrit) {
                    bestCrit = crit;
                    bestMean = mean;
                    bestVars = comb;
                    bestW = w;
                }
            } while (NextGridPoint(grid));
            if (best) {
                std::string text = "最大r2=" + NumberText(Int(bestCrit * 1000) / 1000) + " 変数：";
                for (int v : bestVars) text += in.names[static_cast<std::size_t>(v)] + " ";
                best(text);
            }
        } while (NextCombination(comb, K));
        log.push_back("最大ｒ２(平均)：" + NumberText(bestCrit));
        log.push_back("相関係数ｒ(平均)：" + NumberText(bestMean));
        log.push_back("選択された変数とそのウェイト");
        for (int i = 0; i < c; ++i)
            log.push_back("    " + in.names[static_cast<std::size_t>(bestVars[static_cast<std::size_t>(i)])] + " " +
                          NumberText(bestW[static_cast<std::size_t>(i)]));

        // Reliability of the chosen model.
        std::vector<double> rs;
        rs.reserve(static_cast<std::size_t>(std::max(B, 0)));
        std::vector<VariableStats> varSum(static_cast<std::size_t>(c));
        VariableStats ySum;
        std::vector<double> coefSum(static_cast<std::size_t>(c), 0.0);
        double interceptSum = 0, errorSum = 0;
        int shown = -1;
        // The chosen combination and weights are redrawn B times. before() reports a percentage
        // only when its whole-number value changes; shown starts at −1 so that the first value is
        // always sent.
        for (int m = 1; m <= B; ++m) {
            auto before = [&] {
                int pct = static_cast<int>(Int(static_cast<double>(m) / B * 100));
                if (pct != shown && run) {
                    shown = pct;
                    run("信頼性計算" + NumberText(pct) + " %");
                }
            };
            double r = 0;
            if (!drawer.accepted(bestVars, bestW, uniform, before, r)) return stopped;
            if (run.stopRequested()) return "";
            rs.push_back(r);
            const auto& vs = drawer.variables();
            for (int i = 0; i < c; ++i) {
                varSum[static_cast<std::size_t>(i)].mean += vs[static_cast<std::size_t>(i)].mean;
                varSum[static_cast<std::size_t>(i)].sd += vs[static_cast<std::size_t>(i)].sd;
                varSum[static_cast<std::size_t>(i)].min += vs[static_cast<std::size_t>(i)].min;
                varSum[static_cast<std::size_t>(i)].max += vs[static_cast<std::size_t>(i)].max;
            }
            const auto& gx = drawer.groupX();
            const auto& gy = drawer.groupY();
            double sx = 0, sxx = 0, sy = 0, syy = 0, sxy = 0;
            double ymin = gy[0], ymax = gy[0];
            for (int g = 0; g < J; ++g) {
                double x = gx[static_cast<std::size_t>(g)], y = gy[static_cast<std::size_t>(g)];
                sx += x;
                sxx += x * x;
                sy += y;
                syy += y * y;
                sxy += x * y;
                ymin = std::min(ymin, y);
                ymax = std::max(ymax, y);
            }
            ySum.mean += sy / J;
            // The max with 0 keeps rounding from passing a slightly negative variance to sqrt.
            ySum.sd += std::sqrt(std::max(0.0, (syy - sy * sy / J) / (J - 1)));
            ySum.min += ymin;
            ySum.max += ymax;
            // This is the least-squares line of the group extremes on their scores, with the
            // intercept a on the score axis.
            double b = (J * sxy - sy * sx) / (J * sxx - sx * sx);
            double a = sy / J - b * sx / J;
            double intercept = a;
            // Since score = Σ w_i(x_i − mean_i)/sd_i, the fit a + b·score equals a − Σ
            // b·w_i·mean_i/sd_i + Σ (b·w_i/sd_i)·x_i. This gives the coefficient and intercept in
            // the raw variables for this draw's statistics.
            for (int i = 0; i < c; ++i) {
                const VariableStats& s = vs[static_cast<std::size_t>(i)];
                double wi = bestW[static_cast<std::size_t>(i)];
                coefSum[static_cast<std::size_t>(i)] += b * wi / s.sd;
                intercept -= b * wi * s.mean / s.sd;
            }
            interceptSum += intercept;
            double err = 0;
            for (int g = 0; g < J; ++g) {
                // The residual is measured from the same fitted line, written through the means.
                // err/J is the root mean square error with divisor J.
                double e = gy[static_cast<std::size_t>(g)] - ((gx[static_cast<std::size_t>(g)] - sx / J) * b + sy / J);
                err += e * e;
            }
            errorSum += std::sqrt(err / J);
        }
        std::sort(rs.begin(), rs.end());
        log.push_back("相関係数ｒのブートストラップ");
        const std::pair<const char*, double> points[] = {
            {"      1%値：", 0.01}, {"      5%値：", 0.05}, {"     25%値：", 0.25}, {"    中央値：", 0.5},
            {"     75%値：", 0.75}, {"     95%値：", 0.95}, {"     99%値：", 0.99}};
        for (const auto& [label, p] : points) {
            // P is a 1-based rank, rounded and clamped to 1..B. For example, B = 1000 and p = 0.05
            // give rs[49], while B = 10 and p = 0.01 give 0.1, which rounds to 0 and is clamped to
            // rank 1.
            long long P = std::clamp<long long>(static_cast<long long>(RoundHalfEven(B * p)), 1, B);
            log.push_back(label + NumberText(rs[static_cast<std::size_t>(P - 1)]));
        }
        if (std::string line = ZeroPositionLine(rs); !line.empty()) log.push_back(line);
        auto mean = [B](VariableStats s) {
            s.mean /= B;
            s.sd /= B;
            s.min /= B;
            s.max /= B;
            return s;
        };
        log.push_back("回帰モデル（ブートストラップの平均）");
        log.push_back("  変数名，平均，標準偏差，最小～最大");
        log.push_back(StatsLine(in.dependent, mean(ySum)));
        for (int i = 0; i < c; ++i)
            log.push_back(StatsLine(in.names[static_cast<std::size_t>(bestVars[static_cast<std::size_t>(i)])],
                                    mean(varSum[static_cast<std::size_t>(i)])));
        log.push_back("  独立変数名，係数");
        for (int i = 0; i < c; ++i)
            log.push_back("    " + in.names[static_cast<std::size_t>(bestVars[static_cast<std::size_t>(i)])] + " " +
                          NumberText(coefSum[static_cast<std::size_t>(i)] / B));
        log.push_back("    定数項 " + NumberText(interceptSum / B));
        log.push_back("  予測誤差（予測値のまわりの標準偏差） " + NumberText(errorSum / B));
    }
    // Blank lines after the report keep the next run's log apart from this one.
    for (int i = 0; i < 4; ++i) log.push_back(" ");
    return "";
}

}  // namespace tv
