/*
 * Computes measures of a single figure: its box, area, perimeter, length-weighted line centre,
 * longest chord with its cross extent, smallest enclosing circle, grid centre and largest
 * inscribed circle. The grid measures sample the box at the centres of a kGridSide by kGridSide
 * grid (SampleX, SampleY), so callers pass the box from BoxOf. Each grid measure comes as a Plain
 * form that tests every sample and a faster form. The faster forms use the hull for the far-node
 * searches, ColumnTester for the inside tests, and block bounds for the inscribed circle. They
 * keep the Plain forms' tie rules so that the same sample wins. Nodes flattens a figure's parts
 * for the hull and chord code, and AreaFigure does the inside test and the ring distances.
 */
#include "shapes/figure_measures.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_set>
#include <vector>

namespace tv {

namespace {

// Only these two types have an area, closed rings and an inside test.
bool Areal(std::string_view type) { return type == "polygon" || type == "area"; }

// Centre of the l-th of kGridSide equal columns, l counted from 1; e.g. minx 0, maxx 10 and a side
// of 10 give 0.5 for l = 1 and 9.5 for l = 10.
double SampleX(const FigureBox& b, int l) {
    const double hx = (b.maxx - b.minx) / kGridSide;
    return hx * (l - 0.5) + b.minx;
}
double SampleY(const FigureBox& b, int m) {
    const double hy = (b.maxy - b.miny) / kGridSide;
    return hy * (m - 0.5) + b.miny;
}

// Every node of every part, in order.
struct Nodes {
    // A part whose x and y lists differ in length gives only as many nodes as the shorter list
    // holds.
    std::vector<double> x, y;
    explicit Nodes(const FigureView& f) {
        for (const PartView& p : f.parts) {
            const std::size_t n = std::min(p.x.size(), p.y.size());
            x.insert(x.end(), p.x.begin(), p.x.begin() + static_cast<std::ptrdiff_t>(n));
            y.insert(y.end(), p.y.begin(), p.y.begin() + static_cast<std::ptrdiff_t>(n));
        }
    }
    std::size_t size() const { return x.size(); }
};

// The distance of the chord search and of the enclosing circle.
inline double NodeDistance(double x1, double y1, double x2, double y2) {
    // Kept apart from FarDistance because the two add their squares in opposite orders, which can
    // change the last bit; each search always uses the same one.
    const double dx = x2 - x1, dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}
inline double FarDistance(double x, double y, double nx, double ny) {
    return std::sqrt((y - ny) * (y - ny) + (x - nx) * (x - nx));
}

// Indices of the convex hull's vertices (positions, each once), by
// the monotone chain; collinear points left out.
std::vector<std::size_t> HullVertices(const Nodes& n) {
    // Sorting by x then y makes equal points neighbours, so unique drops repeats. Which index
    // survives for a repeated point is unspecified, so callers use the hull only through its
    // coordinates.
    std::vector<std::size_t> idx(n.size());
    for (std::size_t i = 0; i < idx.size(); ++i) idx[i] = i;
    std::sort(idx.begin(), idx.end(),
              [&n](std::size_t a, std::size_t b) { return n.x[a] < n.x[b] || (n.x[a] == n.x[b] && n.y[a] < n.y[b]); });
    idx.erase(std::unique(idx.begin(), idx.end(),
                          [&n](std::size_t a, std::size_t b) { return n.x[a] == n.x[b] && n.y[a] == n.y[b]; }),
              idx.end());
    // Fewer than three distinct points are their own hull, returned in sorted order.
    if (idx.size() < 3) return idx;
    // Positive for a counter-clockwise turn o→a→b; popping on <= 0 drops collinear and clockwise
    // points.
    auto cross = [&n](std::size_t o, std::size_t a, std::size_t b) {
        return (n.x[a] - n.x[o]) * (n.y[b] - n.y[o]) - (n.y[a] - n.y[o]) * (n.x[b] - n.x[o]);
    };
    // Both chains together hold at most about twice the distinct points, so this size is never
    // exceeded.
    std::vector<std::size_t> h(2 * idx.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < idx.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], idx[i]) <= 0) --k;
        h[k++] = idx[i];
    }
    // Upper chain, walked back from the right end; t stops it from popping points of the lower
    // chain.
    for (std::size_t i = idx.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], idx[i - 1]) <= 0) --k;
        h[k++] = idx[i - 1];
    }
    // The upper chain ends on the first point again, so the last entry is dropped.
    h.resize(k - 1);
    return h;
}

