// GIF pictures in the desktop program: the picture box's decoder draws what
// Qt's own GIF reader draws, and the land-use window shows the file-code map
// of a disc in its picture box, within the screen.
#include <gtest/gtest.h>

#include <QImage>
#include <QScrollBar>
#include <filesystem>
#include <fstream>

#include "gui/tests/desktop_fixture.h"
#include "importers/land_use.h"
#include "platform/gif_read.h"
#include "tests/support/gif_bytes.h"

namespace tv {
namespace {

using testing::GifFile;
using testing::GifFrame;
using testing::GifRgb;

class FileCodeMapTest : public testing::DesktopTest {};

// A w x h frame of colour indices f(x, y).
template <class F>
GifFrame IndexFrame(int w, int h, F f) {
    GifFrame fr;
    fr.width = w;
    fr.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) fr.indices.push_back(static_cast<std::uint8_t>(f(x, y)));
    return fr;
}

TEST_F(FileCodeMapTest, TheDecoderDrawsWhatQtsReaderDraws) {
    std::vector<GifRgb> grey;
    for (int i = 0; i < 256; ++i)
        grey.push_back(
            {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 7)});
    GifFrame interlaced = IndexFrame(7, 13, [](int x, int y) { return (x + 3 * y) % 4; });
    interlaced.interlaced = true;
    std::uint32_t seed = 11;
    const GifFrame noise = IndexFrame(150, 100, [&seed](int, int) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) & 0xFF);
    });
    const GifFrame stripes = IndexFrame(64, 48, [](int x, int y) { return (x / 4 + y / 3) % 16; });
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"interlaced rows", GifFile(7, 13, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}}, {interlaced})},
        {"noise of 256 colours", GifFile(150, 100, grey, {noise})},
        {"stripes of 16 colours", GifFile(64, 48, std::vector<GifRgb>(grey.begin(), grey.begin() + 16), {stripes})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QImage qt;
        ASSERT_TRUE(qt.loadFromData(c.bytes.data(), static_cast<int>(c.bytes.size()), "GIF"));
        RgbSurface ours;
        ASSERT_TRUE(DecodeGif(c.bytes.data(), c.bytes.size(), ours, 0xFFFFFF));
        ASSERT_EQ(ours.width, qt.width());
        ASSERT_EQ(ours.height, qt.height());
        int wrong = 0;
        for (int y = 0; y < qt.height(); ++y)
            for (int x = 0; x < qt.width(); ++x) {
                const QRgb q = qt.pixel(x, y);
                const std::uint32_t want = static_cast<std::uint32_t>(qRed(q)) |
                                           (static_cast<std::uint32_t>(qGreen(q)) << 8) |
                                           (static_cast<std::uint32_t>(qBlue(q)) << 16);
                if (ours.get(x, y) != want && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << ours.get(x, y) << " against "
                                  << want;
            }
    }
}

