// Flow routing, still water, catchment and importance.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <random>

#include "terrain/flow.h"
#include "terrain/topog_run.h"
#include "terrain_fixtures.h"

namespace tv {
namespace {

using test::CellNumber;
using test::MakeDem;
using test::MakeRaster;
using test::VarIndex;

double Share(const FlowRouting& fr, const Dem& d, int r, int c, FlowDir dir) {
    return fr.shares[d.idx(r, c) * 8 + static_cast<std::size_t>(dir)];
}

FlowRouting Route(const Dem& d, long long amax = 1000) {
    FlowRouting fr;
    FlowStatus st = RouteFlow(d, amax, fr);
    EXPECT_TRUE(st.ok) << st.message;
    return fr;
}

// ------------------------------------------------------------------ shares

TEST(FlowShares, FollowTheSteepestDescent) {
    struct Case {
        const char* name;
        test::CellFn h;
        std::map<FlowDir, double> want;  // every other direction 0
    };
    const Case cases[] = {
        {"plane tilted east", [](int, int c) { return -10.0 * c; }, {{kE, 1}}},
        {"plane tilted north-east at 45 degrees", [](int r, int c) { return -10.0 * (r + c); }, {{kE, .5}, {kN, .5}}},
        {"t = 0.5", [](int r, int c) { return -(2.0 * c + r); }, {{kE, .75}, {kN, .25}}},
        {"t = 2", [](int r, int c) { return -(c + 2.0 * r); }, {{kE, .25}, {kN, .75}}},
        {"plane tilted south-west", [](int r, int c) { return 3.0 * (r + c); }, {{kW, .5}, {kS, .5}}},
    };
    for (const Case& k : cases) {
        Dem d = MakeDem(5, 5, 1, 1, k.h);
        FlowRouting fr = Route(d);
        for (int dir = kE; dir <= kNW; ++dir) {
            auto it = k.want.find(static_cast<FlowDir>(dir));
            const double want = it == k.want.end() ? 0.0 : it->second;
            EXPECT_DOUBLE_EQ(Share(fr, d, 3, 3, static_cast<FlowDir>(dir)), want) << k.name << " dir " << dir;
        }
    }
}

TEST(FlowShares, UnequalCellSidesCutTheTriangleAcrossTheCell) {
    // dx = 2, dy = 1, t = |ny / nx| = 0.25 <= dy / dx: N gets dx t / (2 dy) = 0.25.
    Dem d = MakeDem(5, 5, 2, 1, [](int r, int c) { return -(4.0 * c + 0.5 * r); });
    FlowRouting fr = Route(d);
    EXPECT_DOUBLE_EQ(Share(fr, d, 3, 3, kN), 0.25 * 2 * 0.25 / 0.25 / 2);
    EXPECT_DOUBLE_EQ(Share(fr, d, 3, 3, kE) + Share(fr, d, 3, 3, kN), 1.0);
}

TEST(FlowShares, NothingTowardANeighbourOfEqualHeight) {
    // The gradient points east and north-east, but the east neighbour is as
    // high as the cell: only N is lower.
    Dem d = MakeDem(5, 5, 1, 1, [](int r, int c) {
        if (r == 3 && c == 4) return 11.0;
        return 20.0 - 2.0 * c - r;
    });
    FlowRouting fr = Route(d);
    EXPECT_EQ(Share(fr, d, 3, 3, kE), 0.0);
    EXPECT_DOUBLE_EQ(Share(fr, d, 3, 3, kN), 1.0);
}

TEST(FlowShares, ACellHigherThanOneDiagonalOnlyDrainsThere) {
    Dem d = MakeDem(5, 5, 1, 1, [](int r, int c) {
        const int dr = r - 3, dc = c - 3;
        if (dr == 0 && dc == 0) return 5.0;
        if (dr == -1 && dc == -1) return 4.0;  // SW
        if (dr == 1 && dc == 1) return 8.0;    // NE
        if (dr == 0 || dc == 0) return 6.0;
        return 7.0;
    });
    FlowRouting fr = Route(d);
    for (int dir = kE; dir <= kNW; ++dir)
        EXPECT_EQ(Share(fr, d, 3, 3, static_cast<FlowDir>(dir)), dir == kSW ? 1.0 : 0.0) << dir;
}

TEST(FlowShares, BothDiagonalsOfEqualSteepnessHalveTheWater) {
    Dem d = MakeDem(5, 5, 1, 1, [](int r, int c) {
        const int dr = r - 3, dc = c - 3;
        if (dr == 0 && dc == 0) return 5.0;
        if (dr == -1 && dc == -1) return 4.0;  // SW
        if (dr == -1 && dc == 1) return 4.0;   // SE
        if (dr == 1 && (dc == 1 || dc == -1)) return 8.0;
        return 6.0;
    });
    FlowRouting fr = Route(d);
    EXPECT_EQ(Share(fr, d, 3, 3, kSW), 0.5);
    EXPECT_EQ(Share(fr, d, 3, 3, kSE), 0.5);
}

// ------------------------------------------------------------------ still water

TEST(StillWater, ASinglePitTakesItsCatchmentUpToItsRim) {
    // A pit in the middle of a 5 x 5 grid, its eight neighbours at 10, the
    // outer ring at 20: all eight drain into the pit, the rim spills at 10
    // toward the outer ring.
    Dem d = MakeDem(5, 5, 1, 1, [](int r, int c) {
        if (r == 3 && c == 3) return 0.0;
        if (r == 1 || r == 5 || c == 1 || c == 5) return 20.0;
        return 10.0;
    });
    FlowRouting fr = Route(d);
    ASSERT_EQ(fr.areas, 1);
    EXPECT_EQ(fr.spill[1], 10.0);
    EXPECT_EQ(fr.areaCells[1].size(), 9u);
    EXPECT_EQ(fr.outlets[1].size(), 16u);  // every cell of the outer ring
    for (int o : fr.outlets[1]) EXPECT_FALSE(d.interior(o % 5 + 1, o / 5 + 1));
}

TEST(StillWater, APitBelowARimOfHigherGroundKeepsItsLevel) {
    // A bowl 7 x 7 inside a high rim: the pit's area floods up to the lowest
    // rim cell, one step above the floor.
    Dem d = MakeDem(7, 7, 1, 1, [](int r, int c) {
        const int ring = std::max(std::abs(r - 4), std::abs(c - 4));
        if (r == 4 && c == 4) return 0.0;
        if (ring == 1) return 5.0;
        if (ring == 2) return (r == 2 && c == 4) ? 6.0 : 9.0;
        return 30.0;
    });
    FlowRouting fr = Route(d);
    ASSERT_GE(fr.areas, 1);
    const int pit = fr.still[d.idx(4, 4)];
    ASSERT_GT(pit, 0);
    // The ring at 5 floods, the rim cells above the spill level do not.
    for (int r = 3; r <= 5; ++r)
        for (int c = 3; c <= 5; ++c) EXPECT_EQ(fr.still[d.idx(r, c)], pit) << r << "," << c;
    EXPECT_EQ(fr.spill[static_cast<std::size_t>(pit)], 6.0);
    EXPECT_NE(fr.still[d.idx(6, 6)], pit);
}

TEST(StillWater, ALevelFlatIsOneArea) {
    Dem d = MakeDem(9, 8, 1, 1, [](int r, int c) {
        if (r == 1 || r == 8 || c == 1 || c == 9) return 10.0;
        return 0.0;
    });
    FlowRouting fr = Route(d);
    ASSERT_EQ(fr.areas, 1);
    for (int c = 2; c <= 8; ++c)
        for (int r = 2; r <= 7; ++r) EXPECT_EQ(fr.still[d.idx(r, c)], 1);
}

TEST(StillWater, TwoPitsOverASaddleMergeIntoTheLowerNumberWithTheHigherLevel) {
    // Two bowls side by side in a high frame, joined by a saddle at 8 that is
    // lower than every other rim cell. West pit 0 (area 1), east pit 3.
    Dem d = MakeDem(11, 7, 1, 1, [](int r, int c) {
        if (r == 1 || r == 7 || c == 1 || c == 11) return 50.0;
        if (r == 4 && c == 6) return 8.0;  // saddle
        if (r == 4 && c == 3) return 0.0;
        if (r == 4 && c == 9) return 3.0;
        if (c == 6) return 40.0;
        if (r == 2 || r == 6 || c == 2 || c == 10) return 40.0;
        return c < 6 ? 4.0 + std::abs(c - 3) + std::abs(r - 4) : 5.0 + std::abs(c - 9) + std::abs(r - 4);
    });
    FlowRouting fr = Route(d);
    ASSERT_EQ(fr.areas, 1);
    EXPECT_EQ(fr.still[d.idx(4, 3)], 1);
    EXPECT_EQ(fr.still[d.idx(4, 9)], 1);
    EXPECT_GE(fr.spill[1], 8.0);
    EXPECT_EQ(fr.still[d.idx(4, 6)], 1);  // the saddle is flooded afresh
}

TEST(StillWater, ACatchmentAtTheOuterRingSpillsThere) {
    // A pit next to the outer ring: its lowest rim is a cell beside the ring,
    // and the outer-ring cells beside its pour cells are outlets.
    Dem d = MakeDem(6, 6, 1, 1, [](int r, int c) {
        if (r == 1 || r == 6 || c == 1 || c == 6) return 20.0;
        if (r == 2 && c == 3) return 0.5;  // pit beside the southern ring
        return 5.0 + r + c;
    });
    FlowRouting fr = Route(d);
    const int pit = fr.still[d.idx(2, 3)];
    ASSERT_GT(pit, 0);
    EXPECT_EQ(fr.spill[static_cast<std::size_t>(pit)], 0.5);
    bool outer = false;
    for (int o : fr.outlets[static_cast<std::size_t>(pit)]) outer = outer || o % 6 == 0;  // row 1
    EXPECT_TRUE(outer);
}

// A grid with pits at every even row and column, the rest a level flat at 10.
Dem EggCrate(int nx, int ny) {
    return MakeDem(nx, ny, 1, 1, [](int r, int c) { return r % 2 == 0 && c % 2 == 0 ? 0.0 : 10.0; });
}

TEST(StillWater, TheAreaLimit) {
    // 37 x 27 pits and one flat: 1000 areas; 38 x 27 pits: 1027.
    struct Case {
        int nx, ny;
        std::string text4;
        bool ok;
    };
    const Case cases[] = {
        {75, 55, "0", true},
        {77, 55, "0", false},
        {77, 55, "24", false},   // 4235 * .24 = 1016.4
        {77, 55, "24.3", true},  // 1029.1
    };
    for (const Case& k : cases) {
        Dem d = EggCrate(k.nx, k.ny);
        double pct = 0;
        ASSERT_TRUE(StrictNumber(k.text4, pct));
        FlowRouting fr;
        FlowStatus st = RouteFlow(d, StillAreaLimit(k.nx, k.ny, pct), fr);
        EXPECT_EQ(st.ok, k.ok) << k.nx << " " << k.text4;
        if (!st.ok) {
            EXPECT_EQ(st.message, "止水域が広すぎます");
        }
    }
    EXPECT_EQ(StillAreaLimit(10, 10, 50), 1000);
    EXPECT_EQ(StillAreaLimit(100, 100, 25), 2500);
    EXPECT_EQ(StillAreaLimit(100, 1005, 1.5), 1508);  // 1507.5 to the even neighbour
    EXPECT_EQ(StillAreaLimit(100, 1015, 1.5), 1522);  // 1522.5
}

// ------------------------------------------------------------------ catchment

TopogSettings FlowSettings() {
    TopogSettings s;
    s.elevation = "dem";
    s.catchment = true;
    s.specific = false;
    return s;
}

TEST(Catchment, PlaneFallingEastGathersTheColumnsWestOfEachCell) {
    const double dx = 2, dy = 3;
    RasterData in = MakeRaster(7, 5, dx, dy, [](int, int c) { return 100.0 - 5 * c; });
    RasterData out;
    ASSERT_TRUE(TopogRun(in, FlowSettings(), out).ok);
    for (int c = 2; c <= 6; ++c)
        for (int r = 2; r <= 4; ++r) EXPECT_EQ(CellNumber(out, "Catchment", r, c), (c - 1) * dx * dy) << r << "," << c;
    EXPECT_EQ(out.val(VarIndex(out, "Catchment"), 1, 3), "null");
}

TEST(Catchment, SpecificCatchmentDueEastIsCatchmentOverTheCellWidth) {
    RasterData in = MakeRaster(6, 5, 4, 4, [](int, int c) { return 100.0 - 5 * c; });
    TopogSettings s = FlowSettings();
    RasterData a, b;
    ASSERT_TRUE(TopogRun(in, s, a).ok);
    s.specific = true;
    ASSERT_TRUE(TopogRun(in, s, b).ok);
    for (int c = 2; c <= 5; ++c)
        EXPECT_NEAR(CellNumber(b, "SpecificCatchment", 3, c), CellNumber(a, "Catchment", 3, c) / 4, 1e-12);
}

TEST(Catchment, NullPrecipitationEverywhereRunsNoPass) {
    RasterData in = MakeRaster(5, 5, 1, 1, [](int, int c) { return 10.0 - c; },
                               {{"rain", [](int, int) { return std::numeric_limits<double>::quiet_NaN(); }}});
    TopogSettings s = FlowSettings();
    s.uniformRain = false;
    s.rain = "rain";
    RasterData out;
    ASSERT_TRUE(TopogRun(in, s, out).ok);
    for (int r = 2; r <= 4; ++r)
        for (int c = 2; c <= 4; ++c) EXPECT_EQ(out.val(VarIndex(out, "Catchment"), r, c), " 0");
}

TEST(Catchment, PrecipitationVariableScalesByTheCellArea) {
    RasterData in = MakeRaster(5, 4, 2, 5, [](int, int c) { return 10.0 - c; },
                               {{"rain", [](int, int c) { return c == 2 ? 3.0 : 0.5; }}});
    TopogSettings s = FlowSettings();
    s.uniformRain = false;
    s.rain = "rain";
    RasterData out;
    ASSERT_TRUE(TopogRun(in, s, out).ok);
    EXPECT_EQ(CellNumber(out, "Catchment", 2, 4), (3 + 0.5 + 0.5) * 10);
}

TEST(Catchment, OutsideInflowMarks) {
    struct Case {
        const char* name;
        test::CellFn h;
        std::vector<std::pair<int, int>> valued;  // cells that keep a value
    };
    const Case cases[] = {
        {"plane falling east", [](int, int c) { return 100.0 - 5 * c; }, {}},
        {"cone falling from its centre",
         [](int r, int c) { return 100.0 - 10 * std::max(std::abs(r - 4), std::abs(c - 4)); },
         {{3, 3}, {3, 4}, {3, 5}, {4, 3}, {4, 4}, {4, 5}, {5, 3}, {5, 4}, {5, 5}}},
    };
    for (const Case& k : cases) {
        RasterData in = MakeRaster(7, 7, 1, 1, k.h);
        TopogSettings s = FlowSettings();
        s.outsideInflow = true;
        RasterData out;
        ASSERT_TRUE(TopogRun(in, s, out).ok);
        for (int r = 2; r <= 6; ++r)
            for (int c = 2; c <= 6; ++c) {
                const bool valued = std::find(k.valued.begin(), k.valued.end(), std::pair{r, c}) != k.valued.end();
                EXPECT_EQ(out.val(VarIndex(out, "Catchment"), r, c) != "null", valued)
                    << k.name << " " << r << "," << c;
            }
    }
}

TEST(Catchment, StillWaterVariableHoldsTheAreaNumbers) {
    RasterData in = MakeRaster(5, 5, 1, 1, [](int r, int c) {
        if (r == 3 && c == 3) return 0.0;
        if (r == 1 || r == 5 || c == 1 || c == 5) return 20.0;
        return 10.0;
    });
    TopogSettings s = FlowSettings();
    s.stillWater = true;
    s.outsideInflow = true;  // not applied to StillWater
    RasterData out;
    ASSERT_TRUE(TopogRun(in, s, out).ok);
    const int v = VarIndex(out, "StillWater");
    EXPECT_EQ(v, VarIndex(out, "Catchment") + 1);
    EXPECT_EQ(out.val(v, 3, 3), " 1");
    EXPECT_EQ(out.val(v, 2, 2), " 1");
    EXPECT_EQ(out.val(v, 1, 1), "null");
    // The marks follow the moves: the area's cells on the inner ring pass
    // water only to the outer ring, so the pit itself is not marked.
    EXPECT_EQ(out.val(VarIndex(out, "Catchment"), 2, 2), "null");
    EXPECT_EQ(out.val(VarIndex(out, "Catchment"), 3, 3), " 1");
}

TEST(Catchment, EveryCellOfAnAreaShowsTheSameInflow) {
    // A plane falling east into a trench of level cells across column 5.
    RasterData in = MakeRaster(8, 6, 1, 1, [](int r, int c) {
        if (c == 5 && r >= 2 && r <= 5) return 0.0;
        return c < 5 ? 50.0 - 5 * c : 40.0 - c;
    });
    RasterData out;
    TopogSettings s = FlowSettings();
    s.stillWater = true;
    ASSERT_TRUE(TopogRun(in, s, out).ok);
    const int area = static_cast<int>(CellNumber(out, "StillWater", 3, 5));
    ASSERT_GT(area, 0);
    std::vector<double> values;
    for (int r = 2; r <= 5; ++r)
        if (CellNumber(out, "StillWater", r, 5) == area) values.push_back(CellNumber(out, "Catchment", r, 5));
    ASSERT_GE(values.size(), 2u);
    for (double v : values) EXPECT_EQ(v, values.front());
}

// ------------------------------------------------------------------ importance

RasterData EastPlaneWithTargets(const std::vector<std::pair<int, int>>& targets) {
    return MakeRaster(
        9, 6, 1, 1, [](int, int c) { return 100.0 - 5 * c; },
        {{"t", [targets](int r, int c) {
              return std::find(targets.begin(), targets.end(), std::pair{r, c}) != targets.end() ? 1.0 : 0.0;
          }}});
}

TopogSettings ImportanceSettings() {
    TopogSettings s;
    s.elevation = "dem";
    s.importance = true;
    s.target = "t";
    s.specific = false;
    return s;
}

TEST(Importance, PlaneFallingEastWithOneTarget) {
    const int r0 = 3, c0 = 6;
    RasterData out;
    ASSERT_TRUE(TopogRun(EastPlaneWithTargets({{r0, c0}}), ImportanceSettings(), out).ok);
    for (int r = 2; r <= 5; ++r)
        for (int c = 2; c <= 8; ++c) {
            double want = 0;
            if (r == r0 && c < c0) want = (c - 1.0) / (c0 - 1.0);
            if (r == r0 && c == c0) want = 1;
            EXPECT_NEAR(CellNumber(out, "Importance", r, c), want, 1e-12) << r << "," << c;
        }
    EXPECT_EQ(out.val(VarIndex(out, "Importance"), r0, 1), "null");
}

TEST(Importance, TwoTargetsOnOnePath) {
    const int r0 = 4, c1 = 4, c2 = 7;
    RasterData out;
    ASSERT_TRUE(TopogRun(EastPlaneWithTargets({{r0, c1}, {r0, c2}}), ImportanceSettings(), out).ok);
    // Inflows: c1 - 2 into the upper target, c2 - 2 into the lower one.
    const double s = (c1 - 2.0) + (c2 - 2.0);
    for (int c = 2; c <= 8; ++c) {
        double want = 0;
        if (c < c1) want = (c1 - 2.0) / s * (c - 1.0) / (c1 - 1.0);
        if (c > c1 && c < c2) want = (c2 - 2.0) / s * (c - 1.0) / (c2 - 1.0);
        if (c == c1 || c == c2) want = 1;
        EXPECT_NEAR(CellNumber(out, "Importance", r0, c), want, 1e-12) << c;
    }
}

TEST(Importance, ZeroInflowGivesZeroEverywhere) {
    RasterData in = EastPlaneWithTargets({{3, 6}});
    int v = in.addVariable("rain", "0");
    (void)v;
    TopogSettings s = ImportanceSettings();
    s.uniformRain = false;
    s.rain = "rain";
    RasterData out;
    ASSERT_TRUE(TopogRun(in, s, out).ok);
    for (int r = 2; r <= 5; ++r)
        for (int c = 2; c <= 8; ++c) EXPECT_EQ(out.val(VarIndex(out, "Importance"), r, c), " 0");
}

TEST(Importance, NoKeptRecordGivesOneOnTheTargets) {
    // A target in the first interior column receives nothing.
    RasterData out;
    ASSERT_TRUE(TopogRun(EastPlaneWithTargets({{3, 2}}), ImportanceSettings(), out).ok);
    EXPECT_EQ(out.val(VarIndex(out, "Importance"), 3, 2), " 1");
    EXPECT_EQ(out.val(VarIndex(out, "Importance"), 3, 3), " 0");
}

TEST(Importance, NoTargetWarnsAndWritesNull) {
    // Targets only on the outer ring are not taken.
    for (auto targets : {std::vector<std::pair<int, int>>{}, std::vector<std::pair<int, int>>{{1, 4}, {3, 9}}}) {
        RasterData out;
        TopogResult r = TopogRun(EastPlaneWithTargets(targets), ImportanceSettings(), out);
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.warnings, std::vector<std::string>{"重要度評価対象セルがありません"});
        for (int rr = 1; rr <= 6; ++rr)
            for (int c = 1; c <= 9; ++c) EXPECT_EQ(out.val(VarIndex(out, "Importance"), rr, c), "null");
    }
}

TEST(Importance, TargetWithOutsideInflowGivesNullSilently) {
    RasterData in =
        MakeRaster(7, 7, 1, 1, [](int r, int c) { return 100.0 - 10 * std::max(std::abs(r - 4), std::abs(c - 4)); },
                   {{"t", [](int r, int c) { return r == 2 && c == 4 ? 1.0 : 0.0; }}});
    TopogSettings s = ImportanceSettings();
    s.outsideInflow = true;
    RasterData out;
    TopogResult r = TopogRun(in, s, out);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.warnings.empty());
    for (int rr = 1; rr <= 7; ++rr)
        for (int c = 1; c <= 7; ++c) EXPECT_EQ(out.val(VarIndex(out, "Importance"), rr, c), "null");
}