// Height is the spread of all nodes across the chord. Turning the chord by kPi7 / 2 and
// normalising it gives the cross direction, and each node's offset from its foot on the chord is
// measured along that direction.
void CrossExtent(const Nodes& n, Chord& c) {
    // Zero or NaN width: there is no direction, and e below would be zero.
    if (!(c.width > 0)) {
        c.height = 0;
        return;
    }
    const double dx = c.x2 - c.x1, dy = c.y2 - c.y1;
    const double a = kPi7 / 2;
    double ox = std::cos(a) * dx - std::sin(a) * dy;
    double oy = std::sin(a) * dx + std::cos(a) * dy;
    const double norm = std::sqrt(ox * ox + oy * oy);
    ox /= norm;
    oy /= norm;
    const double e = dy * dy + dx * dx;
    double hi = -1e300, lo = 1e300;
    for (std::size_t i = 0; i < n.size(); ++i) {
        const double wx = n.x[i] - c.x1, wy = n.y[i] - c.y1;
        // Position of the node's foot along the chord, 0 at the first end and 1 at the second.
        double t = (dy * wy + dx * wx) / e;
        // Only rounding puts a node beyond the chord's ends.
        t = std::clamp(t, 0.0, 1.0);
        const double offx = wx - t * dx, offy = wy - t * dy;
        // Divides by the larger component of the unit direction so that a component near zero
        // never blows up the quotient.
        const double s = std::fabs(oy) >= std::fabs(ox) ? offy / oy : offx / ox;
        if (s > hi) hi = s;
        if (s < lo) lo = s;
    }
    c.height = hi - lo;
}

// Tries every ordered pair. The strict > keeps the first pair in candidate order that reaches the
// largest distance, e.g. candidates {0, 1} give p1 = 0 and p2 = 1. A lone candidate gives width 0
// with both ends on it.
Chord ChordOf(const Nodes& n, const std::vector<std::size_t>& candidates) {
    Chord c;
    double best = -1e300;
    std::size_t p1 = 0, p2 = 0;
    for (std::size_t i : candidates)
        for (std::size_t k : candidates) {
            const double d = NodeDistance(n.x[i], n.y[i], n.x[k], n.y[k]);
            if (d > best) {
                best = d;
                p1 = i;
                p2 = k;
            }
        }
    // No nodes: the default Chord is returned and the cross extent is not measured.
    if (candidates.empty()) return c;
    c.width = best;
    c.x1 = n.x[p1];
    c.y1 = n.y[p1];
    c.x2 = n.x[p2];
    c.y2 = n.y[p2];
    CrossExtent(n, c);
    return c;
}

// ---------------------------------------------------------------- inside samples by column

