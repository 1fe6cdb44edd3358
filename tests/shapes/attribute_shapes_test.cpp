// Figures from attribute values: circle sizes and records, moves of single
// figures, raster tiles; refusals that leave no file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "shape_fixtures.h"
#include "platform/textfile.h"
#include "shapes/attribute_shapes.h"

namespace tv {
namespace {

using namespace testing_shapes;
namespace fs = std::filesystem;

// Each test works inside its own temporary directory, so bare names like out.csv land there.
// TearDown goes back to the old directory before removing the temporary one.
class AttributeShapes : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = fs::current_path();
        // Removing first clears anything left by an earlier run with the same process id.
        dir_ = fs::temp_directory_path() / ("tovelari_attrshapes_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    void TearDown() override {
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    static std::string read(const std::string& name) {
        std::ifstream f(name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        // Output files are Shift-JIS; converting them lets expected texts be written in UTF-8.
        return SjisToUtf8(s.str());
    }
    fs::path old_, dir_;
};

// An angle is taken in degrees and scaled by kPi9 / 180. Otherwise the value is the chord length.
CirclePlan Plan(bool byAngle, double v) {
    CirclePlan p;
    p.byAngle = byAngle;
    if (byAngle) p.a = v / 180 * kPi9;
    else p.l = v;
    return p;
}

TEST(CircleVertices, ByChordAndByAngle) {
    struct Case {
        bool byAngle;
        double precision, r, n;
    } cases[] = {
        {false, 1, 10, 63}, {false, 1, 2, 13}, {false, 1, 1.2, 8}, {false, 1, 1, 0},  {false, 1, 0, 0},
        {false, 1, -3, 0},  {true, 90, 5, 5},  {true, 180, 5, 3},  {true, 181, 5, 0}, {true, 360, 5, 0},
    };
    // Zero means no circle is built. With a chord of 1 that happens at radius 1, 0 and -3. With
    // angles it happens above 180 degrees, including 360.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.precision);
        SCOPED_TRACE(c.r);
        EXPECT_EQ(CircleVertices(Plan(c.byAngle, c.precision), c.r), c.n);
    }
    // A tiny chord: far beyond a 32-bit count, still a plain number here.
    EXPECT_GT(CircleVertices(Plan(false, 1e-9), 1000), 6e12);
}

// The last entry of each row is the figure name and the rest are cx, cy and r. Every figure is a
// point at the origin, so the circle's position comes only from the attributes.
VectorData Centres(std::vector<std::vector<std::string>> rows) {
    std::vector<Fig> figs;
    for (auto& r : rows) {
        std::string name = r.back();
        r.pop_back();
        figs.push_back({"point", name, r, {Part("", {{0, 0}})}});
    }
    return MakeData({"cx", "cy", "r"}, figs);
}

TEST_F(AttributeShapes, CircleRecordsAndRefusals) {
    // c7 becomes a 13-node polygon. small, with radius 0, is written as a point at its centre (5,
    // 6). gone, with cx "null", is left out without an error.
    VectorData d = Centres({{"0", "0", "2", "c7"}, {"5", "6", "0", "small"}, {"null", "1", "1", "gone"}});
    d.comment = "sites";
    CirclePlan plan;
    AttributeCircleJob job{"cx", "cy", "r", false, "", "1"};
    ASSERT_EQ(Val2CircleCheck(d, job, plan), "");
    ASSERT_EQ(Val2CircleRun(d, plan, "out.csv", Feedback()), "");
    std::string text = read("out.csv");
    std::string header = "cx,cy,r,type$,name$,NodeNum";
    // The header has 26 xy columns: 13 nodes × 2 coordinates for c7, the largest figure.
    for (int k = 1; k <= 26; ++k) header += ",xy" + std::to_string(k);
    EXPECT_EQ(text.substr(0, text.find("0,0,2,")), "vector\r\nsites 円形polygon\r\n" + header + "\r\n");
    EXPECT_NE(text.find("\r\n0,0,2,polygon,c7, 13 , 2 , 0 , 1.77091205"), std::string::npos);
    EXPECT_NE(text.find("\r\n5,6,0,point,small,1,5,6\r\n"), std::string::npos);
    EXPECT_EQ(text.find("gone"), std::string::npos);

    struct Refusal {
        AttributeCircleJob job;
        const char* message;
    } refusals[] = {
        {{"CX", "cy", "r", false, "", "1"}, "中心座標(x)の変数名が正しくありません"},
        {{"cx", "", "r", false, "", "1"}, "中心座標(y)の変数名が正しくありません"},
        {{"cx", "cy", "R", false, "", "1"}, "半径の変数名が正しくありません"},
        {{"cx", "cy", "r", false, "", "0"}, "線分長が正しくありません"},
        {{"cx", "cy", "r", false, "", "1m"}, "線分長が正しくありません"},
        {{"cx", "cy", "r", true, "-5", "1"}, "線分の中心角が正しくありません"},
    };
    // Names are matched with case, so "CX" and "R" fail. A chord of 0 or "1m" fails, as does a
    // negative central angle.
    for (const Refusal& r : refusals) EXPECT_EQ(Val2CircleCheck(d, r.job, plan), r.message);

    // A value that is neither missing nor a number, and a precision too fine:
    // refused before anything is written.
    fs::remove("out.csv");
    VectorData word = Centres({{"0", "0", "2", "a"}, {"1", "NULL", "2", "b"}});
    ASSERT_EQ(Val2CircleCheck(word, job, plan), "");
    // Lower-case "null" is skipped (see gone above), but "NULL" is refused as not a number.
    EXPECT_EQ(Val2CircleRun(word, plan, "out.csv", Feedback()), "図形 b の変数 cy の値が数値ではありません：NULL");
    AttributeCircleJob fine{"cx", "cy", "r", false, "", "1e-9"};
    VectorData big = Centres({{"0", "0", "1000", "a"}});
    ASSERT_EQ(Val2CircleCheck(big, fine, plan), "");
    // The chord of 1e-9 passes the check but the run refuses it, as the vertex count above shows
    // why.
    EXPECT_NE(Val2CircleRun(big, plan, "out.csv", Feedback()), "");
    EXPECT_FALSE(fs::exists("out.csv"));
}

TEST_F(AttributeShapes, PointsKeepTheirTextsAndQuoteCommas) {
    VectorData d = MakeData({"east", "north", "note$"},
                            {{"line", "p1", {"12.50", "20", "a,b"}, {Part("root", {{0, 0}, {1, 1}})}},
                             {"area", "p2", {"null", "3", "x"}, {Part("out", {{0, 0}, {1, 0}, {0, 1}})}}});
    d.comment = "plots";
    int kx = 0, ky = 0;
    EXPECT_EQ(Val2PointCheck(d, "East", "north", kx, ky), "座標(x)の変数名が正しくありません");
    EXPECT_EQ(Val2PointCheck(d, "east", "", kx, ky), "座標(y)の変数名が正しくありません");
    // The check finds the column indices kx and ky, which the run then needs.
    ASSERT_EQ(Val2PointCheck(d, "east", "north", kx, ky), "");
    ASSERT_EQ(Val2PointRun(d, kx, ky, "p.csv", Feedback()), "");
    // Coordinates keep their attribute texts ("12.50" in both places), and a value containing a
    // comma is quoted. p2, with east "null", is not written.
    EXPECT_EQ(read("p.csv"),
              "vector\r\nplots 属性値によるpoint\r\neast,north,note$,type$,name$,NodeNum,xy1,xy2\r\n"
              "12.50,20,\"a,b\",point,p1,1,12.50,20\r\n");
}

TEST(ObjShift, TurnsAndShiftsByTheFiguresOwnAmounts) {
    struct Case {
        std::vector<std::string> vals;  // dx, dy, cx, cy, angle
        bool rotate;
        double x, y, wantX, wantY;
    } cases[] = {
        {{"0", "0", "", "", "90"}, true, 0, 1, 1, 1.7948965e-9},
        {{"0", "0", "", "", "90"}, true, 1, 0, 1.7948965e-9, -1},
        {{"0", "0", "10", "10", "180"}, true, 11, 10, 9, 9.99999999641021},
        {{"0", "0", "", "", "-90"}, true, 2, 0, 3.5897930e-9, 2},
        {{"NULL", "5", "", "", ""}, false, 1, 1, 1, 6},
        {{"Null", "", "", "", ""}, false, 1, 1, 1, 1},
    };
    // Rotation is clockwise by the angle, about the origin when cx and cy are empty: (0, 1) turned
    // 90 degrees goes to (1, about 0). (11, 10) turned 180 degrees about (10, 10) goes to (9, 10).
    // "NULL", "Null" and empty amounts move nothing, while dy 5 alone moves y from 1 to 6.
    for (const Case& c : cases) {
        VectorData d = MakeData({"dx", "dy", "cx", "cy", "a"}, {{"point", "P", c.vals, {Part("", {{c.x, c.y}})}}});
        ShiftJob job{c.rotate, "dx", "dy", "cx", "cy", "a"};
        ASSERT_EQ(ObjShiftRun(d, job, Feedback()), "");
        // The expected values carry the small residue the rotation leaves, so the tolerance is
        // 1e-7 relative plus 1e-15.
        EXPECT_NEAR(d.nodex(1, 1, 1), c.wantX, 1e-15 + 1e-7 * std::fabs(c.wantX));
        EXPECT_NEAR(d.nodey(1, 1, 1), c.wantY, 1e-15 + 1e-7 * std::fabs(c.wantY));
    }
}

TEST(ObjShift, AnAmountThatIsNotANumberMovesNothing) {
    VectorData d = MakeData({"dx", "dy"}, {{"point", "A", {"1", "1"}, {Part("", {{0, 0}})}},
                                           {"point", "B", {"2", "east"}, {Part("", {{0, 0}})}}});
    ShiftJob job{false, "dx", "dy", "", "", ""};
    EXPECT_EQ(ObjShiftRun(d, job, Feedback()), "図形 B の変数 dy の値が数値ではありません：east");
    // Figure A, which comes before the bad value in B, is not moved either, so every value is
    // checked before any figure moves.
    EXPECT_EQ(d.nodex(1, 1, 1), 0);
}

// A run without a move, or with a name the file read lacks, is refused before
// any figure moves; one box of a shift, or the angle alone, is a move.
TEST(ObjShift, ARunThatWouldMoveNothingIsRefused) {
    const std::string noShift =
        "移動量の変数を選んでください（変数リストで選んで「ｘ軸方向の移動量を持つ変数名」か「ｙ軸方向の移動量を持つ変数名」の「→」を押します）";
    const std::string noAngle =
        "回転角の変数を選んでください（変数リストで選んで「回転角（度，時計回り）をもつ変数名」の「→」を押します）";
    const std::string notRead = " は読み込んだファイルの属性変数にありません．変数リストから選び直してください";
    struct Case {
        ShiftJob job;
        std::string message;
        double wantX, wantY;
    } cases[] = {
        {{false, "", "", "c", "c", "a"}, noShift, 0, 2},
        {{true, "dx", "dy", "c", "c", ""}, noAngle, 0, 2},
        {{false, "DX", "", "", "", ""}, "ｘ軸方向の移動量の変数 DX" + notRead, 0, 2},
        {{false, "dx", "Dy", "", "", ""}, "ｙ軸方向の移動量の変数 Dy" + notRead, 0, 2},
        {{true, "", "", "c", "C", "a"}, "回転の中心座標（ｙ）の変数 C" + notRead, 0, 2},
        {{true, "", "", "", "", "A"}, "回転角の変数 A" + notRead, 0, 2},
        {{false, "", "dy", "", "", ""}, "", 0, 5},
        {{true, "", "", "", "", "a"}, "", 0, -2},
    };
    // Refused cases leave the point at (0, 2). dy alone (3) moves it to (0, 5). The 180-degree
    // angle alone, about the origin, turns it to (0, -2). Without rotation, cx, cy and the angle
    // do not count as a move. The message names the first box whose name is missing, here the y
    // centre "C".
    for (const Case& c : cases) {
        VectorData d = MakeData({"dx", "dy", "c", "a"}, {{"point", "A", {"2", "3", "1", "180"}, {Part("", {{0, 2}})}}});
        EXPECT_EQ(ObjShiftRun(d, c.job, Feedback()), c.message) << c.job.dx << c.job.dy << c.job.angle;
        EXPECT_NEAR(d.nodex(1, 1, 1), c.wantX, 1e-7);
        EXPECT_NEAR(d.nodey(1, 1, 1), c.wantY, 1e-7);
    }
}

// Two variables on 2 columns × 3 rows over an extent of 20 × 30 give 10 × 10 cells. h holds row *
// 10 + column, except that cell (1, 1) is set to 5. g holds "g" plus the column, and row 2, column
// 2 is "null".
RasterData Raster() {
    RasterData d;
    RasterSize s;
    s.valn = 2;
    s.pixelx = 2;
    s.pixely = 3;
    s.xto = 20;
    s.yto = 30;
    d.dimension(s);
    d.setValname(1, "h");
    d.setValname(2, "g");
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 2; ++c) {
            d.setVal(1, r, c, std::to_string(r * 10 + c));
            d.setVal(2, r, c, r == 2 && c == 2 ? "null" : "g" + std::to_string(c));
        }
    d.setVal(1, 1, 1, "5");
    return d;
}

TEST_F(AttributeShapes, TilesInBothLayouts) {
    RasterData d = Raster();
    ASSERT_EQ(RasterToTileRun(d, {"g", "h"}, TileLayout::Table, "t.csv", "null"), "");
    // Tile names are column_row, with x from the column and y from the row, row 1 starting at y 0.
    // Variables follow the requested order, and the null cell is written empty.
    EXPECT_EQ(read("t.csv"),
              "vector\r\n  tile_vector\r\ng,h,type$,name$,NodeNum,x0,y0,x1,y1,x2,y2,x3,y3\r\n"
              "g1,5,polygon,1_1, 4 , 0 , 0 , 0 , 10 , 10 , 10 , 10 , 0 \r\n"
              "g1,21,polygon,1_2, 4 , 0 , 10 , 0 , 20 , 10 , 20 , 10 , 10 \r\n"
              "g1,31,polygon,1_3, 4 , 0 , 20 , 0 , 30 , 10 , 30 , 10 , 20 \r\n"
              "g2,12,polygon,2_1, 4 , 10 , 0 , 10 , 10 , 20 , 10 , 20 , 0 \r\n"
              ",22,polygon,2_2, 4 , 10 , 10 , 10 , 20 , 20 , 20 , 20 , 10 \r\n"
              "g2,32,polygon,2_3, 4 , 10 , 20 , 10 , 30 , 20 , 30 , 20 , 20 \r\n");
    ASSERT_EQ(RasterToTileRun(d, {"h", "g"}, TileLayout::List, "l.csv", "null"), "");
    std::string l = read("l.csv");
    EXPECT_NE(l.find("変数名$,変数値,type$"), std::string::npos);
    EXPECT_NE(l.find("\r\nh,5,polygon,1_1_1, 4 "), std::string::npos);
    EXPECT_NE(l.find("\r\ng,g2,polygon,2_3_2, 4 "), std::string::npos);
    // The list layout writes one line per cell per variable: 3 header lines + 6 cells × 2
    // variables = 15.
    EXPECT_EQ(std::count(l.begin(), l.end(), '\n'), 3 + 12);
    EXPECT_EQ(RasterToTileRun(d, {}, TileLayout::Table, "e.csv", "null"), "抽出する属性変数を選んでください");
    EXPECT_FALSE(fs::exists("e.csv"));
}

// The record writers of points, circles and tiles refuse what the readers or
// the tools would refuse: a coordinate that is no finite number, and a
// numeric value that stands for one; the output is left as it was. Texts of
// text variables, and numbers at the ends of the range, are written.
TEST_F(AttributeShapes, RecordWritersRefuseNumbersThatAreNotFinite) {
    // keep writes a marker file, and kept tells whether a run left that file untouched.
    const auto keep = [] { std::ofstream("out.csv", std::ios::binary) << "user's file"; };
    const auto kept = [this] { return read("out.csv") == "user's file"; };
    auto points = [](const char* x, const char* h, const char* note) {
        return MakeData({"x", "y", "h", "note$"}, {{"point", "a", {"1", "2", "3", "t"}, {Part("", {{0, 0}})}},
                                                   {"point", "b", {x, "4", h, note}, {Part("", {{0, 0}})}}});
    };
    struct Case {
        const char* x;
        const char* h;
        const char* note;
        const char* message;  // of Val2Point; "" when written
    } cases[] = {
        {"1e999", "5", "t",
         "図形 2（b）の座標（x）が数値になりません：1e999　値を直してください．ファイルは書き出していません"},
        {"-INF", "5", "t",
         "図形 2（b）の座標（x）が数値になりません：-INF　値を直してください．ファイルは書き出していません"},
        {"7", "nan", "t",
         "図形 2（b）のhが数値になりません：nan　値を直すか，文字として残すには変数名の末尾を $ にしてください．ファイルは書き出していません"},
        {"7", "1E+308", "nan", ""},
        {"1E-320", "-1E+308", "1e999", ""},
    };
    // x 1e999 overflows and -INF is refused. nan in the numeric h is refused, with advice to use a
    // $ name. The text note$ keeps "nan" and "1e999" as they are. 1E+308, -1E+308 and 1E-320 are
    // written. The file is kept exactly when a message is returned.
    for (const Case& c : cases) {
        VectorData d = points(c.x, c.h, c.note);
        int kx = 0, ky = 0;
        ASSERT_EQ(Val2PointCheck(d, "x", "y", kx, ky), "");
        keep();
        EXPECT_EQ(Val2PointRun(d, kx, ky, "out.csv", Feedback()), c.message) << c.x << " " << c.h;
        EXPECT_EQ(kept(), *c.message != '\0') << c.x << " " << c.h;
    }

    // A circle whose other numeric attribute stands for no finite number.
    VectorData circles = MakeData({"cx", "cy", "r", "h", "note$"},
                                  {{"point", "a", {"0", "0", "2", "1", "inf"}, {Part("", {{0, 0}})}},
                                   {"point", "b", {"5", "5", "2", "-1e999", "x"}, {Part("", {{0, 0}})}}});
    CirclePlan plan;
    ASSERT_EQ(Val2CircleCheck(circles, {"cx", "cy", "r", false, "", "1"}, plan), "");
    keep();
    EXPECT_EQ(
        Val2CircleRun(circles, plan, "out.csv", Feedback()),
        "図形 2（b）のhが数値になりません：-1e999　値を直すか，文字として残すには変数名の末尾を $ にしてください．ファイルは書き出していません");
    EXPECT_TRUE(kept());
    // With h set to 1E+308, the same plan now writes the file.
    circles.setVal(2, 4, "1E+308");
    EXPECT_EQ(Val2CircleRun(circles, plan, "out.csv", Feedback()), "");

    // Tiles: a numeric variable's cell is refused in either layout; a text
    // variable's "nan" is a text in its own column, but a value in the list
    // layout's numeric "変数値".
    RasterData r = Raster();
    // Renaming g to g$ makes it a text variable. The list layout still refuses its "nan" because
    // values go into the numeric 変数値 column, while the table layout writes it as text.
    r.setValname(2, "g$");
    r.setVal(2, 1, 2, "nan");
    keep();
    EXPECT_EQ(RasterToTileRun(r, {"g$"}, TileLayout::List, "out.csv", "null"),
              "変数 2（g$）　行 1　列 2 の値が数値になりません：nan　値を直してください．ファイルは書き出していません");
    EXPECT_TRUE(kept());
    EXPECT_EQ(RasterToTileRun(r, {"g$", "h"}, TileLayout::Table, "out.csv", "null"), "");
    // Variable 1 (h), row 3, column 1 is made 1e999, which overflows a numeric cell, so the table
    // layout refuses it too.
    r.setVal(1, 3, 1, "1e999");
    keep();
    EXPECT_EQ(
        RasterToTileRun(r, {"h"}, TileLayout::Table, "out.csv", "null"),
        "変数 1（h）　行 3　列 1 の値が数値になりません：1e999　値を直すか，文字として残すには変数名の末尾を $ にしてください．ファイルは書き出していません");
    EXPECT_TRUE(kept());
}

}  // namespace
}  // namespace tv
