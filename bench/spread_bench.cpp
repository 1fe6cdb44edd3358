// Benchmark of the multi-route spread run (the window's run without its
// file write): 2,000 point patches in a 10 km square, straight-line
// distances, the several-routes form with a logistic q1 (a = -0.01, c = 3),
// fixed extinction 0.05, 10 patches present at the start, 100 steps, 10
// trials. The peer, run in the same process run, is a NumPy version of the
// same model: the distance table by broadcasting, then per step the masked
// minimum over the rows of the present patches. Both figures include the
// distance table. The mean count of present patches after the last step
// shows that both run the same process (their draws differ). The neighbour
// orders are built on the cores there are.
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
#include "platform/random.h"
#include "population/spread_run.h"

namespace fs = std::filesystem;
using namespace tv;

namespace {

const int kPatches = 2000, kSteps = 100, kTrials = 10, kStart = 10;

const char* const kPeer = R"(
import sys, time
import numpy as np
xy = np.loadtxt(sys.argv[1])
init = xy[:, 2].astype(np.int8)
a, c, e, steps, trials = -0.01, 3.0, 0.05, 100, 10
rng = np.random.default_rng(7)
t0 = time.time()
dx = xy[:, 0][:, None] - xy[:, 0][None, :]
dy = xy[:, 1][:, None] - xy[:, 1][None, :]
D = np.sqrt(dx * dx + dy * dy)
last = []
for m in range(trials):
    state = init.copy()
    for l in range(steps):
        present = state == 1
        if present.any():
            x = np.minimum(D[present].min(axis=0), 1e300)
        else:
            x = np.full(len(state), 1e300)
        with np.errstate(over='ignore'):
            q1 = 1.0 / (1.0 + np.exp(-(a * x + c)))
        P = 1.0 - (1.0 - q1)
        u = rng.random(len(state))
        state = np.where(present, u > e, u <= P).astype(np.int8)
    last.append(int(state.sum()))
print("%.3f %.1f" % (time.time() - t0, sum(last) / len(last)))
)";

}  // namespace

int main() {
    const fs::path dir = fs::temp_directory_path() / ("tovelari_spread_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> at(0, 10000);
    std::vector<double> x(kPatches), y(kPatches);
    std::vector<int> init(kPatches, 0);
    for (int j = 0; j < kPatches; ++j) {
        x[static_cast<std::size_t>(j)] = at(gen);
        y[static_cast<std::size_t>(j)] = at(gen);
    }
    for (int j = 0; j < kStart; ++j) init[static_cast<std::size_t>(j * (kPatches / kStart))] = 1;

    VectorData d;
    VectorSize size;
    size.valn = 1;
    size.objn = kPatches;
    size.maxline = 5;
    d.dimension(size);
    for (int j = 0; j < kPatches; ++j) {
        const int k = d.addFigure("point", "p" + std::to_string(j + 1));
        d.setVal(k, 1, init[static_cast<std::size_t>(j)] ? "1" : "0");
        d.addPart("");
        d.addNode(x[static_cast<std::size_t>(j)], y[static_cast<std::size_t>(j)]);
    }
    d.setHeader(VectorData::StandardHeader({"init"}, 5), 1);
    SpreadInputs in;
    in.habitat.first = std::make_shared<VectorData>(d);
    in.habitat.second = std::make_shared<VectorData>(d);

    SpreadSettings s;
    s.a = "-0.01";
    s.b = "0";
    s.c = "3";
    s.d = "0";
    s.steps = std::to_string(kSteps);
    s.interval = "10";
    s.trials = std::to_string(kTrials);
    s.initial = "init";
    s.extinction = ExtinctionMode::Fixed;
    s.fixedExtinction = "0.05";

    SeedRandom(7);
    const auto t0 = bench::Clock::now();
    SpreadPlan plan;
    SpreadPrepare(s, in, plan);
    UniformSource uniform;
    SpreadOutcome out = SpreadRun(s, plan, in, uniform, Feedback());
    const double ours = bench::seconds(t0);
    double last = 0;
    // The last line of the count table: the counts of every trial after the last step.
    {
        std::vector<std::string> f;
        std::string cur;
        for (char ch : out.summary.back()) {
            if (ch == ',') {
                f.push_back(cur);
                cur.clear();
            } else {
                cur += ch;
            }
        }
        f.push_back(cur);
        for (std::size_t i = 2; i < f.size(); ++i) last += LeadingNumber(f[i]);
        last /= kTrials;
    }
    std::printf(
        "spread: %d patches, %d steps x %d trials, distance table included: %.3f s, mean present %.1f, "
        "peak %ld MB\n",
        kPatches, kSteps, kTrials, ours, last, bench::peakMB());
    // Its parts: the distance table, and the first step, which orders every
    // patch's neighbours.
    {
        auto t = bench::Clock::now();
        SquareTable table;
        HabitatDistances(*in.habitat.first, *in.habitat.second, TableRows::Second, table, Feedback(), "");
        const double tableSecs = bench::seconds(t);
        std::vector<std::uint8_t> state(static_cast<std::size_t>(kPatches), 0);
        for (int j = 0; j < kPatches; ++j)
            state[static_cast<std::size_t>(j)] = init[static_cast<std::size_t>(j)] ? 1 : 0;
        SpreadWork work;
        t = bench::Clock::now();
        SpreadStep({&table, nullptr}, plan.patches, plan.params, plan.switches, state, work, uniform);
        std::printf("  of which the distance table %.3f s, the neighbour orders (first step) %.3f s\n", tableSecs,
                    bench::seconds(t));
    }

    {
        std::ofstream f(dir / "patches.txt");
        for (int j = 0; j < kPatches; ++j)
            f << PlainText(x[static_cast<std::size_t>(j)]) << ' ' << PlainText(y[static_cast<std::size_t>(j)]) << ' '
              << init[static_cast<std::size_t>(j)] << '\n';
        std::ofstream py(dir / "spread.py");
        py << kPeer;
    }
    const std::string peer = bench::runPython((dir / "spread.py").string() + " " + (dir / "patches.txt").string());
    double secs = 0, present = 0;
    if (peer.empty() || std::sscanf(peer.c_str(), "%lf %lf", &secs, &present) != 2) {
        std::printf("spread peer: not run (python3 with numpy not available)\n");
    } else {
        std::printf("spread peer (numpy, masked minimum per step): %.3f s, mean present %.1f; ours / peer = %.3f\n",
                    secs, present, ours / secs);
    }
    fs::remove_all(dir);
    return 0;
}