TEST_F(FileCodeMapTest, TheLandUseWindowShowsTheMapOfTheDisc) {
    std::filesystem::create_directories("cd/LUDATA");
    std::filesystem::create_directories("cd/README/IMAGES");
    std::ofstream("cd/LUDATA/S5_5324.TDU") << "0\r\n";
    // Red on the left, blue on the right, a green row across the middle.
    const GifFrame map = IndexFrame(40, 30, [](int x, int y) { return y == 15 ? 2 : x < 20 ? 0 : 1; });
    const std::vector<std::uint8_t> bytes = GifFile(40, 30, {{255, 0, 0}, {0, 0, 255}, {0, 200, 0}}, {map});
    std::ofstream("cd/README/IMAGES/filecode.gif", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    auto* f = Open<LandUse>("LandUse");
    ASSERT_NE(f, nullptr);
    ActAndSettle(f, [&] { f->Dir1.setPath("cd"); });
    QWidget* picture = Widget(f->Picture1);
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(picture->isVisible());
    ASSERT_GE(picture->width(), 40);
    ASSERT_GE(picture->height(), 30);
    const QImage shot = picture->grab().toImage();
    const qreal dpr = shot.devicePixelRatio();
    auto at = [&](int x, int y) { return shot.pixelColor(static_cast<int>(x * dpr), static_cast<int>(y * dpr)); };
    EXPECT_EQ(at(3, 3), QColor(255, 0, 0));
    EXPECT_EQ(at(35, 25), QColor(0, 0, 255));
    EXPECT_EQ(at(10, 15), QColor(0, 200, 0));
    ExpectControlsInside(*f);
    SaveShot(mirror->window(*f), "LandUse-filecode");
}

// The window with its map fits a screen of 1366 x 768 with a panel (1366 x
// 740): a small map takes its own size beside the controls, a map larger
// than the room left scrolls inside its box as far as its last corner.
TEST_F(FileCodeMapTest, TheLandUseWindowWithItsMapFitsTheScreen) {
    Screen& screen = App::instance().screen;
    screen.width = 1366 * screen.twipsPerPixelX;
    screen.height = 740 * screen.twipsPerPixelY;
    auto* f = Open<LandUse>("LandUse");
    ASSERT_NE(f, nullptr);
    const struct {
        const char* disc;
        int width, height;
    } cases[] = {{"small", 40, 30}, {"large", 1200, 900}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.disc);
        const std::string cd = std::string(c.disc) + "/cd";
        std::filesystem::create_directories(cd + "/LUDATA");
        std::filesystem::create_directories(cd + "/README/IMAGES");
        // Red on the left, blue on the right, green in the last corner.
        const GifFrame map = IndexFrame(c.width, c.height, [&c](int x, int y) {
            return x >= c.width - 4 && y >= c.height - 4 ? 2 : x < c.width / 2 ? 0 : 1;
        });
        const std::vector<std::uint8_t> bytes =
            GifFile(c.width, c.height, {{255, 0, 0}, {0, 0, 255}, {0, 200, 0}}, {map});
        std::ofstream(cd + "/README/IMAGES/filecode.gif", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ActAndSettle(f, [&] { f->Dir1.setPath(cd); });
        ASSERT_EQ(f->Picture1.surface().width, c.width);
        EXPECT_LE(f->width(), 1366 * screen.twipsPerPixelX);
        EXPECT_LE(f->height(), 740 * screen.twipsPerPixelY);
        QWidget* window = mirror->window(*f);
        ASSERT_NE(window, nullptr);
        const QRect frame = window->frameGeometry();
        EXPECT_TRUE(QRect(0, 0, 1366, 740).contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        ExpectControlsInside(*f);
        QWidget* picture = Widget(f->Picture1);
        ASSERT_NE(picture, nullptr);
        ASSERT_TRUE(picture->isVisible());
        EXPECT_LE(picture->width(), c.width);
        EXPECT_LE(picture->height(), c.height);
        std::vector<QScrollBar*> bars;
        for (QScrollBar* b : picture->findChildren<QScrollBar*>())
            if (b->isVisible()) bars.push_back(b);
        if (c.width * screen.twipsPerPixelX + 12600 + 390 <= screen.width) {
            // Room enough: the window is the controls and the map.
            EXPECT_EQ(picture->width(), c.width);
            EXPECT_EQ(picture->height(), c.height);
            EXPECT_TRUE(bars.empty());
        } else {
            EXPECT_EQ(bars.size(), 2u);
        }
        for (QScrollBar* b : bars) b->setValue(b->maximum());
        Settle();
        // The map's last corner, at the end of the view the bars leave.
        int viewWidth = picture->width(), viewHeight = picture->height();
        for (QScrollBar* b : bars) {
            if (b->orientation() == Qt::Horizontal) viewHeight -= b->height();
            else viewWidth -= b->width();
        }
        const QImage shot = picture->grab().toImage();
        const qreal dpr = shot.devicePixelRatio();
        auto at = [&](int x, int y) { return shot.pixelColor(static_cast<int>(x * dpr), static_cast<int>(y * dpr)); };
        EXPECT_EQ(at(viewWidth - 2, viewHeight - 2), QColor(0, 200, 0));
        EXPECT_EQ(at(1, 1), bars.empty() ? QColor(255, 0, 0) : QColor(0, 0, 255));
        SaveShot(window, std::string("LandUse-filecode-") + c.disc);
    }
}

}  // namespace
}  // namespace tv
