// The principal eigenvector of a square matrix by power iteration, as the
// ordering tools score regions with it.
#pragma once

#include <span>
#include <vector>

#include "core/feedback.h"

namespace tv {

// v (n elements, out): the unit-length principal eigenvector of the n x n
// matrix m, given row by row (m[j * n + k] is the element of row j + 1 and
// column k + 1). From v = (1, 0, ..., 0): w = M v, w divided by its length,
// the change d = sum |w - v| / n, v = w, until d < 1E-7 or 1,000,000 passes;
// then v is divided by its length once more. Each w(j) sums its products in
// column order. A product of length 0 (a zero matrix) ends the passes with v
// as it stands. Yields once through the feedback. Returns the passes made.
int PrincipalEigenvector(int n, std::span<const double> m, std::vector<double>& v, const Feedback& feedback = {});

// The same from a matrix given column by column (c[k * n + j] is the element
// of row j + 1 and column k + 1), which the passes read directly.
int PrincipalEigenvectorByColumns(int n, std::span<const double> c, std::vector<double>& v,
                                  const Feedback& feedback = {});

}  // namespace tv
