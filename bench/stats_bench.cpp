// Benchmarks of the statistics windows' computations, with the numpy peers
// run in the same process run (skipped when python3 has no numpy).
//   division: one group of 2,000 figures, 5 variables, K = 3 (161,700 cut
//             sets), normal pass with the pooled deviation; the peer
//             evaluates every cut set of the same positions and scores.
//   classification: three levels, K = 2, on 20,000 figures, with the write.
//   chi-square: 10,000 trials of 10,000 individuals over 1,000 categories;
//             the peer draws the same number of uniforms per trial and uses
//             searchsorted and bincount.
//   regression: two variables, D = 1,000 cases a draw, B = 1,000 (N = 100):
//             the whole run (both model sizes, 45,700 draws), and the search
//             of the pair alone (399 points x 100 draws) timed within it from
//             the run's texts; the peer does the pair's search, and the
//             ratio compares the two searches.
//   resampling: 100,000 figures x 100 bootstrap repetitions, file to file.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/bench_common.h"
#include "core/numform.h"
#include "core/vector_file.h"
#include "platform/random.h"
#include "stats/chi_square.h"
#include "stats/classification.h"
#include "stats/division.h"
#include "stats/max_regression.h"
#include "stats/resample.h"

namespace fs = std::filesystem;
using namespace tv;

namespace {

// Uses the steady clock, so a change of the system clock during a run cannot distort the figure;
// the result is in seconds as a double.
double Seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Runs a python script; returns its standard output ("" when it failed).
std::string RunPython(const fs::path& script, const fs::path& data) {
    // The data path is appended after one space, so the script sees it as sys.argv[1].
    return bench::runPython(script.string() + " " + data.string());
}

// The division peer reads lines of "position score", with positions 0 to 100, and tries every set
// of three cut positions taken from 1 to 100: 100 x 99 x 98 / 6 = 161,700 sets. It works in blocks
// of 1,500 sets so that the sets-by-figures arrays stay bounded. A figure's subgroup is the number
// of cuts its position reaches. A set that leaves any subgroup empty scores 1e300. The deviation
// is pooled over all subgroups and floored at a ten-thousandth of the score range. It prints its
// time and the best three cuts.
const char* const kDivisionPeer = R"(
import sys, time
import numpy as np
from itertools import combinations
d = np.loadtxt(sys.argv[1])
pos, s = d[:, 0].astype(np.int64), d[:, 1]
n = len(s); m = 4
rng = s.max() - s.min(); floor = rng / 10000
t0 = time.time()
sets = np.array(list(combinations(range(1, 101), 3)), dtype=np.int64)
best, bestset = 1e30, None
for a in range(0, len(sets), 1500):
    c = sets[a:a + 1500]
    sub = (pos[None, :] >= c[:, 0:1]).astype(np.int8) + (pos[None, :] >= c[:, 1:2]) + (pos[None, :] >= c[:, 2:3])
    cnt = np.stack([(sub == k).sum(1) for k in range(m)], 1)
    sm = np.stack([np.where(sub == k, s[None, :], 0).sum(1) for k in range(m)], 1)
    ok = (cnt >= 1).all(1)
    mean = sm / np.maximum(cnt, 1)
    dev = s[None, :] - np.take_along_axis(mean, sub.astype(np.int64), 1)
    ss = (dev * dev).sum(1)
    sd = np.maximum(np.sqrt(ss / (n - m)), floor)
    N = n * (0.5 * np.log(6.283184) + np.log(sd) + np.log(1.0 / m)) + ss / (2 * sd * sd)
    N = np.where(ok, N, 1e300)
    i = int(np.argmin(N))
    if N[i] < best:
        best, bestset = N[i], c[i]
print("%.3f %d %d %d" % (time.time() - t0, bestset[0], bestset[1], bestset[2]))
)";

