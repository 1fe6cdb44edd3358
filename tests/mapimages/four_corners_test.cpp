// The four-corner converter's work: degree entry and list lines, the corner
// list with its refusals, the corner set-up (edges, divisions, grid, cell
// size), the sampling order and positions (projected numbers held to PROJ),
// samples outside the image, the cell means and the gap filling, and the
// run's refusals.
#include <gtest/gtest.h>

#include <cmath>

#include "core/coord_systems.h"
#include "core/field_reader.h"
#include "core/numform.h"
#include "core/raster_file.h"
#include "mapimages/four_corners.h"
#include "mapimages/point_list.h"
#include "tests/core/file_fixture.h"

namespace tv {
namespace {

using testing::Crlf;
using testing::FileTest;

class FourCornersTest : public FileTest {};

// An image whose pixel (c, r) has red 10 c, green 10 r, blue 7.
RgbImage Indexed(int w, int h) {
    RgbImage img(w, h);
    for (int r = 1; r <= h; ++r)
        for (int c = 1; c <= w; ++c)
            img.set(c, r, static_cast<std::uint8_t>(10 * c), static_cast<std::uint8_t>(10 * r), 7);
    return img;
}

// Corners on the image rectangle (0, 0)..(w, h), tied to a longitude and
// latitude rectangle.
CornerSet Rectangle(double w, double h, double lon0, double lon1, double lat0, double lat1) {
    return {Corner{0, 0, lon0, lat0}, Corner{0, h, lon0, lat1}, Corner{w, h, lon1, lat1}, Corner{w, 0, lon1, lat0}};
}

ProjectionOrigin ZoneIX() { return UtmZoneRule(36, 139 + 50.0 / 60, 0); }

std::vector<std::vector<std::string>> Records(const std::string& text) {
    std::vector<std::vector<std::string>> out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t e = text.find("\r\n", at);
        out.push_back(SplitLine(text.substr(at, e - at)));
        at = e + 2;
    }
    return out;
}

// A raster file read back as the windows read it: without its trailing
// commas, checked, read.
RasterData ReadBack(const std::string& path) {
    int erf = 0;
    RasterSize size;
    FileContext ctx;
    erf = Told(filecomma(path, "back.tmp"));
    erf = Told(RasterFileSize("back.tmp", size, ctx));
    EXPECT_EQ(erf, 0);
    RasterData d;
    erf = Told(RasterFileRead("back.tmp", d, ctx));
    EXPECT_EQ(erf, 0);
    return d;
}

// A corner's boxes: each a number as a whole; the sign of the degrees holds
// for the minutes and seconds, "-0" too. A box that holds no number, and
// minutes or seconds against the degrees' sign, are refused naming the box,
// the value untouched.
TEST(FourCornerEntry, DegreesMinutesSeconds) {
    struct Case {
        const char *d, *m, *s;
        double want;
        const char* message;  // null: read
    };
    const char* advice =
        "南緯や西経は度に「-」を付け（度が0なら「-0」），分と秒には符号を付けないか度と同じ符号を付けてください";
    const Case cases[] = {
        {"0", "0", "0", 0, nullptr},
        {"139", "30", "0", 139.5, nullptr},
        {" 35 ", "0", "36", 35.01, nullptr},
        {"-35", "30", "0", -35.5, nullptr},
        {"-35", "-30", "0", -35.5, nullptr},
        {"-0", "30", "0", -0.5, nullptr},
        {"0", "-30", "0", -0.5, nullptr},
        {"－140", "0", "0", 0,
         "左下の経度の度「－140」が数値ではありません．半角の数値を入力してください　地点は登録していません"},
        {"140", "nan", "0", 0,
         "左下の経度の分「nan」が数値ではありません．半角の数値を入力してください　地点は登録していません"},
        {"140", "0", "12abc", 0,
         "左下の経度の秒「12abc」が数値ではありません．半角の数値を入力してください　地点は登録していません"},
        {"140", "0", "", 0,
         "左下の経度の秒「」が数値ではありません．半角の数値を入力してください　地点は登録していません"},
        {"140", "0", "inf", 0,
         "左下の経度の秒「inf」が数値ではありません．半角の数値を入力してください　地点は登録していません"},
        {"35", "-30", "0", 0, "sign"},
        {"0", "-30", "36", 0, "sign"},
    };
    for (const Case& c : cases) {
        double v = 7;
        const RunStatus r = DegreesFromTexts("左下の経度", c.d, c.m, c.s, v);
        EXPECT_EQ(bool(r), c.message == nullptr) << c.d << "|" << c.m << "|" << c.s;
        if (!c.message) {
            EXPECT_EQ(v, c.want) << c.d << "|" << c.m << "|" << c.s;
            continue;
        }
        EXPECT_EQ(v, 7);
        EXPECT_EQ(r.message, std::string(c.message) == "sign"
                                 ? std::string("「左下の経度」の度・分・秒の符号が食い違っています．") + advice +
                                       "　地点は登録していません"
                                 : std::string(c.message));
    }
}

TEST(FourCornerEntry, NamesAndListLines) {
    EXPECT_EQ(CornerName(1), "左下");
    EXPECT_EQ(CornerName(2), "左上");
    EXPECT_EQ(CornerName(3), "右上");
    EXPECT_EQ(CornerName(4), "右下");
    EXPECT_EQ(CornerName(7), "右下");
    EXPECT_EQ(CornerListLine(1, Corner{3, 4, 139.5, 35.25}), "左下:  139.5,  35.25");
    EXPECT_EQ(CornerListLine(4, Corner{0, 0, -0.5, 0}), "右下: -.5,  0");
}

TEST_F(FourCornersTest, ListWritesAndReadsBack) {
    CornerList l;
    l.CornerNo = 4;
    l.corners = {{0.5, 12, 139.5, 35.25}, {1, 300.25, 139.5, 35.5}, {400, 300, 139.75, 35.5}};
    ASSERT_TRUE(WriteCornerList(kPointListFile, l));
    EXPECT_EQ(ReadRaw(kPointListFile), Crlf({"4", "0.5,12,139.5,35.25", "1,300.25,139.5,35.5", "400,300,139.75,35.5"}));
    CornerList back;
    ASSERT_TRUE(ReadCornerList(kPointListFile, back));
    EXPECT_EQ(back.CornerNo, 4);
    ASSERT_EQ(back.corners.size(), 3u);
    EXPECT_EQ(back.corners[1].pixelY, 300.25);
    EXPECT_EQ(back.corners[2].lon, 139.75);
}

TEST_F(FourCornersTest, ListRefusalsLeaveTheCornersUnchanged) {
    const std::string bad = "ポイントファイルの内容が正しくありません　" + std::string(kPointListFile);
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"first record 0", Crlf({"0"})},
        {"first record 102", Crlf({"102"})},
        {"first record 150", Crlf({"150", "1,1,1,1"})},
        {"not whole", Crlf({"2.5", "1,1,1,1"})},
        {"fewer records", Crlf({"3", "1,1,139,35"})},
        {"short record", Crlf({"2", "1,1,139"})},
        {"not a number", Crlf({"2", "1,x,139,35"})},
        {"control-point layout", Crlf({"0", "2", "1,1,1,1"})},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        WriteRaw(kPointListFile, c.text);
        CornerList l;
        l.CornerNo = 2;
        l.corners = {{5, 6, 7, 8}};
        const RunStatus r = ReadCornerList(kPointListFile, l);
        EXPECT_FALSE(r) << c.what;
        EXPECT_EQ(r.message, bad) << c.what;
        EXPECT_EQ(l.CornerNo, 2) << c.what;
        ASSERT_EQ(l.corners.size(), 1u);
        EXPECT_EQ(l.corners[0].lon, 7) << c.what;
    }
    std::filesystem::remove(kPointListFile);
    CornerList l;
    EXPECT_EQ(ReadCornerList(kPointListFile, l).message,
              "ポイントファイルが読めません　" + std::string(kPointListFile));
    // 101 is the largest count: 100 corners; later records are not read.
    std::string text = "101\r\n";
    for (int i = 0; i < 100; ++i) text += "1,2,3,4\r\n";
    WriteRaw(kPointListFile, text + "junk\r\n");
    ASSERT_TRUE(ReadCornerList(kPointListFile, l));
    EXPECT_EQ(l.CornerNo, 101);
    EXPECT_EQ(l.corners.size(), 100u);
}

