// Batch conversion of latitudes and longitudes to plane rectangular or UTM
// coordinates over a whole data set: points from latitude and longitude
// variables (IdoPoint), and points or cell polygons from regional mesh codes
// (PubGrid). The windows read their controls into these settings, set up the
// projection with their coordinate-system block, and write the result with
// the trimmed copy.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/mesh_code.h"
#include "core/coord_systems.h"
#include "core/run_status.h"
#include "core/vector_data.h"
#include "core/feedback.h"

namespace tv {

// The names of the variables that hold the parts of a latitude and of a
// longitude (letter case counts). The degrees are needed; an empty minutes
// or seconds name leaves that part out.
struct LatLongColumns {
    std::string latDegrees, latMinutes, latSeconds;
    std::string lonDegrees, lonMinutes, lonSeconds;
};

// Decimal degrees of every figure (index j - 1).
struct LatLongs {
    std::vector<double> lat, lon;
};

// The decimal degrees of each figure (DecimalDegrees: the sign of the
// degrees holds for the minutes and seconds); minutes or seconds left out,
// empty or "null" (any letter case) count as 0. Stops before any figure is
// converted: at an empty degree box (asking for the variable) and at a name
// the data set lacks (naming the box and the name, NeededVariable and
// OptionalVariable); naming the figure, at empty or "null" degrees, at a
// value that is not a number, at minutes or seconds whose sign contradicts
// the degrees (DegreesSignsContradict, with the parts as the file gives
// them), and at a position off the globe (FilePositionMessage, with the
// value as the file gives it).
RunStatus ReadLatLongs(const VectorData& d, const LatLongColumns& columns, LatLongs& out);

// Stops, naming the first figure (its number and name), its longitude and the
// meridian (ProjectionReachMessage), when a position lies beyond the reach of
// the projection about `origin` (ProjectionReach). Where the automatic zone
// gives the meridian used from these figures (AutoZoneGivesSameOrigin with
// their MeanLongitude, which the window passes to the zone rule), choosing it
// again would give the same meridian, so the stop names the westmost and
// eastmost figures instead (ProjectionSpanMessage). Nothing is projected.
RunStatus LatLongsWithinReach(const VectorData& d, const LatLongs& at, const ProjectionOrigin& origin, Ellipsoid e);

// The words of an output comment after its head: the datum ("日本測地系　" or
// "世界測地系　"), the projection ("UTM　" or "平面直角座標　"), "原点 経度＝",
// the central meridian, " 緯度＝" and the origin latitude (number text).
std::string ProjectionComment(Ellipsoid e, const ProjectionOrigin& origin);

// The output data set of IdoPoint: every figure of `in`, with its name and
// values, as a point at its projected position; the header "type$", "name$",
// "NodeNum", "xy1", "xy2" after the attributes. Feedback " n %" per figure.
void GeoPointsToPlane(const VectorData& in, const LatLongs& at, const ProjectionOrigin& origin, Ellipsoid e,
                      VectorData& out, const Feedback& progress);

// The cell of every figure's code in attribute `column`. Stops, naming the
// figure, at a code that cannot be read (not all digits, a wrong length,
// empty or "null").
RunStatus ReadMeshCells(const VectorData& d, int column, std::vector<MeshBounds>& cells);

// The mean (MeanLongitude) over the cells of their middle longitude
// (west + east) / 2.
double MeanMiddleLongitude(const std::vector<MeshBounds>& cells);

// As LatLongsWithinReach for the four corners of every cell, naming the
// figure and the longitude of the corner beyond reach; the automatic zone's
// reference is MeanMiddleLongitude, and the span runs from the west edge of
// the westmost cell to the east edge of the eastmost.
RunStatus MeshCellsWithinReach(const VectorData& d, const std::vector<MeshBounds>& cells,
                               const ProjectionOrigin& origin, Ellipsoid e);

// The output data set of PubGrid: one figure per figure of `in` with all its
// values, named "mc" and its code. A point stands at the mean of the four
// projected corners; a polygon has the projected corners south-west,
// north-west, north-east, south-east. Feedback " n %" per figure.
void MeshCellsToPlane(const VectorData& in, int column, const std::vector<MeshBounds>& cells, bool polygons,
                      const ProjectionOrigin& origin, Ellipsoid e, VectorData& out, const Feedback& progress);

}  // namespace tv
