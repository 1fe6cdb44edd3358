// Geometry kernel and projection timings on generated figures:
//  - areahit for many points of one figure, prepared once (AreaFigure) and
//    called through the data-set routine, which prepares it on every call;
//  - dist_f1f2 between two 10,000-node figures in several arrangements, and
//    the plain node-to-part loops of the same pair for comparison;
//  - xycoord points per second, one origin prepared and per call.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/projection.h"
#include "core/vector_data.h"

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed time from a to b in seconds; the steady clock only moves forward, so a change of the
// wall clock during a run cannot make a timing negative.
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// A wobbly ring of n nodes about (cx, cy): a circle of radius r with a random
// radial noise, so edges run in every direction.
void Ring(tv::VectorData& d, int n, double cx, double cy, double r, std::mt19937& rng) {
    // Each node's radius is r times a factor between 0.85 and 1.15, so with r = 10000 the nodes
    // lie between 8500 and 11500 from the centre.
    std::uniform_real_distribution<double> u(-0.15, 0.15);
    for (int k = 0; k < n; ++k) {
        // Nodes go round once at equal angle steps of 2π/n (about 0.000628 rad for n = 10000);
        // Ring only adds nodes, so the caller must already have begun a figure and a part.
        const double a = 2 * 3.14159265358979 * k / n;
        const double rr = r * (1 + u(rng));
        d.addNode(cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
}

// One figure with a single "out" part holding the ring; the first node is not repeated at the end,
// and the index addFigure gave is returned for the kernel calls.
int Polygon(tv::VectorData& d, int n, double cx, double cy, double r, std::mt19937& rng) {
    const int j = d.addFigure("polygon", "p");
    d.addPart("out");
    Ring(d, n, cx, cy, r, rng);
    return j;
}

// A line of n nodes wandering along x from x0.
int Line(tv::VectorData& d, int n, double x0, double y0, std::mt19937& rng) {
    std::uniform_real_distribution<double> u(-1, 1);
    // x advances by exactly 1 per node and y takes a random walk of at most 1 per step, so 10,000
    // nodes span x0 to x0 + 9999.
    const int j = d.addFigure("line", "l");
    d.addPart("root");
    double y = y0;
    for (int k = 0; k < n; ++k) {
        y += u(rng);
        d.addNode(x0 + k, y);
    }
    return j;
}

void BenchAreaHit() {
    std::mt19937 rng(7);
    tv::VectorData d;
    // An area of 10,000 outer nodes with 20 holes of 100 nodes each.
    const int j = d.addFigure("area", "a");
    d.addPart("out");
    Ring(d, 10000, 0, 0, 10000, rng);
    // Hole centres run from x = -6000 to 5400, 600 apart; a hole reaches at most 230 from its
    // centre, so neighbours (460 together) never touch and the farthest hole (5630) stays inside
    // the outer ring's 8500 minimum.
    for (int h = 0; h < 20; ++h) {
        d.addPart("in");
        Ring(d, 100, -6000 + 600 * h, 0, 200, rng);
    }
    // The sample square reaches ±12000, past the outer ring's largest radius of 11500, so some
    // points fall outside the area as well as in holes.
    std::uniform_real_distribution<double> u(-12000, 12000);
    std::vector<double> px(200000), py(200000);
    for (std::size_t i = 0; i < px.size(); ++i) {
        px[i] = u(rng);
        py[i] = u(rng);
    }

    long long inside = 0;
    auto t0 = Clock::now();
    // The AreaFigure is built inside the timed interval, so the prepared figure's one-time setup
    // is part of its figure.
    const tv::AreaFigure a(tv::FigureOf(d, j));
    for (std::size_t i = 0; i < px.size(); ++i) {
        int h = 0;
        // A failed call ends the benchmark without printing; only a result of h == 1 is counted as
        // inside.
        if (tv::Failed(a.hit(px[i], py[i], h))) return;
        inside += h == 1;
    }
    auto t1 = Clock::now();
    const double prepared = Seconds(t0, t1);

    // The per-call route prepares the area each time, so it runs on just the first 2000 of the
    // same points; the rates are compared as points per second.
    const std::size_t fewer = 2000;
    long long inside2 = 0;
    t0 = Clock::now();
    for (std::size_t i = 0; i < fewer; ++i) {
        int h = 0;
        if (tv::Failed(tv::areahit(h, j, px[i], py[i], d))) return;
        inside2 += h == 1;
    }
    t1 = Clock::now();
    const double perCall = Seconds(t0, t1);
    std::printf("areahit, area of 12,000 nodes in 21 rings:\n");
    std::printf("  prepared once (AreaFigure): %zu points in %.3f s = %.0f points/s (%lld inside)\n", px.size(),
                prepared, px.size() / prepared, inside);
    std::printf("  areahit per call (prepares each time): %zu points in %.3f s = %.0f points/s (%lld inside)\n", fewer,
                perCall, fewer / perCall, inside2);
}

void BenchDistance() {
    std::mt19937 rng(11);
    struct Case {
        const char* name;
        tv::VectorData a, b;
        int ja = 0, jb = 0;
    };
    // Five cases made at once and never resized, so the VectorData held in each stays in place
    // while the figures are added.
    std::vector<Case> cases(5);
    cases[0].name = "two polygons 50 m apart";
    cases[0].ja = Polygon(cases[0].a, 10000, 0, 0, 10000, rng);
    cases[0].jb = Polygon(cases[0].b, 10000, 23050, 0, 10000, rng);
    cases[1].name = "two overlapping polygons (edges cross)";
    cases[1].ja = Polygon(cases[1].a, 10000, 0, 0, 10000, rng);
    cases[1].jb = Polygon(cases[1].b, 10000, 15000, 0, 10000, rng);
    cases[2].name = "polygon inside a polygon";
    cases[2].ja = Polygon(cases[2].a, 10000, 0, 0, 10000, rng);
    // The inner ring's radius lies between 2550 and 3450, inside the outer ring's 8500 minimum, so
    // the two never touch.
    cases[2].jb = Polygon(cases[2].b, 10000, 0, 0, 3000, rng);
    cases[3].name = "two lines side by side";
    cases[3].ja = Line(cases[3].a, 10000, 0, 0, rng);
    cases[3].jb = Line(cases[3].b, 10000, 0, 200, rng);
    cases[4].name = "line across a polygon";
    cases[4].ja = Polygon(cases[4].a, 10000, 5000, 0, 3000, rng);
    cases[4].jb = Line(cases[4].b, 10000, 0, 0, rng);

    std::printf("dist_f1f2 between two 10,000-node figures:\n");
    for (Case& c : cases) {
        double dist = 0;
        // The distance is taken five times and the total divided by five gives the ms per call;
        // dist keeps the last result.
        const int reps = 5;
        auto t0 = Clock::now();
        for (int r = 0; r < reps; ++r)
            if (tv::Failed(tv::dist_f1f2(dist, c.ja, c.jb, c.a, c.b))) return;
        auto t1 = Clock::now();
        std::printf("  %-40s %8.1f ms per call, distance %.6f\n", c.name, 1000 * Seconds(t0, t1) / reps, dist);
    }

    // The plain loops: every node of one figure to every part of the other
    // (groups A and B alone, no crossing test), for the first pair.
    Case& c = cases[0];
    auto t0 = Clock::now();
    // Each measured distance smaller than the running best replaces it.
    double best = tv::kNoDistance;
    // Copies part 1 of figure j and appends its first node again, so the closing edge from the
    // last node back to the first is included.
    auto ring = [](const tv::VectorData& d, int j, std::vector<double>& x, std::vector<double>& y) {
        auto sx = d.partX(j, 1), sy = d.partY(j, 1);
        x.assign(sx.begin(), sx.end());
        y.assign(sy.begin(), sy.end());
        x.push_back(x[0]);
        y.push_back(y[0]);
    };
    std::vector<double> ax, ay, bx, by;
    ring(c.a, c.ja, ax, ay);
    ring(c.b, c.jb, bx, by);
    // Stops before the appended closing node, so the first node is not measured twice.
    for (std::size_t k = 0; k + 1 < ax.size(); ++k) {
        double e = 0;
        tv::dist_point_line(e, ax[k], ay[k], static_cast<int>(bx.size()), bx, by);
        if (e < best) best = e;
    }
    for (std::size_t k = 0; k + 1 < bx.size(); ++k) {
        double e = 0;
        tv::dist_point_line(e, bx[k], by[k], static_cast<int>(ax.size()), ax, ay);
        if (e < best) best = e;
    }
    auto t1 = Clock::now();
    std::printf("  plain node-to-part loops of the first pair: %.1f ms, distance %.6f\n", 1000 * Seconds(t0, t1), best);
}

// Many pairs of small figures, as the aggregation tools compare them: a point
// against a 5-node polygon and a 5-node polygon against a 4-node line.
void BenchSmallPairs() {
    std::mt19937 rng(5);
    tv::VectorData a, b;
    const int pts = 1000, polys = 1000;
    std::uniform_real_distribution<double> u(0, 10000);
    for (int i = 0; i < pts; ++i) {
        a.addFigure("point", "p");
        a.addPart("");
        a.addNode(u(rng), u(rng));
    }
    for (int i = 0; i < polys; ++i) Polygon(b, 5, u(rng), u(rng), 50, rng);
    tv::VectorData l;
    for (int i = 0; i < polys; ++i) Line(l, 4, u(rng), u(rng), rng);
    double sum = 0;
    auto t0 = Clock::now();
    // Figures are numbered from 1, so both loops run 1..1000: one million point–polygon pairs.
    for (int i = 1; i <= pts; ++i)
        for (int j = 1; j <= polys; ++j) {
            double d = 0;
            if (tv::Failed(tv::dist_f1f2(d, i, j, a, b))) return;
            // The distances are summed and printed as a checksum, so every call's result is used.
            sum += d;
        }
    auto t1 = Clock::now();
    const double pp = Seconds(t0, t1);
    t0 = Clock::now();
    // Only the first 300 polygons against all 1000 lines: 300,000 pairs, the count used for this
    // rate.
    for (int i = 1; i <= 300; ++i)
        for (int j = 1; j <= polys; ++j) {
            double d = 0;
            if (tv::Failed(tv::dist_f1f2(d, i, j, b, l))) return;
            sum += d;
        }
    t1 = Clock::now();
    const double pl = Seconds(t0, t1);
    std::printf("dist_f1f2 between small figures (checksum %.1f):\n", sum);
    std::printf("  point and 5-node polygon: %.0f pairs/s\n", pts * double(polys) / pp);
    std::printf("  5-node polygon and 4-node line: %.0f pairs/s\n", 300 * double(polys) / pl);
}

void BenchProjection() {
    const int n = 4000000;
    std::vector<double> lat(n), lon(n);
    std::mt19937 rng(3);
    // Points spread over latitudes 30–42 and longitudes 137–143, around the origin of latitude 36
    // and longitude 139° 50′ (139.8333).
    std::uniform_real_distribution<double> ulat(30, 42), ulon(137, 143);
    for (int i = 0; i < n; ++i) {
        lat[static_cast<std::size_t>(i)] = ulat(rng);
        lon[static_cast<std::size_t>(i)] = ulon(rng);
    }
    double sum = 0;
    auto t0 = Clock::now();
    // The projection object is built inside the timed interval, so its one-time origin setup is
    // counted once.
    const tv::TransverseMercator tm(36, 139 + 50 / 60.0, 0, tv::Ellipsoid::GRS80);
    for (int i = 0; i < n; ++i) {
        double x = 0, y = 0;
        tm.project(lat[static_cast<std::size_t>(i)], lon[static_cast<std::size_t>(i)], x, y);
        sum += x + y;
    }
    auto t1 = Clock::now();
    const double prepared = Seconds(t0, t1);
    t0 = Clock::now();
    for (int i = 0; i < n; ++i) {
        double x = 0, y = 0;
        // The same origin and ellipsoid are passed on every call, so only where the origin terms
        // are computed differs from the loop above.
        tv::xycoord(x, y, lat[static_cast<std::size_t>(i)], lon[static_cast<std::size_t>(i)], 36, 139 + 50 / 60.0, 0,
                    tv::Ellipsoid::GRS80);
        sum += x + y;
    }
    t1 = Clock::now();
    const double perCall = Seconds(t0, t1);
    std::printf("projection, %d points on one core:\n", n);
    std::printf("  TransverseMercator::project: %.0f points/s\n", n / prepared);
    std::printf("  xycoord (origin terms per call): %.0f points/s\n", n / perCall);
    std::printf("  (checksum %.3f)\n", sum);
}

}  // namespace

int main() {
    BenchAreaHit();
    BenchDistance();
    BenchSmallPairs();
    BenchProjection();
    return 0;
}