TEST(FourCornerSetup, EdgesAndDivisions) {
    // A right edge that leans is measured by its y difference alone.
    const std::array<double, 4> x{0, 0, 30, 50}, y{0, 40, 40, 0};
    const auto e = EdgeLengths(x, y);
    EXPECT_EQ(e[EdgeBottom], 50);
    EXPECT_EQ(e[EdgeTop], 30);
    EXPECT_EQ(e[EdgeLeft], 40);
    EXPECT_EQ(e[EdgeRight], 40);
    std::string across, up;
    DivisionProposal({10.9, 12.2, 7.5, 8.4}, across, up);
    EXPECT_EQ(across, "11");
    EXPECT_EQ(up, "7");
}

TEST(FourCornerSetup, GridAndProposedCellSize) {
    // Extents 2000 m by 1000 m over 200 by 100 pixels: s = 10 m.
    const std::array<double, 4> x{500, 500, 2500, 2500}, y{-300, 700, 700, -300};
    const std::array<double, 4> pix{200, 200, 100, 100};
    const CornerProjection p = GridFromCorners(x, y, pix);
    ASSERT_TRUE(p.gridDone);
    EXPECT_EQ(p.grid.ExtentX, 2000);
    EXPECT_EQ(p.grid.ExtentY, 1000);
    EXPECT_EQ(p.grid.pixelx, 200);
    EXPECT_EQ(p.grid.pixely, 100);
    EXPECT_EQ(p.grid.xfrom, 500);
    EXPECT_EQ(p.grid.xto, 2500);
    EXPECT_EQ(p.grid.yfrom, -300);
    EXPECT_EQ(p.grid.yto, 700);
    EXPECT_EQ(p.grid.CellSize, 7.5);
    EXPECT_EQ(NumberText(p.grid.CellSize), " 7.5");
    EXPECT_EQ(p.grid.SampleRefSize, 7.5);
    // Leaving the cell-size box: 267 by 133, the reference size kept.
    CornerGrid g = p.grid;
    ASSERT_TRUE(ApplyCellSize(g, " 7.5"));
    EXPECT_EQ(g.pixelx, 267);
    EXPECT_EQ(g.pixely, 133);
    EXPECT_EQ(g.xto, 500 + 267 * 7.5);
    EXPECT_EQ(g.yto, -300 + 133 * 7.5);
    EXPECT_EQ(g.SampleRefSize, 7.5);
    ASSERT_TRUE(ApplyCellSize(g, "20"));
    EXPECT_EQ(g.pixelx, 100);
    EXPECT_EQ(g.CellSize, 20);
    EXPECT_EQ(g.SampleRefSize, 7.5);
}

