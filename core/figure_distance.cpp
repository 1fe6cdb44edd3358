// The distance between two figures: PreparedFigure and dist_f1f2.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "core/geometry.h"
#include "core/geometry_detail.h"

namespace tv {

using namespace geometry_detail;

struct PreparedFigure::Impl {
    FigureShape kind = FigureShape::Unknown;
    std::vector<double> nx, ny;  // every node of every part, in order
    std::unique_ptr<AreaFigure> area;
    // Open segments (linear) or ring edges (areal); their index is built when
    // first asked for, so a pair settled by an inside node or a crossing
    // never pays for it.
    std::vector<Seg> raw;
    mutable std::unique_ptr<SegmentIndex> index;
    double minx = INFINITY, miny = INFINITY, maxx = -INFINITY, maxy = -INFINITY;

    bool finiteExtent() const {
        return std::isfinite(minx) && std::isfinite(maxx) && std::isfinite(miny) && std::isfinite(maxy);
    }

    const SegmentIndex& segs() const {
        if (!index) index = std::make_unique<SegmentIndex>(raw);
        return *index;
    }

    explicit Impl(const FigureView& f) {
        kind = FigureShapeOf(f.type);
        if (kind == FigureShape::Unknown) return;
        std::size_t total = 0;
        for (const PartView& p : f.parts) total += std::min(p.x.size(), p.y.size());
        nx.reserve(total);
        ny.reserve(total);
        for (const PartView& p : f.parts) {
            const std::size_t n = std::min(p.x.size(), p.y.size());
            nx.insert(nx.end(), p.x.begin(), p.x.begin() + static_cast<std::ptrdiff_t>(n));
            ny.insert(ny.end(), p.y.begin(), p.y.begin() + static_cast<std::ptrdiff_t>(n));
        }
        if (kind == FigureShape::Point) {
            // The point is node 1 of part 1.
            if (!f.parts.empty() && !f.parts[0].x.empty() && !f.parts[0].y.empty()) {
                nx.assign(1, f.parts[0].x[0]);
                ny.assign(1, f.parts[0].y[0]);
            } else {
                nx.clear();
                ny.clear();
            }
            return;
        }
        raw.reserve(total + f.parts.size());
        for (const PartView& p : f.parts) {
            const std::size_t n = std::min(p.x.size(), p.y.size());
            if (kind == FigureShape::Linear) AddOpenSegments(raw, p.x.first(n), p.y.first(n));
            else AddRingSegments(raw, p.x.first(n), p.y.first(n));
        }
        for (std::size_t k = 0; k < nx.size(); ++k) {
            minx = std::min(minx, nx[k]);
            maxx = std::max(maxx, nx[k]);
            miny = std::min(miny, ny[k]);
            maxy = std::max(maxy, ny[k]);
        }
        if (kind == FigureShape::Areal) area = std::make_unique<AreaFigure>(f);
    }