// Builds one group of 2,000 figures in four clusters; g.values is indexed by variable first, then
// by figure.
void DivisionBench(const fs::path& dir) {
    std::mt19937 gen(11);
    std::normal_distribution<double> nd;
    const int n = 2000, p = 5;
    DivisionGroup g;
    for (int j = 0; j < p; ++j) g.variables.push_back("v" + std::to_string(j + 1));
    g.values.assign(p, std::vector<double>(n));
    for (int i = 0; i < n; ++i) {
        // Cluster offsets are 0, 2.5, 5 and 7.5, scaled by 0.4 times the variable's number. For
        // example, a figure with i % 4 == 3 gets 7.5 x 5 x 0.4 = 15 plus noise in variable 5.
        double cluster = (i % 4) * 2.5;
        for (int j = 0; j < p; ++j) g.values[j][i] = cluster * (j + 1) * 0.4 + nd(gen);
        g.figures.push_back("f" + std::to_string(i + 1));
    }
    DivisionSettings s;
    s.cuts = 3;
    s.details = true;  // the scores come back in the log
    std::vector<std::string> log;
    auto t0 = std::chrono::steady_clock::now();
    // With three cuts the subgroup numbers are 0 to 3, which is what the four counters below
    // index.
    std::vector<int> sub = DivideGroup(g, s, log);
    double ours = Seconds(t0);
    std::vector<int> counts(4, 0);
    for (int k : sub) ++counts[k];
    std::printf("division: n = %d, p = %d, K = 3: %.3f s, subgroups %d %d %d %d\n", n, p, ours, counts[0], counts[1],
                counts[2], counts[3]);
    // The same positions and scores for the peer.
    std::vector<double> score(n);
    // The n lines after the marker line each hold one figure's score. The text after the first
    // character, up to the space, is the 1-based figure number, and the rest is the score, so the
    // lines may come in any order.
    auto it = std::find(log.begin(), log.end(), "サンプルのスコア");
    for (int r = 0; r < n; ++r) {
        const std::string& line = *(it + 1 + r);
        std::size_t sp = line.find(' ');
        score[std::stoi(line.substr(1, sp - 1)) - 1] = std::stod(line.substr(sp + 1));
    }
    // Scores are scaled so that the smallest maps to position 0 and the largest to position 100; a
    // score halfway between them gives Int(50) = 50.
    double smin = *std::min_element(score.begin(), score.end()), smax = *std::max_element(score.begin(), score.end());
    {
        std::ofstream f(dir / "division.txt");
        for (int i = 0; i < n; ++i)
            f << static_cast<int>(Int((score[i] - smin) / (smax - smin) * 100)) << ' ' << PlainText(score[i]) << '\n';
        std::ofstream py(dir / "division.py");
        py << kDivisionPeer;
    }
    // Empty output, or output containing "Error" such as a Python traceback, is taken to mean that
    // the peer could not run.
    std::string peer = RunPython(dir / "division.py", dir / "division.txt");
    if (peer.empty() || peer.find("Error") != std::string::npos) {
        std::printf("division peer: not run (python3 with numpy not available)\n");
        return;
    }
    double secs = 0;
    int c1 = 0, c2 = 0, c3 = 0;
    // Only the peer's cuts come back. Its subgroup sizes are recomputed here from the same
    // positions, and the comparison is of the four sizes, not of each figure's subgroup.
    std::sscanf(peer.c_str(), "%lf %d %d %d", &secs, &c1, &c2, &c3);
    std::vector<int> peerCounts(4, 0);
    for (int i = 0; i < n; ++i) {
        int pos = static_cast<int>(Int((score[i] - smin) / (smax - smin) * 100));
        // The subgroup index counts the cuts reached; for example, position 40 with cuts 20, 50
        // and 70 falls in subgroup 1.
        ++peerCounts[(pos >= c1) + (pos >= c2) + (pos >= c3)];
    }
    std::printf("division peer (numpy): %.3f s, cuts %d %d %d, subgroups %d %d %d %d (%s)\n", secs, c1, c2, c3,
                peerCounts[0], peerCounts[1], peerCounts[2], peerCounts[3],
                peerCounts == counts ? "same" : "DIFFERENT");
}

