// The desktop program's start: the main window, then every menu opened
// through its button as a user would, each checked against its model and
// saved as a screenshot in the build folder (screenshots/<Form>.png).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <iostream>

#include "app/registry.h"
#include "gui/qt_mirror.h"
#include "platform/app.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QString shownText(QWidget* w) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
    return {};
}

// Text that does not fit its widget (cut off at the bottom), for the report.
bool textCutOff(QWidget* w) {
    QString text = shownText(w);
    if (text.isEmpty()) return false;
    if (auto* l = qobject_cast<QLabel*>(w)) return l->heightForWidth(l->width()) > l->height();
    if (qobject_cast<QPushButton*>(w)) {
        QRect r = w->rect().adjusted(4, 2, -4, -2);
        QRect need = w->fontMetrics().boundingRect(r, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, text);
        return need.height() > r.height() || need.width() > r.width();
    }
    return false;
}

class MenusTest : public ::testing::Test {
protected:
    void SetUp() override {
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
        settle();
        mirror.reset();
        App::instance().reset();
    }

    // Checks the window of a shown form against the model and saves its screenshot.
    void checkAndShoot(const std::string& cls) {
        SCOPED_TRACE(cls);
        Form* f = App::instance().find(cls);
        ASSERT_NE(f, nullptr);
        QWidget* w = mirror->window(*f);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->windowTitle(), QString::fromStdString(f->caption()));
        QRect client = w->rect();
        int captions = 0;
        for (Control* c : f->controls()) {
            if (c->kind() == ControlKind::Timer || c->kind() == ControlKind::SerialPort) continue;
            SCOPED_TRACE(c->name());
            QWidget* cw = mirror->widget(*c);
            ASSERT_NE(cw, nullptr);
            EXPECT_EQ(cw->isVisibleTo(w), c->visible());
            if (!c->caption().empty()) {
                EXPECT_EQ(shownText(cw), QString::fromStdString(c->caption()));
                ++captions;
            }
            EXPECT_EQ(qobject_cast<QPushButton*>(cw) != nullptr, c->kind() == ControlKind::CommandButton);
            if (c->kind() == ControlKind::CommandButton) {
                EXPECT_EQ(cw->isEnabled(), c->enabled());
            }
            // Every control lies inside the window.
            QRect g(cw->mapTo(w, QPoint(0, 0)), cw->size());
            EXPECT_TRUE(client.contains(g)) << "at " << g.x() << "," << g.y() << " " << g.width() << "x" << g.height()
                                            << " in " << client.width() << "x" << client.height();
            if (textCutOff(cw))
                std::cout << "[layout] " << cls << "." << c->name() << ": text does not fit its "
                          << cw->width() << "x" << cw->height() << " px: " << c->caption() << "\n";
        }
        EXPECT_GT(captions, 0);
        std::string file = std::string(TOVELARI_SCREENSHOT_DIR) + "/" + cls + ".png";
        EXPECT_TRUE(w->grab().save(QString::fromStdString(file)));
    }

    // Clicks the button of an open window as the user does.
    void press(const std::string& cls, const std::string& button) {
        Form* f = App::instance().find(cls);
        ASSERT_NE(f, nullptr) << cls;
        Control* c = f->control(button);
        ASSERT_NE(c, nullptr) << cls << "." << button;
        auto* b = qobject_cast<QPushButton*>(mirror->widget(*c));
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isEnabled()) << cls << "." << button;
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }

    std::unique_ptr<QtMirror> mirror;
    RecordingMessages messages;
};

