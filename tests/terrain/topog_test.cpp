// Slope and Laplacian of the Topog run, its checks and the variables it adds.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "core/raster_file.h"

#include "terrain/topog_run.h"
#include "terrain_fixtures.h"
#include "tests/support/stopping_feedback.h"

namespace tv {
namespace {

using test::MakeRaster;
using test::VarIndex;

// Gives the names of the variables that out has beyond in's count, in their order. It relies on
// the run appending its new variables after the input ones, and it is empty when nothing was
// added.
std::vector<std::string> NewNames(const RasterData& in, const RasterData& out) {
    std::vector<std::string> v;
    for (int i = in.valn() + 1; i <= out.valn(); ++i) v.push_back(out.valname(i));
    return v;
}

// A run over "dem" with the analyses ticked, the target variable "target".
TopogSettings Ticked(bool incl, bool lap, bool catchment, bool still, bool importance) {
    // Fields not set here, such as specific, uniformRain and rain, keep their defaults, and
    // callers set them after the call.
    TopogSettings s;
    s.elevation = "dem";
    s.inclination = incl;
    s.laplacian = lap;
    s.catchment = catchment;
    s.stillWater = still;
    s.importance = importance;
    s.target = "target";
    return s;
}

// With h = 5c and dx = 10, the central difference (h(c+1) - h(c-1)) / (2 * 10) = 10 / 20 gives p =
// 0.5. A linear surface has a Laplacian of 0. Row 1 and column 5 lie on the outer ring, so they
// are null.
TEST(TopogSlope, RiseOfTenOverTwoCellsOfTen) {
    // p = 0.5, q = 0: the slope angle arctan(0.5).
    RasterData in = MakeRaster(5, 4, 10, 10, [](int, int c) { return 5.0 * c; });
    TopogSettings s;
    s.elevation = "dem";
    s.inclination = true;
    s.laplacian = true;
    RasterData out;
    ASSERT_TRUE(TopogRun(in, s, out).ok);
    // Non-negative results carry a leading blank where a negative one carries its minus sign
    // (compare "-4" below).
    EXPECT_EQ(out.val(VarIndex(out, "Inclination"), 2, 3), " 26.565051177078");
    EXPECT_EQ(out.val(VarIndex(out, "Laplacian"), 3, 2), " 0");
    EXPECT_EQ(out.val(VarIndex(out, "Inclination"), 1, 3), "null");
    EXPECT_EQ(out.val(VarIndex(out, "Laplacian"), 4, 5), "null");
}

// All differences are zero, so the unequal cell sides (2 by 3) cannot matter. Only the interior
// cells 2..3 of the 4 x 4 grid are checked.
TEST(TopogSlope, FlatGridGivesZeroBoth) {
    RasterData in = MakeRaster(4, 4, 2, 3, [](int, int) { return 7.0; });
    TopogSettings s;
    s.elevation = "dem";
    s.inclination = s.laplacian = true;
    RasterData out;
    ASSERT_TRUE(TopogRun(in, s, out).ok);
    for (int r = 2; r <= 3; ++r)
        for (int c = 2; c <= 3; ++c) {
            EXPECT_EQ(out.val(VarIndex(out, "Inclination"), r, c), " 0");
            EXPECT_EQ(out.val(VarIndex(out, "Laplacian"), r, c), " 0");
        }
}

// Grids of 2 x 5, 5 x 2 and 1 x 1 have no interior cell, so all four ticked analyses must write
// null in every cell.
TEST(TopogSlope, UnderThreeRowsOrColumnsEveryNewCellIsNull) {
    for (auto [nx, ny] : {std::pair{2, 5}, std::pair{5, 2}, std::pair{1, 1}}) {
        RasterData in = MakeRaster(nx, ny, 1, 1, [](int r, int c) { return r * 3.0 + c; });
        TopogSettings s;
        s.elevation = "dem";
        s.inclination = s.laplacian = s.catchment = s.stillWater = true;
        RasterData out;
        ASSERT_TRUE(TopogRun(in, s, out).ok);
        // Variable 1 is the input "dem" and the four ticked analyses add four more. That is why
        // the check starts at variable 2.
        ASSERT_EQ(out.valn(), 5);
        for (int v = 2; v <= 5; ++v)
            for (int r = 1; r <= ny; ++r)
                for (int c = 1; c <= nx; ++c) EXPECT_EQ(out.val(v, r, c), "null") << nx << "x" << ny;
    }
}

// Every cell is 4 except the null at (2, 3). For (3, 3) the neighbours give 4 + 4 + 4 + 0 - 4 * 4
// = -4. The null cell itself still gets a value: 4 * 4 - 4 * 0 = 16.
TEST(TopogSlope, NullElevationCountsAsZeroForItsNeighbours) {
    // (2, 3) is null: the Laplacian of (3, 3) sees 0 to its south.
    RasterData in = MakeRaster(
        5, 5, 1, 1, [](int r, int c) { return r == 2 && c == 3 ? std::numeric_limits<double>::quiet_NaN() : 4.0; });
    TopogSettings s;
    s.elevation = "dem";
    s.laplacian = true;
    RasterData out;
    ASSERT_TRUE(TopogRun(in, s, out).ok);
    EXPECT_EQ(out.val(VarIndex(out, "Laplacian"), 3, 3), "-4");
    EXPECT_EQ(out.val(VarIndex(out, "Laplacian"), 2, 3), " 16");
}

// At column 3, x runs 4, 6, 8, so h runs 16, 36, 64 and the second difference is 16 - 72 + 64 = 8.
// Dividing once by dx = 2 gives 4; dividing by dx squared would give 2. The rows add nothing
// because h does not depend on r.
TEST(TopogSlope, LaplacianDividesOnceByTheCellSize) {
    // h = x^2 on cells 2 wide: second difference 2 * 4 = 8, divided by 2.
    RasterData in = MakeRaster(5, 3, 2, 1, [](int, int c) { return (2.0 * c) * (2.0 * c); });
    TopogSettings s;
    s.elevation = "dem";
    s.laplacian = true;
    RasterData out;
    ASSERT_TRUE(TopogRun(in, s, out).ok);
    EXPECT_EQ(out.val(VarIndex(out, "Laplacian"), 2, 3), " 4");
}

// The added names keep the order Inclination, Laplacian, Catchment, StillWater, Importance. The
// specific flag only renames Catchment, and it changes nothing when the catchment is not ticked
// (the first case).
TEST(TopogRun, NewVariablesFollowTheTicksInTheirOrder) {
    struct Case {
        bool incl, lap, catchment, still, importance, specific;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {true, true, false, false, false, true, {"Inclination", "Laplacian"}},
        {false, true, true, true, false, false, {"Laplacian", "Catchment", "StillWater"}},
        {true, false, true, false, true, true, {"Inclination", "SpecificCatchment", "Importance"}},
        {false, false, false, false, true, true, {"Importance"}},
    };
    // The input holds "dem" and "target", which is why valn stays 2 after each run.
    RasterData in = MakeRaster(5, 5, 1, 1, [](int, int c) { return 10.0 - c; },
                               {{"target", [](int r, int c) { return r == 3 && c == 4 ? 1.0 : 0.0; }}});
    for (const Case& k : cases) {
        TopogSettings s = Ticked(k.incl, k.lap, k.catchment, k.still, k.importance);
        s.specific = k.specific;
        RasterData out;
        ASSERT_TRUE(TopogRun(in, s, out).ok);
        EXPECT_EQ(NewNames(in, out), k.names);
        // The data set given to the run is not changed.
        EXPECT_EQ(in.valn(), 2);
    }
}

// The window writes the run's variables straight from the elevation and the
// flow grids; the file must be the one the extended data set gives, for every
// mix of analyses, a grid without interior, a missing elevation and texts of
// the input that are written "null".
TEST(TopogRun, TheFileWrittenStraightIsTheExtendedDataSetsFile) {
    // The heights are rounded to hundredths.
    const auto hills = [](int r, int c) {
        return std::round(100 * (7 * std::sin(r * 0.7) * std::cos(c * 0.45) + 0.3 * c)) / 100;
    };
    // MakeRaster adds variables in the order dem, target, rain, so they are numbered 1, 2 and 3 in
    // the setVal calls below.
    RasterData pits = MakeRaster(9, 7, 10, 12.5, hills,
                                 {{"target", [](int r, int c) { return r == 4 && c == 5 ? 1.0 : 0.0; }},
                                  {"rain", [](int r, int) { return 500.0 + r; }}});
    // These cells give a missing elevation, an empty target text, and a rain text equal to the
    // "-9999" missvalue used in the second case.
    pits.setVal(1, 3, 6, "null");
    pits.setVal(2, 6, 2, "");
    pits.setVal(3, 2, 8, "-9999");
    // The 2-column grid has no interior, so every analysis cell in it is null.
    const RasterData narrow = MakeRaster(2, 5, 1, 1, [](int r, int c) { return r * c; });
    struct Case {
        const RasterData* in;
        bool incl, lap, catchment, still, importance, uniform;
        const char* missvalue;
    };
    // Only the second case sets uniform to false, so only there is the rain variable read for the
    // catchment.
    const Case cases[] = {
        {&pits, true, true, false, false, false, true, "null"},
        {&pits, true, true, true, true, true, false, "-9999"},
        {&pits, false, true, true, false, true, true, "null"},
        {&narrow, true, true, true, true, false, true, "null"},
    };
    const std::string dir = ::testing::TempDir();
    for (const Case& k : cases) {
        TopogSettings s = Ticked(k.incl, k.lap, k.catchment, k.still, k.importance);
        s.uniformRain = k.uniform;
        s.rain = "rain";
        FileContext ctx;
        ctx.missvalue = k.missvalue;
        RasterData out;
        ASSERT_TRUE(TopogRun(*k.in, s, out).ok);
        // The reference file is the extended data set written through TrimmedCopy. The output file
        // names are reused and overwritten in each case.
        ASSERT_TRUE(TrimmedCopy(out, dir + "topog_whole.csv", ctx, dir + "temp3.tmp"));
        TopogOutput o;
        // TopogCompute fills the grids without extending any data set. TopogWrite then writes them
        // next to the input's own variables.
        ASSERT_TRUE(TopogCompute(*k.in, s, o).ok);
        ASSERT_TRUE(TopogWrite(*k.in, o, dir + "topog_straight.csv", ctx));
        // The files are read in binary, so the comparison covers every byte, line endings
        // included.
        std::ifstream a(dir + "topog_whole.csv", std::ios::binary), b(dir + "topog_straight.csv", std::ios::binary);
        const std::string whole((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
        const std::string straight((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>());
        EXPECT_FALSE(whole.empty());
        EXPECT_EQ(straight, whole) << k.in->pixelx() << " " << k.incl << k.lap << k.catchment << k.importance;
    }
}

// A stop asked at any point of the flow (the window closed) ends the run at
// the next column, node block or pass, without a message.
TEST(TopogRun, StopsInEveryStepOfTheFlow) {
    // The surface is a tilted plane plus a ripple of 0 to 4 from (r * 7 + c * 13) % 5.
    RasterData in = MakeRaster(60, 50, 10, 10, [](int r, int c) { return 100 - r - 0.5 * c + ((r * 7 + c * 13) % 5); },
                               {{"target", [](int r, int c) { return r == 30 && c == 20 ? 1.0 : 0.0; }}});
    const TopogSettings s = Ticked(true, true, true, true, true);
    // The threshold 2^60 is never reached, so this run goes to the end and only counts how often
    // it yielded.
    testing::StoppingFeedback never(1LL << 60);
    TopogOutput whole;
    ASSERT_TRUE(TopogCompute(in, s, whole, never.feedback()).ok);
    const long long total = never.yields();
    // With more than 100 yields, the five fractions below fall at distinct points of the run. For
    // example, a total of 1000 gives 100, 333, 500, 666 and 900.
    ASSERT_GT(total, 100);
    for (long long after : {total / 10, total / 3, total / 2, 2 * total / 3, 9 * total / 10}) {
        SCOPED_TRACE(after);
        testing::StoppingFeedback stop(after);
        TopogOutput o;
        const TopogResult r = TopogCompute(in, s, o, stop.feedback());
        // A stopped run is not ok, yet it reports no message. It must see the stop and yield at
        // most twice afterwards.
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, "");
        EXPECT_TRUE(stop.told());
        EXPECT_LE(stop.yieldsAfterStop(), 2);
    }
}

// The cases are ordered so that each one passes every earlier check. This shows the checks run in
// order: elevation name (case-sensitive), target present and not blank, target name, then rain
// name when the rain is not uniform.
TEST(TopogRun, ChecksInTheirOrder) {
    RasterData in = MakeRaster(4, 4, 1, 1, [](int, int) { return 1.0; }, {{"rain", [](int, int) { return 1.0; }}});
    struct Case {
        std::string elevation;
        bool importance;
        std::string target;
        bool uniform;
        std::string rain;
        std::string message;
    };
    const Case cases[] = {
        {"DEM", false, "", true, "", "標高変数(DEM)が違います"},
        {"dem", true, "", false, "x", "重要度評価の対象セルを示す変数が必要です"},
        {"dem", true, " ", false, "x", "重要度評価の対象セルを示す変数が必要です"},
        {"dem", true, "x", false, "x", "重要度評価の対象セルを示す変数名が違います"},
        {"dem", false, "", false, "x", "降水量変数が違います"},
        {"dem", false, "", false, "rain", ""},
    };
    // TopogCheck and TopogRun must give the same message for each case. The final case passes both
    // with an empty message.
    for (const Case& k : cases) {
        TopogSettings s;
        s.elevation = k.elevation;
        s.importance = k.importance;
        s.target = k.target;
        s.uniformRain = k.uniform;
        s.rain = k.rain;
        s.inclination = true;  // a rain name is checked even without catchment
        EXPECT_EQ(TopogCheck(in, s), k.message);
        RasterData out;
        EXPECT_EQ(TopogRun(in, s, out).message, k.message);
    }
    // An empty data set is refused whatever the settings.
    EXPECT_EQ(TopogCheck(RasterData{}, TopogSettings{}), "ファイルを読み込んでおいてください");
    // A run that would add no variable, nothing ticked or the still water
    // without the catchment, is refused: it would only write the file back.
    const std::string nothing =
        "計算する項目を選んでください（傾斜，ラプラシアン凹凸，集水量，集水域の重要度のどれかにチェックを入れます）";
    // Still water without the catchment is refused with the same message as nothing ticked.
    for (bool still : {false, true}) {
        TopogSettings s;
        s.elevation = "dem";
        s.stillWater = still;
        EXPECT_EQ(TopogCheck(in, s), nothing);
        RasterData out;
        EXPECT_EQ(TopogRun(in, s, out).message, nothing);
    }
    // A grid without extent has no cell size.
    RasterData flat = in;
    // Setting yto equal to yfrom makes the vertical extent zero, and with it the cell height.
    flat.yto = flat.yfrom;
    TopogSettings s;
    s.elevation = "dem";
    s.catchment = true;
    RasterData out;
    EXPECT_EQ(TopogRun(flat, s, out).message, "ラスタの範囲が0なので計算できません");
}

// The second "dem" is flat. A slope other than " 0" at (2, 2) therefore shows that the first
// variable, with h = 2c, was read.
TEST(TopogRun, TheFirstOfTwoEqualNamesIsTheElevation) {
    RasterData in = MakeRaster(3, 3, 1, 1, [](int, int c) { return 2.0 * c; }, {{"dem", [](int, int) { return 0.0; }}});
    TopogSettings s;
    s.elevation = "dem";
    s.laplacian = s.inclination = true;
    RasterData out;
    ASSERT_TRUE(TopogRun(in, s, out).ok);
    EXPECT_NE(out.val(VarIndex(out, "Inclination"), 2, 2), " 0");
}

TEST(TopogRun, TextsThatAreNotNumbersRefuseTheRun) {
    RasterData in = MakeRaster(4, 4, 1, 1, [](int, int c) { return 10.0 - c; },
                               {{"rain", [](int, int) { return 1.0; }}, {"target", [](int, int) { return 0.0; }}});
    // The variables are numbered dem 1, rain 2, target 3, so these texts land in the rain and in
    // the target.
    in.setVal(2, 2, 2, "abc");
    in.setVal(3, 3, 3, "1x");
    RasterData dem = in;
    // A comma decimal is not a number, so the elevation itself is unreadable.
    dem.setVal(1, 2, 2, "12,5");
    struct Case {
        const RasterData* d;
        bool catchment, importance, uniform;
        std::string limit;
        bool refused;
    };
    // A bad text refuses the run only where the ticks make it read that value. Uniform rain skips
    // the rain variable. The limit "ten" refuses a catchment run, but not one with neither
    // catchment nor importance ticked.
    const Case cases[] = {
        {&dem, false, false, true, "10", true},  {&in, true, false, false, "10", true},  // rain "abc"
        {&in, true, false, true, "10", false},                                           // rain not used
        {&in, false, true, true, "10", true},                                            // target "1x"
        {&in, true, false, true, "ten", true},                                           // still-water limit
        {&in, false, false, true, "ten", false},                                         // limit not used
    };
    for (const Case& k : cases) {
        TopogSettings s;
        s.elevation = "dem";
        s.catchment = k.catchment;
        s.importance = k.importance;
        s.target = "target";
        s.uniformRain = k.uniform;
        s.rain = "rain";
        s.stillLimit = k.limit;
        s.inclination = true;  // reads the elevation only
        RasterData out;
        TopogResult r = TopogRun(*k.d, s, out);
        // The message is printed when the refusal does not match the case.
        EXPECT_EQ(!r.ok, k.refused) << r.message;
    }
}

// The grid operators write every cell: NaN on the outer ring, the cell's own
// value inside, on grids too narrow for an interior, with the edge columns
// written beside the first and last interior columns, and on grids large
// enough to be split among threads.
TEST(GridOperators, EveryCellIsTheRingOrTheCellsValue) {
    struct Shape {
        int nx, ny;
    };
    // The shapes include an empty grid, grids of 1 or 2 rows or columns, the smallest grid with an
    // interior (3 x 3), and 700 x 600.
    const Shape shapes[] = {{0, 0}, {1, 1}, {2, 5}, {5, 2}, {1, 7}, {7, 1}, {3, 3}, {3, 8}, {8, 3}, {4, 4}, {700, 600}};
    // The same value is passed to Aspect and AspectAt, so the two must agree.
    const double t9 = 30;
    for (const Shape& sh : shapes) {
        const Dem dem = test::MakeDem(sh.nx, sh.ny, 10, 7.5, [](int r, int c) {
            return 3 * std::sin(r * 0.7) + 5 * std::cos(c * 1.3) + r * c * 0.01;
        });
        const OperatorGrid incl = Inclination(dem), lap = Laplacian(dem), asp = Aspect(dem, t9);
        ASSERT_EQ(incl.size(), dem.size());
        ASSERT_EQ(lap.size(), dem.size());
        ASSERT_EQ(asp.size(), dem.size());
        // Each mismatching cell and operator adds one, and a boolean counts as 0 or 1.
        int wrong = 0;
        for (int c = 1; c <= sh.nx; ++c)
            for (int r = 1; r <= sh.ny; ++r) {
                const std::size_t i = dem.idx(r, c);
                // Ring cells must be NaN in all three grids. Interior cells must equal exactly
                // what the single-cell functions give for the same index.
                if (!dem.interior(r, c)) {
                    wrong += !std::isnan(incl[i]) + !std::isnan(lap[i]) + !std::isnan(asp[i]);
                } else {
                    wrong += (incl[i] != InclinationAt(dem, i)) + (lap[i] != LaplacianAt(dem, i)) +
                             (asp[i] != AspectAt(dem, t9, i));
                }
            }
        // The shape is reported so that a failing grid size can be identified.
        EXPECT_EQ(wrong, 0) << sh.nx << " x " << sh.ny;
    }
}

}  // namespace
}  // namespace tv
