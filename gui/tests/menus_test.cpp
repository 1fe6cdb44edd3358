// The desktop program's start: the main window, then every menu opened
// through its button as a user would, each checked against its model and
// saved as a screenshot in the build folder (screenshots/<Form>.png).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <iostream>
#include <utility>
#include <vector>

#include "gui/tests/desktop_fixture.h"

namespace tv {
namespace {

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

class MenusTest : public testing::DesktopTest {
protected:
    // Checks the window of a shown form against the model and saves its screenshot.
    void checkAndShoot(const std::string& cls) {
        SCOPED_TRACE(cls);
        QWidget* w = ShownWindow(cls);
        ASSERT_NE(w, nullptr);
        Form* f = App::instance().find(cls);
        ExpectControlsInside(*f);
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
            if (textCutOff(cw))
                std::cout << "[layout] " << cls << "." << c->name() << ": text does not fit its " << cw->width() << "x"
                          << cw->height() << " px: " << c->caption() << "\n";
        }
        EXPECT_GT(captions, 0);
        SaveShot(w, cls);
    }

    // From the main window, opens the menu through its button, then each
    // window through the menu's button, checking each; no message on the way.
    void expectMenuOpens(const char* menuButton, const char* menu,
                         const std::vector<std::pair<const char*, const char*>>& windows) {
        Open("Form1");
        Click("Form1", menuButton);
        for (const auto& [button, cls] : windows) {
            SCOPED_TRACE(cls);
            Click(menu, button);
            checkAndShoot(cls);
        }
        EXPECT_TRUE(messages.shown.empty());
    }
};

TEST_F(MenusTest, MainWindowOpensEveryMenuThroughItsButtons) {
    App& app = App::instance();
    Open("Form1");
    checkAndShoot("Form1");

    struct Step {
        const char* from;
        const char* button;
        const char* opens;
    };
    const Step steps[] = {
        {"Form1", "Command2", "Form2"}, {"Form1", "Command4", "Form4"},  {"Form1", "Command6", "Form5"},
        {"Form1", "Command5", "Form3"}, {"Form3", "Command19", "Form9"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.opens);
        Click(s.from, s.button);
        checkAndShoot(s.opens);
    }
    std::vector<std::string> open;
    for (Form* f : app.openForms()) open.push_back(f->className());
    EXPECT_EQ(open, (std::vector<std::string>{"Form1", "Form2", "Form4", "Form5", "Form3", "Form9"}));

    // A second press brings the open menu forward: still one window.
    QWidget* form2 = mirror->window(*app.find("Form2"));
    Click("Form1", "Command2");
    EXPECT_EQ(mirror->window(*app.find("Form2")), form2);
    EXPECT_EQ(app.openForms().size(), 6u);

    // A menu's "終了" closes that menu alone; Form9 stays after Form3 goes.
    QPointer<QWidget> form3 = mirror->window(*app.find("Form3"));
    Form* f3 = app.find("Form3");
    Control* end3 = nullptr;
    for (Control* c : f3->controls())
        if (c->kind() == ControlKind::CommandButton && c->caption() == "終了") end3 = c;
    ASSERT_NE(end3, nullptr);
    Click("Form3", end3->name());
    EXPECT_EQ(app.find("Form3"), nullptr);
    EXPECT_TRUE(form3.isNull());
    EXPECT_NE(app.find("Form9"), nullptr);
    EXPECT_FALSE(app.ended());

    // The main window's "終了" ends the program.
    Click("Form1", "Command1");
    EXPECT_TRUE(app.ended());
    EXPECT_TRUE(mirror->ended());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MenusTest, ShapeMenuOpensTheSurfaceWindows) {
    expectMenuOpens("Command6", "Form5",
                    {{"Command8", "PointToRaster"}, {"Command15", "Contour"}, {"Command10", "MediumDistance"}});
}

TEST_F(MenusTest, DataInputMenuOpensTheLandUseWindows) {
    expectMenuOpens(
        "Command2", "Form2",
        {{"Command15", "LandUse2"}, {"Command1", "LandUse"}, {"Command16", "Kiban2500"}, {"Command21", "XMLgrid"}});
}

TEST_F(MenusTest, MainWindowOpensTheCalculator) {
    Open("Form1");
    Click("Form1", "Command3");
    checkAndShoot("dentaku");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MenusTest, DataInputMenuOpensTheMeshStatisticsWindows) {
    expectMenuOpens("Command2", "Form2", {{"Command7", "Climate"}, {"Command17", "Vegetation"}});
}

TEST_F(MenusTest, DataInputMenuOpensTheElevationWindows) {
    expectMenuOpens("Command2", "Form2",
                    {{"Command12", "BinRasterRead"}, {"Command2", "DEM50m"}, {"Command3", "Gismap10m"}});
}

TEST_F(MenusTest, ApplicationsMenuOpensTheTerrainWindows) {
    expectMenuOpens("Command5", "Form3", {{"Command4", "Topog"}, {"Command5", "TopoLight"}});
}

TEST_F(MenusTest, ApplicationMenuOpensTheStatisticsWindows) {
    expectMenuOpens("Command5", "Form3",
                    {{"Command1", "ra"}, {"Command2", "ChiSquare"}, {"Command9", "resample"}, {"Command7", "MaxReg"}});
}

}  // namespace
}  // namespace tv
