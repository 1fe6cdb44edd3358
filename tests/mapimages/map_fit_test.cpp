// The control-point fits and the resampling: the identity list, a quarter
// turn, the pair thresholds, ties, the log, the grid from the range boxes,
// each resampling method, and the camera model.
#include <gtest/gtest.h>

#include <cmath>

#include "core/numform.h"
#include "core/raster_file.h"
#include "mapimages/bmp_resample.h"
#include "mapimages/map_fit.h"
#include "core/feedback.h"
#include "platform/random.h"
#include "core/pi.h"
#include "tests/core/file_fixture.h"

namespace tv {
namespace {

using testing::FileTest;

std::vector<ControlPoint> IdentityPoints() { return {{1, 1, 1, 1, 0}, {1, 100, 1, 100, 0}, {100, 1, 100, 1, 0}}; }

class MapFitTest : public FileTest {};

TEST_F(MapFitTest, IdentityList) {
    MapFitSettings set;
    set.bmppixelx = 200;
    set.bmppixely = 150;
    std::vector<std::string> labels;
    const MapFitResult r =
        MapFit(IdentityPoints(), FitState{}, set, Feedback([&](const std::string& t) { labels.push_back(t); }));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_NEAR(r.bestError, 0, 1e-9);
    const FitState& s = r.state;
    EXPECT_DOUBLE_EQ(s.RealRange, 99);
    EXPECT_NEAR(s.MapScale, s.RealRange / 1000, 1e-12);
    const double rot = s.MapRotation > kPiNearest ? s.MapRotation - 2 * kPiNearest : s.MapRotation;
    EXPECT_NEAR(rot, 0, 1e-12);
    EXPECT_NEAR(s.ShiftX, s.RealMinX, 1e-9);
    EXPECT_NEAR(s.ShiftY, s.RealMinY, 1e-9);
    // The proposed range is the image, up to rounding.
    const double want[5] = {0, 200, 0, 150, 1};
    for (int k = 0; k < 5; ++k) {
        double v = -1;
        ASSERT_TRUE(StrictNumber(r.boxes[k], v)) << r.boxes[k];
        EXPECT_NEAR(v, want[k], 1e-9) << k;
    }
    EXPECT_EQ(labels.front(), " 1回　計算中");
    EXPECT_EQ(labels[1], " 2回　誤差 0pixel");
    EXPECT_EQ(labels[2], " 3回　誤差 0pixel");
    EXPECT_EQ(labels.back(), "完了　誤差 0pixel");
    // The log: skew direction 0 and skew scale 100 on lines 1 and 2.
    const std::string log = ReadUtf8("BmpLoad.log.csv");
    EXPECT_EQ(log.substr(0, log.find("\r\n縮")), "偏方向（度）,  0 \r\n偏方向縮尺（％）,  100 ");
    EXPECT_NE(log.find("\r\n 1 , 100 , 1 , 100 ,"), std::string::npos) << log;
    // Inner box of the identity equals the outer one.
    set.inner = true;
    const MapFitResult inner = MapFit(IdentityPoints(), FitState{}, set, Feedback());
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(LeadingNumber(inner.boxes[k]), LeadingNumber(r.boxes[k]), 1e-9);
}

TEST_F(MapFitTest, QuarterTurn) {
    // Real (x, y) shows at pixel (-y, x) + (300, 0): a quarter turn.
    std::vector<ControlPoint> pts;
    for (auto [x, y] : {std::pair{10.0, 20.0}, {200.0, 40.0}, {50.0, 250.0}, {180.0, 260.0}})
        pts.push_back({300 - y, x, x, y, 0});
    MapFitSettings set;
    set.bmppixelx = 300;
    set.bmppixely = 300;
    const MapFitResult r = MapFit(pts, FitState{}, set, Feedback());
    ASSERT_TRUE(r.ok);
    EXPECT_NEAR(r.state.MapRotation, kPiNearest / 2, 1e-9);
    set.inner = true;
    const MapFitResult inner = MapFit(pts, FitState{}, set, Feedback());
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(LeadingNumber(inner.boxes[k]), LeadingNumber(r.boxes[k]), 1e-9);
    // The other sense.
    for (auto& p : pts) std::tie(p.pixelX, p.pixelY) = std::pair{p.realY, 300 - p.realX};
    EXPECT_NEAR(MapFit(pts, FitState{}, set, Feedback()).state.MapRotation, 3 * kPiNearest / 2, 1e-9);
}

TEST_F(MapFitTest, OverlapCommitsNothing) {
    FitState old;
    old.RealMinX = 5;
    old.RealRange = 7;
    old.MapScale = 3;
    MapFitSettings set;
    set.bmppixelx = set.bmppixely = 100;
    // Equal pixel positions: every pair dropped.
    std::vector<ControlPoint> same = {{5, 5, 0, 0, 0}, {5, 5, 10, 0, 0}, {5, 5, 0, 10, 0}};
    MapFitResult r = MapFit(same, old, set, Feedback());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "ポイントが重なっています");
    // Equal real positions: no frame.
    std::vector<ControlPoint> oneReal = {{1, 1, 4, 4, 0}, {50, 1, 4, 4, 0}, {1, 50, 4, 4, 0}};
    r = MapFit(oneReal, old, set, Feedback());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "ポイントが重なっています");
    EXPECT_FALSE(MapFit({{1, 1, 1, 1, 0}, {2, 2, 2, 2, 0}}, old, set, Feedback()).ok);
}

