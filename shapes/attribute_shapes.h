// Figures made from attribute values, as plain functions over data sets:
// circles (Val2Circle) and points (Val2Point) written to a new file, moves and
// turns of single figures by amounts they carry (ObjShift), and the cells of
// a raster written as square tiles (RasterToTile). Every output is streamed
// to its file, which is written beside the target and renamed over it when
// complete, so a stopped run leaves no half file.
#pragma once

#include <string>
#include <vector>

#include "core/pi.h"
#include "core/raster_data.h"
#include "core/vector_data.h"
#include "core/feedback.h"
#include "core/run_status.h"

namespace tv {

// ---------------------------------------------------------------- circles

struct AttributeCircleJob {
    std::string x, y, r;       // Text1, Text2, Text3: variable names
    bool byAngle = false;      // Option1 (else Option2, chord length)
    std::string angle, chord;  // Text4 (degrees), Text5
};

struct CirclePlan {
    int kx = 0, ky = 0, kr = 0;
    bool byAngle = false;
    double a = 0;  // central angle, radians
    double l = 0;  // chord length
};

// The run's checks in the window's order; fills the plan.
std::string Val2CircleCheck(const VectorData& d, const AttributeCircleJob& job, CirclePlan& plan);

// The vertex count of a circle of radius r (0 when the circle is a point),
// as a double so that a tiny precision cannot overflow it.
double CircleVertices(const CirclePlan& plan, double r);

// Most vertices one circle may have; a finer precision is refused.
inline constexpr double kMaxCircleVertices = 1000000;

// The sizing pass, then the records: a polygon per circle, a point where the
// circle is too small, nothing where the centre or radius is missing. A centre
// or radius that is not a number, a circle of too many vertices, or a numeric
// attribute holding the text of a number that is not finite
// (AttributeValueFault) stops the run before anything is written.
std::string Val2CircleRun(const VectorData& d, const CirclePlan& plan, const std::string& output,
                          const Feedback& progress);

// ---------------------------------------------------------------- points

// The x and y variables (messages of a name that is not there).
std::string Val2PointCheck(const VectorData& d, const std::string& x, const std::string& y, int& kx, int& ky);
// One point per figure whose x and y are both present, the texts as held. An
// x or y the reader would refuse as a coordinate ("1e999", "nan":
// CoordinateTextFault), or a numeric attribute holding the text of a number
// that is not finite (AttributeValueFault), stops the run and leaves the
// output as it was.
std::string Val2PointRun(const VectorData& d, int kx, int ky, const std::string& output, const Feedback& progress);

// ---------------------------------------------------------------- moves of single figures

struct ShiftJob {
    bool rotate = false;        // Option2
    std::string dx, dy;         // Text3, Text4
    std::string cx, cy, angle;  // Text5, Text6, Text8
};

// The variables of a run's amounts (0 for a box left empty): a shift takes
// dx, dy or both, a turn its angle, with the centre's boxes left empty for the
// origin. A shift with both boxes empty, or a turn without its angle, moves
// nothing and is refused asking for the move; so is a name that the data set
// lacks, naming its box.
RunStatus ShiftVariables(const VectorData& d, const ShiftJob& job, std::vector<int>& cols);

// Moves every figure by the amounts of its own variables (ShiftVariables; a
// value "null" in any case or empty is 0); a turn is clockwise by the angle in
// degrees about the centre. Every amount is read before any figure moves: one
// that is not a number refuses the run with d unchanged.
std::string ObjShiftRun(VectorData& d, const ShiftJob& job, const Feedback& progress);

// ---------------------------------------------------------------- raster tiles

enum class TileLayout { Table, List };

// The cells as square polygons, column by column, row by row, written as the
// vector writer and the trimmed copy would write them. An empty extraction
// list, a name no variable has, or a cell written into a numeric column that
// holds the text of a number that is not finite (CellNotFiniteMessage) is
// refused, the output left as it was.
std::string RasterToTileRun(const RasterData& d, const std::vector<std::string>& names, TileLayout layout,
                            const std::string& output, const std::string& missvalue);

}  // namespace tv
