/*
 * Tests the layer renderer: per-channel colour scaling, painting of points, lines, filled areas
 * and outlines, stacking by transparency or by an order variable, raster and background layers,
 * refusal of bad input, and turning a finished picture into a raster. The helpers build small
 * vector and raster data sets and settings for a picture of one world unit per pixel over 0..w by
 * 0..h. Mask and Rgb read the result back with rows counted from the south. Two randomised tests
 * compare the renderer with a brute-force distance check of every pixel centre, and with its own
 * output under tight working limits, so the fast paths must give the same pixels and colours.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/numform.h"
#include "core/raster_data.h"
#include "core/vector_data.h"
#include "display/render.h"
#include "tests/core/file_fixture.h"

namespace tv {
namespace {

// ------------------------------------------------------------ colours

TEST(ChannelColour, ScalesFromTheRange) {
    // The aggregates set the second field (intensity) or the third (invert); the tests below reach
    // the same fields as s.colour.intensity and s.colour.invert.
    const LayerColour plain, inverted{{}, false, true, false, 0, 0}, intensity{{}, true, false, false, 0, 0};
    const ChannelScale tenToTwenty = ScaleFromRange(1, 10, 20);
    const ChannelScale allSeven = ScaleFromRange(1, 7, 7);
    // A first argument of 0 gives a scale with no range: for the value 123, plain paints 0,
    // inverted 255 and intensity 0.
    const ChannelScale none = ScaleFromRange(0, 0, 0);
    struct Case {
        double v;
        const ChannelScale& s;
        const LayerColour& opt;
        int want;  // Int of the colour
    } cases[] = {
        {10, tenToTwenty, plain, 50},     {15, tenToTwenty, plain, 152},   {20, tenToTwenty, plain, 255},
        {10, tenToTwenty, inverted, 255}, {20, tenToTwenty, inverted, 49}, {7, allSeven, plain, 255},
        {7, allSeven, inverted, 0},       {-5, allSeven, intensity, 0},    {128, allSeven, intensity, 128},
        {300, allSeven, intensity, 255},  {123, none, plain, 0},           {123, none, inverted, 255},
        {123, none, intensity, 0},        {0, tenToTwenty, plain, 0},      {99, tenToTwenty, inverted, 0},
    };
    // Plain maps 10..20 to 50..255 and inverted maps it to 255..49; values outside the range (0
    // plain, 99 inverted) give 0. With allSeven, intensity keeps the value itself and clamps it to
    // 0..255, so -5 gives 0 and 300 gives 255.
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<int>(Int(ChannelColour(c.v, c.s, c.opt))), c.want) << "value " << c.v;
    // Int drops the fraction: this 152.95 appears as 152 in the cases above.
    EXPECT_DOUBLE_EQ(ChannelColour(15, tenToTwenty, plain), 152.95);
}

// ------------------------------------------------------------ data sets for the renderer

struct Fig {
    // Figure type text as VectorData takes it: "point", "line", "polygon", "area" or "tree" in
    // these tests.
    std::string type;
    // Values in variable order; entry k goes to variable k + 1.
    std::vector<std::string> values;
    // One entry per part: its role ("out", "in", "root" or empty) and its nodes as (x, y).
    std::vector<std::pair<std::string, std::vector<std::pair<double, double>>>> parts;
};

VectorData MakeVector(const std::vector<std::string>& names, const std::vector<Fig>& figs) {
    VectorData d;
    d.setHeader(VectorData::StandardHeader(names, 3), static_cast<int>(names.size()));
    int j = 0;
    for (const Fig& f : figs) {
        // addFigure's returned index becomes j, so the name uses the previous figure's index plus
        // one, and setVal below addresses the new figure.
        j = d.addFigure(f.type, "F" + std::to_string(j + 1));
        for (std::size_t k = 0; k < f.values.size(); ++k) d.setVal(j, static_cast<int>(k) + 1, f.values[k]);
        for (const auto& [role, nodes] : f.parts) {
            d.addPart(role);
            for (auto [x, y] : nodes) d.addNode(x, y);
        }
    }
    // fitHeader runs only after every figure and node is in.
    d.fitHeader();
    return d;
}

// A raster of one cell per pixel of a w x h picture over 0..w, 0..h.
RasterData MakeRaster(const std::vector<std::string>& names, int w, int h,
                      const std::vector<std::vector<std::string>>& values) {
    RasterData r;
    // RasterSize takes the variable count, columns, x range, rows and y range, so each cell here
    // is one unit wide and high.
    r.dimension(RasterSize{static_cast<int>(names.size()), w, 0, static_cast<double>(w), h, 0, static_cast<double>(h)});
    for (std::size_t v = 0; v < names.size(); ++v) {
        r.setValname(static_cast<int>(v) + 1, names[v]);
        // values[v] is row-major from the southern row, at index (y - 1) * w + (x - 1): for w = 2,
        // index 2 is cell x 1, y 2.
        for (int y = 1; y <= h; ++y)
            for (int x = 1; x <= w; ++x)
                r.setVal(static_cast<int>(v) + 1, y, x, values[v][static_cast<std::size_t>((y - 1) * w + (x - 1))]);
    }
    return r;
}

// A w x h picture over 0..w, 0..h (pixel 1), line width 1.
RenderSettings Settings(int w, int h) {
    RenderSettings s;
    s.outxfrom = 0;
    s.outxto = w;
    s.outyfrom = 0;
    s.outyto = h;
    s.outpixelx = w;
    s.outpixely = h;
    // Half of line width 1, taken as 1 / 1.999 * sqrt(2) = 0.70746: just over the 0.70711 from a
    // pixel corner to the centres around it, so a point or line on a corner reaches all four
    // pixels.
    s.halfwidth = 1.0 / 1.999 * std::sqrt(2.0);
    return s;
}

// The picture as rows from the north, one character per pixel: '#' where the
// pixel is not the ground colour (255, 255, 255 by default).
std::vector<std::string> Mask(const RgbImage& img) {
    std::vector<std::string> rows;
    // Rows run from y = height down to 1, so the first string is the northern row, as the
    // expectations are written.
    for (int y = img.height(); y >= 1; --y) {
        std::string r;
        for (int x = 1; x <= img.width(); ++x)
            r += img.at(x, y, 1) == 255 && img.at(x, y, 2) == 255 && img.at(x, y, 3) == 255 ? '.' : '#';
        rows.push_back(r);
    }
    return rows;
}

// Reads pixel (x, y), channels 1..3, with y counted from the south.
std::array<int, 3> Rgb(const RgbImage& img, int x, int y) {
    return {img.at(x, y, 1), img.at(x, y, 2), img.at(x, y, 3)};
}

// FileTest supplies Shown(), Exists() and messages, which the ring test uses to check the warning
// and its dump file.
class RenderTest : public testing::FileTest {
protected:
    // Every render in these tests passes an empty second argument to RenderLayers.
    RenderResult Render(const RenderSettings& s) { return RenderLayers(s, {}); }
};

// The point (2, 2) is a corner whose four pixel centres lie 0.7071 away, within the half width
// 0.70746. The point (4.5, 1.5) is the centre of pixel (5, 2), and the neighbouring centres lie 1
// away, so it paints that pixel alone.
TEST_F(RenderTest, PointAtACornerPaintsFourPixelsAtACentreOne) {
    VectorData d = MakeVector({"v"}, {{"point", {"1"}, {{"", {{2, 2}}}}}, {"point", {"1"}, {{"", {{4.5, 1.5}}}}}});
    RenderSettings s = Settings(6, 4);
    s.vector = &d;
    RenderResult r = Render(s);
    ASSERT_TRUE(r.ok) << r.message;
    // Rows from the north: y 3 and y 2 hold columns 2..3, and y 2 also holds column 5.
    EXPECT_EQ(Mask(r.image), (std::vector<std::string>{"......", ".##...", ".##.#.", "......"}));
}

TEST_F(RenderTest, LinesAreBandsOfTheWidth) {
    // A line along y = 2 from x = 1 to 5, width 1 (reaches 0.7075) and 3.
    VectorData d = MakeVector({"v"}, {{"line", {"1"}, {{"root", {{1, 2}, {5, 2}}}}}});
    // Columns 1..6 (centres 0.5..5.5) on rows y 2 and 3 (centres 0.5 from the line) are painted;
    // column 7, centre 6.5, lies 1.58 from the end (5, 2).
    RenderSettings s = Settings(7, 4);
    s.vector = &d;
    RenderResult r = Render(s);
    ASSERT_TRUE(r.ok);
    // Centres half a pixel beyond the ends lie 0.7071 from them.
    EXPECT_EQ(Mask(r.image), (std::vector<std::string>{".......", "######.", "######.", "......."}));
    // Width 3 reaches 2.1224: (6.5, 0.5) lies 2.1213 from the end (5, 2).
    s = Settings(8, 4);
    s.vector = &d;
    // Width 3 gives the half width 3 / 1.999 * sqrt(2) = 2.1224.
    s.halfwidth = 3 / 1.999 * std::sqrt(2.0);
    r = Render(s);
    // Every row is reached now, since row 1's centre lies 1.5 from the line; column 8, centre
    // (7.5, y), lies at least 2.55 from the end and stays blank.
    EXPECT_EQ(Mask(r.image), (std::vector<std::string>{"#######.", "#######.", "#######.", "#######."}));
}

TEST_F(RenderTest, AreaWithHoleFilledAndAsOutline) {
    VectorData d = MakeVector(
        {"v"},
        {{"area",
          {"1"},
          {{"out", {{0.5, 0.5}, {9.5, 0.5}, {9.5, 8.5}, {0.5, 8.5}}}, {"in", {{3, 3}, {7, 3}, {7, 6}, {3, 6}}}}}});
    RenderSettings s = Settings(10, 9);
    s.vector = &d;
    // With half width 0.3, centres on the outer ring's edges (x 0.5 and 9.5, y 0.5 and 8.5) lie at
    // distance 0 and are painted. The hole's centres 3.5..6.5 by 3.5..5.5 lie inside it and stay
    // blank.
    s.halfwidth = 0.3;
    RenderResult r = Render(s);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(Mask(r.image),
              (std::vector<std::string>{"##########", "##########", "##########", "###....###", "###....###",
                                        "###....###", "##########", "##########", "##########"}));
    s.outline = true;
    // In outline mode the outer edges reach only the centres on them, as 1.5 lies 1.0 away. The
    // hole's edges at 3 and 7 reach the centres 2.5, 3.5, 6.5 and 7.5, which lie 0.5 away; corner
    // centres such as (2.5, 2.5) lie 0.707 away and stay blank.
    s.halfwidth = 0.6;
    r = Render(s);
    // Every ring, the hole's too, is a band of 0.6 about its edges.
    EXPECT_EQ(Mask(r.image),
              (std::vector<std::string>{"##########", "#........#", "#..####..#", "#.######.#", "#.##..##.#",
                                        "#.######.#", "#..####..#", "#........#", "##########"}));
}

TEST_F(RenderTest, TransparentLayerFiltersTheBackground) {
    // Background (100, 100, 100) on the left pixel, missing on the right.
    RasterData bg = MakeRaster({"red", "green", "blue"}, 2, 1, {{"100", "NULL"}, {"100", ""}, {"100", "null"}});
    VectorData d = MakeVector({"red", "green", "blue"},
                              {{"polygon", {"200", "100", "50"}, {{"out", {{0, 0}, {2, 0}, {2, 1}, {0, 1}}}}}});
    RenderSettings s = Settings(2, 1);
    s.vector = &d;
    // Intensity colour from the three named variables.
    s.colour = {{"red", "green", "blue"}, true, false, false, 0, 0};
    s.backgroundNamed = true;
    s.background = &bg;
    s.bgColour = {{"red", "green", "blue"}, true, false, false, 0, 0};
    RenderResult r = Render(s);
    ASSERT_TRUE(r.ok);
    // The transparent layer filters what lies below: each channel becomes below × layer / 255 with
    // the fraction dropped. 100 × 200 / 255 = 78.4 gives 78, 100 × 100 / 255 = 39.2 gives 39, and
    // 100 × 50 / 255 = 19.6 gives 19.
    EXPECT_EQ(Rgb(r.image, 1, 1), (std::array<int, 3>{78, 39, 19}));
    // The background cell here is missing in every channel ("NULL", "" and "null"), so the layer's
    // own colour shows.
    EXPECT_EQ(Rgb(r.image, 2, 1), (std::array<int, 3>{200, 100, 50}));
    // Without the layer, the missing cell takes the ground colour.
    s.vector = nullptr;
    s.ground = {1, 2, 3};
    r = Render(s);
    EXPECT_EQ(Rgb(r.image, 1, 1), (std::array<int, 3>{100, 100, 100}));
    EXPECT_EQ(Rgb(r.image, 2, 1), (std::array<int, 3>{1, 2, 3}));
}

TEST_F(RenderTest, NoColourVariablesPaintBlackOrWhiteWhenInvertedAndOpaque) {
    VectorData d = MakeVector({"v"}, {{"polygon", {"1"}, {{"out", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}}}}});
    RenderSettings s = Settings(2, 1);
    s.vector = &d;
    // The square covers pixel 1 (centre 0.5, 0.5) only; pixel 2's centre lies 0.5 from its edge,
    // beyond 0.1.
    s.halfwidth = 0.1;
    s.ground = {10, 20, 30};
    RenderResult r = Render(s);
    // With no colour variables named, the layer paints black and the uncovered pixel keeps the
    // ground.
    EXPECT_EQ(Rgb(r.image, 1, 1), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(Rgb(r.image, 2, 1), (std::array<int, 3>{10, 20, 30}));
    s.colour.invert = true;
    s.transparent = false;
    r = Render(s);
    // Inverted and opaque, the same layer paints white.
    EXPECT_EQ(Rgb(r.image, 1, 1), (std::array<int, 3>{255, 255, 255}));
}

TEST_F(RenderTest, OrderVariableDecidesWhatLiesOnTop) {
    // Each square fills the single pixel; its first value is red and its second is the order.
    auto square = [](std::string red, std::string order) {
        return Fig{"polygon", {red, order}, {{"out", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}}}};
    };
    struct Case {
        std::vector<Fig> figs;
        std::array<int, 3> want;
    } cases[] = {
        {{square("10", "5"), square("20", "5")}, {20, 0, 0}},  // equal: the later one
        {{square("10", "6"), square("20", "5")}, {10, 0, 0}},  // larger order wins
        {{square("20", "5"), square("10", "6")}, {10, 0, 0}},
        // No order value: paints nothing but the pixel is covered (no ground).
        {{square("10", "null")}, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        VectorData d = MakeVector({"red", "order"}, c.figs);
        RenderSettings s = Settings(1, 1);
        s.vector = &d;
        // Only red is named, so green and blue are 0 in every want.
        s.colour.names = {"red", "", ""};
        s.colour.intensity = true;
        s.transparent = false;
        s.order = "order";
        s.ground = {1, 1, 1};
        RenderResult r = Render(s);
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(Rgb(r.image, 1, 1), c.want);
    }
}

// Each square covers one pixel, but its only colour value is missing, so both pixels keep the
// ground.
TEST_F(RenderTest, MissingColourValueLeavesThePixelToTheGround) {
    VectorData d = MakeVector({"red"}, {{"polygon", {"null"}, {{"out", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}}}},
                                        {"polygon", {"NULL"}, {{"out", {{1, 0}, {2, 0}, {2, 1}, {1, 1}}}}}});
    RenderSettings s = Settings(2, 1);
    s.vector = &d;
    s.colour.names = {"red", "", ""};
    s.halfwidth = 0.1;
    s.ground = {7, 8, 9};
    RenderResult r = Render(s);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(Rgb(r.image, 1, 1), (std::array<int, 3>{7, 8, 9}));
    EXPECT_EQ(Rgb(r.image, 2, 1), (std::array<int, 3>{7, 8, 9}));
}

TEST_F(RenderTest, RasterLayerOverBackground) {
    // Display raster 2 x 1 over a 4 x 1 picture: its cells are two pixels wide.
    RasterData disp = MakeRaster({"h"}, 2, 1, {{"10", "null"}});
    // Stretching xto from 2 to 4 makes each display cell two units wide. Pixels 1..2 lie over the
    // value 10, pixels 3..4 over the missing cell, and pixel 5 (centre 4.5) lies beyond both
    // rasters.
    disp.xto = 4;
    RasterData bg = MakeRaster({"g"}, 4, 1, {{"0", "0", "0", "0"}});
    RenderSettings s = Settings(5, 1);
    s.raster = &disp;
    s.colour.names = {"h", "h", "h"};
    s.backgroundNamed = true;
    s.background = &bg;
    s.bgColour = {{"g", "g", "g"}, true, false, false, 0, 0};
    s.transparent = false;
    s.ground = {1, 2, 3};
    RenderResult r = Render(s);
    ASSERT_TRUE(r.ok);
    // The only value 10 is the whole range: 255. Missing, opaque: ground. Off both: ground.
    EXPECT_EQ(Rgb(r.image, 1, 1), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(Rgb(r.image, 2, 1), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(Rgb(r.image, 3, 1), (std::array<int, 3>{1, 2, 3}));
    EXPECT_EQ(Rgb(r.image, 5, 1), (std::array<int, 3>{1, 2, 3}));
    // Transparent: a missing cell keeps what lies below.
    s.transparent = true;
    r = Render(s);
    // Pixel 1's 255 over the background's 0 filters to 0 × 255 / 255 = 0; pixel 3's missing cell
    // leaves the background's 0.
    EXPECT_EQ(Rgb(r.image, 1, 1), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(Rgb(r.image, 3, 1), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(RenderTest, BadInputGivesAMessageAndNoPicture) {
    // The variable w$ holds "x", which is not a number.
    auto square = Fig{"polygon", {"1", "x"}, {{"out", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}}}};
    VectorData d = MakeVector({"v", "w$"}, {square});
    // An area ring with the role "outer", which the geometry code reports as UnknownRole.
    VectorData odd = MakeVector({"v", "w$"}, {{"area", {"1", "x"}, {{"outer", {{0, 0}, {1, 0}, {1, 1}}}}}});
    struct Case {
        const VectorData* d;
        std::string colour, order;
        std::string want;
    } cases[] = {
        {&d, "w$", "", "色の変数 w$ に数値でない値「x」があります"},
        {&d, "v", "w$", "重順の変数 w$ に数値でない値「x」があります"},
        {&odd, "v", "", GeoFaultText(GeoFault::UnknownRole)},
    };
    for (const Case& c : cases) {
        RenderSettings s = Settings(2, 2);
        s.vector = c.d;
        s.colour.names = {c.colour, "", ""};
        s.order = c.order;
        s.transparent = false;
        RenderResult r = Render(s);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.want);
        // A refused run returns a picture of width 0.
        EXPECT_EQ(r.image.width(), 0);
    }
    RenderSettings s = Settings(2, 2);
    // With zero rows of pixels the run is refused even with no layer set.
    s.outpixely = 0;
    EXPECT_FALSE(Render(s).ok);
}

TEST_F(RenderTest, BoxesNamingAVariableTheLayerLacksAreRefused) {
    // Names typed for another file: each box is named, nothing is painted.
    // The order box counts only where it is used (opaque painting).
    auto square = Fig{"polygon", {"1", "2"}, {{"out", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}}}};
    VectorData d = MakeVector({"v", "rank"}, {square});
    RasterData r = MakeRaster({"h"}, 2, 2, {{"1", "2", "3", "4"}});
    RasterData bg =
        MakeRaster({"red", "green", "blue"}, 2, 2, {{"1", "1", "1", "1"}, {"1", "1", "1", "1"}, {"1", "1", "1", "1"}});
    // Shared tail of the refusal messages, appended after each box's own label and variable name.
    const std::string notRead = " は読み込んだファイルの属性変数にありません．変数リストから選び直してください";
    struct Case {
        const char* name;
        const VectorData* vector;
        const RasterData* raster;
        std::array<std::string, 3> colour, background;
        std::string order;
        bool transparent;
        std::string want;  // empty: painted
    } cases[] = {
        {"vector green", &d, nullptr, {"v", "g", ""}, {}, "", true, "緑(G)の変数 g" + notRead},
        {"raster red", nullptr, &r, {"red", "", ""}, {}, "", true, "赤(R)の変数 red" + notRead},
        {"background blue", &d, nullptr, {"v", "", ""}, {"red", "", "b"}, "", true, "背景の青(B)の変数 b" + notRead},
        {"opaque order", &d, nullptr, {"v", "", ""}, {}, "order", false, "重順の変数 order" + notRead},
        {"order unused", &d, nullptr, {"v", "", ""}, {}, "order", true, ""},
        {"names read", &d, nullptr, {"v", "rank", ""}, {"red", "green", "blue"}, "rank", false, ""},
        {"raster names read", nullptr, &r, {"h", "", "h"}, {"", "blue", ""}, "", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderSettings s = Settings(2, 2);
        s.vector = c.vector;
        s.raster = c.raster;
        s.colour.names = c.colour;
        s.order = c.order;
        s.transparent = c.transparent;
        s.backgroundNamed = true;
        s.background = &bg;
        s.bgColour.names = c.background;
        RenderResult res = Render(s);
        // An empty want means the run must succeed with a 2-pixel-wide picture; otherwise it must
        // fail with exactly that message and no picture.
        EXPECT_EQ(res.ok, c.want.empty());
        EXPECT_EQ(res.message, c.want);
        EXPECT_EQ(res.image.width(), c.want.empty() ? 2 : 0);
    }
}

TEST_F(RenderTest, RingThatFailsItsTestStopsTheRun) {
    // A ring of one vertex: the ring test fails for a centre on its
    // vertical line; the run stops with the warning for the window to show
    // and writes the ring's dump file.
    VectorData d = MakeVector({"v"}, {{"polygon", {"1"}, {{"out", {{0.5, 0.5}}}}}});
    RenderSettings s = Settings(2, 2);
    s.vector = &d;
    RenderResult r = Render(s);
    EXPECT_FALSE(r.ok);
    // The warning is carried in the result rather than shown, and the dump file is named after the
    // message with "Error.csv" appended.
    EXPECT_EQ(r.message, "垂直の辺が連続");
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(Exists("垂直の辺が連続Error.csv"));
    // Outlines are measured without the ring test.
    s.outline = true;
    // Clears earlier messages so Shown() checks only the outline run.
    messages.shown.clear();
    EXPECT_TRUE(Render(s).ok);
    EXPECT_TRUE(Shown().empty());
}

// ------------------------------------------------------------ scanline against the distance routines

// The pixels a figure paints, by testing every pixel centre with the
// geometry kernel's distances: the definition the scanline fill and the
// bands must reproduce.
std::vector<std::string> BruteForce(const VectorData& d, const RenderSettings& s) {
    // One blank string per picture row, the north first, as in Mask.
    std::vector<std::string> rows(static_cast<std::size_t>(s.outpixely),
                                  std::string(static_cast<std::size_t>(s.outpixelx), '.'));
    for (int j = 1; j <= d.objn(); ++j) {
        FigureView f = FigureOf(d, j);
        // Built once per figure, AreaFigure gives the distance used for filled polygons and areas.
        AreaFigure area(f);
        // Only the candidate pixels around the figure's box are measured.
        const double hw = s.halfwidth;
        double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
        for (double v : d.figureX(j)) x0 = std::min(x0, v), x1 = std::max(x1, v);
        for (double v : d.figureY(j)) y0 = std::min(y0, v), y1 = std::max(y1, v);
        // Turns a world coordinate into a 1-based pixel index, adds shift and clamps to 1..n: edge
        // 3.2 over 0..24 with 24 pixels and shift -2 gives floor(3.2) + 1 - 2 = 2.
        auto bound = [](double edge, double from, double to, int n, int shift) {
            return std::clamp(static_cast<int>(std::floor((edge - from) / (to - from) * n)) + 1 + shift, 1, n);
        };
        // The figure's box is widened by twice the half width and by two more pixels on each side,
        // so no pixel within reach of the figure is skipped.
        const int c0 = bound(x0 - 2 * hw, s.outxfrom, s.outxto, s.outpixelx, -2);
        const int c1 = bound(x1 + 2 * hw, s.outxfrom, s.outxto, s.outpixelx, 2);
        const int r0 = bound(y0 - 2 * hw, s.outyfrom, s.outyto, s.outpixely, -2);
        const int r1 = bound(y1 + 2 * hw, s.outyfrom, s.outyto, s.outpixely, 2);
        for (int x = c0; x <= c1; ++x)
            for (int y = r0; y <= r1; ++y) {
                // Pixel x = 1 maps to its centre, half a pixel beyond outxfrom.
                const double px = s.outxfrom + (s.outxto - s.outxfrom) / s.outpixelx * (x - 0.5);
                const double py = s.outyfrom + (s.outyto - s.outyfrom) / s.outpixely * (y - 0.5);
                double dist = kNoDistance;
                const bool areal = f.type == "polygon" || f.type == "area";
                // Filled polygons and areas are measured by the area's distance, which must not
                // fail here. Lines, trees, points and outlines take the least distance to any
                // part's polyline.
                if (areal && !s.outline) {
                    EXPECT_FALSE(Failed(area.distance(px, py, dist)));
                } else {
                    for (const PartView& p : f.parts) {
                        std::vector<double> xs(p.x.begin(), p.x.end()), ys(p.y.begin(), p.y.end());
                        if (areal) {
                            // Rings are closed by repeating the first vertex so their last edge is
                            // measured too.
                            xs.push_back(xs[0]);
                            ys.push_back(ys[0]);
                        }
                        double dd;
                        dist_point_line(dd, px, py, static_cast<int>(xs.size()), xs, ys);
                        dist = std::min(dist, dd);
                    }
                }
                // kNoDistance means nothing was measured; the row index outpixely - y puts y = 1
                // in the last string.
                if (dist < kNoDistance && dist <= s.halfwidth)
                    rows[static_cast<std::size_t>(s.outpixely - y)][static_cast<std::size_t>(x - 1)] = '#';
            }
    }
    return rows;
}

TEST_F(RenderTest, FastPaintingMatchesTheDistanceDefinition) {
    // The fixed seed makes every run draw the same figures.
    std::mt19937 gen(12345);
    auto coord = [&](double lo, double hi, bool snap) {
        double v = std::uniform_real_distribution<double>(lo, hi)(gen);
        // Snapped coordinates put vertices and edges on pixel centres and corners.
        return snap ? std::round(v * 2) / 2 : v;
    };
    const char* types[] = {"polygon", "area", "line", "tree", "point"};
    int cases = 0;
    // Types cycle by round % 5 and snapping alternates by round, giving 32 figures of each type.
    for (int round = 0; round < 160; ++round) {
        const bool snap = round % 2 == 0;
        const std::string type = types[round % 5];
        Fig f{type, {"1"}, {}};
        // Only areas and trees get 1 to 3 parts; a point has one node and other types have 2 to
        // 13.
        const int parts = type == "area" || type == "tree" ? 1 + round % 3 : 1;
        for (int p = 0; p < parts; ++p) {
            std::vector<std::pair<double, double>> nodes;
            const int n = type == "point" ? 1 : 2 + static_cast<int>(gen() % 12);
            for (int k = 0; k < n; ++k) nodes.push_back({coord(-3, 27, snap), coord(-3, 19, snap)});
            // Some areas start with an "in" ring, whose outside counts as inside.
            const bool firstOut = round % 20 != 1;
            f.parts.push_back({type == "area"   ? ((p == 0 && firstOut) || gen() % 2 ? "out" : "in")
                               : type == "tree" ? "root"
                                                : "out",
                               nodes});
        }
        VectorData d = MakeVector({"v"}, {f});
        RenderSettings s = Settings(24, 16);
        s.vector = &d;
        s.outline = round % 7 == 3;
        const double widths[] = {1, 0.5, 2, 3.3, 0};
        // Point rounds (round % 5 == 4) step through all five widths, including 0, by round / 5,
        // while other rounds take the first four by round % 4. Each width w becomes the half width
        // w / 1.999 * sqrt(2).
        s.halfwidth = widths[round % 5 == 4 ? (round / 5) % 5 : round % 4] / 1.999 * std::sqrt(2.0);
        RenderResult r = Render(s);
        if (!r.ok) {
            // Only a ring whose test fails may stop the run; the definition fails alike.
            EXPECT_EQ(r.message, "");
            messages.shown.clear();
            continue;
        }
        // Counts the rounds that were compared; at least 121 of the 160 must get this far.
        ++cases;
        const std::vector<std::string> want = BruteForce(d, s);
        EXPECT_EQ(Mask(r.image), want) << "round " << round << " " << type;
        // Painted one row at a time, the figure covers the same pixels.
        s.limits.bandEntries = 1;
        EXPECT_EQ(Mask(Render(s).image), want) << "round " << round << " " << type << " in bands";
    }
    EXPECT_GT(cases, 120);
}

// Colours as the picture holds them, row by row.
std::vector<std::array<int, 3>> Colours(const RgbImage& img) {
    std::vector<std::array<int, 3>> out;
    for (int y = 1; y <= img.height(); ++y)
        for (int x = 1; x <= img.width(); ++x) out.push_back(Rgb(img, x, y));
    return out;
}

TEST_F(RenderTest, ColoursAreTheSameWhateverTheWorkingLimits) {
    // Overlapping figures of many colours, some values missing, painted
    // transparent, opaque and opaque by an order variable: the palette form,
    // its turn to the dense form midway and row bands give the same picture
    // as the dense form from the start (a background named but not read
    // covers nothing and asks for the dense form).
    std::mt19937 gen(777);
    auto u = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen); };
    std::vector<Fig> figs;
    for (int i = 0; i < 60; ++i) {
        // About one value in nine is "null", so some colours are missing.
        auto value = [&]() { return gen() % 9 == 0 ? std::string("null") : NumberText(std::floor(u(0, 300))); };
        const std::string type = i % 3 == 0 ? "line" : i % 3 == 1 ? "polygon" : "point";
        std::vector<std::pair<double, double>> nodes;
        const int n = type == "point" ? 1 : 3 + static_cast<int>(gen() % 5);
        for (int k = 0; k < n; ++k) nodes.push_back({u(-2, 32), u(-2, 22)});
        figs.push_back(
            {type, {value(), value(), value(), NumberText(gen() % 4)}, {{type == "line" ? "root" : "out", nodes}}});
    }
    VectorData d = MakeVector({"red", "green", "blue", "order"}, figs);
    // Mode 0 is transparent intensity, mode 1 opaque scaled colour, and mode 2 opaque intensity
    // stacked by the order variable.
    for (int mode = 0; mode < 3; ++mode) {
        RenderSettings s = Settings(30, 20);
        s.vector = &d;
        s.halfwidth = 1.3;
        s.colour = {{"red", "green", "blue"}, mode != 1, false, false, 0, 0};
        s.transparent = mode == 0;
        if (mode == 2) s.order = "order";
        s.ground = {3, 4, 5};
        RenderSettings dense = s;
        // A background named but not read covers nothing and makes the renderer use the dense form
        // from the start, which gives the reference picture.
        dense.backgroundNamed = true;
        const RenderResult want = Render(dense);
        ASSERT_TRUE(want.ok) << want.message;
        RenderSettings small = s;
        small.limits.bandEntries = 7;
        // Seven band entries and five palette colours force row bands and the turn from the
        // palette form to the dense form partway through the 60 figures.
        small.limits.paletteColours = 5;
        for (const RenderSettings& t : {s, small}) {
            const RenderResult r = Render(t);
            ASSERT_TRUE(r.ok) << r.message;
            EXPECT_EQ(Colours(r.image), Colours(want.image)) << "mode " << mode;
        }
    }
}

TEST_F(RenderTest, PictureRasterHoldsTheColoursAsNumberText) {
    RgbImage img(2, 1);
    // set takes x, y, then red, green and blue.
    img.set(1, 1, 0, 128, 255);
    img.set(2, 1, 7, 8, 9);
    RenderSettings s = Settings(2, 1);
    RasterData r;
    PictureRaster(img, s, "View of a.csv & ", r);
    ASSERT_EQ(r.valn(), 3);
    EXPECT_EQ(r.valname(1), "red");
    EXPECT_EQ(r.valname(3), "blue");
    EXPECT_EQ(r.comment, "View of a.csv & ");
    EXPECT_EQ(r.pixelx(), 2);
    EXPECT_EQ(r.pixely(), 1);
    // Values are number text with a leading blank; val takes the variable, the row and the column,
    // so val(3, 1, 2) is the blue of pixel (2, 1).
    EXPECT_EQ(r.val(1, 1, 1), " 0");
    EXPECT_EQ(r.val(2, 1, 1), " 128");
    EXPECT_EQ(r.val(3, 1, 2), " 9");

    // Row 1 of the picture (its bottom) is the raster's southern row 1, so
    // the file, written north first, shows the top of the picture first.
    RgbImage tall(1, 2);
    tall.set(1, 1, 10, 11, 12);
    tall.set(1, 2, 20, 21, 22);
    s = Settings(1, 2);
    PictureRaster(tall, s, "", r);
    ASSERT_EQ(r.pixely(), 2);
    // The raster's y range is the settings' 0..2.
    EXPECT_EQ(r.yfrom, 0);
    EXPECT_EQ(r.yto, 2);
    EXPECT_EQ(r.val(1, 1, 1), " 10");
    EXPECT_EQ(r.val(1, 2, 1), " 20");
    EXPECT_EQ(r.val(3, 2, 1), " 22");
}

}  // namespace
}  // namespace tv
