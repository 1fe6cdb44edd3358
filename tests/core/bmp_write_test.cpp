#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bmp_write.h"
#include "core/file_common.h"
#include "platform/picture.h"
#include "tests/core/file_fixture.h"

namespace tv {
namespace {

using Bytes = std::vector<unsigned char>;

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

void Le32(Bytes& b, long v) {
    auto u = static_cast<unsigned long>(v) & 0xFFFFFFFFul;
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>((u >> (8 * i)) & 0xFF));
}
void Le16(Bytes& b, int v) {
    b.push_back(static_cast<unsigned char>(v & 0xFF));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

// The 54 header bytes, written out field by field from the layout table.
Bytes Header(long fileSize, long width, long height, long dataSize, long dpmx, long dpmy) {
    Bytes b{'B', 'M'};
    Le32(b, fileSize);
    Le32(b, 0);
    Le32(b, 54);
    Le32(b, 40);
    Le32(b, width);
    Le32(b, height);
    Le16(b, 1);
    Le16(b, 24);
    Le32(b, 0);
    Le32(b, dataSize);
    Le32(b, dpmx);
    Le32(b, dpmy);
    Le32(b, 0);
    Le32(b, 0);
    return b;
}

// Pixel (x, y) of the test pictures: red 10x + y, green 100 + x, blue 200 + y.
RgbImage Picture(int w, int h) {
    RgbImage img(w, h);
    for (int y = 1; y <= h; ++y)
        for (int x = 1; x <= w; ++x)
            img.set(x, y, static_cast<unsigned char>(10 * x + y), static_cast<unsigned char>(100 + x),
                    static_cast<unsigned char>(200 + y));
    return img;
}

TEST(BmpRowStride, RoundsThreeBytesPerPixelUpToFour) {
    const std::pair<int, long> cases[] = {{1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {6, 20}, {7, 24}, {8, 24}};
    for (auto [w, stride] : cases) EXPECT_EQ(BmpRowStride(w), stride) << "width " << w;
}

TEST(BmpBytes, OneByOnePictureIsFiftyEightBytes) {
    RgbImage img(1, 1);
    img.set(1, 1, 11, 22, 33);
    Bytes want = Header(58, 1, 1, 4, 250, 250);
    want.insert(want.end(), {33, 22, 11, 0});
    EXPECT_EQ(ToBytes(BmpBytes(img, 250, 250)), want);
}

// Whole files of small pictures, built byte by byte: bottom row first, blue
// green red, zero padding to four bytes.
TEST(BmpBytes, WholeFilesForWidthsOneTwoFourFive) {
    struct Case {
        int w, h;
        std::vector<unsigned char> rows;  // pixel data, bottom row first
    };
    const Case cases[] = {
        {1, 2, {201, 101, 11, 0, /*top*/ 202, 101, 12, 0}},
        {2, 2, {201, 101, 11, 201, 102, 21, 0, 0, /*top*/ 202, 101, 12, 202, 102, 22, 0, 0}},
        {4, 1, {201, 101, 11, 201, 102, 21, 201, 103, 31, 201, 104, 41}},
        {5, 2, {201,         101, 11, 201, 102, 21, 201, 103, 31, 201, 104, 41, 201, 105, 51, 0,
                /*top*/ 202, 101, 12, 202, 102, 22, 202, 103, 32, 202, 104, 42, 202, 105, 52, 0}},
    };
    for (const Case& c : cases) {
        const long data = static_cast<long>(c.rows.size());
        Bytes want = Header(54 + data, c.w, c.h, data, 3780, 1234);
        want.insert(want.end(), c.rows.begin(), c.rows.end());
        EXPECT_EQ(ToBytes(BmpBytes(Picture(c.w, c.h), 3780, 1234)), want) << c.w << " x " << c.h;
    }
}

class BmpWriteTest : public testing::FileTest {};

// The file is written in pieces of rows: pictures of one piece, of pieces
// that divide the rows evenly and of a short last piece.
TEST_F(BmpWriteTest, WritesTheFileAndReplacesAnOlderOne) {
    const std::pair<int, int> sizes[] = {{5, 2}, {1000, 349 * 2}, {1000, 700}, {90000, 3}};
    for (auto [w, h] : sizes) {
        WriteRaw("p.bmp", std::string(1000, 'x'));
        int erf = 7;
        RgbImage img = Picture(w, h);
        erf = Told(BmpWrite("p.bmp", w, h, 250, 250, img));
        EXPECT_EQ(erf, 0);
        EXPECT_TRUE(ReadRaw("p.bmp") == BmpBytes(img, 250, 250)) << w << " x " << h;
    }
    EXPECT_TRUE(Shown().empty());
}

TEST_F(BmpWriteTest, UnwritableTargetIsToldAndLeavesNoFile) {
    int erf = 0;
    erf = Told(BmpWrite("no_such_folder/p.bmp", 1, 1, 1, 1, Picture(1, 1)));
    EXPECT_EQ(erf, 1);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], CannotWriteMessage("no_such_folder/p.bmp"));
    EXPECT_FALSE(Exists("no_such_folder"));
}

TEST_F(BmpWriteTest, SizeThatIsNotThePicturesIsRefused) {
    WriteRaw("p.bmp", "old");
    int erf = 0;
    erf = Told(BmpWrite("p.bmp", 2, 1, 1, 1, Picture(1, 1)));
    EXPECT_EQ(erf, 1);
    EXPECT_EQ(ReadRaw("p.bmp"), "old");
    erf = Told(BmpWrite("p.bmp", 0, 0, 1, 1, RgbImage(0, 0)));
    EXPECT_EQ(erf, 1);
    EXPECT_EQ(Shown().size(), 2u);
}

// The platform's reader shows what was written: row 1 at the bottom, channel 1 red.
TEST_F(BmpWriteTest, ReadsBackWithRowOneAtTheBottom) {
    RgbImage img = Picture(3, 2);
    ASSERT_EQ(Told(BmpWrite("p.bmp", 3, 2, 1, 1, img)), 0);
    RgbSurface s;
    ASSERT_TRUE(ReadBmp24("p.bmp", s));
    ASSERT_EQ(s.width, 3);
    ASSERT_EQ(s.height, 2);
    // Surface rows run from the top; 0xBBGGRR.
    EXPECT_EQ(s.get(0, 1), (201u << 16) | (101u << 8) | 11u);
    EXPECT_EQ(s.get(2, 0), (202u << 16) | (103u << 8) | 32u);
}

}  // namespace
}  // namespace tv
