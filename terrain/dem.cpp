#include "terrain/dem.h"

#include "core/category.h"
#include "core/numform.h"
#include "core/raster_data.h"
#include "core/raster_grid.h"
#include "terrain/columns.h"

namespace tv {

bool GridFromVariable(const RasterData& d, int v, double missing, std::vector<double>& out, std::string* message,
                      std::vector<char>* isMissing) {
    const int nx = d.pixelx(), ny = d.pixely();
    CellFault fault;
    const RasterGrid g = ReadRasterGrid(d, v, &fault);
    if (fault) {
        if (message) *message = CellFaultMessage(d.valname(v), fault);
        return false;
    }
    // Column-major: the order in which the terrain tools scan.
    out.resize(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
    if (isMissing) isMissing->assign(out.size(), 0);
    std::size_t i = 0;
    for (int c = 1; c <= nx; ++c)
        for (int r = 1; r <= ny; ++r, ++i) {
            const double x = g.at(r, c);
            const bool gap = IsMissingNumber(x);
            out[i] = gap ? missing : x;
            if (isMissing && gap) (*isMissing)[i] = 1;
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
    RasterGrid out(nx, ny);
    std::size_t i = 0;
    for (int c = 1; c <= nx; ++c)
        for (int r = 1; r <= ny; ++r, ++i) out.at(r, c) = g[i];
    WriteRasterGrid(d, v, out);
}

namespace {
std::vector<double> MissingGrid(const Dem& dem) { return std::vector<double>(dem.size(), kMissingCell); }

}  // namespace

std::vector<double> Inclination(const Dem& dem, const Feedback& progress, const std::string& label) {
    std::vector<double> out = MissingGrid(dem);
    const std::size_t ny = static_cast<std::size_t>(dem.ny);
    ForColumns(2, dem.nx - 1, dem.nx, dem.ny * 30.0, progress, label, [&](int c) {
        for (int r = 2; r <= dem.ny - 1; ++r) {
            const std::size_t i = dem.idx(r, c);
            const double p = (dem.h[i + ny] - dem.h[i - ny]) / (2 * dem.dx);
            const double q = (dem.h[i + 1] - dem.h[i - 1]) / (2 * dem.dy);
            const double k = 1 / std::sqrt(1 + p * p + q * q);
            out[i] = k == 1 ? 0.0 : std::acos(k) / kPi * 180;
        }
    });
    return out;
}

std::vector<double> Laplacian(const Dem& dem, const Feedback& progress) {
    std::vector<double> out = MissingGrid(dem);
    const std::size_t ny = static_cast<std::size_t>(dem.ny);
    ForColumns(2, dem.nx - 1, dem.nx, dem.ny * 5.0, progress, "ラプラシアン", [&](int c) {
        for (int r = 2; r <= dem.ny - 1; ++r) {
            const std::size_t i = dem.idx(r, c);
            const double e = dem.h[i];
            out[i] = (dem.h[i + ny] + dem.h[i - ny] - 2 * e) / dem.dx + (dem.h[i - 1] + dem.h[i + 1] - 2 * e) / dem.dy;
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
