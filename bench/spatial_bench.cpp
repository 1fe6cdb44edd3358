// Timings of the aggregation around figures and pixel centres on generated
// data:
//  1. "図形周辺の属性集計", file to file: 100,000 source points and 10,000
//     region 20-gons over 10 km x 10 km, D = 25, numeric summary. Beside it,
//     when GDAL's ogr2ogr is installed, the same join through a GeoPackage:
//     both CSVs imported, one SQL join through the R-tree to CSV.
//  2. "Pixel周辺の属性集計", computation: 2000 x 2000 pixels over a
//     2000 x 2000 source raster, D = 2.5 cells, mean, beside the sum and the
//     count as scipy.ndimage convolutions (through /usr/bin/python3), in 11
//     interleaved rounds, each printed, with the ratio of the medians; and
//     1000 x 1000 pixels over 100,000 points, D = 25, mean.
//  3. "最短距離の図形の属性", computation: 100,000 receiving points over
//     100,000 attribute points, mean; 10,000 receiving 20-gons over 100,000
//     points.
//  4. "Point地点の情報収集", computation: 100,000 points in 10,000 20-gons;
//     100,000 points on a 2000 x 2000 raster.
//  5. "図形間の距離": stepping-stone distances between 5,000 target and 5,000
//     store points, nearest 3; ordinary nearest 3 of 20,000 store over
//     20,000 target points; every pair of 2,000 x 2,000 points, file to file.
//  6. dist_f1f2 between two 10,000-node polygons: apart, outlines crossing,
//     one inside the other, unprepared and prepared, beside shapely's
//     Polygon.distance (through /usr/bin/python3) with the ratio.
//
// Usage: spatial_bench [scale] [part] (scale 1: the sizes above, 0.1 for a
// quick look; part: one of figures, pixels, nearest, points, distances,
// kernel to run that part alone). Runs in a fresh folder under the system's temporary folder, which it
// removes at the end.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/registry.h"
#include "bench/bench_common.h"
#include "core/category.h"
#include "core/geometry.h"
#include "core/numform.h"
#include "core/raster_file.h"
#include "core/vector_file.h"
#include "platform/app.h"
#include "spatial/aggregate_figures.h"
#include "spatial/aggregate_pixels.h"
#include "spatial/figure_distances.h"
#include "spatial/nearest_run.h"
#include "spatial/point_values.h"
#include "kit/two_file_read.h"

using namespace tv;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives megabytes. It is the process's
// peak so far and never falls, so later prints include earlier parts.
long peakMB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// Makes n point figures P1..Pn, each with one value h drawn in 0..1000 and rounded to 0.1.
// Coordinates are uniform over 0..extent and rounded to 0.01.
std::shared_ptr<VectorData> Points(int n, double extent, std::mt19937& rng) {
    auto d = std::make_shared<VectorData>();
    d->setHeader(VectorData::StandardHeader({"h"}, 5), 1);
    std::uniform_real_distribution<double> u(0, extent), h(0, 1000);
    for (int j = 1; j <= n; ++j) {
        d->addFigure("point", "P" + std::to_string(j));
        d->setVal(j, 1, NumberText(std::round(h(rng) * 10) / 10));
        d->addPart("");
        d->addNode(std::round(u(rng) * 100) / 100, std::round(u(rng) * 100) / 100);
    }
    return d;
}

// Makes regular n-gons of the given radius, with centres drawn in [radius, extent - radius] so
// each lies wholly inside the extent. With 20 sides the vertices step by 18 degrees. Ids are
// written only after fitHeader, and each is the figure's index.
std::shared_ptr<VectorData> Polygons(int n, int sides, double extent, double radius, std::mt19937& rng) {
    auto d = std::make_shared<VectorData>();
    d->setHeader(VectorData::StandardHeader({"id"}, 3), 1);
    std::uniform_real_distribution<double> u(radius, extent - radius);
    for (int j = 1; j <= n; ++j) {
        d->addFigure("polygon", "R" + std::to_string(j));
        d->addPart("out");
        const double cx = u(rng), cy = u(rng);
        for (int k = 0; k < sides; ++k) {
            const double a = 2 * kPi * k / sides;
            d->addNode(std::round((cx + radius * std::cos(a)) * 100) / 100,
                       std::round((cy + radius * std::sin(a)) * 100) / 100);
        }
    }
    d->fitHeader();
    for (int j = 1; j <= n; ++j) d->setVal(j, 1, NumberText(j));
    return d;
}

