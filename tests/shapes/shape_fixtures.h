// Small vector data sets built in code for the shape tests.
#pragma once

#include <string>
#include <vector>

#include "core/vector_data.h"

namespace tv::testing_shapes {

struct Fig {
    std::string type, name;
    std::vector<std::string> vals;
    std::vector<FigurePart> parts;
};

inline FigurePart Part(std::string role, std::vector<std::pair<double, double>> nodes) {
    FigurePart p;
    p.role = std::move(role);
    for (auto [x, y] : nodes) {
        p.x.push_back(x);
        p.y.push_back(y);
    }
    return p;
}

// A data set as the reader leaves it: the standard header, the figures.
inline VectorData MakeData(const std::vector<std::string>& attrs, const std::vector<Fig>& figs) {
    VectorData d;
    VectorSize s;
    s.valn = static_cast<int>(attrs.size());
    s.objn = static_cast<int>(figs.size());
    d.dimension(s);
    d.setHeader(VectorData::StandardHeader(attrs, 3), s.valn);
    d.comment = "test";
    for (const Fig& f : figs) {
        const int j = d.addFigure(f.type, f.name);
        for (std::size_t k = 0; k < attrs.size(); ++k)
            d.setVal(j, static_cast<int>(k) + 1, k < f.vals.size() ? f.vals[k] : "null");
        for (const FigurePart& p : f.parts) {
            d.addPart(p.role);
            for (std::size_t n = 0; n < p.x.size(); ++n) d.addNode(p.x[n], p.y[n]);
        }
    }
    d.fitHeader();
    return d;
}

// The nodes of part i of figure j as pairs.
inline std::vector<std::pair<double, double>> Nodes(const VectorData& d, int j, int i = 1) {
    std::vector<std::pair<double, double>> v;
    for (int k = 1; k <= d.Polygonnode(j, i); ++k) v.emplace_back(d.nodex(j, i, k), d.nodey(j, i, k));
    return v;
}

}  // namespace tv::testing_shapes
