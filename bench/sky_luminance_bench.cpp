// Benchmark of the sky luminance fit (window glovebrightness), with
// scipy.optimize.nnls run side by side on the same factors.
//   case 1: 500 cells of the equal-area division, 2,000 readings on planes
//           facing random directions, readings made from random non-negative
//           luminances with noise
//   agreement: 200 random problems of 3 to 30 cells and 1 to 3 readings per
//           cell; the fitted readings and the correlation of both sides must
//           agree within 1e-8 (the luminances themselves need not: the normal
//           matrix is often singular)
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
#include "instruments/sky_division.h"
#include "instruments/sky_luminance.h"

namespace fs = std::filesystem;
using namespace tv;

namespace {

const char* const kPeer = R"(
import sys, time, numpy as np
from scipy.optimize import nnls
def load(path):
    d = np.fromfile(path, dtype='<f8')
    j, k = int(d[0]), int(d[1])
    m = d[2:2 + j * k].reshape(j, k)
    y = d[2 + j * k:2 + j * k + k]
    return m, y
def corr(f, y):
    k = len(y)
    den = (k * (f * f).sum() - f.sum() ** 2) * (k * (y * y).sum() - y.sum() ** 2)
    return (k * (f * y).sum() - f.sum() * y.sum()) / np.sqrt(den) if den > 0 else float('nan')
mode = sys.argv[1]
if mode == 'time':
    m, y = load(sys.argv[2])
    best = 1e30
    for _ in range(3):
        t = time.perf_counter(); x, _r = nnls(m.T.copy(), y); best = min(best, time.perf_counter() - t)
    f = m.T @ x
    print(best, corr(f, y))
else:
    for path in sys.argv[2:]:
        m, y = load(path)
        x, _r = nnls(m.T.copy(), y)
        f = m.T @ x
        print(' '.join(repr(v) for v in f), '|', repr(corr(f, y)))
)";

struct Problem {
    std::vector<SkyRecord> cells, readings;
};

// Builds the cells from DivideSky, turning zenith distance into elevation (zc 30 gives elevation
// 60), and stores each cell's area as its value. Each luminance is zero when a first draw falls
// below .3, and otherwise is a second uniform draw. This makes roughly 30% of the cells sit on the
// non-negativity bound. With fromLuminance false, each reading keeps its uniform 0..1 draw, so no
// exact fit exists.
Problem MakeProblem(std::mt19937& gen, int cells, int readings, bool fromLuminance) {
    std::uniform_real_distribution<double> u(0, 1);
    Problem p;
    for (const SkyCell& c : DivideSky(cells, 1, kGlovedvPi)) p.cells.push_back({c.ac, 90 - c.zc, c.area});
    std::vector<double> lum(p.cells.size());
    for (double& v : lum) v = u(gen) < .3 ? 0 : u(gen);
    const double rad = kLuminancePi / 180;
    for (int i = 0; i < readings; ++i) {
        // Readings face a random azimuth from 0 to 360 and an elevation from -90 to 90; value is
        // the third field.
        SkyRecord r{360 * u(gen), 180 * u(gen) - 90, u(gen)};
        if (fromLuminance) {
            r.value = 0;
            for (std::size_t l = 0; l < p.cells.size(); ++l) {
                // Angles go from degrees to radians through rad, and the cell's area is passed as
                // the third argument.
                r.value += lum[l] * LuminanceFactor(p.cells[l].azimuth * rad, p.cells[l].elevation * rad,
                                                    p.cells[l].value, r.azimuth * rad, r.elevation * rad);
            }
            // The noise is multiplicative: 1 + .05 * (u - .5) lies between 0.975 and 1.025.
            r.value *= 1 + .05 * (u(gen) - .5);
        }
        p.readings.push_back(r);
    }
    return p;
}

// The factors as the fit forms them, for the peer.
void WriteFactors(const Problem& p, const std::string& path) {
    const double rad = kLuminancePi / 180;
    // Layout read by the peer's load: cell count, reading count, one row of factors per cell
    // across all readings, then the readings. For example, 3 cells and 2 readings give 2 + 6 + 2 =
    // 10 doubles.
    std::vector<double> d = {double(p.cells.size()), double(p.readings.size())};
    for (const SkyRecord& c : p.cells)
        for (const SkyRecord& r : p.readings)
            d.push_back(
                LuminanceFactor(c.azimuth * rad, c.elevation * rad, c.value, r.azimuth * rad, r.elevation * rad));
    for (const SkyRecord& r : p.readings) d.push_back(r.value);
    // Raw doubles in the host's byte order, with no header beyond the two counts.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(d.data()), static_cast<std::streamsize>(d.size() * sizeof(double)));
}

}  // namespace