// Writes a CSV with one value column and the geometry as quoted WKT, from the first part of each
// figure only.
void WriteWkt(const VectorData& d, const std::string& path, bool withValue) {
    std::ofstream f(path, std::ios::binary);
    f << (withValue ? "h,WKT\n" : "id,WKT\n");
    for (int j = 1; j <= d.objn(); ++j) {
        f << std::string(d.val(j, 1)) << ",\"";
        auto x = d.partX(j, 1), y = d.partY(j, 1);
        if (d.objtype(j) == "point") {
            f << "POINT (" << PlainText(x[0]) << " " << PlainText(y[0]) << ")";
        } else {
            f << "POLYGON ((";
            // k runs one past the last node and i wraps to 0, so the ring closes: 20 nodes give 21
            // coordinates, the last equal to the first.
            for (std::size_t k = 0; k <= x.size(); ++k) {
                const std::size_t i = k % x.size();
                f << (k ? "," : "") << PlainText(x[i]) << " " << PlainText(y[i]);
            }
            f << "))";
        }
        f << "\"\n";
    }
}

void FiguresFileToFile(double scale, std::mt19937& rng) {
    // Counts scale linearly and the extent by the square root, keeping density fixed. At scale
    // 0.1, 10,000 points over a 3,162 m side give the same 0.001 per square metre as 100,000 over
    // 10,000 m.
    const int npoints = static_cast<int>(100000 * scale), nregions = static_cast<int>(10000 * scale);
    const double extent = 10000 * std::sqrt(scale);
    auto pts = Points(npoints, extent, rng);
    auto regions = Polygons(nregions, 20, extent, 30, rng);
    FileContext ctx;
    bench::must(VectorFileWrite("points.csv", *pts, ctx), "VectorFileWrite");
    bench::must(VectorFileWrite("regions.csv", *regions, ctx), "VectorFileWrite");
    // Peak memory before the timed work includes the generated data.
    const long before = peakMB();
    auto t0 = Clock::now();
    TwoFileReadSettings rs;
    rs.sourcePath = "points.csv";
    rs.regionPath = "regions.csv";
    TwoFileReadResult read = ReadSourceAndRegion(rs);
    const double tRead = seconds(t0);
    auto t1 = Clock::now();
    FigureAggregationSettings s;
    s.distance = "25";
    s.variables = {"h"};
    FigureAggregationResult r = AggregateAroundFigures(read.source, *read.region.vector, s, Feedback());
    const double tRun = seconds(t1);
    auto t2 = Clock::now();
    bench::must(TrimmedCopy(r.output, "regions.csv", ctx, "temp3.csv"), "TrimmedCopy");
    const double tWrite = seconds(t2);
    // The total runs from t0, so it covers reading, aggregating and writing.
    std::printf(
        "figures: %d points, %d 20-gons, D = 25: read %.2f s, aggregate %.2f s, write %.2f s, total %.2f s; peak %ld MB (before %ld)\n",
        npoints, nregions, tRead, tRun, tWrite, seconds(t0), peakMB(), before);

    // command -v exits nonzero when ogr2ogr is not on the path, and the peer comparison is then
    // skipped.
    if (std::system("command -v ogr2ogr > /dev/null 2>&1") != 0) {
        std::printf("figures peer: ogr2ogr not installed\n");
        return;
    }
    WriteWkt(*pts, "points_wkt.csv", true);
    WriteWkt(*regions, "regions_wkt.csv", false);
    auto p0 = Clock::now();
    // The two imports are chained with &&, so regions are added to the GeoPackage with -update
    // only if the points import succeeded.
    const int a = std::system(
        "ogr2ogr -q -f GPKG peer.gpkg points_wkt.csv -nln points -oo GEOM_POSSIBLE_NAMES=WKT -oo KEEP_GEOM_COLUMNS=NO "
        "-oo AUTODETECT_TYPE=YES > /dev/null 2>&1 && "
        "ogr2ogr -q -f GPKG -update peer.gpkg regions_wkt.csv -nln regions -oo GEOM_POSSIBLE_NAMES=WKT "
        "-oo KEEP_GEOM_COLUMNS=NO > /dev/null 2>&1");
    const double tImport = seconds(p0);
    auto p1 = Clock::now();
    // The R-tree subquery keeps points whose boxes fall within the region's box grown by 25, and
    // ST_Distance <= 25 then gives the exact test. Because this is an inner join, regions with no
    // point within 25 produce no row.
    const int b = std::system(
        "ogr2ogr -q -f CSV peer_out.csv peer.gpkg -dialect SQLite -sql \"SELECT r.id, avg(p.h), max(p.h), min(p.h), "
        "count(p.h) FROM regions r JOIN points p ON p.fid IN (SELECT id FROM rtree_points_geom WHERE "
        "minx <= ST_MaxX(r.geom) + 25 AND maxx >= ST_MinX(r.geom) - 25 AND miny <= ST_MaxY(r.geom) + 25 AND "
        "maxy >= ST_MinY(r.geom) - 25) AND ST_Distance(r.geom, p.geom) <= 25 GROUP BY r.id\" > /dev/null 2>&1");
    // A nonzero exit status from either command adds "(failed)" to its time.
    std::printf("figures peer (GDAL GeoPackage R-tree join): import %.2f s%s, join %.2f s%s\n", tImport,
                a == 0 ? "" : " (failed)", seconds(p1), b == 0 ? "" : " (failed)");
}

