// The fixture of every test of the desktop program: a window test (its own
// empty folder, a reset application, recorded message boxes) whose windows
// the Qt mirror shows, on Qt's offscreen platform, with every registered
// window class (or the test's own, see RegisterForms). At the end the program
// ends, its windows close and the application is reset again.
//
//   class MyDesktopTest : public testing::DesktopTest {};
//   TEST_F(MyDesktopTest, ...) {
//       Open("Form1");
//       Click("Form1", "Command7");
//       Type("VectorOut", "Text11", "a.csv");
//       SaveShot(ShownWindow("VectorOut"), "VectorOut");
//   }
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QRect>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>

#include "app/registry.h"
#include "gui/qt_mirror.h"
#include "platform/app.h"
#include "tests/support/window_test.h"

namespace tv::testing {

class DesktopTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        App& app = App::instance();
        mirror = std::make_unique<QtMirror>();
        mirror->install(app);
        app.setMessageService(&messages);
        RegisterForms(app);
        std::filesystem::create_directories(ScreenshotDir());
    }
    void TearDown() override {
        App::instance().end();
        Settle();
        mirror.reset();
        WindowTest::TearDown();
    }
    // The window classes the test can show: every one of the program.
    virtual void RegisterForms(App& app) { RegisterAllForms(app); }

    // Lets Qt handle what is pending, windows closed meanwhile included.
    static void Settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Where screenshots go (<build>/screenshots).
    static std::string ScreenshotDir() { return TOVELARI_SCREENSHOT_DIR; }

    // Shows the window class and gives the window, once Qt has shown it.
    template <typename W = Form>
    W* Open(const std::string& cls) {
        W* f = Show<W>(cls);
        Settle();
        return f;
    }
    // Runs fn as an outside event of window f, then lets Qt catch up.
    void ActAndSettle(Form* f, const std::function<void()>& fn) {
        Act(f, fn);
        Settle();
    }

    // The widget of a control, or of control `name` of the open window `cls`
    // (null when there is none or it is of another type).
    template <typename W = QWidget>
    W* Widget(const Control& c) const {
        return qobject_cast<W*>(mirror->widget(c));
    }
    template <typename W = QWidget>
    W* Widget(const std::string& cls, const std::string& name) const {
        Form* f = App::instance().find(cls);
        Control* c = f ? f->control(name) : nullptr;
        return c ? Widget<W>(*c) : nullptr;
    }

    // A mouse click on an enabled button, as the user gives it.
    void Click(CommandButton& b) {
        auto* w = Widget<QPushButton>(b);
        ASSERT_NE(w, nullptr) << b.name();
        ASSERT_TRUE(w->isEnabled()) << b.name();
        QTest::mouseClick(w, Qt::LeftButton);
        Settle();
    }
    void Click(const std::string& cls, const std::string& button) {
        Form* f = App::instance().find(cls);
        ASSERT_NE(f, nullptr) << cls;
        auto* b = dynamic_cast<CommandButton*>(f->control(button));
        ASSERT_NE(b, nullptr) << cls << "." << button;
        Click(*b);
    }
    // Sets the text of text box `name` of the open window `cls` as typed.
    void Type(const std::string& cls, const std::string& name, const std::string& text) {
        Form* f = App::instance().find(cls);
        ASSERT_NE(f, nullptr) << cls;
        auto* t = dynamic_cast<TextBox*>(f->control(name));
        ASSERT_NE(t, nullptr) << cls << "." << name;
        ActAndSettle(f, [&] { t->setText(text); });
    }

    // The window of the open window class: expected shown and titled with
    // its caption (null, and a failure, when there is none).
    QWidget* ShownWindow(const std::string& cls) {
        Form* f = App::instance().find(cls);
        QWidget* w = f ? mirror->window(*f) : nullptr;
        EXPECT_NE(w, nullptr) << cls;
        if (!w) return nullptr;
        EXPECT_TRUE(w->isVisible()) << cls;
        EXPECT_EQ(w->windowTitle(), QString::fromStdString(f->caption())) << cls;
        return w;
    }
    // Expects every control of window f that has a face to lie inside it.
    void ExpectControlsInside(const Form& f) {
        QWidget* w = mirror->window(f);
        ASSERT_NE(w, nullptr) << f.className();
        for (Control* c : f.controls()) {
            if (c->kind() == ControlKind::Timer || c->kind() == ControlKind::SerialPort) continue;
            QWidget* cw = mirror->widget(*c);
            ASSERT_NE(cw, nullptr) << f.className() << "." << c->name();
            const QRect g(cw->mapTo(w, QPoint(0, 0)), cw->size());
            EXPECT_TRUE(w->rect().contains(g))
                << f.className() << "." << c->name() << " at " << g.x() << "," << g.y() << " " << g.width() << "x"
                << g.height() << " in " << w->width() << "x" << w->height();
        }
    }
    // Saves a screenshot of window w as <screenshots>/<name>.png.
    static void SaveShot(QWidget* w, const std::string& name) {
        ASSERT_NE(w, nullptr) << name;
        EXPECT_TRUE(w->grab().save(QString::fromStdString(ScreenshotDir() + "/" + name + ".png"))) << name;
    }

    std::unique_ptr<QtMirror> mirror;
};

}  // namespace tv::testing
