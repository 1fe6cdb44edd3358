// Benchmark of the assignment window's combination search, with a NumPy
// brute force run side by side (skipped when /usr/bin/python3 has no numpy).
//   8 individuals over 6 places, every upper bound 2 and no lower bound:
//   1,679,616 assignments, 491,400 of them within the bounds; 10 ranks.
//   The peer builds every assignment as an array in the enumeration order,
//   counts the individuals per place, scores all assignments with the sums
//   taken in individual order, and ranks them by stable sorts; the figures
//   compare both rankings entry by entry.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/bench_common.h"
#include "core/numform.h"
#include "invasion/assignment_search.h"

namespace fs = std::filesystem;
using namespace tv;

namespace {

constexpr int kIndividuals = 8, kPlaces = 6, kUpper = 2, kRanks = 10;

// Presence rows of uneven shares and weights from 1 to 4.
PresenceTable MakeTable() {
    std::mt19937_64 gen(54);
    std::gamma_distribution<double> share(0.7);
    std::uniform_real_distribution<double> weight(1, 4);
    PresenceTable t;
    t.individuals = kIndividuals;
    t.places = kPlaces;
    for (int i = 0; i < kIndividuals; ++i) {
        std::vector<double> row(kPlaces);
        double sum = 0;
        for (double& v : row) sum += v = share(gen) + 1e-3;
        for (double v : row) t.q.push_back(v / sum);
        t.w.push_back(weight(gen));
    }
    return t;
}

const char* const kPeer = R"(
import math, sys, time
try:
    import numpy as np
except ImportError:
    sys.exit(1)
lines = open(sys.argv[1]).read().split('\n')
N, P, U, K = (int(x) for x in lines[0].split())
q = np.array([float(x) for x in lines[1].split()]).reshape(N, P)
w = np.array([float(x) for x in lines[2].split()])
t0 = time.perf_counter()
c0 = time.process_time()
index = np.arange(P ** N, dtype=np.int64)
# The odometer order: individual 1 turns fastest.
pi = np.stack([(index // P ** i) % P for i in range(N)], axis=1).astype(np.int8)
counts = np.zeros((P ** N, P), dtype=np.int8)
for i in range(N):
    counts[index, pi[:, i]] += 1
fits = (counts <= U).all(axis=1)
# The 48 terms through the C library's logarithm, as the search takes them.
terms = np.array([[w[i] * math.log(x) if x > 0 else -math.inf for x in q[i]] for i in range(N)])
total = np.zeros(P ** N)
worst = np.full(P ** N, 1e300)
for i in range(N):
    t = terms[i][pi[:, i]]
    total = total + t
    worst = np.minimum(worst, t)
fits &= np.isfinite(total)
keep = np.nonzero(fits)[0]
byTotal = keep[np.argsort(-total[keep], kind='stable')[:K]]
byWorst = keep[np.argsort(-worst[keep], kind='stable')[:K]]
print(time.perf_counter() - t0, time.process_time() - c0, len(keep))
for r in list(byTotal) + list(byWorst):
    print(repr(total[r]), repr(worst[r]), ' '.join(str(p) for p in pi[r]))
)";

}  // namespace

int main() {
    const PresenceTable t = MakeTable();
    const PlaceBounds b{std::vector<int>(kPlaces, 0), std::vector<int>(kPlaces, kUpper)};
    std::printf("combination search, %d individuals over %d places, upper bound %d, %d ranks\n", kIndividuals, kPlaces,
                kUpper, kRanks);
    std::printf("  assignments within the bounds: %.0f\n", AssignmentsWithinBounds(b, kIndividuals));
    // The best of five searches.
    auto timed = [&b](const PresenceTable& table, Rankings& out) {
        double best = 1e300;
        for (int rep = 0; rep < 5; ++rep) {
            const auto t0 = bench::Clock::now();
            CombinationSearch(table, b, kRanks, out, Feedback());
            best = std::min(best, bench::seconds(t0));
        }
        return best;
    };
    Rankings r;
    const double ours = timed(t, r);
    std::printf("  Tovelari CombinationSearch: %.6f s (best of 5)\n", ours);
    // Every probability equal: all totals tie, so no branch can be cut by the
    // rankings and every assignment within the bounds is scored.
    PresenceTable flat = t;
    flat.q.assign(flat.q.size(), 1.0 / kPlaces);
    Rankings ties;
    const double tied = timed(flat, ties);
    std::printf("  the same with every probability equal (nothing cut by the rankings): %.6f s\n", tied);

    const fs::path dir = fs::temp_directory_path() / ("tovelari_assignment_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    {
        std::ofstream data(dir / "table.txt");
        data.precision(17);
        data << kIndividuals << ' ' << kPlaces << ' ' << kUpper << ' ' << kRanks << '\n';
        for (double v : t.q) data << v << ' ';
        data << '\n';
        for (double v : t.w) data << v << ' ';
        data << '\n';
        std::ofstream(dir / "peer.py") << kPeer;
    }
    std::istringstream peer(bench::runPython((dir / "peer.py").string() + " " + (dir / "table.txt").string()));
    fs::remove_all(dir);
    double theirs = 0, theirsCpu = 0, admissible = 0;
    if (!(peer >> theirs >> theirsCpu >> admissible)) {
        std::printf("  NumPy brute force peer: not run (no numpy)\n");
        return 0;
    }
    std::printf("  NumPy brute force peer:     %.4f s (processor time %.4f s, %.0f admissible)\n", theirs, theirsCpu,
                admissible);
    std::printf("  ratio peer / ours: %.0f, with equal probabilities %.1f (target at least 20)\n", theirs / ours,
                theirs / tied);
    int same = 0, entries = 0;
    for (const auto* ranking : {&r.byTotal, &r.byWorst})
        for (const RankedAssignment& e : *ranking) {
            double total = 0, worst = 0;
            peer >> total >> worst;
            bool match = total == e.total && worst == e.worst;
            for (int i = 0; i < kIndividuals; ++i) {
                int p = -1;
                peer >> p;
                match = match && p == e.place[static_cast<std::size_t>(i)];
            }
            same += match;
            ++entries;
        }
    std::printf("  rankings: %d of %d entries the same (totals, worst terms and places)\n", same, entries);
    std::printf("  best total %s, best worst term %s\n", NumberText(r.byTotal[0].total).c_str(),
                NumberText(r.byWorst[0].worst).c_str());
    return 0;
}
