// Benchmarks of the likelihood gradient analyses, each beside its numpy peer
// run in the same process run (skipped when python3 has no numpy):
//   site step: 20 species counted at each of 10 sites (4,000 ordered pairs
//              of 1001-point curves); the peer is numpy.correlate over the
//              same curves, and its results are compared with ours where no
//              product underflows.
//   placement: 20 samples in two dimensions, resolution 300 (90,000 tries a
//              sample), the screened search beside the plain one (every try
//              summed in full, which must make the same choices); the peer
//              evaluates the pairs each try changes, vectorised over the
//              tries of a sample.
//   comparisons: 1,000 groups of 100 records (10^7 comparison lines written
//              to "temp5.tmp"); the peer builds S and N with numpy add.at.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/bench_common.h"
#include "core/field_reader.h"
#include "core/numform.h"
#include "likelihood/dist_to_space.h"
#include "likelihood/occurrence_distance.h"
#include "likelihood/ordination.h"
#include "platform/parallel.h"
#include "platform/random.h"
#include "platform/textfile.h"

namespace fs = std::filesystem;
using namespace tv;

namespace {

// Writes a python peer and runs it with its arguments: its output.
std::string RunPeer(const fs::path& script, const char* text, const std::string& args) {
    std::ofstream(script) << text;
    return bench::runPython(script.string() + " " + args);
}

// Lines are written one by one through TextWriter, and commit is called after the last one.
void WriteLines(const fs::path& path, const std::vector<std::string>& lines) {
    TextWriter w(path.string());
    for (const std::string& l : lines) w.writeLine(l);
    w.commit();
}

const char* const kCorrelatePeer = R"(
import sys, time
import numpy as np
n = int(sys.argv[3])
curves = np.fromfile(sys.argv[1], dtype=np.float64).reshape(-1, 1001)
pairs = np.fromfile(sys.argv[2], dtype=np.int32).reshape(-1, 2)
npairs = 1001 - np.abs(np.arange(2000) - 1000)
out = np.empty((len(pairs), 2000))
t = time.perf_counter()
for k, (f, s) in enumerate(pairs):
    out[k] = np.correlate(curves[s], curves[f], 'full')[:2000] / npairs
secs = time.perf_counter() - t
out.tofile(sys.argv[4])
# the geometric mean over the sites of each ordered pair (pairs come site by site)
sites = int(sys.argv[5])
per = len(pairs) // sites
with np.errstate(divide='ignore'):
    gm = np.exp(np.log(out.reshape(sites, per, 2000)).mean(axis=0))
gm.tofile(sys.argv[6])
print(secs)
)";