TEST(FourCornerSetup, Refusals) {
    const std::array<double, 4> x{500, 500, 2500, 2500}, y{-300, 700, 700, -300};
    // A bottom edge of 0 pixels: extents measured, no grid.
    const CornerProjection p = GridFromCorners(x, y, {0, 200, 100, 100});
    EXPECT_FALSE(p);
    EXPECT_EQ(p.message, "コントロールポイントに問題があります");
    EXPECT_FALSE(p.gridDone);
    EXPECT_EQ(p.grid.ExtentX, 2000);
    EXPECT_EQ(p.grid.pixelx, 0);
    // All four corners at one place on the ground: no column.
    const CornerProjection q = GridFromCorners({1, 1, 1, 1}, {2, 2, 2, 2}, {200, 200, 100, 100});
    EXPECT_FALSE(q);
    EXPECT_FALSE(q.gridDone);
    EXPECT_EQ(q.message, "出力の画素数が0になります．四隅の位置と画素サイズを確かめてください");
    // Cell sizes that are not positive numbers (full-width digits included), or leave no row.
    CornerGrid g = GridFromCorners(x, y, {200, 200, 100, 100}).grid;
    for (const char* text : {"", "0", "-5", "abc", "7.5m", "nan", "１０"}) {
        CornerGrid h = g;
        EXPECT_EQ(ApplyCellSize(h, text).message, "画素サイズには正の半角の数を指定してください") << text;
        EXPECT_EQ(h.pixelx, 200);
    }
    CornerGrid h = g;
    EXPECT_FALSE(ApplyCellSize(h, "2001"));
    EXPECT_EQ(h.pixely, 100);
}

TEST(FourCornerSetup, AutomaticZoneTakesTheMeanLongitude) {
    const CornerSet c = Rectangle(100, 100, 140.1, 140.3, 35, 35.1);
    const ProjectionOrigin o = UtmZoneRule(0, 0, MeanCornerLongitude(c));
    EXPECT_EQ(NumberText(o.ckeido0), " 141");
    EXPECT_EQ(o.utm, 1);
    const CornerProjection p = ProjectCorners(c, EdgePixelLengths(c), o, Ellipsoid::GRS80);
    ASSERT_TRUE(p.gridDone);
    // West of the meridian, about 35 degrees north of the equator.
    EXPECT_LT(p.cornerX[0], -60000);
    EXPECT_GT(p.cornerY[0], 3.8e6);
}