// The peer of the pixels over a raster: the same values in memory, the sum and
// the count of the cells within the disc as two scipy.ndimage convolutions,
// their quotient the mean. Prints its seconds, on the clock and of processor
// time (the latter less swayed by a loaded machine).
const char* kDiscMeanPeer = R"(
import sys, time
import numpy as np
from scipy import ndimage
n = int(sys.argv[1]); rad = float(sys.argv[2])
r = np.arange(n, 0, -1)[:, None]; c = np.arange(1, n + 1)[None, :]
v = ((r * 7 + c * 13) % 1000).astype(float)
present = np.ones_like(v)
t0 = time.time(); c0 = time.process_time()
k = int(rad) + 1
y, x = np.mgrid[-k:k + 1, -k:k + 1]
disc = (np.hypot(x, y) <= rad).astype(float)
s = ndimage.convolve(v, disc, mode='constant')
cnt = ndimage.convolve(present, disc, mode='constant')
mean = s / np.where(cnt > 0, cnt, np.nan)
print(time.time() - t0, time.process_time() - c0)
)";

// The side is scaled by the square root, so cell count scales with scale, and cells are 10 units
// wide. D = 25 is therefore 2.5 cells, the radius the peer gets, where k = int(2.5) + 1 = 3 makes
// a 7 x 7 kernel. Values use the peer's formula (r * 7 + c * 13) % 1000; the peer numbers its rows
// from n down to 1.
void PixelsOverRaster(double scale) {
    const int side = static_cast<int>(2000 * std::sqrt(scale));
    RasterData src;
    src.dimension(RasterSize{1, side, 0, static_cast<double>(side) * 10, side, 0, static_cast<double>(side) * 10});
    src.setValname(1, "e");
    for (int r = 1; r <= side; ++r)
        for (int c = 1; c <= side; ++c) src.setVal(1, r, c, NumberText((r * 7 + c * 13) % 1000));
    RasterData region;
    // The region grid matches the source's size and holds no values; its pixel centres are what is
    // aggregated around.
    region.dimension(src.size());
    region.setValname(1, "r");
    SpatialSet source;
    source.raster = std::make_shared<RasterData>(std::move(src));
    PixelAggregationSettings s;
    s.distance = "25";
    s.variables = {"e"};
    std::ofstream(fs::path("disc_mean.py")) << kDiscMeanPeer;
    // Interleaved rounds; the medians give the ratio.
    std::vector<double> ours, peers, oursCpu, peersCpu;
    constexpr int kRounds = 11;
    long faults = 0;
    // Each round runs this code and then the peer, so a change in machine load falls on both sides
    // alike.
    for (int round = 0; round < kRounds; ++round) {
        rusage u0{}, u1{};
        getrusage(RUSAGE_SELF, &u0);
        auto t0 = Clock::now();
        PixelAggregationResult r = AggregateAroundPixels(source, region, s, Feedback());
        ours.push_back(seconds(t0));
        getrusage(RUSAGE_SELF, &u1);
        // Minor page faults of this process only; the peer's run in another process is not
        // counted.
        faults += u1.ru_minflt - u0.ru_minflt;
        // User plus system processor seconds of this process; the peer measures its own with
        // time.process_time.
        auto cpu = [](const rusage& u) {
            return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                   static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
        };
        oursCpu.push_back(cpu(u1) - cpu(u0));
        if (!r.ok) std::printf("pixels over raster: %s\n", r.message.c_str());
        double wall = 0, processor = 0;
        const std::string said = bench::runPython("disc_mean.py " + std::to_string(side) + " 2.5");
        // When the peer's output does not parse, wall and processor stay 0 and are still recorded.
        if (std::sscanf(said.c_str(), "%lf %lf", &wall, &processor) != 2) std::printf("peer: %s\n", said.c_str());
        peers.push_back(wall);
        peersCpu.push_back(processor);
        std::printf("pixels over raster, round %d: ours %.3f s (processor %.3f s), peer %.3f s (processor %.3f s)\n",
                    round + 1, ours.back(), oursCpu.back(), wall, processor);
    }
    // Each series is sorted on its own, so the median, lowest and highest of a series need not
    // come from the same round.
    std::sort(oursCpu.begin(), oursCpu.end());
    std::sort(peersCpu.begin(), peersCpu.end());
    std::sort(ours.begin(), ours.end());
    std::sort(peers.begin(), peers.end());
    // With 11 rounds the median is index 5. A peer median of 0 prints "(peer failed)" instead of a
    // ratio.
    const double peer = peers[kRounds / 2];
    std::printf(
        "pixels over raster: %d x %d, D = 2.5 cells, mean: median of %d rounds %.3f s (%.3f-%.3f); peer "
        "scipy.ndimage.convolve (sum and count) %.3f s (%.3f-%.3f); ratio of the medians %s; page faults %ld a round; "
        "peak %ld MB\n",
        side, side, kRounds, ours[kRounds / 2], ours[0], ours[kRounds - 1], peer, peers[0], peers[kRounds - 1],
        peer > 0 ? (std::to_string(ours[kRounds / 2] / peer).substr(0, 4) + "x").c_str() : "(peer failed)",
        faults / kRounds, peakMB());
    std::printf(
        "pixels over raster, processor time: %.3f s (%.3f-%.3f); peer %.3f s (%.3f-%.3f); ratio of the medians "
        "%.2fx\n",
        oursCpu[kRounds / 2], oursCpu[0], oursCpu[kRounds - 1], peersCpu[kRounds / 2], peersCpu[0],
        peersCpu[kRounds - 1], peersCpu[kRounds / 2] > 0 ? oursCpu[kRounds / 2] / peersCpu[kRounds / 2] : 0.0);
}

