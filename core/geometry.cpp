#include "core/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "core/numform.h"
#include "core/xross.h"
#include "platform/app.h"
#include "platform/textfile.h"

namespace tv {

namespace {

// ------------------------------------------------------------ ring test steps

int Sign(double v) { return (v > 0) - (v < 0); }

// The heights at which the outline meets the vertical line through the
// tested point. Only two facts about them decide the test: whether one equals
// the point's y, and how many lie above it.
struct Heights {
    double y;
    bool equal = false;
    int above = 0;
    void add(double h) {
        if (h == y) equal = true;
        if (h > y) ++above;
    }
    int hit() const { return equal || (above & 1) ? 1 : 0; }
};

enum class EdgeStep { Next, OnEdge, Fail };

// One edge of the crossing scan: the edge from vertex i to the next one of an
// n-vertex ring. The signs of the turn tests are taken from the signs of the
// two differences, so tiny or huge coordinates cannot underflow a product to
// 0 (which would read as two vertical edges in a row).
EdgeStep RingEdge(const double* x, const double* y, int n, int i, double px, double py, Heights& h) {
    const int ni = i + 1 == n ? 0 : i + 1;
    const int nn = ni + 1 == n ? 0 : ni + 1;
    if (x[ni] != x[i]) {
        const double a = x[i];
        const double b = x[ni];
        // The edge's starting x is left out, its ending x included.
        if ((a < px && px <= b) || (b <= px && px < a)) {
            if (px != b) {
                h.add(y[i] + (y[ni] - y[i]) * (px - a) / (b - a));
            } else {
                const int f = Sign(x[nn] - b) * Sign(b - a);
                if (f < 0) {  // the outline turns back in x at vertex ni
                    h.add(y[ni]);
                    h.add(y[ni]);
                } else if (f > 0) {  // it runs on
                    h.add(y[ni]);
                }  // f = 0: the next edge is vertical and adds its own heights
            }
        }
        return EdgeStep::Next;
    }
    if (x[i] != px) return EdgeStep::Next;
    if ((y[i] < py && py <= y[ni]) || (y[ni] <= py && py < y[i])) return EdgeStep::OnEdge;
    const int p = i == 0 ? n - 1 : i - 1;
    const int f = Sign(x[nn] - x[ni]) * Sign(x[i] - x[p]);
    if (f < 0) {  // touches the line and turns back
        h.add(y[ni]);
        h.add(y[i]);
    } else if (f > 0) {  // passes through
        h.add(y[ni]);
    } else {
        return EdgeStep::Fail;
    }
    return EdgeStep::Next;
}

// Merges runs of vertical edges in place (only x is compared, so a repeated
// vertex also makes a vertical edge) and returns the new vertex count. The
// ring never shrinks below two vertices, so a ring standing on one vertical
// line stays readable instead of running past its ends.
int MergeVerticalRuns(double* x, double* y, int n) {
    while (n > 2 && x[0] == x[1] && x[0] == x[n - 1]) {
        x[0] = x[n - 1];
        y[0] = y[n - 1];
        --n;
    }
    while (n > 2 && x[0] == x[n - 1] && x[n - 1] == x[n - 2]) --n;
    if (n < 3) return n;
    // Inside the ring, a vertex between two of the same x is dropped: one
    // pass keeps each run's first and last vertex.
    int w = 1;
    for (int r = 1; r < n; ++r) {
        if (r + 1 < n && x[w - 1] == x[r] && x[r] == x[r + 1]) {
            DoEvents();
            continue;
        }
        x[w] = x[r];
        y[w] = y[r];
        ++w;
    }
    return w;
}

// The dump of a ring on which the test failed, and the warning.
void ReportVerticalRun(int n, const double* x, const double* y) {
    TextWriter w("垂直の辺が連続Error.csv");
    if (w.isOpen()) {
        std::string line = "cnode&,";
        AppendNumberPrint(line, n);
        w.writeLine(line);
        w.writeLine("node,x,y");
        for (int i = 0; i < n; ++i) {
            line.clear();
            AppendNumberPrint(line, i + 1);
            line += ',';
            AppendNumberPrint(line, x[i]);
            line += ',';
            AppendNumberPrint(line, y[i]);
            w.writeLine(line);
        }
        if (!w.commit()) w.abandon();
    }
    WarningBox("垂直の辺が連続");
}

bool AllFinite(std::span<const double> v) {
    for (double d : v)
        if (!std::isfinite(d)) return false;
    return true;
}

// ------------------------------------------------------------ distances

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
            nodes_.push_back(Node{-INFINITY, -INFINITY, INFINITY, INFINITY, 0,
                                  static_cast<int>(segs_.size()), true});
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
                std::nth_element(first, middle, last, [](const Seg& p, const Seg& q) { return p.x1 + p.x2 < q.x1 + q.x2; });
            else
                std::nth_element(first, middle, last, [](const Seg& p, const Seg& q) { return p.y1 + p.y2 < q.y1 + q.y2; });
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
void AddOpenSegments(std::vector<Seg>& out, std::span<const double> x, std::span<const double> y) {
    const std::size_t n = std::min(x.size(), y.size());
    if (n == 1) out.push_back(Seg{x[0], y[0], x[0], y[0]});
    for (std::size_t k = 0; k + 1 < n; ++k) out.push_back(Seg{x[k], y[k], x[k + 1], y[k + 1]});
}

// Ring edges of a part, the closing edge from the last node to the first
// included (a ring of one node has only that edge, of length 0).
void AddRingSegments(std::vector<Seg>& out, std::span<const double> x, std::span<const double> y) {
    const std::size_t n = std::min(x.size(), y.size());
    if (n == 0) return;
    for (std::size_t k = 0; k + 1 < n; ++k) out.push_back(Seg{x[k], y[k], x[k + 1], y[k + 1]});
    out.push_back(Seg{x[n - 1], y[n - 1], x[0], y[0]});
}

enum class RoleKind { Out, In, Other };

RoleKind RoleOf(std::string_view role) {
    if (role == "out") return RoleKind::Out;
    if (role == "in") return RoleKind::In;
    return RoleKind::Other;
}

enum class Kind { Point, Linear, Areal, Unknown };

Kind KindOf(std::string_view type) {
    if (type == "point") return Kind::Point;
    if (type == "line" || type == "tree") return Kind::Linear;
    if (type == "polygon" || type == "area") return Kind::Areal;
    return Kind::Unknown;
}

// The depth bound from which the outermost ring is searched (2 to the 30th).
constexpr int kDepthBound = 1073741824;

}  // namespace

std::string GeoFaultText(GeoFault f) {
    switch (f) {
        case GeoFault::UnknownRole: return "面図形の部分の種類が out, in ではありません";
        case GeoFault::NoParts: return "面図形に頂点がありません";
        case GeoFault::UnknownType: return "図形のタイプが正しくありません";
        case GeoFault::None:
        case GeoFault::VerticalRun: break;
    }
    return {};
}

// ------------------------------------------------------------ polygonhit

GeoFault polygonhit(int& hit, double x, double y, int& cnode, std::span<double> polygonx,
                    std::span<double> polygony) {
    const int room = static_cast<int>(std::min(polygonx.size(), polygony.size()));
    int n = std::clamp(cnode, 0, room);
    n = MergeVerticalRuns(polygonx.data(), polygony.data(), n);
    cnode = n;
    Heights h{y};
    for (int i = 0; i < n; ++i) {
        DoEvents();
        switch (RingEdge(polygonx.data(), polygony.data(), n, i, x, y, h)) {
            case EdgeStep::Next: break;
            case EdgeStep::OnEdge: hit = 1; return GeoFault::None;
            case EdgeStep::Fail:
                hit = 0;
                ReportVerticalRun(n, polygonx.data(), polygony.data());
                return GeoFault::VerticalRun;
        }
    }
    hit = h.hit();
    return GeoFault::None;
}

// ------------------------------------------------------------ PreparedRing

PreparedRing::PreparedRing(std::span<const double> x, std::span<const double> y) {
    const std::size_t n0 = std::min(x.size(), y.size());
    x_.assign(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n0));
    y_.assign(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(n0));
    const int n = MergeVerticalRuns(x_.data(), y_.data(), static_cast<int>(n0));
    x_.resize(static_cast<std::size_t>(n));
    y_.resize(static_cast<std::size_t>(n));
    if (n == 0) return;

