// The GIF decoder of the picture box: pictures built by the test's own
// encoder, drawn pixel for pixel, and broken files refused without harm.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gif_read.h"
#include "platform/picture.h"
#include "tests/support/gif_bytes.h"

namespace tv {
namespace {

using testing::GifFile;
using testing::GifFrame;
using testing::GifRgb;

// Background colour given to DecodeGif; pixels outside the frame and pixels of the transparent
// index must come out as this value.
constexpr std::uint32_t kBack = 0x808080;

// Packs a palette entry the way the decoder's surfaces hold it: red in the low byte, then green,
// then blue, so pure red {255, 0, 0} becomes 0x0000FF.
std::uint32_t Bgr(GifRgb c) {
    return static_cast<std::uint32_t>(c.r) | (static_cast<std::uint32_t>(c.g) << 8) |
           (static_cast<std::uint32_t>(c.b) << 16);
}

// A w x h frame whose index at (x, y) is f(x, y).
template <class F>
GifFrame Frame(int left, int top, int w, int h, F f) {
    // Indices are stored row by row, top row first, with width entries per row; ExpectDrawn reads
    // them back in the same order.
    GifFrame fr;
    fr.left = left;
    fr.top = top;
    fr.width = w;
    fr.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) fr.indices.push_back(static_cast<std::uint8_t>(f(x, y)));
    return fr;
}

// What the surface must hold: the frame's colours over the background.
void ExpectDrawn(const RgbSurface& s, int screenW, int screenH, const std::vector<GifRgb>& palette,
                 const GifFrame& fr) {
    ASSERT_EQ(s.width, screenW);
    ASSERT_EQ(s.height, screenH);
    // When a frame has its own palette, that palette replaces the global one for its indices.
    const std::vector<GifRgb>& colours = fr.localPalette.empty() ? palette : fr.localPalette;
    int wrong = 0;
    for (int y = 0; y < screenH; ++y)
        for (int x = 0; x < screenW; ++x) {
            std::uint32_t want = kBack;
            const int fx = x - fr.left, fy = y - fr.top;
            // Only screen pixels under the frame take a palette colour; with the frame at (2, 3)
            // and 4 wide, screen pixel (1, 3) stays background.
            if (fx >= 0 && fy >= 0 && fx < fr.width && fy < fr.height) {
                const int index = fr.indices[static_cast<std::size_t>(fy * fr.width + fx)];
                if (index != fr.transparent) want = Bgr(colours[static_cast<std::size_t>(index)]);
            }
            // Every wrong pixel counts, but only the first five are reported, so a badly broken
            // image does not flood the log.
            if (s.get(x, y) != want && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << s.get(x, y) << ", not " << want;
        }
}

std::vector<GifRgb> Grey(int n) {
    std::vector<GifRgb> p;
    for (int i = 0; i < n; ++i) {
        // Spreads red evenly over 0..255, with green falling as red rises; for n = 16, entry 15
        // has blue 15 * 37 = 555, which wraps to 43 in a byte. For n = 1 the divisor is 1, not 0.
        const auto v = static_cast<std::uint8_t>(i * 255 / (n > 1 ? n - 1 : 1));
        p.push_back({v, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(i * 37)});
    }
    return p;
}

struct Drawn {
    const char* what;
    int screenW, screenH;
    std::vector<GifRgb> palette;
    GifFrame frame;
};

TEST(GifRead, DrawsTheFirstImageOnItsScreen) {
    const std::vector<GifRgb> four = {{255, 0, 0}, {0, 160, 0}, {0, 0, 255}, {255, 255, 0}};
    GifFrame local = Frame(0, 0, 5, 4, [](int x, int y) { return (x + y) % 2; });
    local.localPalette = {{10, 20, 30}, {200, 100, 50}};
    // Eleven rows give every interlace pass of the format some rows: rows 0 and 8, then 4, then 2,
    // 6 and 10, then the odd rows.
    GifFrame interlaced = Frame(0, 0, 3, 11, [](int, int y) { return y % 4; });
    interlaced.interlaced = true;
    GifFrame seeThrough = Frame(0, 0, 6, 3, [](int x, int) { return x % 3; });
    seeThrough.transparent = 2;
    std::uint32_t seed = 7;
    // Each call advances the seed and takes bits 16 to 23, giving an index from 0 to 255; Frame
    // calls it once per pixel in row order, so every run builds the same frame.
    auto noise = [&seed](int, int) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) & 0xFF);
    };
    const Drawn cases[] = {
        {"quarters of four colours", 12, 8, four,
         Frame(0, 0, 12, 8, [](int x, int y) { return (x < 6 ? 0 : 1) + (y < 4 ? 0 : 2); })},
        {"one colour", 3, 2, {{9, 8, 7}}, Frame(0, 0, 3, 2, [](int, int) { return 0; })},
        {"a frame inside a larger screen", 9, 7, four, Frame(2, 3, 4, 2, [](int x, int) { return x; })},
        {"the local palette over the global one", 5, 4, four, local},
        {"interlaced rows", 3, 11, four, interlaced},
        {"a transparent colour", 6, 3, four, seeThrough},
        // Enough codes to widen them to 12 bits and fill the table.
        {"noise of 256 colours", 120, 90, Grey(256), Frame(0, 0, 120, 90, noise)},
    };
    for (const Drawn& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> bytes = GifFile(c.screenW, c.screenH, c.palette, {c.frame});
        RgbSurface s;
        ASSERT_TRUE(DecodeGif(bytes.data(), bytes.size(), s, kBack));
        ExpectDrawn(s, c.screenW, c.screenH, c.palette, c.frame);
    }
}

