// The image view: sampling at every zoom, the window and picture limits, the
// mouse mapping, zoom refusals, and a view that never reads another window's
// "tmp1.bmp".
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "kit/close_pair.h"
#include "kit/image_view.h"
#include "core/bmp_write.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

// An image whose pixel (x, y) holds red x, green y, blue 7.
RgbImage Ramp(int w, int h) {
    // Coordinates are 1-based. Red holds x and green holds y, cast to a byte, so values match the
    // coordinates only up to 255.
    RgbImage img(w, h);
    for (int y = 1; y <= h; ++y)
        for (int x = 1; x <= w; ++x) img.set(x, y, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7);
    return img;
}

TEST(ImageViewSampling, BaseColumnsAt200PercentRoundHalvesToEven) {
    // Centre 6 of 12 display columns at 200 %: centre - round(3) + round(i / 2).
    std::vector<int> offsets;
    // Subtracts the first column's base, centre minus round(12 / 2 / 2) = 3. Column 3 gives
    // round(1.5) = 2 and column 5 gives round(2.5) = 2, so halves go to even.
    for (int i = 1; i <= 12; ++i) offsets.push_back(BasePixel(6, 12, 2.0, i) - (6 - 3));
    EXPECT_EQ(offsets, (std::vector<int>{0, 1, 2, 2, 2, 3, 4, 4, 4, 5, 6, 6}));
}

TEST(ImageViewSampling, AtFullSizeTheViewIsTheImage) {
    RgbImage img = Ramp(5, 4);
    ViewFrame f{1, 2, 2, 5, 4};  // round(2.5) = 2, round(4 / 2) = 2
    std::vector<std::string> shown;
    RgbImage v = SampleView(img, f, SubSamplePattern(2), Feedback([&](const std::string& t) { shown.push_back(t); }));
    // Progress is reported once per display column: five columns give 20 % steps, each with a
    // leading blank.
    EXPECT_EQ(shown, (std::vector<std::string>{" 20%", " 40%", " 60%", " 80%", " 100%"}));
    for (int y = 1; y <= 4; ++y)
        for (int x = 1; x <= 5; ++x) {
            EXPECT_EQ(v.at(x, y, 1), x);
            EXPECT_EQ(v.at(x, y, 2), y);
        }
}

TEST(ImageViewSampling, HalfSizeAveragesTheFourNeighboursInsideTheImage) {
    RgbImage img(8, 8);
    for (int y = 1; y <= 8; ++y)
        for (int x = 1; x <= 8; ++x) img.set(x, y, static_cast<std::uint8_t>(10 * x + y), 0, 0);
    // At 50 % each display pixel covers two image pixels, and the 2×2 pattern samples both sides
    // of its base.
    ViewFrame f{0.5, 4, 4, 4, 4};
    RgbImage v = SampleView(img, f, SubSamplePattern(2));
    // Display (2, 2): base 4 - 4 + 4 = 4, sub-samples 3 and 5 in x and y.
    EXPECT_EQ(v.at(2, 2, 1), (33 + 35 + 53 + 55) / 4);
    // Display (1, 1): base 2; samples 1 and 3.
    EXPECT_EQ(v.at(1, 1, 1), (11 + 13 + 31 + 33) / 4);
    // Display (4, 4): base 8; samples 7 and 9, only 7 inside.
    EXPECT_EQ(v.at(4, 4, 1), 77);
}

TEST(ImageViewSampling, MeansRoundHalvesToEvenAndEmptyPixelsAreGrey) {
    RgbImage img(3, 1);
    img.set(1, 1, 1, 2, 3);
    // Both pixel values are visible here: the means are of pixels 1 and 3 only, with half values
    // going to the even integer.
    img.set(3, 1, 2, 5, 6);        // means 1.5, 3.5, 4.5 -> 2, 4, 4
    ViewFrame f{0.5, 1, 1, 1, 1};  // base x = 1 - 1 + 2 = 2: samples 1 and 3; y: 1 - 1 + 2 = 2: 1 (and 3, outside)
    RgbImage v = SampleView(img, f, SubSamplePattern(2));
    EXPECT_EQ(v.at(1, 1, 1), 2);
    EXPECT_EQ(v.at(1, 1, 2), 4);
    EXPECT_EQ(v.at(1, 1, 3), 4);
    ViewFrame away{1, 500, 500, 3, 2};
    RgbImage grey = SampleView(img, away, SubSamplePattern(2));
    // A centre far outside the image gives display pixels with no samples, and these are filled
    // with grey 50 in every channel.
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(grey.at(3, 2, c), 50);
}