    minx_ = INFINITY;
    maxx_ = -INFINITY;
    for (double v : x_) {
        minx_ = std::min(minx_, v);
        maxx_ = std::max(maxx_, v);
    }
    for (int i = 0; i < n; ++i) {
        const int ni = i + 1 == n ? 0 : i + 1;
        if (x_[static_cast<std::size_t>(ni)] != x_[static_cast<std::size_t>(i)]) continue;
        const int nn = ni + 1 == n ? 0 : ni + 1;
        const int p = i == 0 ? n - 1 : i - 1;
        if (Sign(x_[static_cast<std::size_t>(nn)] - x_[static_cast<std::size_t>(ni)]) *
                Sign(x_[static_cast<std::size_t>(i)] - x_[static_cast<std::size_t>(p)]) == 0)
            fragile_ = true;
    }

    // Large rings get an index of their edges by x. A fragile ring is always
    // scanned in order: which of a failure and an on-edge hit comes first
    // decides its answer.
    constexpr int kIndexFrom = 48;
    if (n < kIndexFrom || fragile_ || !(maxx_ > minx_) || !AllFinite(x_) || !AllFinite(y_)) return;
    const double width = maxx_ - minx_;
    int nb = std::min(n / 2, 1 << 16);
    std::vector<int> lo(static_cast<std::size_t>(n)), hi(static_cast<std::size_t>(n));
    for (;;) {
        const double scale = nb / width;
        if (!std::isfinite(scale)) return;
        auto bucket = [&](double v) {
            const double t = (v - minx_) * scale;
            if (!(t > 0)) return 0;
            if (t >= nb) return nb - 1;
            return static_cast<int>(t);
        };
        long long total = 0;
        for (int i = 0; i < n; ++i) {
            const int ni = i + 1 == n ? 0 : i + 1;
            const double a = x_[static_cast<std::size_t>(i)], b = x_[static_cast<std::size_t>(ni)];
            lo[static_cast<std::size_t>(i)] = bucket(std::min(a, b));
            hi[static_cast<std::size_t>(i)] = bucket(std::max(a, b));
            total += hi[static_cast<std::size_t>(i)] - lo[static_cast<std::size_t>(i)] + 1;
        }
        // Long edges fall into many buckets; coarsen until the index stays
        // within a few entries per edge.
        if (total > 8LL * n + 64 && nb > 1) {
            nb /= 2;
            continue;
        }
        buckets_ = nb;
        bucketScale_ = scale;
        bucketStart_.assign(static_cast<std::size_t>(nb) + 1, 0);
        for (int i = 0; i < n; ++i)
            for (int b = lo[static_cast<std::size_t>(i)]; b <= hi[static_cast<std::size_t>(i)]; ++b)
                ++bucketStart_[static_cast<std::size_t>(b) + 1];
        for (int b = 0; b < nb; ++b) bucketStart_[static_cast<std::size_t>(b) + 1] += bucketStart_[static_cast<std::size_t>(b)];
        bucketEdges_.resize(static_cast<std::size_t>(total));
        std::vector<int> fill(bucketStart_.begin(), bucketStart_.end() - 1);
        for (int i = 0; i < n; ++i)
            for (int b = lo[static_cast<std::size_t>(i)]; b <= hi[static_cast<std::size_t>(i)]; ++b)
                bucketEdges_[static_cast<std::size_t>(fill[static_cast<std::size_t>(b)]++)] = i;
        return;
    }
}

