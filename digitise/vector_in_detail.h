// Pieces the files of the digitising editor share.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "core/field_reader.h"

namespace tv::vector_in_detail {

// The names of a comma list by the field rules, exactly n of them (missing
// ones empty).
inline std::vector<std::string> Fields(const std::string& text, int n) {
    std::vector<std::string> f = SplitLine(text);
    f.resize(static_cast<std::size_t>(std::max(n, 0)));
    return f;
}

}  // namespace tv::vector_in_detail