// ------------------------------------------------------------------ random terrains

// Hills with noise, pits and level patches.
Dem RandomTerrain(unsigned seed, int nx, int ny) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    const double a = u(rng) * 3 + 1, b = u(rng) * 3 + 1, noise = u(rng) * 8;
    Dem d = MakeDem(nx, ny, 1 + (seed % 3), 1 + (seed % 2), [&](int r, int c) {
        double h = 20 * std::sin(r / a) * std::cos(c / b) + noise * u(rng);
        return std::round(h * 2) / 2;  // coarse steps make level patches
    });
    // A few level plateaus.
    for (int k = 0; k < 3; ++k) {
        const int r0 = 2 + static_cast<int>(u(rng) * (ny - 4)), c0 = 2 + static_cast<int>(u(rng) * (nx - 4));
        for (int r = r0; r <= std::min(ny, r0 + 3); ++r)
            for (int c = c0; c <= std::min(nx, c0 + 3); ++c) d.h[d.idx(r, c)] = 3;
    }
    return d;
}

// The moves of every cell in cell order, a cell of an area with one move per
// outlet of its area.
std::vector<FlowMove> PerCell(const FlowRouting& fr) {
    std::vector<FlowMove> list;
    for (std::size_t i = 0; i < fr.still.size(); ++i) {
        if (const int k = fr.still[i]; k > 0) {
            for (std::size_t r = fr.areaStart[static_cast<std::size_t>(k)];
                 r < fr.areaStart[static_cast<std::size_t>(k) + 1]; ++r)
                list.push_back({static_cast<int>(i), fr.areaMoves[r].to, fr.areaMoves[r].f});
        } else {
            for (std::size_t r = fr.fromStart[i]; r < fr.fromStart[i + 1]; ++r) list.push_back(fr.moves[r]);
        }
    }
    return list;
}