// The set-up refuses the first corner beyond reach; where the automatic zone
// takes the meridian used from the corners, it tells their span instead, as
// choosing the zone again would give the same meridian.
TEST(FourCornerSetup, CornersBeyondReach) {
    const CornerSet c = Rectangle(100, 100, 123, 154, 24, 25);
    struct Case {
        const char* what;
        ProjectionOrigin origin;
        std::string message;
    } cases[] = {
        {"the automatic zone", UtmZoneRule(0, 0, MeanCornerLongitude(c)),
         "データは西端の左下の経度 123 度から東端の右上の経度 154 度まで広がり，データから選ばれる中央経線 141 "
         "度ではその全体を 1 m "
         "の精度で投影できません．画像を地域ごとに分けるか，地域ごとにその地域を含むゾーンか座標系を選んでください"},
        {"a typed meridian", UtmZoneRule(0, 135, 0),
         "右上の経度 154 度は中央経線 135 度から遠く，1 m "
         "の精度で投影できません．この位置を含むゾーンか座標系を選ぶか，「ＵＴＭ　ゾーン自動設定」を選び直して「←」"
         "を押し，データに中央経線を選ばせてください"},
        {"system IX", UtmZoneRule(36, 139 + 50 / 60.0, 0),
         "左下の経度 123 度は中央経線 139.8333 度から遠く，1 m "
         "の精度で投影できません．この位置を含むゾーンか座標系を選ぶか，「ＵＴＭ　ゾーン自動設定」を選び直して「←」"
         "を押し，データに中央経線を選ばせてください"},
    };
    for (const Case& k : cases) EXPECT_EQ(CornersBeyondReach(c, k.origin, Ellipsoid::GRS80), k.message) << k.what;
    EXPECT_EQ(
        CornersBeyondReach(Rectangle(100, 100, 140.1, 140.3, 35, 35.1), UtmZoneRule(0, 0, 140.2), Ellipsoid::GRS80),
        "");
}

TEST(FourCornerRun, Origin) {
    ProjectionOrigin o;
    EXPECT_EQ(RunOrigin("", "139", o).message, "座標系の原点を指定してください");
    EXPECT_EQ(RunOrigin("36", "", o).message, "座標系の原点を指定してください");
    EXPECT_EQ(RunOrigin(" 0", " 0", o).message, "前のフォームであらかじめ座標系の原点を指定しておいてください");
    EXPECT_FALSE(RunOrigin("abc", "139", o));
    ASSERT_TRUE(RunOrigin(" 0", " 141", o));
    EXPECT_EQ(o.utm, 1);
    EXPECT_EQ(o.ckeido0, 141);
    ASSERT_TRUE(RunOrigin(" 36", " 139.833333333333", o));
    EXPECT_EQ(o.utm, 0);
}

TEST(FourCornerRun, DivisionCounts) {
    int n = 0;
    EXPECT_TRUE(DivisionCount("3", n));
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(DivisionCount(" 2.5", n));
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(DivisionCount("3.5", n));
    EXPECT_EQ(n, 4);
    for (const char* t : {"", "0", "0.4", "-3", "x", "1e12"}) EXPECT_FALSE(DivisionCount(t, n)) << t;
}

TEST(FourCornerRun, PointRecordPrintForm) {
    std::string s;
    const std::uint8_t rgb[3] = {200, 180, 150};
    AppendPointRecord(s, rgb, 17, 512.25, -230.5);
    EXPECT_EQ(s, " 200 , 180 , 150 , point, 17 , 1, 512.25 ,-230.5 \r\n");
}

