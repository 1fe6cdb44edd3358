// Timings of the terrain light analyses on a generated DEM (hills with noise,
// 10 m cells), each with its peer in the same run:
//  - sector horizons of 500 x 500 cells, D = 1000 m; peer a numpy version of
//    the same search (8 directions, 100 steps);
//  - radiation on 500 x 500 cells over 30 days x 48 slots with slope and
//    map-area results; peer a numpy version of the same model with the patch
//    sums per cell taken once;
//  - aspect and slope of 2000 x 2000 cells; peers `gdaldem aspect` and
//    `gdaldem slope`;
//  - the 32-azimuth horizon search and SkyLine on 2000 x 2000 cells with
//    D = 5000 m (only with the argument "full": it takes minutes).
// Usage: light_bench [full] [work folder]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_common.h"
#include "core/numform.h"
#include "terrain/dem.h"
#include "terrain/horizon.h"
#include "terrain/solar.h"
#include "terrain/topolight_run.h"

using namespace tv;

namespace {

// Wall time in seconds since `since`. It uses the steady clock, so clock adjustments during a run
// don't move the timings.
double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Height in metres of cell (r, c) on a 10 m grid. Three waves of 120, 40 and 15 m around 300 m are
// added, then up to 3 m of noise taken from a hash of r and c, and the result is rounded to
// hundredths. The same cell always gives the same height, so each run, and the peer reading the
// written grid, see the same terrain.
double Hill(int r, int c) {
    const double x = c * 10.0, y = r * 10.0;
    double h = 300 + 120 * std::sin(x / 2300) * std::cos(y / 1900) + 40 * std::sin(x / 610 + 1.3) * std::sin(y / 470) +
               15 * std::cos((x + y) / 170);
    // The arithmetic is unsigned, so the products wrap modulo 2^32 rather than overflow.
    unsigned s = static_cast<unsigned>(r) * 2654435761u ^ static_cast<unsigned>(c) * 40503u;
    s ^= s >> 13;
    s *= 0x5bd1e995u;
    s ^= s >> 15;
    // (s % 1000) / 1000 lies in [0, 0.999], and times 3 the noise stays below 3 m. For example, s
    // % 1000 = 500 adds 1.5 m to h before the rounding to hundredths.
    return std::round((h + (s % 1000) / 1000.0 * 3.0) * 100) / 100;
}

// Square grid of n by n cells of 10 m, filled through idx with the 1-based rows and columns that
// Hill takes.
Dem MakeDem(int n) {
    Dem d;
    d.nx = d.ny = n;
    d.dx = d.dy = 10;
    // The size is computed in size_t. For n = 2000 this holds 4,000,000 heights.
    d.h.resize(static_cast<std::size_t>(n) * n);
    for (int c = 1; c <= n; ++c)
        for (int r = 1; r <= n; ++r) d.h[d.idx(r, c)] = Hill(r, c);
    return d;
}

// Writes an ASCII grid with its origin at 0, 0 and cellsize taken from dx alone. Rows are written
// from r = ny down to 1, so row 1 is the last text line. kLoadGrid reverses the rows ([::-1]) so
// that h[0] is row 1 again.
void WriteAsciiGrid(const Dem& d, const std::string& path) {
    std::ofstream f(path);
    f << "ncols " << d.nx << "\nnrows " << d.ny << "\nxllcorner 0\nyllcorner 0\ncellsize " << d.dx << "\n";
    // Each row is built in one string and handed to the stream once, instead of one stream write
    // per value.
    std::string line;
    for (int r = d.ny; r >= 1; --r) {
        line.clear();
        for (int c = 1; c <= d.nx; ++c) {
            line += PlainText(d.at(r, c));
            line += ' ';
        }
        line += '\n';
        f << line;
    }
}

// Writes the script to path and runs it with /usr/bin/python3 and args. It returns the number on
// the first output line, which the peers print as their seconds. The result stays -1 when popen
// fails or nothing is printed, and atof gives 0 for text that is no number.
double RunPeer(const std::string& script, const std::string& path, const std::string& args) {
    std::ofstream(path) << script;
    FILE* p = popen(("/usr/bin/python3 " + path + " " + args).c_str(), "r");
    char buf[64] = {};
    double s = -1;
    // fgets reads at most 63 characters of that first line.
    if (p && std::fgets(buf, sizeof buf, p)) s = std::atof(buf);
    if (p) pclose(p);
    return s;
}

// Python prelude put ahead of each peer script. It defines sys, time, math, np, nx, ny and h by
// skipping the five header lines of the grid and flipping the rows.
const char* kLoadGrid = R"(
import sys, time, math
import numpy as np
lines = open(sys.argv[1]).read().split('\n')
nx = int(lines[0].split()[1]); ny = int(lines[1].split()[1])
h = np.array([[float(v) for v in l.split()] for l in lines[5:5 + ny]])[::-1]
)";

