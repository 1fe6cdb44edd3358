/*
 * Tests for the 1:2500 base map converter. A layer folder holds Shift JIS text files of arcs
 * (.arc), polygons (.pgn), points (.pnt) and attribute records (.ATR), each opened by a header
 * record with a record count and four corner coordinates. The folder helpers count data files and
 * name the CSV files a layer folder will produce. Kiban2500Run reads one layer folder in the order
 * of its file list, builds each figure from offsets added to a file corner, and writes one CSV per
 * attribute file plus a map frame CSV. The fixture builds the folders in a temporary tree and
 * reads the results back through TextReader.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "importers/kiban2500.h"
#include "platform/textfile.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// Letter case never matters: three spellings of road.atr count 3. Not every extension counts,
// though: only two of the five names in the mixed case do.
TEST(Kiban2500Folder, DataFilesCountInAnyLetterCase) {
    struct Case {
        std::vector<std::string> names;
        int count;
    } cases[] = {
        {{"SI_TYO.ATR", "gyousei.arc"}, 2},
        {{"SI_TYO.ATR"}, 1},
        {{"road.atr", "ROAD.ATR", "Road.Atr"}, 3},
        {{"x.ATR", "si_tyo.pgn", "TYOME.PGN", "a.pnt", "readme.txt"}, 2},
        {{}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CountBaseMapFiles(c.names), c.count);
}

TEST(Kiban2500Folder, LayerNamesAndAnnouncedFiles) {
    struct Case {
        const char* folder;
        const char* layer;
        const char* outputs;
    } cases[] = {
        {"GYOUSEI", "行政界", "市町村_5339.csv,　町丁目_5339.csv"},
        {"road", "道路", "道路_5339.csv"},
        {"Road", "道路", "道路_5339.csv"},
        {"OTHERS", "鉄道・駅，公園・社寺・墓地", "鉄道_5339.csv,　駅_5339.csv　　場地_5339.csv"},
        {"KIJUNTEN", "三角点", "三角点_5339.csv"},
        {"PHOTO", "", ""},
    };
    // A folder name is matched without regard to case ("road" and "Road" agree), and the sheet
    // number goes into each announced output name. An unknown folder such as PHOTO yields empty
    // texts.
    for (const Case& c : cases) {
        LayerFolderAnnounce a = AnnounceLayerFolder(c.folder, "5339");
        EXPECT_EQ(a.layerName, c.layer) << c.folder;
        EXPECT_EQ(a.outputs, c.outputs) << c.folder;
    }
    std::string sheet, layer;
    // The sheet is the parent folder and the layer is the last folder. A layer at the root leaves
    // the sheet empty.
    SheetAndLayer("/d/data/5339/GYOUSEI", sheet, layer);
    EXPECT_EQ(sheet, "5339");
    EXPECT_EQ(layer, "GYOUSEI");
    SheetAndLayer("/GYOUSEI", sheet, layer);
    EXPECT_EQ(sheet, "");
    EXPECT_EQ(layer, "GYOUSEI");
}

// A sheet folder written by the tests: corner 1 of every file at X -1000
// (north), Y 2000 (east) unless given.
class Kiban2500Files : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name joins the process id and the test name so that runs and tests in
        // parallel do not share files. Any leftover from an earlier run is removed first.
        root_ =
            fs::temp_directory_path() / ("kiban_" + std::to_string(::getpid()) + "_" +
                                         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "out");
    }
    void TearDown() override { fs::remove_all(root_); }

    // The fifth field is the record count, and the trailing eight numbers are corners 1 to 4 as
    // X,Y pairs. By default corner 1 is X -1000, Y 2000.
    static std::string header(int count, const std::string& corners = "-1000,2000,-1000,2500,-500,2500,-500,2000") {
        return "DK,5339,x,0," + std::to_string(count) + ",0,9,1," + corners + "\r\n";
    }
    // Files are stored in Shift JIS, as the converter reads them, under root/5339/layer.
    void write(const std::string& layer, const std::string& name, const std::string& text) {
        fs::create_directories(root_ / "5339" / layer);
        std::ofstream(root_ / "5339" / layer / name, std::ios::binary) << Utf8ToSjis(text);
    }
    // The folder listing is sorted so that files are read in a fixed order. That matters because
    // the map frame comes from the last attribute file read.
    Kiban2500Result run(const std::string& layer, bool split = false) {
        Kiban2500Settings s;
        s.inFolder = (root_ / "5339" / layer).string();
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(s.inFolder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        s.fileNames = names;
        s.sheet = "5339";
        s.outFolder = (root_ / "out").string();
        s.splitLines = split;
        return Kiban2500Run(s, Feedback());
    }
    std::vector<std::string> lines(const std::string& name) const {
        std::vector<std::string> out;
        TextReader r((root_ / "out" / name).string());
        std::string l;
        while (r.readLine(l)) out.push_back(l);
        return out;
    }
    bool exists(const std::string& name) const { return fs::exists(root_ / "out" / name); }

    // Arcs 3 (kind 1), 7 (kind 1) and 9 (kind 5); polygons of SI_TYO and TYOME.
    void gyousei() {
        // An arc record is "a,kind,id,point count" followed by X,Y offsets. A polygon record is
        // "p,id,arc count,u,v" followed by arc ids, and a negative id takes that arc backwards. An
        // attribute record is "code,figure id,attribute count" followed by the attributes.
        write("GYOUSEI", "gyousei.arc",
              header(3) + "a,1,3,3,0,0,0,10,10,10\r\n" + "a,1,7,3,10,10,10,0,0,0\r\n" + "a,5,9,2,0,0,5,5\r\n");
        write("GYOUSEI", "si_tyo.pgn", header(1) + "p,1,2,u,v,3,-7\r\n");
        write("GYOUSEI", "tyome.pgn", header(2) + "p,1,3,u,v,3,-7,9\r\np,2,1,u,v,3\r\n");
        write("GYOUSEI", "SI_TYO.ATR", header(1) + "A1,1,2,13101,千代田区\r\n");
        write("GYOUSEI", "TYOME.ATR", header(2) + "B1,1,3,13101,001,丸の内\r\nB2,2,1,13101\r\n");
    }
    fs::path root_;
};

TEST_F(Kiban2500Files, PolygonsJoinTheirArcsInReferenceOrder) {
    gyousei();
    Kiban2500Result r = run("GYOUSEI");
    ASSERT_EQ(r.message, "");
    std::vector<std::string> si = lines("市町村_5339.csv");
    ASSERT_EQ(si.size(), 4u);
    EXPECT_EQ(si[0], "vector");
    // The second line carries the header's coordinate system (9) and source (1), and corner 1
    // written as Y then X.
    EXPECT_EQ(si[1], "1:2500地図名 5339　座標系= 9 　情報源= 1 　左下隅座標=( 2000  -1000 )");
    EXPECT_EQ(si[2],
              "color, 図式分類コード$,JIS都道府県・市区町村コード,市区町村名$,Type$,Name$,NodeNum,"
              "xy1,xy2,xy3,xy4,xy5,xy6,xy7,xy8,xy9,xy10,xy11,xy12");
    // Arc 3 forward, then arc 7 from its last point to its first; 3 + 3 points.
    EXPECT_EQ(si[3],
              "1,A1,13101,千代田区,polygon,5339_1, 6, 2000,-1000, 2010,-1000, 2010,-990, 2000,-1000,"
              " 2000,-990, 2010,-990,");
    std::vector<std::string> ty = lines("町丁目_5339.csv");
    ASSERT_EQ(ty.size(), 5u);
    // Arcs 3, 7 and 9 (kind 5 counts in a polygon): 8 points, xy1 to xy16.
    EXPECT_NE(ty[2].find(",xy16"), std::string::npos);
    EXPECT_EQ(ty[2].find(",xy17"), std::string::npos);
    EXPECT_EQ(ty[3].rfind("1,B1,13101,001,丸の内,polygon,5339_1, 8,", 0), 0u);
    // A record with fewer attributes leaves its columns empty; the short ring
    // is padded to 16 coordinate fields.
    EXPECT_EQ(ty[4], "1,B2,13101,,,polygon,5339_2, 3, 2000,-1000, 2010,-1000, 2010,-990,,,,,,,,,,,");
    // The frame joins corners 1, 3, 2 and 4, each as its Y then its X.
    std::vector<std::string> frame = lines("図郭_5339.csv");
    ASSERT_EQ(frame.size(), 4u);
    EXPECT_EQ(frame[1], si[1]);
    EXPECT_EQ(frame[2], "color,Type$,Name$,NodeNum,x1,y1,x2,y2,x3,y3,x4,y4");
    // Frame coordinates carry a trailing space, unlike figure coordinates.
    EXPECT_EQ(frame[3], "1,polygon,図郭,4, 2000 ,-1000 , 2500 ,-500 , 2500 ,-1000 , 2000 ,-500 ");
    // Three files are written: cities, town blocks and the frame.
    EXPECT_EQ(r.written.size(), 3u);
}

TEST_F(Kiban2500Files, LineSplittingGivesOneLinePerArcAndPolygon) {
    gyousei();
    ASSERT_EQ(run("GYOUSEI", true).message, "");
    std::vector<std::string> ty = lines("町丁目_5339.csv");
    ASSERT_EQ(ty.size(), 6u);
    EXPECT_EQ(ty[2],
              "color, 図式分類コード$,JIS都道府県・市区町村コード,町丁目コード$,大字・町丁目名$,Type$,Name$,NodeNum,"
              "xy1,xy2,xy3,xy4,xy5,xy6");
    // Arc 7 keeps its own order whatever the sign; the kind 5 arc makes no
    // line; arc 3, used by both polygons, makes two.
    EXPECT_EQ(ty[3], "1,B1,13101,001,丸の内,line,5339_ 1,3, 2000,-1000, 2010,-1000, 2010,-990,");
    // The figure name here is a running line number padded with a space, not the polygon's id.
    EXPECT_EQ(ty[4], "1,B1,13101,001,丸の内,line,5339_ 2,3, 2010,-990, 2000,-990, 2000,-1000,");
    EXPECT_EQ(ty[5], "1,B2,13101,,,line,5339_ 3,3, 2000,-1000, 2010,-1000, 2010,-990,");
    // The split frame is the ring 1-3-2-4 broken into four two-point lines, the last one closing
    // back to corner 1.
    std::vector<std::string> frame = lines("図郭_5339.csv");
    ASSERT_EQ(frame.size(), 7u);
    EXPECT_EQ(frame[2], "color,Type$,Name$,NodeNum,x1,y1,x2,y2");
    EXPECT_EQ(frame[3], "1,line,図郭1,2, 2000 ,-1000 , 2500 ,-500 ");
    EXPECT_EQ(frame[4], "1,line,図郭2,2, 2500 ,-500 , 2500 ,-1000 ");
    EXPECT_EQ(frame[5], "1,line,図郭3,2, 2500 ,-1000 , 2000 ,-500 ");
    EXPECT_EQ(frame[6], "1,line,図郭4,2, 2000 ,-500 , 2000 ,-1000 ");
}

TEST_F(Kiban2500Files, LinesArePaddedToTheLongestFigure) {
    // Arc 5 has 12 points (k, 1) and arc 6 has 4. R1 points at arc 6 with one attribute, and R2 at
    // arc 5 with none.
    std::string arcs = header(2) + "a,1,5,12";
    for (int k = 0; k < 12; ++k) arcs += "," + std::to_string(k) + ",1";
    arcs += "\r\na,1,6,4,0,0,1,1,2,2,3,3\r\n";
    write("ROAD", "roadntwk.arc", arcs);
    write("ROAD", "road.atr", header(2) + "R1,6,1,国道\r\nR2,5,0\r\n");
    ASSERT_EQ(run("ROAD").message, "");
    std::vector<std::string> l = lines("道路_5339.csv");
    ASSERT_EQ(l.size(), 5u);
    EXPECT_NE(l[2].find(",xy24"), std::string::npos);
    EXPECT_EQ(l[2].find(",xy25"), std::string::npos);
    // The road layer has five attribute columns, so R1's one name is followed by four empty
    // fields. Its 4 points fill 8 of the 24 coordinate fields, and the rest are 16 empty fields.
    EXPECT_EQ(l[3], "1,R1,国道,,,,,line,5339_6,4, 2000,-1000, 2001,-999, 2002,-998, 2003,-997," + std::string(16, ','));
    for (std::size_t i = 3; i < l.size(); ++i)
        EXPECT_EQ(std::count(l[i].begin(), l[i].end(), ','), 2 + 5 + 3 + 24) << l[i];
}

TEST_F(Kiban2500Files, AnEmptyAttributeFileIsSkipped) {
    // A station attribute file with a zero count produces no station CSV, even though it is listed
    // among the layer's outputs.
    write("OTHERS", "EKI.ATR", header(0));
    write("OTHERS", "eki.pnt", header(0));
    write("OTHERS", "others.arc", header(2) + "a,1,4,2,0,0,1,1\r\na,1,8,3,0,0,0,4,4,4\r\n");
    write("OTHERS", "TETUDOU.ATR", header(1) + "T1,4,1,東線\r\n");
    write("OTHERS", "zyouti.pgn", header(1) + "p,2,1,u,v,8\r\n");
    write("OTHERS", "ZYOUTI.ATR", header(1, "-2000,3000,-2000,3500,-1500,3500,-1500,3000") + "Z1,2,1,公園\r\n");
    Kiban2500Result r = run("OTHERS");
    ASSERT_EQ(r.message, "");
    EXPECT_FALSE(exists("駅_5339.csv"));
    ASSERT_TRUE(exists("鉄道_5339.csv"));
    EXPECT_EQ(lines("鉄道_5339.csv")[3], "1,T1,東線,line,5339_4,2, 2000,-1000, 2001,-999,");
    ASSERT_TRUE(exists("場地_5339.csv"));
    // Polygon 2 follows arc 8 from the arc file's corner. ZYOUTI.ATR's different corners move only
    // the frame, so figure coordinates come from the geometry file's header.
    EXPECT_EQ(lines("場地_5339.csv")[3], "1,Z1,公園,polygon,5339_2, 3, 2000,-1000, 2004,-1000, 2004,-996,");
    // The map frame comes from the last attribute file read.
    EXPECT_EQ(lines("図郭_5339.csv")[3], "1,polygon,図郭,4, 3000 ,-2000 , 3500 ,-1500 , 3500 ,-2000 , 3000 ,-1500 ");
}

TEST_F(Kiban2500Files, PointsTakeTheirFileCorner) {
    // Points use the corner of their own .pnt file. Point 11 at (5.5, 6) from corner X -3000, Y
    // 1000 becomes Y 1006 and X -2994.5. Point 12 has no attribute record and is not written.
    write("OTHERS", "eki.pnt", header(2, "-3000,1000,0,0,0,0,0,0") + "s,11,5.5,6\r\ns,12,1,1\r\n");
    write("OTHERS", "EKI.ATR", header(1) + "E1,11,1,\"東京,駅\"\r\n");
    ASSERT_EQ(run("OTHERS").message, "");
    std::vector<std::string> l = lines("駅_5339.csv");
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[2], "color, 図式分類コード$,駅名$,Type$,Name$,NodeNum,xy1,xy2");
    // A value holding a comma is written without quotes.
    EXPECT_EQ(l[3], "1,E1,東京,駅,point,5339_11,1, 1006,-2994.5,");
}

// A point so far from its sheet's corner that the sum overflows: the layer
// is not written and the message names the file, the figure and the value.
TEST_F(Kiban2500Files, CoordinatesThatOverflowWriteNoLayer) {
    // Corner X 1.5E+308 plus offset 1.5E+308 exceeds the double range and becomes infinity, which
    // the message shows as " Inf".
    write("OTHERS", "eki.pnt", header(2, "1.5E+308,1000,0,0,0,0,0,0") + "s,11,1.5E+308,6\r\ns,12,1,1\r\n");
    write("OTHERS", "EKI.ATR", header(1) + "E1,11,1,東京\r\n");
    EXPECT_EQ(run("OTHERS").message,
              "ファイル 駅_5339.csv の図形 1 の座標が数値になりません： Inf　ファイルは書き出していません");
    EXPECT_FALSE(exists("駅_5339.csv"));
}

// A fault in the second attribute file, after the first layer is
// converted, writes no file: the files of an earlier run stay as they were.
TEST_F(Kiban2500Files, FaultsAreToldAndEarlierFilesKept) {
    // Each case puts a fault in the second attribute file: a figure id missing from the .pgn, an
    // unknown attribute file, a record cut short, or a count that is not a whole number of zero or
    // more.
    struct Case {
        const char* extraAtr;  // a second attribute file, after SI_TYO.ATR
        const char* extraText;
        const char* message;
    } cases[] = {
        {"TYOME.ATR", "B1,5,0\r\n", "データが見つかりません：tyome.pgn　識別番号 5"},
        {"ZZZ.ATR", "", "知らないデータです"},
        {"TYOME.ATR", "B1,3", "ファイルが途中で終わっています：TYOME.ATR"},
        // The count of the file's last record is not a whole number.
        {"TYOME.ATR", "B1,1,x,13101\r\n", "属性の数が0以上の整数ではありません：TYOME.ATR　1番目のレコード「x」"},
        {"TYOME.ATR", "B1,1,1.5,13101\r\n", "属性の数が0以上の整数ではありません：TYOME.ATR　1番目のレコード「1.5」"},
        {"TYOME.ATR", "B1,1,-1\r\n", "属性の数が0以上の整数ではありません：TYOME.ATR　1番目のレコード「-1」"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        fs::remove_all(root_ / "5339");
        fs::remove_all(root_ / "out");
        fs::create_directories(root_ / "out");
        // Outputs from an earlier run are planted first so that the test can show a failed run
        // leaves them untouched.
        for (const char* earlier : {"市町村_5339.csv", "図郭_5339.csv"})
            std::ofstream(root_ / "out" / earlier, std::ios::binary) << "earlier run\r\n";
        write("GYOUSEI", "gyousei.arc", header(1) + "a,1,3,3,0,0,0,10,10,10\r\n");
        write("GYOUSEI", "si_tyo.pgn", header(1) + "p,1,1,u,v,3\r\n");
        write("GYOUSEI", "tyome.pgn", header(1) + "p,1,1,u,v,3\r\n");
        write("GYOUSEI", "SI_TYO.ATR", header(1) + "A1,1,0\r\n");
        write("GYOUSEI", c.extraAtr, header(1) + c.extraText);
        Kiban2500Result r = run("GYOUSEI");
        // For the unknown file, the message has the file name appended directly.
        EXPECT_EQ(r.message, std::string(c.extraAtr) == "ZZZ.ATR" ? "知らないデータですZZZ.ATR" : c.message);
        // Nothing is reported as written, even though SI_TYO.ATR was converted before the fault
        // was found.
        EXPECT_TRUE(r.written.empty());
        for (const char* earlier : {"市町村_5339.csv", "図郭_5339.csv"})
            EXPECT_EQ(lines(earlier), std::vector<std::string>{"earlier run"}) << earlier;
        EXPECT_FALSE(exists("町丁目_5339.csv"));
    }
}

TEST_F(Kiban2500Files, AttributesBeyondElevenAreToldAfterTheRun) {
    write("OTHERS", "eki.pnt", header(1) + "s,11,5.5,6\r\n");
    // The record claims 12 attributes where at most 11 are kept. The run still succeeds and
    // reports the skip in notice rather than in message.
    write("OTHERS", "EKI.ATR", header(1) + "E1,11,12,a,b,c,d,e,f,g,h,i,j,k,l\r\n");
    Kiban2500Result r = run("OTHERS");
    EXPECT_EQ(r.message, "");
    EXPECT_EQ(r.notice, "EKI.ATR：1件のレコードで11を超える属性を読み飛ばしました");
    ASSERT_TRUE(exists("駅_5339.csv"));
    // Only the first attribute, "a", appears, as the station layer has a single name column. The
    // point (5.5, 6) from the default corner gives 2006 and -994.5.
    EXPECT_EQ(lines("駅_5339.csv")[3], "1,E1,a,point,5339_11,1, 2006,-994.5,");
}

TEST_F(Kiban2500Files, PolygonWithoutAnyArcIsRefused) {
    write("MIZU", "mizu.arc", header(1) + "a,1,3,2,0,0,1,1\r\n");
    // Polygon 1 refers to arc 99, which is not in the arc file, so the whole layer is refused.
    write("MIZU", "mizu.pgn", header(1) + "p,1,1,u,v,99\r\n");
    write("MIZU", "MIZU.ATR", header(1) + "W1,1,1,池\r\n");
    EXPECT_EQ(run("MIZU").message, "ポリゴンの弧が見つかりません：mizu.pgn　識別番号 1");
    EXPECT_FALSE(exists("水域_5339.csv"));
}

}  // namespace
}  // namespace tv
