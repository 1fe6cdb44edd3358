#include "core/category.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_map>

#include "core/file_common.h"
#include "core/numform.h"
#include "core/pi.h"
#include "core/progress_ticker.h"

namespace tv {

namespace {

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace

CategoryResult category(const std::string& vname, int datan, const std::function<std::string_view(int)>& datavalue,
                        Categories& out, int maxn, const Feedback& progress, const std::string& missvalue) {
    out = Categories{};
    CategoryResult r;
    // Counting: a hash from the text to its entry gives the same list, in
    // order of first appearance, as comparing with every entry found so far.
    std::unordered_map<std::string, int, TextHash, std::equal_to<>> index;
    {
        ProgressTicker ticker(progress, "カテゴリ数", "%", datan);
        for (int i = 1; i <= datan; ++i) {
            ticker.at(i);
            std::string_view v = datavalue(i);
            auto it = index.find(v);
            if (it != index.end()) {
                ++out.freqs[static_cast<std::size_t>(it->second)];
                continue;
            }
            if (out.categnum + 1 > maxn) {
                r.ok = false;
                r.tooMany = true;
                r.message = "カテゴリ数が";
                AppendNumberText(r.message, maxn);
                r.message += "を超えました";
                return r;
            }
            index.emplace(std::string(v), out.categnum);
            out.types.emplace_back(v);
            out.freqs.push_back(1);
            ++out.categnum;
        }
    }
    if (IsTextVariable(vname)) return r;

    // Ordering of a numeric variable: ascending by value, equal values in
    // order of first appearance (a stable sort gives exactly the order of
    // the selection that takes the first smallest), the missing value last.
    std::vector<int> order;
    std::vector<double> value(static_cast<std::size_t>(out.categnum));
    int missing = -1;
    for (int i = 0; i < out.categnum; ++i) {
        const std::string& t = out.types[static_cast<std::size_t>(i)];
        if (t == missvalue) {
            missing = i;
            continue;
        }
        if (!StrictNumber(t, value[static_cast<std::size_t>(i)])) {
            r.ok = false;
            r.message = "変数 " + vname + " に数値でない値があります：" + t;
            return r;
        }
        order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&value](int a, int b) {
        return value[static_cast<std::size_t>(a)] < value[static_cast<std::size_t>(b)];
    });
    {
        ProgressTicker ticker(progress, "ソート", "%", out.categnum);
        for (std::size_t i = 1; i <= order.size(); ++i) ticker.at(static_cast<double>(i));
    }
    if (missing >= 0) order.push_back(missing);
    std::vector<std::string> types;
    std::vector<int> freqs;
    types.reserve(order.size());
    freqs.reserve(order.size());
    for (int i : order) {
        types.push_back(std::move(out.types[static_cast<std::size_t>(i)]));
        freqs.push_back(out.freqs[static_cast<std::size_t>(i)]);
    }
    out.types = std::move(types);
    out.freqs = std::move(freqs);
    return r;
}

CategoryResult category(const VectorData& d, int k, Categories& out, int maxn, const Feedback& progress,
                        const std::string& missvalue) {
    return category(
        d.valname(k), d.objn(), [&d, k](int j) { return d.val(j, k); }, out, maxn, progress, missvalue);
}

void atn2(double& direct, double slpx, double slpy) {
    if (slpx == 0 && slpy == 0) {
        direct = 0;
        return;
    }
    double sum = slpx * slpx + slpy * slpy;
    if (!(sum >= std::numeric_limits<double>::min() && sum <= std::numeric_limits<double>::max())) {
        // The squares overflow or vanish (a vector of 1E+200 or 1E-200):
        // both components scaled by one power of two, exactly, the larger
        // to [1, 2), give the length as hypot does and the same direction.
        // Vectors of ordinary size keep the steps as they are, to the bit.
        const double big = std::max(std::fabs(slpx), std::fabs(slpy));
        if (std::isfinite(big)) {
            const int e = std::ilogb(big);
            slpx = std::scalbn(slpx, -e);
            slpy = std::scalbn(slpy, -e);
            sum = slpx * slpx + slpy * slpy;
        }
    }
    const double r = std::sqrt(sum);
    const double c = slpx / r, s = slpy / r;
    if (c > 0) {
        const double a = std::atan(s / c);
        direct = a >= 0 ? a : a + 6.28318530717958;
    } else if (c < 0) {
        direct = std::atan(s / c) + kPi;
    } else {
        direct = s > 0 ? kPi / 2 : 9.42477796076937 / 2;
    }
}

double atn2(double slpx, double slpy) {
    double d;
    atn2(d, slpx, slpy);
    return d;
}

}  // namespace tv
