/*
 * Turns point values into raster cells. ValuedPoints and CheckNumericValues read one attribute of
 * the point file, and PointCells maps a coordinate to zero to four cells. FillCells writes either
 * the latest value or the mean of numeric values per cell. Kesson checks every chosen name first
 * and then fills variable firstNew onward. NearestPoint runs Kesson, then gives each cell still
 * missing the value of the nearest valued point through a NearestIndex. That index is a k-d tree
 * whose leaves hold up to eight points and which returns the same index as its plain loop.
 */
#include "surfaces/point_fill.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/variables.h"
#include "core/missing_value.h"
#include "core/file_common.h"
#include "core/numform.h"
#include "core/raster_grid.h"

namespace tv {

std::string BadNameMessage(const std::string& name) { return "変数名が不正です　" + name; }

std::string CheckRasterExtent(const RasterData& r) {
    // The width or height may be negative (xto below xfrom); only a zero or non-finite extent is
    // refused, and the negated test also fails on NaN.
    const double w = r.xto - r.xfrom, h = r.yto - r.yfrom;
    if (!(std::isfinite(w) && std::isfinite(h) && w != 0 && h != 0 && r.pixelx() > 0 && r.pixely() > 0))
        return "ラスタの範囲が0なので計算できません";
    return {};
}

std::vector<ValuedPoint> ValuedPoints(const VectorData& points, int k) {
    std::vector<ValuedPoint> out;
    for (int j = 1; j <= points.objn(); ++j) {
        // A point figure without a node is skipped; only the first node of the first part is used
        // as its position.
        if (points.objtype(j) != "point" || points.Polygonnode(j, 1) < 1) continue;
        if (IsMissingValue(points.val(j, k))) continue;
        out.push_back({points.nodex(j, 1, 1), points.nodey(j, 1, 1), j});
    }
    return out;
}

std::string CheckNumericValues(const VectorData& points, int k) {
    // Text variables take any value, so only numeric attributes are scanned.
    if (IsTextVariable(points.valname(k))) return {};
    for (int j = 1; j <= points.objn(); ++j) {
        if (points.objtype(j) != "point") continue;
        std::string_view v = points.val(j, k);
        double d;
        // Missing values pass; the first value that is not a strict number ends the scan with its
        // message.
        if (IsMissingValue(v) || StrictNumber(v, d)) continue;
        return "数値ではない値があります：図形 " + std::string(points.objname(j)) + "　変数 " + points.valname(k) +
               "　値 " + std::string(v);
    }
    return {};
}

namespace {

// ex or ey of the cell rule, or NaN when the grid has no width.
double CellCoordinate(double v, double from, double to, int pixels) { return (v - from) / (to - from) * pixels + 1; }

// The indices of one axis: {Int(e)}, or {e, e - 1} for a whole e in mean
// mode; only those in 1..pixels.
int AxisCells(double e, int pixels, bool meanMode, int out[2]) {
    // e is the 1-based cell coordinate: with from 0, to 100 and 10 pixels, x = 25 gives e = 3.5
    // and column 3. x = 100 gives e = 11, kept by the pixels + 2 bound so that mean mode can still
    // count it in column 10.
    if (!std::isfinite(e) || e < 0 || e >= static_cast<double>(pixels) + 2) return 0;
    double f = std::floor(e);
    int n = 0;
    auto add = [&](double i) {
        if (i >= 1 && i <= pixels) out[n++] = static_cast<int>(i);
    };
    add(f);
    // A whole e lies on the border between cells e - 1 and e; x = 30 above gives columns 4 and 3.
    if (meanMode && f == e) add(e - 1);
    return n;
}

}  // namespace

// The cells are every pairing of the column and row candidates: one in replace mode, up to four
// for a point on a cell corner in mean mode, none for a point off the grid.
int PointCells(const RasterData& grid, double x, double y, bool meanMode, CellIndex out[4]) {
    int cs[2], rs[2];
    int nc = AxisCells(CellCoordinate(x, grid.xfrom, grid.xto, grid.pixelx()), grid.pixelx(), meanMode, cs);
    int nr = AxisCells(CellCoordinate(y, grid.yfrom, grid.yto, grid.pixely()), grid.pixely(), meanMode, rs);
    int n = 0;
    for (int a = 0; a < nc; ++a)
        for (int b = 0; b < nr; ++b) out[n++] = {cs[a], rs[b]};
    return n;
}

namespace {

// Fills variable v of the raster from the points of attribute k.
void FillCells(const VectorData& points, int k, RasterData& raster, int v, bool replace, const FillProgress& p) {
    // Text variables always replace, whatever the setting, since they cannot be averaged.
    const bool meanMode = !replace && !IsTextVariable(points.valname(k));
    const int nx = raster.pixelx(), ny = raster.pixely();
    std::vector<double> sum;
    std::vector<int> count;
    if (meanMode) {
        // sum and count are row-major and 0-based through at(): with nx = 10, cell c = 3, r = 2 is
        // index 12.
        sum.assign(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny), 0.0);
        count.assign(sum.size(), 0);
    }
    auto at = [nx](const CellIndex& ci) {
        return static_cast<std::size_t>(ci.r - 1) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(ci.c - 1);
    };
    ProgressTicker ticker(p.run, "", " %");
    const int objn = points.objn();
    for (int j = 1; j <= objn; ++j) {
        ticker.tick(Percent(j, objn));
        if (points.objtype(j) != "point" || points.Polygonnode(j, 1) < 1) continue;
        std::string_view value = points.val(j, k);
        if (IsMissingValue(value)) continue;
        CellIndex cells[4];
        int n = PointCells(raster, points.nodex(j, 1, 1), points.nodey(j, 1, 1), meanMode, cells);
        if (!meanMode) {
            // Points come in file order, so a later point in the same cell overwrites an earlier
            // one.
            if (n == 1) raster.setVal(v, cells[0].r, cells[0].c, value);
            continue;
        }
        double d = 0;
        StrictNumber(value, d);  // checked before the run
        for (int i = 0; i < n; ++i) {
            sum[at(cells[i])] += d;
            ++count[at(cells[i])];
        }
    }
    if (!meanMode) return;
    RasterGrid means(nx, ny);
    for (int r = 1; r <= ny; ++r)
        for (int c = 1; c <= nx; ++c) {
            std::size_t i = at({c, r});
            // Only cells with at least one point get a mean; values 2 and 5 in one cell give 3.5.
            if (count[i] > 0) means.at(r, c) = sum[i] / count[i];
        }
    WriteRasterGrid(raster, v, means);
}

// The attribute of every chosen name, or the message of the first that has
// none or holds a value that is not a number.
std::string ResolveNames(const VectorData& points, const std::vector<std::string>& names, std::vector<int>& attrs) {
    // Every name is resolved and checked before any variable is filled, so a bad name or value
    // fails with the raster unchanged.
    attrs.clear();
    for (const std::string& name : names) {
        int k = AttributeIndex(points, name);
        // AttributeIndex gives 0 for a name the point file lacks.
        if (k == 0) return BadNameMessage(name);
        if (std::string m = CheckNumericValues(points, k); !m.empty()) return m;
        attrs.push_back(k);
    }
    return {};
}

}  // namespace

