// Small region files built in code for the invasion-order tests: one point
// figure per region, one attribute per species.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/vector_data.h"
#include "invasion/order_codes.h"

namespace tv::testdata {

struct Region {
    std::string name;
    std::vector<std::string> values;
};

inline VectorData Regions(const std::vector<std::string>& species, const std::vector<Region>& regions) {
    VectorData d;
    VectorSize s;
    s.valn = static_cast<int>(species.size());
    s.objn = static_cast<int>(regions.size());
    d.dimension(s);
    double x = 0;
    for (const Region& r : regions) {
        const int j = d.addFigure("point", r.name);
        for (std::size_t k = 0; k < r.values.size(); ++k) d.setVal(j, static_cast<int>(k) + 1, r.values[k]);
        d.addPart("");
        d.addNode(x, 0);
        x += 1;
    }
    d.setHeader(VectorData::StandardHeader(species, d.requiredMaxline()), s.valn);
    d.comment = "regions";
    return d;
}

// A value table straight from texts (region-major rows), target k or 0.
inline ValueTable Table(const std::vector<std::vector<std::string>>& rows, int target = 0) {
    const int n = static_cast<int>(rows.size());
    const int s = n > 0 ? static_cast<int>(rows[0].size()) : 0;
    ValueTable t(n, s);
    for (int i = 1; i <= n; ++i)
        for (int k = 1; k <= s; ++k) {
            const std::string& text = rows[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(k - 1)];
            RegionValue v;
            ReadRegionValue(text, v);
            t.set(i, k, text, v);
        }
    t.target = target;
    t.keepUnmasked();
    return t;
}

}  // namespace tv::testdata
