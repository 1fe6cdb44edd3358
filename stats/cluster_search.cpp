/*
 * Searches every combination of division counts for the variables, each combination a mesh of
 * cells, for the merging of occupied meshes that best fits the dependent variable. For each
 * pattern, MakePattern gives each figure its cells and an initial region per occupied mesh.
 * PatternMerge then joins, step by step, the pair whose joining keeps the greatest log-likelihood,
 * until one region is left or no pair may join. Each step's candidates feed the records in
 * out.records: the greatest likelihood per region count, the least AIC overall and the least AIC
 * per set of divided variables. Bounds on a candidate's likelihood let a step skip candidates that
 * cannot win.
 */
#include "stats/cluster_search.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <tuple>
#include <utility>

#include "core/numform.h"
#include "core/progress_ticker.h"

namespace tv {

// values collects each distinct value once, in ascending order, because the figures are visited in
// sorted order and a value is pushed only when it differs from the last one. maxdiv caps the
// divisions of the axis at L.
std::vector<ClusterAxis> RankAxes(const ClusterData& data, int L) {
    const int n = data.n();
    std::vector<ClusterAxis> axes(static_cast<std::size_t>(data.V()));
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int j = 0; j < data.V(); ++j) {
        const std::vector<double>& x = data.x[static_cast<std::size_t>(j)];
        ClusterAxis& a = axes[static_cast<std::size_t>(j)];
        std::iota(order.begin(), order.end(), 0);
        // Among equal values the earliest figure's value stands for them, as
        // a scan for the least value in figure order finds it.
        std::stable_sort(order.begin(), order.end(),
                         [&](int p, int q) { return x[static_cast<std::size_t>(p)] < x[static_cast<std::size_t>(q)]; });
        a.rank.assign(static_cast<std::size_t>(n), 0);
        for (int i : order) {
            const double v = x[static_cast<std::size_t>(i)];
            if (a.values.empty() || a.values.back() != v) a.values.push_back(v);
            a.rank[static_cast<std::size_t>(i)] = a.nd();
        }
        a.maxdiv = std::min(a.nd(), L);
    }
    return axes;
}

// Multiplies the maxdiv of every axis. It returns 0 when any axis allows no division and -1 once
// the product would pass limit, testing by division before multiplying. Example with limit
// 1,000,000: maxdivs 100, 100, 100 give 1,000,000; maxdivs 100, 100, 101 fail at the third, since
// 10,000 > 1,000,000 / 101 = 9,900.
long long PatternCount(const std::vector<ClusterAxis>& axes, long long limit) {
    long long c = 1;
    for (const ClusterAxis& a : axes) {
        if (a.maxdiv == 0) return 0;
        if (c > limit / a.maxdiv) return -1;
        c *= a.maxdiv;
    }
    return c > limit ? -1 : c;
}

// Splits the ranks 1..nd into d runs of nearly equal length: (rank - 1) / nd is the share of the
// way along, and times d, floored, it gives the 0-based cell. Example with nd = 10 and d = 3:
// ranks 1-4 fall in cell 1, ranks 5-7 in cell 2 and ranks 8-10 in cell 3.
int MeshCell(int rank, int nd, int d) {
    return static_cast<int>(std::floor(static_cast<double>(rank - 1) / nd * d)) + 1;
}