TEST_F(MapFitTest, PairThresholds) {
    // Points 1 and 2 lie at exactly 1/100 of the diagonals: the real
    // distance is accepted at equality, the pixel distance is not. Without
    // the pair only two others remain; they are enough.
    // Real diagonal 100√2 → threshold √2; pixel diagonal likewise.
    std::vector<ControlPoint> pts = {{0, 0, 0, 0, 0}, {1, 1, 1, 1, 0}, {100, 0, 100, 0, 0}, {0, 100, 0, 100, 0}};
    MapFitSettings set;
    set.bmppixelx = set.bmppixely = 100;
    // Three points, two of them at the pixel threshold from each other: only
    // pairs (1,3), (1,4), (2,3), (2,4), (3,4) remain; the fit succeeds.
    EXPECT_TRUE(MapFit(pts, FitState{}, set, Feedback()).ok);
    // Only one pair beyond the threshold: overlap.
    std::vector<ControlPoint> two = {{0, 0, 0, 0, 0}, {1, 1, 100, 100, 0}, {100, 100, 101, 101, 0}};
    const MapFitResult r = MapFit(two, FitState{}, set, Feedback());
    EXPECT_EQ(r.message, "ポイントが重なっています");
}

TEST_F(MapFitTest, JitterDrawsAndTies) {
    // Without jitter two fits agree exactly; with jitter they differ.
    std::vector<ControlPoint> pts = {{10, 12, 0, 0, 0}, {90, 11, 80, 0, 0}, {12, 88, 0, 80, 0}, {91, 92, 80, 80, 0}};
    MapFitSettings set;
    set.bmppixelx = set.bmppixely = 100;
    const MapFitResult a = MapFit(pts, FitState{}, set, Feedback());
    const MapFitResult b = MapFit(pts, FitState{}, set, Feedback());
    EXPECT_EQ(a.state.MapScale, b.state.MapScale);
    EXPECT_EQ(a.state.ShiftX, b.state.ShiftX);
    int cycles = 0;
    bool tick = true;
    set.jitter = [&] { return tick; };
    SeedRandom(7);
    std::vector<std::string> labels;
    // Unticking during the fit ends it after the current cycle.
    const MapFitResult j = MapFit(pts, FitState{}, set, Feedback([&](const std::string& t) {
                                      labels.push_back(t);
                                      if (t.rfind(" 3回", 0) == 0 && ++cycles == 2) tick = false;
                                  }));
    ASSERT_TRUE(j.ok);
    EXPECT_NE(j.state.MapScale, a.state.MapScale);
    EXPECT_LE(j.bestError, a.bestError + 1);
    EXPECT_EQ(cycles, 2);
    EXPECT_EQ(labels.size(), 1u + 4u + 1u);
}

