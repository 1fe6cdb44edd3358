#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/field_reader.h"
#include "importers/bin_raster_read.h"
#include "importers/elevation_points.h"
#include "importers/gtopo30.h"
#include "tests/importers/elevation_support.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

using testing::CrlfLines;
using testing::ExpectPoint;
using testing::FileTest;
using testing::ProjRef;

std::string Samples(const std::vector<std::int16_t>& v) {
    std::string s;
    for (std::int16_t x : v) {
        const auto u = static_cast<std::uint16_t>(x);
        s += static_cast<char>(u >> 8);
        s += static_cast<char>(u & 0xFF);
    }
    return s;
}

const char* const kHeader =
    "BYTEORDER     M\n"
    "LAYOUT        BIL\n"
    "NROWS         2\n"
    "NCOLS         3\n"
    "NBITS         16\n"
    "NODATA        -9999\n"
    "ULXMAP        100.5\r\n"
    "ULYMAP        40.5\n"
    "XDIM          0.5\n"
    "YDIM          0.5";  // the last line without a line feed

// The six cells of the tile about the UTM meridian 99, GRS80 (cs2cs).
const ProjRef kCells[] = {
    {40.5, 100.5, 127103.087306, 4484335.401547}, {40.5, 101, 169473.168685, 4485176.135020},
    {40.5, 101.5, 211845.291068, 4486257.351295}, {40, 100.5, 128042.121617, 4428834.708789},
    {40, 101, 170725.494272, 4429672.973002},     {40, 101.5, 213411.147868, 4430751.019433},
};

class GtopoFiles : public FileTest {
protected:
    void SetUp() override {
        FileTest::SetUp();
        WriteRaw("tile.HDR", kHeader);
        WriteRaw("tile.dem", Samples({-9999, -1, 32767, 0, 1234, -12}));
    }
    GtopoJob Job() {
        GtopoJob job;
        EXPECT_TRUE(ReadGtopoHeader("tile.HDR", job.header).ok);
        job.samplePath = "tile.dem";
        job.outPath = "out.csv";
        job.baseName = "tile";
        job.origin = UtmZoneRule(0, 99, 0);
        job.ellipsoid = Ellipsoid::GRS80;
        return job;
    }
};

TEST_F(GtopoFiles, HeaderKeywordsLastOneWinsMissingOnesZero) {
    GtopoHeader h;
    ASSERT_TRUE(ReadGtopoHeader("tile.HDR", h).ok);
    EXPECT_EQ(h.nrows, 2);
    EXPECT_EQ(h.ncols, 3);
    EXPECT_EQ(h.ulxmap, 100.5);
    EXPECT_EQ(h.ulymap, 40.5);
    EXPECT_EQ(h.xdim, 0.5);
    EXPECT_EQ(h.ydim, 0.5);
    WriteRaw("b.HDR", "NROWS         7\nNROWS           8\nNCOLS 5\nXDIM        9\nnotes\n");
    ASSERT_TRUE(ReadGtopoHeader("b.HDR", h).ok);
    EXPECT_EQ(h.nrows, 8);
    EXPECT_EQ(h.ncols, 0);  // "NCOLS 5" is no 13-character keyword
    EXPECT_EQ(h.xdim, 0);   // "XDIM        9": the value begins inside the keyword
    EXPECT_EQ(h.ulxmap, 0);
}

TEST_F(GtopoFiles, HeaderFaults) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"NROWS         many\n", "ヘッダファイルの NROWS の値が数値ではありません：many"},
        {"NCOLS         2.5\n", "ヘッダファイルの NCOLS の値が整数ではありません：2.5"},
        {"ULYMAP        \n", "ヘッダファイルの ULYMAP の値が数値ではありません："},
        {"YDIM          0.5x\r\n", "ヘッダファイルの YDIM の値が数値ではありません：0.5x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteRaw("bad.HDR", c.text);
        GtopoHeader h;
        RunStatus r = ReadGtopoHeader("bad.HDR", h);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
    }
    GtopoHeader h;
    EXPECT_EQ(ReadGtopoHeader("none.HDR", h).message, "ファイルを開けません：none.HDR");
}

