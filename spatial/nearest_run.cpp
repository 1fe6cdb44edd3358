/*
 * For every receiving vector figure, the nearest attribute items are found, either figures or
 * raster cells, with every tie kept. The picked variables are then summarised over those items as
 * new variables on a copy of the receiving data. FindNearestSets fills NearestSets as flat arrays:
 * the items of figure j lie between start[j-1] and start[j]. NearestAttributes plans the new
 * columns from the variables, calls FindNearestSets, and checks the estimated output size against
 * the memory limit. It then writes one row per receiving figure.
 */
#include "spatial/nearest_run.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/numform.h"
#include "spatial/aggregate_figures.h"
#include "spatial/box_index.h"
#include "spatial/source_items.h"
#include "spatial/statistics.h"

namespace tv {

namespace {

// Bytes counted per output cell in the size estimate below.
constexpr double kCellBytes = 16;

// Distance from a cell centre to a receiving figure, as the raster branch
// measures it.
GeoFault CentreDistance(const VectorData& d, int j, const AreaFigure* area, double x, double y, double& dist) {
    dist = kNoDistance;
    const std::string_view type = d.objtype(j);
    if (type == "point") {
        // A point with no nodes leaves dist at kNoDistance.
        if (d.noden(j) >= 1 && d.Polygonnode(j, 1) >= 1) dist_point_line(dist, x, y, 1, d.partX(j, 1), d.partY(j, 1));
        return GeoFault::None;
    }
    if (type == "line" || type == "tree") {
        for (int i = 1; i <= d.noden(j); ++i) {
            double dd = kNoDistance;
            std::span<const double> px = d.partX(j, i), py = d.partY(j, i);
            dist_point_line(dd, x, y, static_cast<int>(px.size()), px, py);
            if (dd < dist) dist = dd;
        }
        return GeoFault::None;
    }
    if (area) {
        int hit = 0;
        if (GeoFault f = area->hit(x, y, hit); Failed(f)) return f;
        if (hit == 1) {
            dist = 0;
            return GeoFault::None;
        }
        for (int i = 1; i <= d.noden(j); ++i) {
            std::span<const double> px = d.partX(j, i), py = d.partY(j, i);
            std::vector<double> rx(px.begin(), px.end()), ry(py.begin(), py.end());
            // Repeating the first vertex closes the ring, so the edge back to the start is
            // measured: 4 corners become 5 points and 4 edges.
            if (!rx.empty()) {
                rx.push_back(rx.front());
                ry.push_back(ry.front());
            }
            double dd = kNoDistance;
            dist_point_line(dd, x, y, static_cast<int>(rx.size()), rx, ry);
            if (dd < dist) dist = dd;
        }
        return GeoFault::None;
    }
    return GeoFault::UnknownType;
}

// Measures every cell centre in the figure's box widened by two cells on each side, clamped to the
// raster. It keeps every cell tied at the smallest distance. Cells outside that window are never
// considered.
GeoFault RasterNearest(const RasterData& r, const VectorData& d, int j, std::vector<int>& set) {
    const Box b = FigureBox(d, j);
    // Gives the 1-based cell of coordinate v, shifted and clamped to 1..pixels; NaN falls to 1.
    // With 0..100 in 10 pixels, v = 35 gives floor(3.5)+1 = 4, and shift -2 gives 2.
    auto index = [](double v, double from, double to, int pixels, int shift) {
        const double c = std::floor((v - from) / (to - from) * pixels) + 1 + shift;
        if (!(c >= 1)) return 1;
        if (c > pixels) return pixels;
        return static_cast<int>(c);
    };
    const int c0 = index(b.xmin, r.xfrom, r.xto, r.pixelx(), -2), c1 = index(b.xmax, r.xfrom, r.xto, r.pixelx(), 2);
    const int r0 = index(b.ymin, r.yfrom, r.yto, r.pixely(), -2), r1 = index(b.ymax, r.yfrom, r.yto, r.pixely(), 2);
    std::unique_ptr<AreaFigure> area;
    if (d.objtype(j) == "polygon" || d.objtype(j) == "area") area = std::make_unique<AreaFigure>(FigureOf(d, j));
    double best = kNoDistance;
    for (int c = c0; c <= c1; ++c) {
        const double x = r.centreX(c);
        for (int row = r0; row <= r1; ++row) {
            double dist = kNoDistance;
            if (GeoFault f = CentreDistance(d, j, area.get(), x, r.centreY(row), dist); Failed(f)) return f;
            // A strictly smaller distance resets the set, and an equal one joins it. If every
            // distance stays kNoDistance, every cell scanned is kept.
            if (dist < best) {
                best = dist;
                set.clear();
            }
            // Rows are counted from yfrom but items are numbered from the top row. With 10×5
            // pixels, column 3 is item 2 in row 5 and item 42 in row 1.
            if (dist == best) set.push_back((r.pixely() - row) * r.pixelx() + c - 1);
        }
    }
    return GeoFault::None;
}

}  // namespace

GeoFault FindNearestSets(const SpatialSet& attributes, const VectorData& receiving, NearestSets& out,
                         const Feedback& progress) {
    // start begins with 0 and gains one entry per receiving figure, so its size is objn+1 when the
    // run completes.
    out.start.assign(1, 0);
    out.items.clear();
    const int objn = receiving.objn();
    std::vector<int> set;
    int lastPct = -1;
    // False once the feedback asks to stop (the window closed).
    auto tick = [&](int j) {
        const int pct = Percent(j, objn);
        if (pct != lastPct) progress(NumberText(pct) + "%");
        lastPct = pct;
        return !progress.stopRequested();
    };
    if (attributes.raster) {
        for (int j = 1; j <= objn; ++j) {
            set.clear();
            if (GeoFault f = RasterNearest(*attributes.raster, receiving, j, set); Failed(f)) return f;
            out.items.insert(out.items.end(), set.begin(), set.end());
            out.start.push_back(out.items.size());
            // A stop leaves out partly filled and returns None; the caller checks stopRequested
            // itself.
            if (!tick(j)) return GeoFault::None;
        }
        return GeoFault::None;
    }
    const VectorData& a = *attributes.vector;
    // boxes[i] belongs to attribute figure i+1, and the grid and caches below use the same 0-based
    // index.
    std::vector<Box> boxes(static_cast<std::size_t>(a.objn()));
    for (int i = 1; i <= a.objn(); ++i) boxes[static_cast<std::size_t>(i - 1)] = FigureBox(a, i);
    const BoxGrid grid(boxes);
    std::vector<std::unique_ptr<PreparedFigure>> prepared(boxes.size());
    std::unique_ptr<PreparedFigure> target;
    int targetOf = 0;
    // When PointPairDistance returns true it has set dist itself. Otherwise prepared attribute
    // figures are cached for the whole run, and the receiving figure is rebuilt only when j
    // changes; targetOf 0 means none yet.
    auto measure = [&](int i, int j, double& dist) {
        if (PointPairDistance(a, i + 1, receiving, j, dist)) return GeoFault::None;
        std::unique_ptr<PreparedFigure>& p = prepared[static_cast<std::size_t>(i)];
        if (!p) p = std::make_unique<PreparedFigure>(FigureOf(a, i + 1));
        if (targetOf != j) {
            target = std::make_unique<PreparedFigure>(FigureOf(receiving, j));
            targetOf = j;
        }
        return dist_f1f2(dist, *p, *target);
    };
    // Distances measured for the current receiving figure.
    std::vector<double> dist(boxes.size(), 0);
    // stamp[i] == j marks figure i as already measured for receiving figure j. Repeated queries
    // therefore skip it without clearing the array between figures, since j starts at 1.
    std::vector<int> stamp(boxes.size(), 0);
    std::vector<int> candidates, measured;
    const Box& all = grid.extent();
    for (int j = 1; j <= objn; ++j) {
        measured.clear();
        double best = kNoDistance;
        auto take = [&](int i) -> GeoFault {
            if (stamp[static_cast<std::size_t>(i)] == j) return GeoFault::None;
            stamp[static_cast<std::size_t>(i)] = j;
            double d = kNoDistance;
            if (GeoFault f = measure(i, j, d); Failed(f)) return f;
            dist[static_cast<std::size_t>(i)] = d;
            measured.push_back(i);
            if (d < best) best = d;
            return GeoFault::None;
        };
        const Box rb = FigureBox(receiving, j);
        if (grid.noneIndexed() || rb.empty()) {
            // Nothing to search by place: every figure is measured.
            for (int i = 0; i < a.objn(); ++i)
                if (GeoFault f = take(i); Failed(f)) return f;
        } else {
            // Growing searches around the figure's box: once the nearest
            // figure found lies within the search distance, every figure at
            // that distance has been met, since a figure beyond the searched
            // box is farther than the search distance.
            const double reach =
                std::max({all.xmax - rb.xmin, rb.xmax - all.xmin, all.ymax - rb.ymin, rb.ymax - all.ymin, 0.0});
            // The search starts at one grid cell and doubles: a cell side of 5 searches 5, 10, 20
            // and so on.
            double r = grid.cellSide();
            if (!(r > 0)) r = 1;
            for (;;) {
                grid.query(rb.widened(r), candidates);
                for (int i : candidates)
                    if (GeoFault f = take(i); Failed(f)) return f;
                if ((!measured.empty() && best + BoxSlack(rb, r) <= r) || r > reach) break;
                r *= 2;
            }
            // Figures without nodes stand at 1e300: they are nearest only
            // when nothing else is.
            if (best >= kNoDistance) {
                for (int i = 0; i < a.objn(); ++i)
                    if (GeoFault f = take(i); Failed(f)) return f;
            }
        }
        // Every measured figure at exactly the best distance is kept, sorted so the set's order
        // does not depend on query order.
        set.clear();
        for (int i : measured)
            if (dist[static_cast<std::size_t>(i)] == best) set.push_back(i);
        std::sort(set.begin(), set.end());
        out.items.insert(out.items.end(), set.begin(), set.end());
        out.start.push_back(out.items.size());
        if (!tick(j)) return GeoFault::None;
    }
    return GeoFault::None;
}

// An absent attribute set, no receiving figures or no source items give ok false with no message.
NearestResult NearestAttributes(const SpatialSet& attributes, const VectorData& receiving, const NearestSettings& s,
                                const Feedback& progress) {
    NearestResult r;
    if (!attributes.present() || receiving.objn() == 0) return r;
    const SourceItems items(attributes);
    if (items.count() == 0) return r;
    const std::string& miss = s.missvalue;

    struct Planned {
        PreparedVariable var;
        // kind holds a PixelStat value, or -1 for the text mode and -2 for text frequencies.
        int kind = 0;  // PixelStat, or -1 text mode, -2 text frequencies
        int first = 0, columns = 0;
        std::vector<int> freqColumn;
        std::vector<char> seen;
    };
    std::vector<Planned> plan;
    for (const std::string& name : s.variables) {
        Planned p;
        if (IsTextVariable(name)) p.kind = s.textFrequencies ? static_cast<int>(PixelStat::Frequencies) : -1;
        else p.kind = static_cast<int>(s.numeric);
        // Text variables and kinds from Frequencies onward in PixelStat's order are prepared as
        // categories; the rest as numbers.
        const bool categories = p.kind < 0 || p.kind >= static_cast<int>(PixelStat::Frequencies);
        std::string m = PrepareVariable(items, name, categories, true, miss, p.var);
        if (!m.empty()) {
            r.message = m;
            return r;
        }
        plan.push_back(std::move(p));
    }

    NearestSets sets;
    if (GeoFault f = FindNearestSets(attributes, receiving, sets, progress); Failed(f)) {
        r.message = GeoFaultStop(f).message;
        return r;
    }
    // The window closed: nothing to write, nothing to tell.
    if (progress.stopRequested()) return r;
    const int objn = receiving.objn();
    auto setOf = [&](int j) {
        return std::span<const int>(
            sets.items.data() + sets.start[static_cast<std::size_t>(j - 1)],
            sets.start[static_cast<std::size_t>(j)] - sets.start[static_cast<std::size_t>(j - 1)]);
    };

    // Frequency columns that no nearest set counts go.
    for (Planned& p : plan) {
        if (p.kind != static_cast<int>(PixelStat::Frequencies)) continue;
        p.seen.assign(static_cast<std::size_t>(p.var.list.size()), 0);
        for (int i : sets.items) {
            const int c = p.var.category[static_cast<std::size_t>(i)];
            if (c >= 0) p.seen[static_cast<std::size_t>(c)] = 1;
        }
    }

    std::vector<std::string> names;
    for (Planned& p : plan) {
        p.first = static_cast<int>(names.size());
        const std::string& v = p.var.name;
        switch (p.kind) {
            case -1: names.push_back(v + "_nearest_mode$"); break;
            case static_cast<int>(PixelStat::Mean): names.push_back(v + "_nearest_avr"); break;
            case static_cast<int>(PixelStat::Max): names.push_back(v + "_nearest_max"); break;
            case static_cast<int>(PixelStat::Min): names.push_back(v + "_nearest_min"); break;
            case static_cast<int>(PixelStat::Sd): names.push_back(v + "_nearest_std"); break;
            case static_cast<int>(PixelStat::Count): names.push_back(v + "_nearest_n"); break;
            case static_cast<int>(PixelStat::Mode): names.push_back(v + "_nearest_mode"); break;
            case static_cast<int>(PixelStat::Median): names.push_back(v + "_nearest_med"); break;
            case static_cast<int>(PixelStat::Quartiles):
                for (const char* k : {"1", "2", "3"}) names.push_back(v + "_nearest_" + k + "qtr");
                break;
            case static_cast<int>(PixelStat::Frequencies): {
                p.freqColumn.assign(static_cast<std::size_t>(p.var.list.size()), -1);
                for (int c = 0; c < p.var.list.size(); ++c) {
                    if (!p.seen[static_cast<std::size_t>(c)]) continue;
                    std::string_view t = p.var.list.text(c);
                    // For a non-text variable a leading space is dropped from the category text,
                    // so " 3" makes the column v_nearest_3.
                    if (!p.var.text && !t.empty() && t.front() == ' ') t.remove_prefix(1);
                    p.freqColumn[static_cast<std::size_t>(c)] = static_cast<int>(names.size());
                    names.push_back(v + "_nearest_" + std::string(t));
                }
                break;
            }
        }
        // One column per variable, except quartiles with 3 and frequencies with one per category
        // seen.
        p.columns = static_cast<int>(names.size()) - p.first;
    }

    const int valn = receiving.valn();
    const double columns = static_cast<double>(valn) + static_cast<double>(names.size());
    // The estimate counts every cell of the output table: 1000 figures with 20 columns is
    // 1000×20×16 = 320000 bytes.
    if (!OutputFits(static_cast<double>(objn) * columns * kCellBytes, s.memoryLimit)) {
        r.message = TooLargeMessage(objn, columns);
        return r;
    }
    VectorData& out = r.output;
    VectorSize size;
    size.valn = valn + static_cast<int>(names.size());
    size.objn = objn;
    size.maxline = receiving.maxline();
    out.dimension(size);
    std::vector<std::string> header;
    for (int i = 1; i <= valn; ++i) header.push_back(receiving.valname(i));
    header.insert(header.end(), names.begin(), names.end());
    // Names listed past valn in the receiving header follow the new names.
    for (std::size_t i = static_cast<std::size_t>(valn); i < receiving.valnames().size(); ++i)
        header.push_back(receiving.valnames()[i]);
    out.setHeader(std::move(header), size.valn);
    out.filetype = receiving.filetype;
    out.comment = receiving.comment;

    std::vector<double> values;
    std::vector<Tally> tallies;
    for (const Planned& p : plan) tallies.emplace_back(p.var.categories ? p.var.list.size() : 0);
    for (int j = 1; j <= objn; ++j) {
        const int row = out.addFigureFrom(receiving, j, true);
        // Every new cell starts as the missing value; frequency cells are overwritten with " 0"
        // below.
        for (int k = valn + 1; k <= size.valn; ++k) out.setVal(row, k, miss);
        const std::span<const int> set = setOf(j);
        for (std::size_t v = 0; v < plan.size(); ++v) {
            Planned& p = plan[v];
            const int col = valn + p.first + 1;
            // Numeric variables summarise only the items that have a value.
            if (!p.var.categories) {
                values.clear();
                for (int i : set)
                    if (p.var.present[static_cast<std::size_t>(i)])
                        values.push_back(p.var.number[static_cast<std::size_t>(i)]);
                out.setVal(row, col, SummaryText(values, p.kind, miss));
                continue;
            }
            Tally& tally = tallies[v];
            tally.clear();
            for (int i : set) {
                const int c = p.var.category[static_cast<std::size_t>(i)];
                if (c >= 0) tally.add(c);
            }
            // The index of the missing category is passed so order statistics leave it out.
            const int skip = p.var.list.missing();
            if (p.kind == -1 || p.kind == static_cast<int>(PixelStat::Mode)) {
                out.setVal(row, col, TextMode(p.var.list, tally, miss));
            } else if (p.kind == static_cast<int>(PixelStat::Frequencies)) {
                for (int c = 0; c < p.columns; ++c) out.setVal(row, col + c, " 0");
                // Counts go only to categories that have a column; fc is -1 for those met in no
                // set.
                for (int c : tally.met()) {
                    const int fc = p.freqColumn[static_cast<std::size_t>(c)];
                    if (fc >= 0) out.setVal(row, valn + fc + 1, NumberText(tally.count(c)));
                }
            } else {
                const OrderStats o = OrderStatistics(p.var.list, tally, skip, miss);
                if (p.kind == static_cast<int>(PixelStat::Median)) {
                    out.setVal(row, col, o.median);
                } else {
                    out.setVal(row, col, o.q1);
                    out.setVal(row, col + 1, o.median);
                    out.setVal(row, col + 2, o.q3);
                }
            }
        }
    }
    r.ok = true;
    return r;
}

}  // namespace tv
