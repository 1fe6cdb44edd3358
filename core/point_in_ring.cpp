// Point in ring: polygonhit and PreparedRing.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "core/geometry.h"
#include "core/geometry_detail.h"
#include "core/file_common.h"
#include "core/numform.h"
#include "platform/textfile.h"

namespace tv {

namespace {

thread_local FaultRing g_lastVerticalRun;

}  // namespace

void geometry_detail::RecordVerticalRun(int n, const double* x, const double* y) {
    g_lastVerticalRun.x.assign(x, x + n);
    g_lastVerticalRun.y.assign(y, y + n);
}

const FaultRing& LastVerticalRun() { return g_lastVerticalRun; }

bool WriteVerticalRunDump(const FaultRing& ring) {
    TextWriter w(WorkPath(kVerticalRunDump));
    if (!w.isOpen()) return false;
    const std::size_t n = std::min(ring.x.size(), ring.y.size());
    std::string line = "cnode&,";
    AppendNumberPrint(line, static_cast<double>(n));
    w.writeLine(line);
    w.writeLine("node,x,y");
    for (std::size_t i = 0; i < n; ++i) {
        line.clear();
        AppendNumberPrint(line, static_cast<double>(i + 1));
        line += ',';
        AppendNumberPrint(line, ring.x[i]);
        line += ',';
        AppendNumberPrint(line, ring.y[i]);
        w.writeLine(line);
    }
    if (w.commit()) return true;
    w.abandon();
    return false;
}

RunStatus GeoFaultStop(GeoFault f) {
    if (f == GeoFault::VerticalRun) WriteVerticalRunDump(LastVerticalRun());
    return RunStatus::Stop(GeoFaultText(f));
}

using geometry_detail::RecordVerticalRun;

namespace {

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
        if (r + 1 < n && x[w - 1] == x[r] && x[r] == x[r + 1]) continue;
        x[w] = x[r];
        y[w] = y[r];
        ++w;
    }
    return w;
}

bool AllFinite(std::span<const double> v) {
    for (double d : v)
        if (!std::isfinite(d)) return false;
    return true;
}

}  // namespace

GeoFault polygonhit(int& hit, double x, double y, int& cnode, std::span<double> polygonx, std::span<double> polygony) {
    const int room = static_cast<int>(std::min(polygonx.size(), polygony.size()));
    int n = std::clamp(cnode, 0, room);
    n = MergeVerticalRuns(polygonx.data(), polygony.data(), n);
    cnode = n;
    Heights h{y};
    for (int i = 0; i < n; ++i) {
        switch (RingEdge(polygonx.data(), polygony.data(), n, i, x, y, h)) {
            case EdgeStep::Next: break;
            case EdgeStep::OnEdge: hit = 1; return GeoFault::None;
            case EdgeStep::Fail:
                hit = 0;
                RecordVerticalRun(n, polygonx.data(), polygony.data());
                return GeoFault::VerticalRun;
        }
    }
    hit = h.hit();
    return GeoFault::None;
}

namespace geometry_detail {

int RingHitNoVertical(std::span<const double> x, std::span<const double> y, double minx, double maxx, double px,
                      double py) {
    const int n = static_cast<int>(std::min(x.size(), y.size()));
    if (n == 0 || !(px >= minx && px <= maxx)) return 0;
    Heights h{py};
    // Without a vertical edge no step can fail or end the scan on an edge.
    for (int i = 0; i < n; ++i) (void)RingEdge(x.data(), y.data(), n, i, px, py, h);
    return h.hit();
}

}  // namespace geometry_detail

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
                Sign(x_[static_cast<std::size_t>(i)] - x_[static_cast<std::size_t>(p)]) ==
            0)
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
        for (int b = 0; b < nb; ++b)
            bucketStart_[static_cast<std::size_t>(b) + 1] += bucketStart_[static_cast<std::size_t>(b)];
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

}  // namespace tv