void PixelsOverPoints(double scale, std::mt19937& rng) {
    const int side = static_cast<int>(1000 * std::sqrt(scale));
    const int n = static_cast<int>(100000 * scale);
    SpatialSet source;
    source.vector = Points(n, side * 10.0, rng);
    RasterData region;
    region.dimension(RasterSize{1, side, 0, side * 10.0, side, 0, side * 10.0});
    region.setValname(1, "r");
    PixelAggregationSettings s;
    s.distance = "25";
    s.variables = {"h"};
    auto t0 = Clock::now();
    PixelAggregationResult r = AggregateAroundPixels(source, region, s, Feedback());
    std::printf("pixels over points: %d x %d pixels, %d points, D = 25, mean: %.2f s (%s); peak %ld MB\n", side, side,
                n, seconds(t0), r.ok ? "ok" : r.message.c_str(), peakMB());
}

// The attribute and receiving points come from the same generator in turn, so the two sets differ.
// The 20-gons in the second call reuse the attribute points.
void Nearest(double scale, std::mt19937& rng) {
    const int n = static_cast<int>(100000 * scale);
    const double extent = 10000 * std::sqrt(scale);
    SpatialSet attributes;
    attributes.vector = Points(n, extent, rng);
    auto receiving = Points(n, extent, rng);
    NearestSettings s;
    s.variables = {"h"};
    auto t0 = Clock::now();
    NearestResult r = NearestAttributes(attributes, *receiving, s, Feedback());
    std::printf("nearest: %d points over %d points, mean: %.2f s (%s); peak %ld MB\n", n, n, seconds(t0),
                r.ok ? "ok" : r.message.c_str(), peakMB());
    auto polygons = Polygons(static_cast<int>(10000 * scale), 20, extent, 30, rng);
    auto t1 = Clock::now();
    r = NearestAttributes(attributes, *polygons, s, Feedback());
    std::printf("nearest: %d 20-gons over %d points, mean: %.2f s (%s); peak %ld MB\n", polygons->objn(), n,
                seconds(t1), r.ok ? "ok" : r.message.c_str(), peakMB());
}

