// Census-line placement: the worked positions on a straight line, the last
// line of a name, zero-length segments and inner vertices, and the indexed
// walk held to the plain walk from the first segment on random lines.
#include "coords/line_census.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <random>

#include "core/pi.h"

namespace tv {
namespace {

// Adds one figure with a single part, which is named "root" for a line and "out" for anything
// else. It reads the coordinates as x, y pairs, so a trailing odd value is dropped.
void AddFigure(VectorData& d, const std::string& type, const std::string& name, std::vector<double> xy) {
    d.addFigure(type, name);
    d.addPart(type == "line" ? "root" : "out");
    for (std::size_t i = 0; i + 1 < xy.size(); i += 2) d.addNode(xy[i], xy[i + 1]);
}

// Builds the shared fixture. Line "A" runs 10 units along x. "B" is defined twice, and the later
// one has segment lengths 3, 0 and 4. A polygon also takes the name "B". "C" has a single vertex,
// and "D" exists only as a polygon.
VectorData Lines() {
    VectorData d;
    VectorSize s;
    s.maxline = 9;
    d.dimension(s);
    d.setHeader(VectorData::StandardHeader({}, 9), 0);
    AddFigure(d, "line", "A", {0, 0, 10, 0});
    AddFigure(d, "line", "B", {0, 0, 5, 5});
    AddFigure(d, "line", "B", {0, 0, 0, 3, 0, 3, 4, 3});  // the later B, with a zero-length segment
    AddFigure(d, "polygon", "B", {100, 100, 200, 100, 200, 200});
    AddFigure(d, "line", "C", {7, 7});
    AddFigure(d, "polygon", "D", {0, 0, 1, 0, 1, 1});
    return d;
}

// Positive s lies to the left of travel. For A the direction is (1,0) and the left normal is
// (0,1), so d=4 and s=2 give (4,2). On the later B, d=5 skips segments of length 3 and 0 and lands
// 2 along the third segment, so s=1 gives (2,4). With d=3 the point is the end of the first
// segment, which wins over the next one. Its normal there is (-1,0), so the result is (-1,3).
TEST(LineCensus, Placement) {
    const VectorData lines = Lines();
    const CensusLines index(lines);
    struct Case {
        const char* what;
        const char* line;
        double d, s;
        bool placed;
        double x, y;
    };
    // A NaN distance fails every range comparison, so it is expected to be refused.
    const double nan = std::nan("");
    const Case cases[] = {
        {"left of travel", "A", 4, 2, true, 4, 2},
        {"right of travel", "A", 4, -2, true, 4, -2},
        {"first vertex", "A", 0, 0, true, 0, 0},
        {"last vertex", "A", 10, 0, true, 10, 0},
        {"just beyond the end", "A", 10.000001, 0, false, 0, 0},
        {"before the start", "A", -0.5, 1, false, 0, 0},
        {"the later of two lines", "B", 3, 0, true, 0, 3},
        {"past the zero-length segment", "B", 5, 1, true, 2, 4},
        {"on the vertex before it", "B", 3, 1, true, -1, 3},
        {"only a polygon of that name", "D", 0.5, 0, false, 0, 0},
        {"one vertex", "C", 0, 0, false, 0, 0},
        {"no such line", "E", 1, 1, false, 0, 0},
        {"along not a number", "A", nan, 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        double x = -1, y = -1;
        EXPECT_EQ(index.place(c.line, c.d, c.s, x, y), c.placed) << c.what;
        // When a row is not placed, only the result is checked. Whatever place left in x and y is
        // not examined.
        if (!c.placed) continue;
        EXPECT_NEAR(x, c.x, 1e-12) << c.what;
        EXPECT_NEAR(y, c.y, 1e-12) << c.what;
    }
}

// The walk as a loop from the first segment, the definition of the index.
bool PlainPlace(const VectorData& lines, const std::string& name, double d, double s, double& x, double& y) {
    // A later match overwrites an earlier one, so the last line with the name is used. Figures of
    // any other type are skipped.
    int found = 0;
    for (int j = 1; j <= lines.objn(); ++j)
        if (lines.objtype(j) == "line" && lines.objname(j) == name) found = j;
    if (found == 0) return false;
    // Only the first part of the line is walked.
    const auto xs = lines.partX(found, 1);
    const auto ys = lines.partY(found, 1);
    double a = 0;
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        const double dx = xs[i + 1] - xs[i], dy = ys[i + 1] - ys[i];
        const double len = std::sqrt(dx * dx + dy * dy);
        // The zero-length test keeps the division below finite. Both ends of the range are closed,
        // and the first segment that fits wins. A distance on a shared vertex therefore lands at
        // the end of the earlier segment. A NaN distance fails both comparisons and falls through
        // to false.
        if (len > 0 && a <= d && d <= a + len) {
            const double ux = dx / len, uy = dy / len;
            // The unit direction is turned a quarter turn to the left and then renormalised. The
            // result is compared with exact equality below, so the index must reach the same bits
            // by this same arithmetic.
            double nx = ux * std::cos(kPi / 2) - uy * std::sin(kPi / 2);
            double ny = ux * std::sin(kPi / 2) + uy * std::cos(kPi / 2);
            const double r = std::sqrt(nx * nx + ny * ny);
            nx /= r;
            ny /= r;
            x = xs[i] + (d - a) * ux + s * nx;
            y = ys[i] + (d - a) * uy + s * ny;
            return true;
        }
        // A zero-length segment adds nothing here but is still stepped over.
        a += len;
    }
    return false;
}

// Makes 30 random lines named L0 to L19, so names L0 to L9 occur twice. In both walks the later of
// two same-named lines shadows the earlier one.
TEST(LineCensus, IndexedWalkEqualsPlainWalk) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0, 1);
    VectorData lines;
    VectorSize s;
    s.maxline = 200;
    lines.dimension(s);
    lines.setHeader(VectorData::StandardHeader({}, 200), 0);
    std::vector<double> lengths;
    for (int l = 0; l < 30; ++l) {
        std::vector<double> xy;
        double x = u(rng) * 100, y = u(rng) * 100, total = 0;
        // Each line gets between 2 and 41 vertices.
        const int n = 2 + static_cast<int>(u(rng) * 40);
        for (int i = 0; i < n; ++i) {
            if (i > 0 && u(rng) < 0.2) {
                // a repeated vertex: a segment of length 0
            } else if (i > 0) {
                const double nx = x + (u(rng) - 0.5) * 10, ny = y + (u(rng) - 0.5) * 10;
                // The total is used only to scale the query distances. It need not match the
                // walk's summed lengths bit for bit.
                total += std::hypot(nx - x, ny - y);
                x = nx;
                y = ny;
            }
            xy.push_back(x);
            xy.push_back(y);
        }
        AddFigure(lines, "line", "L" + std::to_string(l % 20), xy);
        lengths.push_back(total);
    }
    const CensusLines index(lines);
    for (int t = 0; t < 20000; ++t) {
        const int l = static_cast<int>(u(rng) * 30);
        const std::string name = "L" + std::to_string(l % 20);
        const double total = lengths[static_cast<std::size_t>(l)];
        // Distances run from -10% to 110% of the line's length, so some fall before the start or
        // past the end.
        double d = (u(rng) * 1.2 - 0.1) * total;
        if (t % 7 == 0) d = std::round(d);  // distances on vertices and ends
        const double s = (u(rng) - 0.5) * 8;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        const bool a = index.place(name, d, s, x1, y1);
        const bool b = PlainPlace(lines, name, d, s, x2, y2);
        ASSERT_EQ(a, b) << name << " " << d;
        if (!a) continue;
        // The comparison is exact, not approximate: the index has to reproduce the plain walk
        // exactly.
        ASSERT_EQ(x1, x2) << name << " " << d;
        ASSERT_EQ(y1, y2) << name << " " << d;
    }
}

