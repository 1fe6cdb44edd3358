// The map converters' BMP reader: each refusal in the order of the header's
// fields, sizes that must be refused before anything is allocated, and files
// written by BmpWrite read back equal.
#include <gtest/gtest.h>

#include <cstring>

#include "core/bmp_write.h"
#include "mapimages/bmp_file_read.h"
#include "tests/core/file_fixture.h"

namespace tv {
namespace {

using testing::FileTest;

// Fills a w × h image with 1-based coordinates; each channel is cast to uint8_t, so large x or y
// wrap modulo 256. For example, pixel (2, 3) gets red 23, green 197 and blue 6.
RgbImage Pattern(int w, int h) {
    RgbImage img(w, h);
    for (int y = 1; y <= h; ++y)
        for (int x = 1; x <= w; ++x)
            img.set(x, y, static_cast<std::uint8_t>(x * 10 + y), static_cast<std::uint8_t>(200 - y),
                    static_cast<std::uint8_t>(x * y));
    return img;
}

// Writes v little-endian over the four bytes at `at`, for example 0x1234 as 34 12 00 00;
// operator[] does no bounds check, so b must already hold at + 4 bytes.
void Put32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}
// Same as Put32 for two bytes, so 16 gives 10 00.
void Put16(std::string& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}

class BmpFileReadTest : public FileTest {};

TEST_F(BmpFileReadTest, BmpWriteFilesReadBackEqual) {
    // Widths 1..5 pad their rows differently; 1001 × 800 is read in several
    // blocks of rows, the last one short.
    for (auto [w, h] : {std::pair{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {1001, 800}}) {
        const RgbImage img = Pattern(w, h);
        // The two resolutions are chosen unequal, so swapped dpmx and dpmy fields would fail the
        // checks below.
        WriteRaw("a.bmp", BmpBytes(img, 3780, 2835));
        BmpFileImage out;
        int erf = 1;
        erf = Told(BmpFileRead("a.bmp", out, WindowFeedback()));
        ASSERT_EQ(erf, 0) << w;
        EXPECT_EQ(out.bmppixelx, w);
        EXPECT_EQ(out.bmppixely, h);
        EXPECT_EQ(out.dpmx, 3780);
        EXPECT_EQ(out.dpmy, 2835);
        for (int y = 1; y <= h; ++y)
            for (int x = 1; x <= w; ++x)
                for (int c = 1; c <= 3; ++c) ASSERT_EQ(out.image.at(x, y, c), img.at(x, y, c)) << w << x << y << c;
    }
    // Across all six sizes, a good file shows no message at all.
    EXPECT_TRUE(Shown().empty());
}

// A row's stride is 3 bytes per pixel rounded up to a multiple of 4, so width 1 gives 4 and width
// 4 gives 12. The 1 × 2 file is therefore 54 header bytes plus 2 × 4.
TEST_F(BmpFileReadTest, StrideSkipsPadding) {
    // Width 1: 3 bytes and 1 padding byte per row; width 4: 12 bytes, none.
    EXPECT_EQ(Bmp24Stride(1), 4u);
    EXPECT_EQ(Bmp24Stride(4), 12u);
    std::string b = BmpBytes(Pattern(1, 2), 0, 0);
    ASSERT_EQ(b.size(), 54u + 8u);
    // Bytes 54..56 are the first stored row's pixel and byte 57 is its padding.
    b[57] = static_cast<char>(0x77);  // padding of row 1: never read as a pixel
    WriteRaw("a.bmp", b);
    BmpFileImage out;
    bool reserved = false;
    // The lower-level reader returns a BmpCheck and reports the reserved field through the flag
    // instead of showing messages.
    ASSERT_EQ(ReadBmpFile("a.bmp", out, reserved), BmpCheck::Ok);
    EXPECT_EQ(out.image.at(1, 2, 3), Pattern(1, 2).at(1, 2, 3));
    EXPECT_EQ(out.image.at(1, 2, 1), Pattern(1, 2).at(1, 2, 1));
    EXPECT_EQ(BmpBytes(Pattern(4, 1), 0, 0).size(), 54u + 12u);
}

// Each case spoils one field of a valid 3 × 3 file at its standard BMP offset: 10 pixel-data
// start, 14 info-header size, 18/22 width/height, 26 planes, 28 bits per pixel, 30 compression,
// 46/50 colour counts.
TEST_F(BmpFileReadTest, RefusalsInFieldOrder) {
    struct Case {
        const char* what;
        std::function<void(std::string&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"lower case type", [](std::string& b) { b[0] = 'b', b[1] = 'm'; }, "ファイルがBMPではありません"},
        {"colour table", [](std::string& b) { Put32(b, 10, 54 + 1024); }, "24bit色のBMPファイルではありません"},
        {"108-byte header", [](std::string& b) { Put32(b, 14, 108); }, "24bit色のBMPファイルではありません"},
        {"planes", [](std::string& b) { Put16(b, 26, 2); }, "プレーン数が不適当です"},
        {"32 bits", [](std::string& b) { Put16(b, 28, 32); }, "色数が不適当です"},
        {"16 bits", [](std::string& b) { Put16(b, 28, 16); }, "色数が不適当です"},
        {"compressed", [](std::string& b) { Put32(b, 30, 1); }, "圧縮あり"},
        {"colours used", [](std::string& b) { Put32(b, 46, 256); }, "色数が不適当"},
        {"important colours", [](std::string& b) { Put32(b, 50, 1); }, "色数が不適当"},
        {"width 0", [](std::string& b) { Put32(b, 18, 0); }, "画像の幅か高さが正しくありません"},
        {"top-down rows", [](std::string& b) { Put32(b, 22, static_cast<std::uint32_t>(-3)); },
         "画像の幅か高さが正しくありません"},
        {"huge sizes", [](std::string& b) { Put32(b, 18, 0x7FFFFFFF), Put32(b, 22, 0x7FFFFFFF); },
         "ファイルが途中で切れています　a.bmp"},
        {"short pixel area", [](std::string& b) { b.resize(b.size() - 1); }, "ファイルが途中で切れています　a.bmp"},
        {"header cut", [](std::string& b) { b.resize(30); }, "ファイルが途中で切れています　a.bmp"},
        // Several faults: the earliest field's message only.
        {"planes and compression", [](std::string& b) { Put16(b, 26, 0), Put32(b, 30, 3), Put16(b, 28, 8); },
         "プレーン数が不適当です"},
    };
    for (const auto& c : cases) {
        // Cleared per case, so Shown() holds this case's messages only.
        messages.shown.clear();
        std::string b = BmpBytes(Pattern(3, 3), 0, 0);
        c.spoil(b);
        WriteRaw("a.bmp", b);
        BmpFileImage out;
        // Marker value: a refused read must leave out as it was, so 77 survives.
        out.bmppixelx = 77;
        int erf = 0;
        erf = Told(BmpFileRead("a.bmp", out, WindowFeedback()));
        EXPECT_EQ(erf, 1) << c.what;
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(out.bmppixelx, 77) << c.what << ": the image is kept";
    }
}

TEST_F(BmpFileReadTest, ReservedFieldWarnsAndReads) {
    std::string b = BmpBytes(Pattern(2, 2), 0, 0);
    // The reserved field sits at offset 6; any nonzero value there only warns.
    Put32(b, 6, 0x1234);
    WriteRaw("a.bmp", b);
    BmpFileImage out;
    int erf = 1;
    erf = Told(BmpFileRead("a.bmp", out, WindowFeedback()));
    EXPECT_EQ(erf, 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"予約領域を使用"});
    EXPECT_EQ(out.bmppixelx, 2);
    // Before a later refusal the warning still comes first.
    messages.shown.clear();
    // Eight bits per pixel is refused after the reserved-field warning, so two messages appear in
    // that order.
    Put16(b, 28, 8);
    WriteRaw("a.bmp", b);
    erf = Told(BmpFileRead("a.bmp", out, WindowFeedback()));
    EXPECT_EQ(erf, 1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"予約領域を使用", "色数が不適当です"}));
}

TEST_F(BmpFileReadTest, MissingFile) {
    BmpFileImage out;
    int erf = 0;
    erf = Told(BmpFileRead("none.bmp", out, WindowFeedback()));
    EXPECT_EQ(erf, 1);
    // A file that cannot be opened is named after a full-width space, the same form the truncation
    // message uses.
    EXPECT_EQ(Shown(), std::vector<std::string>{"ファイルを開けません　none.bmp"});
}

}  // namespace
}  // namespace tv