namespace {

// These are adjacency codes. Joining two regions keeps the lesser code per neighbour, so a region
// that could merge with either part can merge with the joined region.
constexpr std::uint8_t kMergeable = 1;
constexpr std::uint8_t kApart = 2;

// The search stopped: its records go, the lines logged so far stay.
ClusterSearchResult& Stopped(ClusterSearchResult& out, std::string message) {
    out.ok = false;
    out.message = std::move(message);
    out.records = {};
    return out;
}

// The division numbers of a pattern for the log: " 2, 3".
std::string DivisionsText(const std::vector<int>& d) {
    std::string s;
    for (std::size_t j = 0; j < d.size(); ++j) {
        if (j) s += ",";
        s += NumberText(d[j]);
    }
    return s;
}

// The cells of every figure under the divisions d, and its initial region:
// the occupied meshes numbered by ascending mesh code (the mesh index, cells
// less one with variable 1 fastest, orders them alike). `meshes` and
// `numbers` are buffers kept between patterns.
std::shared_ptr<const ClusterPattern> MakePattern(const std::vector<ClusterAxis>& axes, const std::vector<int>& d,
                                                  long long M, int n, std::vector<long long>& meshes,
                                                  std::vector<int>& numbers) {
    const std::size_t V = d.size();
    auto pattern = std::make_shared<ClusterPattern>();
    pattern->d = d;
    pattern->cells.resize(static_cast<std::size_t>(n) * V);
    meshes.resize(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        // The mesh code is mixed-radix with variable 1 fastest. With d = {2, 3}, cells (2, 3) give
        // (2 - 1) * 1 + (3 - 1) * 2 = 5, and the codes run from 0 to M - 1.
        long long index = 0, place = 1;
        for (std::size_t j = 0; j < V; ++j) {
            const ClusterAxis& a = axes[j];
            const int c = MeshCell(a.rank[i], a.nd(), d[j]);
            pattern->cells[i * V + j] = c;
            index += (c - 1) * place;
            place *= d[j];
        }
        meshes[i] = index;
    }
    pattern->region0.resize(static_cast<std::size_t>(n));
    int u = 0;
    // When M is small next to n, a table of M slots marks the occupied codes and numbers them in
    // one pass; otherwise a sort of (code, figure) pairs does the same without an M-sized table.
    // Both paths give each figure the 0-based rank of its code among the occupied codes. For
    // example, codes {5, 0, 5} give regions {1, 0, 1} and two regions.
    if (M <= 4LL * n + 1024) {
        numbers.assign(static_cast<std::size_t>(M), 0);
        for (long long m : meshes) numbers[static_cast<std::size_t>(m)] = 1;
        for (int& k : numbers)
            if (k) k = ++u;
        for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
            pattern->region0[i] = numbers[static_cast<std::size_t>(meshes[i])] - 1;
    } else {
        std::vector<std::pair<long long, int>> order(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = {meshes[static_cast<std::size_t>(i)], i};
        std::sort(order.begin(), order.end());
        for (std::size_t q = 0; q < order.size(); ++q) {
            if (q == 0 || order[q].first != order[q - 1].first) ++u;
            pattern->region0[static_cast<std::size_t>(order[q].second)] = u - 1;
        }
    }
    pattern->regions0 = u;
    return pattern;
}

// The greedy merging of one pattern, over the regions of the current
// partition. Regions are numbered from 0 here, in ascending order of their
// smallest mesh code; figures keep their order in every sum.
class PatternMerge {
public:
    // Built once per search, so the per-figure values each model needs are fixed here and shared
    // by every pattern.
    PatternMerge(const ClusterData& data, const ClusterSettings& s, RegionProbabilities& prob, ClusterSearchResult& out,
                 const Feedback& feedback)
        : data_(data), s_(s), prob_(prob), out_(out), feedback_(feedback), n_(data.n()) {
        const std::size_t n = static_cast<std::size_t>(n_);
        y_ = data.y;
        if (s.model == ClusterModel::Binary) {
            hit_.resize(n);
            for (std::size_t i = 0; i < n; ++i) hit_[i] = y_[i] > 0 ? 1 : 0;
        } else if (s.model == ClusterModel::HitsTrials) {
            rest_.resize(n);
            c_.resize(n);
            LogFactorialTable& lf = prob.logFactorial();
            for (std::size_t i = 0; i < n; ++i) {
                const double t = data.t[i];
                rest_[i] = t - y_[i];
                // The log binomial coefficient of t trials and y hits, taken on values rounded
                // half to even. It is forced to 0 when t is 0 or y equals t. It does not depend on
                // the partition.
                double c = lf(RoundHalfEvenInt(t)) - lf(RoundHalfEvenInt(y_[i])) - lf(RoundHalfEvenInt(t - y_[i]));
                if ((t - y_[i]) * t == 0) c = 0;
                c_[i] = c;
                sumC_ += std::fabs(c);
                // The test is written as a negation so that a NaN count also turns the bounds off;
                // BestBinomial needs counts of at least 0.
                if (!(y_[i] >= 0 && rest_[i] >= 0)) countsBoundable_ = false;
            }
        }
    }

    // Merges the regions of the pattern down to one; false when the run is
    // to be abandoned (no degrees of freedom).
    bool run(const std::shared_ptr<const ClusterPattern>& pattern, bool subsetKept, std::uint64_t subset);

private:
    // ---- the current partition
    void start(const ClusterPattern& p);
    Likelihood evaluate(int k, int v);
    void merge(int k, int v);
    // stride_ stays at the initial region count for the whole pattern, so merge compacts rows in
    // place within the same buffer.
    std::uint8_t& adj(int p, int q) {
        return adj_[static_cast<std::size_t>(p) * stride_ + static_cast<std::size_t>(q)];
    }
    // Region of the candidate in which v joins k, for a region p of now.
    static int joined(int p, int k, int v) { return p == v ? k : (p > v ? p - 1 : p); }
    // The figures of k and v in figure order.
    template <typename F>
    void walkJoined(int k, int v, F f) const;
    // The sum of y over the figures of k and v, in figure order.
    double joinedSum(int k, int v) const;
    // Hits and trials: the whole-number sums of hits and misses of k and v.
    std::pair<double, double> joinedCounts(int k, int v) const;

    // ---- the candidates of a step
    struct Candidate {
        int k = 0, v = 0;
        double bound = 0;  // at least the likelihood (normal: an estimate)
        bool done = false;
        Likelihood L;
        double ss = 0;  // normal: the pooled sum of squares
    };
    void evaluateCandidates(bool bounded);
    bool boundable() const;
    double bound(int k, int v) const;
    double boundMargin() const;

    // ---- the records
    struct Pending {
        bool any = false;
        int k = 0, v = 0;
        double G = 0, aic = 0;
    };
    ClusterPartition candidatePartition(int k, int v) const;
    std::vector<std::uint8_t> candidateCodes(int k, int v);
    void keep(AicRecord& rec, const Pending& p, const ClusterPartition& part, std::vector<std::uint8_t> codes);
    void noLikelihoodLine(int k, int v, LikelihoodOutcome why);

    const ClusterData& data_;
    const ClusterSettings& s_;
    RegionProbabilities& prob_;
    ClusterSearchResult& out_;
    const Feedback& feedback_;
    const int n_;
    std::shared_ptr<const ClusterPattern> pattern_;

    // Per figure, fixed.
    std::vector<double> y_;
    std::vector<std::uint8_t> hit_;  // 0/1 data: y > 0
    std::vector<double> rest_, c_;   // hits and trials: t - y and the log binomial coefficient
    // Per figure, of the current partition.
    std::vector<int> label_;
    std::vector<int> index_;  // 0/1 data: 2 * region + hit
    std::vector<double> sq_;  // normal: squared deviation from the region mean
    std::vector<double> scratch_;
    // Per region.
    int u_ = 0;
    std::vector<int> of0_;                   // region of each initial region
    std::vector<std::vector<int>> members_;  // figures, ascending
    std::vector<double> sum_, mean_;         // normal
    std::vector<long long> hits_, misses_;   // 0/1 data
    std::vector<double> ha_, hb_;            // hits and trials: whole-number sums
    std::vector<double> table_;              // 0/1 data: [2r] ln(1 - p), [2r + 1] ln p
    std::vector<double> logP_, logQ_;        // hits and trials
    std::vector<std::uint8_t> adj_;
    std::size_t stride_ = 0;
    // The current partition's likelihood and (normal) sum of squares, and
    // what the bounds need per region (hits and trials: the plain sums).
    double current_ = 0, currentSS_ = 0, ss_ = 0;
    std::vector<double> sumY_, sumRest_;
    double sumC_ = 0;
    bool countsBoundable_ = true;
    std::vector<Candidate> cands_;
    std::vector<int> order_;
};

template <typename F>
void PatternMerge::walkJoined(int k, int v, F f) const {
    // A two-way merge of the two ascending member lists. No figure is in both lists, so the order
    // is strict.
    const std::vector<int>& a = members_[static_cast<std::size_t>(k)];
    const std::vector<int>& b = members_[static_cast<std::size_t>(v)];
    std::size_t p = 0, q = 0;
    while (p < a.size() || q < b.size()) {
        if (q == b.size() || (p < a.size() && a[p] < b[q])) f(a[p++]);
        else f(b[q++]);
    }
}

double PatternMerge::joinedSum(int k, int v) const {
    double s = 0;
    walkJoined(k, v, [&](int i) { s += y_[static_cast<std::size_t>(i)]; });
    return s;
}

std::pair<double, double> PatternMerge::joinedCounts(int k, int v) const {
    double a = 0, b = 0;
    walkJoined(k, v, [&](int i) {
        // Rounding half to even after every addition, as start does per region, gives a joined
        // region exactly the counts it would get if summed afresh over its figures in order.
        a = RoundHalfEven(a + y_[static_cast<std::size_t>(i)]);
        b = RoundHalfEven(b + rest_[static_cast<std::size_t>(i)]);
    });
    return {a, b};
}

void PatternMerge::start(const ClusterPattern& p) {
    const std::size_t n = static_cast<std::size_t>(n_);
    u_ = p.regions0;
    label_ = p.region0;
    of0_.resize(static_cast<std::size_t>(u_));
    std::iota(of0_.begin(), of0_.end(), 0);
    members_.assign(static_cast<std::size_t>(u_), {});
    for (std::size_t i = 0; i < n; ++i) members_[static_cast<std::size_t>(label_[i])].push_back(static_cast<int>(i));

    // Spatial classes from the cells of each region's first figure.
    const int V = p.V();
    stride_ = static_cast<std::size_t>(u_);
    adj_.assign(stride_ * stride_, 0);
    const bool corner = s_.rule == MergeRule::Corner;
    for (int a = 0; a < u_; ++a) {
        feedback_.yield();
        // The window closed: run() ends the pattern.
        if (feedback_.stopRequested()) return;
        // All figures of an initial region lie in its one mesh, so its first figure's cells stand
        // for the region. No two regions share a mesh, so the sum of the differences is never 0.
        const int fa = members_[static_cast<std::size_t>(a)].front();
        adj(a, a) = corner ? kMergeable : kApart;
        for (int b = a + 1; b < u_; ++b) {
            const int fb = members_[static_cast<std::size_t>(b)].front();
            int sum = 0;
            bool apart = false;
            for (int j = 0; j < V && !apart; ++j) {
                const int delta = std::abs(p.cell(fa, j) - p.cell(fb, j));
                if (delta > 1) apart = true;
                sum += delta;
            }
            // Class 1 when the cells differ by one step on a single axis, class 2 when they differ
            // by at most one on each of several axes, and class 3 when any axis differs by more.
            // Example with two axes: (1, 1) and (2, 2) sum to 2, which is class 2, mergeable only
            // under the corner rule.
            const int cls = apart ? 3 : (sum == 1 ? 1 : 2);
            const std::uint8_t code = (corner ? cls <= 2 : cls == 1) ? kMergeable : kApart;
            adj(a, b) = code;
            adj(b, a) = code;
        }
    }

    const std::size_t u = static_cast<std::size_t>(u_);
    switch (s_.model) {
        case ClusterModel::Normal:
            sum_.assign(u, 0.0);
            mean_.assign(u, 0.0);
            sq_.resize(n);
            scratch_.resize(n);
            for (std::size_t r = 0; r < u; ++r) {
                double s = 0;
                for (int i : members_[r]) s += y_[static_cast<std::size_t>(i)];
                sum_[r] = s;
                mean_[r] = s / static_cast<double>(members_[r].size());
            }
            currentSS_ = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const double d = y_[i] - mean_[static_cast<std::size_t>(label_[i])];
                sq_[i] = d * d;
                currentSS_ += sq_[i];
            }
            // current_ stays 0 for the normal model, because its bounds and margin read currentSS_
            // instead.
            current_ = 0;
            break;
        case ClusterModel::Binary:
            hits_.assign(u, 0);
            misses_.assign(u, 0);
            table_.resize(2 * u);
            index_.resize(n);
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t r = static_cast<std::size_t>(label_[i]);
                if (hit_[i]) ++hits_[r];
                else ++misses_[r];
                // index_ points each figure at its region's ln p if it is a hit and at ln(1 - p)
                // if not, so the likelihood is one table lookup per figure.
                index_[i] = 2 * label_[i] + hit_[i];
            }
            for (std::size_t r = 0; r < u; ++r) {
                const double p0 = prob_(hits_[r], misses_[r]);
                table_[2 * r] = std::log(1 - p0);
                table_[2 * r + 1] = std::log(p0);
            }
            current_ = 0;
            for (std::size_t i = 0; i < n; ++i) current_ += table_[static_cast<std::size_t>(index_[i])];
            break;
        case ClusterModel::HitsTrials:
            ha_.assign(u, 0.0);
            hb_.assign(u, 0.0);
            sumY_.assign(u, 0.0);
            sumRest_.assign(u, 0.0);
            logP_.resize(u);
            logQ_.resize(u);
            for (std::size_t r = 0; r < u; ++r) {
                double a = 0, b = 0;
                for (int i : members_[r]) {
                    a = RoundHalfEven(a + y_[static_cast<std::size_t>(i)]);
                    b = RoundHalfEven(b + rest_[static_cast<std::size_t>(i)]);
                    // The plain sums are kept beside the rounded ones for the bounds, since the
                    // likelihood's terms y ln p and (t - y) ln(1 - p) sum per region to sumY ln p
                    // + sumRest ln(1 - p).
                    sumY_[r] += y_[static_cast<std::size_t>(i)];
                    sumRest_[r] += rest_[static_cast<std::size_t>(i)];
                }
                ha_[r] = a;
                hb_[r] = b;
                const double p0 = prob_(RoundHalfEvenInt(a), RoundHalfEvenInt(b));
                logP_[r] = std::log(p0);
                logQ_[r] = std::log(1 - p0);
            }
            current_ = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t r = static_cast<std::size_t>(label_[i]);
                current_ += c_[i] + y_[i] * logP_[r] + rest_[i] * logQ_[r];
            }
            break;
    }
}