std::string Kesson(const VectorData& points, RasterData& raster, const PointFillSettings& s, const FillProgress& p) {
    std::vector<int> attrs;
    // The e-th resolved attribute fills raster variable firstNew + e, following the order of
    // s.names.
    if (std::string m = ResolveNames(points, s.names, attrs); !m.empty()) return m;
    for (std::size_t e = 0; e < attrs.size(); ++e) {
        p.status("代入中　変数名 " + points.valname(attrs[e]));
        FillCells(points, attrs[e], raster, s.firstNew + static_cast<int>(e), s.replace, p);
    }
    return {};
}

std::string NearestPoint(const VectorData& points, RasterData& raster, const PointFillSettings& s,
                         const FillProgress& p) {
    if (std::string m = Kesson(points, raster, s, p); !m.empty()) return m;
    const int nx = raster.pixelx(), ny = raster.pixely();
    const double cells = static_cast<double>(nx) * ny;
    for (std::size_t e = 0; e < s.names.size(); ++e) {
        // Kesson has already resolved every name, so k is a valid attribute here.
        const int k = AttributeIndex(points, s.names[e]);
        const int v = s.firstNew + static_cast<int>(e);
        p.status("近接point探索中　変数名 " + points.valname(k));
        // src, xs and ys share one order, so an index returned by the tree picks the matching
        // figure in src.
        std::vector<ValuedPoint> src = ValuedPoints(points, k);
        std::vector<double> xs, ys;
        xs.reserve(src.size());
        ys.reserve(src.size());
        for (const ValuedPoint& q : src) {
            xs.push_back(q.x);
            ys.push_back(q.y);
        }
        NearestIndex index(std::move(xs), std::move(ys));
        ProgressTicker ticker(p.run, "", " %");
        // Cell centres sit half a cell in: with xfrom 0, xto 100 and nx 10, w is 10 and column 3
        // has its centre at 25.
        const double w = (raster.xto - raster.xfrom) / nx, h = (raster.yto - raster.yfrom) / ny;
        for (int c = 1; c <= nx; ++c) {
            const double cx = raster.xfrom + w * (c - 0.5);
            for (int r = 1; r <= ny; ++r) {
                // Progress counts cells column by column, matching the loop order.
                ticker.tick(Percent(static_cast<double>(c - 1) * ny + r, cells));
                // Cells Kesson filled keep their own point's value; only missing cells are looked
                // up.
                if (!IsMissingValue(raster.val(v, r, c))) continue;
                int best = index.nearest(cx, raster.yfrom + h * (r - 0.5));
                // -1 comes only when the attribute has no valued point; the cell then stays
                // missing.
                if (best < 0) continue;
                const ValuedPoint& q = src[static_cast<std::size_t>(best)];
                // The point's value text is copied as it stands, not a mean.
                raster.setVal(v, r, c, points.val(q.figure, k));
            }
        }
    }
    return {};
}