int main() {
    // The process id in the folder name keeps simultaneous runs apart.
    const fs::path dir = fs::temp_directory_path() / ("sky_luminance_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string peer = (dir / "peer.py").string();
    std::ofstream(peer) << kPeer;

    // Seed 5 makes every problem repeatable; the big problem draws first and the 200 small ones
    // follow from the same generator.
    std::mt19937 gen(5);
    const Problem big = MakeProblem(gen, 500, 2000, true);
    double best = 1e30;
    LuminanceFit fit;
    // Best of three runs, as the peer also takes; fit keeps the last run's result for the printed
    // counts.
    for (int t = 0; t < 3; ++t) {
        const auto t0 = bench::Clock::now();
        fit = FitSkyLuminance(big.cells, big.readings);
        best = std::min(best, bench::seconds(t0));
    }
    int freeCells = 0;
    // Counts the cells whose fitted luminance is strictly positive.
    for (double v : fit.luminance) freeCells += v > 0;
    std::printf(
        "fit 500 cells x 2000 readings: %.3f s (factors, normal matrix, fit), %d solutions, %d cells > 0, r %.12f\n",
        best, fit.steps, freeCells, fit.r);
    WriteFactors(big, (dir / "big.bin").string());
    const std::string out = bench::runPython(peer + " time " + (dir / "big.bin").string());
    double peerSeconds = 0, peerR = 0;
    // Anything other than two numbers, such as a Python error, falls to the else branch and is
    // printed as is.
    if (std::sscanf(out.c_str(), "%lf %lf", &peerSeconds, &peerR) == 2) {
        std::printf("scipy.optimize.nnls on the same factors: %.3f s, r %.12f\n", peerSeconds, peerR);
        // A ratio above 1 means this fit was slower than the peer.
        std::printf("ratio ours / peer: %.2f, r differs by %.2e\n", best / peerSeconds, std::abs(fit.r - peerR));
    } else {
        std::printf("peer did not run: %s\n", out.c_str());
    }

    // Agreement on small random problems.
    std::vector<Problem> small;
    std::string args;
    std::uniform_int_distribution<int> cellsIn(3, 30), per(1, 3);
    for (int t = 0; t < 200; ++t) {
        const int j = cellsIn(gen);
        // j cells with j to 3j readings, for example 10 cells with 10, 20 or 30 readings.
        small.push_back(MakeProblem(gen, j, j * per(gen), false));
        const std::string path = (dir / ("p" + std::to_string(t) + ".bin")).string();
        WriteFactors(small.back(), path);
        args += " " + path;
    }
    // One peer run handles all 200 files and prints one line per file in argument order, which the
    // loop below relies on to pair lines with problems.
    const std::string lines = bench::runPython(peer + " check" + args);
    std::size_t pos = 0;
    double worstF = 0, worstR = 0;
    int compared = 0, failed = 0;
    for (const Problem& p : small) {
        const std::size_t end = lines.find('\n', pos);
        // If the peer printed fewer lines, comparison stops there, and compared reports how many
        // were done.
        if (end == std::string::npos) break;
        const std::string line = lines.substr(pos, end - pos);
        pos = end + 1;
        const LuminanceFit f = FitSkyLuminance(p.cells, p.readings);
        // A refused fit is still compared below, against whatever fitted readings it holds.
        if (!f.ok) ++failed;
        const std::size_t bar = line.find('|');
        std::vector<double> pf;
        {
            std::string part = line.substr(0, bar);
            char* q = part.data();
            while (*q) {
                char* e = nullptr;
                const double v = std::strtod(q, &e);
                // strtod consumes nothing at the bar or the end of the text, which ends the list.
                if (e == q) break;
                pf.push_back(v);
                q = e;
            }
        }
        // The peer prints a constant r as nan, which strtod reads as NaN; isfinite then leaves it
        // out of worstR.
        const double pr = std::strtod(line.c_str() + bar + 1, nullptr);
        double scale = 1;
        // scale starts at 1, so differences are relative only when some reading exceeds 1 in size;
        // the small problems' readings lie in 0..1, so there the difference is absolute.
        for (const SkyRecord& r : p.readings) scale = std::max(scale, std::abs(r.value));
        for (std::size_t i = 0; i < pf.size() && i < f.fitted.size(); ++i)
            worstF = std::max(worstF, std::abs(pf[i] - f.fitted[i]) / scale);
        if (f.haveR && std::isfinite(pr)) worstR = std::max(worstR, std::abs(pr - f.r));
        ++compared;
    }
    std::printf(
        "200 random problems: %d compared, %d fits refused, largest difference of fitted readings %.2e, of r %.2e\n",
        compared, failed, worstF, worstR);
    // Removes the peer script and every factor file.
    fs::remove_all(dir);
    return 0;
}