Likelihood PatternMerge::evaluate(int k, int v) {
    const std::size_t n = static_cast<std::size_t>(n_);
    const std::size_t K = static_cast<std::size_t>(k), W = static_cast<std::size_t>(v);
    double G = 0;
    switch (s_.model) {
        case ClusterModel::Normal: {
            // Only the members of k and v change their squared deviation, now taken from the
            // pooled mean. The other figures keep theirs from sq_. df counts the figures less the
            // u_ - 1 regions the candidate would leave.
            const double m = joinedSum(k, v) / static_cast<double>(members_[K].size() + members_[W].size());
            std::memcpy(scratch_.data(), sq_.data(), n * sizeof(double));
            for (std::size_t r : {K, W})
                for (int i : members_[r]) {
                    const double d = y_[static_cast<std::size_t>(i)] - m;
                    scratch_[static_cast<std::size_t>(i)] = d * d;
                }
            // A figure alone in its region adds exactly 0, so the pooled sum over
            // the regions of two or more figures is the sum over all.
            double ss = 0;
            for (std::size_t i = 0; i < n; ++i) ss += scratch_[i];
            // ss_ hands this sum to evaluateCandidates, which stores it with the candidate so that
            // run can make it currentSS_ once that candidate is merged.
            ss_ = ss;
            const long long df = static_cast<long long>(n_) - (u_ - 1);
            return NormalLikelihood(ss, df, n, [&](std::size_t i) { return scratch_[i]; });
        }
        case ClusterModel::Binary: {
            const double p = prob_(hits_[K] + hits_[W], misses_[K] + misses_[W]);
            const double lq = std::log(1 - p), lp = std::log(p);
            // The joined region's logs are written into both k's and v's slots, so each figure's
            // index_ reads the candidate's value without relabelling. The old entries are put back
            // after the sum, so each candidate costs one pass over the n figures.
            const double keep[4] = {table_[2 * K], table_[2 * K + 1], table_[2 * W], table_[2 * W + 1]};
            table_[2 * K] = table_[2 * W] = lq;
            table_[2 * K + 1] = table_[2 * W + 1] = lp;
            const double* t = table_.data();
            const int* idx = index_.data();
            for (std::size_t i = 0; i < n; ++i) G += t[idx[i]];
            table_[2 * K] = keep[0];
            table_[2 * K + 1] = keep[1];
            table_[2 * W] = keep[2];
            table_[2 * W + 1] = keep[3];
            break;
        }
        case ClusterModel::HitsTrials: {
            const auto [a, b] = joinedCounts(k, v);
            const double p = prob_(RoundHalfEvenInt(a), RoundHalfEvenInt(b));
            const double lp = std::log(p), lq = std::log(1 - p);
            // Uses the same overwrite-and-restore as for 0/1 data, on the per-region logs that
            // label_ selects.
            const double keep[4] = {logP_[K], logQ_[K], logP_[W], logQ_[W]};
            logP_[K] = logP_[W] = lp;
            logQ_[K] = logQ_[W] = lq;
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t r = static_cast<std::size_t>(label_[i]);
                G += c_[i] + y_[i] * logP_[r] + rest_[i] * logQ_[r];
            }
            logP_[K] = keep[0];
            logQ_[K] = keep[1];
            logP_[W] = keep[2];
            logQ_[W] = keep[3];
            break;
        }
    }
    // An infinite or NaN sum becomes NotFinite, which run logs and passes over.
    if (!std::isfinite(G)) return {LikelihoodOutcome::NotFinite, 0};
    return {LikelihoodOutcome::Value, G};
}

