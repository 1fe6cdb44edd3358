/*
 * Tests the travel-time surface: arrival times spread over a speed grid from start cells, the
 * cells a vector figure covers, turning a raster variable into speeds, and the full travel-time
 * run with its distance maps. Helpers build uniform grids, map one-based (column, row) pairs to
 * zero-based row-major indices, and assemble small vector data sets of points, lines and polygons.
 * Two randomized tests check the fast routines against slow references: repeated passes for
 * arrival times, and a distance measure against every grid square for figure cells.
 */
#include "surfaces/travel_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

#include "core/numform.h"
#include "tests/support/stopping_feedback.h"

namespace tv {
namespace {

// Every cell gets the same speed; the grid origin stays as a default-constructed SpeedGrid has it.
SpeedGrid Uniform(int px, int py, double dx, double dy, double speed) {
    SpeedGrid g;
    g.pixelx = px;
    g.pixely = py;
    g.dx = dx;
    g.dy = dy;
    g.speed.assign(static_cast<std::size_t>(px * py), speed);
    return g;
}

// Zero-based row-major index of one-based column c and row r; on a 3-wide grid, (2, 2) gives 1 * 3
// + 1 = 4.
int SpeedCell(const SpeedGrid& g, int c, int r) { return (r - 1) * g.pixelx + (c - 1); }

// One figure: its type, its parts as node lists, and an optional role per part that Figures fills
// in when absent.
struct Shape {
    std::string type;
    std::vector<std::vector<std::pair<double, double>>> parts;
    std::vector<std::string> roles;
};

// A vector data set of these figures, named F1, F2, ...
VectorData Figures(const std::vector<Shape>& shapes) {
    VectorData d;
    VectorSize s;
    s.valn = 1;
    s.objn = static_cast<int>(shapes.size());
    d.dimension(s);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        int j = d.addFigure(shapes[i].type, "F" + std::to_string(i + 1));
        for (std::size_t p = 0; p < shapes[i].parts.size(); ++p) {
            // A part beyond the given roles gets a role by type: empty for points, "root" for
            // lines, "out" for any other type.
            d.addPart(p < shapes[i].roles.size() ? shapes[i].roles[p]
                                                 : (shapes[i].type == "point"  ? ""
                                                    : shapes[i].type == "line" ? "root"
                                                                               : "out"));
            for (auto [x, y] : shapes[i].parts[p]) d.addNode(x, y);
        }
        d.setVal(j, 1, "1");
    }
    // The header is set last because its width comes from requiredMaxline of the figures already
    // added.
    d.setHeader(VectorData::StandardHeader({"a"}, d.requiredMaxline()), 1);
    return d;
}

Shape Point(double x, double y) { return {"point", {{{x, y}}}, {}}; }
Shape Square(double x0, double y0, double x1, double y1) {
    return {"polygon", {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}}, {}};
}

// Runs FigureCells on a one-figure data set, expecting no fault, and turns each index back into a
// one-based (column, row) pair.
std::set<std::pair<int, int>> CellsOf(const Shape& s, const SpeedGrid& g) {
    VectorData d = Figures({s});
    std::vector<int> cells;
    EXPECT_FALSE(Failed(FigureCells(FigureOf(d, 1), g, cells)));
    std::set<std::pair<int, int>> out;
    // Inverse of SpeedCell: on a 4-wide grid, index 5 gives column 5 % 4 + 1 = 2 and row 5 / 4 + 1
    // = 2.
    for (int k : cells) out.insert({k % g.pixelx + 1, k / g.pixelx + 1});
    return out;
}

TEST(ArrivalTimes, UniformSpeedSteps) {
    // Cells of 4 at speed 2: a side step costs 4 / 2 = 2, and a diagonal costs sqrt(32) / 2 = 2 *
    // sqrt(2).
    SpeedGrid g = Uniform(3, 3, 4, 4, 2);
    std::vector<double> t;
    long long reached = 0;
    ArrivalTimes(g, {SpeedCell(g, 2, 2)}, t, reached);
    EXPECT_EQ(reached, 9);
    EXPECT_EQ(t[static_cast<std::size_t>(SpeedCell(g, 2, 2))], 0);
    EXPECT_DOUBLE_EQ(t[static_cast<std::size_t>(SpeedCell(g, 3, 2))], 2);
    EXPECT_DOUBLE_EQ(t[static_cast<std::size_t>(SpeedCell(g, 2, 1))], 2);
    EXPECT_DOUBLE_EQ(t[static_cast<std::size_t>(SpeedCell(g, 3, 3))], 2 * std::sqrt(2.0));
}