TEST_F(FourCornersTest, PointModeOrderAndPositions) {
    // 12 × 8 pixels, divisions 3 × 2: samples at u = 1/6, 1/2, 5/6 (image x
    // 2, 6, 10) and v = 1/4, 3/4 (image y 2, 6), v inner.
    CornerPointSettings s;
    s.sampling.corners = Rectangle(12, 8, 139.5, 139.6, 35, 35.1);
    s.sampling.origin = ZoneIX();
    s.sampling.ellipsoid = Ellipsoid::Bessel;
    s.across = "3";
    s.up = "2";
    s.comment = "BMP file 地図.bmp";
    ASSERT_TRUE(FourCornerPoints(Indexed(12, 8), s, "out.csv", Feedback()));
    const auto rec = Records(ReadUtf8("out.csv"));
    ASSERT_EQ(rec.size(), 9u);
    EXPECT_EQ(rec[0][0], "vector");
    EXPECT_EQ(rec[1][0], "BMP file 地図.bmp");
    EXPECT_EQ(rec[2], (std::vector<std::string>{"red", "green", "blue", "type$", "name$", "NodeNum", "x0", "y0"}));
    // PROJ: +proj=tmerc +lat_0=36 +lon_0=139.8333333333333 +k=0.9999
    // +ellps=bessel, no false origin.
    struct Ref {
        int col, row;
        double x, y;
    };
    const Ref ref[6] = {{2, 2, -28892.838775, -108108.139672},  {2, 6, -28875.235514, -102562.177461},
                        {6, 2, -25851.478289, -108117.279380},  {6, 6, -25835.728052, -102571.322971},
                        {10, 2, -22810.120816, -108125.403542}, {10, 6, -22796.223585, -102579.452289}};
    for (int k = 0; k < 6; ++k) {
        const auto& f = rec[static_cast<std::size_t>(3 + k)];
        ASSERT_EQ(f.size(), 8u);
        EXPECT_EQ(FieldNumber(f[0]), 10 * ref[k].col) << k;
        EXPECT_EQ(FieldNumber(f[1]), 10 * ref[k].row) << k;
        EXPECT_EQ(FieldNumber(f[2]), 7);
        EXPECT_EQ(f[3], "point");
        EXPECT_EQ(f[4], std::to_string(k + 1));
        EXPECT_EQ(f[5], "1");
        EXPECT_NEAR(FieldNumber(f[6]), ref[k].x, 1e-3) << k;
        EXPECT_NEAR(FieldNumber(f[7]), ref[k].y, 1e-3) << k;
    }
}

TEST_F(FourCornersTest, SamplesOutsideTheImageAreSkipped) {
    // Corners on the image's own corners, one division per pixel: the first
    // sample of each row and column sits at 0.5, which rounds to 0.
    CornerPointSettings s;
    s.sampling.corners = Rectangle(4, 2, 139.5, 139.6, 35, 35.1);
    s.sampling.origin = ZoneIX();
    s.across = "4";
    s.up = "2";
    ASSERT_TRUE(FourCornerPoints(Indexed(4, 2), s, "out.csv", Feedback()));
    const auto rec = Records(ReadUtf8("out.csv"));
    ASSERT_EQ(rec.size(), 6u);
    // Samples (i, j): 1.5 → 2, 2.5 → 2, 3.5 → 4; numbers keep their places.
    const int names[3] = {4, 6, 8}, cols[3] = {2, 2, 4};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(rec[static_cast<std::size_t>(3 + k)][4], std::to_string(names[k]));
        EXPECT_EQ(FieldNumber(rec[static_cast<std::size_t>(3 + k)][0]), 10 * cols[k]);
        EXPECT_EQ(FieldNumber(rec[static_cast<std::size_t>(3 + k)][1]), 20);
    }
    // The raster mode skips them too: no cell takes a colour from outside.
    CornerRasterSettings r;
    r.sampling = s.sampling;
    r.edgePixels = EdgePixelLengths(r.sampling.corners);
    const CornerProjection p = ProjectCorners(r.sampling.corners, r.edgePixels, ZoneIX(), Ellipsoid::Bessel);
    ASSERT_TRUE(p.gridDone);
    r.grid = p.grid;
    r.cellSize = NumberText(p.grid.CellSize);
    const CornerRasterResult res = FourCornerRaster(Indexed(4, 2), r, "r.csv", Feedback());
    ASSERT_TRUE(res);
    const RasterData out = ReadBack("r.csv");
    EXPECT_EQ(res.SamplesAcross, 4);
    EXPECT_EQ(res.SamplesUp, 2);
    for (int row = 1; row <= out.pixely(); ++row)
        for (int c = 1; c <= out.pixelx(); ++c) {
            double v = 0;
            if (out.number(1, row, c, v)) {
                EXPECT_TRUE(v == 20 || v == 40 || v == 30) << v;
            }
        }
}

