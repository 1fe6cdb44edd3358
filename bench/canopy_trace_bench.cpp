// The canopy beam tracing: 2,000 beams from one mount position through
// 40 x 40 x 21 voxels (20 typed layers and the added one), traced by the walk
// over each beam's own voxels and by the test of every voxel, and beside them
// bench/canopy_trace_peer.py, the slab test in NumPy vectorised over the
// voxels, run by /usr/bin/python3 where it has numpy. The counters of all
// three are compared.
//
// Usage: canopy_trace_bench [runs] (default 3).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "instruments/canopy_trace.h"

using namespace tv;

namespace {

bool SameCounters(const CanopyCounters& a, const CanopyCounters& b) {
    return a.VoxelSum == b.VoxelSum && a.SegReach == b.SegReach && a.SegPass == b.SegPass && a.SegStop == b.SegStop;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const CanopyArea area{0, 40, 0, 40, 0, 20, 40, 40, 20};
    const CanopyGrid g = MakeCanopyGrid(area);
    // Beams from near the middle of the floor toward points of the area and
    // above it, stopping at a random distance or at the sky.
    std::mt19937 rng(2000);
    std::uniform_real_distribution<double> x(0, 40), z(0, 24), unit(0, 1);
    std::vector<Beam> beams;
    for (int i = 0; i < 2000; ++i) {
        Beam b;
        b.o = {20.3, 19.7, 0.4};
        const Vec3 p{x(rng), x(rng), z(rng)};
        double len = 0;
        for (int a = 0; a < 3; ++a) len += (p[a] - b.o[a]) * (p[a] - b.o[a]);
        len = std::sqrt(len);
        for (int a = 0; a < 3; ++a) b.u[a] = (p[a] - b.o[a]) / len;
        b.d = i % 5 == 0 ? 1E+25 : len * (0.3 + 1.2 * unit(rng));
        beams.push_back(b);
    }

    double walkBest = 1e300, fullBest = 1e300;
    CanopyCounters walk(g.SubNo), full(g.SubNo);
    for (int r = 0; r < runs; ++r) {
        CanopyCounters c(g.SubNo);
        const auto start = bench::Clock::now();
        for (const Beam& b : beams) TraceBeam(g, c, b);
        walkBest = std::min(walkBest, bench::seconds(start));
        walk = std::move(c);
    }
    {
        CanopyCounters c(g.SubNo);
        const auto start = bench::Clock::now();
        for (const Beam& b : beams) TraceBeamEveryVoxel(g, c, b);
        fullBest = bench::seconds(start);
        full = std::move(c);
    }
    std::printf("2000 beams, 40 x 40 x 21 voxels\n");
    std::printf("walk over each beam's voxels:   %.4f s\n", walkBest);
    std::printf("every voxel tested (C++):       %.4f s  counters %s\n", fullBest,
                SameCounters(walk, full) ? "the same" : "DIFFER");
    std::fflush(stdout);

    if (std::system("/usr/bin/python3 -c 'import numpy' > /dev/null 2>&1") != 0) {
        std::printf("/usr/bin/python3 with numpy not found: no comparison\n");
        return 0;
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tovelari_canopy_bench";
    std::filesystem::create_directories(dir);
    const std::string in = (dir / "beams.txt").string(), out = (dir / "counters.txt").string();
    {
        std::ofstream f(in);
        f.precision(17);
        f << area.Xmin << " " << area.Xmax << " " << area.Xno << " " << area.Ymin << " " << area.Ymax << " " << area.Yno
          << " " << area.Zmin << " " << area.Zmax << " " << area.Zno << "\n";
        for (const Beam& b : beams)
            f << b.o[0] << " " << b.o[1] << " " << b.o[2] << " " << b.u[0] << " " << b.u[1] << " " << b.u[2] << " "
              << b.d << "\n";
    }
    const std::string line = bench::runPython(TOVELARI_BENCH_DIR "/canopy_trace_peer.py " + in + " " + out);
    double seconds = 0;
    if (std::sscanf(line.c_str(), "%lf", &seconds) != 1) {
        std::printf("the NumPy tracing did not run: %s\n", line.c_str());
        return 0;
    }
    // The peer's counters, one voxel a line, against ours.
    std::ifstream f(out);
    long long differ = 0;
    for (long long v = 1; v <= g.SubNo; ++v) {
        float vals[33];
        for (float& x2 : vals) f >> x2;
        for (int c = 0; c < 3; ++c) differ += vals[c] != walk.sum(v, c + 1);
        for (int i = 0; i < 10; ++i) {
            differ += vals[3 + i] != walk.reach(v, i + 1);
            differ += vals[13 + i] != walk.pass(v, i + 1);
            differ += vals[23 + i] != walk.stop(v, i + 1);
        }
    }
    std::printf("NumPy, vectorised over voxels:  %.4f s  counters %s (%lld values differ)\n", seconds,
                f && differ == 0 ? "the same" : "DIFFER", differ);
    std::printf("NumPy / walk: %.1f times (target at least 20)\n", seconds / walkBest);
    std::filesystem::remove_all(dir);
    return 0;
}