// The inside test of an areal figure for all samples of one column at once:
// the heights at which each ring meets the column's vertical line are found
// once, with the same arithmetic as the ring test, and the samples are swept
// upwards through them. Columns on which a ring has a vertical edge, and
// figures whose rings may fail the test or carry other roles, are tested
// sample by sample.
class ColumnTester {
public:
    // Each ring gets +1 for role "out" and -1 for "in". Any other role, a fragile ring or a
    // non-finite merged coordinate turns the sweep off for the whole figure. Rings without nodes
    // are not kept.
    ColumnTester(const FigureView& f, const AreaFigure& area) : area_(area) {
        usable_ = true;
        for (const PartView& p : f.parts) {
            Ring r;
            r.ring = PreparedRing(p.x, p.y);
            if (p.role == "out") r.sign = 1;
            else if (p.role == "in") r.sign = -1;
            else usable_ = false;
            if (r.ring.fragile()) usable_ = false;
            for (double v : r.ring.mergedX()) usable_ = usable_ && std::isfinite(v);
            for (double v : r.ring.mergedY()) usable_ = usable_ && std::isfinite(v);
            if (r.ring.count() > 0) rings_.push_back(std::move(r));
        }
        // A point beyond every ring: no ring holds it, so the count is the
        // base that the outermost ring's role gives.
        int base = 0;
        // A failing hit far outside also turns the sweep off, so column() falls back to hit, which
        // reports the fault itself.
        if (Failed(area_.hit(INFINITY, 0, base))) usable_ = false;
        base_ = base;
    }

    // inside[m - 1] for m = 1..side of the column at x; ys the samples' y.
    GeoFault column(double x, const std::vector<double>& ys, std::vector<char>& inside) {
        inside.assign(ys.size(), 0);
        // The sweep needs rings it can trust, no edge lying on the line and samples in rising y;
        // otherwise each sample asks area_.hit.
        if (!usable_ || verticalAt(x) || !std::is_sorted(ys.begin(), ys.end())) {
            for (std::size_t m = 0; m < ys.size(); ++m) {
                int h = 0;
                if (GeoFault g = area_.hit(x, ys[m], h); Failed(g)) return g;
                inside[m] = h == 1;
            }
            return GeoFault::None;
        }
        heights_.clear();
        for (std::size_t r = 0; r < rings_.size(); ++r) addHeights(static_cast<int>(r), x);
        std::sort(heights_.begin(), heights_.end(), [](const Height& a, const Height& b) { return a.h < b.h; });
        // parity: heights of the ring above the current y, odd or even.
        parity_.assign(rings_.size(), 0);
        // Starting below every sample, each ring's parity is the parity of all its crossings on
        // this line. sum is then base_ plus the signs of the rings whose parity is set.
        for (const Height& h : heights_) parity_[static_cast<std::size_t>(h.ring)] ^= 1;
        int sum = base_;
        for (std::size_t r = 0; r < rings_.size(); ++r) sum += parity_[r] ? rings_[r].sign : 0;
        std::size_t p = 0;
        for (std::size_t m = 0; m < ys.size(); ++m) {
            const double y = ys[m];
            while (p < heights_.size() && heights_[p].h < y) toggle(heights_[p++].ring, sum);
            // The sample lies on the boundary of these rings and counts as held by them, whatever
            // their parity.
            if (p < heights_.size() && heights_[p].h == y) {
                // Rings met exactly at the sample hold it.
                equal_.assign(rings_.size(), 0);
                std::size_t q = p;
                for (; q < heights_.size() && heights_[q].h == y; ++q)
                    equal_[static_cast<std::size_t>(heights_[q].ring)] = 1;
                while (p < q) toggle(heights_[p++].ring, sum);
                int on = base_;
                for (std::size_t r = 0; r < rings_.size(); ++r)
                    if (equal_[r] || parity_[r]) on += rings_[r].sign;
                inside[m] = on == 1;
                continue;
            }
            // Inside only when the count is exactly 1; e.g. base 0, inside an "out" ring gives 1,
            // and inside its "in" ring as well gives 0.
            inside[m] = sum == 1;
        }
        return GeoFault::None;
    }

private:
    struct Ring {
        PreparedRing ring;
        int sign = 0;
    };
    struct Height {
        double h;
        int ring;
    };

    // A ring that held the point stops holding it, so its sign leaves the sum; otherwise its sign
    // is added.
    void toggle(int ring, int& sum) {
        char& par = parity_[static_cast<std::size_t>(ring)];
        const int s = rings_[static_cast<std::size_t>(ring)].sign;
        sum += par ? -s : s;
        par ^= 1;
    }