TEST_F(FourCornersTest, PointModeRefusals) {
    CornerPointSettings s;
    s.sampling.corners = Rectangle(4, 2, 139.5, 139.6, 35, 35.1);
    s.sampling.origin = ZoneIX();
    for (auto [a, u, msg] :
         {std::tuple{"", "2", "解像度を指定してください"}, std::tuple{"3", "", "解像度を指定してください"},
          std::tuple{"0", "2", "区切数には1以上の半角の数を指定してください"},
          std::tuple{"3", "x", "区切数には1以上の半角の数を指定してください"}}) {
        s.across = a;
        s.up = u;
        EXPECT_EQ(FourCornerPoints(Indexed(4, 2), s, "out.csv", Feedback()).message, msg);
        EXPECT_FALSE(Exists("out.csv"));
    }
    s.across = "1";
    s.up = "1";
    std::filesystem::create_directory("dir.csv");
    const RunStatus r = FourCornerPoints(Indexed(4, 2), s, "dir.csv", Feedback());
    EXPECT_FALSE(r);
    EXPECT_FALSE(r.message.empty());
}

TEST_F(FourCornersTest, CellMeansGapFillingAndFile) {
    // 5 × 5 cells; the inner cells (2..4, 2..4) are looked at.
    CornerCells cells(5, 5);
    const std::uint8_t a[3] = {100, 50, 0}, b[3] = {200, 51, 1};
    auto put = [&](int c, int r) { cells.add(c, r, a); };
    // Cell (1, 1) takes two samples: their mean.
    cells.add(1, 1, a);
    cells.add(1, 1, b);
    // Column 6 and row 6 hold samples beyond the grid.
    cells.add(6, 6, a);
    // Around (2, 2): (1, 1), (1, 2), (1, 3), (2, 1), (3, 1) filled: five.
    put(1, 2);
    put(1, 3);
    put(2, 1);
    put(3, 1);
    // Around (4, 4) only four: (5, 5), (5, 4), (5, 3), (4, 5).
    put(5, 5);
    put(5, 4);
    put(5, 3);
    put(4, 5);
    // The border cell (5, 1) stays empty whatever its neighbours.
    put(4, 1);
    cells.average();
    EXPECT_EQ(cells.value(0, 1, 1), 150);
    EXPECT_EQ(cells.value(1, 1, 1), 50.5);
    cells.fillGaps();
    ASSERT_TRUE(cells.filled(2, 2));
    EXPECT_EQ(cells.value(0, 2, 2), (150 + 100 * 4) / 5.0);
    EXPECT_EQ(cells.value(1, 2, 2), (50.5 + 50 * 4) / 5.0);
    // (3, 2) sees (2, 1), (3, 1), (4, 1) and (2, 2), filled earlier: four.
    EXPECT_FALSE(cells.filled(3, 2));
    EXPECT_FALSE(cells.filled(4, 4));
    EXPECT_FALSE(cells.filled(5, 1));
    TextWriter w;
    ASSERT_TRUE(w.open("cells.csv"));
    CornerGrid g;
    g.xfrom = 100.5;
    g.xto = 350.5;
    g.yfrom = 0;
    g.yto = 5;
    ASSERT_TRUE(cells.write(w, "BMP file a,b.bmp", g, Feedback()));
    ASSERT_TRUE(w.commit());
    const std::string text = ReadRaw("cells.csv");
    EXPECT_EQ(text.substr(0, text.find("red")),
              Crlf({"raster", "\"BMP file a,b.bmp\"", "variables,  3 ", "x, 5 , 100.5 , 350.5 ", "y, 5 , 0 , 5 "}));
    const RasterData out = ReadBack("cells.csv");
    ASSERT_EQ(out.pixelx(), 5);
    ASSERT_EQ(out.pixely(), 5);
    EXPECT_EQ(out.valname(1), "red");
    EXPECT_EQ(out.valname(3), "blue");
    EXPECT_EQ(out.val(1, 1, 1), "150");
    EXPECT_EQ(out.val(2, 1, 1), "50.5");
    EXPECT_EQ(out.val(1, 4, 4), "null");
    EXPECT_EQ(out.val(1, 5, 5), "100");
    EXPECT_EQ(out.val(1, 2, 2), "110");
}

