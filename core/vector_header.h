// The header line of a vector file as the checker (core/vector_check.cpp)
// takes it, for the reads that take it at once and for the writer. Used by
// core/vector_read.cpp, core/vector_slices.cpp and core/vector_write.cpp
// only.
#pragma once

#include <string>
#include <vector>

#include "core/vector_data.h"

namespace tv {

class FieldReader;

namespace vector_detail {

// The attribute count the check of a header takes from these names (in any
// letter case); -1 when it refuses them.
int CheckedAttributeCount(const std::vector<std::string>& names);

// The first three lines as the check and the read take them, for a file that
// passes both: true with d dimensioned for its attributes and header, and the
// coordinate columns the header has (maxline). `bound`: the reader's bound
// of the text's length.
bool ReadHeaderLines(FieldReader& r, long long bound, VectorData& d, long long& maxline);

}  // namespace vector_detail

}  // namespace tv
