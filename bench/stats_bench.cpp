// Benchmarks of the statistics windows' computations, with the numpy peers
// run in the same process run (skipped when python3 has no numpy).
//   division: one group of 2,000 figures, 5 variables, K = 3 (161,700 cut
//             sets), normal pass with the pooled deviation; the peer
//             evaluates every cut set of the same positions and scores.
//   classification: three levels, K = 2, on 20,000 figures, with the write.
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

#include "core/numform.h"
#include "core/vector_file.h"
#include "stats/classification.h"
#include "stats/division.h"

namespace fs = std::filesystem;
using namespace tv;

namespace {

double Seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Runs a python script; returns its standard output ("" when it failed).
std::string RunPython(const fs::path& script) {
    std::string cmd = "python3 " + script.string() + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "";
    std::string out;
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    return out;
}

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

void DivisionBench(const fs::path& dir) {
    std::mt19937 gen(11);
    std::normal_distribution<double> nd;
    const int n = 2000, p = 5;
    DivisionGroup g;
    for (int j = 0; j < p; ++j) g.variables.push_back("v" + std::to_string(j + 1));
    g.values.assign(p, std::vector<double>(n));
    for (int i = 0; i < n; ++i) {
        double cluster = (i % 4) * 2.5;
        for (int j = 0; j < p; ++j) g.values[j][i] = cluster * (j + 1) * 0.4 + nd(gen);
        g.figures.push_back("f" + std::to_string(i + 1));
    }
    DivisionSettings s;
    s.cuts = 3;
    s.details = true;  // the scores come back in the log
    std::vector<std::string> log;
    auto t0 = std::chrono::steady_clock::now();
    std::vector<int> sub = DivideGroup(g, s, log);
    double ours = Seconds(t0);
    std::vector<int> counts(4, 0);
    for (int k : sub) ++counts[k];
    std::printf("division: n = %d, p = %d, K = 3: %.3f s, subgroups %d %d %d %d\n", n, p, ours, counts[0], counts[1],
                counts[2], counts[3]);
    // The same positions and scores for the peer.
    std::vector<double> score(n);
    auto it = std::find(log.begin(), log.end(), "サンプルのスコア");
    for (int r = 0; r < n; ++r) {
        const std::string& line = *(it + 1 + r);
        std::size_t sp = line.find(' ');
        score[std::stoi(line.substr(1, sp - 1)) - 1] = std::stod(line.substr(sp + 1));
    }
    double smin = *std::min_element(score.begin(), score.end()), smax = *std::max_element(score.begin(), score.end());
    {
        std::ofstream f(dir / "division.txt");
        for (int i = 0; i < n; ++i)
            f << static_cast<int>(Int((score[i] - smin) / (smax - smin) * 100)) << ' ' << PlainText(score[i]) << '\n';
        std::ofstream py(dir / "division.py");
        py << kDivisionPeer;
    }
    std::string peer = RunPython(dir / "division.py");
    if (peer.empty()) {
        std::printf("division peer: python3 with numpy not available\n");
        return;
    }
    double secs = 0;
    int c1 = 0, c2 = 0, c3 = 0;
    std::sscanf(peer.c_str(), "%lf %d %d %d", &secs, &c1, &c2, &c3);
    std::vector<int> peerCounts(4, 0);
    for (int i = 0; i < n; ++i) {
        int pos = static_cast<int>(Int((score[i] - smin) / (smax - smin) * 100));
        ++peerCounts[(pos >= c1) + (pos >= c2) + (pos >= c3)];
    }
    std::printf("division peer (numpy): %.3f s, cuts %d %d %d, subgroups %d %d %d %d (%s)\n", secs, c1, c2, c3,
                peerCounts[0], peerCounts[1], peerCounts[2], peerCounts[3], peerCounts == counts ? "same" : "DIFFERENT");
}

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
    s.division.details = false;
    std::vector<std::string> log;
    auto t0 = std::chrono::steady_clock::now();
    std::string m = ClassifyFigures(d, s, log);
    double run = Seconds(t0);
    int erf = 0;
    FileContext ctx;
    TrimmedCopy(erf, d, (dir / "classified.csv").string(), ctx, (dir / "temp3.tmp").string());
    std::printf("classification: 20,000 figures, 3 levels, K = 2: %.3f s run, %.3f s with the write%s\n", run,
                Seconds(t0), m.empty() && erf == 0 ? "" : " (FAILED)");
}

}  // namespace

int main() {
    fs::path dir = fs::temp_directory_path() / ("tovelari_stats_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    DivisionBench(dir);
    ClassificationBench(dir);
    fs::remove_all(dir);
    return 0;
}
