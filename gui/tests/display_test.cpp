// The display window in the desktop program: opened from the main window's
// button, a vector layer read and painted over a background raster, and the
// picture shown in the picture window. Screenshots of both windows are saved
// as screenshots/VectorOut.png and screenshots/BMP.png.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "app/registry.h"
#include "gui/qt_mirror.h"
#include "platform/app.h"
#include "platform/textfile.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

void settleEvents() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void WriteSjis(const std::string& name, const std::string& utf8) {
    std::ofstream f(name, std::ios::binary);
    f << Utf8ToSjis(utf8);
}

class DisplayWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("tovelari_gui_display_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
        WriteSjis("表示.csv",
                  "vector\r\n図形\r\nred,green,blue,type$,name$,NodeNum,x1,y1,x2,y2,x3,y3\r\n"
                  "200,100,50,polygon,三角, 3 , 50 , 50 , 350 , 50 , 50 , 250\r\n"
                  "0,255,255,point,点, 1 , 350 , 250\r\n");
        std::string bg = "raster\r\n背景\r\nvariables, 1\r\nx, 4 , 0 , 400\r\ny, 3 , 0 , 300\r\ngray\r\n";
        bg += "100,200,null,50\r\n0,30,60,90\r\n255,128,64,32\r\n";
        WriteSjis("背景.csv", bg);

        App& app = App::instance();
        app.reset();
        mirror = std::make_unique<QtMirror>();
        mirror->install(app);
        app.setMessageService(&messages);
        RegisterAllForms(app);
        fs::create_directories(TOVELARI_SCREENSHOT_DIR);
    }
    void TearDown() override {
        App::instance().end();
        settleEvents();
        mirror.reset();
        App::instance().reset();
        fs::current_path(old_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    QPushButton* button(const std::string& cls, const std::string& name) {
        Form* f = App::instance().find(cls);
        if (!f) return nullptr;
        Control* c = f->control(name);
        return c ? qobject_cast<QPushButton*>(mirror->widget(*c)) : nullptr;
    }
    void press(const std::string& cls, const std::string& name) {
        QPushButton* b = button(cls, name);
        ASSERT_NE(b, nullptr) << cls << "." << name;
        ASSERT_TRUE(b->isEnabled()) << cls << "." << name;
        QTest::mouseClick(b, Qt::LeftButton);
        settleEvents();
    }
    // Sets a text box of the display window as typed.
    void type(const std::string& name, const std::string& text) {
        Form* f = App::instance().find("VectorOut");
        auto* t = dynamic_cast<TextBox*>(f->control(name));
        ASSERT_NE(t, nullptr) << name;
        App::instance().dispatch(f, [&] { t->setText(text); });
        settleEvents();
    }
    void shoot(const std::string& cls) {
        Form* f = App::instance().find(cls);
        ASSERT_NE(f, nullptr) << cls;
        QWidget* w = mirror->window(*f);
        ASSERT_NE(w, nullptr) << cls;
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->windowTitle(), QString::fromStdString(f->caption()));
        // Every control of the window lies inside it.
        for (Control* c : f->controls()) {
            QWidget* cw = mirror->widget(*c);
            ASSERT_NE(cw, nullptr) << c->name();
            QRect g(cw->mapTo(w, QPoint(0, 0)), cw->size());
            EXPECT_TRUE(w->rect().contains(g)) << cls << "." << c->name();
        }
        const std::string file = std::string(TOVELARI_SCREENSHOT_DIR) + "/" + cls + ".png";
        EXPECT_TRUE(w->grab().save(QString::fromStdString(file)));
    }

    std::unique_ptr<QtMirror> mirror;
    RecordingMessages messages;
    fs::path old_, dir_;
};

TEST_F(DisplayWindowTest, ReadsPaintsAndShowsThePicture) {
    App& app = App::instance();
    app.dispatch(nullptr, [&app] { app.show("Form1"); });
    settleEvents();
    press("Form1", "Command7");
    ASSERT_NE(app.find("VectorOut"), nullptr);

    type("Text11", "背景.csv");
    press("VectorOut", "Command1");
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
    App::instance().dispatch(vo, [&] { static_cast<CheckBox*>(vo->control("Check5"))->setValue(1); });
    press("VectorOut", "Command4");
    ASSERT_TRUE(messages.shown.empty()) << messages.shown[0];
    EXPECT_EQ(static_cast<Label*>(vo->control("Label11"))->caption(), "終了");
    EXPECT_TRUE(button("VectorOut", "Command4")->isEnabled());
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
    press("VectorOut", "Command5");
    EXPECT_EQ(app.find("VectorOut"), nullptr);
    EXPECT_NE(app.find("BMP"), nullptr);
}

}  // namespace
}  // namespace tv