// Eight directions, 100 steps of one cell, the largest ratio of height to
// distance, ground at 0 at distance D beyond the edge.
const char* kHorizonPeer = R"(
t0 = time.time()
D = 1000.0
out = []
for s in range(8):
    th = math.radians(90 - 45 * s)
    c, sn = math.cos(th), math.sin(th)
    step = 1 / math.sqrt(c * c / 100 + sn * sn / 100)
    best = np.full(h.shape, -np.inf)
    rr, cc = np.indices(h.shape)
    alive = np.ones(h.shape, bool)
    for k in range(1, 101):
        t = k * step
        r = np.floor(rr + 0.5 + k * step * sn / 10).astype(int)
        q = np.floor(cc + 0.5 + k * step * c / 10).astype(int)
        inside = (r >= 0) & (r < ny) & (q >= 0) & (q < nx)
        leave = alive & ~inside
        best[leave] = np.maximum(best[leave], -h[leave] / D)
        alive &= inside
        v = np.where(alive, (h[np.clip(r, 0, ny - 1), np.clip(q, 0, nx - 1)] - h) / t, -np.inf)
        best = np.maximum(best, v)
    out.append(np.maximum(0, np.degrees(np.arctan(best))))
print('%.2f' % (time.time() - t0))
)";

// The radiation model with the visible patch sums per cell taken once.
const char* kRadiationPeer = R"(
t0 = time.time()
pi = 3.14159265
hz = np.zeros(h.shape + (8,))
el = np.repeat([9.23, 27.67, 45.81, 63.28, 80.90], [19, 17, 13, 8, 3])
az = np.concatenate([360.0 / k * (np.arange(k) + 0.5) for k in (19, 17, 13, 8, 3)])
w = np.full(60, 2 * pi / 60)
sec = np.minimum(np.floor((az + 22.5) / 360 * 8 + 1).astype(int), 8) - 1
gy, gx = np.gradient(h, 10.0)
b = np.sqrt(gx * gx + gy * gy + 1)
nx_, ny_, nz_ = -gx / b, -gy / b, 1 / b
e = np.stack([np.cos(np.radians(el)) * np.sin(np.radians(az)), np.cos(np.radians(el)) * np.cos(np.radians(az)), np.sin(np.radians(el))])
vis = el[None, None, :] >= hz[:, :, sec]
ci = nx_[..., None] * e[0] + ny_[..., None] * e[1] + nz_[..., None] * e[2]
skyS = np.sum(np.where(vis & (ci > 0), ci * w, 0), axis=2)
skyH = np.sum(np.where(vis, e[2] * w, 0), axis=2)
norm = np.sum(e[2] * w)
hor = np.zeros(h.shape); slp = np.zeros(h.shape)
phi = math.radians(35); I0 = 8.161725; P, Pc, d = 0.7, 0.4, 0.52
for day in range(1, 31):
    om = 2 * pi * day / 365
    de = math.asin(0.398 * math.sin(om + 4.841 + 0.033 * math.sin(om)))
    for m in range(48):
        H = 2 * pi * (m / 2 + 0.25 - 12) / 24
        sh = math.sin(de) * math.sin(phi) + math.cos(de) * math.cos(phi) * math.cos(H)
        hh = pi / 2 - math.acos(sh)
        if hh <= 0: continue
        a = (H + pi) % (2 * pi)
        s = min(int((a + 2 * pi / 16) / (2 * pi) * 8) + 1, 8) - 1
        B = I0 * P ** (1 / math.sin(hh)) * (1 - d)
        dcl = 0.5 * I0 * math.sin(hh) * (1 - P ** (1 / math.sin(hh))) / (1 - 1.4 * math.log(P))
        dc = 0.5 * I0 * math.sin(hh) * (1 - Pc ** (1 / math.sin(hh))) / (1 - 1.4 * math.log(Pc))
        rad = (d * dc + (1 - d) * dcl) / norm
        lit = math.degrees(hh) > hz[:, :, s]
        hor += (math.sin(hh) * np.where(lit, B, 0) + skyH * rad) * 0.3
        al = pi / 2 - a
        mu = math.cos(hh) * math.cos(al) * nx_ + math.cos(hh) * math.sin(al) * ny_ + math.sin(hh) * nz_
        slp += (np.where(lit & (mu > 0), B, 0) * mu + skyS * rad) * 0.3
