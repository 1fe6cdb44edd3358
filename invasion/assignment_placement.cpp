/*
 * Turns a presence table into a complete assignment of individuals to places, within per-place
 * lower and upper bounds. PlaceQuota first fixes how many individuals each place takes. It starts
 * from each place's expected count, shifts those counts evenly until they can round to exactly N,
 * then rounds them by largest remainder. SequentialPlacement checks the bounds with BoundsHold,
 * takes the quotas, and fills them one individual per step by weighted probability. Whenever a
 * place fills, the working copy of the probabilities is renormalised over the places still open.
 * The finished assignment is scored on the unchanged table.
 */
#include "invasion/assignment_placement.h"

#include <cstdint>

#include "core/numform.h"

namespace tv {

namespace {

// Accumulates in 64 bits, so a total of many large int bounds is not held to int range.
std::int64_t Sum(const std::vector<int>& v) {
    std::int64_t s = 0;
    for (int x : v) s += x;
    return s;
}

// One header row of individual names, then one row per place holding q(i, p) for every individual
// i.
void ProbabilityLines(const PresenceTable& t, const std::vector<std::string>& places,
                      const std::vector<std::string>& individuals, std::vector<std::string>& log) {
    std::string head = "図形名";
    for (const std::string& n : individuals) head += ", " + n;
    log.push_back(std::move(head));
    for (int p = 0; p < t.places; ++p) {
        std::string line = places[static_cast<std::size_t>(p)];
        for (int i = 0; i < t.individuals; ++i) {
            line += ", ";
            AppendNumberText(line, t.at(i, p));
        }
        log.push_back(std::move(line));
    }
}

}  // namespace

// N individuals can be placed only if N lies between the total of the lower bounds and the total
// of the upper bounds.
bool BoundsHold(const PlaceBounds& b, int n) { return n <= Sum(b.upper) && n >= Sum(b.lower); }

PlaceQuotas PlaceQuota(const PresenceTable& t, const PlaceBounds& b, const Feedback& feedback) {
    const int N = t.individuals, P = t.places;
    const auto up = [](int p) { return static_cast<std::size_t>(p); };
    std::vector<double> E(up(P), 0.0), G(up(P));
    // E[p] starts as the column sum of q, the expected number of individuals at p (rows sum to 1,
    // so these sums total N before clamping). G keeps that unclamped value. When a lower bound
    // exceeds the upper, the lower one is applied last and wins.
    for (int p = 0; p < P; ++p) {
        for (int i = 0; i < N; ++i) E[up(p)] += t.at(i, p);
        G[up(p)] = E[up(p)];
        if (E[up(p)] >= b.upper[up(p)]) E[up(p)] = b.upper[up(p)];
        if (b.lower[up(p)] >= E[up(p)]) E[up(p)] = b.lower[up(p)];
    }
    double S = 0;
    for (double e : E) S += e;
    const auto clamp = [&](int p) {
        if (E[up(p)] > b.upper[up(p)]) E[up(p)] = b.upper[up(p)];
        if (E[up(p)] < b.lower[up(p)]) E[up(p)] = b.lower[up(p)];
    };
    // The shifts accumulate in the shadow values G, so a place held at a
    // bound leaves it once its shadow value passes it.
    PlaceQuotas out;
    double floorSum = 0, ceilSum = 0;
    // Each pass spreads the gap N - S evenly over the places not yet at the bound in that
    // direction. For example, N = 10, S = 8, P = 4 with one place at its upper bound adds 2/3 to
    // each of the other three. out.passes counts the passes.
    do {
        feedback.yield();
        ++out.passes;
        int atUpper = 0, atLower = 0;
        for (int p = 0; p < P; ++p) {
            if (b.upper[up(p)] <= E[up(p)]) ++atUpper;
            if (b.lower[up(p)] >= E[up(p)]) ++atLower;
        }
        if (N > S) {
            const double delta = (N - S) / (P - atUpper);
            for (int p = 0; p < P; ++p)
                if (b.upper[up(p)] > E[up(p)]) {
                    G[up(p)] += delta;
                    E[up(p)] = G[up(p)];
                    clamp(p);
                }
        } else if (N < S) {
            const double delta = (S - N) / (P - atLower);
            for (int p = 0; p < P; ++p)
                if (b.lower[up(p)] < E[up(p)]) {
                    G[up(p)] -= delta;
                    E[up(p)] = G[up(p)];
                    clamp(p);
                }
        }
        // The loop stops once the integer parts of E total at most N and their round-ups at least
        // N, so that rounding can reach N exactly.
        S = floorSum = ceilSum = 0;
        for (double e : E) {
            S += e;
            floorSum += Int(e);
            ceilSum += Int(e) == e ? e : Int(e) + 1;
        }
    } while (ceilSum < N || floorSum > N);

    out.quota.resize(up(P));
    std::vector<double> rest(up(P));
    std::int64_t given = 0;
    for (int p = 0; p < P; ++p) {
        out.quota[up(p)] = static_cast<int>(Int(E[up(p)]));
        rest[up(p)] = E[up(p)] - out.quota[up(p)];
        given += out.quota[up(p)];
    }
    // The integer parts total at most N; the remaining units go one each to the places with the
    // largest fractional rest, the lower index on a tie. Zeroing a place's rest keeps it from
    // taking a second extra unit, and the quotas end up totalling N.
    for (; given < N; ++given) {
        feedback.yield();
        int top = 0;
        for (int p = 1; p < P; ++p)
            if (rest[up(p)] > rest[up(top)]) top = p;
        ++out.quota[up(top)];
        rest[up(top)] = 0;
    }
    return out;
}

RunStatus SequentialPlacement(const PresenceTable& t, const PlaceBounds& b, const PlacementSettings& s,
                              const std::vector<std::string>& places, const std::vector<std::string>& individuals,
                              std::vector<std::string>& log, const Feedback& feedback) {
    const int N = t.individuals, P = t.places;
    const auto u = [](int x) { return static_cast<std::size_t>(x); };
    if (!BoundsHold(b, N)) return RunStatus::Stop("上限と下限の設定範囲を超えているため配分できません");
    PresenceTable q = t;  // changed by the steps; t keeps the probabilities before them
    const std::vector<int> Q = PlaceQuota(q, b, feedback).quota;

    log.push_back(" ");
    log.push_back(" ");
    log.push_back("順次配分");
    log.push_back(s.largestFirst ? "大ウェイトの変数から配属" : "小ウェイトの変数から配属");
    log.push_back("図形名,配分数");
    for (int p = 0; p < P; ++p) log.push_back(places[u(p)] + ", " + NumberText(Q[u(p)]));
    log.push_back(" ");

    std::vector<int> filled(u(P), 0), place(u(N), -1), proposal(u(P), -1);
    const auto isOpen = [&](int p) { return filled[u(p)] < Q[u(p)]; };
    const auto w = [&](int i) { return q.w[u(i)]; };
    for (int step = 1; step <= N; ++step) {
        feedback.yield();
        // Every open place proposes its best unplaced individual.
        for (int p = 0; p < P; ++p) {
            proposal[u(p)] = -1;
            if (!isOpen(p)) continue;
            double best = -1e300;
            int first = -1;
            // Strict > keeps the lowest-index individual among equal values.
            for (int i = 0; i < N; ++i) {
                if (place[u(i)] >= 0) continue;
                if (first < 0) first = i;
                const double v = q.at(i, p) * w(i);
                if (v > best) {
                    best = v;
                    proposal[u(p)] = i;
                }
            }
            // Fallback when no value beats -1e300: the first unplaced individual.
            if (proposal[u(p)] < 0) proposal[u(p)] = first;
        }
        // The proposal of the smallest (largest) weight, the first place's on a tie.
        int k = -1;
        for (int p = 0; p < P; ++p) {
            if (!isOpen(p)) continue;
            const int c = proposal[u(p)];
            if (k < 0 || (s.largestFirst ? w(c) > w(k) : w(c) < w(k))) k = c;
        }
        // Its place: the best of the open places that proposed it.
        int target = -1;
        for (int p = 0; p < P; ++p)
            if (isOpen(p) && proposal[u(p)] == k && (target < 0 || w(k) * q.at(k, p) > w(k) * q.at(k, target)))
                target = p;
        // Taken before the placement, because filling the target may close it; the report must
        // still show the target's proposal.
        std::vector<char> openAtStart(u(P));
        for (int p = 0; p < P; ++p) openAtStart[u(p)] = isOpen(p);
        place[u(k)] = target;
        // A place that reaches its quota takes no more individuals. Its column is zeroed and every
        // row is rescaled to sum to 1 over the open places. A row with nothing left on them gets
        // an even 1/openCount at each.
        if (++filled[u(target)] == Q[u(target)]) {
            for (int i = 0; i < N; ++i) q.at(i, target) = 0;
            int openCount = 0;
            for (int p = 0; p < P; ++p) openCount += isOpen(p);
            for (int i = 0; i < N; ++i) {
                double sum = 0;
                for (int p = 0; p < P; ++p)
                    if (isOpen(p)) sum += q.at(i, p);
                for (int p = 0; p < P; ++p)
                    if (isOpen(p)) q.at(i, p) = sum != 0 ? q.at(i, p) / sum : 1.0 / openCount;
            }
        }
        if (s.stepReport) {
            log.push_back(" ");
            log.push_back("ステップ" + NumberText(step));
            log.push_back("新規所属図形：　" + places[u(target)]);
            log.push_back("新所属変数：　" + individuals[u(k)]);
            log.push_back("図形名, 最優先変数, ウェイト, 評価値");
            for (int p = 0; p < P; ++p) {
                if (!openAtStart[u(p)]) {
                    log.push_back(places[u(p)] + ", 既配属");
                    continue;
                }
                // The evaluation is read after this step's renormalisation, so a place closed in
                // this step shows 0.
                const int c = proposal[u(p)];
                log.push_back(places[u(p)] + ", " + individuals[u(c)] + ", " + NumberText(w(c)) + ", " +
                              NumberText(q.at(c, p) * w(c)));
            }
            log.push_back("配属後の出現確率（Point spread関数適用済み）");
            ProbabilityLines(q, places, individuals, log);
        }
    }

    // Scored on t, the probabilities before any renormalisation. An individual placed where its
    // probability is 0 stops the run with an empty message.
    const AssignmentScore score = ScoreAssignment(t, place);
    if (score.zero) return RunStatus::Stop({});
    log.push_back(" ");
    log.push_back(" ");
    log.push_back(" ");
    log.push_back("配属結果のまとめ");
    log.push_back("対数尤度： " + NumberText(score.total));
    log.push_back("最不適合変数の対数尤度： " + NumberText(score.worst));
    log.push_back("図形と所属変数");
    PlaceLines(place, places, individuals, log);
    log.push_back(" ");
    log.push_back(" ");
    return RunStatus::Done();
}

}  // namespace tv
