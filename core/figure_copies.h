// Shared pieces of the tools that build a new vector data set out of copies
// of an input's figures (list to table, table to list, duplication by count).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/memory_fit.h"
#include "core/variables.h"
#include "core/vector_data.h"

namespace tv {

// The header of such a data set: the attribute names given, then the input's
// own structure and coordinate names (the header entries after its
// attributes), as many as maxline needs. Should the input's header be
// narrower, the missing coordinate columns are named as the writers name them.
std::vector<std::string> CopiedHeader(const VectorData& in, std::vector<std::string> attributes, int maxline);

// The maxline a data set of these figures needs: 2 + the widest figure, with
// 2 x nodes + 1 for a point, line or polygon and 1 + the sum of
// (2 x nodes + 2) over the parts of an area or tree.
inline int CopiesMaxline(const VectorData& d) { return d.requiredMaxline(); }

// Estimated bytes of one copy of figure j of d carrying `valn` attribute values.
double FigureCopyBytes(const VectorData& d, int j, int valn);

}  // namespace tv
