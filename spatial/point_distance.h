// The distance from a figure of a vector data set to a point (dist_f1xy):
// 0 inside or on the outline of a polygon or area, otherwise the distance to
// its nearest ring, holes included; for a line or tree the nearest of its
// parts as open polylines; for a point the distance between the two points.
// A figure without nodes stays at 1e300.
#pragma once

#include <memory>
#include <vector>

#include "core/geometry.h"

namespace tv {

GeoFault dist_f1xy(double& dist, int j1, double xx, double yy, const VectorData& d);

// The same for many points: the areal figures are prepared once each, when
// first measured.
class PointDistances {
public:
    explicit PointDistances(const VectorData& d);
    ~PointDistances();
    GeoFault measure(double& dist, int j1, double xx, double yy) const;

private:
    const VectorData& d_;
    mutable std::vector<std::unique_ptr<AreaFigure>> areas_;
};

}  // namespace tv