TEST_F(MapFitTest, ReadSizecalc) {
    MapFitSettings set;
    set.bmppixelx = set.bmppixely = 100;
    const FitState s = MapFit(IdentityPoints(), FitState{}, set, Feedback()).state;
    const std::string boxes[5] = {"0", "1000", "0", "1000", "3"};
    OutputGrid g;
    ASSERT_TRUE(readSizecalc(boxes, s, g));
    EXPECT_EQ(g.pixelx, 333);
    EXPECT_EQ(g.pixely, 333);
    EXPECT_EQ(GridSizeText(g), " 333 pixel  × 333 pixel  ");
    EXPECT_EQ(NumberText(s.toRealX(g.xto)), " 999");
    EXPECT_EQ(NumberText(s.toRealY(g.yto)), " 999");
    EXPECT_EQ(NumberText(s.toRealX(g.xfrom)), " 0");
    const std::vector<std::array<std::string, 5>> bad = {
        {"0", "1000", "0", "1000", "0"}, {"0", "1000", "0", "1000", "-1"}, {"-", "1000", "0", "1000", "1"},
        {"0", "", "0", "1000", "1"},     {"0", "1000", "0", "abc", "1"},   {"5", "5", "0", "1000", "1"},
        {"0", "1000", "9", "3", "1"},    {"0", "0.5", "0", "1000", "1"},   {"0", "1e300", "0", "1e300", "1e-300"}};
    for (const auto& b : bad) {
        const std::string bx[5] = {b[0], b[1], b[2], b[3], b[4]};
        EXPECT_FALSE(readSizecalc(bx, s, g)) << b[0] << " " << b[1] << " " << b[2] << " " << b[3] << " " << b[4];
    }
    EXPECT_FALSE(readSizecalc(boxes, FitState{}, g)) << "no fit yet";
}

// An image whose colour tells the pixel: red = column, green = row.
RgbImage Ramp(int w, int h) {
    RgbImage img(w, h);
    for (int y = 1; y <= h; ++y)
        for (int x = 1; x <= w; ++x) img.set(x, y, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7);
    return img;
}

FitState Identity() {
    FitState s;
    s.RealMinX = 0, s.RealMinY = 0, s.RealRange = 1000;
    s.SkewScale = 1, s.MapScale = 1;
    return s;
}

TEST(Resample, Methods) {
    // Pixel (c, r), 1-based, covers image coordinates c-1..c; an identity
    // transform maps the sub-samples at 1/6, 1/2, 5/6 of a 2-pixel cell to
    // the pixels rounded from 0.33, 1, 1.67: columns 1, 2, 3 of the image.
    RgbImage img = Ramp(4, 4);
    BmpResampleSettings set;
    set.grid = {2, 2, 0, 4, 0, 4};
    RasterData d;
    for (auto m :
         {ResampleMethod::Thin, ResampleMethod::Mean, ResampleMethod::Mode, ResampleMethod::Max, ResampleMethod::Min}) {
        set.method = m;
        ASSERT_TRUE(ResampleImage(img, Identity(), set, d));
        ASSERT_EQ(d.valname(1), "red");
        ASSERT_EQ(d.valname(3), "blue");
        const char* want[] = {"", " 2", " 2", " 1", " 3", " 1"};
        EXPECT_EQ(d.val(1, 1, 1), want[static_cast<int>(m)]) << static_cast<int>(m);
        EXPECT_EQ(d.val(2, 1, 1), want[static_cast<int>(m)]) << static_cast<int>(m);
        EXPECT_EQ(d.val(3, 1, 1), " 7");
    }
    // Mean over two valid samples: half a pixel.
    RgbImage two(1, 1);
    two.set(1, 1, 100, 0, 0);
    set.method = ResampleMethod::Mean;
    set.grid = {1, 1, -0.5, 0.5, 0, 1};  // samples at x 0.33, 0.5 (out), y inside
    ASSERT_TRUE(ResampleImage(two, Identity(), set, d));
    EXPECT_EQ(d.val(1, 1, 1), " 100");
    // A cell off the image is missing.
    set.grid = {1, 1, 50, 60, 50, 60};
    ASSERT_TRUE(ResampleImage(img, Identity(), set, d));
    EXPECT_EQ(d.val(1, 1, 1), "null");
    EXPECT_EQ(d.val(3, 1, 1), "null");
}