void PointLocations(double scale, std::mt19937& rng) {
    const int n = static_cast<int>(100000 * scale);
    const double extent = 10000 * std::sqrt(scale);
    auto pts = Points(n, extent, rng);
    SpatialSet polygons;
    // At radius 60 each 20-gon has an area of about 10 * 3600 * sin 18°, roughly 11,100. The
    // 10,000 of them sum to about 1.1e8, more than the 1e8 extent.
    polygons.vector = Polygons(static_cast<int>(10000 * scale), 20, extent, 60, rng);
    PointValuesSettings s;
    s.variables = {"id"};
    auto t0 = Clock::now();
    PointValuesResult r = PointValues(polygons, *pts, s, Feedback());
    std::printf("point values: %d points in %d 20-gons: %.2f s (%s)\n", n, polygons.vector->objn(), seconds(t0),
                r.ok ? "ok" : r.message.c_str());
    const int side = static_cast<int>(2000 * std::sqrt(scale));
    RasterData grid;
    // 2,000 cells over the 10,000 m extent make cells 5 m wide at scale 1; s is reused with its
    // variable switched to e.
    grid.dimension(RasterSize{1, side, 0, extent, side, 0, extent});
    grid.setValname(1, "e");
    for (int row = 1; row <= side; ++row)
        for (int c = 1; c <= side; ++c) grid.setVal(1, row, c, NumberText((row * 7 + c * 13) % 1000));
    SpatialSet raster;
    raster.raster = std::make_shared<RasterData>(std::move(grid));
    s.variables = {"e"};
    auto t1 = Clock::now();
    r = PointValues(raster, *pts, s, Feedback());
    std::printf("point values: %d points on a %d x %d raster: %.2f s (%s); peak %ld MB\n", n, side, side, seconds(t1),
                r.ok ? "ok" : r.message.c_str(), peakMB());
}

