// Small data sets for the surface tests.
#pragma once

#include <string>
#include <vector>

#include "core/raster_data.h"
#include "core/vector_data.h"

namespace tv::testing {

struct PointRow {
    double x, y;
    std::vector<std::string> values;
    std::string type = "point";
};

// A point file with these attributes; figure j is named "P<j>". A row of type
// "line" gets a two-node line from (x, y) to (x + 1, y).
inline VectorData MakePoints(const std::vector<std::string>& attrs, const std::vector<PointRow>& rows) {
    VectorData d;
    VectorSize s;
    s.valn = static_cast<int>(attrs.size());
    s.objn = static_cast<int>(rows.size());
    s.maxline = 7;
    s.maxpolygon = 1;
    s.maxnode = 2;
    d.dimension(s);
    d.setHeader(VectorData::StandardHeader(attrs, 7), s.valn);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PointRow& r = rows[i];
        int j = d.addFigure(r.type, "P" + std::to_string(i + 1));
        d.addPart(r.type == "point" ? "" : "root");
        d.addNode(r.x, r.y);
        if (r.type != "point") d.addNode(r.x + 1, r.y);
        for (std::size_t k = 0; k < attrs.size(); ++k) d.setVal(j, static_cast<int>(k + 1), r.values[k]);
    }
    return d;
}

// A raster of one variable "base" (every cell "0") over the given extent.
inline RasterData MakeRaster(int pixelx, int pixely, double xfrom, double xto, double yfrom, double yto) {
    RasterData r;
    RasterSize s;
    s.valn = 1;
    s.pixelx = pixelx;
    s.pixely = pixely;
    s.xfrom = xfrom;
    s.xto = xto;
    s.yfrom = yfrom;
    s.yto = yto;
    r.dimension(s);
    r.setValname(1, "base");
    for (int y = 1; y <= pixely; ++y)
        for (int x = 1; x <= pixelx; ++x) r.setVal(1, y, x, "0");
    return r;
}

}  // namespace tv::testing