    // An edge with both ends at px lies on the line, where the crossing heights are not defined.
    bool verticalAt(double px) const {
        for (const Ring& r : rings_) {
            const auto& x = r.ring.mergedX();
            const std::size_t n = x.size();
            for (std::size_t i = 0; i < n; ++i)
                if (x[i] == px && x[i + 1 == n ? 0 : i + 1] == px) return true;
        }
        return false;
    }

    // The heights of ring r on the vertical line at px, as the ring test
    // finds them (no edge of the ring is vertical on this line).
    void addHeights(int r, double px) {
        // E.g. an edge from (0, 0) to (2, 4) on the line px = 1 meets it at height 2.
        const auto& x = rings_[static_cast<std::size_t>(r)].ring.mergedX();
        const auto& y = rings_[static_cast<std::size_t>(r)].ring.mergedY();
        const std::size_t n = x.size();
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t ni = i + 1 == n ? 0 : i + 1;
            const std::size_t nn = ni + 1 == n ? 0 : ni + 1;
            const double a = x[i], b = x[ni];
            if (a == b) continue;
            // Half-open rule: an edge counts when px is in (a, b] or [b, a), so a vertex shared by
            // two edges is handled only at the edge ending on it.
            if (!((a < px && px <= b) || (b <= px && px < a))) continue;
            if (px != b) {
                heights_.push_back({y[i] + (y[ni] - y[i]) * (px - a) / (b - a), r});
                continue;
            }
            // The line passes through the vertex. f < 0 means the ring turns back there and gives
            // two equal heights, keeping the parity but still marking the boundary. f > 0 means it
            // crosses and gives one height. f is never 0 here, since that next edge would lie on
            // the line and column() would already have fallen back.
            const int f = ((x[nn] - b > 0) - (x[nn] - b < 0)) * ((b - a > 0) - (b - a < 0));
            if (f < 0) {
                heights_.push_back({y[ni], r});
                heights_.push_back({y[ni], r});
            } else if (f > 0) {
                heights_.push_back({y[ni], r});
            }
        }
    }

    // A reference, so the AreaFigure must outlive the tester, as it does in GridCentre and
    // InscribedCircle.
    const AreaFigure& area_;
    std::vector<Ring> rings_;
    bool usable_ = false;
    int base_ = 0;
    std::vector<Height> heights_;
    std::vector<char> parity_, equal_;
};

// Rising whenever maxy > miny, so column() can sweep them without falling back.
std::vector<double> SampleYs(const FigureBox& box) {
    std::vector<double> ys(kGridSide);
    for (int m = 1; m <= kGridSide; ++m) ys[static_cast<std::size_t>(m - 1)] = SampleY(box, m);
    return ys;
}

}  // namespace

// ---------------------------------------------------------------- simple measures

FigureBox BoxOf(const FigureView& f) {
    // Starts from FigureBox's default bounds and widens them by every node; a figure without nodes
    // keeps the defaults.
    FigureBox b;
    for (const PartView& p : f.parts)
        for (std::size_t k = 0; k < p.x.size() && k < p.y.size(); ++k) {
            if (p.x[k] > b.maxx) b.maxx = p.x[k];
            if (p.x[k] < b.minx) b.minx = p.x[k];
            if (p.y[k] > b.maxy) b.maxy = p.y[k];
            if (p.y[k] < b.miny) b.miny = p.y[k];
        }
    return b;
}

// Trapezoid sum per ring, taken relative to miny to limit rounding with large coordinates. The
// absolute value makes the winding direction irrelevant. "out" rings add, "in" rings subtract and
// other roles are ignored, so a unit square outer ring gives 1.
double FigureArea(const FigureView& f, const FigureBox& box) {
    if (!Areal(f.type)) return 0;
    double area = 0;
    for (const PartView& p : f.parts) {
        const std::size_t n = std::min(p.x.size(), p.y.size());
        double s = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t k1 = k + 1 == n ? 0 : k + 1;
            s += (p.x[k1] - p.x[k]) * ((p.y[k] - box.miny) + (p.y[k1] - box.miny)) / 2;
        }
        if (p.role == "out") area += std::fabs(s);
        else if (p.role == "in") area -= std::fabs(s);
    }
    return area;
}

