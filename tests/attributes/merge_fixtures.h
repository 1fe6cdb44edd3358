// Small vector data sets built in code for the tests of the merge and
// reshaping tools.
#pragma once

#include <string>
#include <vector>

#include "core/vector_data.h"

namespace tv::testdata {

// One figure for Make: its name, its attribute values in variable order (values[0] goes to
// variable 1), its type, and its parts. By default a figure is a point with a single unnamed part
// at the origin.
struct Fig {
    std::string name;
    std::vector<std::string> values;
    std::string type = "point";
    // Parts: role and node pairs x0, y0, x1, y1, ...
    std::vector<std::pair<std::string, std::vector<double>>> parts = {{"", {0, 0}}};
};

// Sets the size to the variable and figure counts with maxline 3. It then adds each figure with
// its values and parts, and only after every figure is added does it set the standard header from
// the names and d.requiredMaxline().
inline VectorData Make(const std::vector<std::string>& vars, const std::vector<Fig>& figs,
                       const std::string& comment = "c") {
    VectorData d;
    VectorSize s;
    s.valn = static_cast<int>(vars.size());
    s.objn = static_cast<int>(figs.size());
    s.maxline = 3;
    d.dimension(s);
    for (const Fig& f : figs) {
        const int j = d.addFigure(f.type, f.name);
        for (std::size_t k = 0; k < f.values.size(); ++k) d.setVal(j, static_cast<int>(k) + 1, f.values[k]);
        for (const auto& [role, xy] : f.parts) {
            d.addPart(role);
            // Coordinates are taken two at a time, so {0, 0, 4, 0, 4, 4} gives three nodes and a
            // trailing odd number is skipped.
            for (std::size_t i = 0; i + 1 < xy.size(); i += 2) d.addNode(xy[i], xy[i + 1]);
        }
    }
    d.setHeader(VectorData::StandardHeader(vars, d.requiredMaxline()), s.valn);
    d.comment = comment;
    return d;
}

inline Fig Point(const std::string& name, std::vector<std::string> values, double x = 0, double y = 0) {
    Fig f;
    f.name = name;
    f.values = std::move(values);
    f.parts = {{"", {x, y}}};
    return f;
}

inline Fig Polygon(const std::string& name, std::vector<std::string> values, std::vector<double> xy) {
    Fig f;
    f.name = name;
    f.values = std::move(values);
    f.type = "polygon";
    f.parts = {{"out", std::move(xy)}};
    return f;
}

// valnames holds more entries than the variables (ten for a five-variable table), so only the
// first valn are kept.
inline std::vector<std::string> Names(const VectorData& d) {
    return std::vector<std::string>(d.valnames().begin(), d.valnames().begin() + d.valn());
}

inline std::vector<std::string> FigureNames(const VectorData& d) {
    std::vector<std::string> n;
    // Figures and variables are numbered from 1.
    for (int j = 1; j <= d.objn(); ++j) n.emplace_back(d.objname(j));
    return n;
}

inline std::vector<std::string> Row(const VectorData& d, int j) {
    std::vector<std::string> r;
    for (int k = 1; k <= d.valn(); ++k) r.emplace_back(d.val(j, k));
    return r;
}

}  // namespace tv::testdata