// A stop asked during the spread (the window closed) ends it at the next
// yield, the cells beyond not reached.
TEST(ArrivalTimes, StopsAtTheNextYield) {
    // At 360000 cells the spread runs long enough for the stopping feedback to be consulted before
    // it finishes.
    SpeedGrid g = Uniform(600, 600, 1, 1, 1);
    std::vector<double> t;
    long long reached = 0;
    testing::StoppingFeedback stop(2);
    ArrivalTimes(g, {SpeedCell(g, 300, 300)}, t, reached, stop.feedback());
    EXPECT_TRUE(stop.told());
    EXPECT_EQ(stop.yieldsAfterStop(), 0);
    // Fewer cells reached than the grid holds shows the spread ended early.
    EXPECT_LT(reached, 600 * 600);
}

TEST(ArrivalTimes, WorkedExampleAroundAWall) {
    // Cells of 10, speed 2, a wall in column 3 over rows 1 and 2 of 5 x 3.
    SpeedGrid g = Uniform(5, 3, 10, 10, 2);
    // Speed 0 and a negative speed both make a cell impassable, as the kNotReached checks below
    // confirm.
    g.speed[static_cast<std::size_t>(SpeedCell(g, 3, 1))] = 0;
    g.speed[static_cast<std::size_t>(SpeedCell(g, 3, 2))] = -1;
    std::vector<double> t;
    long long reached = 0;
    ArrivalTimes(g, {SpeedCell(g, 1, 1)}, t, reached);
    // Traced: four diagonal steps (1,1)->(2,2)->(3,3)->(4,2)->(5,1), each sqrt(200) / 2 = 7.0711,
    // give 28.2843 by passing under the wall.
    EXPECT_EQ(PlainText(t[static_cast<std::size_t>(SpeedCell(g, 5, 1))]), "28.2842712474619");
    EXPECT_EQ(NumberText(t[static_cast<std::size_t>(SpeedCell(g, 2, 2))]), " 7.07106781186548");
    EXPECT_EQ(t[static_cast<std::size_t>(SpeedCell(g, 3, 1))], kNotReached);
    EXPECT_EQ(t[static_cast<std::size_t>(SpeedCell(g, 3, 2))], kNotReached);
    // All 15 cells except the 2 wall cells are reached.
    EXPECT_EQ(reached, 13);
    // Two impassable cells touching at a corner leave a diagonal step
    // between them.
    SpeedGrid d = Uniform(2, 2, 1, 1, 1);
    d.speed[static_cast<std::size_t>(SpeedCell(d, 2, 1))] = 0;
    d.speed[static_cast<std::size_t>(SpeedCell(d, 1, 2))] = 0;
    ArrivalTimes(d, {SpeedCell(d, 1, 1)}, t, reached);
    EXPECT_DOUBLE_EQ(t[static_cast<std::size_t>(SpeedCell(d, 2, 2))], std::sqrt(2.0));
    // A start on an impassable cell spreads nothing.
    ArrivalTimes(d, {SpeedCell(d, 2, 1)}, t, reached);
    // Only the start itself counts as reached.
    EXPECT_EQ(reached, 1);
}

// Grids of 4 to 28 cells a side, three cell shapes, about a quarter walls split between 0 and -1,
// and one to three random starts that may repeat or land on walls. The doubles must match exactly,
// not just closely.
TEST(ArrivalTimes, SameDoublesAsRepeatedPasses) {
    std::mt19937 gen(5);
    const double shapes[3][2] = {{10, 10}, {3, 7.5}, {0.37, 0.11}};
    for (int round = 0; round < 30; ++round) {
        const int px = 4 + static_cast<int>(gen() % 25), py = 4 + static_cast<int>(gen() % 25);
        SpeedGrid g = Uniform(px, py, shapes[round % 3][0], shapes[round % 3][1], 1);
        std::uniform_real_distribution<double> speed(0.1, 9.0);
        std::bernoulli_distribution wall(0.25);
        for (double& s : g.speed) s = wall(gen) ? (gen() % 2 ? 0.0 : -1.0) : speed(gen);
        std::vector<int> starts;
        const int n = 1 + round % 3;
        for (int k = 0; k < n; ++k) starts.push_back(static_cast<int>(gen() % g.cells()));
        std::vector<double> a, b;
        long long reached = 0;
        ArrivalTimes(g, starts, a, reached);
        int passes = ArrivalTimesByPasses(g, starts, b);
        EXPECT_GT(passes, 0);
        for (std::size_t k = 0; k < a.size(); ++k) ASSERT_EQ(a[k], b[k]) << round << " cell " << k;
    }
}