GeoFault PreparedRing::scan(double x, double y, int& hit) const {
    const int n = count();
    Heights h{y};
    for (int i = 0; i < n; ++i) {
        switch (RingEdge(x_.data(), y_.data(), n, i, x, y, h)) {
            case EdgeStep::Next: break;
            case EdgeStep::OnEdge: hit = 1; return GeoFault::None;
            case EdgeStep::Fail: hit = 0; return GeoFault::VerticalRun;
        }
    }
    hit = h.hit();
    return GeoFault::None;
}

GeoFault PreparedRing::indexed(double x, double y, int& hit) const {
    const double t = (x - minx_) * bucketScale_;
    const int b = !(t > 0) ? 0 : t >= buckets_ ? buckets_ - 1 : static_cast<int>(t);
    const int n = count();
    Heights h{y};
    for (int k = bucketStart_[static_cast<std::size_t>(b)]; k < bucketStart_[static_cast<std::size_t>(b) + 1]; ++k) {
        // A ring that is not fragile cannot fail, so the edges' order does
        // not matter.
        if (RingEdge(x_.data(), y_.data(), n, bucketEdges_[static_cast<std::size_t>(k)], x, y, h) == EdgeStep::OnEdge) {
            hit = 1;
            return GeoFault::None;
        }
    }
    hit = h.hit();
    return GeoFault::None;
}

