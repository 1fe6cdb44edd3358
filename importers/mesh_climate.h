// The 1 km mesh climate normals of the meteorological agency's CD-ROM: three
// fixed-width files ("MTEMP.DAT", "MPREC.DAT", "MSNOW.DAT") of blocks of 165,
// 72 or 37 characters, one block per third-level mesh square, read without
// regard to line ends. ClimateRun streams one file into a vector file of the
// squares inside a latitude/longitude range, each a polygon of its four
// projected corners carrying the element's values.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/mesh_code.h"
#include "core/coord_systems.h"
#include "core/run_status.h"
#include "core/feedback.h"

namespace tv {

enum class ClimateElement { Temperature, Precipitation, SnowDepth };

struct ClimateLayout {
    const char* dataFile;    // "MTEMP.DAT"
    const char* outputName;  // "MTEMP.csv"
    const char* comment;     // line 2 of the output
    int blockSize;           // characters per square, the last one unused
    int valueCount;          // variables of the output
};
const ClimateLayout& ClimateLayoutOf(ClimateElement e);

// The element whose data file has exactly this name (letter case counts).
std::optional<ClimateElement> ClimateElementOfFile(std::string_view name);

// Line 3 of the output: the element's variable names and the figure columns.
std::string ClimateHeader(ClimateElement e);

// The element's values of one block, in the order of the header; a field that
// holds no number gives NaN (written as an empty field). Temperatures are
// stored in tenths of a degree and come back in degrees. The block must hold
// at least blockSize - 1 characters.
void ClimateValues(ClimateElement e, std::string_view block, std::vector<double>& values);

// Bounds of the square named by the 8 code characters of a block, blanks read
// as 0. Nothing when the characters hold no digit or anything but digits and
// blanks.
std::optional<MeshBounds> ClimateSquare(std::string_view code8);

// Latitude and longitude range, bounds included.
struct ClimateRange {
    double latFrom = 0, latTo = 90, lonFrom = 0, lonTo = 180;
};
// True when at least one corner of the square lies inside the range.
bool ClimateSquareSelected(const MeshBounds& b, const ClimateRange& range);

struct ClimateSettings {
    ClimateElement element = ClimateElement::Temperature;
    std::string input;   // the data file
    std::string output;  // the vector file written
    ClimateRange range;
    ProjectionOrigin origin;  // the meridian already fixed for the run
    Ellipsoid ellipsoid = Ellipsoid::Bessel;
};

struct ClimateResult : RunStatus {
    long long blocks = 0;   // blocks read
    long long written = 0;  // squares written
};

// Blocks between two progress reports.
inline constexpr long long kClimateReportEvery = 1000;

// Reads the input block by block and writes the selected squares. Every 1000
// blocks `read` is told "読込：" and the blocks read, `written` "書込：" and the
// squares written. An input or output that cannot be opened writes
// nothing; a block whose code holds no digits, or a file that ends inside a
// block, stops the run with a message naming the block, and the output stays
// as it was: it is replaced only when the whole file has been read.
ClimateResult ClimateRun(const ClimateSettings& s, const Feedback& read, const Feedback& written);

// "読込： 5000", "書込： 12".
std::string ClimateReadText(long long blocks);
std::string ClimateWrittenText(long long squares);

}  // namespace tv