TEST(FourCornerCells, CellsFilledEarlierCount) {
    // (3, 3) has four filled neighbours of its own, the corners of its
    // square; (2, 3), filled earlier in the pass from five, makes five.
    CornerCells cells(5, 5);
    const std::uint8_t a[3] = {90, 0, 0}, b[3] = {30, 0, 0};
    for (auto [c, r] : {std::pair{1, 2}, {1, 3}, {1, 4}}) cells.add(c, r, a);
    for (auto [c, r] : {std::pair{2, 2}, {2, 4}, {4, 2}, {4, 4}}) cells.add(c, r, b);
    cells.average();
    cells.fillGaps();
    ASSERT_TRUE(cells.filled(2, 3));
    EXPECT_EQ(cells.value(0, 2, 3), 66);
    ASSERT_TRUE(cells.filled(3, 3));
    EXPECT_EQ(cells.value(0, 3, 3), (30 + 66 + 30 + 30 + 30) / 5.0);
    EXPECT_FALSE(cells.filled(3, 2));
}

TEST_F(FourCornersTest, RasterRunGridSamplesAndFile) {
    // A 40 × 30 image of one colour over a small sheet, the corners on the
    // outer pixels' centres: every inner cell has a colour; the samples fall
    // about one per pixel.
    RgbImage img(40, 30);
    for (int r = 1; r <= 30; ++r)
        for (int c = 1; c <= 40; ++c) img.set(c, r, 120, 60, 30);
    CornerRasterSettings s;
    s.sampling.corners = Rectangle(40, 30, 139.5, 139.5 + 40 * 0.0001, 35, 35 + 30 * 0.0001);
    for (Corner& c : s.sampling.corners) {
        c.pixelX += 0.5;
        c.pixelY += 0.5;
    }
    s.sampling.origin = ZoneIX();
    s.edgePixels = EdgePixelLengths(s.sampling.corners);
    const CornerProjection p = ProjectCorners(s.sampling.corners, s.edgePixels, ZoneIX(), Ellipsoid::Bessel);
    ASSERT_TRUE(p.gridDone);
    s.grid = p.grid;
    s.cellSize = NumberText(p.grid.CellSize);
    s.comment = "BMP file a.bmp";
    CornerRasterResult r = FourCornerRaster(img, s, "r.csv", Feedback());
    ASSERT_TRUE(r);
    RasterData out = ReadBack("r.csv");
    EXPECT_EQ(r.SamplesAcross, 40);
    EXPECT_EQ(r.SamplesUp, 30);
    EXPECT_EQ(r.grid.SampleRefSize, p.grid.CellSize);
    EXPECT_NEAR(out.xfrom, p.grid.xfrom, 1e-9);
    EXPECT_EQ(out.comment, "BMP file a.bmp");
    EXPECT_EQ(out.valname(1), "red");
    EXPECT_EQ(out.valname(2), "green");
    EXPECT_EQ(out.valname(3), "blue");
    EXPECT_EQ(out.pixelx(), r.grid.pixelx);
    EXPECT_NEAR(out.yto, r.grid.yto, 1e-9);
    // Every cell with a colour has the image's; a few inner cells that no
    // sample reached and too few neighbours fill stay empty.
    int empty = 0, inner = 0;
    for (int row = 1; row <= out.pixely(); ++row)
        for (int c = 1; c <= out.pixelx(); ++c) {
            const bool isNull = out.val(1, row, c) == "null";
            if (!isNull) {
                EXPECT_EQ(out.val(1, row, c), "120");
                EXPECT_EQ(out.val(3, row, c), "30");
            }
            if (row > 1 && row < out.pixely() && c > 1 && c < out.pixelx()) {
                ++inner;
                empty += isNull;
            }
        }
    EXPECT_LT(empty * 20, inner);
    // A doubled cell size: half as many samples each way, a quarter of the cells.
    s.grid = r.grid;
    s.cellSize = NumberText(2 * r.grid.CellSize);
    r = FourCornerRaster(img, s, "r2.csv", Feedback());
    ASSERT_TRUE(r);
    EXPECT_EQ(r.SamplesAcross, 20);
    EXPECT_EQ(r.SamplesUp, 15);
    // Refusals: the grid stays as it was given.
    for (const char* bad : {"", "0", "x"}) {
        s.cellSize = bad;
        EXPECT_EQ(FourCornerRaster(img, s, "r3.csv", Feedback()).message,
                  "画素サイズには正の半角の数を指定してください");
        EXPECT_FALSE(Exists("r3.csv"));
    }
}

}  // namespace
}  // namespace tv
