// The digitising editor in the desktop program with its GPS frame: the frame
// shown inside the window, the origin chooser opened from it, and a fix from
// a receiver on a pseudo-terminal taken by the window's own port polling and
// entered as a vertex.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/registry.h"
#include "digitise/gps_link.h"
#include "gui/qt_mirror.h"
#include "platform/app.h"
#include "platform/serial.h"
#include "tests/support/pty_receiver.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class EditorGpsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("tovelari_gui_gps_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
        std::ofstream("gps.csv", std::ios::binary) << "vector\r\nGPS\r\nvar1,type$,name$,NodeNum\r\n";
        SetSerialBackendFactory({});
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
        fs::current_path(old_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    template <typename W>
    W* widget(const std::string& cls, const std::string& name) {
        Form* f = App::instance().find(cls);
        Control* c = f ? f->control(name) : nullptr;
        return c ? qobject_cast<W*>(mirror->widget(*c)) : nullptr;
    }
    void press(const std::string& cls, const std::string& name) {
        auto* b = widget<QPushButton>(cls, name);
        ASSERT_NE(b, nullptr) << cls << "." << name;
        ASSERT_TRUE(b->isEnabled()) << cls << "." << name;
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }
    void type(const std::string& cls, const std::string& name, const std::string& text) {
        Form* f = App::instance().find(cls);
        auto* t = dynamic_cast<TextBox*>(f->control(name));
        ASSERT_NE(t, nullptr) << name;
        App::instance().dispatch(f, [&] { t->setText(text); });
        settle();
    }
    std::string labelText(const std::string& name) {
        auto* l = widget<QLabel>("VectorIn", name);
        return l ? l->text().toStdString() : "(none)";
    }

    std::unique_ptr<QtMirror> mirror;
    RecordingMessages messages;
    fs::path old_, dir_;
};

TEST_F(EditorGpsWindowTest, FrameChooserAndAFixTakenByTheWindowsOwnPolling) {
    testing::PtyReceiver rx;
    ASSERT_TRUE(rx.ok());
    rx.mapTo(9);
    App& app = App::instance();
    app.dispatch(nullptr, [&app] { app.show("Form1"); });
    app.dispatch(nullptr, [&app] { app.show("VectorIn1"); });
    settle();
    type("VectorIn1", "Text7", "gps.csv");
    press("VectorIn1", "Command2");
    press("VectorIn1", "Command1");
    Form* e = app.find("VectorIn");
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(messages.shown.empty()) << messages.shown[0];
    QWidget* w = mirror->window(*e);
    ASSERT_NE(w, nullptr);

    auto* frame = widget<QGroupBox>("VectorIn", "Frame4");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(w->rect().contains(QRect(frame->mapTo(w, QPoint(0, 0)), frame->size())));

    press("VectorIn", "Command12");
    Form* chooser = app.find("zahyoukei");
    ASSERT_NE(chooser, nullptr);
    ASSERT_NE(mirror->window(*chooser), nullptr);
    EXPECT_TRUE(mirror->window(*chooser)->isVisible());
    EXPECT_EQ(widget<QLineEdit>("VectorIn", "Text5")->text().toStdString(), " 36");
    EXPECT_EQ(widget<QLineEdit>("VectorIn", "Text3")->text().toStdString(), " 139.833333333333");

    type("VectorIn", "Text140", "9");
    press("VectorIn", "Command14");
    EXPECT_EQ(widget<QPushButton>("VectorIn", "Command14")->text().toStdString(), "座標読込中");
    EXPECT_EQ(rx.readLines(15), ReceiverSetupLines(""));
    const std::string fix = "$GPGGA,123519,3539.0000,N,13942.0000,E,1,08,0.9,52.3,M,39.9,M,,*78\r\n";
    rx.send({"noise\r\n$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K\r\n", fix.substr(0, 25), fix.substr(25)});
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (labelText("Label4") != " 1" && std::chrono::steady_clock::now() < until) QTest::qWait(20);
    EXPECT_EQ(labelText("Label4"), " 1");
    EXPECT_EQ(labelText("Label23"), "-12073.52");
    EXPECT_EQ(labelText("Label24"), "-38822.45");
    EXPECT_EQ(labelText("Label140"), "単独測位");
    EXPECT_EQ(labelText("Label142"), "52.3M");
    EXPECT_EQ(widget<QPushButton>("VectorIn", "Command14")->text().toStdString(), "座標指示");
    EXPECT_TRUE(rx.peerClosed());
    EXPECT_TRUE(w->grab().save(QString::fromStdString(std::string(TOVELARI_SCREENSHOT_DIR) + "/VectorIn_gps.png")));
}

}  // namespace
}  // namespace tv
