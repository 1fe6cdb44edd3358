// The 10 m mesh elevation files ".hgf": named by the second-level mesh code
// of their sheet, a three-line header ("%HGF", "%COLS", "%ROWS") and the
// values in 0.1 m, rows from the north, each from the west. Written as a
// point-grid vector file.
#pragma once

#include <string>
#include <vector>

#include "core/mesh_code.h"
#include "core/coord_systems.h"
#include "core/projection.h"
#include "core/run_status.h"
#include "core/feedback.h"

namespace tv {

// The parts of a file name, cut at every "." and counted from the right:
// the extension, the kind (names the attribute) and the sheet code. A name of
// two parts has the code second and the kind "dem".
struct HgfName {
    std::string extension, kind, code;
};
HgfName SplitHgfName(const std::string& fileName);

// The checks of the name in the order the read makes them: the extension
// "hgf" exactly ("ファイルのタイプが正しくありません"), then a code of six
// digits. On success the sheet outline by the direct second-level formula.
RunStatus CheckHgfName(const HgfName& name, MeshBounds& outline);

struct HgfGrid {
    long long columns = 0, rows = 0;
    // columns x rows values in 0.1 m, in file order: from the northern row,
    // each row from the west.
    std::vector<double> values;
    // Value of column c (1 = west) and row r (1 = south).
    double at(long long c, long long r) const {
        return values[static_cast<std::size_t>((rows - r) * columns + (c - 1))];
    }
};

// Reads a file: the three header lines with their messages, then the values.
// Values are separated by runs of blanks and line ends; each is a number
// (a carriage return before a line end is no part of it). Feedback
// "読込  12 %" per row. A message when the file cannot be opened, a count is
// not a whole number from 1 up, a value is not a number or the file holds
// fewer than columns x rows values (the count found is told); values after
// the last cell are not read.
RunStatus ReadHgfGrid(const std::string& path, HgfGrid& grid, const Feedback& progress);

struct HgfWriteJob {
    std::string outPath;
    std::string inputPath;  // refused as the output
    HgfName name;
    MeshBounds outline;
    bool zeroAsMissing = false;  // a value of exactly 0 written "null"
    ProjectionOrigin origin;
    Ellipsoid ellipsoid = Ellipsoid::Bessel;
};

// The longitude from which the automatic zone is taken: the middle of the
// west and east edges (MeanLongitude).
inline double HgfReferenceLongitude(const MeshBounds& b) { return MeanLongitude({b.west, b.east}); }

// Writes one point per cell, rows from the south, each from the west.
// Feedback "書込  12 %" per row. The output replaces its target only when
// complete.
RunStatus WriteHgfPoints(const HgfGrid& grid, const HgfWriteJob& job, const Feedback& progress);

}  // namespace tv