TEST(ImageViewSampling, ThreeByThreeTakesTheCentreToo) {
    RgbImage img(9, 9);
    for (int y = 1; y <= 9; ++y)
        for (int x = 1; x <= 9; ++x) img.set(x, y, x == 5 && y == 5 ? 90 : 0, 0, 0);
    ViewFrame f{0.5, 5, 5, 2, 2};  // display (1, 1): base 5 - 2 + 2 = 5
    // The 3×3 pattern includes the base pixel itself, so the bright centre adds 90 / 9 = 10. The
    // 2×2 pattern misses it.
    EXPECT_EQ(SampleView(img, f, SubSamplePattern(3)).at(1, 1, 1), 10);
    EXPECT_EQ(SampleView(img, f, SubSamplePattern(2)).at(1, 1, 1), 0);
}

TEST(ImageViewLimits, ScreenOf1920By1080Pixels) {
    Screen s;
    ViewLimits l = ViewLimitsFor(s);
    // Sizes are in 15 units per screen pixel: 28500 / 15 = 1900 and 15900 / 15 = 1060.
    EXPECT_EQ(l.WindowMaxWidth, 28500);
    EXPECT_EQ(l.WindowMaxHeight, 15900);
    EXPECT_EQ(l.PictureMaxWidth, 1659);
    EXPECT_EQ(l.PictureMaxHeight, 979);
    int w = 0, h = 0;
    ViewWindowSize(l, s, 100, 100, w, h);
    // A 100 by 100 picture gets a window of 730 by 612 pixels, larger than the picture plus the
    // 241 and 106 pixels added for a 1000 by 700 picture.
    EXPECT_EQ(w, 10950);
    EXPECT_EQ(h, 9180);
    ViewWindowSize(l, s, 1000, 700, w, h);
    EXPECT_EQ(w, (1000 + 241) * 15);
    EXPECT_EQ(h, (700 + 106) * 15);
    ViewWindowSize(l, s, 5000, 5000, w, h);
    // A picture bigger than the screen is held at the window maximum.
    EXPECT_EQ(w, 28500);
    EXPECT_EQ(h, 15900);
}

TEST(ImageViewMouse, MappingIsTheInverseOfTheView) {
    ViewFrame f{2, 10, 20, 40, 30};
    double ix = 0, iy = 0;
    MouseToImage(f, 0, 30, ix, iy);
    // Display x 0 lies half the 40-pixel width, at zoom 2, left of centre 10: 10 - 40 / 2 / 2 = 0.
    EXPECT_DOUBLE_EQ(ix, 10 - 10);
    // Display y runs downward and image y upward. The bottom edge, y = 30, maps to 20 - (30 - 15)
    // / 2 = 12.5.
    EXPECT_DOUBLE_EQ(iy, 20 - 7.5);
    MouseToImage(f, 20, 15, ix, iy);
    EXPECT_DOUBLE_EQ(ix, 10);
    EXPECT_DOUBLE_EQ(iy, 20);
}

// A window holding one image view, as the three image windows do.
class ViewForm : public Form {
public:
    explicit ViewForm(const char* name = "ViewForm") : Form(name) {
        // Each control is wired to its view method. A picture click recentres only while
        // ImageMoveMode is 1.
        Command5.Click = [this] { view.ZoomApply(); };
        Command15.Click = [this] { view.ImageMoveToggle(); };
        Text7.KeyDown = [this](int& k, int) { view.EnterApplies(k); };
        Picture1.MouseMove = [this](int, int, double x, double y) { view.MouseMove(x, y); };
        Picture1.Click = [this] {
            if (view.ImageMoveMode == 1) view.PictureRecenter();
        };
    }
    void Form_Load() override {
        view.Reset();
        view.image = Ramp(40, 30);
        view.FirstView();
    }
    TV_CONTROLS(PictureBox, Picture1)
    TV_CONTROLS(TextBox, Text7)
    TV_CONTROLS(CommandButton, Command5, Command15)
    TV_CONTROLS(Label, Label18)
    int redraws = 0;
    // Every redraw the view asks for is counted and then shown, so the tests can count repaints.
    ImageView view{{*this, Picture1, Text7, Command15, Label18}, 2, [this] {
                       ++redraws;
                       view.ShowViewPicture();
                   }};
};

class ImageViewWindow : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        App::instance().registerForm<ViewForm>("ViewForm");
        w = Show<ViewForm>("ViewForm");
    }
    ViewForm* w = nullptr;
};

TEST_F(ImageViewWindow, LoadShowsTheWholeImageAndSizesTheWindow) {
    EXPECT_EQ(w->Text7.text(), " 100");
    EXPECT_EQ(w->Command15.caption(), "画像移動モードへ");
    EXPECT_EQ(w->view.tmppixelx, 40);
    EXPECT_EQ(w->Picture1.surface().width, 40);
    EXPECT_EQ(w->Picture1.surface().height, 30);
    // Top-left display pixel: image column 1, top row 30 (red 1, green 30).
    EXPECT_EQ(w->Picture1.surface().get(0, 0), 0x071E01u);
    // A 40 by 30 picture gets the same window width as the 100 by 100 case of the limits test.
    EXPECT_EQ(w->width(), 10950);
    EXPECT_EQ(w->Label18.caption(), "");
    EXPECT_TRUE(FileExists(kViewPictureFile));
    EXPECT_EQ(w->redraws, 1);
}

