#include "invasion/assignment_search.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "core/numform.h"

namespace tv {

namespace {

constexpr double kHuge = 1e300;

// a * b for counts, held at kHuge.
double CountProduct(double a, double b) {
    if (a == 0 || b == 0) return 0;
    return std::min(a * b, kHuge);
}

// Lets a long search show its progress and yield at most every 30 ms.
class Every30ms {
public:
    bool due() {
        if (++calls_ % 1024 != 0) return false;
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::milliseconds(30)) return false;
        last_ = now;
        return true;
    }

private:
    unsigned calls_ = 0;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// Puts a new entry below every stored one whose key is not smaller (so that
// among equal keys the one found first ranks higher); the last rank falls out.
// The caller has seen that the key beats the last rank.
template <typename Key>
void Insert(std::vector<RankedAssignment>& ranking, Key key, double total, double worst,
            const std::vector<int>& place) {
    const double k = key(total, worst);
    auto at = std::upper_bound(ranking.begin(), ranking.end(), k,
                               [&key](double v, const RankedAssignment& e) { return key(e.total, e.worst) < v; });
    std::rotate(at, ranking.end() - 1, ranking.end());
    at->total = total;
    at->worst = worst;
    at->place = place;
}

}  // namespace

double AssignmentsWithinBounds(const PlaceBounds& b, int individuals) {
    const int N = individuals;
    // ways[k]: the assignments of k given individuals to the places so far.
    std::vector<double> ways(static_cast<std::size_t>(N) + 1, 0.0), next(ways.size());
    ways[0] = 1;
    for (std::size_t p = 0; p < b.lower.size(); ++p) {
        const int lo = std::max(b.lower[p], 0);
        const int hi = std::min(b.upper[p], N);
        if (lo > hi) return 0;
        for (int k = 0; k <= N; ++k) {
            double sum = 0, choose = 1;  // C(k, n)
            for (int n = 0; n <= std::min(hi, k); ++n) {
                if (n > 0) choose = std::min(choose * (k - n + 1) / n, kHuge);
                if (n >= lo) sum = std::min(sum + CountProduct(choose, ways[static_cast<std::size_t>(k - n)]), kHuge);
            }
            next[static_cast<std::size_t>(k)] = sum;
        }
        ways.swap(next);
    }
    return ways[static_cast<std::size_t>(N)];
}

std::string TooManyAssignmentsMessage(double count) {
    return "上下限を満たす配属の組み合わせが" + NumberText(count) + (count >= kHuge ? " 通り以上" : " 通り") +
           "あり，多すぎて計算できません（10億通りまで）";
}

double CombinationProgress(int last, int beforeLast, int individuals, int places) {
    const double P = places;
    const double x =
        individuals < 2 || places < 2 ? last / P * 100 : ((last - 1) * P + beforeLast - 1) / (P * P - 1) * 100;
    return Int(10 * x) / 10;
}

RunStatus CombinationSearch(const PresenceTable& t, const PlaceBounds& b, int candidates, Rankings& out,
                            const Feedback& feedback) {
    const int N = t.individuals, P = t.places, K = candidates;
    out.byTotal.assign(static_cast<std::size_t>(K), RankedAssignment{-1e300, 0, {}});
    out.byWorst.assign(static_cast<std::size_t>(K), RankedAssignment{0, -1e300, {}});
    if (const double count = AssignmentsWithinBounds(b, N); count > kMostAssignments)
        return RunStatus::Stop(TooManyAssignmentsMessage(count));
    if (N == 0 || P == 0) return RunStatus::Done();

    // The terms w(i) ln q(i, p) of the places an individual may take.
    const auto at = [P](int i, int p) {
        return static_cast<std::size_t>(i) * static_cast<std::size_t>(P) + static_cast<std::size_t>(p);
    };
    std::vector<double> term(static_cast<std::size_t>(N) * static_cast<std::size_t>(P), 0.0);
    std::vector<char> open(term.size(), 0);
    // best[i]: the largest term of individual i; restSum[k], restMin[k]: the
    // sum and least of best over individuals 0..k-1, which are still to be
    // placed once individuals k..N-1 are.
    std::vector<double> best(static_cast<std::size_t>(N), -std::numeric_limits<double>::infinity());
    double absolute = 0;
    for (int i = 0; i < N; ++i) {
        double largest = 0;
        for (int p = 0; p < P; ++p) {
            const double q = t.at(i, p);
            if (q == 0) continue;
            const double v = t.w[static_cast<std::size_t>(i)] * std::log(q);
            if (!std::isfinite(v)) return RunStatus::Stop("対数尤度が計算できません（桁あふれ）");
            term[at(i, p)] = v;
            open[at(i, p)] = 1;
            best[static_cast<std::size_t>(i)] = std::max(best[static_cast<std::size_t>(i)], v);
            largest = std::max(largest, std::abs(v));
        }
        if (best[static_cast<std::size_t>(i)] == -std::numeric_limits<double>::infinity()) return RunStatus::Done();
        absolute += largest;
    }
    std::vector<double> restSum(static_cast<std::size_t>(N) + 1, 0.0), restMin(static_cast<std::size_t>(N) + 1, kHuge);
    for (int k = 1; k <= N; ++k) {
        restSum[static_cast<std::size_t>(k)] =
            restSum[static_cast<std::size_t>(k - 1)] + best[static_cast<std::size_t>(k - 1)];
        restMin[static_cast<std::size_t>(k)] =
            std::min(restMin[static_cast<std::size_t>(k - 1)], best[static_cast<std::size_t>(k - 1)]);
    }
    // A bound summed in another order than the total may differ from it by
    // rounding; a branch is cut only when it stays below by more than that.
    const double slack = 8.0 * (N + 1) * std::numeric_limits<double>::epsilon() * absolute;

    std::vector<int> count(static_cast<std::size_t>(P), 0), place(static_cast<std::size_t>(N), -1);
    int deficit = 0;  // individuals still owed to the lower bounds
    for (int p = 0; p < P; ++p) deficit += std::max(b.lower[static_cast<std::size_t>(p)], 0);
    // sum[k], least[k]: the sum and least of the terms of individuals k..N-1.
    std::vector<double> sum(static_cast<std::size_t>(N) + 1, 0.0), least(static_cast<std::size_t>(N) + 1, kHuge);
    Every30ms clock;
    int k = N - 1;
    while (k < N) {
        const auto uk = static_cast<std::size_t>(k);
        if (clock.due()) {
            const int last = place[static_cast<std::size_t>(N - 1)] + 1;
            const int before = N >= 2 ? std::max(place[static_cast<std::size_t>(N - 2)], 0) + 1 : 0;
            // The window's label shows it and yields.
            feedback(NumberText(CombinationProgress(std::max(last, 1), before, N, P)) + " %");
            // The window closed: the rankings found so far are dropped.
            if (feedback.stopRequested()) return RunStatus::Stop({});
        }
        int p = place[uk];
        if (p >= 0) {
            const auto up = static_cast<std::size_t>(p);
            if (--count[up] < b.lower[up]) ++deficit;
        }
        const double floorA = out.byTotal.back().total, floorB = out.byWorst.back().worst;
        for (++p; p < P; ++p) {
            const auto up = static_cast<std::size_t>(p);
            if (!open[at(k, p)] || count[up] >= b.upper[up]) continue;
            if (deficit - (count[up] < b.lower[up] ? 1 : 0) > k) continue;
            const double v = term[at(k, p)];
            const double s = sum[uk + 1] + v, m = std::min(least[uk + 1], v);
            if (s + restSum[uk] + slack <= floorA && std::min(m, restMin[uk]) <= floorB) continue;
            sum[uk] = s;
            least[uk] = m;
            break;
        }
        if (p >= P) {
            place[uk] = -1;
            ++k;
            continue;
        }
        place[uk] = p;
        if (count[static_cast<std::size_t>(p)]++ < b.lower[static_cast<std::size_t>(p)]) --deficit;
        if (k > 0) {
            --k;
            continue;
        }
        // A complete assignment, scored in individual order as the ranking
        // keys are defined.
        double total = 0, worst = kHuge;
        for (int i = 0; i < N; ++i) {
            const double v = term[at(i, place[static_cast<std::size_t>(i)])];
            total += v;
            if (v < worst) worst = v;
        }
        if (total > out.byTotal.back().total)
            Insert(
                out.byTotal, [](double tt, double) { return tt; }, total, worst, place);
        if (worst > out.byWorst.back().worst)
            Insert(
                out.byWorst, [](double, double ww) { return ww; }, total, worst, place);
    }
    return RunStatus::Done();
}

void PlaceLines(const std::vector<int>& place, const std::vector<std::string>& places,
                const std::vector<std::string>& individuals, std::vector<std::string>& log) {
    for (std::size_t p = 0; p < places.size(); ++p) {
        std::string line = places[p];
        for (std::size_t i = 0; i < place.size(); ++i)
            if (place[i] == static_cast<int>(p)) line += ", " + individuals[i];
        log.push_back(std::move(line));
    }
}

void CombinationLog(const Rankings& r, const std::vector<std::string>& places,
                    const std::vector<std::string>& individuals, std::vector<std::string>& log) {
    auto ranking = [&](const std::vector<RankedAssignment>& ranks, const char* title) {
        for (std::size_t k = 0; k < ranks.size(); ++k) {
            log.push_back(" ");
            log.push_back(title + NumberText(static_cast<double>(k + 1)));
            log.push_back("対数尤度： " + NumberText(ranks[k].total));
            log.push_back("最不適合変数の対数尤度： " + NumberText(ranks[k].worst));
            log.push_back("図形と所属変数");
            PlaceLines(ranks[k].place, places, individuals, log);
        }
    };
    log.push_back(" ");
    log.push_back(" ");
    log.push_back("最適化の結果");
    log.push_back("全体の対数尤度による最適化");
    ranking(r.byTotal, "全体尤度での順位： ");
    log.push_back(" ");
    log.push_back(" ");
    log.push_back("最も不適合なケースでの尤度を最大化");
    ranking(r.byWorst, "最不適合対応での順位： ");
    log.push_back(" ");
    log.push_back(" ");
}

}  // namespace tv