TEST_F(GtopoFiles, WholeTileWithSamplesOfEveryKind) {
    GtopoJob job = Job();
    ASSERT_TRUE(GtopoConvert(job, Feedback()).ok);
    const std::vector<std::string> lines = CrlfLines(ReadUtf8("out.csv"));
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "vector");
    EXPECT_EQ(lines[1], "GTOPO30 UTM座標 tile");
    EXPECT_EQ(lines[2], "DEM, type$, name$, NodeNum, x1, y1");
    const char* names[] = {"tile_1_1", "tile_1_2", "tile_1_3", "tile_2_1", "tile_2_2", "tile_2_3"};
    const char* texts[] = {"0", "-1", " 32767", " 0", " 1234", "-12"};
    for (int k = 0; k < 6; ++k) ExpectPoint(lines[3 + k], {texts[k], "point", names[k], " 1 "}, kCells[k]);

    job.seaAsZero = false;
    job.origin = UtmZoneRule(36, 101, 0);
    ASSERT_TRUE(GtopoConvert(job, Feedback()).ok);
    const std::vector<std::string> again = CrlfLines(ReadUtf8("out.csv"));
    EXPECT_EQ(again[1], "GTOPO30 平面直角座標 tile");
    EXPECT_EQ(again[3].substr(0, 20), "null,point,tile_1_1,");
}

// A tile name with a comma goes into the comment and the point names quoted,
// each read back as one field.
TEST_F(GtopoFiles, ATileNameWithACommaIsQuoted) {
    GtopoJob job = Job();
    job.baseName = "a,b";
    ASSERT_TRUE(GtopoConvert(job, Feedback()).ok);
    const std::vector<std::string> lines = CrlfLines(ReadUtf8("out.csv"));
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[1], "\"GTOPO30 UTM座標 a,b\"");
    EXPECT_EQ(SplitLine(lines[3]).at(2), "a,b_1_1");
    EXPECT_EQ(SplitLine(lines[8]).at(2), "a,b_2_3");
    // The point line of the mesh readers, whose names carry the sheet file's.
    std::string line;
    AppendMeshPointLine(line, " 12", "a,bx1y1", 1, 2);
    EXPECT_EQ(SplitLine(line), (std::vector<std::string>{"12", "point", "a,bx1y1", "1", "1", "2"}));
}

TEST_F(GtopoFiles, RangeBoundsAreInclusive) {
    GtopoJob job = Job();
    job.range.lonLow = 101;  // column 2
    job.range.latHigh = 40;  // row 2
    std::vector<std::string> shown;
    ASSERT_TRUE(GtopoConvert(job, Feedback([&](const std::string& t) { shown.push_back(t); })).ok);
    const std::vector<std::string> lines = CrlfLines(ReadUtf8("out.csv"));
    ASSERT_EQ(lines.size(), 5u);
    ExpectPoint(lines[3], {" 1234", "point", "tile_2_2", " 1 "}, kCells[4]);
    ExpectPoint(lines[4], {"-12", "point", "tile_2_3", " 1 "}, kCells[5]);
    EXPECT_EQ(shown, (std::vector<std::string>{" 50 %", " 100 %"}));
    ASSERT_TRUE(GtopoFirstLongitude(job.header, job.range));
    EXPECT_EQ(*GtopoFirstLongitude(job.header, job.range), 101);

    job.range.latLow = 40.1;  // no row left
    EXPECT_FALSE(GtopoFirstLongitude(job.header, job.range));
    ASSERT_TRUE(GtopoConvert(job, Feedback()).ok);
    EXPECT_EQ(CrlfLines(ReadUtf8("out.csv")).size(), 3u);
}

