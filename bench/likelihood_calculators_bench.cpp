// Benchmarks of the small statistical calculators, each beside its numpy
// peer run in the same process run (skipped when python3 has no numpy):
//   occurrence likelihood: 100,000 figures with up to 60 trials, 10
//              intervals and the above-expected mass (G = 1000), file to file
//              (read, run, trimmed copy); the peer takes log weights on the
//              grid, normalises them and sums them per interval, in blocks.
//   similarity: 2,000 samples of 100 variables, the matrix and its log
//              block; the peer sums the terms variable by variable in
//              blocks of samples, and the largest difference is printed.
//   bootstrap:  R = 1,000 repetitions of 10 lines of 200 values a group;
//              the peer resamples all repetitions at once and takes the
//              medians along them.
#include <algorithm>
#include <cmath>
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
#include "core/read_file.h"
#include "core/vector_data.h"
#include "core/vector_file.h"
#include "likelihood/occurrence_likelihood.h"
#include "likelihood/percentile_bootstrap.h"
#include "likelihood/similarity.h"

namespace fs = std::filesystem;
using namespace tv;

namespace {

// Writes the script text and runs it through bench::runPython with the script path and args. It
// returns the whole output.
std::string RunPeer(const fs::path& script, const char* text, const std::string& args) {
    std::ofstream(script) << text;
    return bench::runPython(script.string() + " " + args);
}

// The peer's seconds are the first number of its output. -1 means no number was there, as when
// python printed an error instead.
double PeerSeconds(const std::string& out) {
    double s = -1;
    std::istringstream in(out);
    if (!(in >> s)) return -1;
    return s;
}

// A positive peer time gives the ratio ours / peer. Otherwise the first 120 characters of the
// peer's output are shown as the reason it did not run.
void PrintRatio(const char* what, double ours, const std::string& peerOut) {
    const double peer = PeerSeconds(peerOut);
    if (peer > 0) std::printf("%s: ours %.3f s, numpy %.3f s, ratio %.2f\n", what, ours, peer, ours / peer);
    else std::printf("%s: ours %.3f s, numpy peer not run (%s)\n", what, ours, peerOut.substr(0, 120).c_str());
}

// n point figures f1 to fn, with figure j at node (j, j) and one value column per name in vars.
// The caller sets values through setVal(j, column).
VectorData Points(const std::vector<std::string>& vars, int n) {
    VectorData d;
    VectorSize s;
    s.valn = static_cast<int>(vars.size());
    s.objn = n;
    s.maxline = 5;
    d.dimension(s);
    for (int j = 1; j <= n; ++j) {
        d.addFigure("point", "f" + std::to_string(j));
        d.addPart("");
        d.addNode(j, j);
    }
    d.setHeader(VectorData::StandardHeader(vars, d.requiredMaxline()), s.valn);
    d.comment = "bench";
    return d;
}

const char* const kOccurrencePeer = R"(
import sys, time
import numpy as np
o, u, e = np.loadtxt(sys.argv[1], delimiter=',', unpack=True)
n, G = 10, 1000
p = (np.arange(G) + 0.5) / G
lp, lq = np.log(p), np.log1p(-p)
J = np.minimum((n * p).astype(int), n - 1)
t = time.perf_counter()
masses = np.empty((len(o), n))
above = np.empty(len(o))
for s in range(0, len(o), 2000):
    w = u[s:s+2000, None] * lp + (o[s:s+2000] - u[s:s+2000])[:, None] * lq
    w = np.exp(w - w.max(axis=1, keepdims=True))
    w /= w.sum(axis=1, keepdims=True)
    masses[s:s+2000] = np.add.reduceat(w, np.searchsorted(J, np.arange(n)), axis=1)
    above[s:s+2000] = np.where(p[None, :] >= e[s:s+2000, None], w, 0).sum(axis=1)
print(time.perf_counter() - t)
)";

