// Benchmark of the regional cluster search (window Cluster), with a plain
// python version of the same search run side by side on the same points
// (skipped when /usr/bin/python3 is missing).
//   case 1: 400 points, two coordinates, 0/1 data, L = 6, S = 2
//   case 2: 1,000 points, two coordinates, 0/1 data, L = 8, S = 2
// Both sides print their time (the best of several runs), the number of
// candidate merges and the least AIC, which must agree.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/bench_common.h"
#include "core/numform.h"
#include "stats/cluster_run.h"
#include "stats/cluster_search.h"

namespace fs = std::filesystem;
using namespace tv;

namespace {

// The peer: the search as described, with plain loops over the figures for
// every candidate and the region probabilities remembered by their counts.
const char* const kPeer = R"(
import sys, time, math
f = open(sys.argv[1]).read().split()
n, L, S = int(f[0]), int(f[1]), float(f[2])
X = [[float(f[3 + 3 * i]) for i in range(n)], [float(f[4 + 3 * i]) for i in range(n)]]
y = [float(f[5 + 3 * i]) for i in range(n)]
t0 = time.time()
V = 2
rank = [[0] * V for _ in range(n)]
vals = []
for j in range(V):
    x = list(X[j]); v = []
    while True:
        m = 1e30
        for e in x:
            if e < m: m = e
        if m == 1e30: break
        v.append(m)
        for i in range(n):
            if x[i] == m: rank[i][j] = len(v); x[i] = 1e31
    vals.append(v)
nd = [len(v) for v in vals]
maxdiv = [min(k, L) for k in nd]
lf = [0.0]
def LF(k):
    if k < 1: return 0.0
    while len(lf) <= k: lf.append(lf[-1] + math.log(len(lf)))
    return lf[k]
P = [i / 1000 - 0.5 / 1000 for i in range(1, 1001)]
LP = [math.log(p) for p in P]; LQ = [math.log(1 - p) for p in P]
memo = {}
def RP(a, b):
    k = (a, b)
    if k in memo: return memo[k]
    m = a + b; c = LF(m) - LF(a) - LF(b)
    if a * b == 0: c = 0.0
    sw = spw = 0.0
    for i in range(1000):
        w = math.exp(c + a * LP[i] + (m - a) * LQ[i]); spw += P[i] * w; sw += w
    memo[k] = spw / sw
    return memo[k]
hit = [1 if e > 0 else 0 for e in y]
def loglik(R, lab):
    a = [0] * (R + 1); b = [0] * (R + 1)
    for i in range(n):
        if hit[i]: a[lab[i]] += 1
        else: b[lab[i]] += 1
    lp = [0.0] * (R + 1); lq = [0.0] * (R + 1)
    for r in range(1, R + 1):
        p = RP(a[r], b[r]); lp[r] = math.log(p); lq[r] = math.log(1 - p)
    G = 0.0
    for i in range(n):
        G += lp[lab[i]] if hit[i] else lq[lab[i]]
    return G
bycount = {}; bysub = {}; overall = [1e20, None]
cands = 0
e = [0] * (V + 1)
while e[V] == 0:
    d = [e[j] + 1 for j in range(V)]
    M = d[0] * d[1]
    if S <= n / M:
        cell = [[int(math.floor((rank[i][j] - 1) / nd[j] * d[j])) + 1 for j in range(V)] for i in range(n)]
        code = [cell[i][0] + cell[i][1] * d[0] for i in range(n)]
        codes = sorted(set(code)); pos = {c: k + 1 for k, c in enumerate(codes)}
        lab = [pos[c] for c in code]; u = len(codes)
        rep = [None] * (u + 1)
        for i in range(n - 1, -1, -1): rep[lab[i]] = cell[i]
        adj = [[2] * (u + 1) for _ in range(u + 1)]
        for a in range(1, u + 1):
            for b in range(1, u + 1):
                if a != b:
                    dl = [abs(rep[a][j] - rep[b][j]) for j in range(V)]
                    if max(dl) <= 1 and sum(dl) == 1: adj[a][b] = 1
        B = sum(1 << j for j in range(V) if d[j] > 1)
        while u > 1:
            best = -1e30; bk = 0; bv = 0
            for k in range(1, u + 1):
                for v in range(k + 1, u + 1):
                    if adj[k][v] != 1: continue
                    cand = [k if l == v else (l - 1 if l > v else l) for l in lab]
                    G = loglik(u - 1, cand); cands += 1
                    r = u - 1; aic = 2.0 * r - 2.0 * G
                    if G > bycount.get(r, (-1e30,))[0]: bycount[r] = (G, d, cand)
                    if aic < overall[0]: overall = [aic, G, d, cand]
                    if aic < bysub.get(B, (1e20,))[0]: bysub[B] = (aic, G, d, cand)
                    if G > best: best = G; bk = k; bv = v
            if bk == 0: break
            for q in range(1, u + 1):
                adj[bk][q] = min(adj[bk][q], adj[bv][q]); adj[q][bk] = min(adj[q][bk], adj[q][bv])
            del adj[bv]
            for row in adj: del row[bv]
            lab = [bk if l == bv else (l - 1 if l > bv else l) for l in lab]
            u -= 1
    e[0] += 1
    for j in range(V):
        if e[j] >= maxdiv[j]: e[j] = 0; e[j + 1] += 1
print("%.3f %d %r" % (time.time() - t0, cands, overall[0]))
)";

