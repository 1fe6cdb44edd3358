// The batch conversions of coords/ on generated files, file to file, each
// beside its peer in the same run:
//   - IdoPoint on a 1,000,000-record table (lat, lon, name), beside cs2cs on
//     the same coordinates through text (target: at most the peer's time);
//   - PubGrid on 200,000 third-level codes written as polygons, beside cs2cs
//     on the 800,000 corners (target: at most the peer's time);
//   - LineCensus with 100,000 individuals on 1,000 lines of 100 vertices,
//     beside a python script with a dictionary and bisection (target: half
//     the peer's time).
// Wall-clock times, best of three; a peer runs only when its program is on
// the PATH. The work files go to a folder of their own.
//
//   batch_bench

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "bench/bench_common.h"
#include "coords/batch_convert.h"
#include "coords/line_census.h"
#include "coords/vector_or_table.h"
#include "core/read_file.h"
#include "core/variables.h"
#include "core/vector_file.h"

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using namespace tv;

// Runs fn the given number of times and returns the shortest wall time; the first failing run
// returns -1 at once, which Report reads as "no peer".
double Best(int runs, const std::function<bool()>& fn) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto t = Clock::now();
        if (!fn()) return -1;
        best = std::min(best, bench::seconds(t));
    }
    return best;
}

// Discards both output streams and is true only on a zero exit status, so it serves both for
// timing a peer and for the "command -v" probes in main.
bool Run(const std::string& cmd) { return std::system((cmd + " > /dev/null 2>&1").c_str()) == 0; }

// The ratio is ours over the peer's, so a value below 1 means ours was faster; the target is only
// printed beside it, never checked.
void Report(const char* what, double ours, double peer, const char* peerName, double target) {
    if (peer < 0) {
        std::printf("%s: %.3f s (no peer)\n", what, ours);
        return;
    }
    std::printf("%s: %.3f s; peer %s %.3f s; ratio %.2f (target %.1f)\n", what, ours, peerName, peer, ours / peer,
                target);
}

// Succeeds only when the read result is exactly FileReadResult::Read; the lock lives only for this
// call.
bool ReadTable(const std::string& path, VectorData& d) {
    WorkFileReadLock lock;
    VectorOrTableOptions o;
    o.path = path;
    return ReadVectorOrTable(lock, d, o).result == FileReadResult::Read;
}

// Maps TrimmedCopy's success onto an error flag, 0 for written and 1 for not, and returns true
// only for 0.
bool Write(VectorData& out, const std::string& path) {
    FileContext ctx;
    int erf = 0;
    erf = TrimmedCopy(out, path, ctx) ? 0 : 1;
    return erf == 0;
}

// Writes the same coordinates twice: a CSV of lat, lon and name with CRLF endings for our reader,
// and "lon lat" text lines for cs2cs, which takes longitude first. For example, i = 1234 gives lat
// 35.234 and lon 139.001, so the records cover a 1000 x 1000 grid.
void Points(const fs::path& dir, bool cs2cs) {
    const int n = 1000000;
    {
        std::ofstream f(dir / "points.csv", std::ios::binary);
        std::ofstream g(dir / "points.txt", std::ios::binary);
        f << "lat,lon,name\r\n";
        char buf[96];
        for (int i = 0; i < n; ++i) {
            const double lat = 35 + (i % 1000) * 0.001, lon = 139 + (i / 1000) * 0.001;
            std::snprintf(buf, sizeof buf, "%.6f,%.6f,p%d\r\n", lat, lon, i);
            f << buf;
            std::snprintf(buf, sizeof buf, "%.6f %.6f\n", lon, lat);
            g << buf;
        }
    }
    // Stage times are overwritten on each run, so the printed split belongs to the last of the
    // three runs, not to the best one.
    double parts[4] = {0, 0, 0, 0};
    const double ours = Best(3, [&] {
        auto t = Clock::now();
        VectorData d, out;
        if (!ReadTable((dir / "points.csv").string(), d)) return false;
        parts[0] = bench::seconds(t);
        t = Clock::now();
        LatLongs at;
        if (!ReadLatLongs(d, {"lat", "", "", "lon", "", ""}, at)) return false;
        parts[1] = bench::seconds(t);
        t = Clock::now();
        // Origin latitude 36 and longitude 139 + 50/60 = 139.8333..., the same +lat_0 and +lon_0
        // the cs2cs command uses, so both convert to the same plane.
        const ProjectionOrigin origin = UtmZoneRule(36, 139 + 50 / 60.0, 0);
        GeoPointsToPlane(d, at, origin, Ellipsoid::GRS80, out, Feedback());
        out.comment = "外部ファイル　" + ProjectionComment(Ellipsoid::GRS80, origin);
        parts[2] = bench::seconds(t);
        t = Clock::now();
        const bool ok = Write(out, (dir / "points_out.csv").string());
        parts[3] = bench::seconds(t);
        return ok;
    });
    std::printf("  read %.3f s, values %.3f s, conversion %.3f s, write %.3f s\n", parts[0], parts[1], parts[2],
                parts[3]);
    double peer = -1;
    // The peer is timed only when main found cs2cs on the PATH; otherwise peer stays -1.
    if (cs2cs)
        peer = Best(3, [&] {
            return Run(
                "cs2cs -f %.6f +proj=longlat +ellps=GRS80 +to +proj=tmerc +lat_0=36 +lon_0=139.833333333333 "
                "+k=0.9999 +x_0=0 +y_0=0 +ellps=GRS80 < " +
                (dir / "points.txt").string() + " > " + (dir / "points_peer.txt").string());
        });
    Report("IdoPoint 1,000,000 records", ours, peer, "cs2cs", 1.0);
}

