// The eradication strategy search: the grouping of 3,000 occupied points
// (distance table included) against scipy's single linkage, and one run of
// the occupancy model over 1,000 points against the same model in numpy.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench_common.h"
#include "core/numform.h"
#include "core/vector_data.h"
#include "platform/random.h"
#include "population/erad_model.h"
#include "population/habitat.h"

namespace fs = std::filesystem;
using namespace tv;

namespace {

// Points as a vector data set, one figure each.
VectorData Points(const std::vector<double>& x, const std::vector<double>& y) {
    // Builds one value column and one figure per coordinate pair, each with a single part holding
    // a single node.
    VectorData d;
    VectorSize size;
    size.valn = 1;
    size.objn = static_cast<int>(x.size());
    size.maxline = 5;
    d.dimension(size);
    for (std::size_t j = 0; j < x.size(); ++j) {
        // addFigure returns the figure's index, which setVal needs. The figures are named p1 to
        // pn.
        const int k = d.addFigure("point", "p" + std::to_string(j + 1));
        d.setVal(k, 1, "1");
        d.addPart("");
        d.addNode(x[j], y[j]);
    }
    d.setHeader(VectorData::StandardHeader({"init"}, 5), 1);
    return d;
}

// The peer times only pdist, linkage and fcluster. It prints the seconds on the first line and the
// labels on the second. fcluster with criterion 'distance' keeps merges at or below its threshold,
// so the threshold one step below `cut` joins only points strictly closer than `cut`.
const char* kGroupPeer = R"(import sys, time
import numpy as np
from scipy.spatial.distance import pdist
from scipy.cluster.hierarchy import linkage, fcluster
p = np.loadtxt(sys.argv[1])
cut = float(sys.argv[2])
t = time.perf_counter()
z = linkage(pdist(p), method='single')
labels = fcluster(z, np.nextafter(cut, 0), criterion='distance')
secs = time.perf_counter() - t
print(secs)
print(' '.join(str(v) for v in labels))
)";

// An empty point becomes occupied with the logistic probability of a × dmin + b, where dmin is the
// distance to the nearest occupied point. An occupied point stays occupied with probability 1 − e.
// For example, a = -0.002, b = 2 and dmin = 1000 give z = 0 and a probability of 0.5. The clip
// keeps exp from overflowing.
const char* kSimulatePeer = R"(import sys, time
import numpy as np
from scipy.spatial.distance import cdist
rows = np.loadtxt(sys.argv[1])
a, b, e, reps, gens = float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6])
p = rows[:, :2]
start = rows[:, 2] > 0
d = cdist(p, p)
rng = np.random.default_rng(7)
t = time.perf_counter()
total = 0
for r in range(reps):
    occ = start.copy()
    for g in range(gens):
        empty = ~occ
        nxt = np.zeros_like(occ)
        if occ.any():
            dmin = d[np.ix_(empty, occ)].min(axis=1)
            z = np.clip(a * dmin + b, -700, 700)
            pr = np.exp(z) / (1 + np.exp(z))
        else:
            pr = np.zeros(empty.sum())
        nxt[empty] = rng.random(empty.sum()) <= pr
        nxt[occ] = rng.random(occ.sum()) > e
        occ = nxt
    total += occ.sum()
secs = time.perf_counter() - t
print(secs, total / reps)
)";

}  // namespace

