// The marks of the map windows: where a cross of an image position lands on
// the view, its arms, the redraw over the view picture and the mouse readout.
#include <gtest/gtest.h>

#include "mapimages/map_marks.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

TEST(MapMarks, ScreenPositionRoundsHalvesToEven) {
    struct Case {
        ViewFrame frame;
        double x, y;
        int sx, sy;
    } cases[] = {
        // 100 %, 40 × 30 view centred at (20, 15): the view starts at image 0.
        {{1, 20, 15, 40, 30}, 10, 20, 10, 10},
        {{1, 20, 15, 40, 30}, 10.5, 20.5, 10, 10},  // 10.5 -> 10, 20.5 -> 20
        {{1, 20, 15, 40, 30}, 11.5, 21.5, 12, 8},   // 11.5 -> 12, 21.5 -> 22
        // 200 %: the view starts at image 10 in x, 7.5 in y.
        {{2, 20, 15, 40, 30}, 12.25, 8.25, 4, 28},  // 4.5 -> 4, 1.5 -> 2
        // A point left of and below the view lands off the picture.
        {{1, 100, 100, 40, 30}, 0, 0, -80, 115},
    };
    for (const Case& c : cases) {
        int sx = 0, sy = 0;
        ImageToScreen(c.frame, c.x, c.y, sx, sy);
        EXPECT_EQ(sx, c.sx) << c.x;
        EXPECT_EQ(sy, c.sy) << c.y;
    }
}

TEST(MapMarks, TheReadoutOfAPixelMapsBackToIt) {
    const ViewFrame f{0.5, 300, 200, 180, 120};
    for (int x : {0, 17, 90, 179})
        for (int y : {0, 33, 119}) {
            double ix = 0, iy = 0;
            MouseToImage(f, x, y, ix, iy);
            int sx = 0, sy = 0;
            ImageToScreen(f, ix, iy, sx, sy);
            EXPECT_EQ(sx, x);
            EXPECT_EQ(sy, y);
        }
}

class MarkForm : public Form {
public:
    MarkForm() : Form("MarkForm") {}
    void Form_Load() override {
        view.Reset();
        view.image = RgbImage(w, h);  // black
        view.FirstView();
    }
    TV_CONTROLS(PictureBox, Picture1)
    TV_CONTROLS(TextBox, Text7)
    TV_CONTROLS(CommandButton, Command15)
    TV_CONTROLS(Label, Label18, Label23, Label24)
    int w = 180, h = 40;
    std::vector<ImagePosition> points;
    ImageView view{{*this, Picture1, Text7, Command15, Label18}, 3, [this] { PictureRedraw(view, Picture1, points); }};
};

class MapMarksWindow : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        App::instance().registerForm<MarkForm>("MarkForm");
        f = Show<MarkForm>("MarkForm");
    }
    std::uint32_t at(int x, int y) const { return f->Picture1.surface().get(x, y); }
    MarkForm* f = nullptr;
};

TEST_F(MapMarksWindow, RedrawPutsMagentaCrossesOfWidthOver90OnTheView) {
    ASSERT_EQ(PictureWidthPixels(f->Picture1), 180);  // arms of 2 pixels
    f->points = {{50, 20}, {-500, 20}, {179.4, 0.4}};
    Act(f, [&] { PictureRedraw(f->view, f->Picture1, f->points); });
    // (50, 20): screen (50, 20).
    for (int d = -2; d <= 2; ++d) {
        EXPECT_EQ(at(50 + d, 20), kMarkMagenta) << d;
        EXPECT_EQ(at(50, 20 + d), kMarkMagenta) << d;
    }
    EXPECT_EQ(at(47, 20), 0u);
    EXPECT_EQ(at(53, 20), 0u);
    EXPECT_EQ(at(51, 21), 0u);
    // (179.4, 0.4): screen (179, 40), below the last row: only the upper arm
    // shows, clipped by the picture.
    EXPECT_EQ(at(179, 38), kMarkMagenta);
    EXPECT_EQ(at(179, 39), kMarkMagenta);
    EXPECT_EQ(at(179, 37), 0u);
    EXPECT_EQ(at(178, 39), 0u);
    // A redraw starts from the view picture: an emptied list leaves no mark.
    f->points.clear();
    Act(f, [&] { PictureRedraw(f->view, f->Picture1, f->points); });
    EXPECT_EQ(at(50, 20), 0u);
}

TEST_F(MapMarksWindow, PendingCrossSharesTheGeometryAndFollowsTheZoom) {
    Act(f, [&] {
        f->view.prate = 2;
        f->view.PictureResample();
        DrawMark(f->Picture1, f->view.frame(), {50, 30}, kMarkCyan);
    });
    // 200 % of 180 × 40 is 360 × 80 showing the whole image: arms of 4
    // pixels; image (50, 30) is screen (2 × 50, 80 - 2 × 30) = (100, 20).
    ASSERT_EQ(f->view.tmppixelx, 360);
    EXPECT_EQ(at(96, 20), kMarkCyan);
    EXPECT_EQ(at(104, 20), kMarkCyan);
    EXPECT_EQ(at(105, 20), 0u);
    EXPECT_EQ(at(100, 16), kMarkCyan);
    EXPECT_EQ(at(100, 24), kMarkCyan);
    EXPECT_EQ(at(100, 25), 0u);
}

TEST_F(MapMarksWindow, ReadoutShowsTheWholePartsInTheStrForm) {
    struct Case {
        double x, y;
        const char* l23;
        const char* l24;
    } cases[] = {
        {10, 30, " 10", " 10"},
        {10.7, 29.6, " 10", " 10"},  // 10.7, 10.4
        {0, 40, " 0", " 0"},
    };
    for (const Case& c : cases) {
        Act(f, [&] { MouseCoordReadout(f->view, c.x, c.y, f->Label23, f->Label24); });
        EXPECT_EQ(f->Label23.caption(), c.l23);
        EXPECT_EQ(f->Label24.caption(), c.l24);
    }
    // Left of and below the image the readout goes negative: floor, not cut.
    Act(f, [&] {
        f->view.CenterBmpPixelX = 0;
        f->view.CenterBmpPixelY = 0;
        MouseCoordReadout(f->view, 89.5, 20.5, f->Label23, f->Label24);
    });
    EXPECT_DOUBLE_EQ(f->view.MouseImageX, -0.5);
    EXPECT_DOUBLE_EQ(f->view.MouseImageY, -0.5);
    EXPECT_EQ(f->Label23.caption(), "-1");
    EXPECT_EQ(f->Label24.caption(), "-1");
}

}  // namespace
}  // namespace tv
