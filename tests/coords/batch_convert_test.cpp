// The batch conversions over data sets: latitude and longitude parts, the
// comment words, points and cell polygons against PROJ's transverse Mercator
// (cs2cs) for both ellipsoids, and the refusals that name the figure.
#include "coords/batch_convert.h"

#include <gtest/gtest.h>

#include "core/numform.h"

namespace tv {
namespace {

// A data set of point figures with these attributes and rows of values.
VectorData Table(const std::vector<std::string>& names, const std::vector<std::vector<std::string>>& rows,
                 const std::string& type = "point") {
    VectorData d;
    VectorSize s;
    s.valn = static_cast<int>(names.size());
    s.maxline = 5;
    d.dimension(s);
    d.setHeader(VectorData::StandardHeader(names, 5), s.valn);
    int i = 0;
    for (const auto& row : rows) {
        const int j = d.addFigure(type, "f" + std::to_string(++i));
        for (int k = 1; k <= s.valn; ++k) d.setVal(j, k, row[static_cast<std::size_t>(k - 1)]);
        d.addPart(type == "polygon" ? "out" : "");
        d.addNode(1, 2);
        if (type == "polygon") {
            d.addNode(3, 2);
            d.addNode(3, 4);
        }
    }
    return d;
}

TEST(BatchConvert, LatLongParts) {
    const VectorData d = Table({"lat", "lat_m", "lat_s", "lon", "lon_m", "lon_s", "latd", "lond"},
                               {{"35", "30", "36", "139", "45", "18", "35.51", "139.755"},
                                {"-35", "30", "", "-0", "30", "null", "-35.5", "-0.5"},
                                {"-35", "-30", "NULL", "-139", "-45", "-18", "-35.5", "-139.755"}});
    LatLongs dms, dec;
    ASSERT_TRUE(ReadLatLongs(d, {"lat", "lat_m", "lat_s", "lon", "lon_m", "lon_s"}, dms));
    ASSERT_TRUE(ReadLatLongs(d, {"latd", "", "", "lond", "", ""}, dec));
    // Degrees, minutes and seconds give the decimal degrees; the sign of the
    // degrees ("-0" too) holds for the minutes and seconds, empty or "null"
    // minutes and seconds count as 0.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(dms.lat[i], dec.lat[i], 1e-12) << i;
        EXPECT_NEAR(dms.lon[i], dec.lon[i], 1e-12) << i;
    }
}

// Minutes or seconds whose sign contradicts the degrees leave no one angle:
// the run stops naming the figure and the parts as the file gives them, as
// at empty degrees. Parts without a sign, or with the degrees' own, convert.
TEST(BatchConvert, SignsThatContradict) {
    struct Case {
        std::string d, m, s;
        const char* given;  // the parts in the refusal; null: converted
    };
    const Case cases[] = {
        {"35", "-30", "0", "35度-30分0秒"}, {"139", "-45", "0", "139度-45分0秒"}, {"35", "30", "-36", "35度30分-36秒"},
        {"35", "-0", "", "35度-0分0秒"},    {"0", "-30", "36", "0度-30分36秒"},   {"0", "30", "-36", "0度30分-36秒"},
        {"35", "30", "36", nullptr},        {"-35", "30", "36", nullptr},         {"-35", "-30", "-36", nullptr},
        {"-35", "30", "-36", nullptr},      {"-0", "30", "-36", nullptr},         {"0", "-30", "0", nullptr},
        {"0", "-30", "-36", nullptr},       {"0", "null", "-36", nullptr},
    };
    for (const Case& c : cases)
        for (bool latitude : {true, false}) {
            const std::string what = latitude ? "緯度" : "経度";
            const VectorData d =
                Table({"d", "m", "s", "lat", "lon"}, {{"1", "2", "3", "35", "139"}, {c.d, c.m, c.s, "35", "139"}});
            const LatLongColumns columns =
                latitude ? LatLongColumns{"d", "m", "s", "lon", "", ""} : LatLongColumns{"lat", "", "", "d", "m", "s"};
            LatLongs at;
            const RunStatus r = ReadLatLongs(d, columns, at);
            EXPECT_EQ(bool(r), c.given == nullptr) << c.d << " " << c.m << " " << c.s;
            if (c.given) {
                EXPECT_EQ(r.message,
                          "2番目の図形（f2）の" + what + "の符号が度と分・秒で食い違っています（" + c.given +
                              "）．南緯や西経は度に「-」を付け（度が0なら「-0」），分と秒には符号を付けないか"
                              "度と同じ符号を付けてください　ファイルは書き出していません");
            }
        }
}

// The boxes: the degree boxes are needed, the others may be empty; a name the
// data set lacks, in any box, stops the run naming the box and the name,
// the degree boxes first, so that a name left from an earlier file is never
// taken as 0.
TEST(BatchConvert, VariableBoxes) {
    const VectorData d = Table({"lat", "lon"}, {{"35", "139"}});
    const auto notRead = [](const std::string& box, const std::string& name) {
        return box + " " + name + " は読み込んだファイルの属性変数にありません．変数リストから選び直してください";
    };
    struct Case {
        LatLongColumns columns;
        std::string message;
    };
    const Case cases[] = {
        {{"lat", "", "", "lon", "", ""}, ""},
        {{"", "", "", "lon", "", ""},
         "緯度（度）の変数を選んでください（変数リストで選んで「緯　度」の「→度」を押します）"},
        {{"lat", "", "", "", "", ""},
         "経度（度）の変数を選んでください（変数リストで選んで「経　度」の「→度」を押します）"},
        {{"lat", "lm", "ls", "kd", "km", "ks"}, notRead("経度（度）の変数", "kd")},
        {{"Lat", "", "", "lon", "", ""}, notRead("緯度（度）の変数", "Lat")},
        {{"lat", "lm", "", "lon", "", ""}, notRead("緯度（分）の変数", "lm")},
        {{"lat", "", "ls", "lon", "", ""}, notRead("緯度（秒）の変数", "ls")},
        {{"lat", "", "", "lon", "km", ""}, notRead("経度（分）の変数", "km")},
        {{"lat", "", "", "lon", "", "ks"}, notRead("経度（秒）の変数", "ks")},
    };
    for (const Case& c : cases) {
        LatLongs at;
        const RunStatus r = ReadLatLongs(d, c.columns, at);
        EXPECT_EQ(r.message, c.message) << c.columns.latDegrees << c.columns.lonDegrees;
        EXPECT_EQ(bool(r), c.message.empty());
    }
}

// Degrees that are empty or "null" leave no position: the run stops naming
// the figure, as at a position off the globe.
TEST(BatchConvert, MissingDegrees) {
    struct Case {
        std::string lat, lon;
        const char* message;
    };
    const char* tail = "を確かめてください　ファイルは書き出していません";
    const Case cases[] = {
        {"NULL", "139", "2番目の図形（f2）の緯度がありません（NULL）．ファイルの緯度"},
        {"null", "139", "2番目の図形（f2）の緯度がありません（null）．ファイルの緯度"},
        {"35", "", "2番目の図形（f2）の経度がありません（空欄）．ファイルの経度"},
    };
    for (const Case& c : cases) {
        const VectorData d = Table({"lat", "lon", "m"}, {{"35", "139", ""}, {c.lat, c.lon, ""}});
        LatLongs at;
        const RunStatus r = ReadLatLongs(d, {"lat", "m", "", "lon", "m", ""}, at);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.message, c.message + std::string(tail));
    }
}

