// What the elevation importers share: the point lines and the corner comment
// of their point-grid vector files, the output name proposed from an input
// name, the last characters of a path, and the input file found without
// regard to letter case.
#pragma once

#include <string>
#include <string_view>

#include "core/projection.h"
#include "core/projection_reach.h"

namespace tv {

// The header line of a point grid with one attribute: the attribute name,
// then ", type$, name$, NodeNum, x1, y1".
std::string PointGridHeader(std::string_view attribute);

// Appends the point record of the mesh readers, without its line end: the
// elevation text, ", point, ", the name in its field form (FieldText: a name
// made from a file name that holds a comma is quoted), ", 1,", x and "," y in
// the print form of the vector file (" 12.5 ").
void AppendMeshPointLine(std::string& out, std::string_view elevation, std::string_view name, double x, double y);

// The four corners of a sheet in the order the comment names them.
struct SheetCorners {
    double swLat = 0, swLon = 0;
    double nwLat = 0, nwLon = 0;
    double seLat = 0, seLon = 0;
    double neLat = 0, neLon = 0;
};

// Appends "　左下x=", x, " y=", y of the south-west corner, then the
// north-west ("　左上"), south-east ("　右下") and north-east ("　右上")
// corners, each projected and in the print form.
void AppendCornerComment(std::string& out, const SheetCorners& c, const TransverseMercator& tm);

// The refusal of the first corner of a sheet that lies beyond the
// projection's reach (ProjectionReachMessage naming `sheet`, as "標高ファイル
// 533945.MEM の", and the corner, "南西隅", "北西隅", "南東隅" or "北東隅");
// empty when all four lie within it. Where the automatic zone gives the
// meridian used from the sheet (`fromCorners`: AutoZoneGivesSameOrigin with
// the sheet's reference longitude), the refusal names the westmost and
// eastmost corners instead (ProjectionSpanMessage).
std::string SheetCornersBeyondReach(const std::string& sheet, const SheetCorners& c, const ProjectionReach& reach,
                                    bool fromCorners);

// The name proposed for the output: the input file name less its last `cut`
// characters, followed by `suffix` ("tile.DEM", 3, "csv" gives "tile.csv").
std::string OutputNameFromInput(const std::string& fileName, std::size_t cut, const std::string& suffix);

// The last n characters of a UTF-8 text (the whole text when it is shorter).
std::string LastCharacters(std::string_view utf8, std::size_t n);
// The first n characters of a UTF-8 text.
std::string FirstCharacters(std::string_view utf8, std::size_t n);

// The file of a path: the path itself when it names a file, else the file in
// the same folder whose name differs only in letter case (as on the media's
// own file systems). Empty when neither exists.
std::string FindInputNoCase(const std::string& path);

// The file name of a path (after the last "/").
std::string FileNameOf(const std::string& path);

}  // namespace tv