double FigurePerimeter(const FigureView& f) {
    const bool areal = Areal(f.type);
    // Lines and trees add open part lengths; areal figures also close each ring back to its first
    // node; any other type gives 0.
    if (!areal && f.type != "line" && f.type != "tree") return 0;
    double total = 0;
    for (const PartView& p : f.parts) {
        const std::size_t n = std::min(p.x.size(), p.y.size());
        for (std::size_t k = 0; k + 1 < n; ++k) total += NodeDistance(p.x[k], p.y[k], p.x[k + 1], p.y[k + 1]);
        if (areal && n > 0) total += NodeDistance(p.x[n - 1], p.y[n - 1], p.x[0], p.y[0]);
    }
    return total;
}

// Mean of segment midpoints weighted by length. E.g. (0,0)-(2,0) and (2,0)-(2,2), each of length
// 2, give (1.5, 0.5). With no length, found stays false.
Centre LineCentre(const FigureView& f) {
    double sl = 0, sx = 0, sy = 0;
    for (const PartView& p : f.parts) {
        const std::size_t n = std::min(p.x.size(), p.y.size());
        for (std::size_t k = 0; k + 1 < n; ++k) {
            const double l = std::sqrt((p.y[k + 1] - p.y[k]) * (p.y[k + 1] - p.y[k]) +
                                       (p.x[k + 1] - p.x[k]) * (p.x[k + 1] - p.x[k]));
            sl += l;
            sx += l * ((p.x[k] + p.x[k + 1]) / 2);
            sy += l * ((p.y[k] + p.y[k + 1]) / 2);
        }
    }
    Centre c;
    if (sl > 0) {
        c.found = true;
        c.x = sx / sl;
        c.y = sy / sl;
    }
    return c;
}

// ---------------------------------------------------------------- longest chord