TEST(FlowProperties, PassesEndAndWaterIsAccountedFor) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        const int nx = 8 + static_cast<int>(seed % 17), ny = 6 + static_cast<int>(seed * 7 % 19);
        Dem d = RandomTerrain(seed, nx, ny);
        FlowRouting fr;
        ASSERT_TRUE(RouteFlow(d, 100000, fr).ok);
        Catchment w;
        FlowStatus st = AccumulateWater(d, fr, CatchmentSettings{}, w);
        ASSERT_TRUE(st.ok) << "seed " << seed << ": " << st.message;

        // Water that moved along each record over all passes: total(from) * f.
        const double cell = d.dx * d.dy;
        double rain = 0, out = 0;
        std::vector<double> areaIn(static_cast<std::size_t>(fr.areas) + 1, 0.0), areaOut = areaIn;
        for (int c = 2; c <= nx - 1; ++c)
            for (int r = 2; r <= ny - 1; ++r) rain += cell;
        for (const FlowMove& m : PerCell(fr)) {
            const double v = w.total[static_cast<std::size_t>(m.from)] * m.f;
            const int from = fr.still[static_cast<std::size_t>(m.from)];
            if (from > 0) areaOut[static_cast<std::size_t>(from)] += v;
            if (m.to < 0) areaIn[static_cast<std::size_t>(-m.to)] += v;
            else if (!d.interior(m.to % ny + 1, m.to / ny + 1)) out += v;
        }
        // An area passes on its inflow and one cell's worth of its rain; the
        // rest of its rain stays in it.
        double kept = 0;
        for (int k = 1; k <= fr.areas; ++k) {
            const double a = static_cast<double>(fr.areaCells[static_cast<std::size_t>(k)].size());
            if (a == 0) continue;
            EXPECT_NEAR(areaOut[static_cast<std::size_t>(k)], areaIn[static_cast<std::size_t>(k)] + cell,
                        1e-9 * (1 + areaIn[static_cast<std::size_t>(k)]))
                << "seed " << seed << " area " << k;
            kept += (a - 1) * cell;
        }
        EXPECT_NEAR(out + kept, rain, 1e-9 * rain) << "seed " << seed;
        // Every interior cell is either flowing with moves or in an area.
        for (int c = 2; c <= nx - 1; ++c)
            for (int r = 2; r <= ny - 1; ++r) EXPECT_GE(fr.still[d.idx(r, c)], 0);
    }
}

