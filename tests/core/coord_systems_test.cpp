#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <limits>
#include <string>
#include <vector>

#include "kit/coord_block.h"
#include "core/coord_systems.h"
#include "core/numform.h"
#include "platform/app.h"
#include "platform/form.h"

namespace tv {
namespace {

TEST(CoordSystemTable, RowsOriginsAndTexts) {
    const auto& t = CoordSystemTable();
    ASSERT_EQ(t.size(), 26u);
    EXPECT_EQ(CoordSystemTableRow(9).lat0, 36);
    EXPECT_EQ(CoordSystemTableRow(9).lon0, 139 + 50 / 60.0);
    EXPECT_EQ(CoordSystemTableRow(1).lon0, 129 + 30 / 60.0);
    EXPECT_EQ(CoordSystemTableRow(13).lon0, 144 + 15 / 60.0);
    EXPECT_EQ(CoordSystemTableRow(1).description,
              std::string("第１系：長崎県，鹿児島県の一部（奄美諸島，北緯27°-32°かつ東経128°18'-130°）"));
    EXPECT_EQ(
        CoordSystemTableRow(9).description,
        std::string(
            "第９系：福島県，栃木県，茨城県，埼玉県，千葉県，群馬県，神奈川県，東京都（本州，伊豆諸島，北緯28°以北）"));
    EXPECT_EQ(CoordSystemTableRow(18).description, std::string("第１８系：東京都（北緯28°以南かつ東経140°30'以西）"));
    EXPECT_EQ(CoordSystemTableRow(20).description, std::string("ＵＴＭ５１： 120°≦東経＜126°"));
    EXPECT_EQ(CoordSystemTableRow(26).description, std::string("ＵＴＭ　ゾーン自動設定"));
    // Row 18 is the only plane system with origin latitude 20; the UTM rows
    // have latitude 0 and the zones' meridians; row 26 is all zero.
    for (int r = 1; r <= 19; ++r) {
        EXPECT_EQ(CoordSystemTableRow(r).lat0 == 20, r == 18) << r;
        EXPECT_GT(CoordSystemTableRow(r).lat0, 0) << r;
        EXPECT_EQ(std::string(CoordSystemTableRow(r).description).rfind("第", 0), 0u) << r;
    }
    for (int r = 20; r <= 25; ++r) {
        EXPECT_EQ(CoordSystemTableRow(r).lat0, 0) << r;
        EXPECT_EQ(CoordSystemTableRow(r).lon0, 123 + 6 * (r - 20)) << r;
    }
    EXPECT_EQ(CoordSystemTableRow(26).lat0, 0);
    EXPECT_EQ(CoordSystemTableRow(26).lon0, 0);
    EXPECT_THROW(CoordSystemTableRow(27), std::out_of_range);
}

// A zone of the 60 that exist: the longitude is taken as an angle, so a
// whole turn more or less gives the same zone, and 180 itself lies in the
// last zone, 60.
TEST(CoordSystemTable, AutomaticZoneMeridian) {
    const std::pair<double, double> cases[] = {
        {139.7, 141}, {138, 141},     {137.999, 135}, {125, 123},   {120, 123},    {155.9, 153}, {0.5, 3},
        {-0.5, -3},   {-75, -75},     {-76, -75},     {-78, -75},   {-78.1, -81},  {0, 3},       {-0.0, 3},
        {360, 3},     {-360, 3},      {720, 3},       {180, 177},   {179.99, 177}, {174, 177},   {173.99, 171},
        {-180, -177}, {-179.9, -177}, {540, -177},    {499.7, 141}, {-220.3, 141}, {186, -171},  {359.5, -3},
    };
    for (auto [lon, want] : cases) EXPECT_EQ(AutoZoneMeridian(lon), want) << lon;
    for (double lon = -720; lon <= 720; lon += 0.25) {
        const double m = AutoZoneMeridian(lon);
        EXPECT_TRUE(m >= -177 && m <= 177 && std::fmod(m + 177, 6) == 0) << lon << " " << m;
    }
}

// The longitude of a set taken as one angle: the plain mean where the set
// lies within ±180 and spans less than half a turn, the mean about the
// first longitude otherwise, within ±180 (the antimeridian as 180).
TEST(CoordSystemTable, MeanLongitude) {
    struct Case {
        std::vector<double> lons;
        double mean, meridian;
    };
    const Case cases[] = {
        {{}, 0, 3},
        {{139.7}, 139.7, 141},
        {{139, 141}, 140, 141},
        {{0, 360}, 0, 3},
        {{360, 0}, 0, 3},
        {{360}, 0, 3},
        {{0, 360, -360}, 0, 3},
        // Four towns on both sides of 180 degrees, in either order.
        {{178.44, 179.36, -179.97, -178.8}, 179.7575, 177},
        {{-179.97, -178.8, 178.44, 179.36}, 179.7575, 177},
        {{179.5, -179.5}, 180, 177},
        {{-170, 170}, 180, 177},
        {{170, -170}, 180, 177},
        {{180}, 180, 177},
        {{-180}, -180, -177},
        {{181, 183}, -178, -177},
        {{100, 200}, 150, 153},
        {{-89, 89}, 0, 3},
        {{-100, 79.99}, -10.005, -9},
        {{-120, 70}, 155, 153},
    };
    for (const Case& c : cases) {
        const double m = MeanLongitude(c.lons);
        EXPECT_NEAR(m, c.mean, 1e-9) << ::testing::PrintToString(c.lons);
        EXPECT_EQ(AutoZoneMeridian(m), c.meridian) << ::testing::PrintToString(c.lons);
        EXPECT_EQ(UtmZoneRule(0, 0, m).ckeido0, c.meridian);
    }
    EXPECT_EQ(MeanLongitude({138.0, 144.0}), 141);
    EXPECT_EQ(MeanLongitude({1.0, 2.0, 4.0}), (1.0 + 2.0 + 4.0) / 3);
}

// Longitudes that lie within ±180 and span less than 180 degrees keep the
// meridian of the plain mean summed in order, Int(mean / 6) * 6 + 3, to the
// last bit: sets of one to twelve longitudes anywhere on the globe, many of
// them whole degrees and zone borders, and means on a border.
TEST(CoordSystemTable, MeanLongitudeKeepsThePlainMeanWithinHalfATurn) {
    std::mt19937_64 random(86);
    std::uniform_real_distribution<double> unit(0, 1);
    auto oldMeridian = [](const std::vector<double>& lons) {
        double sum = 0;
        for (double l : lons) sum += l;
        return std::floor(sum / static_cast<double>(lons.size()) / 6) * 6 + 3;
    };
    int compared = 0;
    for (int set = 0; set < 200000; ++set) {
        const double span = set % 7 == 0 ? 179.999 : unit(random) * 180;
        const double west = -180 + unit(random) * (360 - span);
        const std::size_t n = 1 + static_cast<std::size_t>(unit(random) * 12);
        std::vector<double> lons(n);
        for (double& l : lons) {
            l = west + unit(random) * span;
            if (set % 3 == 0) l = std::round(l);
            if (set % 5 == 0) l = std::round(l / 6) * 6;
            l = std::clamp(l, west, west + span);
        }
        if (set % 11 == 0) {  // a mean on a zone border, or a hair beside it
            const double border = std::clamp(std::round(west / 6) * 6, -174.0, 174.0);
            const double t = unit(random) * std::min(80.0, 180 - std::fabs(border));
            lons.assign({border - t, border + t});
        }
        double least = lons[0], most = lons[0], sum = 0;
        for (double l : lons) {
            least = std::min(least, l);
            most = std::max(most, l);
            sum += l;
        }
        ASSERT_TRUE(least >= -180 && most <= 180 && most - least < 180);
        // Only 180 itself moves, into zone 60.
        if (sum / static_cast<double>(n) == 180) continue;
        ASSERT_EQ(AutoZoneMeridian(MeanLongitude(lons)), oldMeridian(lons)) << ::testing::PrintToString(lons);
        ++compared;
    }
    EXPECT_GT(compared, 190000);
}

// A set that no half turn holds gets one longitude whatever the order of its
// members; a set across 180 degrees that a half turn holds keeps the mean
// about its first longitude.
TEST(CoordSystemTable, MeanLongitudeOfASpreadSetIgnoresTheOrder) {
    struct Case {
        std::vector<double> lons;
        double mean;
        bool spread;  // no half turn holds the set
    };
    const Case cases[] = {
        {{-170, 0, 170}, 180, true},
        {{0, 120, 240}, 0, true},
        {{-170, 0, 170, 360}, 0, true},
        {{10, 100, 200, 290}, -30, true},
        {{178.44, 179.36, -179.97, -178.8}, 179.7575, false},
        {{100, 200}, 150, false},
    };
    for (Case c : cases) {
        std::sort(c.lons.begin(), c.lons.end());
        const double first = MeanLongitude(c.lons);
        EXPECT_NEAR(first, c.mean, 1e-9) << ::testing::PrintToString(c.lons);
        do {
            const double m = MeanLongitude(c.lons);
            if (c.spread) EXPECT_EQ(m, first) << ::testing::PrintToString(c.lons);
            else EXPECT_NEAR(m, first, 1e-12) << ::testing::PrintToString(c.lons);
        } while (std::next_permutation(c.lons.begin(), c.lons.end()));
    }
}

TEST(CoordSystemTable, ZoneRule) {
    struct Case {
        double lat, lon, ref;
        double lat0, lon0;
        int utm;
        bool chosen;
    };
    const Case cases[] = {
        {36, 139 + 50 / 60.0, 125, 36, 139 + 50 / 60.0, 0, false},  // plane system
        {0, 123, 139.7, 0, 123, 1, false},                          // fixed UTM zone
        {0, 0, 139.7, 0, 141, 1, true},                             // automatic zone
        {0, 140.5, 0, 0, 140.5, 1, false},                          // typed meridian
        {36, 0, 139.7, 36, 0, 0, false},                            // only latitude 0 means UTM
    };
    for (const Case& c : cases) {
        const ProjectionOrigin o = UtmZoneRule(c.lat, c.lon, c.ref);
        EXPECT_EQ(o.cido0, c.lat0);
        EXPECT_EQ(o.ckeido0, c.lon0);
        EXPECT_EQ(o.utm, c.utm);
        EXPECT_EQ(o.zoneChosen, c.chosen);
    }
}

// The one test of a position on the globe: the bounds themselves pass, a hair
// beyond them and any value that is no finite number do not; the refusal of
// a position from a file names where it was read and the value as given,
// the longitude first.
TEST(GlobeCheck, PositionsOnAndOffTheGlobe) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    const std::string tail = "を確かめてください　ファイルは書き出していません";
    const std::string latRange = " が -90 度から 90 度までにありません．ファイルの緯度" + tail;
    const std::string lonRange = " が -360 度から 360 度までにありません．ファイルの経度" + tail;
    struct Case {
        double lat, lon;
        std::string latGiven;
        std::string message;  // "" for a position on the globe
    } cases[] = {
        {90, 360, "", ""},
        {-90, -360, "", ""},
        {95.2, 139.7, "", "図形の緯度 95.2" + latRange},
        {-90.000001, 0, "", "図形の緯度 -90.000001" + latRange},
        {95.2, 139.7, "95度12分（95.2 度）", "図形の緯度 95度12分（95.2 度）" + latRange},
        {35, 400, "", "図形の経度 400" + lonRange},
        {95, -360.5, "", "図形の経度 -360.5" + lonRange},
        {nan, 0, "", "図形の緯度 NaN" + latRange},
        {0, -inf, "", "図形の経度 -Inf" + lonRange},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FilePositionMessage("図形", c.lat, c.lon, c.latGiven), c.message) << c.lat << " " << c.lon;
        EXPECT_EQ(PositionOnGlobe(c.lat, c.lon), c.message.empty()) << c.lat << " " << c.lon;
        EXPECT_EQ(PositionRangeMessage(c.lat, c.lon, "緯度", "経度").empty(), c.message.empty())
            << c.lat << " " << c.lon;
    }
}