TEST_F(MenusTest, MainWindowOpensEveryMenuThroughItsButtons) {
    App& app = App::instance();
    app.dispatch(nullptr, [&app] { app.show("Form1"); });
    settle();
    checkAndShoot("Form1");

    struct Step {
        const char* from;
        const char* button;
        const char* opens;
    };
    const Step steps[] = {
        {"Form1", "Command2", "Form2"}, {"Form1", "Command4", "Form4"}, {"Form1", "Command6", "Form5"},
        {"Form1", "Command5", "Form3"}, {"Form3", "Command19", "Form9"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.opens);
        press(s.from, s.button);
        checkAndShoot(s.opens);
    }
    std::vector<std::string> open;
    for (Form* f : app.openForms()) open.push_back(f->className());
    EXPECT_EQ(open, (std::vector<std::string>{"Form1", "Form2", "Form4", "Form5", "Form3", "Form9"}));

    // A second press brings the open menu forward: still one window.
    QWidget* form2 = mirror->window(*app.find("Form2"));
    press("Form1", "Command2");
    EXPECT_EQ(mirror->window(*app.find("Form2")), form2);
    EXPECT_EQ(app.openForms().size(), 6u);

    // A menu's "終了" closes that menu alone; Form9 stays after Form3 goes.
    QPointer<QWidget> form3 = mirror->window(*app.find("Form3"));
    Form* f3 = app.find("Form3");
    Control* end3 = nullptr;
    for (Control* c : f3->controls())
        if (c->kind() == ControlKind::CommandButton && c->caption() == "終了") end3 = c;
    ASSERT_NE(end3, nullptr);
    press("Form3", end3->name());
    EXPECT_EQ(app.find("Form3"), nullptr);
    EXPECT_TRUE(form3.isNull());
    EXPECT_NE(app.find("Form9"), nullptr);
    EXPECT_FALSE(app.ended());

    // The main window's "終了" ends the program.
    press("Form1", "Command1");
    EXPECT_TRUE(app.ended());
    EXPECT_TRUE(mirror->ended());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MenusTest, ShapeMenuOpensTheSurfaceWindows) {
    App& app = App::instance();
    app.dispatch(nullptr, [&app] { app.show("Form1"); });
    settle();
    press("Form1", "Command6");
    const std::pair<const char*, const char*> windows[] = {
        {"Command8", "PointToRaster"}, {"Command15", "Contour"}, {"Command10", "MediumDistance"}};
    for (const auto& [button, cls] : windows) {
        SCOPED_TRACE(cls);
        press("Form5", button);
        checkAndShoot(cls);
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MenusTest, DataInputMenuOpensTheLandUseWindows) {
    App& app = App::instance();
    app.dispatch(nullptr, [&app] { app.show("Form1"); });
    settle();
    press("Form1", "Command2");
    press("Form2", "Command15");
    checkAndShoot("LandUse2");
    press("Form2", "Command1");
    checkAndShoot("LandUse");
    press("Form2", "Command16");
    checkAndShoot("Kiban2500");
    press("Form2", "Command21");
    checkAndShoot("XMLgrid");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MenusTest, MainWindowOpensTheCalculator) {
    App& app = App::instance();
    app.dispatch(nullptr, [&app] { app.show("Form1"); });
    settle();
    press("Form1", "Command3");
    checkAndShoot("dentaku");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MenusTest, DataInputMenuOpensTheMeshStatisticsWindows) {
    App& app = App::instance();
    app.dispatch(nullptr, [&app] { app.show("Form1"); });
    settle();
    press("Form1", "Command2");
    press("Form2", "Command7");
    checkAndShoot("Climate");
    press("Form2", "Command17");
    checkAndShoot("Vegetation");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MenusTest, DataInputMenuOpensTheElevationWindows) {
    App& app = App::instance();
    app.dispatch(nullptr, [&app] { app.show("Form1"); });
    settle();
    press("Form1", "Command2");
    const std::pair<const char*, const char*> windows[] = {
        {"Command12", "BinRasterRead"}, {"Command2", "DEM50m"}, {"Command3", "Gismap10m"}};
    for (const auto& [button, cls] : windows) {
        SCOPED_TRACE(cls);
        press("Form2", button);
        checkAndShoot(cls);
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MenusTest, ApplicationsMenuOpensTheTerrainWindows) {
    App& app = App::instance();
    app.dispatch(nullptr, [&app] { app.show("Form1"); });
    settle();
    press("Form1", "Command5");
    const std::pair<const char*, const char*> windows[] = {{"Command4", "Topog"}, {"Command5", "TopoLight"}};
    for (const auto& [button, cls] : windows) {
        SCOPED_TRACE(cls);
        press("Form3", button);
        checkAndShoot(cls);
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MenusTest, ApplicationMenuOpensTheStatisticsWindows) {
    App& app = App::instance();
    app.dispatch(nullptr, [&app] { app.show("Form1"); });
    settle();
    press("Form1", "Command5");
    const std::pair<const char*, const char*> windows[] = {
        {"Command1", "ra"}, {"Command2", "ChiSquare"}, {"Command9", "resample"}, {"Command7", "MaxReg"}};
    for (const auto& [button, cls] : windows) {
        SCOPED_TRACE(cls);
        press("Form3", button);
        checkAndShoot(cls);
    }
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace tv
