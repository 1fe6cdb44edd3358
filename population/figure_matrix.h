// Figure-matrix files: a square or rectangular table of numbers between the
// figures of a habitat file, headed by figure names on both sides.
//
//   corner, f1, f2, f3        the first line: a corner field, then g column headings
//   f1,     0,  5,  9         each further line: a row heading and exactly g values
//   f3,     9,  4,  0
//
// Fields follow the comma rules of the system's files (blanks around a field
// are dropped, double quotes protect commas). The value in the row headed by
// figure r and the column headed by figure c is entry (r, c). Headings are
// compared exactly with the figure names of the habitat's first data set, the
// first figure of a name taking every row or column of that name; a heading
// that names no figure costs only its row or column, and a figure named twice
// keeps the later row or column. Entries that the file does not give keep the
// fill value.
#pragma once

#include <string>

#include "core/run_status.h"
#include "core/vector_data.h"
#include "population/habitat.h"

namespace tv {

// The work file that receives the first line of a matrix file.
inline constexpr const char* kMatrixHeadWork = "tempA.tmp";

// Reads the file at `path` into t (n x n over the figures of `figures`,
// every entry `fill` before the read). The first line is also written, as one
// line, to `headWork` in the current folder, which stays. Stops with a message
// naming the file by its name in its folder (t is then left empty) for a file
// that cannot be opened or holds no line, a line whose values are not exactly
// as many as the column headings (a blank line holds no row and is passed
// over), and a value of a named row and column that is not a finite number;
// an empty value reads as 0.
RunStatus ReadFigureMatrix(const std::string& path, const VectorData& figures, double fill, SquareTable& t,
                           const std::string& headWork = kMatrixHeadWork);

}  // namespace tv
