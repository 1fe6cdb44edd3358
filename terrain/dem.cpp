#include "terrain/dem.h"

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

void StoreGrid(RasterData& d, int v, const std::vector<double>& g, int nx, int ny) {
    // Row by row: no second grid of the whole variable.
    std::vector<double> row(static_cast<std::size_t>(nx));
    for (int r = 1; r <= ny; ++r) {
        std::size_t i = static_cast<std::size_t>(r - 1);
        for (int c = 0; c < nx; ++c, i += static_cast<std::size_t>(ny)) row[static_cast<std::size_t>(c)] = g[i];
        WriteRasterRow(d, v, r, row);
    }
}

namespace {
std::vector<double> MissingGrid(const Dem& dem) { return std::vector<double>(dem.size(), kMissingCell); }

}  // namespace

std::vector<double> Inclination(const Dem& dem, const Feedback& progress, const std::string& label) {
    std::vector<double> out = MissingGrid(dem);
    ForColumns(2, dem.nx - 1, dem.nx, dem.ny * 30.0, progress, label, [&](int c) {
        for (int r = 2; r <= dem.ny - 1; ++r) {
            const std::size_t i = dem.idx(r, c);
            out[i] = InclinationAt(dem, i);
        }
    });
    return out;
}

std::vector<double> Laplacian(const Dem& dem, const Feedback& progress) {
    std::vector<double> out = MissingGrid(dem);
    ForColumns(2, dem.nx - 1, dem.nx, dem.ny * 5.0, progress, "ラプラシアン", [&](int c) {
        for (int r = 2; r <= dem.ny - 1; ++r) {
            const std::size_t i = dem.idx(r, c);
            out[i] = LaplacianAt(dem, i);
        }
    });
    return out;
}

std::vector<double> Aspect(const Dem& dem, double t9, const Feedback& progress) {
    std::vector<double> out = MissingGrid(dem);
    const std::size_t ny = static_cast<std::size_t>(dem.ny);
    ForColumns(2, dem.nx - 1, dem.nx, dem.ny * 30.0, progress, "方位", [&](int c) {
        for (int r = 2; r <= dem.ny - 1; ++r) {
            const std::size_t i = dem.idx(r, c);
            const double gx = -(dem.h[i + ny] - dem.h[i - ny]) / (2 * dem.dx);
            const double gy = -(dem.h[i + 1] - dem.h[i - 1]) / (2 * dem.dy);
            double a = t9 + 90 - atn2(gx, gy) * 180 / kPi;
            if (a < 0) a += 360;
            if (a > 360) a -= 360;
            out[i] = a;
        }
    });
    return out;
}

}  // namespace tv