// Builds 20,000 point figures at nodes (i, i) with three variables. Five cluster levels, (i % 5) x
// 3, are scaled by the variable's number k and stored as text.
void ClassificationBench(const fs::path& dir) {
    std::mt19937 gen(12);
    std::normal_distribution<double> nd;
    const int n = 20000;
    VectorData d;
    VectorSize size;
    size.valn = 3;
    size.objn = n;
    d.dimension(size);
    for (int i = 0; i < n; ++i) {
        int j = d.addFigure("point", "f" + std::to_string(i + 1));
        double c = (i % 5) * 3.0;
        for (int k = 1; k <= 3; ++k) d.setVal(j, k, NumberText(c * k + nd(gen)));
        d.addPart("");
        d.addNode(i, i);
    }
    d.setHeader(VectorData::StandardHeader({"a", "b", "c"}, d.requiredMaxline()), 3);
    ClassificationSettings s;
    s.variables = {"a", "b", "c"};
    // Without details the log does not fill with per-figure scores, so the run time is mostly the
    // classification itself.
    s.division.details = false;
    std::vector<std::string> log;
    auto t0 = std::chrono::steady_clock::now();
    // An empty returned string means success, and it is tested that way at the print. The run time
    // stops here, while t0 is not reset, so the second figure includes the write.
    std::string m = ClassifyFigures(d, s, log);
    double run = Seconds(t0);
    int erf = 0;
    FileContext ctx;
    // Writes the classified data to classified.csv through the temp3.tmp working file; erf is 0
    // only when TrimmedCopy reports success.
    erf = TrimmedCopy(d, (dir / "classified.csv").string(), ctx, (dir / "temp3.tmp").string()) ? 0 : 1;
    std::printf("classification: 20,000 figures, 3 levels, K = 2: %.3f s run, %.3f s with the write%s\n", run,
                Seconds(t0), m.empty() && erf == 0 ? "" : " (FAILED)");
}

// The chi-square peer normalises the weights to category probabilities and expected counts. In
// each of 10,000 trials it draws 10,000 uniforms, maps each to a category by searchsorted on the
// cumulative probabilities, and counts with bincount. The statistics are sorted in descending
// order, and index N x 5 / 100 - 1 = 499, the 500th largest, is printed as the 95% point.
const char* const kChiSquarePeer = R"(
import sys, time
import numpy as np
w = np.loadtxt(sys.argv[1])
K = len(w); n = 10000; N = 10000
C = np.cumsum(w / w.sum()); E = n * w / w.sum()
rng = np.random.default_rng(1)
t0 = time.time()
X = np.empty(N)
for t in range(N):
    k = np.searchsorted(C, rng.random(n), side='left')
    S = np.bincount(k, minlength=K)[:K]
    X[t] = (((S - E) / E) ** 2).sum()
X = -np.sort(-X)
print("%.3f %.6g" % (time.time() - t0, X[int(N * 5 / 100) - 1]))
)";

// Builds 1,000 categories, each with observed count 10 and a weight drawn from [0.5, 5). The same
// weights are written to weights.txt for the peer, so both work from the same expectations.
void ChiSquareBench(const fs::path& dir) {
    std::mt19937 gen(13);
    std::uniform_real_distribution<double> ud(0.5, 5);
    VectorData d;
    VectorSize size;
    size.valn = 2;
    size.objn = 1000;
    d.dimension(size);
    std::ofstream wf(dir / "weights.txt");
    for (int i = 0; i < 1000; ++i) {
        int j = d.addFigure("point", "c" + std::to_string(i + 1));
        double w = ud(gen);
        d.setVal(j, 1, "10");
        d.setVal(j, 2, PlainText(w));
        wf << PlainText(w) << '\n';
        d.addPart("");
        d.addNode(i, 0);
    }
    wf.close();
    d.setHeader(VectorData::StandardHeader({"o", "w"}, d.requiredMaxline()), 2);
    ChiSquareSettings s;
    s.observed = "o";
    s.expected = "w";
    s.trials = 10000;
    std::vector<std::string> log;
    // Seeding just before building the uniform source makes this run repeat exactly; the peer has
    // its own generator, so the two figures come from different draws.
    SeedRandom(1);
    UniformSource uniform;
    auto t0 = std::chrono::steady_clock::now();
    std::string m = ChiSquareRun(d, s, log, uniform);
    double ours = Seconds(t0);
    // The log's thirteenth line is printed only when the log has more than 13 lines.
    std::printf("chi-square: N = 10,000, n = 10,000, K = 1,000: %.3f s, %s%s\n", ours,
                log.size() > 13 ? log[12].c_str() : "", m.empty() ? "" : " (FAILED)");
    {
        std::ofstream py(dir / "chisq.py");
        py << kChiSquarePeer;
    }
    std::string peer = RunPython(dir / "chisq.py", dir / "weights.txt");
    double secs = 0, p95 = 0;
    // The sscanf check also catches empty output, because no numbers can be read from it.
    if (peer.find("Error") != std::string::npos || std::sscanf(peer.c_str(), "%lf %lf", &secs, &p95) != 2) {
        std::printf("chi-square peer: not run (python3 with numpy not available)\n");
        return;
    }
    std::printf("chi-square peer (numpy): %.3f s, 95%% point %.6g (other random numbers)\n", secs, p95);
}