mesh = slp / np.maximum(nz_, 0.001)
print('%.2f' % (time.time() - t0))
)";

}  // namespace

// The argument "full" turns on the 2000 x 2000 SkyLine run. Any other argument is taken as the
// work folder, with the last one winning. By default the folder is light_bench under the temporary
// directory.
int main(int argc, char** argv) {
    bool full = false;
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "light_bench";
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "full") full = true;
        else dir = argv[i];
    }
    std::filesystem::create_directories(dir);
    // Both blocks share dem.asc. The second block overwrites it with the 2000 x 2000 grid before
    // gdaldem reads it.
    const std::string asc = (dir / "dem.asc").string();

    {
        Dem d = MakeDem(500);
        WriteAsciiGrid(d, asc);
        auto t = std::chrono::steady_clock::now();
        // The horizons found here are reused as the input of RadiationUnder below. As a result,
        // the radiation timing leaves the horizon search out, as the peer does with its zero
        // horizons.
        std::vector<double> hz = SectorHorizons(d, 1000, 0);
        const double ours = seconds(t);
        // The peer runs only after our timing has ended, so the two never compete for the
        // processor.
        const double peer = RunPeer(std::string(kLoadGrid) + kHorizonPeer, (dir / "horizon.py").string(), asc);
        // The target is a fifth of the peer's time: a peer taking 10 s gives a target of 2 s.
        std::printf("Sector horizons, 500 x 500, D = 1000 m\n  ours %6.2f s   peer numpy %6.2f s   target <= %.2f s\n",
                    ours, peer, peer / 5);

        // One flag per cell of d, all zero.
        std::vector<char> missing(d.size(), 0);
        RadiationRequest q;
        // All three results are asked for, to match the peer's hor, slp and mesh.
        q.horizontal = q.onSlope = q.perMapArea = true;
        q.distance = 1000;
        // Days 1 to 30 match the peer's range(1, 31). phi is 35 degrees in radians, the same as
        // its math.radians(35).
        q.sun.firstDay = 1;
        q.sun.lastDay = 30;
        q.sun.phi = 35 * kModelPi / 180;
        RadiationGrids g;
        t = std::chrono::steady_clock::now();
        RadiationUnder(d, missing, hz, q, g);
        const double rad = seconds(t);
        const double radPeer = RunPeer(std::string(kLoadGrid) + kRadiationPeer, (dir / "radiation.py").string(), asc);
        // The target printed here is the peer's own time.
        std::printf(
            "Radiation, 500 x 500, 30 days x 48 slots, under the horizons above\n"
            "  ours %6.2f s   peer numpy %6.2f s   target <= %.2f s\n",
            rad, radPeer, radPeer);
    }
    {
        Dem d = MakeDem(2000);
        WriteAsciiGrid(d, asc);
        auto t = std::chrono::steady_clock::now();
        // Aspect and Inclination are timed together, against the sum of the two gdaldem runs
        // printed beside them.
        const OperatorGrid a = Aspect(d, 0);
        const OperatorGrid s = Inclination(d);
        const double ours = seconds(t);
        const double aspect = bench::timeCommand("gdaldem aspect " + asc + " " + (dir / "aspect.tif").string());
        const double slope = bench::timeCommand("gdaldem slope " + asc + " " + (dir / "slope.tif").string());
        std::printf(
            "Azimuth and Inclination, 2000 x 2000\n  ours %6.2f s   gdaldem aspect %6.2f s + slope %6.2f s   "
            "target <= %.2f s\n",
            ours, aspect, slope, aspect + slope);
        // The SkyLine run takes its heights through a RasterData copy of the same grid.
        if (full) {
            RasterData in;
            RasterSize size;
            size.pixelx = size.pixely = 2000;
            // The extent of 20000 is 2000 cells of 10 m, which keeps the pixel size equal to dx.
            size.xto = size.yto = 20000;
            in.dimension(size);
            const int v = in.addVariable("dem");
            for (int r = 1; r <= 2000; ++r)
                for (int c = 1; c <= 2000; ++c) in.setVal(v, r, c, PlainText(d.at(r, c)));
            TopoLightSettings st;
            // The elevation setting names the variable added above.
            st.elevation = "dem";
            st.horizon = true;
            RasterData out;
            t = std::chrono::steady_clock::now();
            // Only TopoLightRun is timed. The copy into RasterData above is left out.
            TopoLightRun(in, st, out);
            std::printf("32 azimuths and SkyLine, 2000 x 2000, D = 5000 m: %.1f s\n", seconds(t));
        }
    }
    return 0;
}
