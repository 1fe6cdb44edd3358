// Sky patches, sun position, horizon angles and solar radiation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/category.h"
#include "terrain/horizon.h"
#include "terrain/solar.h"
#include "terrain/topolight_run.h"
#include "terrain_fixtures.h"
#include "tests/support/stopping_feedback.h"

namespace tv {
namespace {

using test::CellNumber;
using test::MakeDem;
using test::MakeRaster;
using test::VarIndex;

constexpr double kDeg = 180 / kModelPi;

// ------------------------------------------------------------------ model

TEST(SkyPatches, RingsFromTheHorizonUpOfEqualSolidAngle) {
    SkyPatches s = SkyPatchSetup();
    ASSERT_EQ(s.size(), 60);
    const int rings[] = {19, 17, 13, 8, 3};
    const double elevations[] = {9.23, 27.67, 45.81, 63.28, 80.90};
    int i = 0;
    for (int k = 0; k < 5; ++k)
        for (int j = 0; j < rings[k]; ++j, ++i) {
            EXPECT_NEAR(s.elevation[static_cast<std::size_t>(i)], elevations[k], 0.005) << i;
            EXPECT_NEAR(s.azimuth[static_cast<std::size_t>(i)], 360.0 / rings[k] * (j + 0.5), 1e-9);
            EXPECT_NEAR(s.weight[static_cast<std::size_t>(i)], 2 * kModelPi / 60, 1e-5);
        }
    double sum = 0;
    for (double w : s.weight) sum += w;
    EXPECT_NEAR(sum, 2 * kModelPi, 1e-12);
    EXPECT_NEAR(s.norm, 3.180403, 5e-7);
    int counts[9] = {};
    for (int sec : s.sector) ++counts[sec];
    const int want[9] = {0, 3, 8, 7, 7, 9, 7, 7, 12};
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(counts[k], want[k]) << "sector " << k;
}

TEST(SkyPatches, SectorsOfAzimuths) {
    const std::pair<double, int> cases[] = {{0, 1},   {10, 1},    {22.4, 1},  {22.5, 2}, {45, 2},
                                            {180, 5}, {292.4, 7}, {292.5, 8}, {350, 8},  {360, 8}};
    for (auto [deg, sector] : cases) {
        EXPECT_EQ(AzimuthSector(deg), sector) << deg;
        if (deg != 22.5 && deg != 292.5) {
            EXPECT_EQ(AzimuthSectorRad(deg / kDeg), sector) << deg;
        }
    }
}

TEST(SunPosition, MidsummerNoonAtThirtyFiveNorth) {
    const SunPlace p = SunPosition(172, 24, 35 / kDeg);
    EXPECT_NEAR(SunDeclination(172) * kDeg, 23.43, 0.005);
    EXPECT_NEAR(p.h * kDeg, 77.98, 0.005);
    EXPECT_NEAR(p.azimuth * kDeg, 183.75, 1e-6);
    EXPECT_EQ(p.sector, 5);
    EXPECT_LT(SunPosition(172, 0, 35 / kDeg).h, 0);
    EXPECT_NEAR(SunDeclination(366), SunDeclination(1), 1e-7);
    // The azimuth advances with the hour: east at 6:00, west at 18:00.
    EXPECT_NEAR(SunPosition(172, 12, 35 / kDeg).azimuth * kDeg, 93.75, 1e-6);
    EXPECT_NEAR(SunPosition(172, 36, 35 / kDeg).azimuth * kDeg, 273.75, 1e-6);
}

TEST(SunRadiation, BerlageAndBouguer) {
    const double h = 60 / kDeg;
    EXPECT_NEAR(BerlageDiffuse(h, 0.7), 0.7957, 5e-5);
    EXPECT_NEAR(BerlageDiffuse(h, 0.4), 1.0107, 5e-5);
    EXPECT_NEAR(DirectBeam(h, 0.7, 0.52), 2.5951, 5e-5);
    const double norm = SkyPatchSetup().norm;
    EXPECT_EQ(DirectBeam(h, 0.7, 1), 0);
    EXPECT_DOUBLE_EQ(SkyDiffuse(h, 0.7, 0.4, 1, norm), BerlageDiffuse(h, 0.4) / norm);
    EXPECT_DOUBLE_EQ(SkyDiffuse(h, 0.7, 0.4, 0, norm), BerlageDiffuse(h, 0.7) / norm);
    EXPECT_EQ(BerlageDiffuse(h, 1), 0);
    EXPECT_DOUBLE_EQ(DirectBeam(h, 1, 0.52), kSolarConstant * 0.48);
}

// ------------------------------------------------------------------ horizon

TEST(Horizon, TheHighestCellSeesOnlyTheEdgeOfTheGrid) {
    // A pyramid: the top sees falling ground in every direction. The cell
    // lookup rounds to the nearest centre from the west and south, so a first
    // step that stays short of the next centre to the east or north samples
    // the cell itself (angle 0); the others see only lower ground and the
    // edge of the grid.
    Dem d = MakeDem(9, 9, 10, 10, [](int r, int c) { return 100.0 - 5 * (std::abs(r - 5) + std::abs(c - 5)); });
    for (double az = 0; az < 360; az += 22.5) {
        const HorizonRay ray = RayAlong(d, az, 0);
        HorizonRule rule;
        rule.distance = 1000;
        rule.start = -1E300;
        const double m = HorizonAngle(d, 5, 5, ray, rule);
        const bool ownCell = az > 0 && az < 90;
        if (ownCell) {
            EXPECT_EQ(m, 0) << az;
        } else {
            EXPECT_LT(m, 0) << az;
        }
        EXPECT_GE(m, std::atan(-100.0 / 1000) * 180 / kPi - 1e-12) << az;
        rule.start = 0;
        EXPECT_EQ(HorizonAngle(d, 5, 5, ray, rule), 0) << az;
    }
}

TEST(Horizon, StepsAndTheFirstSampleBeyondTheDistance) {
    // A wall three cells east of (3, 2): seen when D reaches it, and the
    // first sample beyond D still counts.
    Dem d = MakeDem(8, 5, 10, 10, [](int, int c) { return c == 5 ? 30.0 : c == 3 ? 5.0 : 0.0; });
    const HorizonRay east = RayAlong(d, 90, 0);
    EXPECT_NEAR(east.step, 10, 1e-12);
    struct Case {
        double distance;
        bool countBeyond;
        double want;  // degrees
    };
    const Case cases[] = {
        {25, true, std::atan(30.0 / 30) * 180 / kPi},  // third sample at 30 > 25 counts
        {25, false, std::atan(5.0 / 10) * 180 / kPi},  // ... or ends the search
        {5, true, std::atan(5.0 / 10) * 180 / kPi},    // D below one step: one sample
        {5, false, 0},                                 // nothing counted
    };
    for (const Case& k : cases) {
        HorizonRule rule;
        rule.distance = k.distance;
        rule.countBeyond = k.countBeyond;
        EXPECT_NEAR(HorizonAngle(d, 3, 2, east, rule), k.want, 1e-12) << k.distance << " " << k.countBeyond;
    }
    // The grid turned: with +y pointing east, azimuth 90 runs along +y and
    // azimuth 0 along -x.
    const HorizonRay turned = RayAlong(d, 90, 90);
    EXPECT_NEAR(turned.sx, 0, 1e-9);
    EXPECT_NEAR(turned.sy, 10, 1e-9);
    EXPECT_NEAR(RayAlong(d, 0, 90).sx, -10, 1e-9);
}

TopoLightSettings LightSettings() {
    TopoLightSettings s;
    s.elevation = "dem";
    return s;
}

TEST(TopoLight, AzimuthVariablesAndSkyLine) {
    RasterData in = MakeRaster(6, 5, 10, 10, [](int r, int c) { return r * 3.0 + c; });
    TopoLightSettings s = LightSettings();
    s.horizon = s.eachAzimuth = true;
    s.distance = "100";
    RasterData out;
    ASSERT_TRUE(TopoLightRun(in, s, out).ok);
    ASSERT_EQ(out.valn(), 1 + 33);
    EXPECT_EQ(out.valname(2), "ElevAngle_0");
    EXPECT_EQ(out.valname(3), "ElevAngle_11.25");
    EXPECT_EQ(out.valname(33), "ElevAngle_348.75");
    EXPECT_EQ(out.valname(34), "SkyLine");
    // The highest cell is open all round.
    EXPECT_EQ(out.val(34, 5, 6), " 1");
    for (int r = 1; r <= 5; ++r)
        for (int c = 1; c <= 6; ++c) {
            const double v = CellNumber(out, "SkyLine", r, c);
            EXPECT_GE(v, 0);
            EXPECT_LE(v, 1);
        }
    // Without Check3 only SkyLine is added; an azimuth count of 0 gives 0.
    s.eachAzimuth = false;
    s.azimuths = "0";
    ASSERT_TRUE(TopoLightRun(in, s, out).ok);
    ASSERT_EQ(out.valn(), 2);
    EXPECT_EQ(out.val(2, 5, 6), " 0");
}

// A stop asked at any point of the run (the window closed): the horizon
// searches, the slope and the radiation end at the next column or time slot,
// without a message.
TEST(TopoLight, StopsInTheSearchesAndTheRadiation) {
    RasterData in = MakeRaster(40, 30, 10, 10, [](int r, int c) { return r * 3.0 + c + ((r * c) % 7); });
    TopoLightSettings s = LightSettings();
    s.horizon = s.slope = s.horizontal = s.onSlope = true;
    s.distance = "200";
    s.lastDay = "3";
    testing::StoppingFeedback never(1LL << 60);
    RasterData whole;
    ASSERT_TRUE(TopoLightRun(in, s, whole, never.feedback()).ok);
    const long long total = never.yields();
    ASSERT_GT(total, 100);
    for (long long after : {total / 10, total / 2, 3 * total / 4, 19 * total / 20}) {
        SCOPED_TRACE(after);
        testing::StoppingFeedback stop(after);
        RasterData out;
        const TopoLightResult r = TopoLightRun(in, s, out, stop.feedback());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, "");
        EXPECT_TRUE(stop.told());
        EXPECT_LE(stop.yieldsAfterStop(), 2);
    }
}

TEST(TopoLight, ManyAzimuthsStoredEachGrowLinearly) {
    // Two hundred thousand variables on a tiny grid: a table moved whole for
    // every added variable would take many minutes here.
    RasterData in = MakeRaster(3, 3, 10, 10, [](int r, int c) { return r * 3.0 + c; });
    TopoLightSettings s = LightSettings();
    s.horizon = s.eachAzimuth = true;
    s.azimuths = "200000";
    s.distance = "10";
    RasterData out;
    ASSERT_TRUE(TopoLightRun(in, s, out).ok);
    ASSERT_EQ(out.valn(), 1 + 200000 + 1);
    EXPECT_EQ(out.valname(3), "ElevAngle_.0018");
    EXPECT_EQ(out.valname(200001), "ElevAngle_359.9982");
    EXPECT_EQ(out.valname(200002), "SkyLine");
    EXPECT_NEAR(CellNumber(out, "SkyLine", 3, 3), 1, 1e-9);  // the highest cell, open all round
}

TEST(TopoLight, AzimuthsWhoseAnglesCannotBeHeldAreRefused) {
    RasterData in = MakeRaster(100, 100, 10, 10, [](int, int) { return 1.0; });
    TopoLightSettings s = LightSettings();
    s.horizon = s.eachAzimuth = true;
    s.azimuths = "1000000000";
    RasterData out;
    const TopoLightResult r = TopoLightRun(in, s, out);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(
        r.message,
        "方位数（1000000000）が多すぎて方位ごとの仰角をメモリに置けません．方位数を減らすか「方位ごとに仰角を保存」を外してください");
    EXPECT_EQ(out.valn(), 0);
}

TEST(TopoLight, HorizonSearchesBeyondTheStepLimitAreRefusedBeforeTheyStart) {
    // 10 x 10 cells of 10 m and a distance of 50 m: at most 7 steps a search.
    RasterData in = MakeRaster(10, 10, 10, 10, [](int r, int c) { return r * 3.0 + c; });
    struct Case {
        const char* azimuths;
        bool each;
        double limit;
        std::string message;
    };
    const std::string tooMany =
        "多すぎて計算できません（1000億ステップまで）．方位数か仰角計算の距離範囲を減らしてください";
    const Case cases[] = {
        {"200000000", false, kHorizonStepLimit, "仰角の探索が 142000000000 ステップあり，" + tooMany},
        {"2", true, 710,
         "仰角の探索が 1420 ステップあり，多すぎて計算できません（710 ステップまで）．方位数か仰角計算の距離範囲を減らしてください"},
        {"1", false, 710, ""},  // 1 x (100 x 7 + 10): the limit itself
        {"1", false, 709,
         "仰角の探索が 710 ステップあり，多すぎて計算できません（709 ステップまで）．方位数か仰角計算の距離範囲を減らしてください"},
        {"2", false, 710,
         "仰角の探索が 1420 ステップあり，多すぎて計算できません（710 ステップまで）．方位数か仰角計算の距離範囲を減らしてください"},
        {"0", false, 0, ""},
    };
    for (const Case& k : cases) {
        TopoLightSettings s = LightSettings();
        s.horizon = true;
        s.eachAzimuth = k.each;
        s.azimuths = k.azimuths;
        s.distance = "50";
        s.stepLimit = k.limit;
        RasterData out;
        const TopoLightResult r = TopoLightRun(in, s, out);
        EXPECT_EQ(r.message, k.message) << k.azimuths;
        EXPECT_EQ(r.ok, k.message.empty()) << k.azimuths;
        if (!r.ok) {
            EXPECT_EQ(out.valn(), 0);
        }
    }
}

// The horizon searches' texts follow the work, not the azimuth count: an
// azimuth over a few cells takes microseconds, and a text for each of its
// columns (with the yield to the window that goes with it) cost more than the
// searches themselves. A grid whose azimuth is long enough to watch still
// shows every azimuth.
TEST(TopoLight, HorizonTextsFollowTheWork) {
    struct Case {
        int n;
        const char* azimuths;
        int mostTexts;
        std::vector<std::string> shown;  // texts that must appear
    };
    const Case cases[] = {
        {3, "100000", 100, {"仰角 方位 0° 33%"}},
        {150, "2", 1000, {"仰角 方位 0° 0%", "仰角 方位 180° 0%"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.n) + " x " + std::to_string(k.n));
        RasterData in = MakeRaster(k.n, k.n, 10, 10, [](int r, int c) { return r * 3.0 + c; });
        TopoLightSettings s = LightSettings();
        s.horizon = true;
        s.azimuths = k.azimuths;
        std::vector<std::string> texts;
        Feedback record([&](const std::string& t) { texts.push_back(t); });
        RasterData out;
        const TopoLightResult r = TopoLightRun(in, s, out, record);
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_LE(static_cast<int>(texts.size()), k.mostTexts);
        for (const std::string& want : k.shown)
            EXPECT_NE(std::find(texts.begin(), texts.end(), want), texts.end()) << want;
    }
}

TEST(TopoLight, AspectAndSlope) {
    struct Case {
        const char* name;
        test::CellFn h;
        std::string t9;
        std::string azimuth, inclination;  // of cell (3, 3)
    };
    const Case cases[] = {
        {"flat", [](int, int) { return 4.0; }, "0", " 90", " 0"},
        {"flat, turned grid", [](int, int) { return 4.0; }, "30", " 120", " 0"},
        {"falling east at 45 degrees", [](int, int c) { return -10.0 * c; }, "0", " 90", " 45"},
        {"falling north", [](int r, int) { return -10.0 * r; }, "0", " 0", " 45"},
        {"falling south", [](int r, int) { return 10.0 * r; }, "0", " 180", " 45"},
        {"falling west", [](int, int c) { return 10.0 * c; }, "0", " 270", " 45"},
    };
    for (const Case& k : cases) {
        RasterData in = MakeRaster(5, 5, 10, 10, k.h);
        TopoLightSettings s = LightSettings();
        s.aspect = s.slope = true;
        s.t9 = k.t9;
        RasterData out;
        ASSERT_TRUE(TopoLightRun(in, s, out).ok);
        EXPECT_EQ(out.valname(2), "Azimuth");
        EXPECT_EQ(out.valname(3), "Inclination");
        EXPECT_EQ(out.val(2, 3, 3), k.azimuth) << k.name;
        EXPECT_EQ(out.val(3, 3, 3), k.inclination) << k.name;
        EXPECT_EQ(out.val(2, 1, 3), "null");
        EXPECT_EQ(out.val(3, 3, 5), "null");
    }
}

TEST(TopoLight, RefusesBeforeWriting) {
    RasterData in = MakeRaster(4, 4, 10, 10, [](int, int) { return 1.0; });
    struct Case {
        std::function<void(TopoLightSettings&)> set;
        std::string message;
    };
    const Case cases[] = {
        {[](TopoLightSettings& s) { s.elevation = "Dem"; }, "標高変数(DEM)が違います"},
        {[](TopoLightSettings& s) {
             s.fixed = s.horizontal = true, s.beamElevation = "91", s.beamAzimuth = "0", s.beamIntensity = "1";
         },
         "仰角は0~90度です"},
        {[](TopoLightSettings& s) {
             s.fixed = s.onSlope = true, s.beamElevation = "30", s.beamAzimuth = "361", s.beamIntensity = "1";
         },
         "方位角は0~360度です"},
        {[](TopoLightSettings& s) { s.horizon = true, s.azimuths = "-2"; }, "方位数は0以上で指定してください"},
        {[](TopoLightSettings& s) { s.horizon = true, s.azimuths = "many"; }, "方位数は半角の数値で指定してください"},
        {[](TopoLightSettings& s) { s.horizontal = true, s.clear = "0"; },
         "大気透過率は0より大きく100以下の％で指定してください"},
        {[](TopoLightSettings& s) { s.horizontal = true, s.cloudy = "120"; },
         "曇雨天大気透過率は0より大きく100以下の％で指定してください"},
        {[](TopoLightSettings& s) { s.slope = true, s.distance = "x"; }, ""},  // the distance is not used
        // Nothing that adds a variable: the run would only write the file back.
        {[](TopoLightSettings& s) { s.eachAzimuth = s.fixed = true; },
         "計算する項目を選んでください（解放角，斜面方位，傾斜，水平面日射，斜面日射，投影面日射量のどれかにチェックを入れます）"},
    };
    for (const Case& k : cases) {
        TopoLightSettings s = LightSettings();
        k.set(s);
        RasterData out;
        EXPECT_EQ(TopoLightRun(in, s, out).message, k.message);
    }
    RasterData flat = in;
    flat.xto = flat.xfrom;
    TopoLightSettings s = LightSettings();
    s.slope = true;
    RasterData out;
    EXPECT_FALSE(TopoLightRun(flat, s, out).ok);
}

// ------------------------------------------------------------------ radiation

double SunlitSum(int firstDay, int lastDay, int firstHour, int lastHour, double phi, double p, double pc, double d) {
    double sum = 0;
    for (int day = firstDay; day <= lastDay; ++day)
        for (int m = 2 * firstHour; m <= 2 * lastHour - 1; ++m) {
            const SunPlace s = SunPosition(day, m, phi);
            if (s.h <= 0) continue;
            sum += (std::sin(s.h) * DirectBeam(s.h, p, d) + d * BerlageDiffuse(s.h, pc) +
                    (1 - d) * BerlageDiffuse(s.h, p)) *
                   0.3;
        }
    return sum;
}

TEST(Radiation, AFlatOpenRasterReceivesTheModelsTotal) {
    RasterData in = MakeRaster(5, 4, 10, 10, [](int, int) { return 0.0; });
    TopoLightSettings s = LightSettings();
    s.horizontal = s.onSlope = s.perMapArea = true;
    s.firstDay = "170";
    s.lastDay = "173";
    RasterData out;
    ASSERT_TRUE(TopoLightRun(in, s, out).ok);
    ASSERT_EQ(out.valn(), 4);
    EXPECT_EQ(out.valname(2), "Radi_Horiz_日170～173_時0～24");
    EXPECT_EQ(out.valname(3), "Radi_Slp_日170～173_時0～24");
    EXPECT_EQ(out.valname(4), "Radi_Mesh_日170～173_時0～24");
    const double want = SunlitSum(170, 173, 0, 24, 35 / kDeg, 0.7, 0.4, 0.52);
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 5; ++c) {
            EXPECT_NEAR(CellNumber(out, out.valname(2), r, c), want, 1e-12 * want);
            const bool inside = r > 1 && r < 4 && c > 1 && c < 5;
            for (int v = 3; v <= 4; ++v) {
                if (inside) {
                    EXPECT_NEAR(CellNumber(out, out.valname(v), r, c), want, 1e-12 * want);
                } else {
                    EXPECT_EQ(out.val(v, r, c), "null");
                }
            }
        }
}

