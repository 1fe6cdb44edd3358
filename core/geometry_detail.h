// Pieces shared by the sources of the geometry kernel (geometry.cpp,
// point_in_ring.cpp, area_figure.cpp, figure_distance.cpp); callers include
// core/geometry.h.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "core/xross.h"

namespace tv::geometry_detail {

// Keeps the ring on which a point test failed (LastVerticalRun).
void RecordVerticalRun(int n, const double* x, const double* y);

// The point test of a ring none of whose neighbouring nodes (the last and the
// first included) share an x, read in place: such a ring merges to itself,
// is not fragile and cannot fail, so this gives PreparedRing::test's hit.
// minx and maxx are the ring's extent in x.
int RingHitNoVertical(std::span<const double> x, std::span<const double> y, double minx, double maxx, double px,
                      double py);

// The two measures of dist_point_line, shared by every distance so that all
// paths give the same doubles.
inline void VertexDistance(double x, double y, double xi, double yi, double& best) {
    const double d = std::sqrt((x - xi) * (x - xi) + (y - yi) * (y - yi));
    if (d < best) best = d;
}

inline void FootDistance(double x, double y, double xi, double yi, double xn, double yn, double& best) {
    const double dx = xn - xi;
    const double dy = yn - yi;
    const double len = dx * dx + dy * dy;
    if (len == 0) return;
    const double c = (dx * (x - xi) + dy * (y - yi)) / len;
    if (0 <= c && c <= 1) {
        const double ex = x - xi - dx * c;
        const double ey = y - yi - dy * c;
        const double d = std::sqrt(ex * ex + ey * ey);
        if (d < best) best = d;
    }
}

struct Seg {
    double x1, y1, x2, y2;
};

inline void SegmentDistance(double x, double y, const Seg& s, double& best) {
    VertexDistance(x, y, s.x1, s.y1, best);
    VertexDistance(x, y, s.x2, s.y2, best);
    FootDistance(x, y, s.x1, s.y1, s.x2, s.y2, best);
}

// Segments in a bounding-box tree (median splits). nearest() gives the
// smallest of the values dist_point_line would compute over every segment;
// a box is skipped only when its distance exceeds the best value found by
// more than any rounding of those computations, so the result is the same
// double as the full scan. crossesAny() tests the same pairs as a full scan
// would that can cross at all.
class SegmentIndex {
public:
    SegmentIndex() = default;
    explicit SegmentIndex(std::vector<Seg> segs) : segs_(std::move(segs)) {
        scale_ = 0;
        bool finite = true;
        for (const Seg& s : segs_) {
            for (double v : {s.x1, s.y1, s.x2, s.y2}) {
                if (!std::isfinite(v)) finite = false;
                else scale_ = std::max(scale_, std::fabs(v));
            }
        }
        if (segs_.empty()) return;
        if (!finite) {
            // Boxes of infinite or NaN coordinates prune nothing: one leaf.
            nodes_.push_back(Node{-INFINITY, -INFINITY, INFINITY, INFINITY, 0, static_cast<int>(segs_.size()), true});
            return;
        }
        nodes_.reserve(2 * segs_.size() / kLeaf + 2);
        build(0, static_cast<int>(segs_.size()));
    }

    bool empty() const { return segs_.empty(); }
    const std::vector<Seg>& segments() const { return segs_; }

    void nearest(double x, double y, double& best) const {
        if (nodes_.empty()) return;
        const double slack = 1e-12 * (1 + std::fabs(x) + std::fabs(y) + scale_);
        int stack[128];
        int top = 0;
        stack[top++] = 0;
        while (top > 0) {
            const Node& n = nodes_[static_cast<std::size_t>(stack[--top])];
            if (boxDistance(n, x, y) > best + slack + 1e-12 * best) continue;
            if (n.leaf) {
                for (int i = n.a; i < n.b; ++i) SegmentDistance(x, y, segs_[static_cast<std::size_t>(i)], best);
                continue;
            }
            const double da = boxDistance(nodes_[static_cast<std::size_t>(n.a)], x, y);
            const double db = boxDistance(nodes_[static_cast<std::size_t>(n.b)], x, y);
            // The nearer child goes on top so that it is measured first.
            if (da <= db) {
                stack[top++] = n.b;
                stack[top++] = n.a;
            } else {
                stack[top++] = n.a;
                stack[top++] = n.b;
            }
        }
    }