// Draws n points on a 0 to 1000 square with coordinates on a 0.1 grid. Each point's 0/1 value is
// drawn after its two coordinates, so a seed always gives the same points; this lets our search
// and the script see identical input.
ClusterData Points(int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    ClusterData d;
    d.names = {"x1", "y1"};
    d.x.assign(2, {});
    for (int i = 0; i < n; ++i) {
        // x is declared first, so it takes the first draw. unit × 10000 rounded and divided by 10
        // gives values from 0.0 to 1000.0 in steps of 0.1.
        const double x = std::round(unit(gen) * 10000) / 10, y = std::round(unit(gen) * 10000) / 10;
        d.x[0].push_back(x);
        d.x[1].push_back(y);
        // Presence more likely to the north-east and around one spot.
        const double spot = (x - 300) * (x - 300) + (y - 700) * (y - 700) < 150 * 150 ? .5 : 0;
        // The comparison adds 0 or .5, so p can pass 1. At (400, 750) both terms apply, giving p =
        // 1.15, so that point is always 1, because unit draws stay below 1.
        const double p = .15 + .5 * (x + y > 1100) + spot;
        d.y.push_back(unit(gen) < p ? 1 : 0);
    }
    return d;
}

// Times the search on the points, then, when peer is set, writes the points and the script into
// dir and runs the script. It prints whether the script's candidate count and least AIC equal
// ours.
void Case(const fs::path& dir, const char* title, int n, int L, unsigned seed, bool peer) {
    const ClusterData data = Points(n, seed);
    ClusterSettings s;
    s.L = L;
    // S must match the 2 written into the points file, which the script reads as its S; L reaches
    // both sides from the same argument.
    s.S = 2;
    s.model = ClusterModel::Binary;
    ClusterReportContext ctx;
    ctx.fileName = "bench.csv";
    ctx.dependent = "y";
    // The machine is shared: the best of several runs.
    ClusterRunResult run;
    double ours = 1e300;
    for (int k = 0; k < 7; ++k) {
        const auto t0 = bench::Clock::now();
        // Every run overwrites run with the result for the same input, so the last one is printed;
        // only the time keeps the least.
        run = ClusterRun(data, s, ctx, Feedback());
        ours = std::min(ours, bench::seconds(t0));
    }
    std::printf("%s: %d points, L = %d: %.4f s, %lld candidates, least AIC %s, %zu report lines\n", title, n, L, ours,
                run.candidates, NumberText(run.records.overall.aic).c_str(), run.log.size());

    if (!peer) return;
    const fs::path file = dir / "points.txt";
    {
        // Both streams live in the inner block, so they are flushed and closed before Python opens
        // the files.
        std::ofstream f(file);
        // The header holds n, L and S; then each point gives x, y and its 0/1 value. The script
        // takes fields 0 to 2 as the header and fields 3 + 3i to 5 + 3i as point i.
        f << n << ' ' << L << ' ' << 2 << '\n';
        for (int i = 0; i < n; ++i)
            f << PlainText(data.x[0][static_cast<std::size_t>(i)]) << ' '
              << PlainText(data.x[1][static_cast<std::size_t>(i)]) << ' ' << data.y[static_cast<std::size_t>(i)]
              << '\n';
        std::ofstream py(dir / "peer.py");
        py << kPeer;
    }
    double secs = 1e300, aic = 0;
    long long cands = 0;
    // Keeps the least of two times that the script reports itself; these start after it has read
    // the file.
    for (int k = 0; k < 2; ++k) {
        const std::string out = bench::runPython((dir / "peer.py").string() + " " + file.string());
        double t = 0;
        // Output without three numbers, for example an error when Python is missing, ends the case
        // after printing what came back.
        if (std::sscanf(out.c_str(), "%lf %lld %lf", &t, &cands, &aic) != 3) {
            std::printf("%s peer: not run (%s)\n", title, out.c_str());
            return;
        }
        secs = std::min(secs, t);
    }
    // The script prints its AIC with %r, whose text reads back as the same double, so an exact
    // comparison with ours is meaningful. The factor divides the peer's best time by ours.
    std::printf("%s peer (python): %.3f s, %lld candidates, least AIC %s (%s); ours is %.0f times faster\n", title,
                secs, cands, NumberText(aic).c_str(),
                cands == run.candidates && aic == run.records.overall.aic ? "same" : "DIFFERENT", secs / ours);
}

}  // namespace

// "--ours": without the peer; "--ours 1" or "--ours 2": that case alone.
int main(int argc, char** argv) {
    // Any first argument other than --ours keeps the peer on.
    const bool peer = !(argc > 1 && std::string(argv[1]) == "--ours");
    // "1" skips case 2 and "2" skips case 1; anything else, or nothing, runs both.
    const std::string only = argc > 2 ? argv[2] : "";
    // The process id keeps apart the folders of runs made at the same time.
    const fs::path dir = fs::temp_directory_path() / ("tovelari_cluster_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    if (only != "2") Case(dir, "case 1", 400, 6, 41, peer);
    if (only != "1") Case(dir, "case 2", 1000, 8, 42, peer);
    std::printf("peak memory %ld MB\n", bench::peakMB());
    fs::remove_all(dir);
    return 0;
}
