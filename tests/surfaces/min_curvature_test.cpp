/*
 * Checks the minimum-curvature fill end to end, from its level count and damper to the surfaces
 * InterPol writes into a raster. Each test builds points and a raster with the fixtures and calls
 * Interpolate. Interpolate appends the requested variables, runs InterPol, and returns the
 * message, the filled raster, the per-variable traces and the last detail line in an Outcome. The
 * tests then read cells by variable, row and column, and Cell fails the test if a cell's text is
 * not a strict number.
 */
#include "surfaces/min_curvature.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/numform.h"
#include "surface_fixtures.h"
#include "tests/support/stopping_feedback.h"

namespace tv {
namespace {

using testing::MakePoints;
using testing::MakeRaster;
using testing::PointRow;

// One InterPol run: an empty message means success, and traces hold one entry per interpolated
// variable with its levels and passes.
struct Outcome {
    std::string message;
    RasterData raster;
    std::vector<CurvatureTrace> traces;
    std::string detail;  // the last measures line
};

// The raster is taken by value, so each call fills its own copy. firstNew is read before the names
// are added, so with the fixture's single "base" variable the filled names become variables 2, 3
// and so on.
Outcome Interpolate(const VectorData& points, RasterData raster, std::vector<std::string> names,
                    CurvatureSettings cs = {}, bool replace = false) {
    Outcome run;
    PointFillSettings s;
    s.names = std::move(names);
    s.firstNew = raster.valn() + 1;
    s.replace = replace;
    for (const std::string& n : s.names) raster.addVariable(n, "null");
    FillProgress p;
    // Each detail line overwrites the last, so ThinRastersAndThePassCap can look for the cap
    // notice in the final line only.
    p.detail = Feedback([&run](const std::string& t) { run.detail = t; });
    run.message = InterPol(points, raster, s, cs, p, &run.traces);
    run.raster = std::move(raster);
    return run;
}

// Returns 0 after a failed expectation, so loops that call it only for its check still prove every
// cell is numeric.
double Cell(const RasterData& r, int v, int row, int col) {
    double d = 0;
    EXPECT_TRUE(StrictNumber(r.val(v, row, col), d)) << row << "," << col << ": " << r.val(v, row, col);
    return d;
}

TEST(Curvature, LevelsAndDamper) {
    struct Case {
        int pixelx, pixely, levels;
    };
    // The expected counts match floor(log2) of the longer side: 200 x 128 gives 7 since 128 ≤ 200
    // < 256, and 3 x 3 gives 1.
    for (const Case& c : {Case{128, 1, 7}, Case{127, 1, 6}, Case{1, 127, 6}, Case{3, 3, 1}, Case{4, 2, 2},
                          Case{200, 128, 7}, Case{1000, 1000, 9}})
        EXPECT_EQ(CurvatureLevels(c.pixelx, c.pixely), c.levels) << c.pixelx << "x" << c.pixely;
    // Zero and negative dampers fall back to 1E-06, values above 1 are held at 1, and 0.3 passes
    // unchanged.
    EXPECT_EQ(NumberText(UsedDamper(0)), " 1E-06");
    EXPECT_EQ(NumberText(UsedDamper(-3)), " 1E-06");
    EXPECT_EQ(NumberText(UsedDamper(2)), " 1");
    EXPECT_EQ(NumberText(UsedDamper(1)), " 1");
    EXPECT_EQ(NumberText(UsedDamper(0.3)), " .3");
    // Only a positive cutoff is accepted; even 1e-9 passes.
    CurvatureSettings cs;
    cs.cutoff = 0;
    EXPECT_NE(CheckCurvatureSettings(cs), "");
    cs.cutoff = -1;
    EXPECT_NE(CheckCurvatureSettings(cs), "");
    cs.cutoff = 1e-9;
    EXPECT_EQ(CheckCurvatureSettings(cs), "");
}

// Levels double from 4 x 4 to 128 x 128 and end on the raster's own 200 x 128, seven in all as
// CurvatureLevels(200, 128) gives.
TEST(Curvature, LevelSequenceUpToTheRastersGrid) {
    VectorData p = MakePoints({"v"}, {{10, 10, {"1"}}, {150, 100, {"5"}}, {60, 40, {"2"}}});
    CurvatureSettings cs;
    cs.cutoff = 0.05;
    Outcome run = Interpolate(p, MakeRaster(200, 128, 0, 200, 0, 128), {"v"}, cs);
    ASSERT_EQ(run.message, "");
    ASSERT_EQ(run.traces.size(), 1u);
    std::vector<std::pair<int, int>> got, want;
    for (const auto& l : run.traces[0].levels) got.push_back({l.nx, l.ny});
    for (int n = 4; n <= 128; n *= 2) want.push_back({n, n});
    want.push_back({200, 128});
    EXPECT_EQ(got, want);
}

// P2's w is "x", so only the case naming w fails on a value, and the message names the figure, the
// variable and the text.
TEST(Curvature, Refusals) {
    VectorData p = MakePoints({"v", "w"}, {{0.5, 0.5, {"1", "2"}}, {1.5, 1.5, {"3", "x"}}});
    struct Case {
        RasterData raster;
        std::vector<std::string> names;
        std::string message;
    };
    // In order: a 3 x 3 raster is too coarse, "u" is no attribute, w has a non-numeric value, and
    // a raster over 10..14 misses the points.
    const Case cases[] = {
        {MakeRaster(3, 3, 0, 3, 0, 3), {"v"}, "解像度が低すぎます　v"},
        {MakeRaster(4, 4, 0, 4, 0, 4), {"u"}, "変数名が不正です　u"},
        {MakeRaster(4, 4, 0, 4, 0, 4), {"v", "w"}, "数値ではない値があります：図形 P2　変数 w　値 x"},
        {MakeRaster(4, 4, 10, 14, 10, 14), {"v"}, "pointデータの地域と，ラスタファイルの地域が重なっていません"},
    };
    for (const Case& c : cases) {
        Outcome run = Interpolate(p, c.raster, c.names);
        EXPECT_EQ(run.message, c.message);
    }
    // 4 x 2 cells are enough.
    EXPECT_EQ(Interpolate(p, MakeRaster(4, 2, 0, 4, 0, 2), {"v"}).message, "");
    CurvatureSettings cs;
    cs.cutoff = 0;
    EXPECT_NE(Interpolate(p, MakeRaster(4, 4, 0, 4, 0, 4), {"v"}, cs).message, "");
}

// With names {"k$", "v"}, k$ is variable 2 and v is variable 3.
TEST(Curvature, DataCellsKeepTheirMeansAndEveryCellHoldsANumber) {
    // Two points share cell (2, 3); the text variable stays "null".
    VectorData p = MakePoints({"v", "k$"}, {
                                               {1.2, 2.5, {"1", "a"}},
                                               {1.8, 2.2, {"3", "b"}},
                                               {6.5, 6.5, {"10", "c"}},
                                               {4.5, 1.5, {"null", "d"}},
                                               {7.5, 0.5, {"-4", "e"}},
                                           });
    // Both replace settings must give the same data cells, so cell means hold whatever replace is.
    for (bool replace : {false, true}) {
        Outcome run = Interpolate(p, MakeRaster(8, 8, 0, 8, 0, 8), {"k$", "v"}, {}, replace);
        ASSERT_EQ(run.message, "");
        const RasterData& r = run.raster;
        // Points at (1.2, 2.5) and (1.8, 2.2) both fall in column 2, row 3, so the cell holds
        // their mean (1 + 3) / 2.
        EXPECT_EQ(r.val(3, 3, 2), " 2");
        EXPECT_EQ(r.val(3, 7, 7), " 10");
        EXPECT_EQ(r.val(3, 1, 8), "-4");
        for (int y = 1; y <= 8; ++y)
            for (int x = 1; x <= 8; ++x) {
                EXPECT_EQ(r.val(2, y, x), "null");
                Cell(r, 3, y, x);
            }
    }
}

// A stop asked during the passes (the window closed) ends them at the next
// pass: no further level or pass is begun.
TEST(Curvature, StopsAtTheNextPass) {
    // The first run uses a stopper that never fires, only to count the yields of a whole run; the
    // second stops halfway through them.
    VectorData p = MakePoints({"v"}, {{1.2, 2.5, {"1"}}, {6.5, 6.5, {"10"}}, {7.5, 0.5, {"-4"}}, {3.5, 5.5, {"2"}}});
    RasterData raster = MakeRaster(64, 64, 0, 8, 0, 8);
    PointFillSettings s;
    s.names = {"v"};
    s.firstNew = raster.valn() + 1;
    raster.addVariable("v", "null");
    testing::StoppingFeedback never(1LL << 60);
    FillProgress whole;
    whole.run = never.feedback();
    // The full run fills a copy, so the stopped run starts from the same unfilled raster.
    RasterData all = raster;
    ASSERT_EQ(InterPol(p, all, s, {}, whole), "");
    ASSERT_GT(never.yields(), 40);
    testing::StoppingFeedback stop(never.yields() / 2);
    FillProgress half;
    half.run = stop.feedback();
    std::vector<CurvatureTrace> traces;
    EXPECT_EQ(InterPol(p, raster, s, {}, half, &traces), "");
    EXPECT_TRUE(stop.told());
    // At most one yield may follow the stop, and no level is traced, so the run ends before
    // another pass.
    EXPECT_LE(stop.yieldsAfterStop(), 1);
    EXPECT_TRUE(traces.empty());
}

// Values near the top of the double range overflow the sums and squares of
// the fit unless it is scaled: every cell still holds a number, and the
// surface is that of the small values scaled alike. A surface that itself
// leaves the range is refused, naming the variable.
TEST(Curvature, ValuesNearTheTopOfTheRangeGiveNumbersInEveryCell) {
    struct Case {
        std::vector<double> values;
        std::string message;
    };
    // The first set fits once scaled. The second spans about 2.7e308 and is refused.
    const Case cases[] = {
        {{1, 1e308, 4, 2}, ""},
        {{-1e308, 1e308, 0, 1.7e308}, "補間した値が数値の範囲を超えます　v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.values));
        std::vector<PointRow> rows;
        const double at[4][2] = {{0.5, 0.5}, {3.5, 3.5}, {2.5, 0.5}, {0.5, 2.5}};
        for (std::size_t i = 0; i < c.values.size(); ++i)
            rows.push_back({at[i][0], at[i][1], {NumberText(c.values[i])}});
        Outcome run = Interpolate(MakePoints({"v"}, rows), MakeRaster(4, 4, 0, 4, 0, 4), {"v"});
        ASSERT_EQ(run.message, c.message);
        if (!c.message.empty()) continue;
        for (int y = 1; y <= 4; ++y)
            for (int x = 1; x <= 4; ++x) EXPECT_TRUE(std::isfinite(Cell(run.raster, 2, y, x)));
        // Cell (4, 4) holds only the point at (3.5, 3.5), so its text stays the exact 1e308.
        EXPECT_EQ(run.raster.val(2, 4, 4), NumberText(c.values[1]));
    }
    // Set b is set a times 1e300, so its surface must be set a's surface times 1e300.
    const double small[] = {1, 3, 10, -4};
    std::vector<PointRow> a, b;
    const double at[4][2] = {{1.2, 2.5}, {1.8, 6.2}, {6.5, 6.5}, {7.5, 0.5}};
    for (int i = 0; i < 4; ++i) {
        a.push_back({at[i][0], at[i][1], {NumberText(small[i])}});
        b.push_back({at[i][0], at[i][1], {NumberText(small[i] * 1e300)}});
    }
    Outcome ra = Interpolate(MakePoints({"v"}, a), MakeRaster(8, 8, 0, 8, 0, 8), {"v"});
    Outcome rb = Interpolate(MakePoints({"v"}, b), MakeRaster(8, 8, 0, 8, 0, 8), {"v"});
    ASSERT_EQ(rb.message, "");
    for (int y = 1; y <= 8; ++y)
        for (int x = 1; x <= 8; ++x) {
            const double want = Cell(ra.raster, 2, y, x) * 1e300;
            // The tolerance is 1e-9 relative plus 1e291, that is 1e-9 of the 1e300 scale, so cells
            // near zero still compare.
            EXPECT_NEAR(Cell(rb.raster, 2, y, x), want, 1e-9 * std::fabs(want) + 1e291) << y << "," << x;
        }
}

// Every cell gets one point of x*x - 3*y; a second point lands in cell (3, 2).
TEST(Curvature, PointInEveryCellGivesTheCellMeans) {
    std::vector<PointRow> rows;
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 4; ++y) rows.push_back({x + 0.5, y + 0.5, {std::to_string(x * x - 3 * y)}});
    rows.push_back({2.25, 1.75, {"100"}});
    Outcome run = Interpolate(MakePoints({"v"}, rows), MakeRaster(5, 4, 0, 5, 0, 4), {"v"});
    ASSERT_EQ(run.message, "");
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 4; ++y) {
            double want = x * x - 3 * y;
            // For x = 2, y = 1 that cell holds 4 - 3 = 1 and 100, so it expects (1 + 100) / 2 =
            // 50.5.
            if (x == 2 && y == 1) want = (want + 100) / 2;
            EXPECT_EQ(run.raster.val(2, y + 1, x + 1), NumberText(want));
        }
}

TEST(Curvature, PointsOnTheEasternEdgeCountOnlyForTheSpread) {
    // Both points lie on x = xto: they overlap the raster but fall into no
    // cell, so the surface is their mean.
    VectorData p = MakePoints({"v"}, {{8, 1, {"0"}}, {8, 6, {"10"}}});
    // The mean of 0 and 10 is 5 in every cell.
    Outcome run = Interpolate(p, MakeRaster(8, 8, 0, 8, 0, 8), {"v"});
    ASSERT_EQ(run.message, "");
    for (int y = 1; y <= 8; ++y)
        for (int x = 1; x <= 8; ++x) EXPECT_NEAR(Cell(run.raster, 2, y, x), 5, 1e-9);
}

TEST(Curvature, ZeroSpreadGivesTheCommonValue) {
    // The 99 lies outside the 0..4 extent; the trace is still flat, so it adds nothing to the
    // spread.
    VectorData p = MakePoints({"v"}, {{1, 1, {"2.5"}}, {3, 3, {"2.50"}}, {30, 30, {"99"}}});
    Outcome run = Interpolate(p, MakeRaster(4, 4, 0, 4, 0, 4), {"v"});
    ASSERT_EQ(run.message, "");
    EXPECT_TRUE(run.traces[0].flat);
    for (int y = 1; y <= 4; ++y)
        for (int x = 1; x <= 4; ++x) EXPECT_EQ(run.raster.val(2, y, x), " 2.5");
}

TEST(Curvature, PointsOfAPlaneGiveThatPlane) {
    // z = 2x + 3y + 1 over 32 x 32 cells of 1; 150 points at cell centres.
    std::mt19937 gen(3);
    std::uniform_int_distribution<int> cell(0, 31);
    std::vector<PointRow> rows;
    for (int i = 0; i < 150; ++i) {
        double x = cell(gen) + 0.5, y = cell(gen) + 0.5;
        rows.push_back({x, y, {PlainText(2 * x + 3 * y + 1)}});
    }
    CurvatureSettings cs;
    cs.cutoff = 1e-5;
    Outcome run = Interpolate(MakePoints({"v"}, rows), MakeRaster(32, 32, 0, 32, 0, 32), {"v"}, cs);
    ASSERT_EQ(run.message, "");
    // The plane spans 1 .. 161; every cell within 2 % of that span of it.
    double worst = 0;
    for (int y = 1; y <= 32; ++y)
        for (int x = 1; x <= 32; ++x)
            worst = std::max(worst, std::fabs(Cell(run.raster, 2, y, x) - (2 * (x - 0.5) + 3 * (y - 0.5) + 1)));
    // The plane runs from 1 to 161, and 3.2 is 2 % of that span of 160.
    EXPECT_LT(worst, 3.2);
}

TEST(Curvature, ThinRastersAndThePassCap) {
    VectorData p = MakePoints({"v"}, {{0.5, 1.5, {"1"}}, {0.5, 6.5, {"8"}}, {0.3, 3.1, {"2"}}});
    // One column: continued without slope across.
    Outcome thin = Interpolate(p, MakeRaster(1, 8, 0, 1, 0, 8), {"v"});
    ASSERT_EQ(thin.message, "");
    for (int y = 1; y <= 8; ++y) Cell(thin.raster, 2, y, 1);
    EXPECT_EQ(thin.raster.val(2, 2, 1), " 1");
    EXPECT_EQ(thin.raster.val(2, 7, 1), " 8");
    CurvatureSettings cs;
    // A tiny cutoff keeps every level from converging, so each level stops at the cap of 3 passes
    // and is marked capped.
    cs.cutoff = 1e-12;
    cs.passCap = 3;
    // Four columns over an extent 1 wide make cells a quarter wide and an eighth tall.
    Outcome capped = Interpolate(p, MakeRaster(4, 8, 0, 1, 0, 8), {"v"}, cs);
    ASSERT_EQ(capped.message, "");
    for (const auto& l : capped.traces[0].levels) {
        EXPECT_LE(l.passes, 3);
        EXPECT_TRUE(l.capped);
    }
    EXPECT_NE(capped.detail.find("反復上限"), std::string::npos);
}

TEST(Curvature, ReleaseFreesAnOutlier) {
    // A smooth slope with one data cell far off it.
    std::vector<PointRow> rows;
    // Points at every second cell carry x + y, a plane of slope 1 each way.
    for (int x = 0; x < 16; x += 2)
        for (int y = 0; y < 16; y += 2) rows.push_back({x + 0.5, y + 0.5, {std::to_string(x + y)}});
    rows.push_back({8.5, 8.5, {"500"}});  // shares the cell of 16
    VectorData p = MakePoints({"v"}, rows);
    CurvatureSettings cs;
    Outcome held = Interpolate(p, MakeRaster(16, 16, 0, 16, 0, 16), {"v"}, cs);
    ASSERT_EQ(held.message, "");
    // Held, cell (9, 9) keeps the mean of 16 and 500, which is 258.
    EXPECT_EQ(held.raster.val(2, 9, 9), " 258");
    cs.release = true;
    Outcome released = Interpolate(p, MakeRaster(16, 16, 0, 16, 0, 16), {"v"}, cs);
    ASSERT_EQ(released.message, "");
    // Release adds exactly one level beyond the held run.
    ASSERT_EQ(released.traces[0].levels.size(), held.traces[0].levels.size() + 1);
    EXPECT_LT(Cell(released.raster, 2, 9, 9), 200);
    // A smooth data cell stays held.
    EXPECT_EQ(released.raster.val(2, 1, 1), " 0");
}

}  // namespace
}  // namespace tv