// Each block is scoped, so its data is freed before the next. The extent stays 10,000 at every
// scale, so point density falls with scale.
void Distances(double scale, std::mt19937& rng) {
    {
        const int n = static_cast<int>(5000 * scale);
        auto t = Points(n, 10000, rng), st = Points(n, 10000, rng);
        FigureDistanceSettings s;
        s.kind = DistanceKind::SteppingStone;
        s.save = DistanceSave::Nearest;
        s.k = "3";
        auto t0 = Clock::now();
        FigureDistanceResult r = FigureDistances(*t, *st, s, Feedback());
        std::printf("stepping-stone: %d x %d points, nearest 3: %.2f s (%s); peak %ld MB\n", n, n, seconds(t0),
                    r.ok ? "ok" : r.message.c_str(), peakMB());
    }
    {
        const int n = static_cast<int>(20000 * scale);
        auto t = Points(n, 10000, rng), st = Points(n, 10000, rng);
        FigureDistanceSettings s;
        s.save = DistanceSave::Nearest;
        s.k = "3";
        auto t0 = Clock::now();
        FigureDistanceResult r = FigureDistances(*t, *st, s, Feedback());
        std::printf("ordinary nearest 3: %d over %d points: %.3f s (%s)\n", n, n, seconds(t0),
                    r.ok ? "ok" : r.message.c_str());
    }
    {
        // n scales by the square root so the n x n pairs scale linearly: 4e6 pairs at scale 1,
        // about 632 x 632, or 4e5, at 0.1.
        const int n = static_cast<int>(2000 * std::sqrt(scale));
        auto t = Points(n, 10000, rng), st = Points(n, 10000, rng);
        FileContext ctx;
        bench::must(VectorFileWrite("target.csv", *t, ctx), "VectorFileWrite");
        bench::must(VectorFileWrite("store.csv", *st, ctx), "VectorFileWrite");
        auto t0 = Clock::now();
        TwoFileReadSettings rs;
        rs.sourcePath = "target.csv";
        rs.regionPath = "store.csv";
        rs.vectorsOnly = true;
        TwoFileReadResult read = ReadSourceAndRegion(rs);
        const double tRead = seconds(t0);
        auto t1 = Clock::now();
        FigureDistanceSettings s;
        // Default settings, the every-pair run this part's print reports.
        FigureDistanceResult r = FigureDistances(*read.source.vector, *read.region.vector, s, Feedback());
        const double tRun = seconds(t1);
        auto t2 = Clock::now();
        bench::must(TrimmedCopy(r.output, "store.csv", ctx), "TrimmedCopy");
        std::printf(
            "every pair: %d x %d points, file to file: read %.2f s, distances %.2f s, write %.2f s, total %.2f s (%s); peak %ld MB\n",
            n, n, tRead, tRun, seconds(t2), seconds(t0), r.ok ? "ok" : r.message.c_str(), peakMB());
    }
}

// The same three pairs in shapely, each Polygon.distance timed as the best
// of a number of calls; prints "name ms distance" lines.
const char* kShapelyPairs = R"(import math, sys, time
from shapely.geometry import Polygon
def circle(cx, cy, r, n, w):
    return Polygon([(cx + r * (1 + w * math.sin(37 * 2 * math.pi * k / n)) * math.cos(2 * math.pi * k / n),
                     cy + r * (1 + w * math.sin(37 * 2 * math.pi * k / n)) * math.sin(2 * math.pi * k / n))
                    for k in range(n)])
a = circle(0, 0, 100, 10000, 0.05)
for i, b in enumerate([circle(300, 0, 100, 10000, 0.05), circle(150, 0, 100, 10000, 0.05), circle(0, 0, 30, 10000, 0.05)]):
    best = 1e9
    for r in range(int(sys.argv[1])):
        t = time.perf_counter()
        d = a.distance(b)
        best = min(best, time.perf_counter() - t)
    print(i, best * 1000, d)
)";