// 100,000 figures with o in 1..60, u in 0..o and e in 0..0.999 in steps of 0.001. The same values
// go into the survey file read by our run and into counts.csv read by the peer.
void OccurrenceBench(const fs::path& dir) {
    const int figures = 100000;
    std::mt19937 g(59);
    VectorData d = Points({"o", "u", "e"}, figures);
    std::string counts;
    for (int j = 1; j <= figures; ++j) {
        // g() % 60 + 1 gives 1..60, and the modulus o + 1 keeps u at most o. For example, o = 4
        // allows u from 0 to 4.
        const int o = 1 + static_cast<int>(g() % 60), u = static_cast<int>(g() % (o + 1));
        const double e = (g() % 1000) / 1000.0;
        d.setVal(j, 1, std::to_string(o));
        d.setVal(j, 2, std::to_string(u));
        // NumberText is used in both places, so both sides read the same written number.
        d.setVal(j, 3, NumberText(e));
        counts += std::to_string(o) + "," + std::to_string(u) + "," + NumberText(e) + "\n";
    }
    const std::string file = (dir / "survey.csv").string();
    FileContext ctx;
    // The survey file is written before the clock starts. The timing covers reading, the run and
    // the trimmed copy.
    if (!VectorFileWrite(file, d, ctx)) return;
    std::ofstream(dir / "counts.csv") << counts;

    const auto t = bench::Clock::now();
    VectorData in, out;
    {
        // The read lock lives only for the reading block.
        WorkFileReadLock lock;
        FileReadOptions o;
        o.path = file;
        o.workFile = (dir / "temp1.tmp").string();
        o.skipFigureChecks = [] { return true; };
        if (ReadVectorFile(lock, in, o).result != FileReadResult::Read) return;
    }
    LikeliDistSettings s;
    // Columns 1, 2 and 3 (o, u, e) are the trials, occurrences and expected value. The peer weighs
    // u with log p and o - u with log(1 - p) in the same way.
    s.trials = 1;
    s.occurrences = 2;
    s.expected = 3;
    s.aboveName = "AboveExpected";
    // 10 intervals, the same as the peer's n = 10.
    s.intervals = 10;
    // Any failure of the run or the copy returns without printing a line.
    if (!LikeliDistRun(in, s, out, Feedback())) return;
    if (!TrimmedCopy(out, file, ctx, (dir / "temp3.tmp").string())) return;
    const double ours = bench::seconds(t);
    PrintRatio("occurrence likelihood, 100,000 figures, G = 1000, file to file", ours,
               RunPeer(dir / "occurrence_peer.py", kOccurrencePeer, (dir / "counts.csv").string()));
}

const char* const kSimilarityPeer = R"(
import sys, time
import numpy as np
P = np.fromfile(sys.argv[1], dtype=np.float64).reshape(-1, 100)
n, m = P.shape
t = time.perf_counter()
S = np.empty((n, n))
Q = 1 - P
for s in range(0, n, 250):
    A = np.zeros((min(250, n - s), n))
    O = np.zeros((min(250, n - s), n))
    for j in range(m):
        A += np.outer(P[s:s+250, j], P[:, j])
        O += 1 - np.outer(Q[s:s+250, j], Q[:, j])
    S[s:s+250] = A / O
secs = time.perf_counter() - t
S.tofile(sys.argv[2])
print(secs)
)";