void PatternMerge::merge(int k, int v) {
    const std::size_t K = static_cast<std::size_t>(k), W = static_cast<std::size_t>(v);
    // Model figures of the joined region, before its members change.
    switch (s_.model) {
        case ClusterModel::Normal: {
            sum_[K] = joinedSum(k, v);
            mean_[K] = sum_[K] / static_cast<double>(members_[K].size() + members_[W].size());
            sum_.erase(sum_.begin() + v);
            mean_.erase(mean_.begin() + v);
            break;
        }
        case ClusterModel::Binary: {
            hits_[K] += hits_[W];
            misses_[K] += misses_[W];
            const double p = prob_(hits_[K], misses_[K]);
            table_[2 * K] = std::log(1 - p);
            table_[2 * K + 1] = std::log(p);
            hits_.erase(hits_.begin() + v);
            misses_.erase(misses_.begin() + v);
            table_.erase(table_.begin() + 2 * v, table_.begin() + 2 * v + 2);
            break;
        }
        case ClusterModel::HitsTrials: {
            // The counts are summed afresh over the joined figures, so their rounding matches what
            // joinedCounts gave in evaluate.
            std::tie(ha_[K], hb_[K]) = joinedCounts(k, v);
            const double p = prob_(RoundHalfEvenInt(ha_[K]), RoundHalfEvenInt(hb_[K]));
            logP_[K] = std::log(p);
            logQ_[K] = std::log(1 - p);
            sumY_[K] += sumY_[W];
            sumRest_[K] += sumRest_[W];
            for (auto* vec : {&ha_, &hb_, &logP_, &logQ_, &sumY_, &sumRest_}) vec->erase(vec->begin() + v);
            break;
        }
    }
    std::vector<int> joinedMembers;
    joinedMembers.reserve(members_[K].size() + members_[W].size());
    walkJoined(k, v, [&](int i) { joinedMembers.push_back(i); });
    members_[K] = std::move(joinedMembers);
    members_.erase(members_.begin() + v);

    // Row and column k take the least code of k and v; v's go.
    for (int q = 0; q < u_; ++q) {
        adj(k, q) = std::min(adj(k, q), adj(v, q));
        adj(q, k) = std::min(adj(q, k), adj(q, v));
    }
    // Rows move up in ascending order, so each row is read before a later move overwrites it.
    // Every kept row also loses column v as its later columns shift left.
    for (int p = 0; p < u_; ++p) {
        if (p == v) continue;
        const int to = p > v ? p - 1 : p;
        std::uint8_t* row = &adj_[static_cast<std::size_t>(to) * stride_];
        const std::uint8_t* from = &adj_[static_cast<std::size_t>(p) * stride_];
        if (to != p) std::memmove(row, from, static_cast<std::size_t>(u_));
        std::memmove(row + v, row + v + 1, static_cast<std::size_t>(u_ - v - 1));
    }

    // Labels above v drop by one, so every figure and every initial region is renumbered, not only
    // those of v.
    for (int& l : label_) l = joined(l, k, v);
    for (int& l : of0_) l = joined(l, k, v);
    --u_;

    const std::size_t n = static_cast<std::size_t>(n_);
    // Only the joined region's mean changed, so only its figures' squared deviations are redone.
    // For 0/1 data index_ is rebuilt for all figures, because the region numbers above v shifted.
    if (s_.model == ClusterModel::Normal) {
        for (int i : members_[K]) {
            const double d = y_[static_cast<std::size_t>(i)] - mean_[K];
            sq_[static_cast<std::size_t>(i)] = d * d;
        }
    } else if (s_.model == ClusterModel::Binary) {
        for (std::size_t i = 0; i < n; ++i) index_[i] = 2 * label_[i] + hit_[i];
    }
}

