// Areal figures: AreaFigure (the nesting of the rings, point tests, the
// distance to the rings), areahit and dist_point_polygon.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "core/geometry.h"
#include "core/geometry_detail.h"

namespace tv {

using namespace geometry_detail;

namespace {

enum class RoleKind { Out, In, Other };

RoleKind RoleOf(std::string_view role) {
    if (role == "out") return RoleKind::Out;
    if (role == "in") return RoleKind::In;
    return RoleKind::Other;
}

// The depth bound from which the outermost ring is searched (2 to the 30th).
constexpr int kDepthBound = 1073741824;

}  // namespace

struct AreaFigure::Impl {
    struct Ring {
        PreparedRing ring;
        RoleKind role;
        bool empty;
        double firstX, firstY;
        std::size_t segBegin, segEnd;  // its edges in segs: edge k starts at node k
    };
    std::vector<Ring> rings;
    bool anyNodes = false;
    std::vector<Seg> segs;  // ring edges for distances, in part order

    // Nesting analysis, done on the first test.
    mutable bool nested = false;
    mutable int faultRing = -1;  // ring whose test failed during the nesting
    mutable int outermost = -1;
    // Segment index, built on the first distance of a large figure.
    mutable std::unique_ptr<SegmentIndex> index;

    explicit Impl(const FigureView& f) {
        rings.reserve(f.parts.size());
        std::size_t total = 0;
        for (const PartView& p : f.parts) total += std::min(p.x.size(), p.y.size());
        segs.reserve(total);
        for (const PartView& p : f.parts) {
            const std::size_t n = std::min(p.x.size(), p.y.size());
            Ring r{PreparedRing(p.x, p.y), RoleOf(p.role), n == 0, n ? p.x[0] : 0.0, n ? p.y[0] : 0.0, segs.size(), 0};
            AddRingSegments(segs, p.x.first(n), p.y.first(n));
            r.segEnd = segs.size();
            anyNodes = anyNodes || n > 0;
            rings.push_back(std::move(r));
        }
    }

    // Whether (x, y) lies on the outline of a ring other than p.
    bool onOtherRing(int p, double x, double y) const {
        for (std::size_t q = 0; q < rings.size(); ++q)
            if (static_cast<int>(q) != p && !rings[q].empty && rings[q].ring.onOutline(x, y)) return true;
        return false;
    }

    // Where ring p's nesting is decided: its first node, unless that lies on
    // another ring's outline (where every ring counts it as inside, so that
    // a hole starting on its outer ring would tie with it); then its first
    // node that lies on no other ring. A ring with no such node keeps its
    // first node.
    void nestingPoint(int p, double& x, double& y) const {
        const Ring& rp = rings[static_cast<std::size_t>(p)];
        x = rp.firstX;
        y = rp.firstY;
        if (!onOtherRing(p, x, y)) return;
        for (std::size_t k = rp.segBegin + 1; k < rp.segEnd; ++k) {
            if (onOtherRing(p, segs[k].x1, segs[k].y1)) continue;
            x = segs[k].x1;
            y = segs[k].y1;
            return;
        }
    }

    void nest() const {
        nested = true;
        const int n = static_cast<int>(rings.size());
        int best = kDepthBound;
        for (int p = 0; p < n; ++p) {
            const Ring& rp = rings[static_cast<std::size_t>(p)];
            // A part without nodes contains nothing and never stands outermost.
            if (rp.empty) continue;
            double px = 0, py = 0;
            nestingPoint(p, px, py);
            int depth = 0;
            for (int q = 0; q < n; ++q) {
                if (q == p || rings[static_cast<std::size_t>(q)].empty) continue;
                int h = 0;
                if (Failed(rings[static_cast<std::size_t>(q)].ring.test(px, py, h))) {
                    faultRing = q;
                    return;
                }
                depth += h;
            }
            if (depth < best) {
                best = depth;
                outermost = p;
            }
        }
    }