// The table's columns are d, s and the text column line$. The rows are: a good row, a null
// distance, a side offset that is not a number, an unknown line "Z", and a second good row. Every
// row that cannot be placed is expected at (0,0).
TEST(LineCensus, Individuals) {
    const VectorData lines = Lines();
    VectorData table;
    VectorSize s;
    s.valn = 3;
    s.maxline = 5;
    table.dimension(s);
    table.setHeader(VectorData::StandardHeader({"d", "s", "line$"}, 5), 3);
    const std::vector<std::vector<std::string>> rows = {
        {"4", "2", "A"}, {"null", "1", "A"}, {"4", "x", "A"}, {"1", "0", "Z"}, {"6", "-1", "A"}};
    for (const auto& r : rows) {
        const int j = table.addFigure("point", "");
        for (int k = 1; k <= 3; ++k) table.setVal(j, k, r[static_cast<std::size_t>(k - 1)]);
        table.addPart("");
        table.addNode(0, 0);
    }
    CensusPlacement at;
    std::vector<std::string> progress;
    // Column numbers 1, 2 and 3 pick d, s and the line name from the table. The callback gathers
    // the progress texts.
    PlaceIndividuals(table, lines, 1, 2, 3, at, Feedback([&](const std::string& t) { progress.push_back(t); }));
    const double x[] = {4, 0, 0, 0, 6}, y[] = {2, 0, 0, 0, -1};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(at.x[i], x[i], 1e-12) << i;
        EXPECT_NEAR(at.y[i], y[i], 1e-12) << i;
    }
    EXPECT_EQ(progress.back(), " 100 %");
    // The output name joins the directory and the input file name with "/" and appends
    // ".point.csv". Non-ASCII names are kept unchanged.
    EXPECT_EQ(CensusOutputPath("/data", "外部ファイル.csv"), "/data/外部ファイル.csv.point.csv");
}