// The regression peer searches integer weight pairs from -10 to 9 each way: 400 pairs minus the
// all-zero one gives 399 points. Each pair is scaled to unit absolute sum; for example, (0, -5)
// becomes (0, -1). Each point takes 100 accepted draws of 1,000 cases. It standardises the
// columns, scores the cases by the weights, sorts them stably, and splits them into 10 groups of
// 100. Each group's case with the largest y enters the correlation of the 10 scores with their y.
// A draw with a zero deviation or Q <= 0 is redrawn. The best point's squared mean correlation is
// printed.
const char* const kRegressionPeer = R"(
import sys, time
import numpy as np
d = np.loadtxt(sys.argv[1])
y, X = d[:, 0], d[:, 1:3]
n = len(y); G = 100; J = 10; D = J * G
rng = np.random.default_rng(2)
t0 = time.time()
best = -1
for g1 in range(20):
    for g2 in range(20):
        raw = np.array([g1 - 10.0, g2 - 10.0]); S = np.abs(raw).sum()
        if S == 0: continue
        w = raw / S; tot = 0.0; k = 0
        while k < 100:
            idx = np.minimum((rng.random(D) * n).astype(np.int64), n - 1)
            x = X[idx]; yy = y[idx]
            sd = x.std(axis=0, ddof=1)
            if (sd <= 0).any(): continue
            sc = ((x - x.mean(axis=0)) / sd) @ w
            o = np.argsort(sc, kind='stable')
            ys = yy[o].reshape(J, G); xs = sc[o].reshape(J, G)
            a = ys.argmax(axis=1)
            gy = ys[np.arange(J), a]; gx = xs[np.arange(J), a]
            Q = (J * (gy * gy).sum() - gy.sum() ** 2) * (J * (gx * gx).sum() - gx.sum() ** 2)
            if Q <= 0: continue
            tot += (J * (gx * gy).sum() - gx.sum() * gy.sum()) / np.sqrt(Q); k += 1
        best = max(best, (tot / 100) ** 2)
print("%.3f %.6g" % (time.time() - t0, best))
)";

