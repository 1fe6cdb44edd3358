/*
 * Builds a variable picker's three summary labels: the count, mean and sample deviation of a
 * numeric column, or else the column's first stored values.
 */
#include "core/picker_summary.h"

#include <cmath>

#include "core/attribute_condition.h"
#include "core/missing_value.h"
#include "core/numform.h"

namespace tv {

std::vector<std::string> PickerSummary(const VectorData& d, int k, bool statistics, bool forU) {
    std::vector<std::string> out(3);
    if (k < 1 || k > d.valn()) return out;
    if (!statistics || IsTextVariable(d.valname(k))) {
        for (int j = 1; j <= 3 && j <= d.objn(); ++j) out[static_cast<std::size_t>(j - 1)] = std::string(d.val(j, k));
        return out;
    }
    double n = 0, sum = 0, sq = 0;
    for (int j = 1; j <= d.objn(); ++j) {
        double x = 0;
        std::string_view v = d.val(j, k);
        if (IsMissingValue(v) || !ReadDecimal(v, x)) continue;
        n += 1;
        sum += x;
        sq += x * x;
    }
    auto single = [](double x) { return NumberTextSingle(static_cast<float>(x)); };
    out[0] = std::string(forU ? "データ数 " : "データ数") + single(n);
    if (n >= 1) out[1] = "平　　均" + single(sum / n);
    // One pass of sums gives the variance as (sq − sum²/n)/(n−1). For 1, 2, 3: (14 − 36/3)/2 = 1,
    // so the deviation is 1. fabs turns a tiny negative left by cancellation positive before sqrt.
    if (n >= 2) out[2] = "標準偏差" + single(std::sqrt(std::fabs((sq - sum * sum / n) / (n - 1))));
    return out;
}

}  // namespace tv