TEST(Resample, MeanMaxModeOfChosenSamples) {
    // A 3 × 3 image whose pixels are the nine sub-samples of one 3-pixel cell.
    auto run = [](const RgbImage& img, ResampleMethod m) {
        BmpResampleSettings set;
        set.grid = {1, 1, 0, 3, 0, 3};
        set.method = m;
        RasterData d;
        EXPECT_TRUE(ResampleImage(img, Identity(), set, d));
        return std::array<std::string, 3>{std::string(d.val(1, 1, 1)), std::string(d.val(2, 1, 1)),
                                          std::string(d.val(3, 1, 1))};
    };
    // Sub-samples at 3 × 0.1667, 1.5 and 3 × 0.8333 round to 1, 2, 2:
    // columns and rows 2, 3, 3 of the image. Pixel (3, 3) takes four samples,
    // (2, 3) and (3, 2) two each, (2, 2) one; in sampling order (x outer):
    // (2,2) (2,3) (2,3) (3,2) (3,3) (3,3) (3,2) (3,3) (3,3).
    RgbImage img(3, 3);
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 3; ++x) img.set(x, y, 10, 200, 30);
    img.set(3, 3, 20, 100, 40);
    EXPECT_EQ(run(img, ResampleMethod::Max), (std::array<std::string, 3>{" 20", " 200", " 40"}));
    EXPECT_EQ(run(img, ResampleMethod::Min), (std::array<std::string, 3>{" 10", " 100", " 30"}));
    // Five samples of one colour beat four of another.
    EXPECT_EQ(run(img, ResampleMethod::Mode), (std::array<std::string, 3>{" 10", " 200", " 30"}));
    const auto mean = run(img, ResampleMethod::Mean);
    EXPECT_EQ(mean[0], NumberText((5 * 10 + 4 * 20) / 9.0));
    // Four against four: the colour met first wins.
    RgbImage tie(3, 3);
    tie.set(2, 2, 1, 1, 1);
    tie.set(2, 3, 5, 5, 5);
    tie.set(3, 2, 5, 5, 5);
    tie.set(3, 3, 9, 9, 9);
    EXPECT_EQ(run(tie, ResampleMethod::Mode)[0], " 5");
    // Colours that differ only in blue are two colours: four of 9 win.
    tie.set(3, 2, 5, 5, 6);
    EXPECT_EQ(run(tie, ResampleMethod::Mode)[0], " 9");
    // "平均" of 100 and 101 keeps the half.
    RgbImage halves(3, 3);
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 3; ++x) halves.set(x, y, x == 3 ? 101 : 100, 0, 0);
    BmpResampleSettings one;
    one.grid = {1, 1, 0, 3, 1.4, 1.6};  // one row of samples on image row 2; columns 2, 3, 3
    one.method = ResampleMethod::Mean;
    RasterData d;
    ASSERT_TRUE(ResampleImage(halves, Identity(), one, d));
    EXPECT_EQ(d.val(1, 1, 1), NumberText((100 + 2 * 101) / 3.0));
}

