// The calculator's step (projection about the origin of system IX and the
// third-level mesh code) over 1,000,000 positions across Japan, and the
// reading of 1,000,000 mesh codes of levels 3 to 5 with MeshCodeToCell.
// Beside them, where python3 with pyproj and numpy is installed, pyproj's
// Transformer.transform projects the same number of positions held in arrays
// (its own time, without the start of python).
//
// Usage: dentaku_bench [positions] (default 1000000).
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "coords/dentaku.h"
#include "core/mesh_code.h"
#include "core/coord_systems.h"

using namespace tv;

int main(int argc, char** argv) {
    // With no argument the run uses 1,000,000 positions; the text is read with atol, so a
    // non-numeric argument gives zero.
    const long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    // A fixed seed draws the same positions on every run. The pyproj peer draws its own positions
    // with seed 1 from the same ranges, so the two sets differ but have the same spread.
    std::mt19937_64 rng(20261214);
    // Latitudes 24 to 46 and longitudes 123 to 146 degrees form a box that covers Japan.
    std::uniform_real_distribution<double> latD(24, 46), lonD(123, 146);
    std::vector<double> lat(static_cast<std::size_t>(n)), lon(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) {
        lat[static_cast<std::size_t>(i)] = latD(rng);
        lon[static_cast<std::size_t>(i)] = lonD(rng);
    }

    const CoordSystemRow& ix = CoordSystemTableRow(9);
    // The system IX origin and projection are built once, before the clock starts, so only
    // CalculatePoint falls inside the timed loop.
    const ProjectionOrigin origin = UtmZoneRule(ix.lat0, ix.lon0, 0);
    const TransverseMercator tm = MakeProjection(origin, Ellipsoid::GRS80);
    double sum = 0;
    std::size_t meshChars = 0;
    auto start = bench::Clock::now();
    for (long i = 0; i < n; ++i) {
        const CalculatedPoint p =
            CalculatePoint(tm, lat[static_cast<std::size_t>(i)], lon[static_cast<std::size_t>(i)]);
        // The printed sum and mesh length make the loop's results used output and give a check
        // value to compare between runs.
        sum += p.x + p.y;
        meshChars += p.mesh.size();
    }
    const double convert = bench::seconds(start);
    std::printf("calculator step, %ld positions:  %.3f s (%.0f per second; check %.6g %zu)\n", n, convert,
                static_cast<double>(n) / convert, sum, meshChars);

    std::vector<std::string> codes(static_cast<std::size_t>(n));
    // The level cycles as 3 + i % 3: i = 0, 1, 2, 3 give levels 3, 4, 5, 3. The codes are made
    // before the clock starts, so only their reading is timed.
    for (long i = 0; i < n; ++i)
        codes[static_cast<std::size_t>(i)] =
            MeshCodeFromLatLong(lat[static_cast<std::size_t>(i)], lon[static_cast<std::size_t>(i)], 3 + i % 3);
    double corners = 0;
    start = bench::Clock::now();
    for (const std::string& c : codes) {
        const MeshCell cell = MeshCodeToCell(c);
        // Only codes that read successfully add their south-west corner to the check value.
        if (cell.ok()) corners += cell.cell().south + cell.cell().west;
    }
    const double read = bench::seconds(start);
    std::printf("MeshCodeToCell, %ld codes:         %.3f s (%.0f per second; check %.6g)\n", n, read,
                static_cast<double>(n) / read, corners);
    std::printf("peak memory %ld MB\n", bench::peakMB());

    // Flushing before std::system keeps this program's lines ahead of the child's output on the
    // shared stdout.
    std::fflush(stdout);
    std::string python;
    // Each candidate is tried in turn, and the first whose import of numpy and pyproj exits with
    // status 0 is used.
    for (const char* p : {"python3", "/usr/bin/python3"})
        if (std::system((std::string(p) + " -c 'import numpy, pyproj' > /dev/null 2>&1").c_str()) == 0) {
            python = p;
            break;
        }
    if (python.empty()) {
        std::printf("python3 with numpy and pyproj not found: no comparison\n");
        return 0;
    }
    // The script times only transform with perf_counter, leaving out python's start, the imports
    // and the drawing of the arrays. always_xy makes the arguments longitude first.
    const std::string peer = python +
                             " -c \"import time, numpy as np, pyproj\n"
                             "r = np.random.default_rng(1); n = " +
                             std::to_string(n) +
                             "\n"
                             "lat = r.uniform(24, 46, n); lon = r.uniform(123, 146, n)\n"
                             "t = pyproj.Transformer.from_crs('+proj=longlat +ellps=GRS80', "
                             "'+proj=tmerc +ellps=GRS80 +lat_0=36 +lon_0=139.833333333333 +k=0.9999 +x_0=0 +y_0=0', "
                             "always_xy=True)\n"
                             "s = time.perf_counter(); x, y = t.transform(lon, lat); e = time.perf_counter() - s\n"
                             "print('peer pyproj Transformer.transform, %d positions: %.3f s' % (n, e))\"";
    // A failing peer is reported, but main still returns 0.
    if (std::system(peer.c_str()) != 0) std::printf("the pyproj peer failed\n");
    return 0;
}