// The windows refuse only what lies off the globe, so every position on it
// must project to finite coordinates about every origin on it, on both
// ellipsoids and both scales, the poles and the farthest meridians included.
TEST(GlobeCheck, EveryPositionOnTheGlobeProjectsToFiniteCoordinates) {
    const double lats[] = {-90, -89.999, -45, 0, 35.7, 89.999, 90};
    const double lons[] = {-360, -180, -0.5, 0, 139.7, 180, 359.999, 360};
    for (Ellipsoid e : {Ellipsoid::Bessel, Ellipsoid::GRS80})
        for (int utm : {0, 1})
            for (double lat0 : lats)
                for (double lon0 : lons) {
                    const TransverseMercator tm(lat0, lon0, utm, e);
                    for (double lat : lats)
                        for (double lon : lons) {
                            double x = 0, y = 0;
                            tm.project(lat, lon, x, y);
                            ASSERT_TRUE(std::isfinite(x) && std::isfinite(y))
                                << lat0 << " " << lon0 << " " << utm << ": " << lat << " " << lon;
                        }
                }
}

class BlockWindow : public Form {
public:
    BlockWindow() : Form("BlockWindow") {}
    CoordSystemBlock block{this};
};

class CoordBlock : public ::testing::Test {
protected:
    void SetUp() override { App::instance().setMessageService(&messages); }
    void TearDown() override { App::instance().setMessageService(nullptr); }
    RecordingMessages messages;
};

