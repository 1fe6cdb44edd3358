#include <gtest/gtest.h>

#include <cmath>

#include "core/degrees.h"
#include "core/numform.h"

namespace tv {
namespace {

// The sign of the degrees is the sign of the angle; minutes and seconds
// count by their size, whatever sign they carry themselves. Degrees of an
// unsigned zero carry no sign: the minutes or the seconds give it.
TEST(DecimalDegrees, TheSignOfTheDegreesHoldsForTheWholeAngle) {
    struct Case {
        const char *d, *m, *s;
        double want;
    };
    const Case cases[] = {
        {"35", "30", "0", 35.5},       {"-35", "30", "0", -35.5},      {"-35", "-30", "0", -35.5},
        {"-35", "-30", "-36", -35.51}, {"-0", "30", "0", -0.5},        {"0", "30", "0", 0.5},
        {"139", "45", "18", 139.755},  {"-139", "45", "18", -139.755}, {"0", "0", "0", 0},
        {"0", "-30", "0", -0.5},       {"0", "0", "-36", -0.01},       {"0", "-30", "36", -0.51},
        {"35", "-30", "0", 35.5},
    };
    for (const Case& c : cases) {
        double d = 0, m = 0, s = 0;
        ASSERT_TRUE(StrictNumber(c.d, d) && StrictNumber(c.m, m) && StrictNumber(c.s, s));
        EXPECT_DOUBLE_EQ(DecimalDegrees(d, m, s), c.want) << c.d << " " << c.m << " " << c.s;
    }
    // A positive angle is the plain sum of its parts, to the last bit.
    for (double d : {0.0, 35.0, 139.0, 359.0})
        for (double m : {0.0, 7.0, 59.0})
            for (double s : {0.0, 0.1, 36.0, 59.99}) EXPECT_EQ(DecimalDegrees(d, m, s), d + m / 60 + s / 3600);
    // The same angle written with its sign on the degrees, or on every part,
    // is one value, the size of the positive one.
    EXPECT_EQ(DecimalDegrees(-35, 30, 36), -DecimalDegrees(35, 30, 36));
    EXPECT_EQ(DecimalDegrees(-35, -30, -36), -DecimalDegrees(35, 30, 36));
}

// Minutes or seconds with a minus under positive degrees, and minutes and
// seconds of opposite signs under degrees of an unsigned zero, contradict;
// unsigned parts and parts with the degrees' own sign agree.
TEST(DecimalDegrees, SignsThatContradict) {
    struct Case {
        const char *d, *m, *s;
        bool contradict;
    };
    const Case cases[] = {
        {"35", "-30", "0", true},    {"139", "-45", "0", true},  {"35", "30", "-36", true},  {"35", "-30", "-36", true},
        {"35", "-0", "0", true},     {"35", "0", "-0", true},    {"0", "-30", "36", true},   {"0", "30", "-36", true},
        {"0", "-0", "36", true},     {"35", "30", "36", false},  {"-35", "30", "0", false},  {"-35", "-30", "0", false},
        {"-35", "30", "-36", false}, {"-0", "30", "0", false},   {"-0", "-30", "36", false}, {"0", "-30", "0", false},
        {"0", "0", "-36", false},    {"0", "-30", "-36", false}, {"0", "30", "36", false},   {"0", "0", "0", false},
        {"+0", "-30", "0", false},   {"35", "+30", "0", false},
    };
    for (const Case& c : cases) {
        double d = 0, m = 0, s = 0;
        ASSERT_TRUE(StrictNumber(c.d, d) && StrictNumber(c.m, m) && StrictNumber(c.s, s));
        EXPECT_EQ(DegreesSignsContradict(d, m, s), c.contradict) << c.d << " " << c.m << " " << c.s;
    }
    EXPECT_EQ(DegreesSignsBoxMessage("経度（東経）"),
              "「経度（東経）」の度・分・秒の符号が食い違っています．南緯や西経は度に「-」を付け（度が0なら「-0」），"
              "分と秒には符号を付けないか度と同じ符号を付けてください");
}

TEST(DecimalDegrees, SplitsBackWithTheSignOnTheDegrees) {
    struct Case {
        double v, d, m, s;
    } cases[] = {{35.5, 35, 30, 0}, {-35.5, -35, 30, 0}, {0.25, 0, 15, 0},
                 {139, 139, 0, 0},  {-0.5, -0.0, 30, 0}, {-139.755, -139, 45, 18}};
    for (const Case& c : cases) {
        const DegreesMinutesSeconds r = ToDegreesMinutesSeconds(c.v);
        EXPECT_EQ(r.d, c.d) << c.v;
        EXPECT_EQ(std::signbit(r.d), std::signbit(c.d)) << c.v;
        EXPECT_EQ(r.m, c.m) << c.v;
        EXPECT_NEAR(r.s, c.s, 1e-8) << c.v;
        EXPECT_NEAR(DecimalDegrees(r.d, r.m, r.s), c.v, 1e-12) << c.v;
    }
}

}  // namespace
}  // namespace tv
