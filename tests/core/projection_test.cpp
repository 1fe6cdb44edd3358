#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/projection.h"

namespace tv {
namespace {

TEST(Xycoord, OriginMapsToZero) {
    struct Case {
        double lat0, lon0;
        int utm;
    };
    const Case cases[] = {{36, 139 + 50 / 60.0, 0}, {20, 136, 0}, {0, 141, 1}, {44, 142.25, 1}};
    for (const Case& c : cases)
        for (Ellipsoid e : {Ellipsoid::Bessel, Ellipsoid::GRS80}) {
            double x = 1, y = 1;
            xycoord(x, y, c.lat0, c.lon0, c.lat0, c.lon0, c.utm, e);
            EXPECT_EQ(x, 0) << c.lat0 << " " << c.lon0;
            EXPECT_EQ(y, 0) << c.lat0 << " " << c.lon0;
        }
}

TEST(Xycoord, SystemNineExampleAndSigns) {
    double x = 0, y = 0;
    xycoord(x, y, 36, 140, 36, 139 + 50 / 60.0, 0, Ellipsoid::GRS80);
    EXPECT_NEAR(x, 15026, 1);
    EXPECT_NEAR(y, 12.8, 0.05);
    xycoord(x, y, 36, 140, 36, 139 + 50 / 60.0, 0, Ellipsoid::Bessel);
    EXPECT_NEAR(x, 15024, 1);
    EXPECT_NEAR(y, 12.8, 0.05);
    // West and south of the origin are negative; the southern hemisphere
    // gives a negative northing in a UTM zone.
    xycoord(x, y, 35, 139, 36, 139 + 50 / 60.0, 0, Ellipsoid::GRS80);
    EXPECT_LT(x, 0);
    EXPECT_LT(y, 0);
    xycoord(x, y, -10, 142, 0, 141, 1, Ellipsoid::GRS80);
    EXPECT_GT(x, 0);
    EXPECT_LT(y, 0);
}

TEST(Xycoord, ScaleFactorByUtmFlag) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 5, y2 = 5;
    xycoord(x0, y0, 35, 141.5, 0, 141, 0, Ellipsoid::GRS80);
    xycoord(x1, y1, 35, 141.5, 0, 141, 1, Ellipsoid::GRS80);
    xycoord(x2, y2, 35, 141.5, 0, 141, 2, Ellipsoid::GRS80);
    EXPECT_NEAR(x1 / x0, 0.9996 / 0.9999, 1e-15);
    EXPECT_NEAR(y1 / y0, 0.9996 / 0.9999, 1e-15);
    EXPECT_EQ(x2, 0);
    EXPECT_EQ(y2, 0);
}

TEST(Xycoord, PreparedProjectionGivesTheSameDoubles) {
    const TransverseMercator tm(36, 139 + 50 / 60.0, 0, Ellipsoid::Bessel);
    for (double lat = 30; lat <= 42; lat += 0.37)
        for (double lon = 137; lon <= 143; lon += 0.41) {
            double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            tm.project(lat, lon, x1, y1);
            xycoord(x2, y2, lat, lon, 36, 139 + 50 / 60.0, 0, Ellipsoid::Bessel);
            ASSERT_EQ(x1, x2);
            ASSERT_EQ(y1, y2);
        }
}

// Longitudes a whole turn apart name one meridian and give one point, about
// any origin; a longitude more than half a turn east of the meridian lies
// west of it.
TEST(Xycoord, LongitudesATurnApartGiveOnePoint) {
    struct Case {
        double lat0, lon0;
        int utm;
        double lat, lon;
    };
    const Case cases[] = {
        {36, 139 + 50 / 60.0, 0, 35.5, 0}, {0, 141, 1, -20, 139.75}, {0, -177, 1, 10, 178}, {0, 177, 1, 10, -178},
        {44, 142.25, 0, 45, 142},          {-30, -60, 0, -35, -61.5}};
    for (const Case& c : cases)
        for (Ellipsoid e : {Ellipsoid::Bessel, Ellipsoid::GRS80}) {
            double x = 0, y = 0;
            xycoord(x, y, c.lat, c.lon, c.lat0, c.lon0, c.utm, e);
            ASSERT_TRUE(std::isfinite(x) && std::isfinite(y));
            for (double turn : {-360.0, 360.0}) {
                double xt = 0, yt = 0;
                xycoord(xt, yt, c.lat, c.lon + turn, c.lat0, c.lon0, c.utm, e);
                EXPECT_NEAR(xt, x, 1e-6) << c.lon << " + " << turn;
                EXPECT_NEAR(yt, y, 1e-6) << c.lon << " + " << turn;
            }
        }
    // 0, 360 and -360 about system IX: the same doubles, a point west of the
    // meridian, not 28 000 km away.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    xycoord(x0, y0, 35, 0, 36, 139 + 50 / 60.0, 0, Ellipsoid::GRS80);
    xycoord(x1, y1, 35, 360, 36, 139 + 50 / 60.0, 0, Ellipsoid::GRS80);
    xycoord(x2, y2, 35, -360, 36, 139 + 50 / 60.0, 0, Ellipsoid::GRS80);
    EXPECT_EQ(x1, x0);
    EXPECT_EQ(y1, y0);
    EXPECT_EQ(x2, x0);
    EXPECT_EQ(y2, y0);
    EXPECT_LT(x0, 0);
    // East of the meridian by more than half a turn is west of it.
    double xe = 0, ye = 0, xw = 0, yw = 0;
    xycoord(xe, ye, 10, 186, 0, 3, 1, Ellipsoid::GRS80);
    xycoord(xw, yw, 10, -174, 0, 3, 1, Ellipsoid::GRS80);
    EXPECT_EQ(xe, xw);
    EXPECT_EQ(ye, yw);
    EXPECT_LT(xe, 0);
}

// Positions within half a turn of the meridian are projected with their
// longitude as it stands: the table holds the doubles of that projection (in
// hexadecimal, "%a") for origins of both hemispheres and both ellipsoids,
// down to differences of exactly ±180.
TEST(Xycoord, PositionsWithinHalfATurnProjectToTheSameBits) {
    std::ifstream in(std::string(TOVELARI_TEST_DATA) + "/data/projection_bits.csv");
    ASSERT_TRUE(in.good());
    std::string line;
    std::getline(in, line);
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        char ell[16] = {};
        int u = 0;
        double lat0, lon0, lat, lon, rx, ry;
        ASSERT_EQ(std::sscanf(line.c_str(), "%15[^,],%d,%la,%la,%la,%la,%la,%la", ell, &u, &lat0, &lon0, &lat, &lon,
                              &rx, &ry),
                  8)
            << line;
        const Ellipsoid e = std::string(ell) == "bessel" ? Ellipsoid::Bessel : Ellipsoid::GRS80;
        double x = 0, y = 0;
        xycoord(x, y, lat, lon, lat0, lon0, u, e);
        ASSERT_EQ(x, rx) << line;
        ASSERT_EQ(y, ry) << line;
        ++rows;
    }
    EXPECT_GT(rows, 1000);
}