bool PreparedRing::onOutline(double x, double y) const {
    if (x_.empty() || !(x >= minx_ && x <= maxx_)) return false;
    const int n = count();
    auto on = [&](int i) {
        const int ni = i + 1 == n ? 0 : i + 1;
        const double x1 = x_[static_cast<std::size_t>(i)], y1 = y_[static_cast<std::size_t>(i)];
        const double x2 = x_[static_cast<std::size_t>(ni)], y2 = y_[static_cast<std::size_t>(ni)];
        if (x < std::min(x1, x2) || x > std::max(x1, x2) || y < std::min(y1, y2) || y > std::max(y1, y2)) return false;
        return (x2 - x1) * (y - y1) == (y2 - y1) * (x - x1);
    };
    if (buckets_ == 0) {
        for (int i = 0; i < n; ++i)
            if (on(i)) return true;
        return false;
    }
    const double t = (x - minx_) * bucketScale_;
    const int b = !(t > 0) ? 0 : t >= buckets_ ? buckets_ - 1 : static_cast<int>(t);
    for (int k = bucketStart_[static_cast<std::size_t>(b)]; k < bucketStart_[static_cast<std::size_t>(b) + 1]; ++k)
        if (on(bucketEdges_[static_cast<std::size_t>(k)])) return true;
    return false;
}

GeoFault PreparedRing::test(double x, double y, int& hit) const {
    // Left or right of every vertex (or NaN), no edge is taken and no
    // vertical edge lies on the point's line.
    if (x_.empty() || !(x >= minx_ && x <= maxx_)) {
        hit = 0;
        return GeoFault::None;
    }
    return buckets_ > 0 ? indexed(x, y, hit) : scan(x, y, hit);
}