TEST_F(CoordBlock, LoadShowsSystemNine) {
    BlockWindow w;
    EXPECT_EQ(w.control("List2"), &w.block.List2);
    EXPECT_EQ(w.control("Option1002"), &w.block.Option1002);
    EXPECT_EQ(w.block.Command3.caption(), "←");
    w.block.load(Ellipsoid::GRS80);
    ASSERT_EQ(w.block.List2.listCount(), 26);
    EXPECT_EQ(w.block.List2.list(0), "第１系：長崎県，鹿児島県の一部（奄美諸島，北緯27°-32°かつ東経128°18'-130°）");
    EXPECT_EQ(w.block.List2.list(25), "ＵＴＭ　ゾーン自動設定");
    EXPECT_EQ(w.block.List2.listIndex(), 8);
    EXPECT_EQ(w.block.Text1.text(), " 36");
    EXPECT_EQ(w.block.Text2.text(), " 139.833333333333");
    EXPECT_EQ(
        w.block.Label17.caption(),
        "第９系：福島県，栃木県，茨城県，埼玉県，千葉県，群馬県，神奈川県，東京都（本州，伊豆諸島，北緯28°以北）");
    EXPECT_TRUE(w.block.Option1002.value());
    EXPECT_FALSE(w.block.Option1001.value());
    EXPECT_EQ(w.block.ellipsoid(), Ellipsoid::GRS80);
    // Loading again does not add the rows twice.
    w.block.load(Ellipsoid::Bessel);
    EXPECT_EQ(w.block.List2.listCount(), 26);
    EXPECT_EQ(w.block.ellipsoid(), Ellipsoid::Bessel);
    // The origin text reads back to the row's origin to 15 digits.
    double lon = 0;
    ASSERT_TRUE(StrictNumber(w.block.Text2.text(), lon));
    EXPECT_NEAR(lon, 139 + 50 / 60.0, 1e-12);
}