    // No point test can fail, and the outermost ring is "out", so only points
    // within the rings' extent can lie inside.
    bool settled() const {
        if (!anyNodes) return false;
        if (!nested) nest();
        if (faultRing >= 0 || outermost < 0) return false;
        for (const Ring& r : rings) {
            if (r.empty) continue;
            if (r.role == RoleKind::Other || r.ring.fragile()) return false;
        }
        return rings[static_cast<std::size_t>(outermost)].role == RoleKind::Out;
    }

    GeoFault hit(double x, double y, int& hitall) const {
        hitall = 0;
        if (!anyNodes) return GeoFault::NoParts;
        if (!nested) nest();
        if (faultRing >= 0) {
            const PreparedRing& r = rings[static_cast<std::size_t>(faultRing)].ring;
            RecordVerticalRun(r.count(), r.mergedX().data(), r.mergedY().data());
            return GeoFault::VerticalRun;
        }
        int sum = 0;
        bool strangeRole = false;
        for (const Ring& r : rings) {
            if (r.empty) continue;
            int h = 0;
            if (Failed(r.ring.test(x, y, h))) {
                RecordVerticalRun(r.ring.count(), r.ring.mergedX().data(), r.ring.mergedY().data());
                return GeoFault::VerticalRun;
            }
            if (h == 1) {
                if (r.role == RoleKind::Out) ++sum;
                else if (r.role == RoleKind::In) --sum;
                else strangeRole = true;
            }
        }
        const RoleKind base = rings[static_cast<std::size_t>(outermost)].role;
        if (base == RoleKind::Other || strangeRole) return GeoFault::UnknownRole;
        // A figure whose outermost ring is a hole stands for everything
        // outside that hole.
        hitall = (base == RoleKind::In ? 1 : 0) + sum;
        return GeoFault::None;
    }

    void ringDistance(double x, double y, double& best) const {
        constexpr std::size_t kIndexFrom = 64;
        if (segs.size() < kIndexFrom) {
            for (const Seg& s : segs) SegmentDistance(x, y, s, best);
            return;
        }
        if (!index) index = std::make_unique<SegmentIndex>(segs);
        index->nearest(x, y, best);
    }

    GeoFault distance(double x, double y, double& ddd) const {
        ddd = kNoDistance;
        int h = 0;
        if (GeoFault f = hit(x, y, h); Failed(f)) return f;
        if (h == 1) {
            ddd = 0;
            return GeoFault::None;
        }
        ringDistance(x, y, ddd);
        return GeoFault::None;
    }
};

AreaFigure::AreaFigure(const FigureView& f) : p_(std::make_unique<Impl>(f)) {}
AreaFigure::~AreaFigure() = default;
AreaFigure::AreaFigure(AreaFigure&&) noexcept = default;
AreaFigure& AreaFigure::operator=(AreaFigure&&) noexcept = default;

GeoFault AreaFigure::hit(double x, double y, int& hitall) const { return p_->hit(x, y, hitall); }

GeoFault AreaFigure::distance(double x, double y, double& ddd) const { return p_->distance(x, y, ddd); }

void AreaFigure::ringDistance(double x, double y, double& ddd) const { p_->ringDistance(x, y, ddd); }

bool AreaFigure::settled() const { return p_->settled(); }

GeoFault areahit(int& hitall, const FigureView& f, double x, double y) { return AreaFigure(f).hit(x, y, hitall); }

GeoFault dist_point_polygon(double& ddd, const FigureView& f, double x, double y) {
    return AreaFigure(f).distance(x, y, ddd);
}

GeoFault areahit(int& hitall, int j2, double x, double y, const VectorData& d) {
    return areahit(hitall, FigureOf(d, j2), x, y);
}

GeoFault dist_point_polygon(double& ddd, int j, double x, double y, const VectorData& d) {
    return dist_point_polygon(ddd, FigureOf(d, j), x, y);
}

}  // namespace tv