void Mesh(const fs::path& dir, bool cs2cs) {
    const int n = 200000;
    {
        std::ofstream f(dir / "codes.csv", std::ios::binary);
        std::ofstream g(dir / "corners.txt", std::ios::binary);
        f << "code,v\r\n";
        char buf[1400];
        for (int i = 0; i < n; ++i) {
            // Third-level codes over the cells of 5339 and its neighbours.
            const int block = i / 6400, k = i % 6400;
            const int q = k / 800 % 8, v = k / 100 % 8, r = k / 10 % 10, w = k % 10;
            const int code1 = 5339 + (block % 6) + 100 * (block / 6 % 5);
            std::snprintf(buf, sizeof buf, "%d%d%d%d%d,%d\r\n", code1, q, v, r, w, i);
            f << buf;
            // The code is the text of buf before its comma. The cell's four corners go out as
            // west-south, east-south, east-north and west-north, one per line, so the peer
            // converts 800,000 points for the 200,000 codes.
            const MeshBounds c = MeshCodeToCell(std::string(buf, std::string(buf).find(','))).cell();
            std::snprintf(buf, sizeof buf, "%.10f %.10f\n%.10f %.10f\n%.10f %.10f\n%.10f %.10f\n", c.west, c.south,
                          c.east, c.south, c.east, c.north, c.west, c.north);
            g << buf;
        }
    }
    const double ours = Best(3, [&] {
        VectorData d, out;
        if (!ReadTable((dir / "codes.csv").string(), d)) return false;
        const int column = AttributeIndex(d, "code");
        std::vector<MeshBounds> cells;
        if (!ReadMeshCells(d, column, cells)) return false;
        const ProjectionOrigin origin = UtmZoneRule(36, 139 + 50 / 60.0, 0);
        MeshCellsToPlane(d, column, cells, true, origin, Ellipsoid::GRS80, out, Feedback());
        out.comment = "外部ファイル[codes.csv] " + ProjectionComment(Ellipsoid::GRS80, origin);
        return Write(out, (dir / "cells_out.csv").string());
    });
    double peer = -1;
    if (cs2cs)
        peer = Best(3, [&] {
            return Run(
                "cs2cs -f %.6f +proj=longlat +ellps=GRS80 +to +proj=tmerc +lat_0=36 +lon_0=139.833333333333 "
                "+k=0.9999 +x_0=0 +y_0=0 +ellps=GRS80 < " +
                (dir / "corners.txt").string() + " > " + (dir / "corners_peer.txt").string());
        });
    Report("PubGrid 200,000 third-level codes as polygons", ours, peer, "cs2cs (corners only)", 1.0);
}

// Skips the first three lines of lines.csv, which are the "vector" and "lines" lines and the
// header Census writes, and keeps only "line" rows. For each census row it finds the segment by
// bisection over the cumulative lengths and offsets the point by s perpendicular to that segment.
// Rows with an unknown line, or a distance outside the line, keep x = y = 0.
const char* const kPeerScript = R"(import bisect, math, sys
lines = {}
with open(sys.argv[1], encoding='ascii') as f:
    for i, l in enumerate(f):
        if i < 3: continue
        p = l.rstrip().split(',')
        if p[1] != 'line': continue
        n = int(p[3]); xy = list(map(float, p[4:4 + 2 * n]))
        xs, ys = xy[0::2], xy[1::2]
        cum = [0.0]
        for k in range(n - 1): cum.append(cum[-1] + math.hypot(xs[k + 1] - xs[k], ys[k + 1] - ys[k]))
        lines[p[2]] = (xs, ys, cum)
