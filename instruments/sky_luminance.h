// Sky luminance from light readings: each reading on a flat sensor is the sum
// over the sky cells of luminance × solid angle × an angular factor; the
// luminances are fitted as a non-negative least-squares solution, and the
// fit is judged by the correlation of fitted and measured readings.
#pragma once

#include <string>
#include <vector>

#include "core/run_status.h"

namespace tv {

// The pi of the luminance window, and its cap of the angle in the factor.
inline constexpr double kLuminancePi = 3.14159265;
inline constexpr double kLuminanceCap = 0.7853981625;

// Three numbers per record: azimuth and elevation in degrees, then a value
// (the solid angle of a sky cell, or a reading).
struct SkyRecord {
    double azimuth = 0, elevation = 0, value = 0;
};

// Reads a file of records as a stream of numeric fields, comma or line end
// between them, blanks trimmed, three fields per record (blank lines are
// skipped). A file that cannot be opened, holds no record, holds a field
// that is not a number or a field count that is not a multiple of three is
// refused with a message naming it.
RunStatus ReadSkyRecords(const std::string& path, std::vector<SkyRecord>& out);

// The direction file of a run: its cells and, per cell, the text that the
// fitted luminance is appended to.
struct SkyCellsFile : RunStatus {
    std::vector<SkyRecord> cells;
    std::vector<std::string> texts;
};

// Reads the direction file as ReadSkyRecords does. A file whose every line
// holds four fields is one that a run has extended: one cell a line from its
// first three fields, the fourth (the luminance of that run) left out. The
// text of a cell is its line (without the fourth field) when the file holds
// one cell a line, otherwise its three numbers in the short text form.
SkyCellsFile ReadSkyCells(const std::string& path);

// Writes the direction file again with the fitted luminance of each cell
// after the cell's text (", " and the luminance in the short text form), one
// cell a line. The file is replaced only once the new one is complete.
RunStatus AppendLuminance(const std::string& path, const std::vector<std::string>& texts,
                          const std::vector<double>& luminance);

// Factor of a cell (azimuth a, elevation e in radians, solid angle omega)
// for a plane whose normal has azimuth na and elevation ne: omega × cos of the
// angle between the cell's direction and the normal, the angle taken no
// larger than kLuminanceCap. The cosine is held to -1..1 against rounding.
double LuminanceFactor(double a, double e, double omega, double na, double ne);

struct LuminanceFit : RunStatus {
    std::vector<double> luminance;  // per cell, never negative
    std::vector<double> fitted;     // per reading
    bool haveR = false;             // false: no spread to correlate
    double r = 0;
    int steps = 0;  // least-squares solutions formed
};

// The factors from degrees (pi 3.14159265), the normal matrix, the
// active-set fit and the correlation. Each least-squares solution extends the
// elimination of the free cells instead of redoing it; a cell whose pivot is
// below 1e-12 of the largest diagonal of the normal matrix depends on the
// free ones and stays held at 0. At most 3 × cells solutions are formed; a
// fit that needs more is refused. Without spread in the fitted or measured
// readings there is no correlation: the result is ok but haveR is false and
// the message says why.
LuminanceFit FitSkyLuminance(const std::vector<SkyRecord>& cells, const std::vector<SkyRecord>& readings);

// The same fit on factors given directly: m[l * k + i] is the factor of cell l
// for reading i (j cells, k readings).
LuminanceFit FitLuminanceFactors(const std::vector<double>& m, int j, int k, const std::vector<double>& y);

}  // namespace tv
