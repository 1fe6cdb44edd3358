/*
 * Measures the distance from one figure to a point. Polygons and areas go through the polygon
 * distance. Lines and trees take the minimum over their parts. A point uses its first part.
 * PointDistances gives the same result but builds each areal figure's AreaFigure once, on its
 * first measure, and keeps it.
 */
#include "spatial/point_distance.h"

namespace tv {

namespace {

bool Areal(std::string_view t) { return t == "polygon" || t == "area"; }

// Dist only ever falls to a smaller value, so the callers set it to kNoDistance first. A figure
// with no parts keeps it.
GeoFault Linear(double& dist, int j1, double xx, double yy, const VectorData& d) {
    std::string_view t = d.objtype(j1);
    if (t == "line" || t == "tree") {
        for (int i = 1; i <= d.noden(j1); ++i) {
            double dd = kNoDistance;
            std::span<const double> x = d.partX(j1, i), y = d.partY(j1, i);
            dist_point_line(dd, xx, yy, static_cast<int>(x.size()), x, y);
            if (dd < dist) dist = dd;
        }
        return GeoFault::None;
    }
    if (t == "point") {
        if (d.noden(j1) < 1) return GeoFault::None;
        double dd = kNoDistance;
        std::span<const double> x = d.partX(j1, 1), y = d.partY(j1, 1);
        // Only the first node of a point figure is used; an empty part passes a count of 0 and
        // leaves dd as it is.
        dist_point_line(dd, xx, yy, x.empty() ? 0 : 1, x, y);
        if (dd < dist) dist = dd;
        return GeoFault::None;
    }
    // Any other type leaves dist at kNoDistance and reports UnknownType.
    return GeoFault::UnknownType;
}

}  // namespace

GeoFault dist_f1xy(double& dist, int j1, double xx, double yy, const VectorData& d) {
    dist = kNoDistance;
    if (Areal(d.objtype(j1))) {
        double dd = kNoDistance;
        if (GeoFault f = dist_point_polygon(dd, j1, xx, yy, d); Failed(f)) return f;
        if (dd < dist) dist = dd;
        return GeoFault::None;
    }
    return Linear(dist, j1, xx, yy, d);
}

PointDistances::PointDistances(const VectorData& d) : d_(d), areas_(static_cast<std::size_t>(d.objn())) {}

PointDistances::~PointDistances() = default;

GeoFault PointDistances::measure(double& dist, int j1, double xx, double yy) const {
    dist = kNoDistance;
    if (Areal(d_.objtype(j1))) {
        // The cache is sized to objn at construction, so j1 must be 1..objn. It is mutable so that
        // measure can stay const.
        std::unique_ptr<AreaFigure>& a = areas_[static_cast<std::size_t>(j1 - 1)];
        if (!a) a = std::make_unique<AreaFigure>(FigureOf(d_, j1));
        double dd = kNoDistance;
        if (GeoFault f = a->distance(xx, yy, dd); Failed(f)) return f;
        if (dd < dist) dist = dd;
        return GeoFault::None;
    }
    return Linear(dist, j1, xx, yy, d_);
}

}  // namespace tv
