#include "surfaces/point_fill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>

#include "surface_fixtures.h"

namespace tv {
namespace {

using testing::MakePoints;
using testing::MakeRaster;

// Fills the chosen names into new variables after "base" and returns the
// message.
std::string Fill(const VectorData& points, RasterData& raster, std::vector<std::string> names, FillKind kind,
                 bool replace = false) {
    PointFillSettings s;
    s.names = std::move(names);
    s.firstNew = raster.valn() + 1;
    s.kind = kind;
    s.replace = replace;
    for (const std::string& n : s.names) raster.addVariable(n, "null");
    return kind == FillKind::Nearest ? NearestPoint(points, raster, s, {}) : Kesson(points, raster, s, {});
}

TEST(PointCells, BordersEdgesAndCorners) {
    // 4 x 3 cells of 1 x 1 over (0, 0)-(4, 3).
    RasterData r = MakeRaster(4, 3, 0, 4, 0, 3);
    struct Case {
        double x, y;
        bool mean;
        std::set<std::pair<int, int>> cells;  // (column, row)
    };
    const Case cases[] = {
        {1.5, 0.5, true, {{2, 1}}},
        {1.5, 0.5, false, {{2, 1}}},
        // On the border between columns 1 and 2: both in mean mode, the
        // eastern one in replace mode.
        {1, 0.5, true, {{1, 1}, {2, 1}}},
        {1, 0.5, false, {{2, 1}}},
        // The eastern edge: the last column in mean mode, dropped in replace
        // mode; the western edge: column 1 in both.
        {4, 0.5, true, {{4, 1}}},
        {4, 0.5, false, {}},
        {0, 0.5, true, {{1, 1}}},
        {0, 0.5, false, {{1, 1}}},
        // Rows alike: the northern edge and the southern edge.
        {0.5, 3, true, {{1, 3}}},
        {0.5, 3, false, {}},
        {0.5, 0, false, {{1, 1}}},
        // A corner shared by four cells.
        {2, 1, true, {{3, 2}, {2, 2}, {3, 1}, {2, 1}}},
        {2, 1, false, {{3, 2}}},
        // The north-east corner of the extent and points outside.
        {4, 3, true, {{4, 3}}},
        {-0.5, 1.5, true, {}},
        {4.5, 1.5, false, {}},
    };
    for (const Case& c : cases) {
        CellIndex out[4];
        int n = PointCells(r, c.x, c.y, c.mean, out);
        std::set<std::pair<int, int>> got;
        for (int i = 0; i < n; ++i) got.insert({out[i].c, out[i].r});
        EXPECT_EQ(got, c.cells) << c.x << "," << c.y << (c.mean ? " mean" : " replace");
    }
}

TEST(Kesson, MeanAndReplaceTexts) {
    RasterData r = MakeRaster(4, 3, 0, 4, 0, 3);
    VectorData p = MakePoints({"v", "kind$"}, {
                                                  {0.5, 0.5, {"12.50", "oak"}},  // alone in (1, 1)
                                                  {2.5, 2.5, {"1", "ash"}},      // (3, 3) with the next
                                                  {2.6, 2.4, {"4", "elm"}},
                                                  {1, 1.5, {"6", "yew"}},            // border of columns 1 and 2
                                                  {3.5, 1.5, {"null", "fir"}},       // no value of v
                                                  {3.5, 0.5, {"9", "box"}, "line"},  // not a point
                                              });
    struct Case {
        bool replace;
        std::vector<std::pair<std::pair<int, int>, std::string>> v, kind;
    };
    const Case cases[] = {
        {false,
         {{{1, 1}, " 12.5"}, {{3, 3}, " 2.5"}, {{1, 2}, " 6"}, {{2, 2}, " 6"}, {{4, 2}, "null"}, {{4, 1}, "null"}},
         // Text variables are never averaged: the later point wins, and a
         // border point goes east.
         {{{1, 1}, "oak"}, {{3, 3}, "elm"}, {{1, 2}, "null"}, {{2, 2}, "yew"}, {{4, 2}, "fir"}}},
        {true,
         {{{1, 1}, "12.50"}, {{3, 3}, "4"}, {{1, 2}, "null"}, {{2, 2}, "6"}, {{4, 2}, "null"}},
         {{{1, 1}, "oak"}, {{3, 3}, "elm"}, {{2, 2}, "yew"}}},
    };
    for (const Case& c : cases) {
        RasterData out = r;
        ASSERT_EQ(Fill(p, out, {"v", "kind$"}, FillKind::Missing, c.replace), "");
        for (const auto& [cell, text] : c.v) EXPECT_EQ(out.val(2, cell.second, cell.first), text) << c.replace;
        for (const auto& [cell, text] : c.kind) EXPECT_EQ(out.val(3, cell.second, cell.first), text) << c.replace;
        EXPECT_EQ(out.val(1, 1, 1), "0");
    }
}

TEST(Kesson, Refusals) {
    RasterData r = MakeRaster(2, 2, 0, 2, 0, 2);
    VectorData p = MakePoints({"v", "v", "w"}, {{0.5, 0.5, {"x", "1", "2"}}, {1.5, 0.5, {"3", "4", "abc"}}});
    struct Case {
        std::vector<std::string> names;
        std::string message;
    };
    const Case cases[] = {
        {{"V"}, "変数名が不正です　V"},
        // The last attribute of a name is used: the first "v" with its "x"
        // does not count.
        {{"v"}, ""},
        {{"v", "w"}, "数値ではない値があります：図形 P2　変数 w　値 abc"},
    };
    for (const Case& c : cases) {
        RasterData out = r;
        EXPECT_EQ(Fill(p, out, c.names, FillKind::Missing), c.message);
        RasterData near = r;
        EXPECT_EQ(Fill(p, near, c.names, FillKind::Nearest), c.message);
    }
    RasterData out = r;
    ASSERT_EQ(Fill(p, out, {"v"}, FillKind::Missing), "");
    EXPECT_EQ(out.val(2, 1, 1), " 1");
    EXPECT_EQ(out.val(2, 1, 2), " 4");
}

TEST(NearestPoint, TiesOutsidePointsAndEmptyVariables) {
    RasterData r = MakeRaster(3, 2, 0, 3, 0, 2);
    // Centres (0.5, 0.5) ... (2.5, 1.5). Both points lie outside the raster
    // and at the same distance from the centre (1.5, 1.5)... and every centre
    // of column 2.
    VectorData p = MakePoints({"v", "e", "k$"}, {
                                                    {1.5, 3, {"first", "null", "a"}},
                                                    {1.5, -1, {"second", "null", "b"}},
                                                    {-5, 1, {"far", "null", "c"}, "line"},
                                                });
    RasterData out = r;
    ASSERT_EQ(Fill(p, out, {"k$", "e"}, FillKind::Nearest), "");
    // Row 2 is nearer the northern point, row 1 nearer the southern one.
    EXPECT_EQ(out.val(2, 2, 1), "a");
    EXPECT_EQ(out.val(2, 1, 3), "b");
    // No point has a value of e: every cell stays "null".
    for (int y = 1; y <= 2; ++y)
        for (int x = 1; x <= 3; ++x) EXPECT_EQ(out.val(3, y, x), "null");

    // A tie: a raster of one row whose centre line lies midway.
    RasterData one = MakeRaster(3, 1, 0, 3, 0, 2);
    RasterData t = one;
    ASSERT_EQ(Fill(p, t, {"k$"}, FillKind::Nearest), "");
    for (int x = 1; x <= 3; ++x) EXPECT_EQ(t.val(2, 1, x), "a") << x;
}

TEST(NearestPoint, CellsWithPointsKeepTheirOwnValue) {
    RasterData r = MakeRaster(3, 1, 0, 3, 0, 1);
    VectorData p = MakePoints({"v"}, {{0.9, 0.5, {"1"}}, {1.05, 0.5, {"2"}}, {2.9, 0.5, {"7.0"}}});
    RasterData out = r;
    ASSERT_EQ(Fill(p, out, {"v"}, FillKind::Nearest), "");
    EXPECT_EQ(out.val(2, 1, 1), " 1");
    EXPECT_EQ(out.val(2, 1, 2), " 2");
    EXPECT_EQ(out.val(2, 1, 3), " 7");
    // Replace mode keeps the texts, and the nearest fill copies texts as they
    // are: the empty middle cell of a wider grid takes "7.0".
    RasterData wide = MakeRaster(6, 1, 0, 3, 0, 1);
    ASSERT_EQ(Fill(p, wide, {"v"}, FillKind::Nearest, true), "");
    EXPECT_EQ(wide.val(2, 1, 5), "7.0");
}

TEST(CheckRasterExtent, ARasterWithoutWidthOrHeightIsRefused) {
    EXPECT_EQ(CheckRasterExtent(MakeRaster(4, 3, 0, 4, 0, 3)), "");
    EXPECT_EQ(CheckRasterExtent(MakeRaster(4, 3, 4, 0, 3, 0)), "");
    EXPECT_EQ(CheckRasterExtent(MakeRaster(4, 3, 2, 2, 0, 3)), "ラスタの範囲が0なので計算できません");
    EXPECT_EQ(CheckRasterExtent(MakeRaster(4, 3, 0, 4, 5, 5)), "ラスタの範囲が0なので計算できません");
}

TEST(NearestIndex, AgreesWithThePlainLoop) {
    std::mt19937 gen(7);
    for (int round = 0; round < 40; ++round) {
        const int n = 1 + static_cast<int>(gen() % 300);
        // Whole coordinates on a small lattice give many ties; some rounds
        // use fine random coordinates and points far outside.
        const bool lattice = round % 2 == 0;
        std::uniform_int_distribution<int> cell(0, 12);
        std::uniform_real_distribution<double> any(-50, 150);
        std::vector<double> x, y;
        for (int i = 0; i < n; ++i) {
            x.push_back(lattice ? cell(gen) : any(gen));
            y.push_back(lattice ? cell(gen) : any(gen));
        }
        NearestIndex index(x, y);
        for (int qx = 0; qx < 25; ++qx)
            for (int qy = 0; qy < 25; ++qy) {
                double px = lattice ? qx * 0.5 : qx * 4.0 + 0.5, py = lattice ? qy * 0.5 : qy * 4.0 + 0.25;
                ASSERT_EQ(index.nearest(px, py), index.nearestPlain(px, py)) << round << " " << px << "," << py;
            }
    }
    NearestIndex none({}, {});
    EXPECT_EQ(none.nearest(0, 0), -1);
}

}  // namespace
}  // namespace tv