// An individual whose numeric value the readers refuse, or whose position
// overflowed (a line whose vertices lie at the ends of the double range),
// stops the write and leaves the file as it was; a text value keeps any text.
TEST(LineCensus, WhatTheReadersRefuseIsNotWritten) {
    struct Case {
        std::string d, line;
        std::string message;
    } cases[] = {
        {"1e999", "A",
         "図形 1（）のdが数値になりません：1e999　値を直すか，文字として残すには変数名の末尾を $ にしてください．ファイルは書き出していません"},
        {"4", "W", "図形 1（）の座標が数値になりません： NaN, NaN　値を直してください．ファイルは書き出していません"},
        {"4", "nan", ""},
    };
    VectorData lines = Lines();
    // The two ends of W lie 2e308 apart, which overflows to infinity, so the placed coordinates
    // come out as NaN.
    AddFigure(lines, "line", "W", {-1e308, 0, 1e308, 0});
    for (const Case& c : cases) {
        VectorData table;
        VectorSize s;
        s.valn = 3;
        s.maxline = 5;
        table.dimension(s);
        table.setHeader(VectorData::StandardHeader({"d", "s", "line$"}, 5), 3);
        const int j = table.addFigure("point", "");
        for (int k = 1; k <= 3; ++k) table.setVal(j, k, std::vector<std::string>{c.d, "1", c.line}[k - 1]);
        table.addPart("");
        table.addNode(0, 0);
        CensusPlacement at;
        PlaceIndividuals(table, lines, 1, 2, 3, at, Feedback());
        const std::string path = ::testing::TempDir() + "census_points.csv";
        // The file is first filled with a marker text, so the test can tell whether a refused
        // write touched it.
        std::ofstream(path, std::ios::binary) << "mine";
        const RunStatus st = WriteCensusPoints(path, table, "c", at);
        EXPECT_EQ(st.message, c.message) << c.d << " " << c.line;
        std::ifstream in(path, std::ios::binary);
        const std::string left((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!c.message.empty()) EXPECT_EQ(left, "mine");
        else EXPECT_NE(left.find("\r\n4,1,nan,point,P1,1,"), std::string::npos) << left;
        std::remove(path.c_str());
    }
}

}  // namespace
}  // namespace tv