TEST_F(MapFitTest, GridsWriteTheFileOfTheDataSet) {
    // Means with fractions, cells off the image ("null") and a comment: the
    // file written from the grids is byte for byte the data set's file.
    BmpResampleSettings set;
    set.grid = {5, 3, -2.5, 5.5, 0.2, 4.7};
    set.method = ResampleMethod::Mean;
    set.comment = "BMP file ramp.bmp";
    RasterData d;
    ASSERT_TRUE(ResampleImage(Ramp(4, 4), Identity(), set, d));
    ResampledImage g;
    ASSERT_TRUE(ResampleGrids(Ramp(4, 4), Identity(), set, g));
    ASSERT_EQ(d.val(1, 1, 1), "null");
    int erf = 0;
    erf = Told(RasterFileWrite("texts.csv", d, FileContext{}));
    ASSERT_EQ(erf, 0);
    erf = Told(ResampledFileWrite("grids.csv", g, FileContext{}));
    ASSERT_EQ(erf, 0);
    EXPECT_EQ(ReadRaw("grids.csv"), ReadRaw("texts.csv"));
    // A file that cannot be written is told and refused.
    erf = Told(ResampledFileWrite("no/such/folder/grids.csv", g, FileContext{}));
    EXPECT_EQ(erf, 1);
    EXPECT_EQ(Shown().size(), 1u);
}

TEST(Resample, RefusesHugeGrid) {
    BmpResampleSettings set;
    set.grid = {100000, 100000, 0, 1, 0, 1};
    RasterData d;
    const RunStatus r = ResampleImage(Ramp(2, 2), Identity(), set, d);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("出力グリッドが大きすぎます"), std::string::npos);
}

TEST(Camera, Projection) {
    double u = 9, v = 9, t = 0;
    // Camera at the origin looking along +x (azimuth 0, tilt 0).
    EXPECT_TRUE(CameraProject(0, 0, 0, 0, 0, 10, 0, 0, u, v, &t));
    EXPECT_LT(t, 0);
    EXPECT_NEAR(u, 0, 1e-15);
    EXPECT_NEAR(v, 0, 1e-15);
    // Looking straight down (azimuth -π/2, tilt π/2) the depth is the height
    // difference exactly: a point at the camera's height lies in t = 0 and is
    // rejected; one below is seen. One behind the camera is rejected.
    EXPECT_FALSE(CameraProject(0, 0, 5, -kPiNearest / 2, kPiNearest / 2, 3, 4, 5, u, v, &t));
    EXPECT_EQ(t, 0);
    EXPECT_TRUE(CameraProject(0, 0, 5, -kPiNearest / 2, kPiNearest / 2, 3, 4, 4, u, v, &t));
    EXPECT_FALSE(CameraProject(0, 0, 0, 0, 0, -3, 0, 0, u, v));
    // Left of the axis grows p; below it grows s.
    EXPECT_TRUE(CameraProject(0, 0, 0, 0, 0, 10, 1, -2, u, v));
    EXPECT_NEAR(u, 0.1, 1e-12);
    EXPECT_NEAR(v, 0.2, 1e-12);
    // On the axis: the image centre, whatever the scale and rotation.
    FitState s;
    s.CameraAzimuth = 0.3;
    s.CameraTilt = 0.2;
    s.MapScale = 123;
    s.MapRotation = 2;
    s.ImageCentreX = 50.5;
    s.ImageCentreY = 41.5;
    int px = -1, py = -1;
    const double X = 100 * std::cos(0.3) * std::cos(0.2), Y = 100 * std::sin(0.3) * std::cos(0.2),
                 Z = -100 * std::sin(0.2);
    EXPECT_TRUE(RealToPixel(s, 1, Z, X, Y, px, py));
    EXPECT_EQ(px, 50);
    EXPECT_EQ(py, 42);
    px = py = 7;
    EXPECT_FALSE(RealToPixel(s, 1, Z, -X, -Y, px, py));
    EXPECT_EQ(px, 7);
}