TEST(FlowProperties, ImportancePassesEnd) {
    for (unsigned seed = 100; seed <= 130; ++seed) {
        const int nx = 10 + static_cast<int>(seed % 9), ny = 9 + static_cast<int>(seed % 7);
        Dem d = RandomTerrain(seed, nx, ny);
        FlowRouting fr;
        ASSERT_TRUE(RouteFlow(d, 100000, fr).ok);
        Catchment w;
        ASSERT_TRUE(AccumulateWater(d, fr, CatchmentSettings{}, w).ok);
        std::vector<double> t(d.size(), 0.0);
        t[d.idx(ny / 2, nx / 2)] = 1;
        t[d.idx(ny / 2 + 1, nx / 2 + 2)] = 1;
        Importance imp;
        ASSERT_TRUE(ImportanceOfCells(d, fr, w, t, imp).ok) << seed;
        EXPECT_EQ(imp.value[d.idx(ny / 2, nx / 2)], 1.0);
        for (int c = 2; c <= nx - 1; ++c)
            for (int r = 2; r <= ny - 1; ++r) {
                const double v = imp.value[d.idx(r, c)];
                EXPECT_GE(v, 0);
            }
    }
}

// The passes as written out in full: every move into a still-water area once
// per cell of the area, every pass over the whole list and every interior cell.
struct Expanded {
    int from, to;
    double f;
};
std::vector<Expanded> Expand(const FlowRouting& fr) {
    std::vector<Expanded> list;
    for (const FlowMove& m : PerCell(fr)) {
        if (m.to >= 0) {
            list.push_back({m.from, m.to, m.f});
        } else {
            for (int z : fr.areaCells[static_cast<std::size_t>(-m.to)]) list.push_back({m.from, z, m.f});
        }
    }
    return list;
}