TEST_F(GtopoFiles, ShortSampleFileWritesNothing) {
    WriteRaw("tile.dem", Samples({1, 2, 3, 4, 5}));
    WriteRaw("out.csv", "keep");
    GtopoJob job = Job();
    RunStatus r = GtopoConvert(job, Feedback());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "標高データのファイルが NROWS × NCOLS の値より短くなっています：tile.dem");
    EXPECT_EQ(ReadRaw("out.csv"), "keep");
    job.samplePath = "none.dem";
    EXPECT_EQ(GtopoConvert(job, Feedback()).message, "ファイルを開けません：none.dem");
    job.samplePath = "out.csv";
    EXPECT_EQ(GtopoConvert(job, Feedback()).message,
              "書き出すファイルが読み込むファイルと同じです．別の名前にしてください：out.csv");
    EXPECT_EQ(ReadRaw("out.csv"), "keep");
}

// A header that puts a cell of the range off the globe stops the conversion
// before anything is written, naming the first such cell in the order
// written and its position; cells off the globe outside the range, and the
// bounds themselves, are no fault.
TEST_F(GtopoFiles, CellsOffTheGlobeWriteNothing) {
    const std::string tail = "を確かめてください　ファイルは書き出していません";
    struct Case {
        const char* header;  // NROWS 3, NCOLS 3, then these lines
        double latHigh;      // the range's northern bound
        std::string message;
        std::size_t points;  // written when there is no message
        double meridian = 99;
    } cases[] = {
        {"ULXMAP        1e300\nULYMAP        40.5\nXDIM          0.5\nYDIM          0.5\n", 1e300,
         "行 1　列 1 のセルの経度 1E+300 が -360 度から 360 度までにありません．ファイルの経度" + tail, 0},
        // The last column on the bound.
        {"ULXMAP        359.5\nULYMAP        40.5\nXDIM          0.25\nYDIM          0.5\n", 1e300, "", 9, 3},
        {"ULXMAP        359.5\nULYMAP        40.5\nXDIM          0.5\nYDIM          0.5\n", 1e300,
         "行 1　列 3 のセルの経度 360.5 が -360 度から 360 度までにありません．ファイルの経度" + tail, 0},
        {"ULXMAP        100.5\nULYMAP        95.2\nXDIM          0.5\nYDIM          0.5\n", 1e300,
         "行 1　列 1 のセルの緯度 95.2 が -90 度から 90 度までにありません．ファイルの緯度" + tail, 0},
        {"ULXMAP        100.5\nULYMAP        -89.5\nXDIM          0.5\nYDIM          0.5\n", 1e300,
         "行 3　列 1 のセルの緯度 -90.5 が -90 度から 90 度までにありません．ファイルの緯度" + tail, 0},
        // The rows beyond the pole lie outside the range: the one on it is written.
        {"ULXMAP        100.5\nULYMAP        91\nXDIM          0.5\nYDIM          0.5\n", 90, "", 3},
    };
    for (const Case& c : cases) {
        WriteRaw("tile.HDR", std::string("NROWS         3\nNCOLS         3\n") + c.header);
        WriteRaw("tile.dem", Samples({1, 2, 3, 4, 5, 6, 7, 8, 9}));
        WriteRaw("out.csv", "keep");
        GtopoJob job = Job();
        job.origin = UtmZoneRule(0, c.meridian, 0);
        job.range.latHigh = c.latHigh;
        EXPECT_EQ(GtopoCellsOnGlobe(job.header, job.range).message, c.message) << c.header;
        const RunStatus r = GtopoConvert(job, Feedback());
        EXPECT_EQ(r.message, c.message) << c.header;
        if (c.message.empty()) EXPECT_EQ(CrlfLines(ReadRaw("out.csv")).size(), 3 + c.points) << c.header;
        else EXPECT_EQ(ReadRaw("out.csv"), "keep") << c.header;
    }
}