TEST(Radiation, EmptyRangesGiveZeroAndHoursTakeHalfHourSlots) {
    RasterData in = MakeRaster(4, 4, 10, 10, [](int, int) { return 0.0; });
    struct Case {
        std::string d1, d2, h1, h2;
        int slots;
    };
    const Case cases[] = {
        {"5", "4", "0", "24", 0}, {"5", "5", "12", "12", 0}, {"5", "5", "0", "24", 48}, {"5", "6", "10", "12", 8}};
    for (const Case& k : cases) {
        TopoLightSettings s = LightSettings();
        s.horizontal = s.onSlope = true;
        s.firstDay = k.d1;
        s.lastDay = k.d2;
        s.firstHour = k.h1;
        s.lastHour = k.h2;
        int slots = 0;
        Feedback count([&](const std::string& t) { slots += t.find("分") != std::string::npos; });
        RasterData out;
        ASSERT_TRUE(TopoLightRun(in, s, out, count).ok);
        EXPECT_EQ(slots, k.slots) << k.d1 << "-" << k.d2 << " " << k.h1 << "-" << k.h2;
        if (k.slots == 0) {
            EXPECT_EQ(out.val(2, 2, 2), " 0");
            EXPECT_EQ(out.val(3, 2, 2), " 0");
            EXPECT_EQ(out.val(3, 1, 1), "null");
        }
    }
}

