#include "terrain/dem.h"

#include <algorithm>

#include "core/category.h"
#include "core/numform.h"
#include "core/raster_data.h"
#include "core/raster_grid.h"
#include "terrain/columns.h"

namespace tv {

bool GridFromVariable(const RasterData& d, int v, double missing, std::vector<double>& out, std::string* message,
                      std::vector<char>* isMissing) {
    CellFault fault;
    if (!ReadRasterColumns(d, v, out, &fault)) {
        if (message) *message = CellFaultMessage(d.valname(v), fault);
        return false;
    }
    if (isMissing) isMissing->assign(out.size(), 0);
    for (std::size_t i = 0; i < out.size(); ++i)
        if (IsMissingNumber(out[i])) {
            out[i] = missing;
            if (isMissing) (*isMissing)[i] = 1;
        }
    return true;
}

bool DemFromVariable(const RasterData& d, int v, Dem& dem, std::string* message, std::vector<char>* isMissing) {
    dem.nx = d.pixelx();
    dem.ny = d.pixely();
    dem.dx = (d.xto - d.xfrom) / d.pixelx();
    dem.dy = (d.yto - d.yfrom) / d.pixely();
    dem.x0 = d.xfrom;
    dem.y0 = d.yfrom;
    return GridFromVariable(d, v, 0.0, dem.h, message, isMissing);
}

void StoreGrid(RasterData& d, int v, std::span<const double> g, int nx, int ny) {
    // Row by row: no second grid of the whole variable.
    std::vector<double> row(static_cast<std::size_t>(nx));
    for (int r = 1; r <= ny; ++r) {
        std::size_t i = static_cast<std::size_t>(r - 1);
        for (int c = 0; c < nx; ++c, i += static_cast<std::size_t>(ny)) row[static_cast<std::size_t>(c)] = g[i];
        WriteRasterRow(d, v, r, row);
    }
}

namespace {

// The grid of cell(i) at every interior cell i and NaN on the outer ring,
// column by column (see ForColumns, `workPerCell` the measure of one cell).
// The column next to each edge writes that edge's column as well, so every
// page of the grid is first written by a thread that computes it, and the
// progress texts are those of the interior columns.
template <class Cell>
OperatorGrid InteriorGrid(const Dem& dem, double workPerCell, const Feedback& progress, const std::string& label,
                          Cell cell) {
    OperatorGrid out(dem.size());
    const std::size_t ny = static_cast<std::size_t>(dem.ny);
    if (dem.nx < 3) {
        std::fill(out.begin(), out.end(), kMissingCell);
        return out;
    }
    const auto ring = [&](int c) {
        double* g = out.data() + dem.idx(1, c);
        std::fill(g, g + ny, kMissingCell);
    };
    ForColumns(2, dem.nx - 1, dem.nx, dem.ny * workPerCell, progress, label, [&](int c) {
        if (c == 2) ring(1);
        if (c == dem.nx - 1) ring(dem.nx);
        if (ny == 0) return;
        const std::size_t first = dem.idx(1, c), last = dem.idx(dem.ny, c);
        out[first] = kMissingCell;
        for (std::size_t i = first + 1; i < last; ++i) out[i] = cell(i);
        out[last] = kMissingCell;
    });
    return out;
}

}  // namespace

OperatorGrid Inclination(const Dem& dem, const Feedback& progress, const std::string& label) {
    return InteriorGrid(dem, 30.0, progress, label, [&dem](std::size_t i) { return InclinationAt(dem, i); });
}

OperatorGrid Laplacian(const Dem& dem, const Feedback& progress) {
    return InteriorGrid(dem, 5.0, progress, "ラプラシアン", [&dem](std::size_t i) { return LaplacianAt(dem, i); });
}

double AspectAt(const Dem& dem, double t9, std::size_t i) {
    const std::size_t ny = static_cast<std::size_t>(dem.ny);
    const double gx = -(dem.h[i + ny] - dem.h[i - ny]) / (2 * dem.dx);
    const double gy = -(dem.h[i + 1] - dem.h[i - 1]) / (2 * dem.dy);
    double a = t9 + 90 - atn2(gx, gy) * 180 / kPi;
    if (a < 0) a += 360;
    if (a > 360) a -= 360;
    return a;
}

OperatorGrid Aspect(const Dem& dem, double t9, const Feedback& progress) {
    return InteriorGrid(dem, 30.0, progress, "方位", [&dem, t9](std::size_t i) { return AspectAt(dem, t9, i); });
}

}  // namespace tv
