// GTOPO30 tiles: a keyword header (".HDR") and signed 16-bit samples, most
// significant byte first, row by row from the north (".DEM"). The cells that
// fall inside a latitude/longitude range become a point-grid vector file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/coord_systems.h"
#include "core/projection.h"
#include "core/run_status.h"
#include "core/feedback.h"

namespace tv {

// The header values the conversion uses; a keyword that does not occur
// leaves its value 0, one that occurs twice keeps its last value.
struct GtopoHeader {
    std::int64_t nrows = 0, ncols = 0;
    double ulxmap = 0;  // longitude of the centres of column 1
    double ulymap = 0;  // latitude of the centres of row 1 (the northern edge row)
    double xdim = 0;    // column spacing, eastward
    double ydim = 0;    // row spacing, southward
};

// Reads a header: lines whose first 13 characters are a keyword padded with
// blanks; the value is the rest of the line (blanks before it allowed, a
// carriage return before the line feed dropped; the last line needs no line
// feed). A message when the file cannot be opened or a value the conversion
// uses is not a number (a count not a whole number from 0 up).
RunStatus ReadGtopoHeader(const std::string& path, GtopoHeader& header);

inline constexpr std::int16_t kGtopoNoData = -9999;

// The range of the cells written; bounds are inclusive.
struct GtopoRange {
    double lonLow = -1e300, lonHigh = 1e300;
    double latLow = -1e300, latHigh = 1e300;
};

// Longitude of the first cell inside the range in row and column order (the
// reference longitude of the automatic zone); nothing when no cell is inside.
std::optional<double> GtopoFirstLongitude(const GtopoHeader& header, const GtopoRange& range);

struct GtopoJob {
    std::string samplePath;  // the ".dem" file
    std::string outPath;
    std::string baseName;  // names the cells and goes into the comment
    GtopoHeader header;
    GtopoRange range;
    bool seaAsZero = true;  // no-data samples written "0", else "null"
    ProjectionOrigin origin;
    Ellipsoid ellipsoid = Ellipsoid::GRS80;
};

// The elevation text of a sample: the whole number with a blank in front when
// it is not negative; the no-data sample "0" or "null".
std::string GtopoElevationText(std::int16_t sample, bool seaAsZero);

// The refusal of a cell of the range whose position, from the header, lies
// off the globe (FilePositionMessage naming its row and column): the first
// such cell in the order written. Done when every cell of the range is on
// the globe, or the range holds none.
RunStatus GtopoCellsOnGlobe(const GtopoHeader& header, const GtopoRange& range);

// Writes the cells of the range as points, row by row from the north, each
// row from the west: rows outside the range are not read, the rows inside are
// read in one piece each. Feedback " 12.5 %" per row. The output replaces its
// target only when it is complete; a message when the sample file cannot be
// opened or holds fewer than NROWS x NCOLS samples, the output cannot be
// written, or a cell of the range lies off the globe (GtopoCellsOnGlobe,
// before anything is written), the output then left as it was. So does a
// cell beyond the projection's reach (ProjectionReachMessage naming it; where
// the automatic zone gives the meridian used from the first cell,
// GtopoFirstLongitude, the westmost and eastmost cells of its row in the
// range, ProjectionSpanMessage).
RunStatus GtopoConvert(const GtopoJob& job, const Feedback& progress);

}  // namespace tv