// 20 species at 10 sites make 200 records, each with a logistic curve built from its browsed and
// unbrowsed counts. The ordered pairs within each site, including a species with itself, come to
// 10 x 20 x 20 = 4,000.
void SiteBench(const fs::path& dir) {
    const int species = 20, sites = 10;
    std::mt19937 g(58);
    // The header names the four columns of the table. The third column holds total - browsed and
    // the fourth holds browsed.
    std::vector<std::string> table = {"種名$,サイト名$,不食数,被食数"};
    std::vector<std::pair<int, int>> counts;  // browsed, unbrowsed of record r = site * species + sp
    for (int k = 0; k < sites; ++k)
        for (int f = 0; f < species; ++f) {
            // total is 5..10 and browsed is 0..total. For example, total 7 and browsed 3 give the
            // pair (3, 4) and the row values 4, 3.
            const int total = 5 + static_cast<int>(g() % 6);
            const int browsed = static_cast<int>(g() % static_cast<unsigned>(total + 1));
            counts.push_back({browsed, total - browsed});
            table.push_back("sp" + std::to_string(f) + ",site" + std::to_string(k) + "," +
                            std::to_string(total - browsed) + "," + std::to_string(browsed));
        }
    WriteLines(dir / "counts.csv", table);
    const int records = species * sites;
    // Curves are stored record after record, kAxisPoints doubles each, with record r = site *
    // species + sp in the order of the loops above.
    std::vector<double> curves(static_cast<std::size_t>(records) * kAxisPoints);
    for (int r = 0; r < records; ++r)
        LogisticCurve(counts[static_cast<std::size_t>(r)].first, counts[static_cast<std::size_t>(r)].second,
                      curves.data() + static_cast<std::size_t>(r) * kAxisPoints);
    std::vector<std::pair<int, int>> pairs;
    for (int k = 0; k < sites; ++k)
        for (int f = 0; f < species; ++f)
            for (int s = 0; s < species; ++s) pairs.push_back({k * species + f, k * species + s});
    const int np = static_cast<int>(pairs.size());
    std::vector<double> ours(static_cast<std::size_t>(np) * kDistanceClasses);
    // Runs k on the first and second curves of pair i, with the shape of the second. The result
    // goes into pair i's kDistanceClasses slots of ours, and k is reused from call to call.
    auto pairRun = [&](SiteLikelihood& k, int i) {
        const double* f =
            curves.data() + static_cast<std::size_t>(pairs[static_cast<std::size_t>(i)].first) * kAxisPoints;
        const double* s =
            curves.data() + static_cast<std::size_t>(pairs[static_cast<std::size_t>(i)].second) * kAxisPoints;
        k.run(f, s, SiteLikelihood::ShapeOf(s), ours.data() + static_cast<std::size_t>(i) * kDistanceClasses);
    };
    auto t = bench::Clock::now();
    {
        SiteLikelihood k;
        for (int i = 0; i < np; ++i) pairRun(k, i);
    }
    const double one = bench::seconds(t);
    const unsigned threads = WorkerThreads(1e9);
    t = bench::Clock::now();
    // The range 0 to np - 1 is passed as its two ends. Each thread keeps its own SiteLikelihood
    // through thread_local, and each i writes only its own slots of ours, so the pairs need no
    // locking.
    ParallelFor(0, np - 1, threads, [&](int i) {
        thread_local SiteLikelihood k;
        pairRun(k, i);
    });
    const double many = bench::seconds(t);
    std::printf(
        "site step, %d ordered pairs of 1001-point curves in ten partial sums: %.3f s on one thread, %.3f s on %u\n",
        np, one, many, threads);

    // The run reads counts.csv by relative name, so the current directory moves to dir for the
    // run. The size of kBySiteFile is read before the directory is restored.
    const fs::path old = fs::current_path();
    fs::current_path(dir);
    OccurrenceSettings s;
    s.input = "counts.csv";
    t = bench::Clock::now();
    const OccurrenceResult r = OccurrenceToDistanceRun(s, Feedback());
    const double run = bench::seconds(t);
    const double bySite = static_cast<double>(fs::file_size(kBySiteFile)) / 1048576;
    fs::current_path(old);
    std::printf("whole run (three files, %.0f MB of site likelihoods): %.3f s%s\n", bySite, run, r.ok ? "" : " FAILED");

    {
        // Curves go out as raw doubles and pair indexes as int32, for numpy's fromfile.
        std::ofstream c(dir / "curves.bin", std::ios::binary);
        c.write(reinterpret_cast<const char*>(curves.data()),
                static_cast<std::streamsize>(curves.size() * sizeof(double)));
        std::vector<std::int32_t> idx;
        // Each pair is flattened into two int32 values, first then second.
        for (auto [f, s2] : pairs) idx.insert(idx.end(), {f, s2});
        std::ofstream p(dir / "pairs.bin", std::ios::binary);
        p.write(reinterpret_cast<const char*>(idx.data()),
                static_cast<std::streamsize>(idx.size() * sizeof(std::int32_t)));
    }
    const std::string peer =
        RunPeer(dir / "correlate.py", kCorrelatePeer,
                (dir / "curves.bin").string() + " " + (dir / "pairs.bin").string() + " " + std::to_string(np) + " " +
                    (dir / "peer.bin").string() + " " + std::to_string(sites) + " " + (dir / "gm.bin").string());
    double secs = -1;
    // Empty output, or output that doesn't start with a number, means the peer didn't run. Both
    // comparisons below need its files, so the function stops here.
    if (peer.empty() || std::sscanf(peer.c_str(), "%lf", &secs) != 1) {
        std::printf("site step peer: not run (python3 with numpy not available)\n");
        return;
    }
    std::vector<double> theirs(ours.size());
    std::ifstream in(dir / "peer.bin", std::ios::binary);
    // The peer's values are read in the same layout as ours, pair after pair, kDistanceClasses
    // values each.
    in.read(reinterpret_cast<char*>(theirs.data()), static_cast<std::streamsize>(theirs.size() * sizeof(double)));
    // Compared where no product of the class can underflow: the smallest
    // product of a class is at least the product of the smallest values.
    double worst = 0;
    long compared = 0;
    for (int i = 0; i < np; ++i) {
        const double* f =
            curves.data() + static_cast<std::size_t>(pairs[static_cast<std::size_t>(i)].first) * kAxisPoints;
        const double* s2 =
            curves.data() + static_cast<std::size_t>(pairs[static_cast<std::size_t>(i)].second) * kAxisPoints;
        const double lowest = *std::min_element(f, f + kAxisPoints) * *std::min_element(s2, s2 + kAxisPoints);
        // Written as !(x > 1e-300) so that NaN is skipped too. Smallest values of 1e-200 and
        // 1e-150 give 1e-350, and that pair is left out.
        if (!(lowest > 1e-300)) continue;
        for (int t0 = 0; t0 < kDistanceClasses; ++t0) {
            const std::size_t at = static_cast<std::size_t>(i) * kDistanceClasses + static_cast<std::size_t>(t0);
            // The difference is taken relative to the peer's value.
            worst = std::max(worst, std::fabs(ours[at] - theirs[at]) / theirs[at]);
            ++compared;
        }
    }
    std::printf(
        "site step peer (numpy.correlate): %.3f s; ratio ours/peer %.2f on one thread, %.2f on %u; "
        "largest relative difference %.2e over %ld values\n",
        secs, one / secs, many / secs, threads, worst, compared);

    // The combined values of the run's pair file against numpy's geometric
    // mean of its own site values, where those are normal doubles.
    std::vector<double> gm(static_cast<std::size_t>(species) * species * kDistanceClasses);
    std::ifstream gin(dir / "gm.bin", std::ios::binary);
    gin.read(reinterpret_cast<char*>(gm.data()), static_cast<std::streamsize>(gm.size() * sizeof(double)));
    // The pair file written by the whole run is read from dir. Its first line is read and skipped
    // before the values.
    TextReader pairFile((dir / kPairFile).string());
    std::string line;
    pairFile.readLine(line);
    double gworst = 0;
    long gcompared = 0;
    // At most 400 lines. Line p is compared with the peer's geometric-mean entry p.
    for (int p = 0; p < species * species && pairFile.readLine(line); ++p) {
        const std::vector<std::string> f = SplitLine(line);
        for (int t0 = 0; t0 < kDistanceClasses; ++t0) {
            bool normal = true;
            // A class counts only if each of the 10 site values from the peer exceeds 1e-290.
            // Because pairs come site by site, site k of pair p sits at (k * 400 + p) *
            // kDistanceClasses + t0.
            for (int k = 0; k < sites && normal; ++k)
                normal = theirs[(static_cast<std::size_t>(k) * species * species + static_cast<std::size_t>(p)) *
                                    kDistanceClasses +
                                static_cast<std::size_t>(t0)] > 1e-290;
            if (!normal) continue;
            double v = 0;
            // The class values start at field 2. StrictNumber's result is not checked, and v stays
            // 0 if the text is no number.
            StrictNumber(f[static_cast<std::size_t>(t0) + 2], v);
            const double want = gm[static_cast<std::size_t>(p) * kDistanceClasses + static_cast<std::size_t>(t0)];
            gworst = std::max(gworst, std::fabs(v - want) / want);
            ++gcompared;
        }
    }
    std::printf("combined values against numpy's geometric mean: largest relative difference %.2e over %ld values\n",
                gworst, gcompared);
}