int main() {
    // The process id in the folder name keeps concurrent runs apart.
    const fs::path dir = fs::temp_directory_path() / ("erad_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The fixed seed repeats the same points every run. The simulate section's points follow the
    // 6000 values the grouping section draws first.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0, 10000);

    // ---------------------------------------------------------- grouping
    {
        const int n = 3000;
        const double cut = 250;
        std::vector<double> x(n), y(n);
        for (int j = 0; j < n; ++j) {
            x[j] = u(rng);
            y[j] = u(rng);
        }
        const VectorData d = Points(x, y);
        // t0 comes before the table is built, so `ours` includes it and tableSecs is the table's
        // share.
        const auto t0 = bench::Clock::now();
        SquareTable table;
        HabitatDistances(d, d, TableRows::First, table, Feedback(), "");
        const double tableSecs = bench::seconds(t0);
        // Every point is marked occupied.
        const PopulationGrouping g = GroupPopulations(table, std::vector<char>(n, 1), cut, false, Feedback());
        const double ours = bench::seconds(t0);
        std::map<int, int> count;
        // The map's size is the number of distinct populations.
        for (int p : g.population) ++count[p];
        std::printf(
            "grouping: %d occupied points, cut %g: %.3f s (distance table %.3f s), %zu populations, peak %ld MB\n", n,
            cut, ours, tableSecs, count.size(), bench::peakMB());

        {
            // The block closes the files before python reads them.
            std::ofstream f(dir / "points.txt");
            for (int j = 0; j < n; ++j) f << PlainText(x[j]) << ' ' << PlainText(y[j]) << '\n';
            std::ofstream py(dir / "group.py");
            py << kGroupPeer;
        }
        const std::string peer =
            bench::runPython((dir / "group.py").string() + " " + (dir / "points.txt").string() + " " + PlainText(cut));
        std::istringstream in(peer);
        double secs = 0;
        std::vector<int> labels;
        // A first token that is not a number means the peer did not run.
        if (!(in >> secs)) {
            std::printf("grouping peer: not run (python3 with scipy not available)\n");
        } else {
            for (int v; in >> v;) labels.push_back(v);
            // The same partition: each of our numbers meets one label and back.
            bool same = static_cast<int>(labels.size()) == n;
            std::map<int, int> ab, ba;
            for (int j = 0; same && j < n; ++j) {
                const int a = g.population[j], b = labels[j];
                // emplace keeps an existing pairing, so a label that meets a second partner fails.
                // For example, ours 1,1,2 against 5,5,7 passes, but against 5,6,7 it fails.
                same = ab.emplace(a, b).first->second == b && ba.emplace(b, a).first->second == a;
            }
            std::printf(
                "grouping peer (scipy pdist + single linkage + fcluster): %.3f s; ours / peer = %.3f; "
                "partition %s\n",
                secs, ours / secs, same ? "the same" : "DIFFERENT");
        }
    }

    // ---------------------------------------------------------- simulate
    {
        const int n = 1000, reps = 50, gens = 10;
        const double a = -0.002, b = 2, e = 0.1;
        std::vector<double> x(n), y(n);
        std::vector<int> start(n);
        for (int j = 0; j < n; ++j) {
            x[j] = u(rng);
            y[j] = u(rng);
            // About one point in 20 starts occupied.
            start[j] = rng() % 20 == 0 ? 1 : 0;
        }
        const VectorData d = Points(x, y);
        SquareTable table;
        HabitatDistances(d, d, TableRows::First, table, Feedback(), "");
        SeedRandom(7);
        // The timed span covers the model's construction and the simulation, but not the distance
        // table.
        const auto t0 = bench::Clock::now();
        // Every point gets the same value e.
        const OccupancyModel model(table, std::vector<double>(n, e), a, b);
        std::vector<int> hbt0 = start, hbt1(n, 0);
        UniformSource uniform;
        double occ = 0;
        model.simulate(hbt0, hbt1, reps, gens, occ, uniform, Feedback());
        const double ours = bench::seconds(t0);
        std::printf(
            "simulate: %d points, %d repetitions x %d generations (neighbour orders included): %.3f s, "
            "mean occupied %.1f\n",
            n, reps, gens, ours, occ);
        {
            std::ofstream f(dir / "patches.txt");
            for (int j = 0; j < n; ++j) f << PlainText(x[j]) << ' ' << PlainText(y[j]) << ' ' << start[j] << '\n';
            std::ofstream py(dir / "simulate.py");
            py << kSimulatePeer;
        }
        const std::string peer = bench::runPython(
            (dir / "simulate.py").string() + " " + (dir / "patches.txt").string() + " " + PlainText(a) + " " +
            PlainText(b) + " " + PlainText(e) + " " + std::to_string(reps) + " " + std::to_string(gens));
        double secs = 0, present = 0;
        // The peer must print both numbers, its seconds and its mean.
        if (peer.empty() || std::sscanf(peer.c_str(), "%lf %lf", &secs, &present) != 2) {
            std::printf("simulate peer: not run (python3 with numpy not available)\n");
        } else {
            std::printf(
                "simulate peer (numpy, masked minimum per generation): %.3f s, mean occupied %.1f; "
                "ours / peer = %.3f\n",
                secs, present, ours / secs);
        }
    }
    // Removes the folder of inputs and scripts.
    fs::remove_all(dir);
    return 0;
}
