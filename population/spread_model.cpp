#include "population/spread_model.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/geometry.h"
#include "core/memory_fit.h"
#include "platform/parallel.h"

namespace tv {

namespace {

constexpr double kNoSource = -1e300;

double Logistic(double z) { return 1 / (1 + std::exp(-z)); }

// Tells found(j, k) the first source k in the neighbour order of each patch
// j = 0, 1, ... (there is one: the caller has sources) until the entries read
// exceed `budget`; returns the patch the plain scan is to go on from (n when
// the orders served every patch).
template <class Found>
int ScanOrders(const std::vector<std::int32_t>& order, const std::vector<std::uint8_t>& state, double budget,
               Found found) {
    const int n = static_cast<int>(state.size());
    double read = 0;
    for (int j = 0; j < n; ++j) {
        const std::int32_t* o = order.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(n);
        int i = 0;
        while (state[static_cast<std::size_t>(o[i])] != 1) ++i;
        found(j, o[i]);
        read += i + 1;
        if (read > budget) return j + 1;
    }
    return n;
}

}  // namespace

double InvasionProbability(int j, const RouteTerms& t, const SpreadPatches& p, const SpreadParams& q,
                           const SpreadSwitches& s) {
    const std::size_t i = static_cast<std::size_t>(j);
    if (s.form == SpreadForm::Additive) {
        const double z = q.a * t.x + q.b * t.m + q.c * p.ext[i] + q.d;
        if (z > 700) return 1;
        const double e = std::exp(z);
        return e / (e + 1);
    }
    double q1 = 0, q2 = 0;
    if (q.a != 0) q1 = s.q1Logistic ? Logistic(q.a * t.x + q.c) : std::exp(q.a * t.x + q.c);
    if (q.b != 0) q2 = s.q2Logistic ? Logistic(q.b * t.m + q.d) : std::exp(q.b * t.m + q.d);
    if (!s.backward) return p.env[i] * (1 - (1 - q1) * (1 - q2) * (1 - p.ext[i]));
    const double env = p.env[t.nearest >= 0 ? static_cast<std::size_t>(t.nearest) : i];
    const double ext = p.ext[t.source >= 0 ? static_cast<std::size_t>(t.source) : i];
    return env * (1 - (1 - ext) * (1 - q2) * (1 - q1));
}

// The orders: forward, patch j's sources k by distance(k, j), the earlier k
// first among equals (the plain scan keeps the first strictly smaller);
// backward by distance(j, k), the later k first (the plain scan lets a later
// equal one win).
bool SpreadWork::ordersFor(const SquareTable& d, bool backward) {
    if (!plan_.orders) return false;
    if (orderTable_ == &d && orderBackward_ == backward && !order_.empty()) return true;
    if (orderRefused_ && orderTable_ == &d) return false;
    const int n = d.size();
    orderTable_ = &d;
    orderBackward_ = backward;
    order_.clear();
    const double bytes = 4.0 * n * n;
    if (!FitsInMemory(bytes + SquareTable::Bytes(n))) {
        orderRefused_ = true;
        return false;
    }
    orderRefused_ = false;
    order_.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    // Blocks of patches, each ordered on its own, on the cores there are.
    constexpr int kBlock = 64;
    const int blocks = (n + kBlock - 1) / kBlock;
    const double work = static_cast<double>(n) * n * std::log2(n + 1.0);
    ParallelOrdered(
        0, blocks - 1, WorkerThreads(work),
        [&](int b) {
            std::vector<std::pair<double, std::int32_t>> row(static_cast<std::size_t>(n));
            for (int j = b * kBlock; j < std::min(n, (b + 1) * kBlock); ++j) {
                for (int k = 0; k < n; ++k)
                    row[static_cast<std::size_t>(k)] = {backward ? d(j + 1, k + 1) : d(k + 1, j + 1), k};
                if (backward)
                    std::sort(row.begin(), row.end(), [](const auto& x, const auto& y) {
                        return x.first < y.first || (x.first == y.first && x.second > y.second);
                    });
                else std::sort(row.begin(), row.end());
                std::int32_t* out = order_.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(n);
                for (int k = 0; k < n; ++k) out[k] = row[static_cast<std::size_t>(k)].second;
            }
        },
        [](int) { return true; });
    return true;
}

// x(j) = the least distance(k, j) over the sources k, from 1e300 (a value
// replaces it only when strictly smaller).
void SpreadWork::nearestForward(const SquareTable& d, const std::vector<std::uint8_t>& state) {
    const int n = d.size();
    int from = 0;
    if (ordersFor(d, false))
        from = ScanOrders(order_, state, plan_.budget * static_cast<double>(sources_.size()) * n, [&](int j, int k) {
            const double v = d(k + 1, j + 1);
            terms_[static_cast<std::size_t>(j)].x = v < kNoDistance ? v : kNoDistance;
        });
    if (from >= n) return;
    std::vector<double> x(static_cast<std::size_t>(n - from), kNoDistance);
    for (int k : sources_) {
        const double* row = d.row(k + 1) + from;
        for (std::size_t c = 0; c < x.size(); ++c) x[c] = row[c] < x[c] ? row[c] : x[c];
    }
    for (std::size_t c = 0; c < x.size(); ++c) terms_[static_cast<std::size_t>(from) + c].x = x[c];
}

// x(j) = the least distance(j, k) over the sources k, from 1e300; the nearest
// patch is the k that gave it, the later one among equals (a value replaces
// the start when it is not greater, so a source at 1e300 is still nearest).
void SpreadWork::nearestBackward(const SquareTable& d, const std::vector<std::uint8_t>& state) {
    const int n = d.size();
    int from = 0;
    if (ordersFor(d, true))
        from = ScanOrders(order_, state, plan_.budget * static_cast<double>(sources_.size()) * n, [&](int j, int k) {
            const double v = d(j + 1, k + 1);
            RouteTerms& t = terms_[static_cast<std::size_t>(j)];
            t.x = v <= kNoDistance ? v : kNoDistance;
            t.nearest = v <= kNoDistance ? k : -1;
        });
    for (int j = from; j < n; ++j) {
        const double* row = d.row(j + 1);
        double x = kNoDistance;
        int nearest = -1;
        for (int k : sources_) {
            if (row[k] <= x) {
                x = row[k];
                nearest = k;
            }
        }
        RouteTerms& t = terms_[static_cast<std::size_t>(j)];
        t.x = x;
        t.nearest = nearest;
    }
}

// m(j) = the sum of medium(j, k) over the sources k in column order. Terms of
// patches in state 0 add nothing (their products are zeros), nor do zero
// entries, so only the non-zero entries of sources are added, in the same
// order: over the sources, or over a sparse table's non-zero entries.
void SpreadWork::mediumForward(const SquareTable& m, const std::vector<std::uint8_t>& state) {
    const int n = m.size();
    if (nzTable_ != &m) {
        nzTable_ = &m;
        nzStart_.clear();
        nzColumn_.clear();
        std::int64_t nonzero = 0;
        for (int r = 1; r <= n; ++r) {
            const double* row = m.row(r);
            for (int c = 0; c < n; ++c) nonzero += row[c] != 0;
        }
        nzSparse_ = 4.0 * static_cast<double>(nonzero) <= 0.25 * n * static_cast<double>(n);
        if (nzSparse_) {
            nzStart_.reserve(static_cast<std::size_t>(n) + 1);
            nzColumn_.reserve(static_cast<std::size_t>(nonzero));
            nzStart_.push_back(0);
            for (int r = 1; r <= n; ++r) {
                const double* row = m.row(r);
                for (int c = 0; c < n; ++c)
                    if (row[c] != 0) nzColumn_.push_back(c);
                nzStart_.push_back(static_cast<std::int64_t>(nzColumn_.size()));
            }
        }
    }
    const bool sparse = nzSparse_ && static_cast<double>(nzColumn_.size()) < static_cast<double>(sources_.size()) * n;
    for (int j = 0; j < n; ++j) {
        const double* row = m.row(j + 1);
        double sum = 0;
        if (sparse) {
            for (std::int64_t i = nzStart_[static_cast<std::size_t>(j)]; i < nzStart_[static_cast<std::size_t>(j) + 1];
                 ++i) {
                const std::int32_t k = nzColumn_[static_cast<std::size_t>(i)];
                if (state[static_cast<std::size_t>(k)] == 1) sum += row[k];
            }
        } else {
            for (int k : sources_) sum += row[k];
        }
        terms_[static_cast<std::size_t>(j)].m = sum;
    }
}

// m(j) = the greatest medium(k, j) over the sources k, from -1e300; the
// source is the k that gave it, the later one among equals.
void SpreadWork::mediumBackward(const SquareTable& m) {
    const int n = m.size();
    for (RouteTerms& t : terms_) {
        t.m = kNoSource;
        t.source = -1;
    }
    for (int k : sources_) {
        const double* row = m.row(k + 1);
        for (int j = 0; j < n; ++j) {
            RouteTerms& t = terms_[static_cast<std::size_t>(j)];
            if (row[j] >= t.m) {
                t.m = row[j];
                t.source = k;
            }
        }
    }
}

void SpreadStep(const SpreadTables& t, const SpreadPatches& p, const SpreadParams& q, const SpreadSwitches& s,
                std::vector<std::uint8_t>& state, SpreadWork& work, UniformSource& uniform,
                const TermsObserver* observe) {
    const int n = static_cast<int>(state.size());
    work.sources_.clear();
    for (int k = 0; k < n; ++k)
        if (state[static_cast<std::size_t>(k)] == 1) work.sources_.push_back(k);
    work.terms_.assign(static_cast<std::size_t>(n), RouteTerms{});

    if (q.a != 0) {
        if (work.sources_.empty()) {
            for (RouteTerms& r : work.terms_) r.x = kNoDistance;
        } else if (s.backward) {
            work.nearestBackward(*t.distance, state);
        } else {
            work.nearestForward(*t.distance, state);
        }
    }
    const bool medium = s.medium && q.b != 0 && t.medium != nullptr;
    if (!medium) {
        // No medium term: the source of every patch is patch 1.
        for (RouteTerms& r : work.terms_) r.source = n > 0 ? 0 : -1;
    } else if (s.backward) {
        work.mediumBackward(*t.medium);
    } else {
        work.mediumForward(*t.medium, state);
    }

    work.next_.assign(static_cast<std::size_t>(n), 0);
    for (int j = 0; j < n; ++j) {
        const std::size_t i = static_cast<std::size_t>(j);
        const RouteTerms& r = work.terms_[i];
        if (observe) (*observe)(j, r);
        const double u = uniform();
        const double e = p.extinction[i];
        if (IsOwnPatchMarker(e) || state[i] != 1) work.next_[i] = u <= InvasionProbability(j, r, p, q, s) ? 1 : 0;
        else work.next_[i] = u > e ? 1 : 0;
    }
    state.swap(work.next_);
}

}  // namespace tv