    // True when segment s (as the first segment of xross_line_line) crosses
    // or touches a segment of the index.
    bool crossesAny(const Seg& s) const {
        if (nodes_.empty()) return false;
        const double slack =
            1e-9 * (1 + scale_ + std::max({std::fabs(s.x1), std::fabs(s.y1), std::fabs(s.x2), std::fabs(s.y2)}));
        const double minx = std::min(s.x1, s.x2) - slack, maxx = std::max(s.x1, s.x2) + slack;
        const double miny = std::min(s.y1, s.y2) - slack, maxy = std::max(s.y1, s.y2) + slack;
        const bool finite = std::isfinite(minx) && std::isfinite(maxx) && std::isfinite(miny) && std::isfinite(maxy);
        int stack[128];
        int top = 0;
        stack[top++] = 0;
        while (top > 0) {
            const Node& n = nodes_[static_cast<std::size_t>(stack[--top])];
            if (finite && (n.minx > maxx || n.maxx < minx || n.miny > maxy || n.maxy < miny)) continue;
            if (n.leaf) {
                for (int i = n.a; i < n.b; ++i) {
                    const Seg& t = segs_[static_cast<std::size_t>(i)];
                    if (SegmentsCross(s.x1, s.y1, s.x2, s.y2, t.x1, t.y1, t.x2, t.y2)) return true;
                }
                continue;
            }
            stack[top++] = n.a;
            stack[top++] = n.b;
        }
        return false;
    }

private:
    static constexpr int kLeaf = 8;

    struct Node {
        double minx, miny, maxx, maxy;
        int a, b;  // children, or the leaf's range [a, b) of segs_
        bool leaf;
    };

    static double boxDistance(const Node& n, double x, double y) {
        const double dx = std::max({n.minx - x, 0.0, x - n.maxx});
        const double dy = std::max({n.miny - y, 0.0, y - n.maxy});
        return std::sqrt(dx * dx + dy * dy);
    }

    int build(int a, int b) {
        const int id = static_cast<int>(nodes_.size());
        nodes_.push_back(Node{INFINITY, INFINITY, -INFINITY, -INFINITY, a, b, true});
        double minx = INFINITY, miny = INFINITY, maxx = -INFINITY, maxy = -INFINITY;
        for (int i = a; i < b; ++i) {
            const Seg& s = segs_[static_cast<std::size_t>(i)];
            minx = std::min({minx, s.x1, s.x2});
            maxx = std::max({maxx, s.x1, s.x2});
            miny = std::min({miny, s.y1, s.y2});
            maxy = std::max({maxy, s.y1, s.y2});
        }
        if (b - a > kLeaf) {
            // Split at the median of the segment centres along the longer side.
            const bool alongX = maxx - minx >= maxy - miny;
            const int mid = a + (b - a) / 2;
            auto first = segs_.begin() + a, middle = segs_.begin() + mid, last = segs_.begin() + b;
            if (alongX)
                std::nth_element(first, middle, last,
                                 [](const Seg& p, const Seg& q) { return p.x1 + p.x2 < q.x1 + q.x2; });
            else
                std::nth_element(first, middle, last,
                                 [](const Seg& p, const Seg& q) { return p.y1 + p.y2 < q.y1 + q.y2; });
            const int left = build(a, mid);
            const int right = build(mid, b);
            Node& n = nodes_[static_cast<std::size_t>(id)];
            n.a = left;
            n.b = right;
            n.leaf = false;
        }
        Node& n = nodes_[static_cast<std::size_t>(id)];
        n.minx = minx;
        n.miny = miny;
        n.maxx = maxx;
        n.maxy = maxy;
        return id;
    }

    std::vector<Seg> segs_;
    std::vector<Node> nodes_;
    double scale_ = 0;
};

// Open segments of a part (a lone node stands as a segment of length 0, so
// that it is measured as a vertex).
inline void AddOpenSegments(std::vector<Seg>& out, std::span<const double> x, std::span<const double> y) {
    const std::size_t n = std::min(x.size(), y.size());
    if (n == 1) out.push_back(Seg{x[0], y[0], x[0], y[0]});
    for (std::size_t k = 0; k + 1 < n; ++k) out.push_back(Seg{x[k], y[k], x[k + 1], y[k + 1]});
}

// Ring edges of a part, the closing edge from the last node to the first
// included (a ring of one node has only that edge, of length 0).
inline void AddRingSegments(std::vector<Seg>& out, std::span<const double> x, std::span<const double> y) {
    const std::size_t n = std::min(x.size(), y.size());
    if (n == 0) return;
    for (std::size_t k = 0; k + 1 < n; ++k) out.push_back(Seg{x[k], y[k], x[k + 1], y[k + 1]});
    out.push_back(Seg{x[n - 1], y[n - 1], x[0], y[0]});
}

}  // namespace tv::geometry_detail