TEST(FigureCells, CellLinesBoxesAndOutside) {
    SpeedGrid g = Uniform(4, 3, 10, 10, 1);
    // With cells of 10, column c spans x from 100 + 10 (c - 1) to 100 + 10 c, and rows likewise
    // from y = 200.
    g.xfrom = 100;
    g.yfrom = 200;
    using Cells = std::set<std::pair<int, int>>;
    struct Case {
        Shape s;
        Cells cells;
    };
    const Case cases[] = {
        {Point(115, 205), {{2, 1}}},
        // On a cell line or corner: the cell east and north of it only.
        {Point(110, 205), {{2, 1}}},
        {Point(120, 210), {{3, 2}}},
        {Point(140, 230), {{4, 3}}},
        // Outside: nothing.
        {Point(95, 205), {}},
        {Point(150, 205), {}},
        // A line ending on a cell line takes the cells beyond its east end.
        {{"line", {{{105, 205}, {120, 205}}}, {}}, {{1, 1}, {2, 1}, {3, 1}}},
        // A polygon holding cells, touching others at its border.
        {Square(111, 201, 129, 219), {{2, 1}, {3, 1}, {2, 2}, {3, 2}}},
        {Square(90, 190, 150, 240),
         {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {1, 3}, {2, 3}, {3, 3}, {4, 3}}},
        {Square(300, 300, 310, 310), {}},
    };
    // The type and first x in the message identify which case failed.
    for (const Case& c : cases) EXPECT_EQ(CellsOf(c.s, g), c.cells) << c.s.type << " " << c.s.parts[0][0].first;
}

// The reference takes every cell of the figure's clamped bounding box whose square lies at
// distance 0 from the figure, and a fault in that measure must coincide with a fault from
// FigureCells.
TEST(FigureCells, SameCellsAsMeasuringEverySquare) {
    std::mt19937 gen(9);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int round = 0; round < 40; ++round) {
        SpeedGrid g = Uniform(30, 24, round % 2 ? 1.5 : 2, round % 3 ? 1 : 2.5, 1);
        g.xfrom = -3;
        g.yfrom = 7;
        // A star-shaped ring, a line or a point, partly off the grid now and
        // then, with nodes on cell lines in some rounds.
        const double cx = -10 + 70 * unit(gen), cy = 0 + 70 * unit(gen), radius = 1 + 20 * unit(gen);
        Shape s;
        s.type = round % 4 == 3 ? "line" : "polygon";
        s.parts.emplace_back();
        const int n = 3 + static_cast<int>(gen() % 12);
        for (int k = 0; k < n; ++k) {
            double a = 6.283185307179586 * k / n, r = radius * (0.3 + 0.7 * unit(gen));
            double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
            if (round % 5 == 0) {
                // In every fifth round nodes are snapped onto cell lines to exercise the rules for
                // boundaries and corners.
                x = g.xfrom + std::round((x - g.xfrom) / g.dx) * g.dx;
                y = g.yfrom + std::round((y - g.yfrom) / g.dy) * g.dy;
            }
            s.parts[0].push_back({x, y});
        }
        VectorData d = Figures({s});
        std::vector<int> cells;
        GeoFault f = FigureCells(FigureOf(d, 1), g, cells);
        // The plain measure of every square of the clamped box.
        std::set<int> want;
        bool failed = false;
        double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
        for (auto [x, y] : s.parts[0]) {
            xmin = std::min(xmin, x), xmax = std::max(xmax, x), ymin = std::min(ymin, y), ymax = std::max(ymax, y);
        }
        // One-based cell holding v, clamped to 1..n; with from = -3 and dd = 2, v = -3 gives
        // floor(0) + 1 = 1, and anything past the grid gives n.
        auto clampCell = [](double v, double from, double dd, int n) {
            double k = std::floor((v - from) / dd) + 1;
            return static_cast<int>(std::min<double>(std::max<double>(k, 1), n));
        };
        for (int c = clampCell(xmin, g.xfrom, g.dx, g.pixelx); c <= clampCell(xmax, g.xfrom, g.dx, g.pixelx); ++c)
            for (int r = clampCell(ymin, g.yfrom, g.dy, g.pixely); r <= clampCell(ymax, g.yfrom, g.dy, g.pixely); ++r) {
                double x0 = g.xfrom + (c - 1) * g.dx, y0 = g.yfrom + (r - 1) * g.dy;
                VectorData sq =
                    Figures({{"polygon", {{{x0, y0}, {x0 + g.dx, y0}, {x0 + g.dx, y0 + g.dy}, {x0, y0 + g.dy}}}, {}}});
                double dist = 0;
                // The measure is run even after a failure so every square is still tried.
                if (Failed(dist_f1f2(dist, 1, 1, d, sq))) failed = true;
                if (dist == 0) want.insert((r - 1) * g.pixelx + (c - 1));
            }
        ASSERT_EQ(Failed(f), failed) << round;
        if (failed) continue;
        EXPECT_EQ(std::set<int>(cells.begin(), cells.end()), want) << round;
    }
}