// Gives the 1-based labels per initial region of the partition the candidate would leave, taken
// from of0_ without merging. For example, of0_ = {0, 1, 1, 2} with k = 0 and v = 1 gives {1, 1, 1,
// 2}.
ClusterPartition PatternMerge::candidatePartition(int k, int v) const {
    ClusterPartition part;
    part.pattern = pattern_;
    part.labels.resize(of0_.size());
    for (std::size_t j = 0; j < of0_.size(); ++j) part.labels[j] = joined(of0_[j], k, v) + 1;
    return part;
}

// Gives the adjacency codes of that partition as an r by r matrix. Candidate region a is old
// region a, or a + 1 from v on, and k's row and column take the lesser code with v's. The diagonal
// stays 0.
std::vector<std::uint8_t> PatternMerge::candidateCodes(int k, int v) {
    const int r = u_ - 1;
    std::vector<std::uint8_t> codes(static_cast<std::size_t>(r) * static_cast<std::size_t>(r), 0);
    for (int a = 0; a < r; ++a) {
        const int oa = a >= v ? a + 1 : a;
        for (int b = 0; b < r; ++b) {
            if (a == b) continue;
            const int ob = b >= v ? b + 1 : b;
            std::uint8_t c = adj(oa, ob);
            if (oa == k) c = std::min(c, adj(v, ob));
            if (ob == k) c = std::min(c, adj(oa, v));
            codes[static_cast<std::size_t>(a) * static_cast<std::size_t>(r) + static_cast<std::size_t>(b)] = c;
        }
    }
    return codes;
}

