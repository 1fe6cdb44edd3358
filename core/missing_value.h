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

// The exact text "null" (lower case): the form in which the readers hold a
// missing value. For the few tools whose rule counts only that form as
// missing (the circle and point builders, the duplication count, the
// regression's cases); "NULL" or an empty text is then a value like any
// other.
inline bool IsNullText(std::string_view text) { return text == "null"; }

// The empty text or the exact text "null": the two held forms of a missing
// value (after a write and after a read), for the classification, whose rule
// takes no other letter case.
inline bool IsEmptyOrNullText(std::string_view text) { return text.empty() || IsNullText(text); }

}  // namespace tv