// ---------------------------------------------------------------- k-d tree

namespace {
constexpr int kLeafSize = 8;

double Gap(double q, double lo, double hi) {
    // Distance of q from [lo, hi] as the plain loop would compute it for the
    // nearest possible coordinate: q - hi or lo - q. Rounding is monotone, so
    // no point of the box gives a smaller square.
    if (q < lo) return lo - q;
    if (q > hi) return q - hi;
    return 0;
}
}  // namespace

// order_ starts as 0..n-1 and build reorders it so that each node owns a contiguous range of it.
NearestIndex::NearestIndex(std::vector<double> x, std::vector<double> y) : x_(std::move(x)), y_(std::move(y)) {
    order_.resize(x_.size());
    std::iota(order_.begin(), order_.end(), 0);
    // An empty set builds no node; nearest returns -1 before touching nodes_.
    if (!order_.empty()) {
        nodes_.reserve(2 * order_.size() / kLeafSize + 2);
        build(0, static_cast<int>(order_.size()), 0);
    }
}

// The node's slot is taken before its children, so the root is node 0. The box spans its range,
// and a range larger than kLeafSize splits at its median along the wider side of the box. For 20
// points that gives ranges of 10 and 10, then leaves of 5.
int NearestIndex::build(int begin, int end, int depth) {
    int id = static_cast<int>(nodes_.size());
    nodes_.push_back({});
    double x0 = x_[static_cast<std::size_t>(order_[static_cast<std::size_t>(begin)])], x1 = x0;
    double y0 = y_[static_cast<std::size_t>(order_[static_cast<std::size_t>(begin)])], y1 = y0;
    for (int i = begin; i < end; ++i) {
        std::size_t k = static_cast<std::size_t>(order_[static_cast<std::size_t>(i)]);
        x0 = std::min(x0, x_[k]);
        x1 = std::max(x1, x_[k]);
        y0 = std::min(y0, y_[k]);
        y1 = std::max(y1, y_[k]);
    }
    int left = -1, right = -1;
    if (end - begin > kLeafSize) {
        bool alongX = (x1 - x0) >= (y1 - y0);
        (void)depth;
        int mid = begin + (end - begin) / 2;
        const std::vector<double>& key = alongX ? x_ : y_;
        std::nth_element(order_.begin() + begin, order_.begin() + mid, order_.begin() + end, [&key](int a, int b) {
            return key[static_cast<std::size_t>(a)] < key[static_cast<std::size_t>(b)];
        });
        left = build(begin, mid, depth + 1);
        right = build(mid, end, depth + 1);
    }
    // The node is written by index after the recursion, because the children's push_back may
    // reallocate nodes_.
    nodes_[static_cast<std::size_t>(id)] = {x0, y0, x1, y1, begin, end, left, right};
    return id;
}