TEST(Radiation, PatchAtTheHorizonCountsTheSunThereDoesNot) {
    Dem d = MakeDem(3, 3, 10, 10, [](int, int) { return 0.0; });
    std::vector<char> missing(d.size(), 0);
    RadiationRequest q;
    q.horizontal = true;
    q.sun.firstDay = q.sun.lastDay = 172;
    q.sun.firstHour = 12;
    q.sun.lastHour = 13;  // slots 24 and 25 (12:15 and 12:45)
    q.sun.phi = 35 / kDeg;
    const SkyPatches sky = SkyPatchSetup();
    const SunPlace s24 = SunPosition(172, 24, q.sun.phi), s25 = SunPosition(172, 25, q.sun.phi);
    ASSERT_EQ(s24.sector, 5);
    ASSERT_EQ(s25.sector, 5);
    // Every sector's horizon at the lowest ring; sector 5 at the sun of slot
    // 25, which is lower than that of slot 24.
    ASSERT_LT(s25.h, s24.h);
    std::vector<double> horizon(d.size() * 8, sky.elevation[0]);
    for (std::size_t i = 0; i < d.size(); ++i) horizon[i * 8 + 4] = s25.h * 180 / kModelPi;
    RadiationGrids g;
    RadiationUnder(d, missing, horizon, q, g);
    double skyPart = 0;  // patches at or above their sector's horizon
    for (int k = 0; k < sky.size(); ++k)
        if (sky.elevation[static_cast<std::size_t>(k)] >=
            horizon[static_cast<std::size_t>(sky.sector[static_cast<std::size_t>(k)] - 1)])
            skyPart +=
                std::sin(sky.elevation[static_cast<std::size_t>(k)] / kDeg) * sky.weight[static_cast<std::size_t>(k)];
    double want = 0;
    for (int slot : {24, 25}) {
        const SunPlace& s = slot == 24 ? s24 : s25;
        const double beam = slot == 25 ? 0.0 : DirectBeam(s.h, q.sun.p, q.sun.d);
        want += (std::sin(s.h) * beam + skyPart * SkyDiffuse(s.h, q.sun.p, q.sun.pc, q.sun.d, sky.norm)) * 0.3;
    }
    EXPECT_NEAR(g.horizontal[4], want, 1e-12 * want);
    // The lowest ring lies exactly at its horizon and counts: more sky than
    // with the horizon just above it.
    std::vector<double> higher(horizon);
    for (std::size_t i = 0; i < higher.size(); ++i)
        if (i % 8 != 4) higher[i] = std::nextafter(sky.elevation[0], 90.0);
    RadiationGrids g2;
    RadiationUnder(d, missing, higher, q, g2);
    EXPECT_LT(g2.horizontal[4], g.horizontal[4]);
}

