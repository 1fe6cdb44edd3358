#include "terrain/flow_routing.h"

#include <algorithm>
#include <cmath>

#include "core/category.h"
#include "core/numform.h"
#include "terrain/columns.h"
#include "terrain/flow_still_water.h"

namespace tv {

void DirectionOffsets(int ny, int off[8]) {
    off[kE] = ny;
    off[kW] = -ny;
    off[kN] = 1;
    off[kS] = -1;
    off[kNE] = ny + 1;
    off[kSW] = -ny - 1;
    off[kSE] = ny - 1;
    off[kNW] = -ny + 1;
}

std::vector<char> InteriorFlags(int nx, int ny) {
    std::vector<char> in(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny), 0);
    for (int c = 2; c <= nx - 1; ++c)
        for (int r = 2; r <= ny - 1; ++r) in[static_cast<std::size_t>(c - 1) * ny + (r - 1)] = 1;
    return in;
}

namespace {

// Calls fn(i) for every interior cell i, column by column, with the
// progress of the label before each column.
template <class Fn>
void ForInteriorCells(const Dem& dem, const char* label, const Feedback& progress, Fn fn) {
    for (int c = 2; c <= dem.nx - 1; ++c) {
        ColumnProgress(progress, label, c, dem.nx);
        // The window closed: RouteFlow asks the feedback again.
        if (progress.stopRequested()) return;
        for (int r = 2; r <= dem.ny - 1; ++r) fn(dem.idx(r, c));
    }
}

// The unit normal of the surface at every interior cell: its components along
// x and y, and along the two diagonals (a: SW to NE, b: SE to NW).
struct SurfaceNormals {
    std::vector<double> x, y, a, b;
};

SurfaceNormals NormalsOf(const Dem& dem, const Feedback& progress) {
    const std::size_t n = dem.size();
    const std::size_t sny = static_cast<std::size_t>(dem.ny);
    SurfaceNormals normals{std::vector<double>(n, 0.0), std::vector<double>(n, 0.0), std::vector<double>(n, 0.0),
                           std::vector<double>(n, 0.0)};
    std::vector<double>& nxv = normals.x;
    std::vector<double>& nyv = normals.y;
    std::vector<double>& nav = normals.a;
    std::vector<double>& nbv = normals.b;
    const double diag = std::sqrt(dem.dx * dem.dx + dem.dy * dem.dy);
    ForInteriorCells(dem, "傾斜計算", progress, [&](std::size_t i) {
        const double p = (dem.h[i + sny] - dem.h[i - sny]) / (2 * dem.dx);
        const double q = (dem.h[i + 1] - dem.h[i - 1]) / (2 * dem.dy);
        const double k = std::sqrt(1 + p * p + q * q);
        nxv[i] = -p / k;
        nyv[i] = -q / k;
        const double a = -(dem.h[i + sny + 1] - dem.h[i - sny - 1]) / (2 * diag);
        const double b = -(dem.h[i - sny + 1] - dem.h[i + sny - 1]) / (2 * diag);
        const double kd = std::sqrt(1 + a * a + b * b);
        nav[i] = a / kd;
        nbv[i] = b / kd;
    });
    return normals;
}

// The heights the routing works on: the outer ring lies below every cell.
std::vector<double> RoutingHeights(const Dem& dem, const std::vector<char>& inside) {
    std::vector<double> h = dem.h;
    for (std::size_t i = 0; i < h.size(); ++i)
        if (!inside[i]) h[i] = -1E300;
    return h;
}

// Whether the neighbour of cell i in direction d lies lower.
bool Lower(const std::vector<double>& h, const int off[8], std::size_t i, int d) {
    return h[i] > h[static_cast<std::size_t>(static_cast<long long>(i) + off[d])];
}

// Shares towards the four neighbours along the axes (8 per cell), split
// between the two that the steepest descent lies between and kept only
// towards lower neighbours.
void AxisShares(const Dem& dem, const std::vector<double>& h, const SurfaceNormals& normals, const int off[8],
                std::vector<double>& sh, const Feedback& progress) {
    ForInteriorCells(dem, "セル移動計算", progress, [&](std::size_t i) {
        double* s = &sh[i * 8];
        const double vx = normals.x[i], vy = normals.y[i];
        if (vx == 0 && vy == 0) return;
        if (vx == 0) {
            s[vy > 0 ? kN : kS] = 1;
        } else if (vy == 0) {
            s[vx > 0 ? kE : kW] = 1;
        } else {
            const int X = vx > 0 ? kE : kW;
            const int Y = vy > 0 ? kN : kS;
            const double t = std::fabs(vy / vx);
            if (t <= dem.dy / dem.dx) {
                s[Y] = dem.dx * t / (2 * dem.dy);
                s[X] = 1 - s[Y];
            } else {
                s[X] = dem.dy / (2 * dem.dx * t);
                s[Y] = 1 - s[X];
            }
        }
        for (int d = kE; d <= kS; ++d)
            if (!Lower(h, off, i, d)) s[d] = 0;
        const double sum = s[kE] + s[kW] + s[kN] + s[kS];
        if (sum > 0)
            for (int d = kE; d <= kS; ++d) s[d] /= sum;
    });
}

// Shares towards the diagonal neighbours of the cells that pass nothing
// along the axes: down the steeper diagonal, or half each way where both
// are alike.
void DiagonalShares(const Dem& dem, const std::vector<double>& h, const SurfaceNormals& normals, const int off[8],
                    std::vector<double>& sh, const Feedback& progress) {
    ForInteriorCells(dem, "斜移動計算", progress, [&](std::size_t i) {
        double* s = &sh[i * 8];
        if (s[kE] != 0 || s[kW] != 0 || s[kN] != 0 || s[kS] != 0) return;
        const double a = normals.a[i], b = normals.b[i];
        if (a > 0) s[kNE] = 1;
        if (a < 0) s[kSW] = 1;
        if (b > 0) s[kNW] = 1;
        if (b < 0) s[kSE] = 1;
        for (int d = kNE; d <= kNW; ++d)
            if (!Lower(h, off, i, d)) s[d] = 0;
        const bool onA = s[kNE] > 0 || s[kSW] > 0;
        const bool onB = s[kNW] > 0 || s[kSE] > 0;
        if (onA && onB) {
            if (std::fabs(a) > std::fabs(b)) {
                s[kNW] = s[kSE] = 0;
            } else if (std::fabs(b) > std::fabs(a)) {
                s[kNE] = s[kSW] = 0;
            } else {
                for (int d = kNE; d <= kNW; ++d)
                    if (s[d] > 0) s[d] = 0.5;
            }
        }
    });
}

// Still cells: interior cells that pass nothing on are marked -1.
void MarkStillCells(const std::vector<char>& inside, const std::vector<double>& sh, std::vector<int>& still) {
    still.assign(inside.size(), 0);
    for (std::size_t i = 0; i < inside.size(); ++i) {
        if (!inside[i]) continue;
        const double* s = &sh[i * 8];
        bool any = false;
        for (int d = 0; d < 8; ++d) any = any || s[d] != 0;
        if (!any) still[i] = -1;
    }
}

// Flat links between level still cells: a level still cell passes equal
// shares to its neighbours that are level still cells of the same height.
void LinkLevelFlats(const Dem& dem, const std::vector<double>& h, const SurfaceNormals& normals, const int off[8],
                    const std::vector<int>& still, std::vector<double>& sh, const Feedback& progress) {
    auto levelStill = [&](std::size_t i) { return still[i] == -1 && normals.x[i] == 0 && normals.y[i] == 0; };
    ForInteriorCells(dem, "平坦止水", progress, [&](std::size_t i) {
        if (!levelStill(i)) return;
        int m = 0;
        bool link[8] = {};
        for (int d = 0; d < 8; ++d) {
            const std::size_t j = static_cast<std::size_t>(static_cast<long long>(i) + off[d]);
            if (levelStill(j) && h[j] == h[i]) {
                link[d] = true;
                ++m;
            }
        }
        for (int d = 0; d < 8; ++d)
            if (link[d]) sh[i * 8 + static_cast<std::size_t>(d)] = 1.0 / m;
    });
}

// Where a move into cell y lands: the cell, or -k for every cell of its
// still-water area k.
int Destination(const std::vector<int>& still, int y) {
    const int t = still[static_cast<std::size_t>(y)];
    return t > 0 ? -t : y;
}

// The moves of the flowing cells in record order, and where each cell's
// moves start.
void StoreCellMoves(const Dem& dem, const std::vector<char>& inside, const int off[8], FlowRouting& out,
                    const Feedback& progress) {
    const int nx = dem.nx, ny = dem.ny;
    const std::size_t n = dem.size();
    const std::vector<double>& sh = out.shares;
    const std::vector<int>& still = out.still;
    out.moves.clear();
    out.fromStart.assign(n + 1, 0);
    static const int kOrder[8] = {kW, kE, kS, kN, kSW, kNE, kNW, kSE};
    for (int c = 1; c <= nx; ++c) {
        if (c >= 2 && c <= nx - 1) ColumnProgress(progress, "移動情報格納", c, nx);
        if (progress.stopRequested()) return;
        for (int r = 1; r <= ny; ++r) {
            const std::size_t i = dem.idx(r, c);
            out.fromStart[i] = out.moves.size();
            if (!inside[i]) continue;
            const int k = still[i];
            if (k == 0) {
                for (int d : kOrder) {
                    const double f = sh[i * 8 + static_cast<std::size_t>(d)];
                    if (f > 0)
                        out.moves.push_back({static_cast<int>(i), Destination(still, static_cast<int>(i) + off[d]), f});
                }
            }
        }
    }
    out.fromStart[n] = out.moves.size();
}

// The moves of the areas' cells: one per area and outlet, with each cell's
// share for that outlet.
void StoreAreaMoves(FlowRouting& out) {
    out.areaMoves.clear();
    out.areaStart.assign(static_cast<std::size_t>(out.areas) + 2, 0);
    for (int k = 1; k <= out.areas; ++k) {
        out.areaStart[static_cast<std::size_t>(k)] = out.areaMoves.size();
        const std::vector<int>& outs = out.outlets[static_cast<std::size_t>(k)];
        const double q = static_cast<double>(outs.size());
        const double a = static_cast<double>(out.areaCells[static_cast<std::size_t>(k)].size());
        const double f = 1 / (q * a);
        for (int o : outs) out.areaMoves.push_back({-k, Destination(out.still, o), f});
    }
    out.areaStart[static_cast<std::size_t>(out.areas) + 1] = out.areaMoves.size();
}

}  // namespace