// The reference table was computed once by PROJ (cs2cs, transverse Mercator
// without false easting or northing, no datum shift); see
// data/make_projection_reference.py. Every plane system and every UTM zone of
// the table, both ellipsoids.
TEST(Xycoord, AgreesWithProjWithinAMillimetre) {
    std::ifstream in(std::string(TOVELARI_TEST_DATA) + "/data/projection_reference.csv");
    ASSERT_TRUE(in.good());
    std::string line;
    std::getline(in, line);
    int rows = 0, bessel = 0, utm = 0;
    double worst = 0;
    std::string worstRow;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        char ell[16] = {};
        int u = 0;
        double lat0, lon0, lat, lon, rx, ry;
        ASSERT_EQ(std::sscanf(line.c_str(), "%15[^,],%d,%lf,%lf,%lf,%lf,%lf,%lf", ell, &u, &lat0, &lon0, &lat, &lon,
                              &rx, &ry),
                  8)
            << line;
        const Ellipsoid e = std::string(ell) == "bessel" ? Ellipsoid::Bessel : Ellipsoid::GRS80;
        double x = 0, y = 0;
        xycoord(x, y, lat, lon, lat0, lon0, u, e);
        const double diff = std::max(std::fabs(x - rx), std::fabs(y - ry));
        EXPECT_LT(diff, 0.001) << line << " gives " << x << ", " << y;
        if (diff > worst) {
            worst = diff;
            worstRow = line;
        }
        ++rows;
        bessel += e == Ellipsoid::Bessel;
        utm += u;
    }
    EXPECT_GT(rows, 1500);
    EXPECT_GT(bessel, 700);
    EXPECT_GT(utm, 600);
    std::printf("largest difference from PROJ: %.6f m (%s)\n", worst, worstRow.c_str());
    RecordProperty("largest_difference_m", std::to_string(worst));
}

}  // namespace
}  // namespace tv
