// The control-point window's handlers beyond what the driver scripts show:
// the position a registration takes without a click, a point list that is
// refused, the range options before a fit, and the pair closing together.
#include <gtest/gtest.h>

#include "core/bmp_write.h"
#include "mapimages/bmp_read.h"
#include "mapimages/bmp_read1.h"
#include "mapimages/point_list.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

class BmpReadWindow : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        App& app = App::instance();
        app.registerForm<BmpRead1>("BmpRead1");
        app.registerForm<BmpRead>("BmpRead");
        int erf = 0;
        RgbImage img(20, 10);
        erf = Told(BmpWrite("map.bmp", 20, 10, 2835, 2835, img));
        ASSERT_EQ(erf, 0);
        s = Show<BmpRead1>("BmpRead1");
        Act(s, [&] {
            s->Dir1.setPath(".");
            s->Text7.setText("map.bmp");
        });
        Press(s->Command1);
        w = app.find<BmpRead>("BmpRead");
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->ready);
    }
    // A click at display (x, y), then the real coordinates registered.
    void Enter(double x, double y, const std::string& rx, const std::string& ry) {
        Act(w, [&] { w->PictureClickAt(x, y); });
        Register(rx, ry);
    }
    void Register(const std::string& rx, const std::string& ry) {
        Act(w, [&] {
            w->Text8.setText(rx);
            w->Text9.setText(ry);
        });
        Press(w->Command1);
    }
    BmpRead1* s = nullptr;
    BmpRead* w = nullptr;
};

TEST_F(BmpReadWindow, ARegistrationWithoutAClickTakesTheRowAsItStands) {
    Enter(2, 3, "1", "2");   // image (2, 7)
    Enter(5, 8, "3", "4");   // image (5, 2)
    Enter(11, 1, "5", "6");  // image (11, 9)
    ASSERT_EQ(w->PointNo, 4);
    // Deleting the last entry only lowers PointNo; registering again without
    // a click takes the former last point's position.
    Act(w, [&] { w->List1.setListIndex(2); });
    Press(w->Command4);
    EXPECT_EQ(w->PointNo, 3);
    EXPECT_EQ(w->List1.listCount(), 2);
    Register("7", "8");
    EXPECT_EQ(w->PointNo, 4);
    EXPECT_DOUBLE_EQ(w->Point[2].pixelX, 11);
    EXPECT_DOUBLE_EQ(w->Point[2].pixelY, 9);
    EXPECT_DOUBLE_EQ(w->Point[2].realX, 7);
    // Deleting the first moves the later rows up and renumbers the entries.
    Act(w, [&] { w->List1.setListIndex(0); });
    Press(w->Command4);
    EXPECT_DOUBLE_EQ(w->Point[0].pixelX, 5);
    EXPECT_DOUBLE_EQ(w->Point[1].pixelX, 11);
    EXPECT_EQ(w->List1.list(0), "Point 1:  3, 4");
    EXPECT_EQ(w->List1.list(1), "Point 2:  7, 8");
    EXPECT_FALSE(w->Command7.enabled());
    // Deleting without a selection does nothing.
    Act(w, [&] { w->List1.setListIndex(-1); });
    Press(w->Command4);
    EXPECT_EQ(w->PointNo, 3);
}

TEST_F(BmpReadWindow, ARefusedPointListLeavesTheWindowAsItWas) {
    Enter(2, 3, "1", "2");
    const std::string bad[] = {
        "2\r\n2\r\n1,1,1,1\r\n",  // first line neither 0 nor 1
        "0\r\n4\r\n1,1,1,1\r\n",  // fewer records than announced
        "0\r\n2\r\n1,x,1,1\r\n",  // a field that is not a number
        "0\r\n102\r\n",           // more than 100 points
    };
    for (const std::string& text : bad) {
        WriteRaw(kPointListFile, text);
        messages.shown.clear();
        Press(w->Command8);
        EXPECT_EQ(Shown().size(), 1u) << text;
        EXPECT_EQ(w->PointNo, 2) << text;
        EXPECT_EQ(w->List1.listCount(), 1) << text;
        EXPECT_EQ(w->List1.list(0), "Point 1: 1, 2");
    }
    // No list at all: the same.
    std::remove(kPointListFile);
    messages.shown.clear();
    Press(w->Command8);
    EXPECT_EQ(Shown().size(), 1u);
    EXPECT_EQ(w->PointNo, 2);
}

TEST_F(BmpReadWindow, RangeOptionsBeforeAFitLeaveTheBoxes) {
    Act(w, [&] { w->Option8.setFocus(); });
    Act(w, [&] { w->Option9.setFocus(); });
    EXPECT_EQ(w->Text2.text(), "0");
    EXPECT_EQ(w->Text3.text(), "1000");
    // Boxes that give no grid leave the grid text as it was.
    Act(w, [&] {
        w->Text6.setFocus();
        w->Text6.setText("-");
        w->Text2.setFocus();
    });
    EXPECT_EQ(w->Label29.caption(), "");
    // The run before any fit cannot start: its button is disabled.
    EXPECT_FALSE(w->Command6.enabled());
}

TEST_F(BmpReadWindow, ClosingEitherWindowClosesBothAndDeletesTheViewPicture) {
    ASSERT_TRUE(Exists("tmp1.bmp"));
    Act(nullptr, [&] { App::instance().unload(*s); });
    EXPECT_EQ(App::instance().find("BmpRead"), nullptr);
    EXPECT_EQ(App::instance().find("BmpRead1"), nullptr);
    EXPECT_FALSE(Exists("tmp1.bmp"));
}

}  // namespace
}  // namespace tv
