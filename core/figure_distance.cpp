// The distance between two figures: PreparedFigure and dist_f1f2.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <span>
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

namespace {

// A figure read in place from its view, for a call between unprepared
// figures: its extent and, when areal, whether it is one plain ring (one part
// with nodes, role "out", no two neighbouring nodes of one x). Such a ring
// settles every inside test by one scan, without building anything.
struct ViewFigure {
    const FigureView& view;
    FigureShape kind;
    double minx = INFINITY, miny = INFINITY, maxx = -INFINITY, maxy = -INFINITY;
    std::span<const double> rx, ry;  // the plain ring
    bool plain = false;              // linear, or areal of one plain ring
    std::size_t nodes = 0;

    explicit ViewFigure(const FigureView& f) : view(f), kind(FigureShapeOf(f.type)) {
        int withNodes = 0;
        for (const PartView& p : f.parts) {
            const std::size_t n = std::min(p.x.size(), p.y.size());
            nodes += n;
            for (std::size_t k = 0; k < n; ++k) {
                minx = std::min(minx, p.x[k]);
                maxx = std::max(maxx, p.x[k]);
                miny = std::min(miny, p.y[k]);
                maxy = std::max(maxy, p.y[k]);
            }
            if (n == 0) continue;
            ++withNodes;
            rx = p.x.first(n);
            ry = p.y.first(n);
            if (kind == FigureShape::Areal && p.role != "out") return;
        }
        if (kind == FigureShape::Linear) {
            plain = true;
            return;
        }
        if (kind != FigureShape::Areal || withNodes != 1) return;
        for (std::size_t k = 0; k < rx.size(); ++k)
            if (rx[k] == rx[k + 1 == rx.size() ? 0 : k + 1]) return;
        plain = true;
    }

    bool finiteExtent() const {
        return std::isfinite(minx) && std::isfinite(maxx) && std::isfinite(miny) && std::isfinite(maxy);
    }

    // Node k, counted over every part in order.
    void node(std::size_t k, double& x, double& y) const {
        for (const PartView& p : view.parts) {
            const std::size_t n = std::min(p.x.size(), p.y.size());
            if (k < n) {
                x = p.x[k];
                y = p.y[k];
                return;
            }
            k -= n;
        }
    }

    bool holds(double x, double y) const { return RingHitNoVertical(rx, ry, minx, maxx, x, y) == 1; }

    template <class F>
    void eachNode(F&& f) const {
        for (const PartView& p : view.parts) {
            const std::size_t n = std::min(p.x.size(), p.y.size());
            for (std::size_t k = 0; k < n; ++k) f(p.x[k], p.y[k]);
        }
    }

