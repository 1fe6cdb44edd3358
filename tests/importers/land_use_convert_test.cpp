/*
 * Tests for converting land-use tiles. A tile name such as "S5_5324.TDU" is parsed into an
 * optional N prefix, a region letter, a period digit and two two-digit halves of a file code. The
 * region and the code give a 4000 by 3000 plane extent. ConvertLandUseTile reads the fixed-width
 * tile of code cells and writes it as a raster, a grid of points or square polygons, with either
 * code numbers or names from a list file. The fixture writes one synthetic tile whose codes follow
 * from the row and column, so that each expected value can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "importers/land_use.h"
#include "importers/land_use_tiles.h"
#include "platform/textfile.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// A lower-case prefix is reported as "N", while the region and period letters keep their case. An
// unknown region fails before the period is read, so only a bad period keeps the region. Any
// failure leaves both code halves empty.
TEST(LandUseTileName, NamePartsFollowThePrefix) {
    struct Case {
        const char* name;
        TileNameStatus status;
        const char* prefix;
        char region, period;
        const char* aa;
        const char* bb;
    } cases[] = {
        {"S5_5324.TDU", TileNameStatus::Ok, "", 'S', '5', "53", "24"},
        {"NS5_5324.TDU", TileNameStatus::Ok, "N", 'S', '5', "53", "24"},
        {"nk3_0000.tdu", TileNameStatus::Ok, "N", 'k', '3', "00", "00"},
        {"c1_1203.TDU", TileNameStatus::Ok, "", 'c', '1', "12", "03"},
        {"X5_5324.TDU", TileNameStatus::BadRegion, "", 0, 0, "", ""},
        {"NX5_5324.TDU", TileNameStatus::BadRegion, "N", 0, 0, "", ""},
        {"S6_5324.TDU", TileNameStatus::BadPeriod, "", 'S', 0, "", ""},
        {"座標系地域時期_ファイルコード.TDU", TileNameStatus::BadRegion, "", 0, 0, "", ""},
        {"", TileNameStatus::BadRegion, "", 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LandUseTileName n;
        EXPECT_EQ(ParseLandUseTileName(c.name, n), c.status);
        EXPECT_EQ(n.prefix, c.prefix);
        EXPECT_EQ(n.region, c.region);
        EXPECT_EQ(n.period, c.period);
        EXPECT_EQ(n.aa, c.aa);
        EXPECT_EQ(n.bb, c.bb);
    }
}

TEST(LandUseTileName, ExtentByRegion) {
    struct Case {
        char region;
        int aa, bb;
        double xfrom, yto;
    } cases[] = {
        {'S', 53, 24, 16000, -129000},
        {'s', 53, 24, 16000, -129000},
        {'K', 0, 0, -120000, -90000},
        {'C', 2, 3, -68000, -66000},
    };
    // The region letter is matched in either case. The cases agree with each region having its own
    // base shifted by 4000 per bb and 3000 per aa. For S, the base is x -80000 and y 30000, so 24
    // × 4000 − 80000 = 16000 and 30000 − 53 × 3000 = −129000.
    for (const Case& c : cases) {
        TileExtent e = LandUseTileExtent(c.region, c.aa, c.bb);
        EXPECT_EQ(e.xfrom, c.xfrom) << c.region;
        EXPECT_EQ(e.xto, c.xfrom + 4000) << c.region;
        EXPECT_EQ(e.yto, c.yto) << c.region;
        EXPECT_EQ(e.yfrom, c.yto - 3000) << c.region;
    }
}

TEST(LandUseTileName, FileCodeOfAPlanePoint) {
    // These cases agree with column = floor((x + 80000) / 4000) and row = floor((30000 − y) /
    // 3000). For example, 16000.5 gives 24.0001, so column 24, and 20000 gives exactly 25.
    EXPECT_EQ(CapitalFileCode(16000.5, -129000.5), "5324");
    EXPECT_EQ(CapitalFileCode(19999, -131999), "5324");
    EXPECT_EQ(CapitalFileCode(20000, -129000.5), "5325");
    EXPECT_EQ(CapitalFileCode(-80000, 30000), "0000");
}

class LandUseConvert : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is named per process and per test. Both the tile folder and the DATA folder
        // are created, since UseListPath is expected to find the list in DATA.
        dir_ =
            fs::temp_directory_path() / ("landuse_conv_" + std::to_string(::getpid()) + "_" +
                                         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "LUDATA");
        fs::create_directories(dir_ / "DATA");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Code 17 at the north-west cell, 21 east of it, (i + j) % 16 + 1 elsewhere.
    void writeTile(int badCode = -1) {
        // Each line is a seven-character prefix, then each code in two characters with "%2d", then
        // CR LF. badCode, when given, replaces only the last cell, at row 300 and column 400.
        std::string s;
        for (int i = 1; i <= kTileRows; ++i) {
            s += "0123456";
            for (int j = 1; j <= kTileColumns; ++j) {
                int code = (i + j) % 16 + 1;
                if (i == 1 && j == 1) code = 17;
                if (i == 1 && j == 2) code = 21;
                if (i == 300 && j == 400 && badCode >= 0) code = badCode;
                char b[12];
                std::snprintf(b, sizeof b, "%2d", code);
                s += b;
            }
            s += "\r\n";
        }
        std::ofstream(dir_ / "LUDATA" / "S5_5324.TDU", std::ios::binary) << s;
    }
    // The tile name must parse, because the conversion reads its parts from s.name. A list path is
    // set only when names are asked for.
    LandUseSettings settings(CellGridKind kind, bool names = false) {
        LandUseSettings s;
        s.tileName = "S5_5324.TDU";
        EXPECT_EQ(ParseLandUseTileName(s.tileName, s.name), TileNameStatus::Ok);
        s.tilePath = (dir_ / "LUDATA" / "S5_5324.TDU").string();
        s.outputPath = (dir_ / "out.csv").string();
        s.regionText = "首都圏";
        s.periodText = "第5期(1994)";
        s.names = names;
        if (names) s.useListPath = UseListPath((dir_ / "LUDATA").string());
        s.output = kind;
        return s;
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        TextReader r((dir_ / "out.csv").string());
        std::string l;
        while (r.readLine(l)) out.push_back(l);
        return out;
    }
    fs::path dir_;
};

TEST_F(LandUseConvert, RasterWithCodeNumbers) {
    writeTile();
    std::vector<std::string> progress;
    ASSERT_EQ(ConvertLandUseTile(settings(CellGridKind::Raster),
                                 Feedback([&](const std::string& t) { progress.push_back(t); })),
              "");
    std::vector<std::string> l = lines();
    // The output has six header lines and then one line per tile row. The x and y lines show 400
    // columns over 16000 to 20000 and 300 rows over -132000 to -129000, that is 10 m cells.
    ASSERT_EQ(l.size(), 6u + 300u);
    EXPECT_EQ(l[0], "raster");
    EXPECT_EQ(l[1], "首都圏 第5期(1994) S5_5324.TDU");
    EXPECT_EQ(l[2], "variables, 1");
    EXPECT_EQ(l[3], "x, 400 , 16000 , 20000 ");
    EXPECT_EQ(l[4], "y, 300 ,-132000 ,-129000 ");
    EXPECT_EQ(l[5], "LandUseS5");
    // Record 1 is the northern row: code 17 "null", 21 empty, then (1 + 3) % 16 + 1.
    EXPECT_EQ(l[6].substr(0, 12), "null,, 5, 6,");
    EXPECT_EQ(std::count(l[6].begin(), l[6].end(), ','), 399);
    // The last line is file row 300: (300 + 1) % 16 + 1 = 14 and (300 + 2) % 16 + 1 = 15.
    EXPECT_EQ(l[305].substr(0, 8), " 14, 15,");
    EXPECT_EQ(progress.front(), "Read 0%");
    EXPECT_EQ(progress[1], "Write 0%");
    EXPECT_EQ(progress.back(), "Write 99%");
}

TEST_F(LandUseConvert, NamesFromTheListFile) {
    writeTile();
    std::string list;
    // Nineteen quoted names follow, and code k takes the k-th name, so code 5 reads "名前5".
    for (int k = 1; k <= 19; ++k) list += "\"名前" + std::to_string(k) + "\",";
    std::ofstream(dir_ / "DATA" / "USELIST.TXT", std::ios::binary) << Utf8ToSjis(list);
    ASSERT_EQ(ConvertLandUseTile(settings(CellGridKind::Raster, true), Feedback()), "");
    std::vector<std::string> l = lines();
    EXPECT_EQ(l[5], "LandUseS5$");
    // Codes 17 and 21 are both empty with names.
    EXPECT_EQ(l[6].rfind(",,名前5,名前6,", 0), 0u);
}

TEST_F(LandUseConvert, NamesWithoutListFolderAreEmpty) {
    writeTile();
    LandUseSettings s = settings(CellGridKind::Raster, true);
    s.useListPath.clear();
    ASSERT_EQ(ConvertLandUseTile(s, Feedback()), "");
    // Without a list, every one of the 400 cells is empty, which leaves 399 commas.
    EXPECT_EQ(lines()[6], std::string(399, ','));
}

TEST_F(LandUseConvert, PointGridFromTheNorthWest) {
    writeTile();
    ASSERT_EQ(ConvertLandUseTile(settings(CellGridKind::PointGrid), Feedback()), "");
    std::vector<std::string> l = lines();
    // There is one point per cell, 400 × 300 = 120000, starting at the north-west cell. It is
    // named y300, so y counts up from the south.
    ASSERT_EQ(l.size(), 3u + 120000u);
    EXPECT_EQ(l[0], "vector");
    EXPECT_EQ(l[2], "LandUseS5, type$, name$, NodeNum, x1, y1");
    // Point coordinates are cell centres: 16000 + 5 and -129000 − 5.
    EXPECT_EQ(l[3], "null, point,S5_5324.TDUx1y300, 1, 16005 ,-129005 ");
    EXPECT_EQ(l[4], ", point,S5_5324.TDUx2y300, 1, 16015 ,-129005 ");
    // The last cell is (300 + 400) % 16 + 1 = 13, at the south-east centre.
    EXPECT_EQ(l.back(), " 13, point,S5_5324.TDUx400y1, 1, 19995 ,-131995 ");
}

TEST_F(LandUseConvert, SquarePolygons) {
    writeTile();
    ASSERT_EQ(ConvertLandUseTile(settings(CellGridKind::SquarePolygons), Feedback()), "");
    std::vector<std::string> l = lines();
    ASSERT_EQ(l.size(), 3u + 120000u);
    EXPECT_EQ(l[2], "LandUseS5, type$, name$, NodeNum, x1, y1, x2, y2, x3, y3, x4, y4");
    EXPECT_EQ(l[3],
              "null, polygon,S5_5324.TDUx1y300, 4, 16000 ,-129010 , 16000 ,-129000 , 16010 ,-129000 , 16010 ,-129010 ");
}

// A tile whose file name holds a comma: the comment and the figure names made
// from it go out quoted, so that each reads back as one field.
TEST_F(LandUseConvert, ATileNameWithACommaIsQuotedInTheCommentAndNames) {
    // The tile is renamed so that its name holds a comma, and the settings keep the parsed name of
    // the original.
    writeTile();
    fs::rename(dir_ / "LUDATA" / "S5_5324.TDU", dir_ / "LUDATA" / "S5_5324,b.TDU");
    LandUseSettings s = settings(CellGridKind::PointGrid);
    s.tileName = "S5_5324,b.TDU";
    s.tilePath = (dir_ / "LUDATA" / "S5_5324,b.TDU").string();
    ASSERT_EQ(ConvertLandUseTile(s, Feedback()), "");
    std::vector<std::string> l = lines();
    ASSERT_GE(l.size(), 4u);
    EXPECT_EQ(l[1], "\"首都圏 第5期(1994) S5_5324,b.TDU\"");
    EXPECT_EQ(l[3], "null, point,\"S5_5324,b.TDUx1y300\", 1, 16005 ,-129005 ");
}

TEST_F(LandUseConvert, RefusalsWriteNothing) {
    struct Case {
        // The cases are a code of 0 in the last cell, a code half with a letter, and a tile
        // missing from disk. Each is refused before any output file exists.
        int badCode;
        const char* aa;
        bool tile;
        const char* message;
    } cases[] = {
        {0, "53", true, "土地利用コードが1から100の範囲にありません：S5_5324.TDU　行 300　列 400"},
        {-1, "5x", true, "ファイル名のファイルコードが数字ではありません：S5_5324.TDU"},
        {-1, "53", false, "土地利用データのファイルが開けません：S5_5324.TDU"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The tile is removed first so that the missing-tile case finds nothing and the others get
        // a fresh file.
        fs::remove(dir_ / "LUDATA" / "S5_5324.TDU");
        if (c.tile) writeTile(c.badCode);
        LandUseSettings s = settings(CellGridKind::Raster);
        s.name.aa = c.aa;
        EXPECT_EQ(ConvertLandUseTile(s, Feedback()), c.message);
        EXPECT_FALSE(fs::exists(dir_ / "out.csv"));
    }
}

}  // namespace
}  // namespace tv
