// Benchmark of the likelihood fits, with the scipy peer run side by side
// (skipped when /usr/bin/python3 has no scipy).
//   logistic: every subset of 8 explanatory variables (255 models) over
//             2,000 rows, one repetition of all data: the whole LogiReg run.
//             The peer fits the same 255 models with scipy.optimize BFGS and
//             analytic gradients from the same start rule, and the figures
//             compare the best log-likelihood of every size. Wall and
//             processor times are both printed: on a loaded machine the
//             threads of our run find no free core.
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/bench_common.h"
#include "core/numform.h"
#include "core/vector_data.h"
#include "stats/logi_reg.h"

namespace fs = std::filesystem;
using namespace tv;

namespace {

// 8 variables give 2^8 - 1 = 255 non-empty subsets, the count printed below and fitted by the
// peer.
constexpr int kRows = 2000, kVars = 8;

// Rows of 8 explanatory values on different scales and a response drawn
// from a logistic model of three of them.
void MakeData(std::vector<std::vector<double>>& x, std::vector<int>& y) {
    // The fixed seed makes every run produce the same rows, and data.csv hands those rows to the
    // peer.
    std::mt19937_64 gen(48);
    std::normal_distribution<double> normal;
    std::uniform_real_distribution<double> unit(0, 1);
    // The column scales range from 0.5 to 1000, so the fits start from columns whose spreads
    // differ 2000-fold.
    const double scale[kVars] = {1, 10, 100, .5, 3, 1000, 2, 7};
    x.assign(kRows, std::vector<double>(kVars));
    y.resize(kRows);
    for (int j = 0; j < kRows; ++j) {
        // Values are rounded to thousandths before they are used, so the model and both fits work
        // on the three-decimal values that get written.
        for (int i = 0; i < kVars; ++i) x[j][i] = std::round(normal(gen) * scale[i] * 1000) / 1000;
        // Only columns 1, 2 and 4 enter the true model. Column 2 has scale 10, so -0.05 times it
        // has a standard deviation of 0.5.
        const double z = .8 * x[j][0] - .05 * x[j][1] + .6 * x[j][3] - .2;
        // A Bernoulli draw with probability 1 / (1 + e^-z). For example, z = 0 gives 1 a half of
        // the time.
        y[j] = unit(gen) < 1 / (1 + std::exp(-z)) ? 1 : 0;
    }
}

// One point figure per row. Value 1 holds the response and values 2 to 9 hold x1 to x8, each
// figure with an empty part and one node at (0, 0). The header is set after the figures so that
// requiredMaxline covers them.
VectorData AsDataSet(const std::vector<std::vector<double>>& x, const std::vector<int>& y) {
    VectorData d;
    VectorSize s;
    s.valn = kVars + 1;
    s.objn = kRows;
    s.maxline = 5;
    d.dimension(s);
    std::vector<std::string> names = {"y"};
    for (int i = 1; i <= kVars; ++i) names.push_back("x" + std::to_string(i));
    for (int j = 0; j < kRows; ++j) {
        const int f = d.addFigure("point", "p" + std::to_string(j + 1));
        d.setVal(f, 1, std::to_string(y[j]));
        for (int i = 0; i < kVars; ++i) d.setVal(f, i + 2, PlainText(x[j][i]));
        d.addPart("");
        d.addNode(0, 0);
    }
    d.setHeader(VectorData::StandardHeader(names, d.requiredMaxline()), s.valn);
    return d;
}

const char* const kPeer = R"(
import sys, time, itertools
import numpy as np
from scipy.optimize import minimize
d = np.loadtxt(sys.argv[1], delimiter=',')
y, X = d[:, 0], d[:, 1:]
N, K = X.shape
pres = y != 0
def start(Xs):
    my, sy = y.mean(), y.std(ddof=1)
    m, s = Xs.mean(0), Xs.std(0, ddof=1)
    r = ((Xs - m) * (y - my)[:, None]).sum(0)
    b = np.where(r > 0, sy / s, -sy / s)
    return np.append(b, -(m * b).sum())
def fg(p, Xs):
    z = np.clip(Xs @ p[:-1] + p[-1], -700, 700)
    e = np.exp(z)
    f = -(np.where(pres, np.log(e / (e + 1)), -np.log(e + 1))).sum()
    w = np.where(pres, 1 / (e + 1), -e / (e + 1))
    return f, np.append(-(Xs * w[:, None]).sum(0), -w.sum())
t0 = time.time()
c0 = time.process_time()
best = {}
for n in range(1, K + 1):
    for c in itertools.combinations(range(K), n):
        Xs = X[:, list(c)]
        r = minimize(fg, start(Xs), args=(Xs,), jac=True, method='BFGS')
        best[n] = max(best.get(n, -1e300), -r.fun)
t = time.time() - t0
print('%.4f %.4f' % (t, time.process_time() - c0))
for n in range(1, K + 1): print('%.15g' % (best[n] / N))
)";

}  // namespace

