// The display window in the desktop program: opened from the main window's
// button, a vector layer read and painted over a background raster, and the
// picture shown in the picture window. Screenshots of both windows are saved
// as screenshots/VectorOut.png and screenshots/BMP.png.
#include <gtest/gtest.h>

#include "gui/tests/desktop_fixture.h"

namespace tv {
namespace {

class DisplayWindowTest : public testing::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        WriteSjis("表示.csv",
                  "vector\r\n図形\r\nred,green,blue,type$,name$,NodeNum,x1,y1,x2,y2,x3,y3\r\n"
                  "200,100,50,polygon,三角, 3 , 50 , 50 , 350 , 50 , 50 , 250\r\n"
                  "0,255,255,point,点, 1 , 350 , 250\r\n");
        std::string bg = "raster\r\n背景\r\nvariables, 1\r\nx, 4 , 0 , 400\r\ny, 3 , 0 , 300\r\ngray\r\n";
        bg += "100,200,null,50\r\n0,30,60,90\r\n255,128,64,32\r\n";
        WriteSjis("背景.csv", bg);
    }
    // Sets a text box of the display window as typed.
    void type(const std::string& name, const std::string& text) { Type("VectorOut", name, text); }
    // Checks the shown window and saves its screenshot as <cls>.png.
    void shoot(const std::string& cls) {
        QWidget* w = ShownWindow(cls);
        ASSERT_NE(w, nullptr);
        ExpectControlsInside(*App::instance().find(cls));
        SaveShot(w, cls);
    }
};

TEST_F(DisplayWindowTest, ReadsPaintsAndShowsThePicture) {
    App& app = App::instance();
    Open("Form1");
    Click("Form1", "Command7");
    ASSERT_NE(app.find("VectorOut"), nullptr);

    type("Text11", "背景.csv");
    Click("VectorOut", "Command1");
    ASSERT_TRUE(messages.shown.empty()) << messages.shown[0];
    Form* vo = app.find("VectorOut");
    EXPECT_EQ(static_cast<Label*>(vo->control("Label18"))->caption(), "100%　完了");
    EXPECT_EQ(static_cast<ListBox*>(vo->control("List1"))->listCount(), 3);

    // The background's grid at 2 m: 200 x 150 pixels.
    type("Text2", "0");
    type("Text3", "400");
    type("Text4", "0");
    type("Text5", "300");
    type("Text6", "2");
    type("Text16", "gray");
    type("Text17", "gray");
    type("Text18", "gray");
    Act(vo, [&] { static_cast<CheckBox*>(vo->control("Check5"))->setValue(1); });
    Click("VectorOut", "Command4");
    ASSERT_TRUE(messages.shown.empty()) << messages.shown[0];
    EXPECT_EQ(static_cast<Label*>(vo->control("Label11"))->caption(), "終了");
    EXPECT_TRUE(Widget("VectorOut", "Command4")->isEnabled());
    shoot("VectorOut");

    Form* bmp = app.find("BMP");
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->caption(), (dir_ / "画像１.bmp").string());
    EXPECT_EQ(bmp->pictureWidth(), 200);
    EXPECT_EQ(bmp->pictureHeight(), 150);
    QWidget* w = mirror->window(*bmp);
    ASSERT_NE(w, nullptr);
    // The window's client area is the picture, one screen pixel per image pixel.
    EXPECT_EQ(w->width(), 200);
    EXPECT_EQ(w->height(), 150);
    QImage shot = w->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // Top-left pixel: the background's 100 with nothing over it; at (80, 60)
    // m the triangle (200, 100, 50) filters the background's 255.
    const qreal dpr = shot.devicePixelRatio();
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(100, 100, 100));
    EXPECT_EQ(shot.pixelColor(static_cast<int>(40 * dpr), static_cast<int>(120 * dpr)), QColor(200, 100, 50));
    shoot("BMP");

    // The display window's end button leaves the picture window open.
    Click("VectorOut", "Command5");
    EXPECT_EQ(app.find("VectorOut"), nullptr);
    EXPECT_NE(app.find("BMP"), nullptr);
}

}  // namespace
}  // namespace tv