out = []
with open(sys.argv[2], encoding='ascii') as f:
    next(f)
    for k, l in enumerate(f):
        d, s, name, nm = l.rstrip().split(',')
        d = float(d); s = float(s); x = y = 0.0
        if name in lines:
            xs, ys, cum = lines[name]
            j = bisect.bisect_left(cum, d, 1) - 1
            if 0 <= j < len(xs) - 1 and d >= 0:
                ln = cum[j + 1] - cum[j]
                if ln > 0:
                    ux = (xs[j + 1] - xs[j]) / ln; uy = (ys[j + 1] - ys[j]) / ln
                    x = xs[j] + (d - cum[j]) * ux - s * uy; y = ys[j] + (d - cum[j]) * uy + s * ux
        out.append('%s,%s,%s,point,%s,1,%r,%r' % (d, s, name, nm, x, y))
with open(sys.argv[3], 'w') as f: f.write('\n'.join(out))
)";

void Census(const fs::path& dir, bool python) {
    {
        std::ofstream f(dir / "lines.csv", std::ios::binary);
        f << "vector\r\nlines\r\nk,type$,name$,NodeNum";
        for (int i = 1; i <= 100; ++i) f << ",x" << i << ",y" << i;
        f << "\r\n";
        char buf[64];
        // Line l has 100 vertices at x = 50 l + 10 sin(0.3 i) and y = 10 i, so the lines are
        // spaced 50 apart and wiggle by up to 10.
        for (int l = 0; l < 1000; ++l) {
            f << l << ",line,L" << l << ",100";
            for (int i = 0; i < 100; ++i) {
                std::snprintf(buf, sizeof buf, ",%.3f,%.3f", l * 50.0 + 10 * std::sin(i * 0.3), i * 10.0);
                f << buf;
            }
            f << "\r\n";
        }
        std::ofstream t(dir / "census.csv", std::ios::binary);
        t << "d,s,line$,name\r\n";
        // Distances d = (7919 k mod 100000) * 0.01 fall in 0 to 999.99, offsets run from -10 to
        // 10, and lines cycle through L0 to L999. For example, k = 3 gives d = 237.57, s = -7 on
        // L3.
        for (int k = 0; k < 100000; ++k) {
            std::snprintf(buf, sizeof buf, "%.2f,%.2f,L%d,i%d\r\n", (k * 7919 % 100000) * 0.01, (k % 21) - 10.0,
                          k % 1000, k);
            t << buf;
        }
        std::ofstream p(dir / "peer.py");
        p << kPeerScript;
    }
    const double ours = Best(3, [&] {
        WorkFileReadLock lock;
        VectorData table, lines;
        // The work file names are relative, so they land in the benchmark folder because main has
        // made it the current directory.
        if (ReadIndividualsTable(lock, table, (dir / "census.csv").string(), "temp1.tmp", Feedback()).result !=
            FileReadResult::Read)
            return false;
        FileReadOptions o;
        o.path = (dir / "lines.csv").string();
        o.workFile = "temp2.tmp";
        o.skipFigureChecks = [] { return true; };
        if (ReadVectorFile(lock, lines, o).result != FileReadResult::Read) return false;
        CensusPlacement at;
        PlaceIndividuals(table, lines, 1, 2, 3, at, Feedback());
        return static_cast<bool>(WriteCensusPoints((dir / "census.csv.point.csv").string(), table, lines.comment, at));
    });
    double peer = -1;
    if (python)
        peer = Best(3, [&] {
            return Run("python3 " + (dir / "peer.py").string() + " " + (dir / "lines.csv").string() + " " +
                       (dir / "census.csv").string() + " " + (dir / "census_peer.csv").string());
        });
    Report("LineCensus 100,000 individuals on 1,000 lines", ours, peer, "python", 0.5);
}

}  // namespace

int main() {
    // Leftovers of an earlier run are removed first so that stale output files cannot mix with
    // this run's.
    const fs::path dir = fs::temp_directory_path() / "tovelari_batch_bench";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path old = fs::current_path();
    // Changing the current directory keeps the relative work files of the readers inside the
    // folder; the old directory is restored before the folder is removed.
    fs::current_path(dir);
    // The cs2cs probe is done once and shared by the point and mesh benchmarks.
    const bool cs2cs = Run("command -v cs2cs");
    Points(dir, cs2cs);
    Mesh(dir, cs2cs);
    Census(dir, Run("command -v python3"));
    // The peak is taken over the whole process, so it reflects the largest of the three
    // benchmarks, not the last one.
    std::printf("peak memory %ld MB\n", bench::peakMB());
    fs::current_path(old);
    fs::remove_all(dir);
    return 0;
}