void PatternMerge::keep(AicRecord& rec, const Pending& p, const ClusterPartition& part,
                        std::vector<std::uint8_t> codes) {
    rec.filled = true;
    rec.aic = p.aic;
    rec.G = p.G;
    // The region count of the candidate partition, one below the current count.
    rec.r = u_ - 1;
    rec.partition = part;
    rec.codes = std::move(codes);
}

void PatternMerge::noLikelihoodLine(int k, int v, LikelihoodOutcome why) {
    std::string line =
        "分割数" + DivisionsText(pattern_->d) + "：　領域" + NumberText(k + 1) + " と" + NumberText(v + 1);
    line += why == LikelihoodOutcome::ZeroDeviation ? " の統合は標準偏差が0になるので評価しません"
                                                    : " の統合は尤度が有限の値にならないので評価しません";
    out_.log.push_back(std::move(line));
}

// Each step lists, evaluates and records the candidates, then merges the first candidate of
// greatest likelihood. A pattern of u initial regions therefore takes at most u - 1 steps.
bool PatternMerge::run(const std::shared_ptr<const ClusterPattern>& pattern, bool subsetKept, std::uint64_t subset) {
    pattern_ = pattern;
    start(*pattern);
    ClusterRecords& rec = out_.records;
    // A stop asked for (the window closed) ends the pattern where it is; the
    // search stops before the next one.
    if (feedback_.stopRequested()) return true;
    while (u_ > 1) {
        // r is the region count after this step's merge; it is the count under which this step's
        // records are filed and the parameter count of its AIC.
        const int r = u_ - 1;
        // Every pair the rule lets merge, in pair order, with a bound on its
        // likelihood.
        cands_.clear();
        bool bounded = boundable();
        for (int k = 0; k < u_; ++k) {
            const std::uint8_t* row = &adj_[static_cast<std::size_t>(k) * stride_];
            for (int v = k + 1; v < u_; ++v) {
                // memchr finds the next mergeable column from v on in row k. When none is left the
                // row is done; otherwise the loop's ++v resumes after the one found.
                const void* hit = std::memchr(row + v, kMergeable, static_cast<std::size_t>(u_ - v));
                if (!hit) break;
                v = static_cast<int>(static_cast<const std::uint8_t*>(hit) - row);
                feedback_.yield();
                if (feedback_.stopRequested()) return true;
                ++out_.candidates;
                Candidate c;
                c.k = k;
                c.v = v;
                if (bounded) {
                    c.bound = bound(k, v);
                    // A bound that is not finite turns bounding off for the rest of the step, and
                    // evaluateCandidates then evaluates every candidate.
                    bounded = std::isfinite(c.bound);
                }
                cands_.push_back(c);
            }
        }
        evaluateCandidates(bounded);

        // The choices as a visit of every candidate in pair order makes
        // them: a candidate left out could not have changed any.
        RegionCountRecord& byCount = rec.byCount[static_cast<std::size_t>(r)];
        // operator[] may add an empty record to bySubset; it is erased again below if this step
        // leaves it unfilled.
        AicRecord* bySubset = subsetKept ? &rec.bySubset[subset] : nullptr;
        double countBest = byCount.G, overallBest = rec.overall.aic;
        double subsetBest = bySubset ? bySubset->aic : 0;
        Pending count, overall, sub;
        double best = -1e30;
        const Candidate* chosen = nullptr;
        for (const Candidate& c : cands_) {
            if (!c.done) continue;
            // With no degrees of freedom the whole search is abandoned at once, and ClusterSearch
            // drops its records.
            if (c.L.outcome == LikelihoodOutcome::NoDegrees) return false;
            if (c.L.outcome != LikelihoodOutcome::Value) {
                noLikelihoodLine(c.k, c.v, c.L.outcome);
                continue;
            }
            const double G = c.L.G;
            // With r = 3 and G = -10, the AIC is 2 * 3 - 2 * (-10) = 26.
            const double aic = 2.0 * r - 2.0 * G;
            // Strict comparisons keep the earlier record on ties, whether it came from an earlier
            // pattern, step or pair.
            if (G > countBest) {
                countBest = G;
                count = {true, c.k, c.v, G, aic};
            }
            if (aic < overallBest) {
                overallBest = aic;
                overall = {true, c.k, c.v, G, aic};
            }
            if (bySubset && aic < subsetBest) {
                subsetBest = aic;
                sub = {true, c.k, c.v, G, aic};
            }
            if (G > best) {
                best = G;
                chosen = &c;
            }
        }
        // Within a step every candidate has the same region count and
        // subset, so each record ends with the last candidate that beat it.
        if (count.any) {
            byCount.filled = true;
            byCount.G = count.G;
            byCount.partition = candidatePartition(count.k, count.v);
        }
        if (overall.any)
            keep(rec.overall, overall, candidatePartition(overall.k, overall.v), candidateCodes(overall.k, overall.v));
        if (sub.any) keep(*bySubset, sub, candidatePartition(sub.k, sub.v), candidateCodes(sub.k, sub.v));
        if (bySubset && !bySubset->filled) rec.bySubset.erase(subset);
        // No pair left to merge: the pattern ends at this partition.
        if (!chosen) break;
        // The chosen candidate's likelihood and sum of squares become the current ones before
        // merge, and the next step's bounds read them.
        current_ = chosen->L.G;
        currentSS_ = chosen->ss;
        merge(chosen->k, chosen->v);
    }
    return true;
}