TEST(GifRead, AFileOfSeveralImagesShowsTheFirst) {
    const std::vector<GifRgb> two = {{0, 0, 0}, {255, 255, 255}};
    const GifFrame first = Frame(0, 0, 4, 4, [](int x, int) { return x % 2; });
    const GifFrame second = Frame(0, 0, 4, 4, [](int, int) { return 1; });
    // Both frames are 4 x 4 and the second is all index 1, so any pixel of index 0 shows that only
    // the first frame was drawn.
    const std::vector<std::uint8_t> bytes = GifFile(4, 4, two, {first, second});
    RgbSurface s;
    ASSERT_TRUE(DecodeGif(bytes.data(), bytes.size(), s, kBack));
    ExpectDrawn(s, 4, 4, two, first);
}

TEST(GifRead, ImageDataThatEndsEarlyLeavesTheRestAsBackground) {
    const std::vector<GifRgb> palette = Grey(16);
    const GifFrame fr = Frame(0, 0, 40, 30, [](int x, int y) { return (x * 3 + y * 5) % 16; });
    std::vector<std::uint8_t> bytes = GifFile(40, 30, palette, {fr});
    // Cut inside the image data: the first rows are drawn, the last are not.
    const std::size_t header = 6 + 7 + 3 * 16 + 10 + 1;
    bytes.resize(header + 40);
    RgbSurface s;
    ASSERT_TRUE(DecodeGif(bytes.data(), bytes.size(), s, kBack));
    EXPECT_EQ(s.get(0, 0), Bgr(palette[0]));
    EXPECT_EQ(s.get(39, 29), kBack);
}

TEST(GifRead, RefusesWhatItCannotDrawAndKeepsTheSurface) {
    const std::vector<GifRgb> two = {{0, 0, 0}, {255, 255, 255}};
    const std::vector<std::uint8_t> good = GifFile(4, 4, two, {Frame(0, 0, 4, 4, [](int x, int) { return x % 2; })});
    // cut(n) keeps the first n bytes of the good file, so each cut case ends at a chosen point
    // inside it.
    auto cut = [&good](std::size_t n) { return std::vector<std::uint8_t>(good.begin(), good.begin() + n); };
    std::vector<std::uint8_t> noPalette = GifFile(4, 4, {}, {Frame(0, 0, 4, 4, [](int, int) { return 0; })});
    std::vector<std::uint8_t> huge = GifFile(4, 4, two, {Frame(0, 0, 4, 4, [](int, int) { return 0; })});
    huge[6] = huge[7] = huge[8] = huge[9] = 0xFF;  // a screen of 65535 x 65535
    std::vector<std::uint8_t> badCodeSize = good;
    // With a 2-colour palette, the code-size byte follows the 6 + 7 header bytes, the 6 palette
    // bytes and the 10-byte descriptor.
    badCodeSize[6 + 7 + 6 + 10] = 12;
    const std::string bmp = "BM and the rest of a bitmap";
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"no bytes", {}},
        {"a bitmap", std::vector<std::uint8_t>(bmp.begin(), bmp.end())},
        {"another version", {'G', 'I', 'F', '9', '0', 'a', 4, 0, 4, 0, 0, 0, 0, 0x3B}},
        {"the header alone", cut(6)},
        {"the palette cut", cut(6 + 7 + 3)},
        {"no image, only the trailer", {'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0, 0, 0, 0x3B}},
        {"the image descriptor cut", cut(6 + 7 + 6 + 5)},
        {"no colours", noPalette},
        {"a screen too large", huge},
        {"a code size no file has", badCodeSize},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RgbSurface s;
        // A refused file must leave the surface's size and pixels as they were before the call.
        s.resize(2, 2, 0x123456);
        EXPECT_FALSE(DecodeGif(c.bytes.data(), c.bytes.size(), s, kBack));
        EXPECT_EQ(s.width, 2);
        EXPECT_EQ(s.get(1, 1), 0x123456u);
    }
}

TEST(GifRead, ThePictureBoxLoadsAGifOverItsBackColour) {
    // The directory is named with the process id, so runs side by side do not share files; a
    // passing run removes it at the end.
    const auto dir = std::filesystem::temp_directory_path() / ("tv_gif_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::vector<GifRgb> two = {{255, 0, 0}, {0, 0, 255}};
    GifFrame fr = Frame(0, 0, 3, 2, [](int x, int) { return x == 2 ? 1 : 0; });
    // Index 1, the right-hand column, is transparent, so the box's back colour must show there.
    fr.transparent = 1;
    const std::vector<std::uint8_t> bytes = GifFile(3, 2, two, {fr});
    const std::string path = (dir / "map.gif").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    Form form("Pictures");
    PictureBox box(&form, "Picture1");
    box.setBackColor(0x00FF00);
    ASSERT_TRUE(box.loadPicture(path));
    EXPECT_EQ(box.picturePath(), path);
    EXPECT_EQ(box.surface().width, 3);
    EXPECT_EQ(box.surface().get(0, 1), 0x0000FFu);  // red
    EXPECT_EQ(box.surface().get(2, 0), 0x00FF00u);  // the back colour through the transparent one
    std::ofstream(dir / "broken.gif") << "GIF89a";
    // A file that holds only the signature is refused, and the picture loaded earlier stays.
    EXPECT_FALSE(box.loadPicture((dir / "broken.gif").string()));
    EXPECT_EQ(box.surface().width, 3);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tv