int main() {
    std::vector<std::vector<double>> x;
    std::vector<int> y;
    MakeData(x, y);
    VectorData d = AsDataSet(x, y);

    // Response column 1 and explanatory columns 2 to 9 follow the layout AsDataSet gives.
    LogiRegSettings s;
    s.file = "bench";
    s.response = 1;
    s.responseName = "y";
    for (int i = 1; i <= kVars; ++i) {
        s.explanatory.push_back(i + 1);
        s.explanatoryNames.push_back("x" + std::to_string(i));
    }
    s.maxVars = kVars;
    // All data with one repetition, so each of the 255 models is fitted once on all 2,000 rows.
    s.resampling.scheme = SampleScheme::All;
    s.resampling.repetitions = 1;
    UniformSource uniform;
    const auto t0 = bench::Clock::now();
    // std::clock counts the processor time of the whole process over all its threads. oursCpu can
    // therefore exceed the wall time ours.
    const std::clock_t c0 = std::clock();
    LogiRegResult r = LogiRegRun(d, s, uniform);
    const double ours = bench::seconds(t0);
    const double oursCpu = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
    std::printf("logistic regression, 255 subsets of %d variables over %d rows\n", kVars, kRows);
    std::printf("  Tovelari LogiReg run: %.3f s (processor time of all its threads %.3f s)\n", ours, oursCpu);
    std::vector<double> ourBest;
    for (int n = 1; n <= kVars; ++n) {
        const std::string& row = r.lines[static_cast<std::size_t>(6 + n)];
        ourBest.push_back(std::stod(row.substr(row.rfind(',', row.rfind(',') - 1) + 1)));
    }

    // The process id in the folder name keeps concurrent runs from sharing files.
    const fs::path dir = fs::temp_directory_path() / ("tovelari_likelihood_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    {
        // Response first, then the 8 values written with PlainText, so the peer fits the same
        // numbers.
        std::ofstream data(dir / "data.csv");
        for (int j = 0; j < kRows; ++j) {
            data << y[j];
            for (int i = 0; i < kVars; ++i) data << ',' << PlainText(x[j][i]);
            data << '\n';
        }
        std::ofstream(dir / "peer.py") << kPeer;
    }
    const std::string cmd =
        "/usr/bin/python3 " + (dir / "peer.py").string() + " " + (dir / "data.csv").string() + " 2>/dev/null";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    // The output is already in memory, so the folder can go before parsing.
    fs::remove_all(dir);
    std::istringstream peer(out);
    double theirs = 0, theirsCpu = 0;
    // The first two numbers are the peer's wall and processor seconds. Failing to read them is
    // taken as no scipy.
    if (!(peer >> theirs >> theirsCpu)) {
        std::printf("  scipy BFGS peer: not run (no scipy)\n");
        return 0;
    }
    std::printf("  scipy BFGS peer:      %.3f s (processor time %.3f s)   ratio %.2f (processor time %.2f)\n", theirs,
                theirsCpu, ours / theirs, oursCpu / theirsCpu);
    std::printf("  best log-likelihood per row by size (ours, scipy, difference):\n");
    for (int n = 1; n <= kVars; ++n) {
        // The peer prints best[n] / N, the log-likelihood per row, once per size. b stays 0 if a
        // line is missing.
        double b = 0;
        peer >> b;
        std::printf("    %d  %.15g  %.15g  %.2g\n", n, ourBest[static_cast<std::size_t>(n - 1)], b,
                    ourBest[static_cast<std::size_t>(n - 1)] - b);
    }
    return 0;
}
