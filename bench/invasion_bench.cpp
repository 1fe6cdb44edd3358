// Benchmarks of the invasion-order run on 200 regions x 50 species, with the
// numpy peer run in the same process run (skipped when python3 has no numpy),
// and the weight search of the English window on 50 regions x 10 species
// beside the same peer on that data.
//   plain run with the reliability trials (100 trials), no target: seconds
//             and the peak memory of the process;
//   one evaluation (weights, matrix, link check, gap filling, eigenvector,
//             target forecast) and the whole weight search (40,000
//             evaluations) with a target, on one thread and on the threads
//             the run picks;
//   the peer: one evaluation in numpy from precomputed codes (weighted
//             matrix, filling, the same power iteration), averaged over 100
//             evaluations; its search time is 40,000 times that.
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
#include "core/binomial.h"
#include "core/numform.h"
#include "invasion/invasion_order.h"
#include "invasion/order_codes.h"

namespace fs = std::filesystem;
using namespace tv;

namespace {

// The size of the data of the benchmark being run.
int nRegions = 200;
int nSpecies = 50;

// Each species spreads from a random region at a random speed; regions it
// has not reached by 2020 hold "未分布", a few values are unknown or present
// without a date.
VectorData Expansions(std::vector<std::vector<int>>& kinds, std::vector<std::vector<double>>& years) {
    std::mt19937 rng(52);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<double> x(nRegions), y(nRegions);
    for (int i = 0; i < nRegions; ++i) {
        x[static_cast<std::size_t>(i)] = u(rng);
        y[static_cast<std::size_t>(i)] = u(rng);
    }
    VectorData d;
    VectorSize size;
    size.valn = nSpecies;
    size.objn = nRegions;
    d.dimension(size);
    kinds.assign(nRegions, std::vector<int>(nSpecies));
    years.assign(nRegions, std::vector<double>(nSpecies));
    for (int i = 0; i < nRegions; ++i) {
        d.addFigure("point", "region" + std::to_string(i + 1));
        d.addPart("");
        d.addNode(x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)]);
    }
    std::vector<std::string> names;
    for (int k = 0; k < nSpecies; ++k) {
        names.push_back("sp" + std::to_string(k + 1));
        const int origin = static_cast<int>(rng() % nRegions);
        const double start = 1950 + 50 * u(rng), speed = 40 + 80 * u(rng);
        for (int i = 0; i < nRegions; ++i) {
            const double dx = x[static_cast<std::size_t>(i)] - x[static_cast<std::size_t>(origin)];
            const double dy = y[static_cast<std::size_t>(i)] - y[static_cast<std::size_t>(origin)];
            const double year = std::floor(start + speed * std::hypot(dx, dy) + 8 * u(rng));
            const double r = u(rng);
            std::string text;
            int kind = 3;
            if (r < 0.08) {
                text = "不明";
                kind = 2;
            } else if (r < 0.12) {
                text = year <= 2020 ? "分布" : "未分布";
                kind = year <= 2020 ? 0 : 1;
            } else if (year > 2020) {
                text = "未分布";
                kind = 1;
            } else {
                text = PlainText(year);
            }
            d.setVal(i + 1, k + 1, text);
            kinds[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] = kind;
            years[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] = year;
        }
    }
    d.setHeader(VectorData::StandardHeader(names, d.requiredMaxline()), nSpecies);
    return d;
}

InvasionOrderSettings Settings(const VectorData& d) {
    InvasionOrderSettings s;
    for (int k = 1; k <= d.valn(); ++k) s.species.push_back(d.valname(k));
    s.fileName = "bench.csv";
    s.date = "01-01-2025";
    return s;
}

