/*
 * Computes travel times between figures over a raster of movement speed. MakeSpeedGrid turns a
 * raster variable into a flat speed grid. FigureCells finds the cells a figure covers, and
 * ArrivalTimes spreads times from those start cells. TravelTimes joins these steps: it rasterizes
 * every counterpart once, then spreads times from each receiver and keeps, per counterpart, the
 * least time over its cells. All of them share the cell number (r - 1) * pixelx + (c - 1) and
 * kNotReached for cells no route reaches.
 */
#include "surfaces/travel_time.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>

#include "core/variables.h"
#include "core/numform.h"
#include "core/raster_grid.h"
#include "surfaces/point_fill.h"

namespace tv {

std::string MakeSpeedGrid(const RasterData& r, int v, SpeedGrid& g) {
    g.pixelx = r.pixelx();
    g.pixely = r.pixely();
    g.xfrom = r.xfrom;
    g.yfrom = r.yfrom;
    // A negative width comes out of an extent whose end lies below its start; e.g. xfrom 0, xto
    // 100, pixelx 50 gives dx 2.
    g.dx = (r.xto - r.xfrom) / r.pixelx();
    g.dy = (r.yto - r.yfrom) / r.pixely();
    CellFault fault;
    RasterGrid speed = ReadRasterGrid(r, v, &fault);
    // On a bad cell the grid is left partly filled and only the message counts.
    if (fault) return CellFaultMessage(r.valname(v), fault);
    // A missing cell gets speed 0, so the arrival-time search never enters it.
    speed.replaceMissing(0);
    g.speed.assign(speed.cells().begin(), speed.cells().end());
    return {};
}

namespace {

// The first and last cell index of a coordinate range, clamped to 1..n.
void CellRange(double lo, double hi, double from, double d, int n, int& first, int& last) {
    auto cell = [&](double v) {
        // The index is 1-based; e.g. from 0, d 2, v 5 gives Int(2.5) + 1 = 3, and v 4 lands on 3
        // as well, the cell east or north of the line.
        double k = Int((v - from) / d) + 1;
        // NaN fails every comparison, so it falls here along with values before the grid.
        if (!(k >= 1)) return 1;  // NaN as well
        if (k > n) return n;
        return static_cast<int>(k);
    };
    first = cell(lo);
    last = cell(hi);
}

}  // namespace

GeoFault FigureCells(const FigureView& f, const SpeedGrid& g, std::vector<int>& cells, const Feedback& feedback) {
    cells.clear();
    double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
    for (const PartView& p : f.parts)
        for (std::size_t k = 0; k < p.x.size(); ++k) {
            xmin = std::min(xmin, p.x[k]);
            xmax = std::max(xmax, p.x[k]);
            ymin = std::min(ymin, p.y[k]);
            ymax = std::max(ymax, p.y[k]);
        }
    // With no cells the result stays empty, after the bounding box has been taken.
    if (g.pixelx < 1 || g.pixely < 1) return GeoFault::None;
    int c0, c1, r0, r1;
    CellRange(xmin, xmax, g.xfrom, g.dx, g.pixelx, c0, c1);
    CellRange(ymin, ymax, g.yfrom, g.dy, g.pixely, r0, r1);
    // Prepared once and reused against every square of the box.
    PreparedFigure figure(f);
    // An areal figure holding a corner of the square is at distance 0 from
    // it, as dist_f1f2 measures every vertex of either figure against the
    // other. A square that no edge of the figure comes within a cell of lies
    // apart from it (its nodes are the ends of its edges). Only the other
    // squares need the whole measure.
    const bool areal = f.type == "polygon" || f.type == "area";
    std::unique_ptr<AreaFigure> area;
    if (areal) area = std::make_unique<AreaFigure>(f);
    const int w = c1 - c0 + 1, h = r1 - r0 + 1;
    // One flag per square of the box, column by column: index (c - c0) * h + (r - r0).
    std::vector<std::uint8_t> near(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    // Flags the cells of one edge's bounding box, widened by one cell on each side and clamped to
    // the figure's box.
    auto mark = [&](double xa, double ya, double xb, double yb) {
        int a0, a1, b0, b1;
        CellRange(std::min(xa, xb), std::max(xa, xb), g.xfrom, g.dx, g.pixelx, a0, a1);
        CellRange(std::min(ya, yb), std::max(ya, yb), g.yfrom, g.dy, g.pixely, b0, b1);
        a0 = std::max(a0 - 1, c0), a1 = std::min(a1 + 1, c1);
        b0 = std::max(b0 - 1, r0), b1 = std::min(b1 + 1, r1);
        for (int c = a0; c <= a1; ++c)
            for (int r = b0; r <= b1; ++r)
                near[static_cast<std::size_t>(c - c0) * static_cast<std::size_t>(h) +
                     static_cast<std::size_t>(r - r0)] = 1;
    };
    // With a non-positive or NaN width, near stays all zero and every square gets the full
    // measure.
    const bool exactSquares = !(g.dx > 0 && g.dy > 0);  // no shortcut on a mirrored grid
    if (!exactSquares)
        for (const PartView& p : f.parts) {
            const std::size_t n = std::min(p.x.size(), p.y.size());
            for (std::size_t k = 0; k < n; ++k) {
                // On a line figure this also flags a last-to-first edge, which only sends more
                // squares to the exact measure.
                const std::size_t e = k + 1 < n ? k + 1 : 0;  // the closing edge too
                mark(p.x[k], p.y[k], p.x[e], p.y[e]);
            }
        }
    double sx[4], sy[4];
    // The square views sx and sy, so rewriting the corners for each cell changes the square
    // without building a new view.
    PartView part{"out", std::span<const double>(sx, 4), std::span<const double>(sy, 4)};
    FigureView square{"polygon", {part}};
    for (int c = c0; c <= c1; ++c) {
        // The western edge of column c; e.g. xfrom 0, dx 2, c 3 gives 4, so the square spans 4 to
        // 6.
        const double x0 = g.xfrom + (c - 1) * g.dx;
        for (int r = r0; r <= r1; ++r) {
            const double y0 = g.yfrom + (r - 1) * g.dy;
            sx[0] = x0, sy[0] = y0;
            sx[1] = x0 + g.dx, sy[1] = y0;
            sx[2] = x0 + g.dx, sy[2] = y0 + g.dy;
            sx[3] = x0, sy[3] = y0 + g.dy;
            bool in = false, fault = false;
            // A corner inside the areal figure settles the cell without the distance measure; a
            // hit of 1 counts the corner as inside.
            if (area)
                for (int k = 0; k < 4 && !in; ++k) {
                    int hit = 0;
                    // A failed hit test forces the exact measure rather than dropping the square.
                    if (Failed(area->hit(sx[k], sy[k], hit))) fault = true;
                    else if (hit == 1) in = true;
                }
            const bool close =
                exactSquares || fault ||
                near[static_cast<std::size_t>(c - c0) * static_cast<std::size_t>(h) + static_cast<std::size_t>(r - r0)];
            if (!in && close) {
                // Yields only before each exact measure, the costly step.
                feedback.yield();
                // The window closed: the caller asks the feedback again.
                if (feedback.stopRequested()) return GeoFault::None;
                double dist = 0;
                // Prepared anew for each cell because the corners change.
                PreparedFigure sq(square);
                if (GeoFault gf = dist_f1f2(dist, figure, sq); Failed(gf)) return gf;
                in = dist == 0;
            }
            // Cells come out column by column; e.g. pixelx 10, r 2, c 3 gives 12.
            if (in) cells.push_back((r - 1) * g.pixelx + (c - 1));
        }
    }
    return GeoFault::None;
}

namespace {

// The step length to each of the 8 neighbours; e.g. dx 3, dy 4 gives 5 on a diagonal. The centre
// entry is 0, and the signs of dx and dy drop out in the squares.
struct Steps {
    double len[3][3];  // [dc + 1][dr + 1]
    explicit Steps(const SpeedGrid& g) {
        for (int dc = -1; dc <= 1; ++dc)
            for (int dr = -1; dr <= 1; ++dr) {
                double a = dc * g.dx, b = dr * g.dy;
                len[dc + 1][dr + 1] = std::sqrt(a * a + b * b);
            }
    }
};

}  // namespace

void ArrivalTimes(const SpeedGrid& g, const std::vector<int>& starts, std::vector<double>& t, long long& reached,
                  const Feedback& feedback) {
    const int px = g.pixelx, py = g.pixely;
    t.assign(g.cells(), kNotReached);
    const Steps steps(g);
    using Item = std::pair<double, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> heap;
    for (int s : starts) {
        // A start listed twice is pushed once.
        if (t[static_cast<std::size_t>(s)] == 0) continue;
        t[static_cast<std::size_t>(s)] = 0;
        heap.push({0.0, s});
    }
    reached = 0;
    long long popped = 0;
    while (!heap.empty()) {
        auto [d, k] = heap.top();
        heap.pop();
        // A cell can sit in the heap several times. Only the entry that matches its current time
        // is expanded, and stale ones are skipped.
        if (d > t[static_cast<std::size_t>(k)]) continue;
        // A check every 65536 expanded cells keeps the yield cheap.
        if (++popped % 65536 == 0) {
            feedback.yield();
            // The window closed: the caller asks the feedback again.
            if (feedback.stopRequested()) return;
        }
        const double sk = g.speed[static_cast<std::size_t>(k)];
        // A start cell with no positive speed keeps time 0 but spreads nowhere.
        if (!(sk > 0)) continue;
        const int r = k / px, c = k % px;
        for (int dc = -1; dc <= 1; ++dc) {
            const int nc = c + dc;
            if (nc < 0 || nc >= px) continue;
            for (int dr = -1; dr <= 1; ++dr) {
                const int nr = r + dr;
                if (nr < 0 || nr >= py || (dc == 0 && dr == 0)) continue;
                const int n = nr * px + nc;
                const double sn = g.speed[static_cast<std::size_t>(n)];
                if (!(sn > 0)) continue;
                // Step length over the mean speed of the two cells; e.g. 5 / ((2 + 3) / 2) = 2.
                const double cand = steps.len[dc + 1][dr + 1] / ((sn + sk) / 2) + d;
                if (cand < t[static_cast<std::size_t>(n)]) {
                    t[static_cast<std::size_t>(n)] = cand;
                    heap.push({cand, n});
                }
            }
        }
    }
    // Counts every cell with a time, starts included; a stop returns before this, leaving reached
    // 0.
    for (double v : t)
        if (v < 1e300) ++reached;
}

int ArrivalTimesByPasses(const SpeedGrid& g, const std::vector<int>& starts, std::vector<double>& t) {
    const int px = g.pixelx, py = g.pixely;
    t.assign(g.cells(), kNotReached);
    for (int s : starts) t[static_cast<std::size_t>(s)] = 0;
    const Steps steps(g);
    std::vector<double> next;
    int passes = 0;
    for (;;) {
        ++passes;
        // Each pass reads only the previous pass's times in t and writes improvements to next.
        next = t;
        for (int c = 0; c < px; ++c)
            for (int r = 0; r < py; ++r) {
                const int k = r * px + c;
                const double sk = g.speed[static_cast<std::size_t>(k)];
                // Only cells already reached and with positive speed spread their time.
                if (!(t[static_cast<std::size_t>(k)] < 1e300 && sk > 0)) continue;
                for (int dc = -1; dc <= 1; ++dc)
                    for (int dr = -1; dr <= 1; ++dr) {
                        const int nc = c + dc, nr = r + dr;
                        if (nc < 0 || nc >= px || nr < 0 || nr >= py) continue;
                        const int n = nr * px + nc;
                        const double sn = g.speed[static_cast<std::size_t>(n)];
                        if (!(sn > 0)) continue;
                        const double cand =
                            steps.len[dc + 1][dr + 1] / ((sn + sk) / 2) + t[static_cast<std::size_t>(k)];
                        if (cand < next[static_cast<std::size_t>(n)]) next[static_cast<std::size_t>(n)] = cand;
                    }
            }
        long long changed = 0;
        for (std::size_t i = 0; i < t.size(); ++i)
            if (next[i] != t[i]) ++changed;
        t.swap(next);
        // The pass that changes nothing is counted; a lone start with no passable neighbour
        // returns 1.
        if (changed == 0) return passes;
    }
}

std::string TravelTimes(const VectorData& counterparts, const VectorData& receivers, RasterData& raster,
                        const TravelSettings& s, const TravelProgress& p, std::vector<double>& dist) {
    // An index of 0 means no variable of that name.
    const int v = FirstRasterVariableIndex(raster, s.speedName);
    if (v == 0) return "移動速度の変数名がファイル内にありません";
    if (std::string m = CheckRasterExtent(raster); !m.empty()) return m;
    SpeedGrid g;
    if (std::string m = MakeSpeedGrid(raster, v, g); !m.empty()) return m;

    // The cells of every counterpart, in file order.
    const int nc = counterparts.objn(), nr = receivers.objn();
    // The cells of counterpart i are cells[first[i - 1]] up to first[i]; e.g. 3 cells for figure 1
    // and none for figure 2 give {0, 3, 3}.
    std::vector<std::size_t> first(static_cast<std::size_t>(nc) + 1, 0);
    std::vector<int> cells, one;
    for (int i = 1; i <= nc; ++i) {
        p.status("相手側図形をラスタライズ");
        p.count("図形数：" + NumberText(nc) + "個のうち　" + NumberText(i) + "個");
        p.run(PercentText(Percent(i, nc)));
        if (GeoFault f = FigureCells(FigureOf(counterparts, i), g, one, p.run); Failed(f))
            return GeoFaultStop(f).message;
        // FigureCells returns no fault on a stop, so this check is what ends the run.
        if (p.run.stopRequested()) return {};
        cells.insert(cells.end(), one.begin(), one.end());
        first[static_cast<std::size_t>(i)] = cells.size();
    }
    p.run("");
    p.count("");
    p.status("");

    int mapFirst = 0;
    if (s.maps)
        for (int j = 1; j <= nr; ++j) {
            // Each map starts at "-1", and the map of receiver j is written to index mapFirst + j
            // - 1.
            int k = raster.addVariable(std::string(receivers.objname(j)) + "_dmap", "-1");
            if (j == 1) mapFirst = k;
        }
    // One row of nc times per receiver, -1 until set.
    dist.assign(static_cast<std::size_t>(nr) * static_cast<std::size_t>(nc), -1);
    std::vector<double> t;
    for (int j = 1; j <= nr; ++j) {
        p.status("拡散もと図形：" + NumberText(nr) + "個のうち　" + NumberText(j) + "個");
        // A receiver with no cells reaches nothing, so its whole row stays -1.
        if (GeoFault f = FigureCells(FigureOf(receivers, j), g, one, p.run); Failed(f)) return GeoFaultStop(f).message;
        long long reached = 0;
        ArrivalTimes(g, one, t, reached, p.run);
        if (p.run.stopRequested()) return {};
        // The share of reached cells, truncated; e.g. 250 of 1000 cells gives 25 %.
        p.count("既分布セル：" + NumberText(Int(static_cast<double>(reached) / g.pixelx / g.pixely * 100)) + " %");
        p.changed("変化セル数：" + NumberText(0));
        for (int i = 1; i <= nc; ++i) {
            // A counterpart with no cells keeps 1e300 and is stored as -1.
            double best = 1e300;
            for (std::size_t k = first[static_cast<std::size_t>(i - 1)]; k < first[static_cast<std::size_t>(i)]; ++k)
                best = std::min(best, t[static_cast<std::size_t>(cells[k])]);
            dist[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nc) + static_cast<std::size_t>(i - 1)] =
                best < 1e300 ? best : -1;
        }
        if (s.maps) {
            RasterGrid map(g.pixelx, g.pixely);
            std::span<double> cellsOut = map.cells();
            // Unreached cells are written as -1, like unreached entries of dist.
            for (std::size_t k = 0; k < t.size(); ++k) cellsOut[k] = t[k] >= 1e300 ? -1 : t[k];
            WriteRasterGrid(raster, mapFirst + j - 1, map);
        }
    }
    p.count("");
    p.status("");
    return {};
}

}  // namespace tv