Chord PlainLongestChord(const FigureView& f) {
    // Every node is a candidate, so the pair search grows with the square of the node count.
    Nodes n(f);
    std::vector<std::size_t> all(n.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    return ChordOf(n, all);
}

Chord LongestChord(const FigureView& f) {
    Nodes n(f);
    std::vector<std::size_t> candidates;
    // Up to 64 nodes the full pair search is used as is.
    if (n.size() <= 64) {
        candidates.resize(n.size());
        for (std::size_t i = 0; i < n.size(); ++i) candidates[i] = i;
        return ChordOf(n, candidates);
    }
    // The farthest node from any point is a vertex of the hull: only nodes
    // standing on a hull vertex take part, in their own order.
    struct PairHash {
        std::size_t operator()(const std::pair<double, double>& p) const {
            return std::hash<double>{}(p.first) * 31 + std::hash<double>{}(p.second);
        }
    };
    // Hull positions as coordinates, so every node standing on one joins in its original order.
    // ChordOf's first-pair tie rule then sees the same order as PlainLongestChord.
    std::unordered_set<std::pair<double, double>, PairHash> hull;
    for (std::size_t i : HullVertices(n)) hull.insert({n.x[i], n.y[i]});
    for (std::size_t i = 0; i < n.size(); ++i)
        if (hull.count({n.x[i], n.y[i]})) candidates.push_back(i);
    return ChordOf(n, candidates);
}

// ---------------------------------------------------------------- enclosing circle

Circle PlainEnclosingCircle(const FigureView& f, const FigureBox& box) {
    // Minimises the farthest-node distance over all samples. A strict improvement is needed, so
    // the first sample in column then row order wins ties.
    Circle c;
    double best = 1e300;
    for (int l = 1; l <= kGridSide; ++l) {
        const double x = SampleX(box, l);
        for (int m = 1; m <= kGridSide; ++m) {
            const double y = SampleY(box, m);
            double r = -1e300;
            for (const PartView& p : f.parts)
                for (std::size_t k = 0; k < p.x.size() && k < p.y.size(); ++k) {
                    const double d = FarDistance(x, y, p.x[k], p.y[k]);
                    if (d > r) r = d;
                    // Leaves only the rest of this part; r already exceeds best, so the sample is
                    // rejected whatever later parts add.
                    if (r > best) break;
                }
            if (best > r) {
                best = r;
                c.found = true;
                c.r = r;
                c.x = x;
                c.y = y;
            }
        }
    }
    return c;
}

Circle EnclosingCircle(const FigureView& f, const FigureBox& box) {
    Nodes n(f);
    Circle c;
    // Without nodes there is no circle and found stays false.
    if (n.size() == 0) return c;
    // The farthest node from a sample is a vertex of the hull.
    const std::vector<std::size_t> hull = HullVertices(n);
    std::vector<double> vx, vy;
    for (std::size_t i : hull) {
        vx.push_back(n.x[i]);
        vy.push_back(n.y[i]);
    }
    const double hminx = *std::min_element(vx.begin(), vx.end()), hmaxx = *std::max_element(vx.begin(), vx.end());
    const double hminy = *std::min_element(vy.begin(), vy.end()), hmaxy = *std::max_element(vy.begin(), vy.end());
    const std::size_t h = vx.size();
    // The scan starts at the vertex that was farthest for the previous sample, so the stop test
    // tends to fire early for neighbouring samples.
    std::size_t hint = 0;
    auto far = [&](double x, double y, double stop) {
        // The largest distance, or a value of at least `stop` once it cannot
        // be smaller.
        double r = -1e300;
        std::size_t at = hint;
        for (std::size_t t = 0; t < h; ++t) {
            const std::size_t i = (hint + t) % h;
            const double d = FarDistance(x, y, vx[i], vy[i]);
            if (d > r) {
                r = d;
                at = i;
                if (r >= stop) break;
            }
        }
        hint = at;
        return r;
    };
    // An upper bound of the smallest value: the sample in the middle.
    const double upper = far(SampleX(box, kGridSide / 2), SampleY(box, kGridSide / 2), INFINITY);
    // Distance from v to the farther of lo and hi; some hull vertex lies at least this far on that
    // axis. E.g. v = 2, lo = 0, hi = 10 gives 8.
    auto lowerBound = [](double v, double lo, double hi) {
        const double a = v - lo, b = v - hi;
        return std::max(std::sqrt(a * a), std::sqrt(b * b));
    };
    double best = 1e300;
    const std::vector<double> ys = SampleYs(box);
    for (int l = 1; l <= kGridSide; ++l) {
        const double x = SampleX(box, l);
        const double lx = lowerBound(x, hminx, hmaxx);
        // No sample of the column can reach the smallest value.
        if (lx > upper || lx >= best) continue;
        for (int m = 1; m <= kGridSide; ++m) {
            const double y = ys[static_cast<std::size_t>(m - 1)];
            const double ly = lowerBound(y, hminy, hmaxy);
            if (ly > upper || ly >= best) continue;
            // A stop just above upper lets values equal to upper be found exactly. Skipping r >
            // upper or r >= best keeps the same first winning sample as PlainEnclosingCircle.
            const double r = far(x, y, std::min(best, std::nextafter(upper, INFINITY)));
            if (r > upper || r >= best) continue;
            best = r;
            c.found = true;
            c.r = r;
            c.x = x;
            c.y = y;
        }
    }
    return c;
}

// ---------------------------------------------------------------- grid centre

GeoFault PlainGridCentre(const FigureView& f, const FigureBox& box, Centre& out) {
    // out is cleared first, so a fault returns with found false.
    out = Centre{};
    AreaFigure area(f);
    double n = 0, sx = 0, sy = 0;
    for (int l = 1; l <= kGridSide; ++l) {
        const double x = SampleX(box, l);
        for (int m = 1; m <= kGridSide; ++m) {
            const double y = SampleY(box, m);
            int h = 0;
            // h == 1 marks a sample inside; the centre is the mean of the inside samples.
            if (GeoFault g = area.hit(x, y, h); Failed(g)) return g;
            if (h != 1) continue;
            n += 1;
            sx += x;
            sy += y;
        }
    }
    if (n > 0) {
        out.found = true;
        out.x = sx / n;
        out.y = sy / n;
    }
    return GeoFault::None;
}

GeoFault GridCentre(const FigureView& f, const FigureBox& box, Centre& out) {
    out = Centre{};
    AreaFigure area(f);
    // The tester falls back to area.hit itself, so the result matches PlainGridCentre sample for
    // sample.
    ColumnTester tester(f, area);
    const std::vector<double> ys = SampleYs(box);
    std::vector<char> inside;
    double n = 0, sx = 0, sy = 0;
    for (int l = 1; l <= kGridSide; ++l) {
        const double x = SampleX(box, l);
        if (GeoFault g = tester.column(x, ys, inside); Failed(g)) return g;
        for (std::size_t m = 0; m < ys.size(); ++m) {
            if (!inside[m]) continue;
            n += 1;
            sx += x;
            sy += ys[m];
        }
    }
    if (n > 0) {
        out.found = true;
        out.x = sx / n;
        out.y = sy / n;
    }
    return GeoFault::None;
}

// ---------------------------------------------------------------- inscribed circle

GeoFault PlainInscribedCircle(const FigureView& f, const FigureBox& box, Circle& out) {
    // For each inside sample, the distance to the nearest ring; the largest such distance wins.
    out = Circle{};
    AreaFigure area(f);
    double best = -1e300;
    std::vector<double> rx, ry;
    for (int l = 1; l <= kGridSide; ++l) {
        const double x = SampleX(box, l);
        for (int m = 1; m <= kGridSide; ++m) {
            const double y = SampleY(box, m);
            int h = 0;
            if (GeoFault g = area.hit(x, y, h); Failed(g)) return g;
            if (h != 1) continue;
            double r = 1e300;
            for (const PartView& p : f.parts) {
                const std::size_t n = std::min(p.x.size(), p.y.size());
                // Each ring is closed by repeating its first node before the distance is taken.
                rx.assign(p.x.begin(), p.x.begin() + static_cast<std::ptrdiff_t>(n));
                ry.assign(p.y.begin(), p.y.begin() + static_cast<std::ptrdiff_t>(n));
                if (n > 0) {
                    rx.push_back(rx[0]);
                    ry.push_back(ry[0]);
                }
                double d = 1e300;
                dist_point_line(d, x, y, static_cast<int>(rx.size()), rx, ry);
                if (d < r) r = d;
                // The sample can no longer beat best, so the remaining parts are skipped.
                if (r < best) break;
            }
            // A strict improvement keeps the first sample in scan order on ties.
            if (best < r) {
                best = r;
                out.found = true;
                out.r = r;
                out.x = x;
                out.y = y;
            }
        }
    }
    return GeoFault::None;
}

GeoFault InscribedCircle(const FigureView& f, const FigureBox& box, Circle& out) {
    out = Circle{};
    AreaFigure area(f);
    ColumnTester tester(f, area);
    const std::vector<double> ys = SampleYs(box);
    std::vector<double> xs(kGridSide);
    // The inside samples of every column, as runs [from, to) of m - 1.
    std::vector<std::vector<std::pair<int, int>>> runs(kGridSide);
    std::vector<char> inside;
    // Largest absolute coordinate, used to scale slack below.
    double scale = 0;
    for (const PartView& p : f.parts)
        for (std::size_t k = 0; k < p.x.size() && k < p.y.size(); ++k)
            scale = std::max({scale, std::fabs(p.x[k]), std::fabs(p.y[k])});
    for (int l = 1; l <= kGridSide; ++l) {
        xs[static_cast<std::size_t>(l - 1)] = SampleX(box, l);
        if (GeoFault g = tester.column(xs[static_cast<std::size_t>(l - 1)], ys, inside); Failed(g)) return g;
        for (int m = 0; m < kGridSide;) {
            if (!inside[static_cast<std::size_t>(m)]) {
                ++m;
                continue;
            }
            // Extends the run over consecutive inside samples; e is one past its last.
            int e = m;
            while (e < kGridSide && inside[static_cast<std::size_t>(e)]) ++e;
            runs[static_cast<std::size_t>(l - 1)].push_back({m, e});
            m = e;
        }
    }
    // Blocks of samples, each bounded from above by the distance of its
    // centre to the rings plus its half diagonal (the distance to the rings
    // changes no faster than the position).
    constexpr int kBlock = 25;
    struct Block {
        int l0, l1, m0, m1;  // 0-based, half open
        double cx, cy, rc, ub;
    };
    std::vector<Block> blocks;
    for (int l0 = 0; l0 < kGridSide; l0 += kBlock)
        for (int m0 = 0; m0 < kGridSide; m0 += kBlock) {
            Block b{l0, std::min(l0 + kBlock, kGridSide), m0, std::min(m0 + kBlock, kGridSide), 0, 0, 0, 0};
            // A block without any inside sample is dropped.
            bool any = false;
            for (int l = b.l0; l < b.l1 && !any; ++l)
                for (auto [from, to] : runs[static_cast<std::size_t>(l)])
                    if (from < b.m1 && to > b.m0) any = true;
            if (!any) continue;
            const double xa = xs[static_cast<std::size_t>(b.l0)], xb = xs[static_cast<std::size_t>(b.l1 - 1)];
            const double ya = ys[static_cast<std::size_t>(b.m0)], yb = ys[static_cast<std::size_t>(b.m1 - 1)];
            b.cx = (xa + xb) / 2;
            b.cy = (ya + yb) / 2;
            b.rc = 1e300;
            area.ringDistance(b.cx, b.cy, b.rc);
            // No sample of the block can lie farther from the rings than the centre's distance
            // plus the half diagonal.
            b.ub = b.rc + std::hypot(xb - xa, yb - ya) / 2;
            blocks.push_back(b);
        }
    // Highest bound first, so the loop can stop at the first block that cannot reach best.
    std::sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) { return a.ub > b.ub; });
    double best = -1e300;
    int bestL = INT_MAX, bestM = INT_MAX;
    // Tolerance that grows with the magnitude of the values, so rounding in ringDistance never
    // prunes a sample that ties best; e.g. scale 1000 and v = 5 give about 1e-6.
    auto slack = [scale](double v) { return 1e-9 * (1 + std::fabs(v) + scale); };
    for (const Block& b : blocks) {
        if (b.ub + slack(b.ub) < best) break;
        for (int l = b.l0; l < b.l1; ++l) {
            const double x = xs[static_cast<std::size_t>(l)];
            for (auto [from, to] : runs[static_cast<std::size_t>(l)]) {
                for (int m = std::max(from, b.m0); m < std::min(to, b.m1); ++m) {
                    const double y = ys[static_cast<std::size_t>(m)];
                    // Tighter bound for this sample alone, using its own distance from the block
                    // centre.
                    const double ub = b.rc + std::hypot(x - b.cx, y - b.cy);
                    if (ub + slack(ub) < best) continue;
                    double r = 1e300;
                    area.ringDistance(x, y, r);
                    // Blocks are visited out of scan order, so ties go explicitly to the smallest
                    // (l, m), as in PlainInscribedCircle's scan.
                    if (r > best || (r == best && (l < bestL || (l == bestL && m < bestM)))) {
                        best = r;
                        bestL = l;
                        bestM = m;
                        out.found = true;
                        out.r = r;
                        out.x = x;
                        out.y = y;
                    }
                }
            }
        }
    }
    return GeoFault::None;
}

}  // namespace tv
