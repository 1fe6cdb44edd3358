/*
 * Checks the XML grid importer in its stages. A tag scan copies the content lines of gml:tupleList
 * into the work file temp.txt and gathers header pieces such as corners, grid limits and the start
 * point. Grid geometry turns those strings and optional user boxes into 1-based column and row
 * limits. The writer reads the work file back into raster, point or polygon CSV output. Corner
 * projection refuses longitudes too far from the central meridian for its accuracy. Each XmlMesh
 * test has its own temporary folder, writes its input as Shift_JIS and reads output back as lines;
 * failing steps are checked to leave earlier files unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/file_common.h"
#include "core/projection.h"
#include "importers/xml_grid.h"
#include "importers/xml_scan.h"
#include "platform/textfile.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// An elevation file of 3 x 2 cells with a comment after the declaration.
const char* const kElevation =
    "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n"
    "<!-- 基盤地図情報 -->\n"
    "<Dataset xmlns:gml=\"http://www.opengis.net/gml/3.2\">\n"
    "<DEM>\n"
    "<mesh>53394611</mesh>\n"
    "<coverage gml:id=\"c1\">\n"
    "<gml:boundedBy>\n"
    "<gml:Envelope srsName=\"fguuid:jgd2011.bl\">\n"
    "<gml:lowerCorner>35.0 139.5</gml:lowerCorner>\n"
    "<gml:upperCorner>35.1 139.625</gml:upperCorner>\n"
    "</gml:Envelope>\n"
    "</gml:boundedBy>\n"
    "<gml:gridDomain><gml:Grid><gml:limits><gml:GridEnvelope><gml:low>0 0</gml:low><gml:high>2 1</gml:high>"
    "</gml:GridEnvelope></gml:limits><gml:axisLabels>x y</gml:axisLabels></gml:Grid></gml:gridDomain>\n"
    "<gml:rangeSet>\n"
    "<gml:DataBlock>\n"
    "<gml:rangeParameters><gml:QuantityList uom=\"DEM構成点\"/></gml:rangeParameters>\n"
    "<gml:tupleList>\n"
    "地表面,10.5\n"
    "地表面,11\n"
    "地表面,12\n"
    "地表面,20\n"
    "地表面,21\n"
    "データなし,-9999.\n"
    "</gml:tupleList>\n"
    "</gml:DataBlock>\n"
    "</gml:rangeSet>\n"
    "<gml:coverageFunction>\n"
    "<gml:GridFunction>\n"
    "<gml:sequenceRule order=\"+x-y\">Linear</gml:sequenceRule>\n"
    "<gml:startPoint>0 0</gml:startPoint>\n"
    "</gml:GridFunction>\n"
    "</gml:coverageFunction>\n"
    "</coverage>\n"
    "</DEM>\n"
    "</Dataset>\n";

class XmlMesh : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is named from the process id and the test's name, so tests and parallel
        // processes never share files. It is emptied before each test and removed after it.
        dir_ =
            fs::temp_directory_path() / ("xmlmesh_" + std::to_string(::getpid()) + "_" +
                                         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Every kind other than Elevation, TagRegion included, takes the LandUse context defaults. The
    // scanned tag is always gml:tupleList.
    XmlScanResult scan(const std::string& xml, XmlDataKind kind, bool log = false) {
        std::ofstream(dir_ / "in.xml", std::ios::binary) << Utf8ToSjis(xml);
        XmlScanSettings s;
        s.xmlPath = (dir_ / "in.xml").string();
        s.outFolder = dir_.string();
        s.kind = kind;
        s.context = XmlContextDefaults(kind == XmlDataKind::Elevation ? XmlDataKind::Elevation : XmlDataKind::LandUse);
        s.tag = "gml:tupleList";
        s.log = log;
        return XmlTagScan(s);
    }
    std::vector<std::string> lines(const std::string& name) const {
        std::vector<std::string> out;
        TextReader r((dir_ / name).string());
        std::string l;
        while (r.readLine(l)) out.push_back(l);
        return out;
    }
    fs::path dir_;
};

TEST_F(XmlMesh, ElevationFileGivesItsTuplesAndHeader) {
    XmlScanResult r = scan(kElevation, XmlDataKind::Elevation);
    ASSERT_EQ(r.message, "");
    // The six tuples are copied in order as they stand, the no-data line included. The header
    // joins each gathered piece as name=value inside "[ ]"; the sequenceRule piece holds its
    // attribute, and the start point follows it.
    EXPECT_EQ(lines("temp.txt"), (std::vector<std::string>{"地表面,10.5", "地表面,11", "地表面,12", "地表面,20",
                                                           "地表面,21", "データなし,-9999."}));
    EXPECT_EQ(r.header,
              "[ mesh=53394611 gml:lowerCorner=35.0 139.5 gml:upperCorner=35.1 139.625 gml:low=0 0 gml:high=2 1"
              " gml:axisLabels=x y gml:sequenceRule=order=+x-y startPoint=0 0]");
    EXPECT_EQ(r.lowerCorner, "35.0 139.5");
    EXPECT_EQ(r.upperCorner, "35.1 139.625");
    EXPECT_EQ(r.low, "0 0");
    EXPECT_EQ(r.high, "2 1");
    EXPECT_TRUE(r.haveStartPoint);
    EXPECT_EQ(r.startPoint, "0 0");
}

// Pieces of the tuple list on their own, inside the default path of the
// elevation kind.
TEST_F(XmlMesh, LinesOfTheTupleList) {
    const std::string head = "<?xml version=\"1.0\"?>\n<Dataset><DEM><coverage><gml:rangeSet><gml:DataBlock>\n";
    const std::string tail = "</gml:DataBlock></gml:rangeSet></coverage></DEM></Dataset>\n";
    struct Case {
        const char* what;
        std::string body;
        std::vector<std::string> temp;
    } cases[] = {
        {"values in front of the closing tag are not examined",
         "<gml:tupleList>\na,1\na,2 a,3</gml:tupleList>\n",
         {"a,1"}},
        {"values after the opening tag on its line", "<gml:tupleList>a,1\na,2\n</gml:tupleList>\n", {"a,1", "a,2"}},
        {"an empty line inside the list is kept",
         "<gml:tupleList>\na,1\n\na,2\n</gml:tupleList>\n",
         {"a,1", "", "a,2"}},
        {"content after the closing tag is checked at the parent's depth",
         "<gml:tupleList>\na,1\n</gml:tupleList>after\n",
         {"a,1"}},
        {"a tag split over two lines is joined", "<gml:tuple\nList>\na,1\n</gml:tupleList>\n", {"a,1"}},
        {"a split tag joins without a blank", "<gml:tupleList\nx=\"1\">\na,1\n</gml:tupleList>\n", {}},
        {"a comment inside the list opens no level",
         "<gml:tupleList>\n<!-- 1 -->a,1\na,2\n</gml:tupleList>\n",
         {"a,1", "a,2"}},
        {"a doctype opens no level", "<!DOCTYPE x>\n<gml:tupleList>\na,1\n</gml:tupleList>\n", {"a,1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // head and tail wrap every body alike, so a case differs only in how the list itself is
        // written. Each scan rewrites temp.txt, so only this case's lines are checked.
        ASSERT_EQ(scan(head + c.body + tail, XmlDataKind::Elevation).message, "");
        EXPECT_EQ(lines("temp.txt"), c.temp);
    }
}

TEST_F(XmlMesh, HeaderPiecesOfBothKinds) {
    const std::string land =
        "<?xml version=\"1.0\"?>\n<ksj:Dataset>\n<ksj:LanduseSubdivisionMesh>\n<ksj:meshcode>533946</ksj:meshcode>\n"
        "<ksj:coverage>\n<gml:rangeSet>\n<ksj:landuseCode codeSpace=\"LandUseCode.xml\">0100</ksj:landuseCode>\n"
        "<gml:DataBlock>\n<gml:tupleList>\n0100 0200 0500\n0700 1000 1100\n</gml:tupleList>\n</gml:DataBlock>\n"
        "</gml:rangeSet>\n<gml:coverageFunction><gml:GridFunction>\n<gml:sequenceRule\norder=\"+x-y\">Linear"
        "</gml:sequenceRule>\n<gml:startPoint>1 0</gml:startPoint>\n</gml:GridFunction></gml:coverageFunction>\n"
        "</ksj:coverage>\n</ksj:LanduseSubdivisionMesh>\n</ksj:Dataset>\n";
    // The header takes ksj:meshcode and the codeSpace attribute of ksj:landuseCode, the latter
    // named by the attribute alone.
    XmlScanResult r = scan(land, XmlDataKind::LandUse);
    ASSERT_EQ(r.message, "");
    // The split sequenceRule tag runs on into its attribute: no piece; the
    // start point is an elevation element only.
    EXPECT_EQ(r.header, "[ ksj:meshcode=533946 codeSpace=LandUseCode.xml]");
    EXPECT_FALSE(r.haveStartPoint);
    EXPECT_EQ(lines("temp.txt"), (std::vector<std::string>{"0100 0200 0500", "0700 1000 1100"}));
    // The tag-region kind (boxes as the user left them) collects nothing.
    r = scan(land, XmlDataKind::TagRegion);
    EXPECT_EQ(r.header, "[]");
    EXPECT_EQ(lines("temp.txt").size(), 2u);
}

TEST_F(XmlMesh, TagLogLines) {
    // With log set, each tag writes its open levels to ログ.txt. The declaration stays as the first
    // level for the whole file, and the trailing comment writes no line.
    ASSERT_EQ(scan("<?xml version=\"1.0\"?>\n<a><b/>x</a>\n<c><d><c>\n</c>\n<!-- z -->\n", XmlDataKind::TagRegion, true)
                  .message,
              "");
    // A self-closing tag gives two lines; a closing tag whose name is open
    // twice empties the lower level, and the levels above stay in place.
    EXPECT_EQ(lines("ログ.txt"), (std::vector<std::string>{"?xml ", "?xml a ", "?xml a b/ ", "?xml a ", "?xml ",
                                                           "?xml c ", "?xml c d ", "?xml c d c ", "?xml  d "}));
}

TEST_F(XmlMesh, BrokenFilesAreToldAndLeaveTheWorkFile) {
    // The work file of an earlier scan of this run.
    ASSERT_TRUE(OwnWorkFile((dir_ / "temp.txt").string()));
    std::ofstream(dir_ / "temp.txt", std::ios::binary) << "old\r\n";
    std::string deep = "<?xml version=\"1.0\"?>\n";
    for (int i = 0; i < 100; ++i) deep += "<a>";
    struct Case {
        std::string xml;
        const char* message;
    } cases[] = {
        {"<?xml version=\"1.0\"?>\n<a>\n<b\nc\n", "タグが閉じていません（\">\"がありません）：3行目"},
        {deep + "\n", "タグの入れ子が100段を超えています：2行目"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scan(c.xml, XmlDataKind::Elevation).message, c.message);
        EXPECT_EQ(lines("temp.txt"), std::vector<std::string>{"old"});
    }
}

TEST(XmlGridSplit, SingleBlanksSeparate) {
    struct Case {
        const char* text;
        std::vector<std::string> pieces;
        bool numbers;
    } cases[] = {
        {"35.0 139.5", {"35.0", "139.5"}, true},
        {"  0 0 ", {"0", "0"}, true},
        {"0  0", {"0", "", "0"}, false},
        {"x y", {"x", "y"}, false},
        {"", {""}, false},
        {"0100 0200\t0500", {"0100", "0200\t0500"}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> p;
        // Leading and trailing blanks are dropped, then each single blank cuts. So two blanks give
        // an empty piece and a tab cuts nothing. NumberSplit succeeds only when every piece is a
        // number, so empty pieces and letters fail.
        WordSplit(c.text, p);
        EXPECT_EQ(p, c.pieces) << c.text;
        std::vector<double> v;
        EXPECT_EQ(NumberSplit(c.text, v), c.numbers) << c.text;
    }
}

TEST(XmlGridGeometry, LimitsFromLowHighStartAndBoxes) {
    XmlScanResult s;
    s.lowerCorner = "35.0 139.5";
    s.upperCorner = "35.1 139.625";
    s.low = "0 0";
    s.high = "2 1";
    XmlGridLimits g;
    // The file's 0-based limits become columns low + 1 = 1 to high + 1 = 3 and rows 1 to 2. pixelx
    // and pixely are the counts high - low + 1, that is 3 and 2.
    ASSERT_EQ(XmlGridGeometry(s, "", "", g), "");
    EXPECT_EQ(g.firstCol, 1);
    EXPECT_EQ(g.lastCol, 3);
    EXPECT_EQ(g.lowRow, 1);
    EXPECT_EQ(g.topRow, 2);
    EXPECT_EQ(g.pixelx, 3);
    EXPECT_EQ(g.pixely, 2);
    EXPECT_EQ(g.upperLon, 139.625);
    // A start point of 0 0 and boxes equal to the counts change nothing.
    s.startPoint = "0 0";
    s.haveStartPoint = true;
    XmlGridLimits h;
    ASSERT_EQ(XmlGridGeometry(s, "3", "2", h), "");
    EXPECT_EQ(h.firstCol, g.firstCol);
    EXPECT_EQ(h.lowRow, g.lowRow);
    EXPECT_EQ(h.pixelx, 3);
    EXPECT_EQ(h.pixely, 2);
    // A start point moves the first column.
    s.startPoint = "1 0";
    // The x of the start point moves the first column from 1 to 2, while the last column stays 3.
    ASSERT_EQ(XmlGridGeometry(s, "", "", h), "");
    EXPECT_EQ(h.firstCol, 2);
    EXPECT_EQ(h.lastCol, 3);

    struct Case {
        const char* what;
        const char* lower;
        const char* low;
        const char* high;
        const char* text8;
        const char* text10;
        const char* message;
    } cases[] = {
        {"corner missing", "", "0 0", "2 1", "", "", "gml:lowerCornerの緯度と経度が読めません："},
        {"corner with two blanks", "35.0  139.5", "0 0", "2 1", "", "",
         "gml:lowerCornerの緯度と経度が読めません：35.0  139.5"},
        {"limits missing", "35 139", "", "", "", "",
         "グリッドの範囲（gml:low, gml:high）がありません．解像度を指定してください"},
        {"high missing", "35 139", "0 0", "", "", "", "gml:highが読めません："},
        {"box not whole", "35 139", "0 0", "2 1", "3.5", "2", "解像度（X, Y）は1以上の半角の整数で指定してください"},
        {"one box only", "35 139", "0 0", "2 1", "3", "", "解像度（X, Y）は1以上の半角の整数で指定してください"},
        {"boxes differ", "35 139", "0 0", "2 1", "4", "2", "解像度がファイルの列数 3，行数 2 と違います"},
        {"high below low", "35 139", "3 0", "2 1", "", "",
         "グリッドの範囲が正しくありません：gml:low=3 0 gml:high=2 1"},
        {"high beyond whole doubles", "35 139", "0 0", "1e16 1", "", "", "gml:highが読めません：1e16 1"},
    };
    // The boxes must be whole numbers of at least 1, given both or neither. When they differ from
    // the file, the message gives the file's 3 columns and 2 rows. 1e16 lies beyond where doubles
    // hold every whole number, so that high is not read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XmlScanResult t;
        t.lowerCorner = c.lower;
        t.upperCorner = "35.1 139.625";
        t.low = c.low;
        t.high = c.high;
        EXPECT_EQ(XmlGridGeometry(t, c.text8, c.text10, g), c.message);
    }
    // Both boxes without limits in the file: the grid from column 1, row 1.
    XmlScanResult t;
    t.lowerCorner = "35 139";
    t.upperCorner = "35.1 139.1";
    // With no limits in the file, the two boxes alone give 4 columns and 5 rows from column 1, row
    // 1.
    ASSERT_EQ(XmlGridGeometry(t, "4", "5", g), "");
    EXPECT_EQ(g.firstCol, 1);
    EXPECT_EQ(g.lastCol, 4);
    EXPECT_EQ(g.topRow, 5);
}

TEST_F(XmlMesh, FillAndOutputs) {
    XmlGridSettings s;
    s.workFolder = dir_.string();
    s.outputPath = (dir_ / "out.csv").string();
    s.comment = "a.xml[ x]";
    s.limits.firstCol = 1;
    s.limits.lastCol = s.limits.pixelx = 3;
    s.limits.lowRow = 1;
    s.limits.topRow = s.limits.pixely = 2;
    s.xfrom = 0;
    s.xto = 30;
    s.yfrom = 100;
    // 3 columns over x 0 to 30 and 2 rows over y 100 to 120 give cells 10 by 10.
    s.yto = 120;
    // Elevation: the first tuple in the north-west cell, the fourth in row 1,
    // column 1; tuples beyond the grid are not read.
    std::ofstream(dir_ / "temp.txt", std::ios::binary) << "g,1\r\ng,2\ng,3\ng,4\ng,5\ng,-9999.\ng,7\n";
    s.kind = XmlDataKind::Elevation;
    // Each tuple's value after the comma fills one cell, row by row from the north: "1,2,3" is row
    // 2, "4,5,-9999." is row 1. The first line's CRLF reads like the others' LF, and the seventh
    // tuple is never read.
    ASSERT_EQ(XmlGridWrite(s), "");
    EXPECT_EQ(lines("out.csv"), (std::vector<std::string>{"raster", "a.xml[ x]", "variables, 1", "x, 3 , 0 , 30 ",
                                                          "y, 2 , 100 , 120 ", "標高", "1,2,3", "4,5,-9999."}));
    s.output = CellGridKind::PointGrid;
    ASSERT_EQ(XmlGridWrite(s), "");
    std::vector<std::string> p = lines("out.csv");
    ASSERT_EQ(p.size(), 9u);
    EXPECT_EQ(p[2], "標高          , type$, name$, NodeNum, x1, y1");
    EXPECT_EQ(p[3], "1, point,x1y2, 1, 5 , 115 ");
    EXPECT_EQ(p[6], "4, point,x1y1, 1, 5 , 105 ");
    s.output = CellGridKind::SquarePolygons;
    s.textValues = true;
    ASSERT_EQ(XmlGridWrite(s), "");
    p = lines("out.csv");
    EXPECT_EQ(p[2], "標高$         , type$, name$, NodeNum, x1, y1, x2, y2, x3, y3, x4, y4");
    // Polygon corners go south-west, north-west, north-east, south-east, as x3y1's 20,100 20,110
    // 30,110 30,100 show. With textValues the column name gains a $, and -9999. is written as it
    // stands.
    EXPECT_EQ(p[8], "-9999., polygon,x3y1, 4, 20 , 100 , 20 , 110 , 30 , 110 , 30 , 100 ");

    // Land use: pieces by column number; a first column above 1 skips the
    // leading pieces.
    std::ofstream(dir_ / "temp.txt", std::ios::binary) << "0100 0200 0500 0600\r\n0700 1000 1100 1200\r\n";
    s.kind = XmlDataKind::LandUse;
    s.textValues = false;
    s.output = CellGridKind::Raster;
    s.limits.firstCol = 2;
    s.limits.lastCol = 4;
    // Land-use lines are cut at blanks, and columns 2 to 4 take pieces 2 to 4 of each line.
    ASSERT_EQ(XmlGridWrite(s), "");
    p = lines("out.csv");
    EXPECT_EQ(p[5], "土地利用");
    EXPECT_EQ(p[6], "0200,0500,0600");
    EXPECT_EQ(p[7], "1000,1100,1200");

    // Too little in the work file: a message, the output left as it was.
    const std::vector<std::string> before = lines("out.csv");
    struct Case {
        XmlDataKind kind;
        const char* temp;
        const char* message;
    } cases[] = {
        {XmlDataKind::LandUse, "0100 0200 0500 0600\r\n", "temp.txtのデータがグリッドの大きさに足りません"},
        {XmlDataKind::LandUse, "0100 0200 0500 0600\r\n0700 1000 1100\r\n", "temp.txtの2行目が最後の列 4 に足りません"},
        {XmlDataKind::Elevation, "g,1\ng,2\ng,3\ng,4\ng,5\n", "temp.txtのデータがグリッドの大きさに足りません"},
    };
    s.limits.firstCol = 1;
    // The cases are one line for two rows, a second line of three pieces when the last column is
    // 4, and five tuples for six cells. Each returns its message, and out.csv keeps its earlier
    // lines.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::ofstream(dir_ / "temp.txt", std::ios::binary) << c.temp;
        s.kind = c.kind;
        EXPECT_EQ(XmlGridWrite(s), c.message);
        EXPECT_EQ(lines("out.csv"), before);
    }
    // A grid far beyond its six tuples is told as such, and nothing is set
    // aside for the cells the file does not hold.
    std::ofstream(dir_ / "temp.txt", std::ios::binary) << "g,1\ng,2\ng,3\ng,4\ng,5\ng,6\n";
    for (long long high : {99999LL, 2147483646LL}) {
        SCOPED_TRACE(high);
        XmlScanResult t;
        t.lowerCorner = "35 139";
        t.upperCorner = "35.1 139.1";
        t.low = "0 0";
        t.high = std::to_string(high) + " " + std::to_string(high);
        // Each huge grid replaces s.limits with pixelx = high + 1, so 100000 or 2147483647
        // columns. The writer then refuses for want of data instead of preparing the whole grid.
        ASSERT_EQ(XmlGridGeometry(t, "", "", s.limits), "");
        EXPECT_EQ(s.limits.pixelx, high + 1);
        s.kind = XmlDataKind::Elevation;
        EXPECT_EQ(XmlGridWrite(s), "temp.txtのデータがグリッドの大きさに足りません");
        EXPECT_EQ(lines("out.csv"), before);
    }
}

// Extents whose cells would not all lie at finite positions (a corner the
// projection takes off the range, extents too far apart for the count) are
// refused before a line is written, in every output form.
TEST_F(XmlMesh, ExtentsWithoutFinitePositionsWriteNothing) {
    XmlGridSettings s;
    s.workFolder = dir_.string();
    s.outputPath = (dir_ / "out.csv").string();
    s.comment = "a.xml";
    s.limits.firstCol = 1;
    s.limits.lastCol = s.limits.pixelx = 3;
    s.limits.lowRow = 1;
    s.limits.topRow = s.limits.pixely = 2;
    s.kind = XmlDataKind::Elevation;
    std::ofstream(dir_ / "temp.txt", std::ios::binary) << "g,1\ng,2\ng,3\ng,4\ng,5\ng,6\n";
    std::ofstream(dir_ / "out.csv", std::ios::binary) << "mine";
    // A NaN or infinite bound is refused, and so is a pair whose difference 1.5e308 - (-1.5e308) =
    // 3e308 passes the largest double. The message writes them as NaN, Inf and 1.5E+308.
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    struct Case {
        double xfrom, xto, yfrom, yto;
        const char* message;
    } cases[] = {
        {nan, 30, 100, 120, "メッシュの範囲が数値になりません：x, NaN, 30　y, 100, 120　ファイルは書き出していません"},
        {0, 30, 100, inf, "メッシュの範囲が数値になりません：x, 0, 30　y, 100, Inf　ファイルは書き出していません"},
        {-1.5e308, 1.5e308, 100, 120,
         "メッシュの範囲が数値になりません：x,-1.5E+308, 1.5E+308　y, 100, 120　ファイルは書き出していません"},
    };
    for (const Case& c : cases)
        for (CellGridKind kind : {CellGridKind::Raster, CellGridKind::PointGrid, CellGridKind::SquarePolygons}) {
            s.xfrom = c.xfrom, s.xto = c.xto, s.yfrom = c.yfrom, s.yto = c.yto;
            s.output = kind;
            EXPECT_EQ(XmlGridWrite(s), c.message) << static_cast<int>(kind);
            // out.csv still holds "mine" after each refusal, in all three output forms.
            EXPECT_EQ(lines("out.csv"), std::vector<std::string>{"mine"});
        }
    // The widest extents the doubles hold are written.
    s.xfrom = -1.7e308, s.xto = 0, s.yfrom = 0, s.yto = 1.7e308;
    s.output = CellGridKind::SquarePolygons;
    // Here the span is 1.7e308, still below the largest double, so these extents are accepted.
    EXPECT_EQ(XmlGridWrite(s), "");
}

// The corners of the window's test files, against PROJ (cs2cs, tmerc without
// false easting or northing): UTM zone 54 on GRS80 and plane system IX on
// the Bessel ellipsoid.
TEST(XmlGridGeometry, CornersAgreeWithProjWithinAMillimetre) {
    struct Case {
        double lat0, lon0;
        int utm;
        Ellipsoid e;
        double lat, lon, x, y;
    } cases[] = {
        {0, 141, 1, Ellipsoid::GRS80, 35.0, 139.5, -136882.8759, 3874070.9332},
        {0, 141, 1, Ellipsoid::GRS80, 35.1, 139.625, -125322.2968, 3884997.5434},
        {36, 139.833333333333, 0, Ellipsoid::Bessel, 35.0, 139.5, -30422.7764, -110876.1546},
        {36, 139.833333333333, 0, Ellipsoid::Bessel, 35.002, 139.5025, -30193.8700, -110655.0763},
    };
    for (const Case& c : cases) {
        double x = 0, y = 0;
        // x grows east and y north. 139.5 lies 1.5 degrees west of 141, giving x of about -137 km,
        // and latitude 35 gives y of about 3874 km from the equator. utm is 1 for the UTM cases
        // and 0 for the plane system.
        xycoord(x, y, c.lat, c.lon, c.lat0, c.lon0, c.utm, c.e);
        EXPECT_NEAR(x, c.x, 1e-3) << c.lat << " " << c.lon;
        EXPECT_NEAR(y, c.y, 1e-3) << c.lat << " " << c.lon;
    }
}

// The corners projected for the grid: each within reach as TransverseMercator
// gives it; a corner beyond reach (the lower one first) refused by name with
// the plane corners left as they were, or by the grid's span where the
// automatic zone gives the meridian used.
TEST(XmlGridGeometry, CornersBeyondReachAreRefused) {
    const std::string tail =
        " 度から遠く，1 m の精度で投影できません．この位置を含むゾーンか座標系を選ぶか，「ＵＴＭ　ゾーン自動設定」を選び"
        "直して「←」を押し，データに中央経線を選ばせてください　ファイルは書き出していません";
    const std::string span =
        "データは西端のgml:lowerCornerの経度 123 度から東端のgml:upperCornerの経度 154 度まで広がり，データから選ばれる"
        "中央経線 141 度ではその全体を 1 m の精度で投影できません．ファイルを地域ごとに分けるか，地域ごとにその地域を"
        "含むゾーンか座標系を選んでください　ファイルは書き出していません";
    struct Case {
        double meridian;
        double lowerLon, upperLon;
        std::string message;
    } cases[] = {
        {141, 139.5, 139.625, ""},
        {100, 139.5, 139.625, "gml:lowerCornerの経度 139.5 度は中央経線 100" + tail},
        {125, 130, 145, "gml:upperCornerの経度 145 度は中央経線 125" + tail},
        {141, -175, 139.625, "gml:lowerCornerの経度 -175 度は中央経線 141" + tail},
        // The automatic zone (meridian 0 here) takes the meridian from the
        // two corners, as does a kept 141: the grid's span is told.
        {0, 123, 154, span},
        {141, 123, 154, span},
    };
    // Meridian 100 is 39.5 degrees from the lower corner. With 125, the lower corner at 130 is 5
    // degrees away but the upper at 145 is 20, so the upper is named. With 141, -175 is refused
    // first as the lower corner.
    for (const Case& c : cases) {
        XmlGridSettings s;
        s.limits.lowerLat = 0.5;
        s.limits.lowerLon = c.lowerLon;
        s.limits.upperLat = 1;
        s.limits.upperLon = c.upperLon;
        // The four plane corners start at -1, so a refused case can be seen to leave them
        // untouched.
        s.xfrom = s.yfrom = s.xto = s.yto = -1;
        const ProjectionOrigin origin = UtmZoneRule(0, c.meridian, MeanLongitude({c.lowerLon, c.upperLon}));
        EXPECT_EQ(XmlGridCorners(s, origin, Ellipsoid::GRS80), c.message) << c.meridian;
        double x0 = -1, y0 = -1, x1 = -1, y1 = -1;
        // On success the corners must equal exactly what a TransverseMercator of the same origin
        // and ellipsoid gives for the lower and upper corners. Otherwise they stay -1.
        if (c.message.empty()) {
            const TransverseMercator tm = MakeProjection(origin, Ellipsoid::GRS80);
            tm.project(0.5, c.lowerLon, x0, y0);
            tm.project(1, c.upperLon, x1, y1);
        }
        EXPECT_EQ(s.xfrom, x0);
        EXPECT_EQ(s.yfrom, y0);
        EXPECT_EQ(s.xto, x1);
        EXPECT_EQ(s.yto, y1);
    }
}

}  // namespace
}  // namespace tv