std::vector<double> PlainCatchment(const Dem& d, const FlowRouting& fr, const std::vector<double>* rain = nullptr) {
    const std::vector<Expanded> list = Expand(fr);
    std::vector<std::vector<double>> grids(3, std::vector<double>(d.size(), 0.0));
    std::vector<double>& total = grids[0];
    std::vector<double>& current = grids[1];
    std::vector<double>& next = grids[2];
    int count = 0;
    for (int c = 2; c <= d.nx - 1; ++c)
        for (int r = 2; r <= d.ny - 1; ++r) {
            const double p = rain ? (*rain)[d.idx(r, c)] * d.dx * d.dy : d.dx * d.dy;
            current[d.idx(r, c)] = total[d.idx(r, c)] = p;
            count += p > 0;
        }
    while (count > 0) {
        for (const Expanded& m : list)
            next[static_cast<std::size_t>(m.to)] += current[static_cast<std::size_t>(m.from)] * m.f;
        count = 0;
        for (int c = 2; c <= d.nx - 1; ++c)
            for (int r = 2; r <= d.ny - 1; ++r) {
                const std::size_t i = d.idx(r, c);
                count += next[i] > 0;
                total[i] += next[i];
                current[i] = next[i];
                next[i] = 0;
            }
    }
    return grids[0];
}

std::vector<double> PlainImportance(const Dem& d, const FlowRouting& fr, const std::vector<double>& total,
                                    const std::vector<int>& targets) {
    const std::vector<Expanded> list = Expand(fr);
    std::vector<char> isTarget(d.size(), 0);
    for (int t : targets) isTarget[static_cast<std::size_t>(t)] = 1;
    auto passes = [&](std::vector<double>& current, std::vector<double>& acc, int count, auto&& move) {
        std::vector<double> next(d.size(), 0.0);
        while (count > 0) {
            move(next);
            count = 0;
            for (int c = 2; c <= d.nx - 1; ++c)
                for (int r = 2; r <= d.ny - 1; ++r) {
                    const std::size_t i = d.idx(r, c);
                    count += next[i] > 0;
                    acc[i] += next[i];
                    current[i] = next[i];
                    next[i] = 0;
                }
        }
    };
    std::vector<double> current(d.size(), 0.0), range(d.size(), 0.0);
    for (int t : targets) current[static_cast<std::size_t>(t)] = range[static_cast<std::size_t>(t)] = 1;
    passes(current, range, static_cast<int>(targets.size()), [&](std::vector<double>& next) {
        for (const Expanded& m : list)
            next[static_cast<std::size_t>(m.from)] += current[static_cast<std::size_t>(m.to)];
    });
    std::vector<Expanded> kept;
    for (const Expanded& m : list)
        if (!isTarget[static_cast<std::size_t>(m.from)] && range[static_cast<std::size_t>(m.from)] > 0 &&
            range[static_cast<std::size_t>(m.to)] > 0)
            kept.push_back(m);
    std::stable_sort(kept.begin(), kept.end(), [](const Expanded& a, const Expanded& b) { return a.to < b.to; });
    std::vector<double> ratio(kept.size(), 0.0), inflow(targets.size(), 0.0), imp(d.size(), 0.0);
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const double tz = total[static_cast<std::size_t>(kept[k].to)];
        if (tz > 0) ratio[k] = total[static_cast<std::size_t>(kept[k].from)] * kept[k].f / tz;
    }
    double sum = 0;
    for (std::size_t t = 0; t < targets.size(); ++t) {
        for (const Expanded& m : kept)
            if (m.to == targets[t]) inflow[t] += total[static_cast<std::size_t>(m.from)] * m.f;
        sum += inflow[t];
    }
    if (kept.empty()) {
        for (int t : targets) imp[static_cast<std::size_t>(t)] = 1;
        return imp;
    }
    if (sum == 0) return imp;
    std::fill(current.begin(), current.end(), 0.0);
    int count = 0;
    for (std::size_t t = 0; t < targets.size(); ++t) {
        inflow[t] = inflow[t] / sum;
        current[static_cast<std::size_t>(targets[t])] = inflow[t];
        imp[static_cast<std::size_t>(targets[t])] = 1;
        count += inflow[t] > 0;
    }
    passes(current, imp, count, [&](std::vector<double>& next) {
        for (std::size_t k = 0; k < kept.size(); ++k)
            next[static_cast<std::size_t>(kept[k].from)] += current[static_cast<std::size_t>(kept[k].to)] * ratio[k];
    });
    return imp;
}

// Bytes the routing holds per cell beyond its grids: the moves of flowing
// cells, the moves of the areas and the lists of their cells.
double RoutingBytesPerCell(const FlowRouting& fr) {
    double bytes = static_cast<double>(fr.moves.size() + fr.areaMoves.size()) * sizeof(FlowMove);
    for (const std::vector<int>& cells : fr.areaCells) bytes += static_cast<double>(cells.size()) * sizeof(int);
    return bytes / static_cast<double>(fr.still.size());
}

