// Minimum-curvature interpolation of point values onto the cells of a raster:
// a surface that honours the cell means of the points and minimises its second
// derivatives elsewhere, refined level by level from a 2 x 2 grid up to the
// raster's own grid.
#pragma once

#include <string>
#include <vector>

#include "core/raster_data.h"
#include "core/vector_data.h"
#include "surfaces/point_fill.h"

namespace tv {

struct CurvatureSettings {
    double damper = 0.3;   // share of the way to the target in one pass
    double cutoff = 1e-4;  // a level ends once movement / spread is below it
    double sigma = 1.6;    // release threshold in multiples of the last movement
    bool release = false;  // release the data cells that do not fit, after the last level
    // Passes of one level at most (the release counts as a level of its own).
    int passCap = 100000;
};

// The damper actually used for a typed one: 1E-6 for 0 or less, 1 for 1 or
// more.
double UsedDamper(double typed);

// The refusals before a run: a cutoff of 0 or less never ends a level.
std::string CheckCurvatureSettings(const CurvatureSettings& s);

// Levels of the refinement for a raster of pixelx x pixely cells: L is the
// larger whole part of log2(pixelx) and log2(pixely).
int CurvatureLevels(int pixelx, int pixely);

// What one variable's run went through (for the tests and the benchmark).
struct CurvatureTrace {
    struct Level {
        int nx = 0, ny = 0, passes = 0;
        bool capped = false;
    };
    std::vector<Level> levels;  // the release pass, when run, is the last entry
    bool flat = false;          // zero spread: the common value everywhere
};

// Fills the new variables of the raster (settings.firstNew on, one per chosen
// name; names ending in "$" stay "null"). Feedback: the run percentage per
// level, the status line per pass ("変数：..." / "＜追加＞ 変数：..."), the
// measures line per pass. traces, when given, gets one entry per chosen name.
// A stop p.run asks for (the window closed) ends the passes with "" and the
// raster half filled; the caller asks p.run again and drops it.
std::string InterPol(const VectorData& points, RasterData& raster, const PointFillSettings& settings,
                     const CurvatureSettings& cs, const FillProgress& p, std::vector<CurvatureTrace>* traces = nullptr);

}  // namespace tv