TEST_F(ImageViewWindow, ZoomAndRecentre) {
    Act(w, [&] { w->Text7.setText("200"); });
    int enter = 13;
    // Enter, key 13, in the zoom box applies the zoom: 40 image pixels at 200 % give 80 display
    // pixels and one more redraw.
    Act(w, [&] { w->Text7.KeyDown(enter, 0); });
    EXPECT_EQ(w->view.tmppixelx, 80);
    EXPECT_EQ(w->Picture1.width(), 80 * 15);
    EXPECT_EQ(w->redraws, 2);
    Press(w->Command15);
    EXPECT_EQ(w->Command15.caption(), "図形入力モードへ");
    // Display (0, 80) at 200 %: image (20 - 20, 60 - 80 ... ) -> left bottom corner.
    Act(w, [&] { w->Picture1.MouseMove(0, 0, 0, 60); });
    EXPECT_DOUBLE_EQ(w->view.MouseImageX, 0);
    EXPECT_DOUBLE_EQ(w->view.MouseImageY, 0);
    Act(w, [&] { w->Picture1.Click(); });
    EXPECT_EQ(w->view.CenterBmpPixelX, 0);
    // Left of the image is grey now.
    EXPECT_EQ(w->Picture1.surface().get(0, 59), 0x323232u);
}

TEST_F(ImageViewWindow, BadZoomsAreRefusedAndAnEmptyBoxDoesNothing) {
    for (const char* text : {"", "abc", "0", "-50", "1"}) {
        messages.shown.clear();
        Act(w, [&] { w->Text7.setText(text); });
        Press(w->Command5);
        EXPECT_EQ(w->view.prate, 1) << text;
        // Each refused zoom leaves the rate at 1 and shows one message. An empty box shows none.
        EXPECT_EQ(messages.shown.size(), std::string(text).empty() ? 0u : 1u) << text;
    }
}

TEST_F(ImageViewWindow, AMaximisedWindowKeepsItsSize) {
    // Window state 2 is maximised. The zoom still resamples (160 = 40 × 4) but the window width
    // stays.
    Act(w, [&] { w->setWindowState(2); });
    const int before = w->width();
    Act(w, [&] { w->Text7.setText("400"); });
    Press(w->Command5);
    EXPECT_EQ(w->width(), before);
    EXPECT_EQ(w->view.tmppixelx, 160);
}

TEST_F(ImageViewWindow, ARefreshDuringASamplingRunsAfterIt) {
    int yields = 0;
    App::instance().setYieldHook([&] {
        // On the third yield of a running sampling, a second zoom is applied from inside it.
        if (++yields == 3) {
            // A zoom pressed while the picture is being sampled.
            w->Text7.setText("50");
            w->view.ZoomApply();
        }
    });
    Act(w, [&] { w->Text7.setText("100"); });
    Press(w->Command5);
    App::instance().setYieldHook({});
    // The later 50 % zoom wins once the first sampling ends, leaving a 20-pixel-wide view and no
    // sampling in progress.
    EXPECT_EQ(w->view.tmppixelx, 20);
    EXPECT_EQ(w->Picture1.surface().width, 20);
    EXPECT_FALSE(w->view.sampling());
}

TEST_F(ImageViewWindow, TheRedrawShowsItsOwnViewWhateverTmp1Holds) {
    RgbImage other(3, 3);
    // Overwrites the view picture file with a different 3 by 3 image before redrawing.
    ASSERT_EQ(Told(BmpWrite(kViewPictureFile, 3, 3, 1, 1, other)), 0);
    Act(w, [&] { w->view.ShowViewPicture(); });
    // The redraw still shows the view's own 40-pixel picture, not the file's contents.
    EXPECT_EQ(w->Picture1.surface().width, 40);
}

TEST_F(ImageViewWindow, ViewerSideEndClosesBothAndDeletesTheViewPicture) {
    App::instance().registerForm("OtherForm", [] { return std::make_unique<ViewForm>("OtherForm"); });
    Show("OtherForm");
    // Closing from the viewer side must remove both windows and the shared view picture file.
    Act(w, [&] { ClosePairViewer(*w, "OtherForm"); });
    EXPECT_EQ(App::instance().find("ViewForm"), nullptr);
    EXPECT_EQ(App::instance().find("OtherForm"), nullptr);
    EXPECT_FALSE(FileExists(kViewPictureFile));
}

}  // namespace
}  // namespace tv