TEST_F(CoordBlock, ApplyAndDoubleClick) {
    BlockWindow w;
    w.block.load(Ellipsoid::Bessel);
    w.block.List2.setListIndex(17);
    w.block.Command3.press();
    EXPECT_EQ(w.block.Text1.text(), " 20");
    EXPECT_EQ(w.block.Text2.text(), " 136");
    EXPECT_EQ(w.block.Label17.caption(), "第１８系：東京都（北緯28°以南かつ東経140°30'以西）");
    w.block.List2.setListIndex(19);
    w.block.List2.DblClick();
    EXPECT_EQ(w.block.Text1.text(), " 0");
    EXPECT_EQ(w.block.Text2.text(), " 123");
    // Without a selection the button does nothing.
    w.block.Text1.setText("35.5");
    w.block.List2.setListIndex(-1);
    w.block.Command3.press();
    EXPECT_EQ(w.block.Text1.text(), "35.5");
    EXPECT_EQ(w.block.Label17.caption(), "ＵＴＭ５１： 120°≦東経＜126°");
}

TEST_F(CoordBlock, AutomaticZoneIsWrittenBackAndKept) {
    BlockWindow w;
    w.block.load(Ellipsoid::GRS80);
    w.block.List2.setListIndex(25);
    w.block.Command3.press();
    EXPECT_TRUE(w.block.wantsZoneFromData());
    ProjectionOrigin o;
    ASSERT_TRUE(w.block.setup(139.7, o));
    EXPECT_EQ(o.ckeido0, 141);
    EXPECT_EQ(o.utm, 1);
    EXPECT_EQ(o.cido0, 0);
    EXPECT_EQ(w.block.Text2.text(), " 141");
    // The next run in the same window keeps 141 as a fixed meridian.
    EXPECT_FALSE(w.block.wantsZoneFromData());
    ASSERT_TRUE(w.block.setup(135.4, o));
    EXPECT_EQ(o.ckeido0, 141);
    EXPECT_FALSE(o.zoneChosen);
    // UTM 54 at latitude 35, longitude 141: on the meridian.
    double x = 1, y = 0;
    MakeProjection(o, w.block.ellipsoid()).project(35, 141, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_NEAR(y, 3873043.064, 0.001);  // 0.9996 times the meridian arc to 35°
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(CoordBlock, TypedOriginIsReadAsItStands) {
    BlockWindow w;
    w.block.load(Ellipsoid::GRS80);
    struct Case {
        const char *lat, *lon;
        double ref;
        double lat0, lon0;
        int utm;
    };
    const Case cases[] = {
        {"0", "140.5", 125, 0, 140.5, 1},  // latitude 0: UTM about the typed meridian
        {" 36", " 0", 139.7, 36, 0, 0},    // longitude 0 alone chooses no zone
        {"-0", "0", -76, 0, -75, 1},       // the zone of a west longitude
        {" 0", " 0", 138, 0, 141, 1},      // a zone border belongs to the zone east of it
    };
    for (const Case& c : cases) {
        w.block.Text1.setText(c.lat);
        w.block.Text2.setText(c.lon);
        ProjectionOrigin o;
        ASSERT_TRUE(w.block.setup(c.ref, o)) << c.lat << "|" << c.lon;
        EXPECT_EQ(o.cido0, c.lat0) << c.lat << "|" << c.lon;
        EXPECT_EQ(o.ckeido0, c.lon0) << c.lat << "|" << c.lon;
        EXPECT_EQ(o.utm, c.utm) << c.lat << "|" << c.lon;
        // Only a meridian chosen from the data is written back.
        EXPECT_EQ(w.block.Text2.text(), o.zoneChosen ? NumberText(c.lon0) : std::string(c.lon))
            << c.lat << "|" << c.lon;
        EXPECT_EQ(w.block.Text1.text(), c.lat);
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(CoordBlock, OriginThatIsNoNumberStopsTheRun) {
    BlockWindow w;
    w.block.load(Ellipsoid::GRS80);
    const std::pair<const char*, const char*> cases[] = {{"abc", " 139"}, {"36", ""}, {"", "0"}, {"36x", "140"}};
    for (auto [lat, lon] : cases) {
        messages.shown.clear();
        w.block.Text1.setText(lat);
        w.block.Text2.setText(lon);
        ProjectionOrigin o;
        EXPECT_FALSE(w.block.setup(139.7, o)) << lat << "|" << lon;
        EXPECT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(w.block.Text2.text(), lon);
        EXPECT_FALSE(w.block.wantsZoneFromData());
    }
}

}  // namespace
}  // namespace tv