const char* const kPlacementPeer = R"(
import sys, time
import numpy as np
lines = open(sys.argv[1], encoding='shift_jis').read().split('\n')
head = lines[0].split(',')
d = np.array([float(v) for v in head[2:]])
j = len(d); w = (d[-1] - d[0]) / (j - 1); R = max(abs(d[0]), abs(d[-1]))
names = []; rows = {}
for l in lines[1:]:
    if not l.strip(): continue
    f = l.split(',')
    for nm in f[:2]:
        if nm not in names: names.append(nm)
    rows[(f[0], f[1])] = np.array([float(v) for v in f[2:]])
n = len(names)
L = np.empty((n, n, j))
for a in range(n):
    for b in range(n):
        L[a, b] = rows[(names[a], names[b])]
logL = np.where(L > 0, np.log(np.where(L > 0, L, 1)), -np.inf)
T = int(sys.argv[2]) ** 2
rng = np.random.default_rng(1)
t = time.perf_counter()
X = np.zeros((n, 2))
total = logL[0, 0, int((0 - d[0]) / w)]
for m in range(1, n):
    tries = -R + 2 * R * rng.random((T, 2))
    dist = np.sqrt(((tries[:, None, :] - X[None, :m, :]) ** 2).sum(axis=2))
    ok = (dist >= d[0]) & (dist <= d[-1])
    cls = np.minimum(np.floor((np.where(ok, dist, d[0]) - d[0]) / w).astype(int), j - 1)
    idx = np.arange(m)
    terms = logL[idx[None, :], m, cls] + logL[m, idx[None, :], cls]
    self_term = logL[m, m, int((0 - d[0]) / w)]
    value = np.where(ok.all(axis=1), total + terms.sum(axis=1) + self_term, -np.inf)
    k = int(np.argmax(value))
    X[m] = tries[k]
    total = value[k]
