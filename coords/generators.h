// The runs of the generator windows: each writes its file line by line (beside
// the target, renamed at the end) and reports its progress texts; none holds
// the grid or the points in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "coords/generated_value.h"
#include "core/feedback.h"

namespace tv {

// Called between values so that the window can yield and re-read its boxes.
using YieldFn = std::function<void()>;
using UniformFn = std::function<double()>;

struct GridJob {
    std::int64_t nx = 2, ny = 2;
    double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
    std::string xLine, yLine;  // raster axis lines as written
    std::string comment, name;
};

// The raster file of Form6: rows north first, nx values each.
std::string WriteGeneratedRaster(const GridJob& job, const ValueDrawer& values, const UniformFn& uniform,
                                 const std::string& path, const Feedback& progress, const YieldFn& yield);
// The point lattice of Form7: column by column, nx by ny points, both ends included.
std::string WritePointGrid(const GridJob& job, const ValueDrawer& values, const UniformFn& uniform,
                           const std::string& path, const Feedback& progress, const YieldFn& yield);
// The random points of RandPoint: nx points in the rectangle.
std::string WriteRandomPoints(const GridJob& job, const ValueDrawer& values, const UniformFn& uniform,
                              const std::string& path, const Feedback& progress, const YieldFn& yield);

// The grid polygons of Form8; value() gives the value text of each polygon.
std::string WriteGridPolygons(const GridJob& job, const std::function<std::string()>& value,
                              const std::string& path, const Feedback& progress, const YieldFn& yield);

// The division of a circle.
inline constexpr double kCircleTwoPi = 6.2831853;
struct CircleDivision {
    std::int64_t sides = 0;
    double angle = 0;  // g, radians
    double chord = 0;  // 2 r sin(g / 2)
};
// From the central angle of a side in degrees; false when it leaves fewer
// than 5 sides or the radius is not above 0.
bool DivideByAngle(double r, double degrees, CircleDivision& d);
// From the length of a side; false unless 0 < h < r.
bool DivideByChord(double r, double h, CircleDivision& d);
// Sides a circle may have.
inline constexpr std::int64_t kMaxCircleSides = 10'000'000;

struct CircleJob {
    double cx = 0, cy = 0, r = 100;
    CircleDivision division;
    bool lines = true;
    std::string figure, name, value, comment;
};
std::string WriteCircle(const CircleJob& job, const std::string& path);

}  // namespace tv
