#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/coord_systems.h"
#include "core/projection_reach.h"

namespace tv {
namespace {

// The exact projection against figures of an independent exact transverse
// Mercator (Poder and Engsager's), to 0.1 mm: UTM and plane systems, both
// ellipsoids, both hemispheres, a longitude given a turn away, and points
// 60 degrees from the meridian.
TEST(ExactTransverseMercator, AgreesWithAnIndependentExactProjection) {
    struct Case {
        double lat, lon, lat0, lon0;
        int utm;
        Ellipsoid e;
        double x, y;
    };
    const double ix = 139 + 50 / 60.0;
    const Case cases[] = {
        {35, 141, 0, 141, 1, Ellipsoid::GRS80, 0, 3873043.0644},
        {35, 147, 0, 141, 1, Ellipsoid::GRS80, 547854.3100, 3889532.0618},
        {35, 156, 0, 141, 1, Ellipsoid::GRS80, 1374078.2942, 3977624.3809},
        {35, 171, 0, 141, 1, Ellipsoid::GRS80, 2777402.3575, 4314070.5725},
        {35, 201, 0, 141, 1, Ellipsoid::GRS80, 5654331.6749, 6046131.7325},
        {0, 151, 0, 141, 1, Ellipsoid::GRS80, 1118481.3242, 0},
        {0, 161, 0, 141, 1, Ellipsoid::GRS80, 2272454.3792, 0},
        {0, 201, 0, 141, 1, Ellipsoid::GRS80, 8419730.2338, 0},
        {35, 151, 36, ix, 0, Ellipsoid::Bessel, 1021366.6600, -53408.3402},
        {-40, 160, 0, 147, 1, Ellipsoid::Bessel, 1111155.2793, -4509109.6489},
        {44, 130, 44, 142.25, 0, Ellipsoid::GRS80, -982651.0802, 73545.2863},
        {80, 200, 0, 177, 1, Ellipsoid::GRS80, 434660.9017, 8968744.8677},
    };
    for (const Case& c : cases) {
        double x = 0, y = 0;
        ExactTransverseMercator(c.lat0, c.lon0, c.utm, c.e).project(c.lat, c.lon, x, y);
        EXPECT_NEAR(x, c.x, 1e-4) << c.lat << " " << c.lon << " about " << c.lon0;
        EXPECT_NEAR(y, c.y, 1e-4) << c.lat << " " << c.lon << " about " << c.lon0;
    }
}

// How far the projection drifts from the exact one with the distance from
// the meridian, on the equator and at 35 degrees, and where the reach ends.
TEST(ProjectionReach, DriftFromTheMeridian) {
    struct Case {
        double lat, away, miss;
        bool holds;
    };
    const Case cases[] = {
        {35, 0, 0, true},       {35, 6, 0.006, true},     {35, 10, 0.21, true},    {35, 12, 0.759, true},
        {35, 13, 1.331, false}, {35, 15, 3.64, false},    {35, 20, 27.6, false},   {35, 30, 491, false},
        {35, 60, 76885, false}, {0, 6, 0.0115, true},     {0, 10, 0.40, true},     {0, 11, 0.787, true},
        {0, 12, 1.448, false},  {0, 15, 6.94, false},     {0, 20, 52.8, false},    {0, 30, 949, false},
        {0, 60, 173886, false}, {-35, -13, 1.331, false}, {-35, -12, 0.759, true}, {0, -12, 1.448, false},
    };
    const ProjectionReach reach(0, 141, 1, Ellipsoid::GRS80);
    for (const Case& c : cases) {
        EXPECT_NEAR(reach.miss(c.lat, 141 + c.away), c.miss, std::max(0.001, c.miss * 0.01)) << c.lat << " " << c.away;
        EXPECT_EQ(reach.holds(c.lat, 141 + c.away), c.holds) << c.lat << " " << c.away;
        EXPECT_EQ(WithinProjectionReach(c.lat, 141 + c.away, UtmZoneRule(0, 141, 0), Ellipsoid::GRS80), c.holds);
    }
}

// Within 8 degrees of the meridian no comparison is made: the projection
// stays within 0.1 m of the exact one there at every latitude, with either
// ellipsoid, scale and origin latitude.
TEST(ProjectionReach, NearTheMeridianEveryLatitudeIsWithinReach) {
    for (Ellipsoid e : {Ellipsoid::GRS80, Ellipsoid::Bessel})
        for (auto [lat0, utm] : {std::pair{0.0, 1}, std::pair{36.0, 0}, std::pair{26.0, 0}}) {
            const ProjectionReach reach(lat0, 10, utm, e);
            double worst = 0;
            for (double lat = -90; lat <= 90; lat += 0.5)
                for (double away = -8; away <= 8; away += 0.25) worst = std::max(worst, reach.miss(lat, 10 + away));
            EXPECT_LT(worst, 0.1) << lat0;
        }
}

// Far from the meridian the answer is no, also where the exact series blows
// up (90 degrees on the equator), beyond the pole, and for a position a whole
// turn away from one beyond reach. A pole itself, and a point a centimetre
// from it, are within reach whatever their longitude.
TEST(ProjectionReach, FarPositionsAreBeyondReach) {
    const ProjectionReach reach(0, 177, 1, Ellipsoid::GRS80);
    struct Case {
        double lat, lon;
        bool holds;
    };
    const Case cases[] = {
        {0, 177 - 90, false},     {0, 177 - 89.9999999, false},
        {89, 177 - 100, false},   {85, 0, false},
        {-85, 357, false},        {51.5, 0, false},
        {40.4, 360 - 3.7, false}, {51.5, -360, false},
        {0, 177 + 180, false},    {-17.8, 178.44 - 720, true},
        {-17.8, -179.97, true},   {-17.8, 178.44, true},
        {89.99, 177 - 60, true},  {89.9999999, 177 - 100, true},
        {-90, 0, true},           {90, 177 + 180, true},
    };
    for (const Case& c : cases) EXPECT_EQ(reach.holds(c.lat, c.lon), c.holds) << c.lat << " " << c.lon;
    EXPECT_GT(reach.miss(0, 177 - 90), 1e6);
}

// The quick refusal far from the meridian's great circle refuses no position
// that the comparison would let through.
TEST(ProjectionReach, TheQuickRefusalTakesNothingWithinReach) {
    for (Ellipsoid e : {Ellipsoid::GRS80, Ellipsoid::Bessel}) {
        const ProjectionReach reach(0, 0, 1, e);
        const double limit = std::sin(kProjectionReachOffCircleDegrees / 180 * M_PI);
        for (double lat = -89.75; lat < 90; lat += 0.5)
            for (double lon = -179.5; lon < 180; lon += 1)
                if (std::cos(lat / 180 * M_PI) * std::fabs(std::sin(lon / 180 * M_PI)) >= limit) {
                    EXPECT_FALSE(reach.miss(lat, lon) <= 1) << lat << " " << lon;
                }
    }
}

// The settings a run meets: a meridian kept from the last run, records that
// span more than half a turn (in any order), and a typed meridian.
TEST(ProjectionReach, SettingsOfARun) {
    // The Fiji towns choose meridian 177; London and Madrid at 0 and 360 are
    // then beyond reach.
    const double fiji = AutoZoneMeridian(MeanLongitude({178.44, 179.36, -179.97, -178.8}));
    ASSERT_EQ(fiji, 177);
    EXPECT_FALSE(WithinProjectionReach(51.5, 0, UtmZoneRule(0, fiji, 0), Ellipsoid::GRS80));
    EXPECT_FALSE(WithinProjectionReach(40.4, 360, UtmZoneRule(0, fiji, 0), Ellipsoid::GRS80));
    // -170, 0 and 170 choose one meridian in every order (zone 60, that of
    // the antimeridian); 170 lies 7 degrees from it, -170 13 and 0 177.
    std::vector<double> lons = {-170, 0, 170};
    std::sort(lons.begin(), lons.end());
    do {
        const ProjectionOrigin o = UtmZoneRule(0, 0, MeanLongitude(lons));
        EXPECT_EQ(o.ckeido0, 177) << ::testing::PrintToString(lons);
        for (double l : lons) EXPECT_EQ(WithinProjectionReach(10, l, o, Ellipsoid::GRS80), l == 170) << l;
    } while (std::next_permutation(lons.begin(), lons.end()));
    // A typed meridian: 20 degrees away is beyond reach, 5 within.
    EXPECT_FALSE(WithinProjectionReach(35, 161, UtmZoneRule(0, 141, 0), Ellipsoid::GRS80));
    EXPECT_TRUE(WithinProjectionReach(35, 146, UtmZoneRule(0, 141, 0), Ellipsoid::GRS80));
    // A plane system: its origin and scale 0.9999.
    const ProjectionOrigin ix = UtmZoneRule(36, 139 + 50 / 60.0, 0);
    EXPECT_TRUE(WithinProjectionReach(35.7, 139.7, ix, Ellipsoid::Bessel));
    EXPECT_FALSE(WithinProjectionReach(0, 139 + 50 / 60.0 + 13, ix, Ellipsoid::Bessel));
}

TEST(ProjectionReach, Message) {
    EXPECT_EQ(ProjectionReachMessage("3番目のデータ（London）", 360, 177),
              "3番目のデータ（London）の経度 360 度は中央経線 177 度から遠く，1 m "
              "の精度で投影できません．この位置を含むゾーンか座標系を選ぶか，「ＵＴＭ　ゾーン自動設定」を選び直して「←"
              "」を押し，データに中央経線を選ばせてください　ファイルは書き出していません");
    EXPECT_EQ(ProjectionReachMessage("「経度」", -0.5, 139.5, false).find("ファイル"), std::string::npos);
    // Where the collected range chooses the meridian, choosing the zone again
    // without narrowing the range would give the same meridian.
    const std::string byRange =
        ProjectionReachMessage("ブロック", 139.7625, 93, true, AutoMeridianFrom::LongitudeRange);
    EXPECT_NE(byRange.find("「収集する範囲」の経度をデータの経度に狭めてから"), std::string::npos);
    EXPECT_EQ(byRange.find("データに中央経線を選ばせて"), std::string::npos);
}

// The meridian as a person reads it, four decimals at most, in every
// refusal: the plane systems' minutes of arc, a zone's whole degrees, a
// typed meridian of more decimals, and one that rounds to 0.
TEST(ProjectionReach, MessagesTellTheMeridianToFourDecimals) {
    struct Case {
        double meridian;
        const char* text;
    } cases[] = {
        {139 + 50 / 60.0, "139.8333"},
        {132 + 10 / 60.0, "132.1667"},
        {129.5, "129.5"},
        {140 + 15 / 60.0, "140.25"},
        {141, "141"},
        {-75.123456, "-75.1235"},
        {-0.00001, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string said = std::string("は中央経線 ") + c.text + " 度から遠く，";
        EXPECT_NE(ProjectionReachMessage("「経度」", 100, c.meridian).find(said), std::string::npos);
        EXPECT_NE(ProjectionReachMessage("GPS の位置", 100, c.meridian, false, AutoMeridianFrom::GpsFix).find(said),
                  std::string::npos);
        EXPECT_NE(ProjectionSpanMessage({"西", 100}, {"東", 170}, c.meridian)
                      .find(std::string("選ばれる中央経線 ") + c.text + " 度では"),
                  std::string::npos);
    }
}

// The GPS frame has no "←": the automatic zone is chosen again through its
// origin chooser, and the next fix chooses the meridian.
TEST(ProjectionReach, GpsAdviceNamesTheOriginChooser) {
    EXPECT_EQ(
        ProjectionReachMessage("GPS の位置（緯度 51.48 度）", 0, 139 + 50 / 60.0, false, AutoMeridianFrom::GpsFix),
        "GPS の位置（緯度 51.48 度）の経度 0 度は中央経線 139.8333 度から遠く，1 m "
        "の精度で投影できません．この位置を含むゾーンか座標系を選ぶか，「座標系原点設定」で「ＵＴＭ　ゾーン自動設定"
        "」を選んで「設定」を押し，次に受信する位置に中央経線を選ばせてください");
}

// The ends of a set seen from the meridian used: a set across the date line,
// equal longitudes (the first stays), a longitude a turn away (kept as
// given).
TEST(LongitudeEnds, WestmostAndEastmostAsSeenFromTheMeridian) {
    struct Case {
        const char* what;
        std::vector<double> lons;
        double meridian;
        long long west, east;
    } cases[] = {
        {"Japan", {139.69, 123.0, 127.68, 154.0, 141.35}, 135, 1, 3},
        {"across the date line", {-170, 0, 170}, 177, 1, 0},
        {"the Fiji towns", {178.44, 179.36, -179.97, -178.8}, 177, 0, 3},
        {"equal longitudes", {139.5, 139.5, 0}, 93, 2, 0},
        {"a turn away", {500, 130}, 135, 1, 0},
        {"one position", {12}, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LongitudeEnds ends(c.meridian);
        for (std::size_t k = 0; k < c.lons.size(); ++k) ends.take(c.lons[k], static_cast<long long>(k));
        EXPECT_EQ(ends.west().member, c.west);
        EXPECT_EQ(ends.east().member, c.east);
        EXPECT_EQ(ends.west().lon, c.lons[static_cast<std::size_t>(c.west)]);
        EXPECT_EQ(ends.east().lon, c.lons[static_cast<std::size_t>(c.east)]);
    }
}

// Choosing the automatic zone again gives the origin used when the zone was
// chosen from the data, or a kept or typed UTM meridian is the one the data
// choose (a turn apart too); not about another meridian or a plane system.
TEST(ProjectionReach, WhetherTheAutomaticZoneGivesTheSameOrigin) {
    struct Case {
        const char* what;
        ProjectionOrigin origin;
        double reference;
        bool same;
    } cases[] = {
        {"chosen from the data", UtmZoneRule(0, 0, 137.1), 137.1, true},
        {"kept from a run on the same data", UtmZoneRule(0, 135, 0), 137.1, true},
        {"typed a turn apart", UtmZoneRule(0, -225, 0), 137.1, true},
        {"the Fiji meridian kept for London", UtmZoneRule(0, 177, 0), 0.1, false},
        {"typed zone 54 for data of zone 56", UtmZoneRule(0, 141, 0), 153.5, false},
        {"system IX", UtmZoneRule(36, 139 + 50 / 60.0, 0), 139.7, false},
    };
    for (const Case& c : cases) EXPECT_EQ(AutoZoneGivesSameOrigin(c.origin, c.reference), c.same) << c.what;
}

TEST(ProjectionReach, SpanMessage) {
    EXPECT_EQ(
        ProjectionSpanMessage({"2番目の図形（Yonaguni）", 123}, {"4番目の図形（Minamitorishima）", 154}, 135),
        "データは西端の2番目の図形（Yonaguni）の経度 123 度から東端の4番目の図形（Minamitorishima）の経度 154 "
        "度まで広がり，データから選ばれる中央経線 135 度ではその全体を 1 m "
        "の精度で投影できません．ファイルを地域ごとに分けるか，地域ごとにその地域を含むゾーンか座標系を選んでくださ"
        "い　ファイルは書き出していません");
    const std::string image = ProjectionSpanMessage({"左下", 120}, {"右上", 150}, 135, "画像", false);
    EXPECT_NE(image.find("．画像を地域ごとに分けるか，"), std::string::npos);
    EXPECT_EQ(image.find("ファイル"), std::string::npos);
    EXPECT_EQ(image.find("←"), std::string::npos);
}

}  // namespace
}  // namespace tv