secs = time.perf_counter() - t
print(secs, total)
)";

// 20 true points are placed in [-6, 6]^2. Each ordered pair gets 201 likelihoods over distances 0
// to 20 in steps of 0.1, as a Gaussian bump on the true distance plus 1e-4. For a true distance of
// 3.0, column 30 is 1.0001 and column 50 is exp(-2) + 1e-4, about 0.1354.
void PlacementBench(const fs::path& dir) {
    const int n = 20;
    std::mt19937 g(5);
    std::uniform_real_distribution<double> at(-6, 6);
    std::vector<std::pair<double, double>> truth(n);
    for (auto& p : truth) p = {at(g), at(g)};
    std::string head = "a$,b$";
    for (int t = 0; t <= 200; ++t) head += "," + PlainText(t * 0.1);
    std::vector<std::string> table = {head};
    for (int f = 0; f < n; ++f)
        for (int s = 0; s < n; ++s) {
            std::string l = "P" + std::to_string(f) + ",P" + std::to_string(s);
            const double dist =
                std::hypot(truth[static_cast<std::size_t>(s)].first - truth[static_cast<std::size_t>(f)].first,
                           truth[static_cast<std::size_t>(s)].second - truth[static_cast<std::size_t>(f)].second);
            for (int t = 0; t <= 200; ++t) {
                const double d = t * 0.1 - dist;
                // The 1e-4 floor keeps every entry positive, so every log the peer takes is
                // finite.
                l += "," + PlainText(std::exp(-d * d / 2) + 1e-4);
            }
            table.push_back(l);
        }
    WriteLines(dir / "pairs.csv", table);
    const fs::path old = fs::current_path();
    fs::current_path(dir);
    double secs[2] = {0, 0};
    std::vector<std::string> lists[2];
    std::string files[2];
    // plain = 0 is the screened search and plain = 1 the plain one. Both seed with 58, and their
    // lists and vector files are compared for equality.
    for (int plain = 0; plain < 2; ++plain) {
        DistToSpaceSettings s;
        // Both arguments are passed as text. The printed line names them D = 2 and 300 ^ 2 =
        // 90,000 tries a sample.
        DistToSpaceBoxes("2", "300", "0", "0.00001", s);
        s.input = "pairs.csv";
        s.directed = false;
        s.vectorFile = "MapVector.csv";
        s.mapFile = LikelihoodMapName(s.vectorFile);
        s.screened = plain == 0;
        SeedRandom(58);
        UniformSource u;
        const auto t = bench::Clock::now();
        const DistToSpaceResult r = DistToSpaceRun(s, u, Feedback());
        secs[plain] = bench::seconds(t);
        lists[plain] = r.list;
        // The whole vector file is read byte for byte for an exact comparison.
        std::ifstream v("MapVector.csv", std::ios::binary);
        files[plain].assign(std::istreambuf_iterator<char>(v), std::istreambuf_iterator<char>());
    }
    fs::current_path(old);
    std::string best;
    for (const std::string& l : lists[0])
        if (l.rfind("尤度 ", 0) == 0) best = l;
    std::printf(
        "placement, %d samples, D = 2, 90,000 tries a sample (with the map of 31 x 31 points): screened %.3f s, "
        "plain %.3f s, choices %s (%s)\n",
        n, secs[0], secs[1], lists[0] == lists[1] && files[0] == files[1] ? "the same" : "DIFFERENT", best.c_str());
    const std::string peer = RunPeer(dir / "placement.py", kPlacementPeer, (dir / "pairs.csv").string() + " 300");
    double psecs = -1, ptotal = 0;
    // The peer prints its seconds and its final log-likelihood. Its tries come from its own random
    // numbers, so the total is printed but not compared.
    if (peer.empty() || std::sscanf(peer.c_str(), "%lf %lf", &psecs, &ptotal) != 2) {
        std::printf("placement peer: not run (python3 with numpy not available)\n");
        return;
    }
    std::printf(
        "placement peer (numpy, the tries of a sample at once, its own numbers): %.3f s, log-likelihood %.6g; "
        "ratio ours/peer %.2f\n",
        psecs, ptotal, secs[0] / psecs);
}