// Builds a one-variable raster "v" from comma-separated rows given north first; the column count
// is the first row's commas plus one, and the extent is cell times the cell count on each axis.
RasterData SpeedRaster(const std::vector<std::string>& northFirst, double cell) {
    RasterData r;
    RasterSize s;
    s.valn = 1;
    s.pixely = static_cast<int>(northFirst.size());
    s.pixelx = 1;
    for (char ch : northFirst[0]) s.pixelx += ch == ',';
    s.xto = cell * s.pixelx;
    s.yto = cell * s.pixely;
    r.dimension(s);
    r.setValname(1, "v");
    for (int i = 0; i < s.pixely; ++i) {
        // The appended comma lets the loop emit the last field as well.
        std::string line = northFirst[static_cast<std::size_t>(i)] + ",";
        int c = 1;
        // Input line i is stored as raster row pixely - i, so the last string becomes row 1, the
        // southern row.
        for (std::size_t at = 0, comma; (comma = line.find(',', at)) != std::string::npos; at = comma + 1)
            r.setVal(1, s.pixely - i, c++, line.substr(at, comma - at));
    }
    return r;
}

TEST(MakeSpeedGrid, NullsAndTextsThatAreNotNumbers) {
    SpeedGrid g;
    // Every spelling of null becomes 0 and -2 is kept; row 1 (the second string) comes first in
    // the grid.
    ASSERT_EQ(MakeSpeedGrid(SpeedRaster({"null,NULL,Null,-2", "1,2.5,0,3"}, 1), 1, g), "");
    EXPECT_EQ(g.speed, (std::vector<double>{1, 2.5, 0, 3, 0, 0, 0, -2}));
    // The message names the variable, the raster row and column, and the text that failed to
    // parse.
    EXPECT_EQ(MakeSpeedGrid(SpeedRaster({"1,fast"}, 1), 1, g), "v の値が数値ではありません（行 1　列 2）：fast");
}

TEST(TravelTimes, SharersOutsidersAndMaps) {
    // 3 x 2 cells of 10; the receiver F1 sits on an impassable cell.
    RasterData raster = SpeedRaster({"2,2,2", "null,2,2"}, 10);
    // Receiver F1 lies in cell (1, 1), which is null and therefore impassable; F2 lies in cell (3,
    // 2).
    VectorData receivers = Figures({Point(5, 5), Point(25, 15)});
    // The counterparts lie in cell (1, 1), in cell (3, 1), off the grid to the west, and in a
    // square overlapping cell (1, 1).
    VectorData counterparts = Figures({Point(6, 6), Point(25, 5), Point(-50, 5), Square(-5, -5, 1, 1)});
    TravelSettings s;
    s.speedName = "v";
    s.maps = true;
    std::vector<double> dist;
    // dist holds 4 counterparts for each receiver in turn, 8 values in all, with -1 where a
    // counterpart is unreachable.
    ASSERT_EQ(TravelTimes(counterparts, receivers, raster, s, {}, dist), "");
    // Receiver 1: its own cell 0, the rest unreachable; receiver 2: 10 / 2
    // down to (3, 1); the figure outside the grid never.
    EXPECT_EQ(dist, (std::vector<double>{0, -1, -1, 0, -1, 5, -1, -1}));
    // With maps on, one variable per receiver, named after the figure plus "_dmap", is added after
    // "v".
    ASSERT_EQ(raster.valn(), 3);
    EXPECT_EQ(raster.valname(2), "F1_dmap");
    EXPECT_EQ(raster.val(2, 1, 1), " 0");
    EXPECT_EQ(raster.val(2, 1, 2), "-1");
    EXPECT_EQ(raster.val(3, 2, 3), " 0");
    EXPECT_EQ(raster.val(3, 1, 1), "-1");
    EXPECT_EQ(raster.val(3, 2, 2), " 5");
    // F2's map at row 2, column 1: two side steps of 10 / 2 give 10.
    EXPECT_EQ(raster.val(3, 2, 1), " 10");
    // A cell size of 0 gives a raster of zero extent, which the run rejects.
    RasterData flat = SpeedRaster({"2,2"}, 0);
    s.speedName = "v";
    EXPECT_EQ(TravelTimes(counterparts, receivers, flat, s, {}, dist), "ラスタの範囲が0なので計算できません");
    // The speed variable is looked up by exact case, so "V" is not found.
    s.speedName = "V";
    EXPECT_EQ(TravelTimes(counterparts, receivers, raster, s, {}, dist), "移動速度の変数名がファイル内にありません");
}

}  // namespace
}  // namespace tv