// The outline is a circle whose radius swings by up to 5% over 37 lobes, built node for node as
// the peer's circle() builds it.
void PolygonPairs() {
    auto circle = [](double cx, double cy, double radius, int nodes, double wobble) {
        VectorData d;
        d.setHeader(VectorData::StandardHeader({"v"}, 3 + 2 * nodes), 1);
        d.addFigure("polygon", "c");
        d.addPart("out");
        for (int k = 0; k < nodes; ++k) {
            const double a = 2 * kPi * k / nodes;
            const double rr = radius * (1 + wobble * std::sin(37 * a));
            d.addNode(cx + rr * std::cos(a), cy + rr * std::sin(a));
        }
        return d;
    };
    const VectorData a = circle(0, 0, 100, 10000, 0.05);
    struct Placement {
        const char* name;
        VectorData b;
    };
    // Centres 300 apart with radii at most 105 leave a gap of at least 90, and centres 150 apart
    // make the outlines cross. A radius up to 31.5 inside a radius of at least 95 is wholly
    // contained.
    Placement placements[] = {{"apart", circle(300, 0, 100, 10000, 0.05)},
                              {"outlines crossing", circle(150, 0, 100, 10000, 0.05)},
                              {"one inside the other", circle(0, 0, 30, 10000, 0.05)}};
    const int reps = 50;
    // The peer's figures, by placement: best milliseconds of a call.
    double peer[3] = {-1, -1, -1};
    {
        std::ofstream("pairs.py") << kShapelyPairs;
        std::istringstream lines(bench::runPython("pairs.py " + std::to_string(reps)));
        int i = 0;
        double ms = 0, d = 0;
        // Reads "index ms distance" triples; a placement with no line keeps -1 and is reported as
        // not run.
        while (lines >> i >> ms >> d)
            if (i >= 0 && i < 3) peer[i] = ms;
    }
    // Each figure is the best of the calls, so that a busy machine's
    // stalls do not count.
    int at = 0;
    for (Placement& p : placements) {
        // INFINITY lets the first call's time replace the start value.
        double dist = 0, whole = INFINITY, prepared = INFINITY;
        for (int i = 0; i < reps; ++i) {
            auto t0 = Clock::now();
            (void)dist_f1f2(dist, 1, 1, a, p.b);
            whole = std::min(whole, seconds(t0) * 1000);
        }
        // The unprepared distance is kept so the prepared one can be checked for exact equality.
        const double unprepared = dist;
        // Preparation is built before the timed loop, so the prepared times exclude building it.
        const PreparedFigure pa(FigureOf(a, 1)), pb(FigureOf(p.b, 1));
        for (int i = 0; i < reps; ++i) {
            auto t1 = Clock::now();
            (void)dist_f1f2(dist, pa, pb);
            prepared = std::min(prepared, seconds(t1) * 1000);
        }
        std::printf("dist_f1f2, two 10,000-node polygons, %s: %.3f ms unprepared, %.3f ms prepared (distance %s%s)",
                    p.name, whole, prepared, NumberText(dist).c_str(),
                    unprepared == dist ? "" : ", UNPREPARED DIFFERS");
        // Placements are visited in the order the peer enumerates its pairs, so at indexes the
        // matching result.
        const double ms = peer[at++];
        if (ms > 0) std::printf("; shapely Polygon.distance %.3f ms, ratio %.2fx unprepared\n", ms, whole / ms);
        else std::printf("; shapely not run\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    // atof gives 0 for non-numeric text, which makes every size zero.
    const double scale = argc > 1 ? std::atof(argv[1]) : 1.0;
    App& app = App::instance();
    RegisterAllForms(app);
    const fs::path dir = fs::temp_directory_path() / "tovelari_spatial_bench";
    // The fixed folder is removed first, so files left by an earlier run do not carry over.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Every relative file name in the parts resolves inside this folder.
    fs::current_path(dir);
    // All parts draw from one generator in order, so running one part alone gives it different
    // data than in a full run.
    std::mt19937 rng(12345);
    const std::string part = argc > 2 ? argv[2] : "";
    // An empty part runs everything; a name that matches none runs nothing.
    auto want = [&](const char* name) { return part.empty() || part == name; };
    if (want("figures")) FiguresFileToFile(scale, rng);
    if (want("pixels")) {
        PixelsOverRaster(scale);
        PixelsOverPoints(scale, rng);
    }
    if (want("nearest")) Nearest(scale, rng);
    if (want("points")) PointLocations(scale, rng);
    if (want("distances")) Distances(scale, rng);
    if (want("kernel")) PolygonPairs();
    // The process leaves the folder before removing it.
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
    return 0;
}
