// The runs of the generator windows: each writes its file line by line (beside
// the target, renamed at the end), reports its progress texts through its
// Feedback and yields through it between values (so that the window can
// re-read its boxes); none holds the grid or the points in memory. A run that
// fails stops with the message to show.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "coords/generated_value.h"
#include "core/feedback.h"
#include "core/run_status.h"

namespace tv {

using UniformFn = std::function<double()>;

struct GridJob {
    std::int64_t nx = 2, ny = 2;
    double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
    std::string xLine, yLine;  // raster axis lines as written
    std::string comment, name;
    // The box of the comment line, named when the comment would not read back.
    const char* commentBox = "コメント行";
};

// Each writer refuses a path that is a work name (OutputTargetCheck) before
// anything is written, and so a job whose positions would not all be finite
// numbers (extents too far apart for the count: the message names the two
// boxes of the axis and their values) and a comment line that would not read
// back (GeneratedTextFault); the values come from a ValueDrawer prepared for
// the variable, which refuses what it cannot hold. The comment and the
// constant value go into the file in their field form (FieldText).
//
// The raster file of Form6: rows north first, nx values each. A row goes
// out in pieces, so the memory of a run does not grow with the grid; a grid
// whose file cannot fit into the free space of the target's folder (at least
// ", " between values and a line end per row) is refused before writing.
RunStatus WriteGeneratedRaster(const GridJob& job, const ValueDrawer& values, const UniformFn& uniform,
                               const std::string& path, const Feedback& feedback);
// The point lattice of Form7: column by column, nx by ny points, both ends included.
RunStatus WritePointGrid(const GridJob& job, const ValueDrawer& values, const UniformFn& uniform,
                         const std::string& path, const Feedback& feedback);
// The random points of RandPoint: nx points in the rectangle.
RunStatus WriteRandomPoints(const GridJob& job, const ValueDrawer& values, const UniformFn& uniform,
                            const std::string& path, const Feedback& feedback);

// The grid polygons of Form8; value() gives the value text of each polygon,
// read anew for each: one that the variable job.name cannot hold
// (GeneratedValueFault) stops the run and nothing is written.
RunStatus WriteGridPolygons(const GridJob& job, const std::function<std::string()>& value, const std::string& path,
                            const Feedback& feedback);

// The division of a circle.
inline constexpr double kCircleTwoPi = 6.2831853;
struct CircleDivision {
    std::int64_t sides = 0;
    double angle = 0;  // g, radians
    double chord = 0;  // 2 r sin(g / 2)
};
// From the central angle of a side in degrees; false when it leaves fewer
// than 5 sides or the radius is not above 0. On false, why (when given)
// receives the message that says which.
bool DivideByAngle(double r, double degrees, CircleDivision& d, std::string* why = nullptr);
// From the length of a side; false unless 0 < h < r.
bool DivideByChord(double r, double h, CircleDivision& d, std::string* why = nullptr);
// Sides a circle may have.
inline constexpr std::int64_t kMaxCircleSides = 10'000'000;

struct CircleJob {
    double cx = 0, cy = 0, r = 100;
    CircleDivision division;
    bool lines = true;
    std::string figure, name, value, comment;
};
// Why the circle cannot be written ("" when it can): a value its variable
// cannot hold (GeneratedValueFault), a figure name or comment that would not
// read back (GeneratedTextFault, naming "図形名" or "コメント"), or a centre and
// radius whose vertices would not be finite numbers (the centre's box and the
// radius named). The value, the figure name and the comment are written in
// their field form.
std::string CircleFault(const CircleJob& job);
// Writes the circle, refused before anything is written when CircleFault
// finds a fault.
RunStatus WriteCircle(const CircleJob& job, const std::string& path);

}  // namespace tv