const char* const kPeer = R"(
import sys, time
import numpy as np
d = np.loadtxt(sys.argv[1], delimiter=',')
target = int(sys.argv[2])
n = d.shape[0]; s = d.shape[1] // 2
kind = d[:, 0::2].astype(np.int64); year = d[:, 1::2]
table = np.array([[0, 1, 0, 0], [3, 0, 0, 3], [0, 0, 0, 0], [0, 1, 0, 0]], np.int8)
C = np.zeros((s, n, n), np.int8)
for k in range(s):
    a = kind[:, k][:, None]; b = kind[:, k][None, :]
    ya = year[:, k][:, None]; yb = year[:, k][None, :]
    byYear = np.where(ya < yb, 1, np.where(ya == yb, 2, 3)).astype(np.int8)
    C[k] = np.where((a == 3) & (b == 3), byYear, table[a, b])
iu = np.triu_indices(n, 1)
ct = C[target][iu]
valid = np.array([((ct > 0) & (C[k][iu] > 0)).sum() for k in range(s)], np.float64)
same = np.array([((ct > 0) & (C[k][iu] == ct)).sum() for k in range(s)], np.float64)
Cf = C.reshape(s, n * n).astype(np.float64)
NZ = (C > 0).reshape(s, n * n).astype(np.float64)
def evaluate(x, y):
    w = np.where(valid >= 1, (same / np.maximum(valid, 1)) ** x * valid ** y, 0.0)
    w[target] = 0
    num = w @ Cf; tot = w @ NZ
    filled = tot > 0
    M = np.where(filled, num / np.where(filled, tot, 1), 0.0)
    M = np.where(filled, M, M[filled].mean()).reshape(n, n)
    v = np.zeros(n); v[0] = 1
    for it in range(1000000):
        w2 = M @ v
        w2 /= np.sqrt((w2 * w2).sum())
        change = np.abs(w2 - v).sum() / n
        v = w2
        if change < 1e-7:
            break
    return v
xs = np.array([0.1 * i for i in range(200)])
evaluate(1.0, 0.5)
t0 = time.time()
for i in range(100):
    evaluate(xs[(i * 37) % 200], xs[(i * 11) % 200])
print("%.6f" % ((time.time() - t0) / 100))
)";