// A cell of the range beyond the projection's reach stops the conversion,
// naming the cell as its point is named, even after rows were written: the
// output stays as it was. Cells beyond reach outside the range are no fault.
TEST_F(GtopoFiles, CellsBeyondReachWriteNothing) {
    const std::string tail =
        " 度から遠く，1 m の精度で投影できません．この位置を含むゾーンか座標系を選ぶか，「ＵＴＭ　ゾーン自動設定」を選び"
        "直して「←」を押し，データに中央経線を選ばせてください　ファイルは書き出していません";
    // One column 13 degrees east of the UTM meridian 99: within reach at
    // latitude 60 (0.07 m), beyond it on the equator (2.5 m).
    WriteRaw("tile.HDR",
             "NROWS         2\nNCOLS         1\nULXMAP        112\nULYMAP        60\nXDIM          1\n"
             "YDIM          60\n");
    WriteRaw("tile.dem", Samples({1, 2}));
    struct Case {
        double meridian;
        double latLow;
        std::string message;
    } cases[] = {
        {99, -1e300, "tile.dem の点「tile_2_1」の経度 112 度は中央経線 99" + tail},
        {99, 30, ""},  // the equator's row lies outside the range
        {111, -1e300, ""},
        {21, 30, "tile.dem の点「tile_1_1」の経度 112 度は中央経線 21" + tail},
    };
    for (const Case& c : cases) {
        WriteRaw("out.csv", "keep");
        GtopoJob job = Job();
        job.origin = UtmZoneRule(0, c.meridian, 0);
        job.range.latLow = c.latLow;
        const RunStatus r = GtopoConvert(job, Feedback());
        EXPECT_EQ(r.message, c.message) << c.meridian << " " << c.latLow;
        if (c.message.empty()) EXPECT_NE(ReadRaw("out.csv"), "keep");
        else EXPECT_EQ(ReadRaw("out.csv"), "keep");
    }
}

// Where the automatic zone takes the meridian used from the first cell (as
// the window passes it), a cell beyond reach is told by the span of its row
// in the range, choosing the zone again giving the same meridian; about a
// typed meridian the advice stays. A range that its zone holds converts.
TEST_F(GtopoFiles, ARangeWiderThanTheZoneOfItsFirstCellIsToldByItsSpan) {
    // Columns at 100, 108, 116 and 124 on the equator.
    WriteRaw("tile.HDR",
             "NROWS         1\nNCOLS         4\nULXMAP        100\nULYMAP        0\nXDIM          8\n"
             "YDIM          1\n");
    WriteRaw("tile.dem", Samples({1, 2, 3, 4}));
    const std::string span =
        "データは西端のtile.dem の点「tile_1_1」の経度 100 度から東端のtile.dem の点「tile_1_4」の経度 124 "
        "度まで広がり，データから選ばれる中央経線 99 度ではその全体を 1 m の精度で投影できません．「読込範囲」を地域"
        "ごとに分けるか，地域ごとにその地域を含むゾーンか座標系を選んでください　ファイルは書き出していません";
    struct Case {
        const char* what;
        double meridian;  // 0: the automatic zone
        double lonHigh;
        std::string message;
    } cases[] = {
        {"the automatic zone", 0, 1e300, span},
        {"its meridian kept", 99, 1e300, span},
        {"a typed meridian", 108, 1e300,
         "tile.dem の点「tile_1_4」の経度 124 度は中央経線 108 度から遠く，1 m "
         "の精度で投影できません．この位置を含むゾーンか座標系を選ぶか，「ＵＴＭ　ゾーン自動設定」を選び直して「←」"
         "を押し，データに中央経線を選ばせてください　ファイルは書き出していません"},
        {"a range its zone holds", 0, 108, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteRaw("out.csv", "keep");
        GtopoJob job = Job();
        job.range.lonHigh = c.lonHigh;
        job.origin = UtmZoneRule(0, c.meridian, GtopoFirstLongitude(job.header, job.range).value());
        EXPECT_EQ(GtopoConvert(job, Feedback()).message, c.message);
        if (c.message.empty()) EXPECT_NE(ReadRaw("out.csv"), "keep");
        else EXPECT_EQ(ReadRaw("out.csv"), "keep");
    }
}

TEST(GtopoText, ElevationTexts) {
    EXPECT_EQ(GtopoElevationText(-9999, true), "0");
    EXPECT_EQ(GtopoElevationText(-9999, false), "null");
    EXPECT_EQ(GtopoElevationText(-32768, true), "-32768");
    EXPECT_EQ(GtopoElevationText(0, false), " 0");
    GtopoRange r;
    EXPECT_TRUE(ReadGtopoRange("", "140", "", "-3.5", r));
    EXPECT_EQ(r.lonLow, -1e300);
    EXPECT_EQ(r.lonHigh, 140);
    EXPECT_EQ(r.latHigh, -3.5);
    EXPECT_FALSE(ReadGtopoRange("", "east", "", "", r));
}

class BinRasterReadTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        App::instance().registerForm<BinRasterRead>("BinRasterRead");
        w = Show<BinRasterRead>("BinRasterRead");
        ASSERT_NE(w, nullptr);
        Act(w, [&] {
            w->Dir1.setPath(dir_.string());
            w->Dir2.setPath(dir_.string());
        });
    }
    BinRasterRead* w = nullptr;
};