TEST(FlowBounds, LevelGroundAndSeaStayLinearInTheCells) {
    struct Case {
        const char* what;
        int n;
        test::CellFn h;
    };
    const Case cases[] = {
        {"flat 300 x 300", 300, [](int, int) { return 5.0; }},
        {"flat 1000 x 1000", 1000, [](int, int) { return 0.0; }},
        // A coast: the western 30 % sea at 0, hills with pits inland.
        {"coast 1000 x 1000", 1000,
         [](int r, int c) {
             if (c <= 300) return 0.0;
             const double hills = (c - 300) * 0.05 + 8 * std::sin(r / 37.0) * std::cos(c / 53.0) +
                                  static_cast<double>((r * 7919 + c * 104729) % 13) * 0.1;
             return std::max(0.5, std::round(hills * 4) / 4);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Dem d = MakeDem(k.n, k.n, 10, 10, k.h);
        FlowRouting fr;
        ASSERT_TRUE(RouteFlow(d, StillAreaLimit(k.n, k.n, 10), fr).ok);
        EXPECT_LT(RoutingBytesPerCell(fr), 20);
        Catchment w;
        ASSERT_TRUE(AccumulateWater(d, fr, CatchmentSettings{}, w).ok);
        // All the rain of the interior reaches the outer ring or stays in the
        // areas: each area passes on one cell's worth of its own rain.
        const double cell = d.dx * d.dy;
        double out = 0, kept = 0;
        std::vector<double> gathered(static_cast<std::size_t>(fr.areas) + 1, 0.0);
        for (std::size_t i = 0; i < fr.still.size(); ++i)
            if (fr.still[i] > 0) gathered[static_cast<std::size_t>(fr.still[i])] += w.total[i];
        auto onRing = [&](int to) { return to >= 0 && !d.interior(to % k.n + 1, to / k.n + 1); };
        for (const FlowMove& m : fr.moves)
            if (onRing(m.to)) out += w.total[static_cast<std::size_t>(m.from)] * m.f;
        for (const FlowMove& m : fr.areaMoves)
            if (onRing(m.to)) out += gathered[static_cast<std::size_t>(-m.from)] * m.f;
        for (int a = 1; a <= fr.areas; ++a)
            if (!fr.areaCells[static_cast<std::size_t>(a)].empty())
                kept += (static_cast<double>(fr.areaCells[static_cast<std::size_t>(a)].size()) - 1) * cell;
        const double rain = cell * (k.n - 2) * (k.n - 2);
        EXPECT_NEAR(out + kept, rain, 1e-9 * rain);
    }
}

// A coast: the western columns sea at 0, hills with pits and level steps
// rising inland. The sea is one wide area that takes in the small areas
// along its shore one after another.
Dem Coast(unsigned seed, int nx, int ny) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    const double a = u(rng) * 4 + 2, b = u(rng) * 4 + 2, noise = u(rng) * 2;
    const int sea = nx * 3 / 10;
    return MakeDem(nx, ny, 10, 10, [&](int r, int c) {
        if (c <= sea) return 0.0;
        const double h = (c - sea) * 0.3 + 3 * std::sin(r / a) * std::cos(c / b) + noise * u(rng);
        return std::max(0.5, std::round(h * 4) / 4);
    });
}

// The areas as the merges leave them: the number of every cell, the level
// and the outlets of every area in the order found.
std::uint64_t AreasDigest(const FlowRouting& fr) {
    std::uint64_t d = 1469598103934665603ull;
    auto mix = [&](std::uint64_t v) {
        for (int k = 0; k < 8; ++k) {
            d ^= (v >> (8 * k)) & 0xff;
            d *= 1099511628211ull;
        }
    };
    mix(static_cast<std::uint64_t>(fr.areas));
    for (int s : fr.still) mix(static_cast<std::uint64_t>(s));
    for (int k = 1; k <= fr.areas; ++k) {
        mix(fr.outlets[static_cast<std::size_t>(k)].size());
        for (int o : fr.outlets[static_cast<std::size_t>(k)]) mix(static_cast<std::uint64_t>(o));
        std::uint64_t bits;
        std::memcpy(&bits, &fr.spill[static_cast<std::size_t>(k)], sizeof bits);
        mix(bits);
    }
    return d;
}

// Many merges into one wide area: its catchment grows by the walks from the
// areas merged in, and its outlets keep the order of a walk from all its
// cells. The digests are those of routings that walk the whole catchment
// again at every merge.
TEST(StillWater, ManyMergesIntoTheSeaKeepAreasLevelsAndOutletOrder) {
    struct Case {
        unsigned seed;
        int nx, ny;
        std::uint64_t digest;
    };
    const Case cases[] = {
        {1, 40, 30, 0xdda16a2094a2150bull},  {2, 57, 44, 0x65eb10f33ee04d2eull},  {3, 80, 61, 0x3f962e3a1ce2f29eull},
        {4, 33, 90, 0x92cb8d791bd35932ull},  {5, 120, 100, 0x9c2fb0f2d71e039ull}, {6, 64, 64, 0xa009b8e314381664ull},
        {7, 150, 40, 0x99736c6e5a5ad1f0ull}, {8, 45, 140, 0xb4cc7d391f7ae5bdull},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("seed " + std::to_string(k.seed));
        const Dem d = Coast(k.seed, k.nx, k.ny);
        FlowRouting fr;
        ASSERT_TRUE(RouteFlow(d, 1000000, fr).ok);
        EXPECT_EQ(AreasDigest(fr), k.digest);
    }
}

// Equal up to the order of the additions: the water of an area's cells is
// gathered before it moves on.
void ExpectClose(double got, double want, const std::string& where) {
    EXPECT_NEAR(got, want, 1e-12 * std::fabs(want)) << where;
}

TEST(FlowProperties, CompactPassesGiveTheDoublesOfTheFullList) {
    for (unsigned seed = 200; seed <= 240; ++seed) {
        const int nx = 9 + static_cast<int>(seed % 13), ny = 8 + static_cast<int>(seed % 11);
        Dem d = RandomTerrain(seed, nx, ny);
        FlowRouting fr;
        ASSERT_TRUE(RouteFlow(d, 100000, fr).ok);
        Catchment w;
        ASSERT_TRUE(AccumulateWater(d, fr, CatchmentSettings{}, w).ok);
        const std::vector<double> plain = PlainCatchment(d, fr);
        for (int c = 2; c <= nx - 1; ++c)
            for (int r = 2; r <= ny - 1; ++r)
                ExpectClose(w.total[d.idx(r, c)], plain[d.idx(r, c)],
                            "seed " + std::to_string(seed) + " " + std::to_string(r) + "," + std::to_string(c));

        std::vector<double> t(d.size(), 0.0);
        std::vector<int> targets;
        for (int c = 2; c <= nx - 1; ++c)
            for (int r = 2; r <= ny - 1; ++r)
                if ((r * 7 + c * 3 + static_cast<int>(seed)) % 23 == 0) {
                    t[d.idx(r, c)] = 1;
                    targets.push_back(static_cast<int>(d.idx(r, c)));
                }
        if (targets.empty()) continue;
        Importance imp;
        ASSERT_TRUE(ImportanceOfCells(d, fr, w, t, imp).ok);
        const std::vector<double> want = PlainImportance(d, fr, w.total, targets);
        for (int c = 2; c <= nx - 1; ++c)
            for (int r = 2; r <= ny - 1; ++r)
                ExpectClose(imp.value[d.idx(r, c)], want[d.idx(r, c)],
                            "seed " + std::to_string(seed) + " " + std::to_string(r) + "," + std::to_string(c));
    }
}

// Precipitation that is 0 or negative in places: the passes stop once no
// cell holds water above 0, so negative water is carried only while some
// positive water still moves. The reference is the plain passes.
TEST(FlowProperties, CatchmentWithUnevenPrecipitationFollowsThePasses) {
    struct Case {
        const char* what;
        std::function<double(std::size_t i)> rain;
    };
    const Case cases[] = {
        {"zero and positive", [](std::size_t i) { return static_cast<double>(i * 7919 % 5) * 0.5; }},
        {"all zero", [](std::size_t) { return 0.0; }},
        {"some negative", [](std::size_t i) { return i % 11 == 3 ? -4.0 : 1.0; }},
        {"all negative", [](std::size_t) { return -1.0; }},
        {"negative with little positive", [](std::size_t i) { return i % 17 == 0 ? 0.25 : -2.0; }},
    };
    for (const Case& k : cases)
        for (unsigned seed = 300; seed <= 315; ++seed) {
            SCOPED_TRACE(std::string(k.what) + ", seed " + std::to_string(seed));
            const int nx = 9 + static_cast<int>(seed % 13), ny = 8 + static_cast<int>(seed % 11);
            Dem d = RandomTerrain(seed, nx, ny);
            FlowRouting fr;
            ASSERT_TRUE(RouteFlow(d, 100000, fr).ok);
            std::vector<double> rain(d.size());
            for (std::size_t i = 0; i < rain.size(); ++i) rain[i] = k.rain(i);
            CatchmentSettings s;
            s.precipitation = &rain;
            Catchment w;
            ASSERT_TRUE(AccumulateWater(d, fr, s, w).ok);
            const std::vector<double> plain = PlainCatchment(d, fr, &rain);
            for (int c = 2; c <= nx - 1; ++c)
                for (int r = 2; r <= ny - 1; ++r)
                    ExpectClose(w.total[d.idx(r, c)], plain[d.idx(r, c)], std::to_string(r) + "," + std::to_string(c));
        }
}

// Moves by hand on a 5 x 5 grid: two interior cells that pass their water to
// each other. With water on them the passes never end and the run stops with
// the message; without water on them (and none flowing in) nothing moves and
// the run ends.
TEST(FlowProperties, MovesInACycle) {
    const Dem d = MakeDem(5, 5, 1, 1, [](int, int) { return 1.0; });
    const int a = static_cast<int>(d.idx(3, 2)), b = static_cast<int>(d.idx(3, 3)), c = static_cast<int>(d.idx(3, 4));
    FlowRouting fr;
    fr.nx = fr.ny = 5;
    fr.still.assign(d.size(), 0);
    fr.areaCells.resize(1);
    fr.outlets.resize(1);
    fr.spill.assign(1, 0.0);
    fr.areaStart.assign(2, 0);
    // a -> b, b -> a, c -> the outer ring to the east.
    const int east = static_cast<int>(d.idx(3, 5));
    std::vector<std::vector<FlowMove>> by(d.size());
    by[static_cast<std::size_t>(a)].push_back({a, b, 1});
    by[static_cast<std::size_t>(b)].push_back({b, a, 1});
    by[static_cast<std::size_t>(c)].push_back({c, east, 1});
    fr.fromStart.push_back(0);
    for (const auto& list : by) {
        fr.moves.insert(fr.moves.end(), list.begin(), list.end());
        fr.fromStart.push_back(fr.moves.size());
    }
    const std::string cycle = "水の移動が循環しているため計算できません";

    Catchment w;
    FlowStatus st = AccumulateWater(d, fr, CatchmentSettings{}, w);
    EXPECT_FALSE(st.ok);
    EXPECT_EQ(st.message, cycle);

    std::vector<double> rain(d.size(), 1.0);
    rain[static_cast<std::size_t>(a)] = rain[static_cast<std::size_t>(b)] = 0;
    CatchmentSettings dry;
    dry.precipitation = &rain;
    st = AccumulateWater(d, fr, dry, w);
    ASSERT_TRUE(st.ok) << st.message;
    EXPECT_EQ(w.total[static_cast<std::size_t>(a)], 0);
    EXPECT_EQ(w.total[static_cast<std::size_t>(c)], 1);

    // A target below the cycle: the range passes run around it for ever.
    std::vector<double> t(d.size(), 0.0);
    t[static_cast<std::size_t>(a)] = 1;
    Importance imp;
    st = ImportanceOfCells(d, fr, w, t, imp);
    EXPECT_FALSE(st.ok);
    EXPECT_EQ(st.message, cycle);
}

// Catchment (one unit of rain per cell area) and importance summed again
// over the same flow order with every value held in extended precision: each
// comes out as the exact sum to about 1e-18 relative.
struct ExtendedSums {
    std::vector<long double> total, importance;
};

ExtendedSums SumsInExtendedPrecision(const Dem& d, const FlowRouting& fr, const std::vector<int>& targets) {
    using L = long double;
    const std::size_t n = d.size();
    const FlowOrder order(fr);
    const std::vector<int>& nodes = order.order();
    auto cellsOf = [&](int area) -> const std::vector<int>& { return fr.areaCells[static_cast<std::size_t>(-area)]; };
    std::vector<char> inside(n, 0);
    for (int c = 2; c <= d.nx - 1; ++c)
        for (int r = 2; r <= d.ny - 1; ++r) inside[d.idx(r, c)] = 1;

    ExtendedSums out;
    std::vector<L>& total = out.total;
    total.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        if (inside[i]) total[i] = d.dx * d.dy;
    std::vector<L> areaIn(static_cast<std::size_t>(fr.areas) + 1, 0);
    auto send = [&](const FlowMove& m, L water) {
        if (m.to < 0) areaIn[static_cast<std::size_t>(-m.to)] += water;
        else if (inside[static_cast<std::size_t>(m.to)]) total[static_cast<std::size_t>(m.to)] += water;
    };
    for (int v : nodes) {
        if (v >= 0) {
            if (inside[static_cast<std::size_t>(v)])
                order.forEachOut(v, [&](const FlowMove& m) { send(m, total[static_cast<std::size_t>(v)] * m.f); });
            continue;
        }
        L gathered = 0;
        for (int z : cellsOf(v)) {
            total[static_cast<std::size_t>(z)] += areaIn[static_cast<std::size_t>(-v)];
            gathered += total[static_cast<std::size_t>(z)];
        }
        order.forEachOut(v, [&](const FlowMove& m) { send(m, gathered * m.f); });
    }

    // Range: the targets and every cell with a move towards one.
    std::vector<char> isTarget(n, 0), range(n, 0), areaRange(static_cast<std::size_t>(fr.areas) + 1, 0);
    for (int t : targets) isTarget[static_cast<std::size_t>(t)] = range[static_cast<std::size_t>(t)] = 1;
    for (std::size_t i = nodes.size(); i-- > 0;) {
        const int v = nodes[i];
        bool down = false;
        order.forEachOut(v, [&](const FlowMove& m) {
            down = down ||
                   (m.to >= 0 ? range[static_cast<std::size_t>(m.to)] : areaRange[static_cast<std::size_t>(-m.to)]);
        });
        if (v >= 0) {
            range[static_cast<std::size_t>(v)] |= down;
            continue;
        }
        for (int z : cellsOf(v)) {
            range[static_cast<std::size_t>(z)] |= down;
            areaRange[static_cast<std::size_t>(-v)] |= range[static_cast<std::size_t>(z)];
        }
    }

    // The targets' shares of the water flowing into them from cells in range.
    std::vector<L> value(n, 0);
    std::vector<L>& imp = out.importance;
    imp.assign(n, 0);
    std::vector<std::vector<int>> targetsOfArea(static_cast<std::size_t>(fr.areas) + 1);
    for (int t : targets)
        if (const int a = fr.still[static_cast<std::size_t>(t)]; a > 0)
            targetsOfArea[static_cast<std::size_t>(a)].push_back(t);
    auto from = [&](const FlowMove& m, int x) {
        if (isTarget[static_cast<std::size_t>(x)] || !range[static_cast<std::size_t>(x)]) return;
        const L water = total[static_cast<std::size_t>(x)] * m.f;
        if (m.to >= 0) {
            if (isTarget[static_cast<std::size_t>(m.to)]) value[static_cast<std::size_t>(m.to)] += water;
        } else {
            for (int t : targetsOfArea[static_cast<std::size_t>(-m.to)]) value[static_cast<std::size_t>(t)] += water;
        }
    };
    for (std::size_t x = 0; x < n; ++x)
        if (fr.still[x] == 0)
            for (std::size_t k = fr.fromStart[x]; k < fr.fromStart[x + 1]; ++k) from(fr.moves[k], static_cast<int>(x));
    for (int a = 1; a <= fr.areas; ++a)
        order.forEachOut(-a, [&](const FlowMove& m) {
            for (int x : cellsOf(-a)) from(m, x);
        });
    L sum = 0;
    for (int t : targets) sum += value[static_cast<std::size_t>(t)];
    for (int t : targets) {
        value[static_cast<std::size_t>(t)] /= sum;
        imp[static_cast<std::size_t>(t)] = 1;
    }

    // Upstream: value(x) = total(x) * sum over moves of f * value(z) / total(z).
    std::vector<L> areaPerWater(static_cast<std::size_t>(fr.areas) + 1, 0);
    auto perWater = [&](const FlowMove& m) -> L {
        if (m.to < 0) return m.f * areaPerWater[static_cast<std::size_t>(-m.to)];
        const std::size_t z = static_cast<std::size_t>(m.to);
        return range[z] && total[z] > 0 ? m.f * value[z] / total[z] : 0;
    };
    for (std::size_t i = nodes.size(); i-- > 0;) {
        const int v = nodes[i];
        L q = 0;
        order.forEachOut(v, [&](const FlowMove& m) { q += perWater(m); });
        if (v >= 0) {
            const std::size_t x = static_cast<std::size_t>(v);
            if (!isTarget[x] && range[x]) imp[x] = value[x] = total[x] * q;
            continue;
        }
        L s = 0;
        for (int zi : cellsOf(v)) {
            const std::size_t z = static_cast<std::size_t>(zi);
            if (!range[z]) continue;
            if (!isTarget[z]) imp[z] = value[z] = total[z] * q;
            if (total[z] > 0) s += value[z] / total[z];
        }
        areaPerWater[static_cast<std::size_t>(-v)] = s;
    }
    return out;
}

// A coast with level steps inland: the importance of a cell upstream of a
// still-water area sums over every cell of the area. Added one by one in
// double those sums stray from the exact ones by up to 7e-13 relative on this
// grid (2.7e-12 on 1000 x 1000); the values stay within rounding of them.
TEST(FlowProperties, CatchmentAndImportanceStayWithinRoundingOfTheExactSums) {
    if (std::numeric_limits<long double>::digits <= std::numeric_limits<double>::digits)
        GTEST_SKIP() << "long double is no wider than double here";
    const int n = 300, sea = 90;
    const Dem d = MakeDem(n, n, 10, 10, [](int r, int c) {
        if (c <= sea) return 0.0;
        const double hills = (c - sea) * 0.05 + 8 * std::sin(r / 37.0) * std::cos(c / 53.0) +
                             static_cast<double>((r * 7919 + c * 104729) % 13) * 0.1;
        return std::max(0.5, std::round(hills * 4) / 4);
    });
    FlowRouting fr;
    ASSERT_TRUE(RouteFlow(d, StillAreaLimit(n, n, 10), fr).ok);
    std::vector<double> t(d.size(), 0.0);
    std::vector<int> targets;
    for (int c = 25; c < n; c += 25)
        for (int r = 25; r < n; r += 25) {
            t[d.idx(r, c)] = 1;
            targets.push_back(static_cast<int>(d.idx(r, c)));
        }
    const FlowOrder order(fr);
    ASSERT_TRUE(order.usable());
    Catchment w;
    ASSERT_TRUE(AccumulateWater(d, order, CatchmentSettings{}, w).ok);
    Importance imp;
    ASSERT_TRUE(ImportanceOfCells(d, order, w, t, imp).ok);
    const ExtendedSums exact = SumsInExtendedPrecision(d, fr, targets);

    struct Worst {
        double rel = 0;
        std::size_t at = 0;
    };
    auto worst = [&](const std::vector<double>& got, const std::vector<long double>& want) {
        Worst k;
        for (int c = 2; c <= n - 1; ++c)
            for (int r = 2; r <= n - 1; ++r) {
                const std::size_t i = d.idx(r, c);
                const long double e = want[i];
                const double rel = static_cast<double>(e == 0 ? std::fabs(got[i]) : std::fabs((got[i] - e) / e));
                if (!(rel <= k.rel)) k = {rel, i};
            }
        return k;
    };
    const Worst wc = worst(w.total, exact.total), wi = worst(imp.value, exact.importance);
    EXPECT_LE(wc.rel, 1e-14) << "catchment at cell " << wc.at;
    EXPECT_LE(wi.rel, 1e-14) << "importance at cell " << wi.at;
}

}  // namespace
}  // namespace tv