    // Every segment, as the prepared figure lists them, without a copy.
    template <class F>
    void eachSegment(F&& f) const {
        for (const PartView& p : view.parts) {
            const std::size_t n = std::min(p.x.size(), p.y.size());
            if (n == 0) continue;
            if (kind == FigureShape::Linear && n == 1) f(Seg{p.x[0], p.y[0], p.x[0], p.y[0]});
            for (std::size_t k = 0; k + 1 < n; ++k) f(Seg{p.x[k], p.y[k], p.x[k + 1], p.y[k + 1]});
            if (kind == FigureShape::Areal) f(Seg{p.x[n - 1], p.y[n - 1], p.x[0], p.y[0]});
        }
    }
};

struct Box {
    double minx = INFINITY, miny = INFINITY, maxx = -INFINITY, maxy = -INFINITY;
    void add(double x, double y) {
        minx = std::min(minx, x);
        maxx = std::max(maxx, x);
        miny = std::min(miny, y);
        maxy = std::max(maxy, y);
    }
    // Squared distances to a point and to another box.
    double to2(double x, double y) const {
        const double dx = std::max({minx - x, 0.0, x - maxx});
        const double dy = std::max({miny - y, 0.0, y - maxy});
        return dx * dx + dy * dy;
    }
    double to2(const Box& b) const {
        const double dx = std::max({minx - b.maxx, 0.0, b.minx - maxx});
        const double dy = std::max({miny - b.maxy, 0.0, b.miny - maxy});
        return dx * dx + dy * dy;
    }
};

// The smallest measure from a node of `from` to a segment of `to` (group A
// or B alone), when only the nodes near `to` and the segments near them can
// reach `bound`: the rest are passed over by their boxes. `slack` covers the
// rounding of every measure.
void NearNodes(double& dist, const ViewFigure& from, const Box& toBox, const ViewFigure& to, double bound,
               double slack) {
    const double reach = (bound + slack) * (bound + slack);
    std::vector<double> px, py;
    Box near;
    from.eachNode([&](double x, double y) {
        // NaN nodes measure nothing, as in the full scan.
        if (!(toBox.to2(x, y) <= reach)) return;
        px.push_back(x);
        py.push_back(y);
        near.add(x, y);
    });
    if (px.empty()) return;
    std::vector<Seg> segs;
    to.eachSegment([&](const Seg& s) {
        Box b;
        b.add(s.x1, s.y1);
        b.add(s.x2, s.y2);
        if (!(b.to2(near) > reach)) segs.push_back(s);
    });
    if (segs.empty()) return;
    if (px.size() * segs.size() <= 4096) {
        for (std::size_t k = 0; k < px.size(); ++k)
            for (const Seg& s : segs) SegmentDistance(px[k], py[k], s, dist);
        return;
    }
    const SegmentIndex index(std::move(segs));
    for (std::size_t k = 0; k < px.size(); ++k) index.nearest(px[k], py[k], dist);
}

// The measure from the node of `from` nearest to `toBox` to the node of `to`
// nearest to it: a vertex measure of groups A and B, so a bound on their
// smallest.
void NodeNearBox(double& dist, const ViewFigure& from, const Box& toBox, const ViewFigure& to) {
    double best = INFINITY, bx = 0, by = 0;
    from.eachNode([&](double x, double y) {
        const double d = toBox.to2(x, y);
        if (d < best) {
            best = d;
            bx = x;
            by = y;
        }
    });
    if (best == INFINITY) return;
    best = INFINITY;
    double nx = 0, ny = 0;
    to.eachNode([&](double x, double y) {
        const double d = (x - bx) * (x - bx) + (y - by) * (y - by);
        if (d < best) {
            best = d;
            nx = x;
            ny = y;
        }
    });
    if (best < INFINITY) VertexDistance(bx, by, nx, ny, dist);
}

// dist_f1f2 between unprepared figures where that can be settled from the
// views: a node of one inside the other among the first few tested, or
// extents apart. Returns false, leaving dist alone, when the pair needs the
// prepared figures.
bool ViewPair(double& dist, const FigureView& v1, const FigureView& v2) {
    const ViewFigure f1(v1), f2(v2);
    if (!f1.plain || !f2.plain || !f1.finiteExtent() || !f2.finiteExtent()) return false;
    const bool meet = f1.minx <= f2.maxx && f2.minx <= f1.maxx && f1.miny <= f2.maxy && f2.miny <= f1.maxy;
    if (meet) {
        // The first nodes of the inside tests, in the prepared order; a
        // figure inside the other or crossing it deeply is found here.
        constexpr std::size_t kFirstNodes = 8;
        const std::size_t n = std::min(std::max(f1.nodes, f2.nodes), kFirstNodes);
        for (std::size_t k = 0; k < n; ++k) {
            double x = 0, y = 0;
            if (f2.kind == FigureShape::Areal && k < f1.nodes) {
                f1.node(k, x, y);
                if (f2.holds(x, y)) {
                    dist = 0;
                    return true;
                }
            }
            if (f1.kind == FigureShape::Areal && k < f2.nodes) {
                f2.node(k, x, y);
                if (f1.holds(x, y)) {
                    dist = 0;
                    return true;
                }
            }
        }
        return false;
    }
    // Apart: no inside test or crossing can succeed, and the answer is the
    // smallest of groups A and B. A node farther from the other figure's
    // extent than a measure already found, or a segment farther from the
    // near nodes, cannot give it.
    const Box b1{f1.minx, f1.miny, f1.maxx, f1.maxy}, b2{f2.minx, f2.miny, f2.maxx, f2.maxy};
    double bound = kNoDistance;
    NodeNearBox(bound, f1, b2, f2);
    NodeNearBox(bound, f2, b1, f1);
    const double scale = std::max({std::fabs(f1.minx), std::fabs(f1.maxx), std::fabs(f1.miny), std::fabs(f1.maxy),
                                   std::fabs(f2.minx), std::fabs(f2.maxx), std::fabs(f2.miny), std::fabs(f2.maxy)});
    const double slack = 1e-9 * (1 + scale + bound);
    dist = bound;
    NearNodes(dist, f1, b2, f2, bound, slack);
    NearNodes(dist, f2, b1, f1, bound, slack);
    return true;
}

}  // namespace

GeoFault dist_f1f2(double& dist, const FigureView& f1, const FigureView& f2) {
    if (ViewPair(dist, f1, f2)) return GeoFault::None;
    return dist_f1f2(dist, PreparedFigure(f1), PreparedFigure(f2));
}

GeoFault dist_f1f2(double& dist, int j1, int j2, const VectorData& d1, const VectorData& d2) {
    return dist_f1f2(dist, FigureOf(d1, j1), FigureOf(d2, j2));
}

}  // namespace tv