    bool hasPoint() const { return !nx.empty(); }
};

PreparedFigure::PreparedFigure(const FigureView& f) : p_(std::make_unique<Impl>(f)) {}
PreparedFigure::~PreparedFigure() = default;
PreparedFigure::PreparedFigure(PreparedFigure&&) noexcept = default;
PreparedFigure& PreparedFigure::operator=(PreparedFigure&&) noexcept = default;

namespace {

// Group A and B inside tests: every node of `nodes` against the areal
// figure, in node order. A failure stops at once; an inside node sets 0.
GeoFault NodesInside(const PreparedFigure::Impl& nodes, const AreaFigure& area, double& dist) {
    for (std::size_t k = 0; k < nodes.nx.size(); ++k) {
        int h = 0;
        if (GeoFault f = area.hit(nodes.nx[k], nodes.ny[k], h); Failed(f)) return f;
        if (h == 1) dist = 0;
    }
    return GeoFault::None;
}

// Groups A and B: every node of each figure to the other's parts or rings.
void NearestNodes(double& dist, const PreparedFigure::Impl& f1, const PreparedFigure::Impl& f2) {
    for (std::size_t k = 0; k < f1.nx.size() && dist > 0; ++k) f2.segs().nearest(f1.nx[k], f1.ny[k], dist);
    for (std::size_t k = 0; k < f2.nx.size() && dist > 0; ++k) f1.segs().nearest(f2.nx[k], f2.ny[k], dist);
}

// dist_f1f2 of two figures (neither a point) whose inside tests cannot fail.
GeoFault SettledPair(double& dist, const PreparedFigure::Impl& f1, const PreparedFigure::Impl& f2) {
    const bool meet = f1.minx <= f2.maxx && f2.minx <= f1.maxx && f1.miny <= f2.maxy && f2.miny <= f1.maxy;
    if (meet) {
        // Nodes of each figure in the other, taken in turn, so that a figure
        // inside the other is found at its first node.
        const std::size_t n = std::max(f1.nx.size(), f2.nx.size());
        for (std::size_t k = 0; k < n; ++k) {
            int h = 0;
            if (f2.kind == FigureShape::Areal && k < f1.nx.size()) {
                if (GeoFault f = f2.area->hit(f1.nx[k], f1.ny[k], h); Failed(f)) return f;
                if (h == 1) {
                    dist = 0;
                    return GeoFault::None;
                }
            }
            if (f1.kind == FigureShape::Areal && k < f2.nx.size()) {
                if (GeoFault f = f1.area->hit(f2.nx[k], f2.ny[k], h); Failed(f)) return f;
                if (h == 1) {
                    dist = 0;
                    return GeoFault::None;
                }
            }
        }
        for (const Seg& s : f2.raw) {
            if (f1.segs().crossesAny(s)) {
                dist = 0;
                return GeoFault::None;
            }
        }
    }
    NearestNodes(dist, f1, f2);
    return GeoFault::None;
}

}  // namespace

GeoFault dist_f1f2(double& dist, const PreparedFigure& pf1, const PreparedFigure& pf2) {
    dist = kNoDistance;
    const PreparedFigure::Impl& f1 = pf1.impl();
    const PreparedFigure::Impl& f2 = pf2.impl();
    if (f2.kind == FigureShape::Unknown || f1.kind == FigureShape::Unknown) return GeoFault::UnknownType;

    // A point against anything: one measure, no groups.
    if (f1.kind == FigureShape::Point || f2.kind == FigureShape::Point) {
        const PreparedFigure::Impl& p = f1.kind == FigureShape::Point ? f1 : f2;
        const PreparedFigure::Impl& o = f1.kind == FigureShape::Point ? f2 : f1;
        if (!p.hasPoint()) return GeoFault::None;
        const double x = p.nx[0], y = p.ny[0];
        switch (o.kind) {
            case FigureShape::Point:
                if (o.hasPoint()) VertexDistance(x, y, o.nx[0], o.ny[0], dist);
                return GeoFault::None;
            case FigureShape::Linear: o.segs().nearest(x, y, dist); return GeoFault::None;
            case FigureShape::Areal: {
                double d = kNoDistance;
                if (GeoFault f = o.area->distance(x, y, d); Failed(f)) {
                    dist = kNoDistance;
                    return f;
                }
                if (d < dist) dist = d;
                return GeoFault::None;
            }
            case FigureShape::Unknown: break;
        }
        return GeoFault::None;
    }

    // When no inside test can fail, their order does not matter: a node
    // inside or a crossing settles the pair at 0 before any nearest
    // measuring, and figures whose extents do not meet can neither hold a
    // node of the other nor cross it.
    if (f1.finiteExtent() && f2.finiteExtent() && (f1.kind != FigureShape::Areal || f1.area->settled()) &&
        (f2.kind != FigureShape::Areal || f2.area->settled()))
        return SettledPair(dist, f1, f2);

    // Inside tests first, in the order the groups ask them: nodes of figure
    // 1 in figure 2, then nodes of figure 2 in figure 1. Only they can fail.
    double inside = kNoDistance;
    if (f2.kind == FigureShape::Areal) {
        if (GeoFault f = NodesInside(f1, *f2.area, inside); Failed(f)) return f;
    }
    if (f1.kind == FigureShape::Areal) {
        if (GeoFault f = NodesInside(f2, *f1.area, inside); Failed(f)) return f;
    }
    if (inside == 0) {
        dist = 0;
        return GeoFault::None;
    }
    // Groups A and B: every node of each figure to the other's parts or rings.
    NearestNodes(dist, f1, f2);
    // Group C: any segment of figure 2 crossing or touching one of figure 1.
    if (dist > 0) {
        for (const Seg& s : f2.raw) {
            if (f1.segs().crossesAny(s)) {
                dist = 0;
                break;
            }
        }
    }
    return GeoFault::None;
}

GeoFault dist_f1f2(double& dist, const FigureView& f1, const FigureView& f2) {
    return dist_f1f2(dist, PreparedFigure(f1), PreparedFigure(f2));
}

GeoFault dist_f1f2(double& dist, int j1, int j2, const VectorData& d1, const VectorData& d2) {
    return dist_f1f2(dist, FigureOf(d1, j1), FigureOf(d2, j2));
}

}  // namespace tv