void PatternMerge::evaluateCandidates(bool bounded) {
    if (bounded && !cands_.empty()) {
        // The candidates by falling bound: once a bound lies below the best
        // likelihood found, that candidate and every later one fall short
        // of it, so none of them can be chosen or beat a record.
        order_.resize(cands_.size());
        std::iota(order_.begin(), order_.end(), 0);
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
            return cands_[static_cast<std::size_t>(a)].bound > cands_[static_cast<std::size_t>(b)].bound;
        });
        const double margin = boundMargin();
        double best = -std::numeric_limits<double>::infinity();
        bool clean = true;
        for (int q : order_) {
            Candidate& c = cands_[static_cast<std::size_t>(q)];
            // The margin keeps rounding in a bound from dropping a candidate that could tie the
            // best. The stable sort keeps pair order among equal bounds.
            if (c.bound + margin < best) break;
            c.L = evaluate(c.k, c.v);
            c.ss = ss_;
            c.done = true;
            if (c.L.outcome != LikelihoodOutcome::Value) {
                clean = false;
                break;
            }
            best = std::max(best, c.L.G);
        }
        if (clean) return;
        // A candidate without likelihood is told in pair order: all again.
        for (Candidate& c : cands_) c.done = false;
    }
    for (Candidate& c : cands_) {
        c.L = evaluate(c.k, c.v);
        c.ss = ss_;
        c.done = true;
    }
}

// The normal bound takes log(SS / df), so SS must be above 0. The binomial bounds start from
// current_, and for hits and trials they also need counts of at least 0.
bool PatternMerge::boundable() const {
    switch (s_.model) {
        case ClusterModel::Normal: return currentSS_ > 0 && std::isfinite(currentSS_);
        case ClusterModel::Binary: return std::isfinite(current_);
        case ClusterModel::HitsTrials: return countsBoundable_ && std::isfinite(current_);
    }
    return false;
}

// The most that N figures with A hits and B misses among them can add to the
// log-likelihood, at p = A / (A + B).
double BestBinomial(double A, double B) {
    // Terms with no hits or no misses are left out; their limit is 0, and leaving them out keeps 0
    // * log 0 from giving NaN. Example: A = 3 and B = 1 give 3 ln 0.75 + ln 0.25, about -2.249.
    const double N = A + B;
    double r = 0;
    if (A > 0) r += A * std::log(A / N);
    if (B > 0) r += B * std::log(B / N);
    return r;
}

// For the binomial models, the joined region's share cannot pass BestBinomial of its summed
// counts, whatever p the merge uses. Every other region's share stays in current_.
double PatternMerge::bound(int k, int v) const {
    const std::size_t K = static_cast<std::size_t>(k), W = static_cast<std::size_t>(v);
    switch (s_.model) {
        case ClusterModel::Normal: {
            // The likelihood of a partition is -df / 2 - (n / 2) ln(SS / df) - n ln(2 pi) / 2;
            // merging adds nk nv / (nk + nv) (mk - mv)^2 to SS.
            const double nk = static_cast<double>(members_[K].size()), nv = static_cast<double>(members_[W].size());
            const double dm = mean_[K] - mean_[W];
            // Example: two regions of 2 figures each, with means 1 and 3, add 2 * 2 / 4 * 2^2 = 4
            // to SS.
            const double ss = currentSS_ + nk * nv / (nk + nv) * dm * dm;
            const double df = static_cast<double>(n_ - (u_ - 1));
            return -df / 2 - n_ / 2.0 * std::log(ss / df) - n_ * HalfLogTwoPi();
        }
        case ClusterModel::Binary: {
            auto part = [&](std::size_t r) {
                return static_cast<double>(hits_[r]) * table_[2 * r + 1] +
                       static_cast<double>(misses_[r]) * table_[2 * r];
            };
            return current_ - part(K) - part(W) +
                   BestBinomial(static_cast<double>(hits_[K] + hits_[W]), static_cast<double>(misses_[K] + misses_[W]));
        }
        case ClusterModel::HitsTrials: {
            // The plain sums times the region's logs give its share without the coefficients c,
            // which a merge leaves unchanged.
            auto part = [&](std::size_t r) { return sumY_[r] * logP_[r] + sumRest_[r] * logQ_[r]; };
            return current_ - part(K) - part(W) + BestBinomial(sumY_[K] + sumY_[W], sumRest_[K] + sumRest_[W]);
        }
    }
    return 0;
}