// The runs on nRegions x nSpecies through the run of the window of `texts`;
// the plain runs only when asked, the weight search and its peer always.
void Bench(const PatternTexts& texts, bool plainRuns, const fs::path& dir) {
    std::vector<std::vector<int>> kinds;
    std::vector<std::vector<double>> years;
    const VectorData d = Expansions(kinds, years);
    const long before = bench::peakMB();

    // The plain run with the reliability trials.
    if (plainRuns) {
        InvasionOrderSettings s = Settings(d);
        s.reliability = true;
        s.trials = 100;
        UniformSource uniform;
        const auto t0 = bench::Clock::now();
        const InvasionOrderResult r = InvasionOrderRun(
            d, s, texts, nullptr, uniform, [](const std::string&) {}, Feedback());
        const double sec = bench::seconds(t0);
        std::printf(
            "plain run, %d regions x %d species, reliability 100 trials: %.2f s (target under 10 s: %s), "
            "peak memory %ld MB (before the run %ld MB; target under 100 MB: %s)%s\n",
            nRegions, nSpecies, sec, sec < 10 ? "met" : "missed", bench::peakMB(), before,
            bench::peakMB() < 100 ? "met" : "missed", r ? "" : (" stopped: " + r.message).c_str());
    }

    // The target: the species with the most years.
    int target = 1, most = -1;
    for (int k = 0; k < nSpecies; ++k) {
        int count = 0;
        for (int i = 0; i < nRegions; ++i)
            count += kinds[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] == 3;
        if (count > most) {
            most = count;
            target = k + 1;
        }
    }
    double oneEvaluation = 0;
    if (plainRuns) {
        InvasionOrderSettings s = Settings(d);
        s.targetBox = d.valname(target);
        UniformSource uniform;
        const int repeats = 20;
        const auto t0 = bench::Clock::now();
        for (int i = 0; i < repeats; ++i)
            InvasionOrderRun(
                d, s, texts, nullptr, uniform, [](const std::string&) {}, Feedback());
        oneEvaluation = bench::seconds(t0) / repeats;
        std::printf("plain run with a target (coding, codes, one evaluation, log): %.2f ms\n", oneEvaluation * 1000);
    }
    double searchOne = 0, searchAll = 0;
    for (int threads : {1, 0}) {
        InvasionOrderSettings s = Settings(d);
        s.targetBox = d.valname(target);
        s.search = true;
        s.threads = threads;
        UniformSource uniform;
        long lines = 0;
        const auto t0 = bench::Clock::now();
        const InvasionOrderResult r = InvasionOrderRun(
            d, s, texts, nullptr, uniform, [&](const std::string&) { ++lines; }, Feedback());
        const double sec = bench::seconds(t0);
        (threads == 1 ? searchOne : searchAll) = sec;
        std::printf("weight search (%ld lines), %s: %.2f s, %.3f ms an evaluation%s\n", lines,
                    threads == 1 ? "one thread" : "threads as the run picks them", sec, sec / 40000 * 1000,
                    r ? "" : (" stopped: " + r.message).c_str());
    }

    // The peer.
    {
        std::ofstream f(dir / "values.csv");
        for (int i = 0; i < nRegions; ++i) {
            for (int k = 0; k < nSpecies; ++k)
                f << (k ? "," : "") << kinds[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] << ","
                  << years[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
            f << "\n";
        }
    }
    std::ofstream(dir / "peer.py") << kPeer;
    const std::string out = bench::runPython((dir / "peer.py").string() + " " + (dir / "values.csv").string() + " " +
                                             std::to_string(target - 1));
    double peer = 0;
    if (std::sscanf(out.c_str(), "%lf", &peer) == 1 && peer > 0) {
        std::printf("numpy peer: %.3f ms an evaluation, so %.1f s for the 40,000 of the search\n", peer * 1000,
                    peer * 40000);
        std::printf(
            "search against the peer's: %.2fx faster on one thread, %.2fx with the threads "
            "(target: within the peer's time: %s)\n",
            peer * 40000 / searchOne, peer * 40000 / searchAll, searchAll <= peer * 40000 ? "met" : "missed");
    } else {
        std::printf("numpy peer skipped: %s\n", out.c_str());
    }
}

}  // namespace

// "invasion_bench english" runs the English window's part only.
int main(int argc, char** argv) {
    const fs::path dir = fs::temp_directory_path() / ("tovelari_invasion_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    if (argc < 2 || std::string(argv[1]) != "english") {
        std::printf("Japanese window, %d regions x %d species\n", nRegions, nSpecies);
        Bench(JapaneseTexts(), true, dir);
    }
    nRegions = 50;
    nSpecies = 10;
    std::printf("English window, %d regions x %d species (peer quoted at 5.46 s)\n", nRegions, nSpecies);
    Bench(EnglishTexts(), false, dir);
    // The gaps between the yields of the likelihood curves of one
    // reproducibility weight (two curves of 100,000 points).
    {
        Feedback::Hooks hooks;
        auto last = bench::Clock::now();
        double longest = 0;
        long yields = 0;
        hooks.yield = [&] {
            longest = std::max(longest, bench::seconds(last));
            last = bench::Clock::now();
            ++yields;
        };
        double r = 0;
        const auto t0 = bench::Clock::now();
        last = t0;
        BinomOverlap(120, 300, 120, 300, r, Feedback(hooks));
        std::printf(
            "BinomOverlap: %.2f ms, %ld yields, longest gap %.3f ms (target: at most 30 ms, not one "
            "yield per point: %s)\n",
            bench::seconds(t0) * 1000, yields, longest * 1000, longest <= 0.030 && yields < 200000 ? "met" : "missed");
    }
    fs::remove_all(dir);
    return 0;
}