void NearestIndex::search(int node, double qx, double qy, double& best, int& bestIndex) const {
    const Node& n = nodes_[static_cast<std::size_t>(node)];
    double gx = Gap(qx, n.x0, n.x1), gy = Gap(qy, n.y0, n.y1);
    // A box is pruned only when its nearest possible square is strictly larger than best; an equal
    // one is still searched so that a lower index on a tie is found.
    if (gx * gx + gy * gy > best) return;
    if (n.left < 0) {
        for (int i = n.begin; i < n.end; ++i) {
            int k = order_[static_cast<std::size_t>(i)];
            double dx = qx - x_[static_cast<std::size_t>(k)], dy = qy - y_[static_cast<std::size_t>(k)];
            double d = dx * dx + dy * dy;
            // On equal squares the lower index wins, the same answer as nearestPlain, which keeps
            // the first strict minimum.
            if (d < best || (d == best && k < bestIndex)) {
                best = d;
                bestIndex = k;
            }
        }
        return;
    }
    const Node& a = nodes_[static_cast<std::size_t>(n.left)];
    const Node& b = nodes_[static_cast<std::size_t>(n.right)];
    double ax = Gap(qx, a.x0, a.x1), ay = Gap(qy, a.y0, a.y1);
    double bx = Gap(qx, b.x0, b.x1), by = Gap(qy, b.y0, b.y1);
    // The nearer child goes first so that best shrinks early and more of the other child is
    // pruned.
    if (ax * ax + ay * ay <= bx * bx + by * by) {
        search(n.left, qx, qy, best, bestIndex);
        search(n.right, qx, qy, best, bestIndex);
    } else {
        search(n.right, qx, qy, best, bestIndex);
        search(n.left, qx, qy, best, bestIndex);
    }
}

int NearestIndex::nearest(double qx, double qy) const {
    if (x_.empty()) return -1;
    // 1E+300 is the starting bound, so a point whose square reaches it is never taken by the tree
    // search.
    double best = 1E+300;
    int bestIndex = -1;
    // The previous answer seeds best; neighbouring cells of NearestPoint usually share a nearest
    // point, which prunes most boxes at once.
    if (hint_ >= 0) {
        double dx = qx - x_[static_cast<std::size_t>(hint_)], dy = qy - y_[static_cast<std::size_t>(hint_)];
        double d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            bestIndex = hint_;
        }
    }
    search(0, qx, qy, best, bestIndex);
    if (bestIndex < 0) return nearestPlain(qx, qy);  // every distance 1E+300 or more
    // hint_ is mutable, so nearest changes state even though it is const.
    hint_ = bestIndex;
    return bestIndex;
}

int NearestIndex::nearestPlain(double qx, double qy) const {
    double best = 1E+300;
    int bestIndex = -1;
    // A strict comparison keeps the first index among equal squares.
    for (std::size_t k = 0; k < x_.size(); ++k) {
        double dx = qx - x_[k], dy = qy - y_[k];
        double d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            bestIndex = static_cast<int>(k);
        }
    }
    return bestIndex;
}

}  // namespace tv
