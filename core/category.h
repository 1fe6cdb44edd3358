// Category counting and the direction angle.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/pi.h"
#include "core/run_status.h"
#include "core/vector_data.h"
#include "core/feedback.h"

namespace tv {

// The distinct values of a variable with their counts; 1-based accessors.
struct Categories {
    int categnum = 0;
    std::vector<std::string> types;  // 0-based storage
    std::vector<int> freqs;
    const std::string& categtype(int i) const { return types[static_cast<std::size_t>(i - 1)]; }
    int categfreq(int i) const { return freqs[static_cast<std::size_t>(i - 1)]; }
};

// How a count of categories ended.
struct CategoryResult : RunStatus {
    // More than maxn distinct values ("カテゴリ数が n を超えました"); out holds
    // the first maxn.
    bool tooMany = false;
};

// Lists the distinct texts of datavalue(1..datan) with their counts. For a
// numeric variable (vname not ending in "$") they come in ascending numeric
// order, equal numbers in order of first appearance, the missing value last;
// for a text variable in order of first appearance. Feedback "カテゴリ数 n%"
// and "ソート n%". Stops with its message when more than maxn distinct values
// occur or a numeric variable holds a text that is not a number; the caller
// then abandons its operation.
CategoryResult category(const std::string& vname, int datan, const std::function<std::string_view(int)>& datavalue,
                        Categories& out, int maxn, const Feedback& progress, const std::string& missvalue = "null");
// The same over attribute k of every figure of a vector data set.
CategoryResult category(const VectorData& d, int k, Categories& out, int maxn, const Feedback& progress,
                        const std::string& missvalue = "null");

// Direction angle of (slpx, slpy), counter-clockwise from the positive x
// axis, in [0, 2π) with π taken as 3.14159265358979; (0, 0) gives 0. Every
// finite vector gets its angle, one whose squares overflow or vanish too.
void atn2(double& direct, double slpx, double slpy);
double atn2(double slpx, double slpy);

}  // namespace tv
