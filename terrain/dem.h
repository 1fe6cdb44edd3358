// Elevation grids of the terrain tools and the local operators on them.
//
// A grid holds one double per cell in column-major order (columns outer, rows
// inner), the order in which the terrain tools scan their cells: index
// (c - 1) * ny + (r - 1) for row r = 1..ny (row 1 the southern row) and
// column c = 1..nx (column 1 the western column). Row r + 1 is the northern
// neighbour of row r, column c + 1 the eastern neighbour of column c.
//
// Results of the local operators are grids of doubles in which a cell that
// gets no value holds NaN; `StoreGrid` writes NaN as the missing value.
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/pi.h"
#include "core/text_cells.h"

namespace tv {

class RasterData;

struct Dem {
    int nx = 0, ny = 0;
    double dx = 0, dy = 0;
    double x0 = 0, y0 = 0;  // western and southern edge (xfrom, yfrom)
    std::vector<double> h;

    std::size_t size() const { return h.size(); }
    std::size_t idx(int r, int c) const {
        return static_cast<std::size_t>(c - 1) * static_cast<std::size_t>(ny) + static_cast<std::size_t>(r - 1);
    }
    double at(int r, int c) const { return h[idx(r, c)]; }
    bool hasInterior() const { return nx >= 3 && ny >= 3; }
    bool interior(int r, int c) const { return r >= 2 && r <= ny - 1 && c >= 2 && c <= nx - 1; }
};

inline constexpr double kMissingCell = std::numeric_limits<double>::quiet_NaN();
inline bool IsMissingCell(double v) { return std::isnan(v); }

// A variable of the data set (read as numeric raster rows) as a grid in the
// tools' order: a missing value becomes `missing` (and is flagged in
// *isMissing). Returns false when a value is neither missing nor a number;
// *message then tells which.
bool GridFromVariable(const RasterData& d, int v, double missing, std::vector<double>& out,
                      std::string* message = nullptr, std::vector<char>* isMissing = nullptr);

// The elevation model of variable v: a missing value as 0, dx and dy from the
// extents.
bool DemFromVariable(const RasterData& d, int v, Dem& dem, std::string* message = nullptr,
                     std::vector<char>* isMissing = nullptr);

// Stores a grid as variable v: NaN as "null", every other value as its
// NumberText.
void StoreGrid(RasterData& d, int v, std::span<const double> g, int nx, int ny);

// The grid a local operator returns. Every cell is written by the threads
// that compute the columns (the outer ring as NaN), so its memory comes
// zeroed from the system, on large pages, with no filling pass before.
using OperatorGrid = std::vector<double, detail::ZeroedAllocator<double>>;

// The slope angle and the Laplacian of interior cell i (see Inclination and
// Laplacian), for a tool that makes them cell by cell.
inline double InclinationAt(const Dem& dem, std::size_t i) {
    const std::size_t ny = static_cast<std::size_t>(dem.ny);
    const double p = (dem.h[i + ny] - dem.h[i - ny]) / (2 * dem.dx);
    const double q = (dem.h[i + 1] - dem.h[i - 1]) / (2 * dem.dy);
    const double k = 1 / std::sqrt(1 + p * p + q * q);
    return k == 1 ? 0.0 : std::acos(k) / kPi * 180;
}
inline double LaplacianAt(const Dem& dem, std::size_t i) {
    const std::size_t ny = static_cast<std::size_t>(dem.ny);
    const double e = dem.h[i];
    return (dem.h[i + ny] + dem.h[i - ny] - 2 * e) / dem.dx + (dem.h[i - 1] + dem.h[i + 1] - 2 * e) / dem.dy;
}

// The compass azimuth of interior cell i (see Aspect).
double AspectAt(const Dem& dem, double t9, std::size_t i);

// Slope angle in degrees of every interior cell from the central differences
// p, q: arccos(1 / sqrt(1 + p^2 + q^2)) * 180 / pi (0 on level ground); the
// outer ring NaN. Feedback `label` & percentage & "%" before each column.
OperatorGrid Inclination(const Dem& dem, const Feedback& progress = {}, const std::string& label = "傾斜");

// Second differences divided once by the cell width and height; outer ring NaN.
OperatorGrid Laplacian(const Dem& dem, const Feedback& progress = {});

// Compass azimuth (degrees, clockwise from north) of the downslope direction
// of every interior cell, for a grid whose +y axis points to azimuth t9; a
// level cell gets t9 + 90. Outer ring NaN.
OperatorGrid Aspect(const Dem& dem, double t9, const Feedback& progress = {});

}  // namespace tv