TEST_F(BinRasterReadTest, DefaultsAndProposedName) {
    EXPECT_EQ(w->Text7.text(), "地図コード.dem");
    EXPECT_EQ(w->Text11.text(), "DEM点.csv");
    EXPECT_TRUE(w->Option1.value());
    EXPECT_TRUE(w->block_.Option1002.value());
    EXPECT_EQ(w->block_.Text1.text(), " 36");
    WriteRaw("n45e140.DEM", "");
    Act(w, [&] {
        w->File1.refresh();
        w->File1.setListIndex(w->File1.find("n45e140.DEM"));
        w->File1.Click();
    });
    EXPECT_EQ(w->Text7.text(), "n45e140.DEM");
    EXPECT_EQ(w->Text11.text(), "n45e140.csv");
}

TEST_F(BinRasterReadTest, NameThatIsNoTileIsRefused) {
    for (const char* name : {"tile.Dem", "tile.dEM", "dem", "tile.hdr"}) {
        messages.shown.clear();
        Act(w, [&] { w->Text7.setText(name); });
        Press(w->Command1);
        EXPECT_EQ(Shown(), std::vector<std::string>{"ファイルのタイプが正しくありません"});
        EXPECT_EQ(w->Label3.caption(), "");
        EXPECT_EQ(w->Command1.caption(), "読込実行");
    }
    EXPECT_FALSE(Exists("DEM点.csv"));
}

TEST_F(BinRasterReadTest, AutomaticZoneFromTheFirstCellServesTheWholeRun) {
    // Columns westward from 139.7: the first cell fixes the meridian 141,
    // which the cell at 137.7 keeps.
    WriteRaw("west.HDR", "NROWS         1\nNCOLS         3\nULXMAP        139.7\nULYMAP        35\nXDIM          -1\n");
    WriteRaw("west.DEM", Samples({1, 2, 3}));
    Act(w, [&] {
        w->Text7.setText("west.DEM");
        w->Text11.setText("west.csv");
        w->block_.Text1.setText("0");
        w->block_.Text2.setText("0");
    });
    Press(w->Command1);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(w->block_.Text2.text(), " 141");
    EXPECT_EQ(w->Label3.caption(), "100 % 完了");
    const std::vector<std::string> lines = CrlfLines(ReadUtf8("west.csv"));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], "GTOPO30 UTM座標 west");
    // cs2cs, GRS80, UTM meridian 141.
    ExpectPoint(lines[3], {" 1", "point", "west_1_1", " 1 "}, {35, 139.7, -118630.662324, 3873815.074588});
    ExpectPoint(lines[5], {" 3", "point", "west_1_3", " 1 "}, {35, 137.7, -301187.861840, 3878021.282623});
}

TEST_F(BinRasterReadTest, MissingFilesAndBadBoxes) {
    WriteRaw("lone.dem", Samples({1}));
    Act(w, [&] { w->Text7.setText("lone.dem"); });
    Press(w->Command1);
    Act(w, [&] {
        w->Text7.setText("tile.dem");
        w->Text3.setText("east");
    });
    Press(w->Command1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"ファイルを開けません：lone.HDR",
                                                 "読込範囲の緯度と経度は半角の数値で入力してください"}));
    EXPECT_EQ(w->Label3.caption(), "");
    EXPECT_TRUE(w->Command1.enabled());
    EXPECT_FALSE(Exists("DEM点.csv"));
}

}  // namespace
}  // namespace tv