TEST(BatchConvert, ValuesThatAreNoNumbers) {
    struct Case {
        std::string value;
        const char* message;
    };
    const Case cases[] = {
        {"35度", "2番目の図形（f2）の緯度の値が数値ではありません：35度"},
        {"1e400", "2番目の図形（f2）の緯度の値が数値ではありません：1e400"},
    };
    for (const Case& c : cases) {
        const VectorData d = Table({"lat", "lon"}, {{"35", "139"}, {c.value, "139"}});
        LatLongs at;
        const RunStatus r = ReadLatLongs(d, {"lat", "", "", "lon", "", ""}, at);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.message, c.message);
    }
    const VectorData d = Table({"lat", "lon", "s"}, {{"35", "139", "x"}});
    LatLongs at;
    EXPECT_EQ(ReadLatLongs(d, {"lat", "", "", "lon", "", "s"}, at).message,
              "1番目の図形（f1）の経度の秒の値が数値ではありません：x");
}

TEST(BatchConvert, Comment) {
    ProjectionOrigin nine{36, 139 + 50 / 60.0, 0, false};
    EXPECT_EQ("外部ファイル　" + ProjectionComment(Ellipsoid::GRS80, nine),
              "外部ファイル　世界測地系　平面直角座標　原点 経度＝ 139.833333333333 緯度＝ 36");
    ProjectionOrigin utm{0, 141, 1, true};
    EXPECT_EQ(ProjectionComment(Ellipsoid::Bessel, utm), "日本測地系　UTM　原点 経度＝ 141 緯度＝ 0");
}

