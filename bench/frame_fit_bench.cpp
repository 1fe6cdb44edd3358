// The total-station window's "trn+azm+alt" search (4 iterations of 7^6 grid
// points, 4 control points) on the fixture of bench/frame_fit_peer.py, and
// beside it that script's NumPy search, vectorised over each iteration's
// grid, run by /usr/bin/python3 where it has numpy. Both print their best
// time of a few runs and the best point they found.
//
// Usage: frame_fit_bench [runs] (default 5).
#include <algorithm>
#include <cmath>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "instruments/frame_fit.h"

using namespace tv;

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::vector<FitPoint> points = {{{300, 500, 100}, {770.943682, 319.250093, 112.562456}},
                                          {{-400, 200, 50}, {31.267493, 501.629383, 59.533327}},
                                          {{100, -600, 250}, {-53.415247, -421.511011, 322.897044}},
                                          {{-250, -300, -80}, {-153.969005, 5.424378, -35.090264}}};
    double best = 1e300;
    FitResult f;
    for (int i = 0; i < runs; ++i) {
        const auto start = bench::Clock::now();
        f = FitTrnAzmAlt(points, Feedback());
        best = std::min(best, bench::seconds(start));
    }
    std::printf("trn+azm+alt, 4 x 7^6 grid points, 4 points:  %.4f s  misfit %.12g  alt1 %.12g alt2 %.12g W %.12g\n",
                best, f.misfit, f.transform.rotation[0], f.transform.rotation[1], f.transform.rotation[2]);
    std::fflush(stdout);

    if (std::system("/usr/bin/python3 -c 'import numpy' > /dev/null 2>&1") != 0) {
        std::printf("/usr/bin/python3 with numpy not found: no comparison\n");
        return 0;
    }
    const std::string line = bench::runPython(TOVELARI_BENCH_DIR "/frame_fit_peer.py " + std::to_string(runs));
    double seconds = 0, misfit = 0, r = 0, A = 0, E = 0, alt1 = 0, alt2 = 0, W = 0;
    if (std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf %lf %lf %lf", &seconds, &misfit, &r, &A, &E, &alt1, &alt2, &W) !=
        8) {
        std::printf("the NumPy search did not run\n");
        return 0;
    }
    std::printf("NumPy, vectorised over the grid:             %.4f s  misfit %.12g  alt1 %.12g alt2 %.12g W %.12g\n",
                seconds, misfit, alt1, alt2, W);
    const bool same = std::abs(misfit - f.misfit) <= 1e-9 * misfit && std::abs(alt1 - f.transform.rotation[0]) < 1e-9 &&
                      std::abs(alt2 - f.transform.rotation[1]) < 1e-9 && std::abs(W - f.transform.rotation[2]) < 1e-9;
    std::printf("ours / NumPy: %.3f (target at most 0.333); best point %s\n", best / seconds,
                same ? "the same" : "DIFFERS");
    return 0;
}