double PatternMerge::boundMargin() const {
    // Far above the rounding of the sums over n figures, far below the
    // differences that decide.
    double scale = std::fabs(current_);
    // For hits and trials, current_ holds the coefficients c among terms that may cancel them, so
    // the scale adds twice their absolute total.
    if (s_.model == ClusterModel::HitsTrials) scale += 2 * sumC_;
    if (s_.model == ClusterModel::Normal) {
        const double df = static_cast<double>(n_ - (u_ - 1));
        // The normal scale follows the size of the likelihood's terms: df, plus n times |ln(SS /
        // df)|, plus 2 per figure.
        scale = df + n_ * (std::fabs(std::log(currentSS_ / df)) + 2);
    }
    // Example: current_ = -500 for 0/1 data gives a margin of 1e-7 * 501, about 5.0e-5.
    return 1e-7 * (scale + 1);
}

}  // namespace

// Walks every division pattern and runs PatternMerge over those with enough figures per mesh. It
// returns the log, the records and the candidate count; a stop or an abandoned pattern clears the
// records.
ClusterSearchResult ClusterSearch(const ClusterData& data, const std::vector<ClusterAxis>& axes,
                                  const ClusterSettings& s, const Feedback& feedback) {
    ClusterSearchResult out;
    const int n = data.n();
    const int V = data.V();
    // This limit only keeps the product in range; ClusterRun refuses counts over its own smaller
    // limit before calling here.
    const long long C = PatternCount(axes, 1LL << 40);
    // byCount is indexed by region count r, which stays below n because a pattern has at most n
    // occupied meshes. It keeps at least one slot even with no figures.
    out.records.byCount.resize(static_cast<std::size_t>(std::max(n, 1)));
    if (C <= 0) return out;
    RegionProbabilities prob;
    PatternMerge merging(data, s, prob, out, feedback);
    ProgressTicker ticker(feedback, "", "%", static_cast<double>(C));
    // e is an odometer over the axes: digit j runs from 0 to maxdiv - 1, with d = e + 1, and the
    // extra digit e[V] turns 1 when all digits wrap, ending the walk. Example with maxdivs {2, 3}:
    // d runs (1,1), (2,1), (1,2), (2,2), (1,3), (2,3).
    std::vector<int> e(static_cast<std::size_t>(V) + 1, 0);
    std::vector<int> d(static_cast<std::size_t>(V));
    std::vector<long long> meshes;
    std::vector<int> numbers;
    long long k = 0;
    while (e[static_cast<std::size_t>(V)] == 0) {
        ++k;
        ticker.at(static_cast<double>(k));
        // A stop is checked between patterns as well as inside run, and it gives an empty message.
        if (feedback.stopRequested()) return std::move(Stopped(out, {}));
        long long M = 1;
        for (int j = 0; j < V; ++j) {
            d[static_cast<std::size_t>(j)] = e[static_cast<std::size_t>(j)] + 1;
            M *= d[static_cast<std::size_t>(j)];
        }
        // A pattern is searched only when the mean number of figures per mesh, n / M, reaches s.S.
        // With n = 100 and d = (5, 5), n / M = 4, so S = 5 skips the pattern and logs its
        // divisions.
        if (s.S <= static_cast<double>(n) / static_cast<double>(M)) {
            std::shared_ptr<const ClusterPattern> pattern = MakePattern(axes, d, M, n, meshes, numbers);
            const int u = pattern->regions0;
            std::uint64_t subset = 0;
            bool subsetKept = true;
            // The subset sets bit j for each variable j divided more than once. A divided variable
            // at index 63 or above keeps the pattern out of bySubset.
            for (int j = 0; j < V; ++j) {
                if (d[static_cast<std::size_t>(j)] <= 1) continue;
                if (j >= 63) subsetKept = false;
                else subset |= std::uint64_t{1} << j;
            }
            // A pattern with one occupied mesh has nothing to merge and adds no record.
            if (u > 1 && !merging.run(pattern, subsetKept, subset))
                return std::move(Stopped(out, "メッシュが細かすぎます"));
        } else {
            out.log.push_back("メッシュが細かすぎるので以下の組み合わせをスキップします");
            for (int j = 0; j < V; ++j)
                out.log.push_back("　" + data.names[static_cast<std::size_t>(j)] + " の分割数：" +
                                  NumberText(d[static_cast<std::size_t>(j)]));
            out.log.push_back("");
        }
        // Carries go upward in one pass, since each digit is tested after the digit below has
        // carried into it.
        e[0] += 1;
        for (int j = 0; j < V; ++j) {
            if (e[static_cast<std::size_t>(j)] >= axes[static_cast<std::size_t>(j)].maxdiv) {
                e[static_cast<std::size_t>(j)] = 0;
                e[static_cast<std::size_t>(j) + 1] += 1;
            }
        }
    }
    return out;
}

}  // namespace tv