// Reference coordinates from cs2cs (+proj=tmerc, no false origin) for
// system IX (36, 139°50′, k 0.9999) and UTM 54 (0, 141, k 0.9996).
struct Reference {
    double lat, lon;
    Ellipsoid e;
    double x9, y9, xUtm, yUtm;
};
const Reference kReference[] = {
    {35.1, 139.1, Ellipsoid::GRS80, -66857.0488, -99599.6076, -173177.7922, 3885784.2011},
    {35.6895, 139.6917, Ellipsoid::GRS80, -12818.7770, -34439.1888, -118377.7700, 3950298.9078},
    {43.2, 141.5, Ellipsoid::GRS80, 135447.6852, 800664.9708, 40621.7775, 4783146.1802},
    {35.1, 139.1, Ellipsoid::Bessel, -66849.0720, -99589.0510, -173157.1298, 3885398.1285},
    {35.6895, 139.6917, Ellipsoid::Bessel, -12817.2463, -34435.5325, -118363.6345, 3949906.0116},
    {43.2, 141.5, Ellipsoid::Bessel, 135431.3367, 800578.4093, 40616.8745, 4782663.3344},
};

TEST(BatchConvert, PointsAgainstProj) {
    for (const Reference& r : kReference) {
        // A polygon figure becomes one point at its latitude and longitude.
        const VectorData in = Table({"lat", "lon"}, {{NumberText(r.lat), NumberText(r.lon)}}, "polygon");
        LatLongs at;
        ASSERT_TRUE(ReadLatLongs(in, {"lat", "", "", "lon", "", ""}, at));
        for (const auto& [origin, x, y] : {std::tuple{ProjectionOrigin{36, 139 + 50 / 60.0, 0, false}, r.x9, r.y9},
                                           std::tuple{ProjectionOrigin{0, 141, 1, false}, r.xUtm, r.yUtm}}) {
            VectorData out;
            GeoPointsToPlane(in, at, origin, r.e, out, Feedback());
            ASSERT_EQ(out.objn(), 1);
            EXPECT_EQ(out.objtype(1), "point");
            EXPECT_EQ(out.objname(1), "f1");
            EXPECT_EQ(out.val(1, 2), in.val(1, 2));
            ASSERT_EQ(out.Polygonnode(1, 1), 1);
            EXPECT_NEAR(out.nodex(1, 1, 1), x, 0.001) << r.lat << " " << r.lon;
            EXPECT_NEAR(out.nodey(1, 1, 1), y, 0.001) << r.lat << " " << r.lon;
            EXPECT_EQ(std::vector<std::string>(out.valnames().begin() + 2, out.valnames().end()),
                      (std::vector<std::string>{"type$", "name$", "NodeNum", "xy1", "xy2"}));
        }
    }
}

