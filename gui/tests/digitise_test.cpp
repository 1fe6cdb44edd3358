// The digitising editor in the desktop program: a polygon and an area with
// a hole entered with the mouse over a small background, the picture widget
// showing the drawing after every redraw, the window following the zoom and
// the form following a resize by the user. The editor's screenshot is saved
// as screenshots/VectorIn.png.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/registry.h"
#include "digitise/vector_in.h"
#include "digitise/vector_in1.h"
#include "gui/qt_mirror.h"
#include "platform/app.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

void settleEvents() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class DigitiseEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("tovelari_gui_digitise_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
        // 40 x 30 pixels of 10 m: red across, green up, blue 90.
        std::ofstream f("bg.csv", std::ios::binary);
        f << "raster\r\nbg\r\nvariables, 3\r\nx, 40, 0, 400\r\ny, 30, 0, 300\r\n";
        for (const char* name : {"red", "green", "blue"}) {
            f << name << "\r\n";
            for (int r = 30; r >= 1; --r) {
                for (int c = 1; c <= 40; ++c) {
                    const int v = name[0] == 'r' ? 60 + 4 * c : name[0] == 'g' ? 60 + 4 * r : 90;
                    f << v << (c < 40 ? "," : "\r\n");
                }
            }
        }
        f.close();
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

    void act(Form* f, const std::function<void()>& fn) {
        App::instance().dispatch(f, fn);
        settleEvents();
    }
    void press(CommandButton& b) {
        auto* w = qobject_cast<QPushButton*>(mirror->widget(b));
        ASSERT_NE(w, nullptr) << b.name();
        ASSERT_TRUE(w->isEnabled()) << b.name();
        QTest::mouseClick(w, Qt::LeftButton);
        settleEvents();
    }
    // A user's click on the picture at display pixel (x, y): the pointer
    // moves there, then presses and releases.
    void clickPicture(VectorIn& e, int x, int y) {
        QWidget* p = mirror->widget(e.Picture1);
        ASSERT_NE(p, nullptr);
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), p->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(p, &move);
        QTest::mouseClick(p, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        settleEvents();
    }
    QColor pictureAt(VectorIn& e, int x, int y) {
        QImage shot = mirror->widget(e.Picture1)->grab().toImage();
        const qreal dpr = shot.devicePixelRatio();
        return shot.pixelColor(static_cast<int>(x * dpr), static_cast<int>(y * dpr));
    }

    std::unique_ptr<QtMirror> mirror;
    RecordingMessages messages;
    fs::path old_, dir_;
};

TEST_F(DigitiseEditorTest, DrawsFiguresAndFollowsZoomAndResize) {
    App& app = App::instance();
    act(nullptr, [&app] { app.show("Form1"); });
    act(nullptr, [&app] { app.show("VectorIn1"); });
    auto* settings = app.find<VectorIn1>("VectorIn1");
    ASSERT_NE(settings, nullptr);
    act(settings, [&] {
        settings->Text7.setText("figures.csv");
        settings->Text11.setText("bg.csv");
    });
    press(settings->Command2);
    press(settings->Command1);
    auto* e = app.find<VectorIn>("VectorIn");
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(messages.shown.empty()) << messages.shown[0];
    ASSERT_TRUE(e->ready);
    QWidget* window = mirror->window(*e);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(mirror->widget(e->Picture1)->size(), QSize(40, 30));

    // A polygon, drawn under input in cyan before it is registered.
    qobject_cast<QRadioButton*>(mirror->widget(e->Option3))->click();
    settleEvents();
    for (auto [x, y] : {std::pair{5, 5}, {15, 5}, {15, 12}, {5, 12}}) clickPicture(*e, x, y);
    EXPECT_EQ(e->Label4.caption(), " 4");
    EXPECT_EQ(pictureAt(*e, 10, 5), QColor(0, 255, 255));
    act(e, [&] { e->Text1.setText("1"); });
    press(e->Command1);
    EXPECT_EQ(pictureAt(*e, 10, 5), QColor(255, 0, 255));
    EXPECT_EQ(pictureAt(*e, 5, 8), QColor(255, 0, 255));  // the closing edge

    // An area: the outer ring, then a hole.
    qobject_cast<QRadioButton*>(mirror->widget(e->Option5))->click();
    settleEvents();
    for (auto [x, y] : {std::pair{20, 5}, {35, 5}, {35, 25}, {20, 25}}) clickPicture(*e, x, y);
    press(e->Command9);
    act(e, [&] { e->Check1.setValue(1); });
    for (auto [x, y] : {std::pair{24, 10}, {30, 10}, {30, 20}}) clickPicture(*e, x, y);
    act(e, [&] { e->Text1.setText("2"); });
    press(e->Command1);
    ASSERT_TRUE(messages.shown.empty()) << messages.shown[0];
    ASSERT_EQ(e->List1.listCount(), 2);
    EXPECT_EQ(e->List1.list(1), "area, 図形2, 2");
    EXPECT_EQ(pictureAt(*e, 27, 5), QColor(255, 0, 255));
    EXPECT_EQ(pictureAt(*e, 27, 10), QColor(153, 0, 153));  // the hole
    // Inside the hole the background stays: image column 30, row 30 - 12.
    EXPECT_EQ(pictureAt(*e, 29, 12), QColor(60 + 4 * 30, 60 + 4 * 18, 90));

    // 400 %: the picture grows, the window keeps its smallest size.
    act(e, [&] { e->Text7.setText("400"); });
    press(e->Command5);
    EXPECT_EQ(mirror->widget(e->Picture1)->size(), QSize(160, 120));
    EXPECT_EQ(pictureAt(*e, 108, 20), QColor(255, 0, 255));
    const std::string shot = std::string(TOVELARI_SCREENSHOT_DIR) + "/VectorIn.png";
    EXPECT_TRUE(window->grab().save(QString::fromStdString(shot)));

    // 700 %: the window widens to leave 241 pixels (and the GPS column)
    // beside the picture; its height stays the smallest one the screen
    // allows.
    const Screen& s = app.screen;
    const int side = e->view.extraSideTwips;
    ASSERT_GE(s.width - 300, (280 + 241) * 15 + side);
    act(e, [&] { e->Text7.setText("700"); });
    press(e->Command5);
    EXPECT_EQ(mirror->widget(e->Picture1)->size(), QSize(280, 210));
    EXPECT_EQ(e->width(), (280 + 241) * 15 + side);
    EXPECT_GT(e->width(), 10950);
    EXPECT_EQ(e->height(), std::min(9180, s.height - 300));
    EXPECT_EQ(window->width(), (e->width() - s.frameTwipsX) / s.twipsPerPixelX);
    EXPECT_EQ(window->height(), (e->height() - s.frameTwipsY) / s.twipsPerPixelY);

    // The user drags the window larger: the form's size follows.
    window->resize(760, 520);
    settleEvents();
    EXPECT_EQ(e->width(), 760 * s.twipsPerPixelX + s.frameTwipsX);
    EXPECT_EQ(e->height(), 520 * s.twipsPerPixelY + s.frameTwipsY);
}

}  // namespace
}  // namespace tv
