// The common pieces of the geometry kernel: fault texts, figure views and
// the point-to-polyline distance. The ring test is in point_in_ring.cpp, areal
// figures in area_figure.cpp, the distance between figures in
// figure_distance.cpp, the pieces they share in geometry_detail.h.
#include "core/geometry.h"

#include <algorithm>
#include <cstddef>

#include "core/geometry_detail.h"

namespace tv {

using geometry_detail::FootDistance;
using geometry_detail::VertexDistance;

std::string GeoFaultText(GeoFault f) {
    switch (f) {
        case GeoFault::UnknownRole: return "面図形の部分の種類が out, in ではありません";
        case GeoFault::NoParts: return "面図形に頂点がありません";
        case GeoFault::UnknownType: return "図形のタイプが正しくありません";
        case GeoFault::VerticalRun: return "垂直の辺が連続";
        case GeoFault::None: break;
    }
    return {};
}

void dist_point_line(double& ddd, double x, double y, int cnode, std::span<const double> polygonx,
                     std::span<const double> polygony) {
    ddd = kNoDistance;
    const int n = std::clamp(cnode, 0, static_cast<int>(std::min(polygonx.size(), polygony.size())));
    for (int i = 0; i < n; ++i)
        VertexDistance(x, y, polygonx[static_cast<std::size_t>(i)], polygony[static_cast<std::size_t>(i)], ddd);
    for (int i = 0; i + 1 < n; ++i)
        FootDistance(x, y, polygonx[static_cast<std::size_t>(i)], polygony[static_cast<std::size_t>(i)],
                     polygonx[static_cast<std::size_t>(i) + 1], polygony[static_cast<std::size_t>(i) + 1], ddd);
}

FigureView FigureOf(const VectorData& d, int j) {
    FigureView f;
    f.type = d.objtype(j);
    const int parts = d.noden(j);
    f.parts.reserve(static_cast<std::size_t>(std::max(parts, 0)));
    for (int i = 1; i <= parts; ++i) f.parts.push_back(PartView{d.mergin(j, i), d.partX(j, i), d.partY(j, i)});
    return f;
}

}  // namespace tv