// 2,000 samples of 100 variables. About 40 % of the values are 0, and the rest are uniform values
// rounded to thousandths. The second u(g) is drawn only when the first is at least 0.4.
void SimilarityBench(const fs::path& dir) {
    const int n = 2000, m = 100;
    std::mt19937 g(105);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<std::string> vars;
    for (int j = 1; j <= m; ++j) vars.push_back("sp" + std::to_string(j));
    VectorData d = Points(vars, n);
    // Row-major storage, sample i - 1 then variable j - 1. p.bin holds the same layout, which the
    // peer reads with reshape(-1, 100).
    std::vector<double> P(static_cast<std::size_t>(n) * m);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= m; ++j) {
            const double p = u(g) < 0.4 ? 0 : std::round(u(g) * 1000) / 1000;
            P[static_cast<std::size_t>(i - 1) * m + static_cast<std::size_t>(j - 1)] = p;
            d.setVal(i, j, NumberText(p));
        }
    SimilaritySettings s;
    s.names = vars;
    const auto t = bench::Clock::now();
    // Only SimilarityRun is timed. Filling the data set is left out.
    const SimilarityResult r = SimilarityRun(d, s, Feedback());
    const double ours = bench::seconds(t);
    // If the run fails, neither the peer nor the comparison is run.
    if (!r.ok) return;
    {
        std::ofstream f(dir / "p.bin", std::ios::binary);
        // Raw doubles in native byte order, which numpy's fromfile reads as float64 on the same
        // machine.
        f.write(reinterpret_cast<const char*>(P.data()), static_cast<std::streamsize>(P.size() * sizeof(double)));
    }
    const std::string out =
        RunPeer(dir / "similarity_peer.py", kSimilarityPeer, (dir / "p.bin").string() + " " + (dir / "s.bin").string());
    PrintRatio("similarity, 2,000 samples x 100 variables", ours, out);
    std::ifstream f(dir / "s.bin", std::ios::binary);
    std::vector<double> peer(static_cast<std::size_t>(n) * n);
    if (f.read(reinterpret_cast<char*>(peer.data()), static_cast<std::streamsize>(peer.size() * sizeof(double)))) {
        // The matrix is recomputed here outside the timing and compared entry by entry with the
        // peer's row-major n x n file.
        const std::vector<double> C = SimilarityMatrix(P, n, m, false, false);
        double worst = 0;
        for (std::size_t i = 0; i < C.size(); ++i)
            if (std::isfinite(peer[i])) worst = std::max(worst, std::fabs(C[i] - peer[i]));
        std::printf("  largest difference from the peer's matrix %.3g\n", worst);
    }
}

const char* const kBootstrapPeer = R"(
import sys, time
import numpy as np
rng = np.random.default_rng(1)
lines = [np.loadtxt(sys.argv[1], delimiter=',', max_rows=1, skiprows=i) for i in range(10)]
R = 1000
t = time.perf_counter()
pa = []
for a in lines:
    idx = rng.integers(0, len(a), size=(R, len(a)))
    pa.append(np.median(a[idx], axis=1))
for b in lines:
    idx = rng.integers(0, len(b), size=(R, len(b)))
    pa.append(np.median(b[idx], axis=1))
pts = [np.sort(x)[::-1][[974, 749, 499, 249, 24]] for x in pa]
print(time.perf_counter() - t)
)";

// Ten lines of 200 values for each of groups a and b, uniform on 0..100 and rounded to tenths.
// Only a's values are written to lines.csv.
void BootstrapBench(const fs::path& dir) {
    std::mt19937 g(107);
    std::uniform_real_distribution<double> u(0, 100);
    GroupLines a(10), b(10);
    std::string text;
    for (int c = 0; c < 10; ++c) {
        for (int i = 0; i < 200; ++i) {
            a[static_cast<std::size_t>(c)].push_back(std::round(u(g) * 10) / 10);
            b[static_cast<std::size_t>(c)].push_back(std::round(u(g) * 10) / 10);
            // A comma goes before every value but the first of a line.
            text += (i ? "," : "") + PlainText(a[static_cast<std::size_t>(c)].back());
        }
        text += "\n";
    }
    std::ofstream(dir / "lines.csv") << text;
    BootstrapSettings s;
    // 1,000 repetitions, the same as the peer's R.
    s.repetitions = 1000;
    UniformSource uniform;
    std::vector<std::string> log;
    const auto t = bench::Clock::now();
    // Only BootstrapPercentiles is timed. Its text lines collect in log.
    if (!BootstrapPercentiles(a, b, s, uniform, log, Feedback())) return;
    const double ours = bench::seconds(t);
    PrintRatio("bootstrap, R = 1,000, 10 lines of 200 values", ours,
               RunPeer(dir / "bootstrap_peer.py", kBootstrapPeer, (dir / "lines.csv").string()));
}

}  // namespace

int main() {
    // The process id keeps concurrent runs apart. The three benches share the folder, and each may
    // return early without printing while the next still runs.
    const fs::path dir = fs::temp_directory_path() / ("tovelari_calculators_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    OccurrenceBench(dir);
    SimilarityBench(dir);
    BootstrapBench(dir);
    // Peak memory is printed once, after all three benches.
    std::printf("peak memory %ld MB\n", bench::peakMB());
    fs::remove_all(dir);
    return 0;
}