TEST(Radiation, FixedIncidence) {
    // A plane rising toward the east: every interior cell has the same normal.
    RasterData in = MakeRaster(5, 5, 10, 10, [](int, int c) { return 2.0 * c; });
    const double nz = 1 / std::sqrt(1 + 0.2 * 0.2);
    struct Case {
        std::string e, a;
        double horizontal, slope;
    };
    const Case cases[] = {{"90", "0", 50, 50 * nz}, {"0", "90", 0, 0}};
    for (const Case& k : cases) {
        TopoLightSettings s = LightSettings();
        s.fixed = true;
        s.horizontal = s.onSlope = s.perMapArea = true;
        s.beamElevation = k.e;
        s.beamAzimuth = k.a;
        s.beamIntensity = "50";
        s.distance = "100";
        RasterData out;
        ASSERT_TRUE(TopoLightRun(in, s, out).ok);
        EXPECT_NEAR(CellNumber(out, out.valname(2), 3, 3), k.horizontal, 1e-6) << k.e;
        EXPECT_NEAR(CellNumber(out, out.valname(3), 3, 3), k.slope, 1e-6) << k.e;
        EXPECT_NEAR(CellNumber(out, out.valname(4), 3, 3), k.slope / nz, 1e-6) << k.e;
        // Border cells have no normal: 0 on the horizontal, null on the slope.
        EXPECT_EQ(out.val(2, 1, 1), " 0");
        EXPECT_EQ(out.val(3, 1, 1), "null");
    }
}

TEST(Radiation, SkyPatchesTurnWithTheGrid) {
    // A slope facing compass east on a grid turned by 90 degrees (+y to the
    // east) receives what a slope facing +x receives on an upright grid.
    RasterData upright = MakeRaster(5, 5, 10, 10, [](int, int c) { return -3.0 * c; });
    RasterData turned = MakeRaster(5, 5, 10, 10, [](int r, int) { return -3.0 * r; });
    auto run = [](const RasterData& in, const std::string& t9) {
        TopoLightSettings s = LightSettings();
        s.onSlope = true;
        s.t9 = t9;
        s.firstDay = s.lastDay = "100";
        s.distance = "10";
        RasterData out;
        EXPECT_TRUE(TopoLightRun(in, s, out).ok);
        return CellNumber(out, out.valname(2), 3, 3);
    };
    const double a = run(upright, "0");
    EXPECT_NEAR(a, run(turned, "90"), 1e-9 * a);
}

}  // namespace
}  // namespace tv
