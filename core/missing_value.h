// The missing value of the system's data sets: the one rule every tool uses.
//
// Files write a missing value as "null" (raster) or as an empty field
// (vector); a data set holds "null" after a read and holds the empty text for
// a missing value after it was written (VectorFileWrite), until the file is
// read again. A value text is missing when it is empty or "null" in any letter
// case ("Null", "NULL"); every other text is a value (" null" and "nulls"
// too: only the whole text counts).
#pragma once

#include <string_view>

namespace tv {

inline bool IsMissingValue(std::string_view text) {
    if (text.empty()) return true;
    if (text.size() != 4) return false;
    auto low = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
    return low(text[0]) == 'n' && low(text[1]) == 'u' && low(text[2]) == 'l' && low(text[3]) == 'l';
}

}  // namespace tv