// ------------------------------------------------------------ AreaFigure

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
            ReportVerticalRun(r.count(), r.mergedX().data(), r.mergedY().data());
            return GeoFault::VerticalRun;
        }
        int sum = 0;
        bool strangeRole = false;
        for (const Ring& r : rings) {
            if (r.empty) continue;
            int h = 0;
            if (Failed(r.ring.test(x, y, h))) {
                ReportVerticalRun(r.ring.count(), r.ring.mergedX().data(), r.ring.mergedY().data());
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

// ------------------------------------------------------------ PreparedFigure

struct PreparedFigure::Impl {
    Kind kind = Kind::Unknown;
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
        kind = KindOf(f.type);
        if (kind == Kind::Unknown) return;
        std::size_t total = 0;
        for (const PartView& p : f.parts) total += std::min(p.x.size(), p.y.size());
        nx.reserve(total);
        ny.reserve(total);
        for (const PartView& p : f.parts) {
            const std::size_t n = std::min(p.x.size(), p.y.size());
            nx.insert(nx.end(), p.x.begin(), p.x.begin() + static_cast<std::ptrdiff_t>(n));
            ny.insert(ny.end(), p.y.begin(), p.y.begin() + static_cast<std::ptrdiff_t>(n));
        }
        if (kind == Kind::Point) {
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
            if (kind == Kind::Linear) AddOpenSegments(raw, p.x.first(n), p.y.first(n));
            else AddRingSegments(raw, p.x.first(n), p.y.first(n));
        }
        for (std::size_t k = 0; k < nx.size(); ++k) {
            minx = std::min(minx, nx[k]);
            maxx = std::max(maxx, nx[k]);
            miny = std::min(miny, ny[k]);
            maxy = std::max(maxy, ny[k]);
        }
        if (kind == Kind::Areal) area = std::make_unique<AreaFigure>(f);
    }

    bool hasPoint() const { return !nx.empty(); }
};

PreparedFigure::PreparedFigure(const FigureView& f) : p_(std::make_unique<Impl>(f)) {}
PreparedFigure::~PreparedFigure() = default;
PreparedFigure::PreparedFigure(PreparedFigure&&) noexcept = default;
PreparedFigure& PreparedFigure::operator=(PreparedFigure&&) noexcept = default;

// ------------------------------------------------------------ distances

void dist_point_line(double& ddd, double x, double y, int cnode, std::span<const double> polygonx,
                     std::span<const double> polygony) {
    ddd = kNoDistance;
    const int n = std::clamp(cnode, 0, static_cast<int>(std::min(polygonx.size(), polygony.size())));
    for (int i = 0; i < n; ++i) VertexDistance(x, y, polygonx[static_cast<std::size_t>(i)], polygony[static_cast<std::size_t>(i)], ddd);
    for (int i = 0; i + 1 < n; ++i)
        FootDistance(x, y, polygonx[static_cast<std::size_t>(i)], polygony[static_cast<std::size_t>(i)],
                     polygonx[static_cast<std::size_t>(i) + 1], polygony[static_cast<std::size_t>(i) + 1], ddd);
}

FigureView FigureOf(const VectorData& d, int j) {
    FigureView f;
    f.type = d.objtype(j);
    const int parts = d.noden(j);
    f.parts.reserve(static_cast<std::size_t>(std::max(parts, 0)));
    for (int i = 1; i <= parts; ++i) f.parts.push_back(PartView{d.mergin(j, i), d.partX(j, i), d.partY(j, i)});
    return f;
}

GeoFault areahit(int& hitall, const FigureView& f, double x, double y) {
    return AreaFigure(f).hit(x, y, hitall);
}

GeoFault dist_point_polygon(double& ddd, const FigureView& f, double x, double y) {
    return AreaFigure(f).distance(x, y, ddd);
}

GeoFault areahit(int& hitall, int j2, double x, double y, const VectorData& d) {
    return areahit(hitall, FigureOf(d, j2), x, y);
}

GeoFault dist_point_polygon(double& ddd, int j, double x, double y, const VectorData& d) {
    return dist_point_polygon(ddd, FigureOf(d, j), x, y);
}

namespace {

// Group A and B inside tests: every node of `nodes` against the areal
// figure, in node order. A failure stops at once; an inside node sets 0.
GeoFault NodesInside(const PreparedFigure::Impl& nodes, const AreaFigure& area, double& dist) {
    for (std::size_t k = 0; k < nodes.nx.size(); ++k) {
        DoEvents();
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
            if (f2.kind == Kind::Areal && k < f1.nx.size()) {
                if (GeoFault f = f2.area->hit(f1.nx[k], f1.ny[k], h); Failed(f)) return f;
                if (h == 1) {
                    dist = 0;
                    return GeoFault::None;
                }
            }
            if (f1.kind == Kind::Areal && k < f2.nx.size()) {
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
    DoEvents();
    dist = kNoDistance;
    const PreparedFigure::Impl& f1 = pf1.impl();
    const PreparedFigure::Impl& f2 = pf2.impl();
    if (f2.kind == Kind::Unknown || f1.kind == Kind::Unknown) return GeoFault::UnknownType;

    // A point against anything: one measure, no groups.
    if (f1.kind == Kind::Point || f2.kind == Kind::Point) {
        const PreparedFigure::Impl& p = f1.kind == Kind::Point ? f1 : f2;
        const PreparedFigure::Impl& o = f1.kind == Kind::Point ? f2 : f1;
        if (!p.hasPoint()) return GeoFault::None;
        const double x = p.nx[0], y = p.ny[0];
        switch (o.kind) {
            case Kind::Point:
                if (o.hasPoint()) VertexDistance(x, y, o.nx[0], o.ny[0], dist);
                return GeoFault::None;
            case Kind::Linear: o.segs().nearest(x, y, dist); return GeoFault::None;
            case Kind::Areal: {
                double d = kNoDistance;
                if (GeoFault f = o.area->distance(x, y, d); Failed(f)) {
                    dist = kNoDistance;
                    return f;
                }
                if (d < dist) dist = d;
                return GeoFault::None;
            }
            case Kind::Unknown: break;
        }
        return GeoFault::None;
    }

    // When no inside test can fail, their order does not matter: a node
    // inside or a crossing settles the pair at 0 before any nearest
    // measuring, and figures whose extents do not meet can neither hold a
    // node of the other nor cross it.
    if (f1.finiteExtent() && f2.finiteExtent() && (f1.kind != Kind::Areal || f1.area->settled()) &&
        (f2.kind != Kind::Areal || f2.area->settled()))
        return SettledPair(dist, f1, f2);

    // Inside tests first, in the order the groups ask them: nodes of figure
    // 1 in figure 2, then nodes of figure 2 in figure 1. Only they can fail.
    double inside = kNoDistance;
    if (f2.kind == Kind::Areal) {
        if (GeoFault f = NodesInside(f1, *f2.area, inside); Failed(f)) return f;
    }
    if (f1.kind == Kind::Areal) {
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
