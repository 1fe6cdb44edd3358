// The summary labels of a variable picker: the count, mean and deviation of a
// numeric attribute, or its first values.
#pragma once

#include <string>
#include <vector>

#include "core/vector_data.h"

namespace tv {

// The three summary labels of a variable picker (the calculators, the type
// conversion, the regression) for attribute k (0: no column; the labels stay
// empty). With statistics (Check5 ticked and a numeric variable): "データ数" (for u followed by a blank) and the count,
// "平　　均" and the mean when there is a value, "標準偏差" and the sample
// standard deviation when there are two; values that are missing or not
// numbers are left out. Otherwise the stored values of figures 1 to 3, as far
// as they exist. Numbers are taken to single precision (7 digits).
std::vector<std::string> PickerSummary(const VectorData& d, int k, bool statistics, bool forU);

}  // namespace tv