TEST_F(MapFitTest, CameraNoCandidates) {
    // All pixel positions equal: no usable pair anywhere, no candidate.
    std::vector<ControlPoint> pts;
    for (int k = 0; k < 5; ++k) pts.push_back({10, 10, double(k * 10), double(k * k), double(k)});
    FitState old;
    old.CameraX = 42;
    CameraFitSettings set;
    set.bmppixelx = set.bmppixely = 100;
    const CameraFitResult r = CameraFit(pts, old, set, Feedback());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.candidates, 0);
    EXPECT_EQ(r.bestError, 1E+300);
    EXPECT_EQ(r.state.CameraX, 42);
    EXPECT_EQ(r.label.substr(0, r.label.find("pixel")), "完了　誤差 1E+300");
    EXPECT_FALSE(Exists("BmpLoad.log.csv"));
}

TEST_F(MapFitTest, CameraFitFindsASyntheticCamera) {
    // Eight points photographed by a known camera; the camera stands where
    // the search can reach it (a fifth of a cell off a cell centre of the
    // search cube, azimuth 180 degrees, tilt 30 degrees). The fitted camera
    // maps each point back onto its image position within a pixel.
    const double pts3[8][3] = {{0, 0, 0},    {100, 0, 5}, {0, 100, 20}, {100, 100, 10},
                               {50, 30, 15}, {20, 70, 0}, {80, 60, 8},  {60, 90, 3}};
    // The fit frame is 10 × the real coordinates here (extent 100, minima 0):
    // centroid (512.5, 562.5, 76.25), half-size H of the cube from its
    // diagonal, cells of 2H / 100.
    const double H = std::sqrt(1000.0 * 1000 * 2 + 200.0 * 200) / 2 / std::tan(22.5 * kPiNearest / 180),
                 cell = 2 * H / 100;
    auto at = [&](double m, int i) { return (m - H + cell * (i - 0.5) + 0.2 * cell) / 10; };
    const double cx = at(512.5, 78), cy = at(562.5, 50), cz = at(76.25, 60), az = kPiNearest, el = kPiNearest / 6,
                 S = 400, rho = kPiNearest;
    std::vector<ControlPoint> pts;
    for (const auto& q : pts3) {
        double u = 0, v = 0;
        ASSERT_TRUE(CameraProject(cx, cy, cz, az, el, q[0], q[1], q[2], u, v));
        ControlPoint c;
        c.pixelX = S * (u * std::cos(rho) - v * std::sin(rho)) + 320;
        c.pixelY = S * (u * std::sin(rho) + v * std::cos(rho)) + 240;
        c.realX = q[0];
        c.realY = q[1];
        c.realZ = q[2];
        pts.push_back(c);
    }
    CameraFitSettings set;
    set.bmppixelx = 640;
    set.bmppixely = 480;
    const CameraFitResult r = CameraFit(pts, FitState{}, set, Feedback());
    ASSERT_TRUE(r.ok);
    EXPECT_LT(r.bestError, 1) << r.state.CameraX << " " << r.state.CameraY << " " << r.state.CameraZ;
    for (const ControlPoint& c : pts) {
        int px = 0, py = 0;
        ASSERT_TRUE(RealToPixel(r.state, 1, r.state.toFrameZ(c.realZ), r.state.toFrameX(c.realX),
                                r.state.toFrameY(c.realY), px, py));
        EXPECT_LE(std::abs(px - c.pixelX), 1.0) << c.realX << " " << c.realY;
        EXPECT_LE(std::abs(py - c.pixelY), 1.0) << c.realX << " " << c.realY;
    }
}

}  // namespace
}  // namespace tv