// Generates y = 2a - b plus noise with a standard deviation of 2 over 1,000 cases, held both in
// memory and in regression.txt for the peer.
void RegressionBench(const fs::path& dir) {
    std::mt19937 gen(14);
    std::normal_distribution<double> nd;
    MaxRegInput in;
    const int n = 1000;
    in.x.assign(2, {});
    std::ofstream f(dir / "regression.txt");
    for (int i = 0; i < n; ++i) {
        double a = nd(gen), b = nd(gen);
        double y = 2 * a - b + nd(gen) * 2;
        in.y.push_back(y);
        in.x[0].push_back(a);
        in.x[1].push_back(b);
        f << PlainText(y) << ' ' << PlainText(a) << ' ' << PlainText(b) << '\n';
    }
    f.close();
    in.names = {"a", "b"};
    in.dependent = "y";
    in.groupSize = 100;
    in.bootstrap = 1000;
    in.largestModel = 2;
    std::vector<std::string> log;
    SeedRandom(2);
    UniformSource uniform;
    // The pair's search runs from the first text of the two-variable model
    // to the first text of its reliability stage.
    using Clock = std::chrono::steady_clock;
    // A default-constructed time point means "not seen yet", so each mark is taken only at the
    // first matching text.
    Clock::time_point pairStart{}, pairEnd{};
    // rfind(prefix, 0) == 0 is a prefix test. pairEnd can be set only after pairStart, so a
    // reliability text from an earlier model is ignored.
    Feedback run([&](const std::string& text) {
        if (pairStart == Clock::time_point{} && text.rfind(NumberText(2) + "変数", 0) == 0) pairStart = Clock::now();
        if (pairStart != Clock::time_point{} && pairEnd == Clock::time_point{} && text.rfind("信頼性計算", 0) == 0)
            pairEnd = Clock::now();
    });
    auto t0 = Clock::now();
    std::string m = MaxRegRun(in, log, uniform, run);
    double ours = Seconds(t0);
    const double pair = std::chrono::duration<double>(pairEnd - pairStart).count();
    std::string best;
    // Keeps the last log line that starts with the marker.
    for (const std::string& l : log)
        if (l.rfind("最大ｒ２", 0) == 0) best = l;
    std::printf("regression: n = 1,000, D = 1,000, B = 1,000, two variables: whole run %.3f s, %s%s\n", ours,
                best.c_str(), m.empty() ? "" : " (FAILED)");
    std::printf("regression: the pair's search alone (399 points x 100 draws): %.3f s\n", pair);
    {
        std::ofstream py(dir / "regression.py");
        py << kRegressionPeer;
    }
    std::string peer = RunPython(dir / "regression.py", dir / "regression.txt");
    double secs = 0, r2 = 0;
    if (peer.find("Error") != std::string::npos || std::sscanf(peer.c_str(), "%lf %lf", &secs, &r2) != 2) {
        std::printf("regression peer: not run (python3 with numpy not available)\n");
        return;
    }
    std::printf("regression peer (numpy, the pair's search only): %.3f s, largest r2 %.6g\n", secs, r2);
    // The ratio is printed as 0 when the peer reports no time, to avoid dividing by zero.
    std::printf("regression: pair search ratio ours / peer %.2f\n", secs > 0 ? pair / secs : 0.0);
}

// Writes a vector CSV of 100,000 points in binary mode, so the \r\n line ends stay exact. There is
// one value column v, a category k$ with 50 levels from k0 to k49, and one node per figure.
void ResampleBench(const fs::path& dir) {
    std::mt19937 gen(15);
    std::uniform_real_distribution<double> ud(0, 1000);
    {
        std::ofstream f(dir / "points.csv", std::ios::binary);
        f << "vector\r\npoints\r\nv,k$,type$,name$,NodeNum,x1,y1\r\n";
        for (int i = 0; i < 100000; ++i)
            f << PlainText(ud(gen)) << ",k" << i % 50 << ",point,p" << i + 1 << ",1," << PlainText(ud(gen)) << ','
              << PlainText(ud(gen)) << "\r\n";
    }
    auto t0 = std::chrono::steady_clock::now();
    int erf = 0;
    VectorSize size;
    VectorData d;
    FileContext ctx;
    ctx.missvalue = "";
    // The file is sized first and then read with that size; each step runs only when the one
    // before it succeeded.
    erf = VectorFileSize((dir / "points.csv").string(), size, Feedback()) ? 0 : 1;
    if (erf == 0) erf = VectorFileRead((dir / "points.csv").string(), d, size, ctx) ? 0 : 1;
    double read = Seconds(t0);
    ResampleSettings s;
    s.repetitions = "100";
    s.folder = dir.string();
    s.name = "resampled.csv";
    SeedRandom(3);
    UniformSource uniform;
    ResampleDraws draws;
    // The timing from t0 covers the read, the draws and the write. The && means ResampleWrite runs
    // only after ResampleDraw returned an empty message.
    std::string m = erf == 0 ? ResampleDraw(d, s, uniform, draws) : "read failed";
    bool ok = m.empty() && ResampleWrite(d, s, draws);
    std::printf("resampling: 100,000 figures x 100 bootstrap repetitions to one file: %.3f s (read %.3f s)%s\n",
                Seconds(t0), read, ok ? "" : " (FAILED)");
}

}  // namespace

// The process id in the folder name keeps concurrent runs apart; all five benchmarks share the
// folder, and it is removed at the end.
int main() {
    fs::path dir = fs::temp_directory_path() / ("tovelari_stats_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    DivisionBench(dir);
    ClassificationBench(dir);
    ChiSquareBench(dir);
    RegressionBench(dir);
    ResampleBench(dir);
    fs::remove_all(dir);
    return 0;
}
