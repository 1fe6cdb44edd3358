// Small elevation grids and raster data sets for the terrain tests.
#pragma once

#include <functional>
#include <string>

#include "core/numform.h"
#include "core/raster_data.h"
#include "terrain/dem.h"

namespace tv::test {

using CellFn = std::function<double(int r, int c)>;

inline Dem MakeDem(int nx, int ny, double dx, double dy, const CellFn& h) {
    Dem d;
    d.nx = nx;
    d.ny = ny;
    d.dx = dx;
    d.dy = dy;
    d.h.resize(static_cast<std::size_t>(nx) * ny);
    for (int c = 1; c <= nx; ++c)
        for (int r = 1; r <= ny; ++r) d.h[d.idx(r, c)] = h(r, c);
    return d;
}

// A raster data set of nx x ny cells of dx x dy from the origin with the
// variable "dem" (and any further variables given as functions; a NaN value
// is written "null").
inline RasterData MakeRaster(int nx, int ny, double dx, double dy, const CellFn& h,
                             const std::vector<std::pair<std::string, CellFn>>& more = {}) {
    RasterSize s;
    s.valn = 0;
    s.pixelx = nx;
    s.pixely = ny;
    s.xfrom = 0;
    s.xto = nx * dx;
    s.yfrom = 0;
    s.yto = ny * dy;
    RasterData d;
    d.dimension(s);
    d.comment = "test";
    auto add = [&](const std::string& name, const CellFn& fn) {
        int v = d.addVariable(name);
        for (int r = 1; r <= ny; ++r)
            for (int c = 1; c <= nx; ++c) {
                double x = fn(r, c);
                d.setVal(v, r, c, std::isnan(x) ? std::string("null") : PlainText(x));
            }
    };
    add("dem", h);
    for (auto& [name, fn] : more) add(name, fn);
    return d;
}

inline int VarIndex(const RasterData& d, const std::string& name) {
    for (int v = 1; v <= d.valn(); ++v)
        if (d.valname(v) == name) return v;
    return 0;
}

inline double CellNumber(const RasterData& d, const std::string& name, int r, int c) {
    double x = std::numeric_limits<double>::quiet_NaN();
    StrictNumber(d.val(VarIndex(d, name), r, c), x);
    return x;
}

}  // namespace tv::test