long long StillAreaLimit(int nx, int ny, double percent) {
    const long long n = RoundHalfEvenInt(static_cast<double>(nx) * static_cast<double>(ny) * percent / 100);
    return std::max<long long>(1000, n);
}

std::vector<double> FlowBearing(const Dem& dem) {
    std::vector<double> b(dem.size(), 0.0);
    const std::size_t ny = static_cast<std::size_t>(dem.ny);
    const double twoPi = kPi + kPi;
    for (int c = 2; c <= dem.nx - 1; ++c)
        for (int r = 2; r <= dem.ny - 1; ++r) {
            const std::size_t i = dem.idx(r, c);
            const double p = (dem.h[i + ny] - dem.h[i - ny]) / (2 * dem.dx);
            const double q = (dem.h[i + 1] - dem.h[i - 1]) / (2 * dem.dy);
            double v = kPi / 2 - atn2(-p, -q);
            if (v < 0) v += twoPi;
            if (v > twoPi) v -= twoPi;
            b[i] = v;
        }
    return b;
}

FlowStatus RouteFlow(const Dem& dem, long long amax, FlowRouting& out, const Feedback& progress) {
    out = FlowRouting{};
    out.nx = dem.nx;
    out.ny = dem.ny;
    // A stop the feedback asks for (the window closed) ends the routing
    // after the step in work.
    const FlowStatus stopped{false, {}};
    if (progress) progress("集水面積");
    const SurfaceNormals normals = NormalsOf(dem, progress);
    if (progress.stopRequested()) return stopped;
    const std::vector<char> inside = InteriorFlags(dem.nx, dem.ny);
    std::vector<double> h = RoutingHeights(dem, inside);
    int off[8];
    DirectionOffsets(dem.ny, off);
    out.shares.assign(dem.size() * 8, 0.0);
    AxisShares(dem, h, normals, off, out.shares, progress);
    if (progress.stopRequested()) return stopped;
    DiagonalShares(dem, h, normals, off, out.shares, progress);
    if (progress.stopRequested()) return stopped;
    MarkStillCells(inside, out.shares, out.still);
    LinkLevelFlats(dem, h, normals, off, out.still, out.shares, progress);
    if (progress.stopRequested()) return stopped;
    const bool found = FindStillWater(dem, h, amax, out, progress);
    if (progress.stopRequested()) return stopped;
    if (!found) return {false, "止水域が広すぎます"};
    StoreCellMoves(dem, inside, off, out, progress);
    if (progress.stopRequested()) return stopped;
    StoreAreaMoves(out);
    return {};
}

}  // namespace tv
