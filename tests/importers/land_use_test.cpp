/*
 * Tests the land-use tile importer. It covers reading fixed-width tile records, naming and finding
 * tile and use-list files without regard to case, reading the Shift JIS category list, and adding
 * per-category areas to a raster. Tiles are built in memory by TileText and written under a
 * per-test temporary folder, whose LUDATA and DATA subfolders sit side by side. A Raster starts
 * with one "old" value, AddLandUseShares adds 19 category values to it, and Area reads them back,
 * shifting each category one past that first value.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "importers/land_use_tiles.h"
#include "platform/textfile.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// A tile whose code at record i (1 = north), column j (1 = west) is code(i, j),
// written as two characters right-aligned; `rows` records.
std::string TileText(const std::function<int(int, int)>& code, int rows = kTileRows) {
    std::string s;
    for (int i = 1; i <= rows; ++i) {
        // Each record opens with a seven-character prefix, so column j's two characters start at
        // offset 7 + 2 × (j − 1); the broken-tile test relies on this when it damages one
        // character.
        s += "ABCDEFG";
        for (int j = 1; j <= kTileColumns; ++j) {
            char b[3];
            std::snprintf(b, sizeof b, "%2d", code(i, j));
            s += b;
        }
        s += "\r\n";
    }
    return s;
}

class LandUseFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The random seed and test name keep each test's folder apart from the others; remove_all
        // clears a folder left by an earlier run before it is rebuilt.
        dir_ = fs::temp_directory_path() /
               ("landuse_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        // DATA sits beside LUDATA because UseListPath finds the use list in the tile folder's
        // sibling DATA.
        fs::create_directories(dir_ / "LUDATA");
        fs::create_directories(dir_ / "DATA");
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Written in binary mode so the CRLF pairs reach the file unchanged.
    void write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel, std::ios::binary) << text; }
    std::string tiles() const { return (dir_ / "LUDATA").string(); }
    fs::path dir_;
};

// Builds px × py cells over the given extent with one value named "old", every cell holding the
// text "null", so tests can check that the added categories leave it alone.
RasterData Raster(double xfrom, double xto, int px, double yfrom, double yto, int py) {
    RasterData r;
    RasterSize s;
    s.valn = 1;
    s.pixelx = px;
    s.pixely = py;
    s.xfrom = xfrom;
    s.xto = xto;
    s.yfrom = yfrom;
    s.yto = yto;
    r.dimension(s);
    r.xfrom = xfrom;
    r.xto = xto;
    r.yfrom = yfrom;
    r.yto = yto;
    r.setValname(1, "old");
    for (int row = 1; row <= py; ++row)
        for (int c = 1; c <= px; ++c) r.setVal(1, row, c, "null");
    return r;
}

// The 19 category names c1 to c19, which AddLandUseShares adds as values 2 to 20.
std::vector<std::string> Names() {
    std::vector<std::string> n;
    for (int k = 1; k <= 19; ++k) n.push_back("c" + std::to_string(k));
    return n;
}

// Category k is value 1 + k because value 1 is "old"; the expectation fails if the cell's text
// does not parse as a number.
double Area(const RasterData& r, int category, int row, int col) {
    double v = 0;
    EXPECT_TRUE(r.number(1 + category, row, col, v));
    return v;
}

TEST_F(LandUseFiles, TileRecordsAreReadByTheirCharacterCounts) {
    // Record 1 is all code 3 and every later record ends in code 12; codes are stored record by
    // record, 400 per record, so index 799 is the east end of record 2.
    write("LUDATA/t.TDU", TileText([](int i, int j) { return i == 1 ? 3 : (j == 400 ? 12 : 0); }));
    std::vector<int> codes;
    ASSERT_EQ(ReadLandUseTile((dir_ / "LUDATA/t.TDU").string(), codes), "");
    EXPECT_EQ(codes[0], 3);           // north-west
    EXPECT_EQ(codes[399], 3);         // north-east
    EXPECT_EQ(codes[400 + 399], 12);  // record 2, east end
    EXPECT_EQ(codes[299 * 400], 0);   // blanks of "%2d" of 0 read " 0"
}

TEST_F(LandUseFiles, BrokenTilesAreRefusedWithTheirName) {
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    std::string bad = TileText([](int, int) { return 1; });
    // Offset 27 = 7 + 2 × 10 is the first character of column 11 in record 1, the blank of " 1",
    // so that field reads "x1".
    bad[7 + 2 * 10] = 'x';
    // The short case has 299 records, one fewer than a full tile.
    Case cases[] = {
        {"short", TileText([](int, int) { return 1; }, 299), "途中で終わっています"},
        {"letter", bad, "数値ではありません"},
    };
    for (const Case& c : cases) {
        write("LUDATA/b.TDU", c.text);
        std::vector<int> codes;
        std::string m = ReadLandUseTile((dir_ / "LUDATA/b.TDU").string(), codes);
        // Each message must carry both the reason and the tile's file name.
        EXPECT_NE(m.find(c.message), std::string::npos) << c.what << ": " << m;
        EXPECT_NE(m.find("b.TDU"), std::string::npos) << c.what;
    }
    std::vector<int> codes;
    // A file that does not exist also yields a non-empty message.
    EXPECT_NE(ReadLandUseTile((dir_ / "LUDATA/none.TDU").string(), codes), "");
}

TEST(LandUseNames, CapitalTileNames) {
    // The datum prefix and period come first, then each number as two digits: 0 and 7 give "0007",
    // 9 and 0 give "0900".
    EXPECT_EQ(CapitalTileName("", '5', 53, 24), "S5_5324.TDU");
    EXPECT_EQ(CapitalTileName("N", '3', 0, 7), "NS3_0007.TDU");
    EXPECT_EQ(CapitalTileName("", '1', 9, 0), "S1_0900.TDU");
}

TEST_F(LandUseFiles, NamesAreFoundWithoutRegardToCase) {
    write("LUDATA/s5_5324.tdu", "x");
    write("DATA/uselist.txt", "a");
    // The lookup returns the name as it is on disc, here in lower case, and "" when nothing
    // matches.
    EXPECT_EQ(FindFileNoCase(tiles(), "S5_5324.TDU"), (dir_ / "LUDATA/s5_5324.tdu").string());
    EXPECT_EQ(FindFileNoCase(tiles(), "S5_5325.TDU"), "");
    EXPECT_EQ(UseListPath(tiles()), (dir_ / "DATA/uselist.txt").string());
    // From a "ludata" folder that was never created, no use list is found.
    EXPECT_EQ(UseListPath((dir_ / "ludata").string()), "");
}

TEST_F(LandUseFiles, UseListNeedsEnoughNames) {
    // A Shift JIS file with CRLF lines: the quoted field keeps its comma, and the name on the next
    // line continues the list, giving three names.
    write("DATA/USELIST.TXT", Utf8ToSjis("田, \"畑,果樹\"\r\n森林\r\n"));
    std::vector<std::string> names;
    ASSERT_EQ(ReadUseList((dir_ / "DATA/USELIST.TXT").string(), 3, names), "");
    EXPECT_EQ(names, (std::vector<std::string>{"田", "畑,果樹", "森林"}));
    // Asking for four names from a file that holds three is refused.
    EXPECT_NE(ReadUseList((dir_ / "DATA/USELIST.TXT").string(), 4, names), "");
}

// 4 x 3 cells of 1000 m over S5_5324: the tile's codes follow its columns
// (code = raster column), except the northernmost kilometre, which is code 5.
TEST_F(LandUseFiles, SharesOfOneTileFillEveryCell) {
    // Each 1000 m raster cell covers 100 tile columns and 100 records: 10 m tile cells, 10,000 ×
    // 100 m² = 1e6 m². Records 1 to 100 are the north, which is raster row 3.
    write("LUDATA/S5_5324.TDU", TileText([](int i, int j) { return i <= 100 ? 5 : 1 + (j - 1) / 100; }));
    RasterData r = Raster(16000, 20000, 4, -132000, -129000, 3);
    std::vector<std::string> visited;
    ASSERT_EQ(
        AddLandUseShares(r, tiles(), "", '5', Names(), Feedback([&](const std::string& t) { visited.push_back(t); })),
        "");
    // Progress is reported four times, ending at 100%.
    EXPECT_EQ(visited, (std::vector<std::string>{" 25%", " 50%", " 75%", " 100%"}));
    ASSERT_EQ(r.valn(), 20);
    EXPECT_EQ(r.valname(2), "c1");
    // The existing value stays "null"; only values 2 to 20 are added.
    EXPECT_EQ(r.val(1, 1, 1), "null");
    for (int row = 1; row <= 3; ++row)
        for (int c = 1; c <= 4; ++c) {
            double total = 0;
            for (int k = 1; k <= 19; ++k) total += Area(r, k, row, c);
            EXPECT_EQ(total, 1e6) << row << "," << c;
            int code = row == 3 ? 5 : c;
            EXPECT_EQ(Area(r, code, row, c), 1e6) << row << "," << c;
        }
    // An empty category is written as " 0", with a leading blank, not left null.
    EXPECT_EQ(r.val(1 + 2, 1, 1), " 0");
}

TEST_F(LandUseFiles, MissingTilesCountAsCategory17AndStrayCodesAreLeftOut) {
    struct Case {
        const char* what;
        bool tile;
        double expected17, expectedTotal;
    };
    // Half a tile east-west: 2 cells of 1000 m by 3000 m.
    Case cases[] = {{"no tile", false, 3e6, 3e6}, {"codes 0 and 20", true, 0, 0}};
    // Without a tile, each 1000 × 3000 m cell counts its whole 3e6 m² as category 17; codes 0 and
    // 20 lie outside 1 to 19, so with the tile nothing is added at all.
    for (const Case& c : cases) {
        // Removing the tile first lets the "no tile" case start from an empty folder.
        fs::remove(dir_ / "LUDATA/S5_5324.TDU");
        if (c.tile) write("LUDATA/S5_5324.TDU", TileText([](int i, int) { return i % 2 ? 0 : 20; }));
        RasterData r = Raster(16000, 18000, 2, -132000, -129000, 1);
        ASSERT_EQ(AddLandUseShares(r, tiles(), "", '5', Names(), Feedback()), "") << c.what;
        for (int col = 1; col <= 2; ++col) {
            double total = 0;
            for (int k = 1; k <= 19; ++k) total += Area(r, k, 1, col);
            EXPECT_EQ(Area(r, 17, 1, col), c.expected17) << c.what;
            EXPECT_EQ(total, c.expectedTotal) << c.what;
        }
    }
}

TEST_F(LandUseFiles, WorldDatumPrefixAndPeriodPickTheTile) {
    write("LUDATA/NS3_5324.TDU", TileText([](int, int) { return 2; }));
    write("LUDATA/S5_5324.TDU", TileText([](int, int) { return 9; }));
    RasterData r = Raster(16000, 17000, 1, -130000, -129000, 1);
    // Prefix "N" and period '3' select NS3_5324.TDU, so the S5 tile's code 9 is never counted.
    ASSERT_EQ(AddLandUseShares(r, tiles(), "N", '3', Names(), Feedback()), "");
    EXPECT_EQ(Area(r, 2, 1, 1), 1e6);
    EXPECT_EQ(Area(r, 9, 1, 1), 0);
}

TEST_F(LandUseFiles, ABrokenTileLeavesTheRasterAsItWas) {
    // A tile of only ten records fails the length check.
    write("LUDATA/S5_5324.TDU", TileText([](int, int) { return 2; }, 10));
    RasterData r = Raster(16000, 20000, 4, -132000, -129000, 3);
    std::string m = AddLandUseShares(r, tiles(), "", '5', Names(), Feedback());
    EXPECT_NE(m.find("S5_5324.TDU"), std::string::npos);
    // No category values were added: valn is still 1.
    EXPECT_EQ(r.valn(), 1);
}

}  // namespace
}  // namespace tv