const char* const kComparisonPeer = R"(
import sys, time
import numpy as np
data = np.loadtxt(sys.argv[1], delimiter=',', skiprows=1, dtype=np.int64)
g, i, s = data[:, 0], data[:, 1], data[:, 2].astype(np.float64)
n = int(i.max()) + 1
t = time.perf_counter()
S = np.zeros((n, n)); N = np.zeros((n, n))
order = np.argsort(g, kind='stable')
starts = np.flatnonzero(np.r_[True, g[order][1:] != g[order][:-1]])
ends = np.r_[starts[1:], len(order)]
for a, b in zip(starts, ends):
    r = order[a:b]
    ia = i[r]; sa = s[r]
    code = 2 + np.sign(sa[:, None] - sa[None, :])
    np.add.at(S, (ia[:, None], ia[None, :]), code)
    np.add.at(N, (ia[:, None], ia[None, :]), 1)
secs = time.perf_counter() - t
print(secs, S.sum(), N.sum())
)";

// 1,000 groups of 100 distinct items out of 500, each with a strength of 0..10. Every group yields
// 100 x 100 comparisons, 10^7 in all.
void ComparisonBench(const fs::path& dir) {
    const int groups = 1000, per = 100, items = 500;
    std::mt19937 g(7);
    std::vector<std::string> table = {"group$,item$,strength"};
    std::vector<int> pool(items);
    for (int i = 0; i < items; ++i) pool[static_cast<std::size_t>(i)] = i;
    for (int k = 0; k < groups; ++k) {
        // Shuffling and taking the first 100 items leaves no item twice in a group.
        std::shuffle(pool.begin(), pool.end(), g);
        for (int r = 0; r < per; ++r)
            table.push_back(std::to_string(k) + "," + std::to_string(pool[static_cast<std::size_t>(r)]) + "," +
                            std::to_string(g() % 11));
    }
    WriteLines(dir / "table.csv", table);
    const fs::path old = fs::current_path();
    fs::current_path(dir);
    auto t = bench::Clock::now();
    // The table's size is read first, then the table itself with those sizes. Both steps are timed
    // apart from the run.
    const ComparisonSize size = ComparisonTableSize("table.csv", Feedback());
    ComparisonTable tab;
    ComparisonTableRead("table.csv", size.valn, size.objn, tab, Feedback());
    const double read = bench::seconds(t);
    ComparisonSettings s;
    s.group = "group$";
    s.item = "item$";
    s.strength = "strength";
    s.exclude = false;
    s.logFile = "log.csv";
    double atMatrix = -1, atLinking = -1, workMB = 0;
    t = bench::Clock::now();
    // show records the elapsed time at the first message equal to the first text and at the first
    // one containing the second. The span between them is the comparisons and S, N time. The work
    // file is measured at the second marker. Both times stay -1 until their message is seen.
    Feedback::Hooks h;
    h.show = [&](const std::string& text) {
        if (text == "行列作成中" && atMatrix < 0) atMatrix = bench::seconds(t);
        if (text.find("連結性") != std::string::npos && atLinking < 0) {
            atLinking = bench::seconds(t);
            workMB = static_cast<double>(fs::file_size(kComparisonWork)) / 1048576;
        }
    };
    const ComparisonResult r = OrdinationRun(tab, s, Feedback(h));
    const double run = bench::seconds(t);
    fs::current_path(old);
    std::printf(
        "comparisons, %d groups of %d records (%lld lines, %.0f MB of \"temp5.tmp\"): comparisons and S, N %.3f s, "
        "whole run %.3f s%s (table read %.3f s)\n",
        groups, per, static_cast<long long>(groups) * per * per, workMB, atLinking - atMatrix, run,
        r.ok ? "" : " FAILED", read);
    const std::string peer = RunPeer(dir / "comparisons.py", kComparisonPeer, (dir / "table.csv").string());
    double psecs = -1, ssum = 0, nsum = 0;
    // The peer prints its seconds and the sums of S and N. Each group adds 1 to N for each of its
    // 100 x 100 pairs, so N sums to 10^7. S adds 1, 2 or 3 per pair.
    if (peer.empty() || std::sscanf(peer.c_str(), "%lf %lf %lf", &psecs, &ssum, &nsum) != 3) {
        std::printf("comparison peer: not run (python3 with numpy not available)\n");
        return;
    }
    // The ratio takes our span between the two markers against the peer's time.
    std::printf("comparison peer (numpy add.at, S and N only): %.3f s (sums %.0f, %.0f); ratio ours/peer %.2f\n", psecs,
                ssum, nsum, (atLinking - atMatrix) / psecs);
}

}  // namespace

int main() {
    // The process id keeps concurrent runs apart. The three benches share the folder, which is
    // removed after the peak memory is printed.
    const fs::path dir = fs::temp_directory_path() / ("tovelari_likelihood_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    SiteBench(dir);
    PlacementBench(dir);
    ComparisonBench(dir);
    std::printf("peak memory %ld MB\n", bench::peakMB());
    fs::remove_all(dir);
    return 0;
}
