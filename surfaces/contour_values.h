// The value list of the contour window: isoline values or value classes typed
// as comma-separated items with suffixes, and the series written by its
// "↑値の列を作成" button.
#pragma once

#include <string>
#include <vector>

namespace tv {

// One item of the list. Isolines: upper is the value v and upperFlag 1 when a
// cell equal to v belongs to the upper class (class 1 is N < v), 0 when it
// belongs to the lower one (class 1 is N <= v). Classes: lower <= / < N and
// N <= / < upper, a flag of 1 including its bound.
struct ContourEntry {
    double upper = 0, lower = 0;
    int upperFlag = 1, lowerFlag = 1;
};

enum class ContourMode { Isolines, Areas };

// Reads one item; an empty problem text on success.
std::string ValueItemRead(const std::string& item, ContourMode mode, ContourEntry& entry);

// Splits the text at every "," and reads each item; the first problem text,
// or empty.
std::string ReadValueList(const std::string& text, ContourMode mode, std::vector<ContourEntry>& entries);

// The series for the value box: an arithmetic one (from, from + step, ... up
// to `to`) or a geometric one (ratio: from and n further terms, n =
// Int(ln(to / from) / ln(ratio)) + 1). Each value in number text followed by
// ", ", the last ", " dropped. Returns the warning to show instead (the box
// then stays as it was), or empty.
std::string ValueSeries(const std::string& from, const std::string& to, const std::string& step, bool ratio,
                        std::string& text);

// Values a series may hold at most.
inline constexpr long long kSeriesLimit = 100000;

}  // namespace tv