TEST(BatchConvert, MeshCells) {
    // Codes of four levels; the code column is the later of two of one name.
    const VectorData in =
        Table({"code", "v", "code"},
              {{"x", "1", "5339"}, {"x", "2", "533945"}, {"x", "3", "53394500"}, {"x", "4", "533945001"}});
    std::vector<MeshBounds> cells;
    ASSERT_TRUE(ReadMeshCells(in, 3, cells));
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0].east - cells[0].west, 1);
    EXPECT_DOUBLE_EQ(cells[1].east - cells[1].west, 0.125);
    EXPECT_NEAR(cells[2].east - cells[2].west, 0.0125, 1e-9);
    EXPECT_NEAR(cells[3].east - cells[3].west, 0.00625, 1e-9);
    EXPECT_DOUBLE_EQ(MeanMiddleLongitude({cells[0]}), 139.5);

    const ProjectionOrigin origin{36, 139 + 50 / 60.0, 0, false};
    VectorData points, polygons;
    MeshCellsToPlane(in, 3, cells, false, origin, Ellipsoid::GRS80, points, Feedback());
    MeshCellsToPlane(in, 3, cells, true, origin, Ellipsoid::GRS80, polygons, Feedback());
    ASSERT_EQ(points.objn(), 4);
    for (int j = 1; j <= 4; ++j) {
        EXPECT_EQ(points.objname(j), "mc" + std::string(in.val(j, 3)));
        EXPECT_EQ(polygons.objtype(j), "polygon");
        EXPECT_EQ(points.val(j, 1), "x");
        const MeshBounds& c = cells[static_cast<std::size_t>(j - 1)];
        // Corners south-west, north-west, north-east, south-east.
        const MeshLatLong corners[4] = {{c.south, c.west}, {c.north, c.west}, {c.north, c.east}, {c.south, c.east}};
        ASSERT_EQ(polygons.Polygonnode(j, 1), 4);
        double sx = 0, sy = 0;
        for (int k = 0; k < 4; ++k) {
            double x = 0, y = 0;
            xycoord(x, y, corners[k].lat, corners[k].lon, origin.cido0, origin.ckeido0, 0, Ellipsoid::GRS80);
            EXPECT_EQ(polygons.nodex(j, 1, k + 1), x);
            EXPECT_EQ(polygons.nodey(j, 1, k + 1), y);
            sx += x;
            sy += y;
        }
        // The point is the mean of the projected corners, which for a
        // first-level cell lies clearly off the projected middle.
        EXPECT_NEAR(points.nodex(j, 1, 1), sx / 4, 1e-6);
        EXPECT_NEAR(points.nodey(j, 1, 1), sy / 4, 1e-6);
    }
    double mx = 0, my = 0;
    const MeshBounds& c = cells[0];
    xycoord(mx, my, (c.south + c.north) / 2, (c.west + c.east) / 2, origin.cido0, origin.ckeido0, 0, Ellipsoid::GRS80);
    EXPECT_GT(std::abs(points.nodey(1, 1, 1) - my), 10);
    EXPECT_EQ(std::vector<std::string>(polygons.valnames().begin() + 3, polygons.valnames().end()),
              (std::vector<std::string>{"type$", "name$", "NodeNum", "x1", "y1", "x2", "y2", "x3", "y3", "x4", "y4"}));
}

TEST(BatchConvert, CodesThatCannotBeRead) {
    for (const char* code : {"", "null", "53a9", "53394", "5339-45-00", "5339450012341234"}) {
        const VectorData in = Table({"code"}, {{"5339"}, {code}});
        std::vector<MeshBounds> cells;
        const RunStatus r = ReadMeshCells(in, 1, cells);
        EXPECT_FALSE(r) << code;
        EXPECT_EQ(r.message, std::string("2番目の図形（f2）のメッシュ番号を読めません：") + code);
    }
}

}  // namespace
}  // namespace tv
