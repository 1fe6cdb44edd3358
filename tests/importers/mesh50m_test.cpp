/*
 * Tests the 50 m mesh elevation importer from the medium to the window. It covers finding a
 * medium's root, data folder and edition, and reading the sheet index. It reads a .MEM sheet into
 * a MemSheet, writes its cells as projected CSV points, and checks that a sheet's corners lie
 * within a projection's reach. MemHeader, Flags and DataLine build records from fixed-width
 * fields, so tests can damage single characters at known offsets. ReadMemSheet stores cells row by
 * row from the south, and WriteMemPoints writes three heading lines and then one line per cell in
 * that same order.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/map_sheet_index.h"
#include "core/projection_reach.h"
#include "importers/dem50m.h"
#include "importers/elevation_points.h"
#include "importers/mesh50m.h"
#include "tests/importers/elevation_support.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

using testing::CrlfLines;
using testing::ExpectCoordinate;
using testing::ExpectPoint;
using testing::Fields;
using testing::FileTest;
using testing::ProjRef;
namespace fs = std::filesystem;

// The header record of sheet 533945: Tokyo outline 35°40′ to 35°45′,
// 139°37′30″ to 139°45′; `flags` from the northern row; on the world
// edition the corners SW, SE, NW, NE (the north-east one 0.2″ further east).
std::string MemHeader(const std::string& flags, bool world) {
    // Seven-character fields at offsets 29, 36, 43 and 50 hold south, west, north and east as
    // degrees (3), minutes (2) and seconds (2). The flags then start at 29 + 28 + 168 = 225,
    // making the Tokyo header 425 characters long.
    std::string h = std::string(29, 'H') + "0354000" + "1393730" + "0354500" + "1394500";
    h += std::string(168, ' ');
    h += flags;
    if (world) {
        // World corners start at 425 + 340 = 765, 17 characters each: the latitude with tenths of
        // a second last (35°40′11.6″), then the longitude with hundredths last (139°37′18.50″).
        // After pop_back the header is 832 characters.
        h += std::string(340, ' ');
        h += "03540116139371850"
             "03540116139444850"
             "03545116139371850"
             "03545116139444870";
        h.pop_back();  // the last corner ends after its seconds
    }
    return h;
}

// All flags 0 but the listed rows (1 = south): flag f.
std::string Flags(std::initializer_list<std::pair<int, char>> rows) {
    std::string f(200, '0');
    // Index 200 − r puts row 200, the northern row, at offset 0.
    for (const auto& [r, flag] : rows) f[static_cast<std::size_t>(200 - r)] = flag;
    return f;
}

// A data line whose column c holds value(c).
template <typename F>
std::string DataLine(F value) {
    // A nine-character prefix, then 200 fields of five characters, 1009 in all; column c starts at
    // offset 9 + 5 × (c − 1).
    std::string s = "DDDDDDDDD";
    char b[8];
    for (int c = 1; c <= 200; ++c) {
        std::snprintf(b, sizeof b, "%5d", value(c));
        s += b;
    }
    return s;
}

class MemFiles : public FileTest {};

TEST(SheetMedium, RootDataFolderAndEdition) {
    // The index name is matched without regard to case, and of several data folders the last one
    // listed is kept.
    SheetMedium m = FindSheetMedium("/cd", {"README.TXT", "zumei.csv"}, {"DATA", "IMG", "data"});
    EXPECT_TRUE(m.root);
    EXPECT_FALSE(m.world);
    EXPECT_EQ(m.dataFolder, "/cd/data");  // the last one listed
    EXPECT_EQ(m.indexPath, "/cd/zumei.csv");
    // INFZUMEI.TXT at the root marks the world edition.
    m = FindSheetMedium("/cd", {"INFZUMEI.TXT", "ZUMEI.CSV"}, {"DATA"});
    EXPECT_TRUE(m.root && m.world);
    EXPECT_FALSE(FindSheetMedium("/cd", {"ZUMEI.CSV"}, {"DATA2"}).root);
    // ZUMEI.TXT is not an index, so no root is found.
    EXPECT_FALSE(FindSheetMedium("/cd", {"ZUMEI.TXT"}, {"DATA"}).root);
    // "X5340" gives 5340, while "abc" and "53a9" are dropped.
    EXPECT_EQ(FirstLevelFolders({"5339", "X5340", "abc", "12", "53a9"}), (std::vector<int>{5339, 5340, 12}));
    std::vector<std::string> many(1200, "5339");
    // At most 1000 folders are kept, duplicates included.
    EXPECT_EQ(FirstLevelFolders(many).size(), 1000u);
}

TEST_F(MemFiles, WorldLayoutIndex) {
    WriteSjis("ZUMEI.CSV",
              "図葉コード,図葉名,備考\r\n533945,東京西南部,x\r\n533946,東京東南部\r\n544001,水戸\r\nno comma\r\n"
              "53x9,壊れ\r\n53 9x,空白\r\n");
    // A sheet is kept only when its first four digits name a listed folder (544001 under 5440).
    // The heading line, the line without a comma and the codes that are not digits are skipped.
    const std::vector<MapSheet> s = ReadMapSheets("ZUMEI.CSV", SheetIndexLayout::World, {5339, 5440});
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].code, "533945");
    EXPECT_EQ(s[0].name, "東京西南部");
    EXPECT_EQ(s[1].name, "東京東南部");
    EXPECT_EQ(s[2].code, "544001");
    // An entry is the code, a blank and an ideographic space, then the name.
    EXPECT_EQ(MapSheetEntry(s[2]), "544001 　水戸");
    // The last argument caps the count at one.
    EXPECT_EQ(ReadMapSheets("ZUMEI.CSV", SheetIndexLayout::World, {5339}, 1).size(), 1u);
    EXPECT_TRUE(ReadMapSheets("ZUMEI.CSV", SheetIndexLayout::World, {}).empty());
}

TEST_F(MemFiles, RowsFlagsAndValues) {
    // Row 200 (the first data line): -1, 0, 5, 1234, then 7; row 198 has
    // flag 2 and no line; row 1 the second data line.
    const std::string first = DataLine([](int c) { return c == 1 ? -1 : c == 2 ? 0 : c == 3 ? 5 : c == 4 ? 1234 : 7; });
    const std::string last = DataLine([](int c) { return c; });
    // Rows 200 and 1 have flag 1 and take the two data lines in that order; row 198 has flag 2 and
    // no line.
    WriteRaw("533945.MEM",
             MemHeader(Flags({{200, '1'}, {198, '2'}, {1, '1'}}), false) + "\r\n" + first + "\r\n" + last + "\r\n");
    MemSheet s;
    std::vector<std::string> shown;
    ASSERT_TRUE(ReadMemSheet("533945.MEM", false, s, Feedback([&](const std::string& t) { shown.push_back(t); })).ok);
    // 200 progress texts, as many as there are rows, running from " 0 %" to " 99 %".
    ASSERT_EQ(shown.size(), 200u);
    EXPECT_EQ(shown.front(), " 0 %");
    EXPECT_EQ(shown.back(), " 99 %");
    // The outline runs from 35°40′ to 35°45′, and from 139°37′30″ = 139.625 to 139°45′ = 139.75.
    EXPECT_NEAR(s.south, 35 + 40 / 60.0, 1e-12);
    EXPECT_NEAR(s.west, 139.625, 1e-12);
    EXPECT_NEAR(s.north, 35.75, 1e-12);
    EXPECT_NEAR(s.east, 139.75, 1e-12);
    // Cells are stored 200 per row, starting with row 1 in the south.
    auto at = [&](int c, int r) { return static_cast<std::size_t>((r - 1) * 200 + c - 1); };
    // −1 is sea and 0 is land; row 199 has flag 0 and reads as sea, and row 198's flag 2 reads as
    // empty.
    EXPECT_EQ(s.kind[at(1, 200)], CellKind::Sea);
    EXPECT_EQ(s.kind[at(2, 200)], CellKind::Land);
    EXPECT_EQ(s.value[at(3, 200)], 5);
    EXPECT_EQ(s.value[at(4, 200)], 1234);
    EXPECT_EQ(s.kind[at(1, 199)], CellKind::Sea);
    EXPECT_EQ(s.kind[at(200, 198)], CellKind::Empty);
    EXPECT_EQ(s.value[at(17, 1)], 17);

    // Written: rows from the south; the texts of sea, land and empty cells.
    MemWriteJob job;
    job.inputPath = "sheets/533945.MEM";
    job.readPath = "533945.MEM";
    job.outPath = "out.csv";
    job.origin = UtmZoneRule(0, 141, 0);
    job.ellipsoid = Ellipsoid::Bessel;
    ASSERT_TRUE(WriteMemPoints(s, job, Feedback()).ok);
    const std::vector<std::string> lines = CrlfLines(ReadUtf8("out.csv"));
    // Three heading lines plus 200 × 200 points.
    ASSERT_EQ(lines.size(), 40003u);
    EXPECT_EQ(lines[2], "DEM, type$, name$, NodeNum, x1, y1");
    // Lines follow the cells' order, southern row first.
    auto line = [&](int c, int r) { return Fields(lines[3 + static_cast<std::size_t>((r - 1) * 200 + c - 1)]); };
    // Values are tenths of a metre: 1 gives " .1", 17 gives " 1.7" and 1234 gives " 123.4". A
    // point's name is the sheet code followed by x column and y row.
    EXPECT_EQ(line(1, 1)[0], " .1");
    EXPECT_EQ(line(1, 1)[2], " 533945x1y1");
    EXPECT_EQ(line(17, 1)[0], " 1.7");
    // Sea is written "0" without a blank, land " 0", and an empty row as an empty field.
    EXPECT_EQ(line(1, 200)[0], "0");
    EXPECT_EQ(line(2, 200)[0], " 0");
    EXPECT_EQ(line(3, 200)[0], " .5");
    EXPECT_EQ(line(4, 200)[0], " 123.4");
    EXPECT_EQ(line(4, 200)[2], " 533945x4y200");
    EXPECT_EQ(line(100, 199)[0], "0");
    EXPECT_EQ(line(100, 198)[0], "");
    // cs2cs, Bessel, UTM meridian 141: the centres of x1y1 and x200y200.
    ExpectPoint(lines[3], {" .1", " point", " 533945x1y1", " 1"}, {0, 0, -124405.281892, 3947478.796115});
    ExpectPoint(lines[40002], {" .7", " point", " 533945x200y200", " 1"}, {0, 0, -113031.950617, 3956524.375386});
    // The second heading line names the datum and the sheet's file name.
    EXPECT_EQ(lines[1].substr(0, lines[1].find("　左下")),
              "国土地理院「数値地図50mメッシュ（標高）」 日本測地系533945.MEM");

    job.seaAsZero = false;
    ASSERT_TRUE(WriteMemPoints(s, job, Feedback()).ok);
    EXPECT_EQ(Fields(CrlfLines(ReadUtf8("out.csv"))[3 + 199 * 200])[0], "null");
}

TEST_F(MemFiles, WorldCornersAndBilinearCentres) {
    // A world header with no data line: every flag is 0, so every cell is sea.
    WriteRaw("533945.MEM", MemHeader(Flags({}), true) + "\r\n");
    MemSheet s;
    ASSERT_TRUE(ReadMemSheet("533945.MEM", true, s, Feedback()).ok);
    // The south-west latitude is 35°40′11.6″, and the north-east longitude is 139°44′48.7″ after
    // pop_back drops its last digit.
    EXPECT_NEAR(s.cornerLat[0], 35 + 40 / 60.0 + 11.6 / 3600, 1e-12);
    EXPECT_NEAR(s.cornerLon[3], 139 + 44 / 60.0 + 48.7 / 3600, 1e-12);
    EXPECT_EQ(s.kind[0], CellKind::Sea);
    // On the Tokyo path the same file is read by its outline.
    double lat = 0, lon = 0;
    // With the world path off, the outline is used: the centre of cell (1, 1) lies half a cell (5′
    // / 200) north of 35°40′. The reference longitude is the outline's middle, (139.625 + 139.75)
    // / 2.
    MemCellCentre(s, false, 1, 1, lat, lon);
    EXPECT_NEAR(lat, 35 + 40 / 60.0 + 1 / 60.0 / 200 / 2 * 5, 1e-12);
    EXPECT_NEAR(MemReferenceLongitude(s, false), 139.6875, 1e-12);

    MemWriteJob job;
    job.inputPath = job.readPath = "533945.MEM";
    job.outPath = "out.csv";
    job.worldPath = true;
    job.origin = UtmZoneRule(36, 139 + 50 / 60.0, 0);
    job.ellipsoid = Ellipsoid::GRS80;
    ASSERT_TRUE(WriteMemPoints(s, job, Feedback()).ok);
    const std::vector<std::string> lines = CrlfLines(ReadUtf8("out.csv"));
    // cs2cs, GRS80, system IX: x1y1, x200y200, then the corners SW, NW, SE, NE.
    const ProjRef ref[] = {{0, 0, -19121.050778, -36580.463191}, {0, 0, -7848.397911, -27398.553731},
                           {0, 0, -19149.390836, -36603.515258}, {0, 0, -19129.467684, -27358.281056},
                           {0, 0, -7833.265400, -36620.678420},  {0, 0, -7820.091508, -27375.465516}};
    // All flags are 0, so every value is the sea's "0".
    ExpectPoint(lines[3], {"0", " point", " 533945x1y1", " 1"}, ref[0]);
    ExpectPoint(lines[40002], {"0", " point", " 533945x200y200", " 1"}, ref[1]);
    const std::string& c = lines[1];
    EXPECT_EQ(c.substr(0, c.find("　左下")), "国土地理院「数値地図50mメッシュ（標高）」 世界測地系533945.MEM");
    const char* labels[] = {"　左下x=", "　左上x=", "　右下x=", "　右上x="};
    // Each label is followed by "x=…" and " y=…", which run to the next label or to the end. The
    // labels come in the order SW, NW, SE, NE, matching ref[2] to ref[5].
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(labels[k]);
        const std::size_t at = c.find(labels[k]);
        ASSERT_NE(at, std::string::npos);
        const std::size_t y = c.find(" y=", at);
        const std::size_t next = k < 3 ? c.find(labels[k + 1]) : c.size();
        const std::size_t x0 = at + std::string(labels[k]).size();
        ExpectCoordinate(c.substr(x0, y - x0), ref[2 + k].x);
        ExpectCoordinate(c.substr(y + 3, next - y - 3), ref[2 + k].y);
    }
    // On the world path the reference is the mean of the four corner longitudes. Both west corners
    // are at 18.5″ and the east ones at 48.5″ and 48.7″, so their mean is 48.6″.
    EXPECT_NEAR(MemReferenceLongitude(s, true),
                (139 + 37 / 60.0 + 18.5 / 3600) / 2 + (139 + 44 / 60.0 + 48.6 / 3600) / 2, 1e-9);
}

// A sheet's corners beyond reach: the first is named, or, where the
// automatic zone takes the meridian used from the sheet, its westmost and
// eastmost corners (a header that spans 123 to 154 degrees).
TEST(SheetCorners, BeyondReachNamesTheCornerOrTheSheetsSpan) {
    // Corners are given as latitude, longitude in the order SW, NW, SE, NE; the wide sheet spans
    // 123° to 154° around the reach's 141° meridian.
    const SheetCorners wide{0, 123, 1, 123, 0, 154, 1, 154};
    const SheetCorners tokyo{35.67, 139.625, 35.75, 139.625, 35.67, 139.75, 35.75, 139.75};
    const ProjectionReach about141(0, 141, 1, Ellipsoid::GRS80);
    const std::string sheet = "標高ファイル 533945.MEM の";
    // With fromCorners, the message names the westmost and eastmost corners and the chosen
    // meridian. Without it, the message names only the first corner beyond reach, the south-west
    // one at 123°.
    EXPECT_EQ(
        SheetCornersBeyondReach(sheet, wide, about141, true),
        "データは西端の標高ファイル 533945.MEM の南西隅の経度 123 度から東端の標高ファイル 533945.MEM "
        "の南東隅の経度 154 度まで広がり，データから選ばれる中央経線 141 度ではその全体を 1 m "
        "の精度で投影できません．ファイルを地域ごとに分けるか，地域ごとにその地域を含むゾーンか座標系を選んでくださ"
        "い　ファイルは書き出していません");
    EXPECT_EQ(
        SheetCornersBeyondReach(sheet, wide, about141, false),
        "標高ファイル 533945.MEM の南西隅の経度 123 度は中央経線 141 度から遠く，1 m "
        "の精度で投影できません．この位置を含むゾーンか座標系を選ぶか，「ＵＴＭ　ゾーン自動設定」を選び直して「←」"
        "を押し，データに中央経線を選ばせてください　ファイルは書き出していません");
    // A Tokyo sheet near 141° fits either way.
    for (bool fromCorners : {true, false}) EXPECT_EQ(SheetCornersBeyondReach(sheet, tokyo, about141, fromCorners), "");
}

TEST_F(MemFiles, LayoutFaults) {
    const std::string line = DataLine([](int) { return 1; });
    std::string badField = line;
    // Column 7 occupies offsets 39 to 43. The error reports character 40, where that field starts,
    // not the changed 42nd character.
    badField[5 * 7 + 4 + 2] = 'x';  // inside column 7
    std::string badFlags = Flags({{200, '1'}});
    // Offset 225 + 10 is character 236, row 190's flag, now blank.
    badFlags[10] = ' ';
    std::string badOutline = MemHeader(Flags({}), false);
    // Offset 32 is character 33, the first digit of the south edge's minutes.
    badOutline[32] = '?';  // the minutes of the south edge
    // An outline or a world-datum corner off the globe.
    std::string farEast = MemHeader(Flags({}), false);
    // Offsets 50 to 52 hold the east edge's degrees, giving 400°45′ = 400.75.
    farEast.replace(50, 3, "400");  // the degrees of the east edge
    std::string farNorth = MemHeader(Flags({}), true);
    // Offset 799 = 765 + 2 × 17 begins the NW corner. "-95" turns it into −95°45′11.6″ =
    // −95.7532222…, with the minutes and seconds taking the sign.
    farNorth.replace(765 + 2 * 17, 3, "-95");  // the north-west corner's latitude
    const std::string off = "を確かめてください　ファイルは書き出していません";
    struct Case {
        std::string text;
        bool world;
        std::string message;
    } cases[] = {
        {"", false, "標高ファイルが途中で終わっています：s.MEM"},
        {MemHeader(Flags({}), false).substr(0, 424), false, "標高ファイルの 1 行目が短すぎます：s.MEM"},
        {MemHeader(Flags({}), false), true, "標高ファイルの 1 行目が短すぎます：s.MEM"},
        {badOutline, false, "標高ファイルの 1 行目 33 文字目が数値ではありません：s.MEM"},
        {MemHeader(badFlags, false), false, "標高ファイルの 1 行目 236 文字目が数値ではありません：s.MEM"},
        {farEast, false,
         "標高ファイル s.MEM の北東隅の経度 400.75 が -360 度から 360 度までにありません．ファイルの経度" + off},
        {farNorth, true,
         "標高ファイル s.MEM の世界測地系の北西隅の緯度 -95.7532222222222 が -90 度から 90 度までにありません．"
         "ファイルの緯度" +
             off},
        {MemHeader(Flags({{200, '1'}, {3, '1'}}), false) + "\r\n" + line + "\r\n", false,
         "標高ファイルが途中で終わっています：s.MEM"},
        {MemHeader(Flags({{200, '1'}}), false) + "\r\n" + line.substr(0, 1008), false,
         "標高ファイルの 2 行目が短すぎます：s.MEM"},
        {MemHeader(Flags({{200, '1'}}), false) + "\r\n" + badField, false,
         "標高ファイルの 2 行目 40 文字目が数値ではありません：s.MEM"},
    };
    // The cases are: an empty file; a header of 424 characters, one short; a Tokyo header read as
    // world; bad digits; coordinates off the globe; flags promising two data lines with one
    // present; a data line one character short; and a bad digit in column 7.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        WriteRaw("s.MEM", c.text);
        MemSheet s;
        RunStatus r = ReadMemSheet("s.MEM", c.world, s, Feedback());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
    }
}

// A medium in the work folder: the Tokyo edition under "tokyo", the world
// edition (names in lower case) under "world".
class DEM50mTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The Tokyo medium has an upper-case index with no heading line. The world medium has
        // lower-case names, a heading line, an InfZumei.txt marker and a sheet, 523901, with no
        // folder.
        fs::create_directories("tokyo/DATA/5339");
        WriteSjis("tokyo/ZUMEI.CSV", "533945,東京西南部\r\n533946,東京東南部\r\n");
        WriteRaw("tokyo/DATA/5339/533945.MEM", MemHeader(Flags({}), false) + "\r\n");
        fs::create_directories("world/data/5339");
        fs::create_directories("world/data/5440");
        WriteSjis("world/zumei.csv", "CODE,NAME\r\n533945,東京西南部\r\n523901,ない\r\n544001,水戸\r\n");
        WriteRaw("world/InfZumei.txt", "");
        WriteRaw("world/data/5339/533945.mem", MemHeader(Flags({}), true) + "\r\n");
        App::instance().registerForm<DEM50m>("DEM50m");
        w = Show<DEM50m>("DEM50m");
        ASSERT_NE(w, nullptr);
        // Dir2 points at the work folder, from which the tests read the written CSV.
        Act(w, [&] { w->Dir2.setPath(dir_.string()); });
    }
    std::vector<std::string> Items(const ListBox& l) {
        std::vector<std::string> v;
        for (int i = 0; i < l.listCount(); ++i) v.push_back(l.list(i));
        return v;
    }
    DEM50m* w = nullptr;
};

TEST_F(DEM50mTest, TokyoMediumSheetsLookupAndRead) {
    // Option1001 is ticked when the window opens.
    EXPECT_TRUE(w->block_.Option1001.value());
    Act(w, [&] { w->Dir1.setPath((dir_ / "tokyo").string()); });
    EXPECT_EQ(w->Label23.caption(), "日本測地系のCD");
    EXPECT_EQ(Items(w->List1), (std::vector<std::string>{"533945 　東京西南部", "533946 　東京東南部"}));
    Act(w, [&] {
        w->Text3.setText("35.6895");
        w->Text4.setText("139.6917");
    });
    // Command4 looks up the sheet holding the typed latitude and longitude, selects it, and fills
    // the input path and the output name.
    Press(w->Command4);
    EXPECT_EQ(w->List1.listIndex(), 0);
    EXPECT_EQ(w->Label5.caption(), "東京西南部");
    EXPECT_EQ(w->Text7.text(), (dir_ / "tokyo/DATA/5339/533945.MEM").string());
    EXPECT_EQ(w->Text11.text(), "533945.csv");

    // A point on the southern edge of 533946 belongs to it.
    Act(w, [&] {
        w->Text3.setText("35.666666666666664");
        w->Text4.setText("139.75");
    });
    Press(w->Command4);
    EXPECT_EQ(w->List1.listIndex(), 1);
    EXPECT_EQ(w->Text11.text(), "533946.csv");
    // A point on no sheet of this medium changes the caption but leaves the output name as it was.
    Act(w, [&] { w->Text3.setText("36.5"); });
    Press(w->Command4);
    EXPECT_EQ(w->Label23.caption(), "このCDには入っていません");
    EXPECT_EQ(w->Text11.text(), "533946.csv");

    // The world datum ticked on an older medium: the read ticks the Tokyo
    // datum; origin (0, 0) takes the meridian of the sheet's middle.
    Act(w, [&] {
        w->List1.setListIndex(0);
        w->block_.Option1002.setValue(true);
        w->block_.Text1.setText("0");
        w->block_.Text2.setText("0");
    });
    Press(w->Command2);
    Press(w->Command1);
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(w->block_.Option1001.value());
    // 139.6875 lies in UTM zone 54, whose central meridian 141 is shown as " 141"; the point
    // matches the one in RowsFlagsAndValues.
    EXPECT_EQ(w->block_.Text2.text(), " 141");
    EXPECT_EQ(w->Label3.caption(), "100 % 完了");
    const std::vector<std::string> lines = CrlfLines(ReadUtf8("533945.csv"));
    ASSERT_EQ(lines.size(), 40003u);
    ExpectPoint(lines[3], {"0", " point", " 533945x1y1", " 1"}, {0, 0, -124405.281892, 3947478.796115});
}

TEST_F(DEM50mTest, WorldMediumInLowerCase) {
    Act(w, [&] { w->Dir1.setPath((dir_ / "world").string()); });
    EXPECT_EQ(w->Label23.caption(), "世界測地系のCD");
    // Entering the medium's root moves the folder list into its data folder.
    EXPECT_EQ(w->Dir1.path(), (dir_ / "world/data").string());
    EXPECT_EQ(Items(w->List1), (std::vector<std::string>{"533945 　東京西南部", "544001 　水戸"}));
    // Browsing elsewhere keeps the sheets.
    Act(w, [&] { w->Dir1.setPath((dir_ / "world/data/5339").string()); });
    // Browsing clears the caption but keeps the sheet list.
    EXPECT_EQ(w->Label23.caption(), "");
    EXPECT_EQ(w->List1.listCount(), 2);
    Act(w, [&] {
        w->List1.setListIndex(0);
        w->List1.DblClick();
        w->block_.Option1002.setValue(true);
    });
    // The path names the file in capitals although the disc holds 533945.mem. The read below still
    // succeeds, and the world datum stays ticked.
    EXPECT_EQ(w->Text7.text(), (dir_ / "world/data/5339/533945.MEM").string());
    Press(w->Command1);
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(w->block_.Option1002.value());
    const std::vector<std::string> lines = CrlfLines(ReadUtf8("533945.csv"));
    ASSERT_EQ(lines.size(), 40003u);
    EXPECT_EQ(lines[1].substr(0, lines[1].find("　左下")),
              "国土地理院「数値地図50mメッシュ（標高）」 世界測地系533945.MEM");
    // The same point as in WorldCornersAndBilinearCentres.
    ExpectPoint(lines[3], {"0", " point", " 533945x1y1", " 1"}, {0, 0, -19121.050778, -36580.463191});
}

TEST_F(DEM50mTest, FileListPickAndMissingSheet) {
    Act(w, [&] {
        w->Dir1.setPath((dir_ / "tokyo/DATA/5339").string());
        // Picking a file in the file list fills the input path and output name, as picking a sheet
        // does.
        w->File1.setListIndex(w->File1.find("533945.MEM"));
        w->File1.Click();
    });
    EXPECT_EQ(w->Text7.text(), (dir_ / "tokyo/DATA/5339/533945.MEM").string());
    EXPECT_EQ(w->Text11.text(), "533945.csv");
    Act(w, [&] { w->Text7.setText((dir_ / "tokyo/DATA/5339/533999.MEM").string()); });
    Press(w->Command1);
    // A missing sheet shows one message, clears the progress caption and restores the button's
    // caption.
    EXPECT_EQ(Shown(), std::vector<std::string>{"ファイルを開けません：533999.MEM"});
    EXPECT_EQ(w->Label3.caption(), "");
    EXPECT_EQ(w->Command1.caption(), "読込実行");
}

}  // namespace
}  // namespace tv
