// The digitising editor in the desktop program: a polygon and an area with
// a hole entered with the mouse over a small background, the picture widget
// showing the drawing after every redraw, the window following the zoom and
// the form following a resize by the user. The editor's screenshot is saved
// as screenshots/VectorIn.png.
#include <gtest/gtest.h>

#include <QRadioButton>
#include <algorithm>
#include <fstream>

#include "digitise/vector_in.h"
#include "digitise/vector_in1.h"
#include "gui/tests/desktop_fixture.h"

namespace tv {
namespace {

class DigitiseEditorTest : public testing::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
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
    }

    // A user's click on the picture at display pixel (x, y): the pointer
    // moves there, then presses and releases.
    void clickPicture(VectorIn& e, int x, int y) {
        QWidget* p = Widget(e.Picture1);
        ASSERT_NE(p, nullptr);
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), p->mapToGlobal(QPointF(x, y)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(p, &move);
        QTest::mouseClick(p, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        Settle();
    }
    QColor pictureAt(VectorIn& e, int x, int y) {
        QImage shot = Widget(e.Picture1)->grab().toImage();
        const qreal dpr = shot.devicePixelRatio();
        return shot.pixelColor(static_cast<int>(x * dpr), static_cast<int>(y * dpr));
    }
};

TEST_F(DigitiseEditorTest, DrawsFiguresAndFollowsZoomAndResize) {
    App& app = App::instance();
    Open("Form1");
    auto* settings = Open<VectorIn1>("VectorIn1");
    ASSERT_NE(settings, nullptr);
    ActAndSettle(settings, [&] {
        settings->Text7.setText("figures.csv");
        settings->Text11.setText("bg.csv");
    });
    Click(settings->Command2);
    Click(settings->Command1);
    auto* e = app.find<VectorIn>("VectorIn");
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(messages.shown.empty()) << messages.shown[0];
    ASSERT_TRUE(e->ready);
    QWidget* window = mirror->window(*e);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Widget(e->Picture1)->size(), QSize(40, 30));

    // A polygon, drawn under input in cyan before it is registered.
    Widget<QRadioButton>(e->Option3)->click();
    Settle();
    for (auto [x, y] : {std::pair{5, 5}, {15, 5}, {15, 12}, {5, 12}}) clickPicture(*e, x, y);
    EXPECT_EQ(e->Label4.caption(), " 4");
    EXPECT_EQ(pictureAt(*e, 10, 5), QColor(0, 255, 255));
    ActAndSettle(e, [&] { e->Text1.setText("1"); });
    Click(e->Command1);
    EXPECT_EQ(pictureAt(*e, 10, 5), QColor(255, 0, 255));
    EXPECT_EQ(pictureAt(*e, 5, 8), QColor(255, 0, 255));  // the closing edge

    // An area: the outer ring, then a hole.
    Widget<QRadioButton>(e->Option5)->click();
    Settle();
    for (auto [x, y] : {std::pair{20, 5}, {35, 5}, {35, 25}, {20, 25}}) clickPicture(*e, x, y);
    Click(e->Command9);
    ActAndSettle(e, [&] { e->Check1.setValue(1); });
    for (auto [x, y] : {std::pair{24, 10}, {30, 10}, {30, 20}}) clickPicture(*e, x, y);
    ActAndSettle(e, [&] { e->Text1.setText("2"); });
    Click(e->Command1);
    ASSERT_TRUE(messages.shown.empty()) << messages.shown[0];
    ASSERT_EQ(e->List1.listCount(), 2);
    EXPECT_EQ(e->List1.list(1), "area, 図形2, 2");
    EXPECT_EQ(pictureAt(*e, 27, 5), QColor(255, 0, 255));
    EXPECT_EQ(pictureAt(*e, 27, 10), QColor(153, 0, 153));  // the hole
    // Inside the hole the background stays: image column 30, row 30 - 12.
    EXPECT_EQ(pictureAt(*e, 29, 12), QColor(60 + 4 * 30, 60 + 4 * 18, 90));

    // 400 %: the picture grows, the window keeps its smallest size.
    ActAndSettle(e, [&] { e->Text7.setText("400"); });
    Click(e->Command5);
    EXPECT_EQ(Widget(e->Picture1)->size(), QSize(160, 120));
    EXPECT_EQ(pictureAt(*e, 108, 20), QColor(255, 0, 255));
    SaveShot(window, "VectorIn");

    // 700 %: the window widens to leave 241 pixels (and the GPS column)
    // beside the picture; its height stays the smallest one the screen
    // allows.
    const Screen& s = app.screen;
    const int side = e->view.extraSideTwips;
    ASSERT_GE(s.width - 300, (280 + 241) * 15 + side);
    ActAndSettle(e, [&] { e->Text7.setText("700"); });
    Click(e->Command5);
    EXPECT_EQ(Widget(e->Picture1)->size(), QSize(280, 210));
    EXPECT_EQ(e->width(), (280 + 241) * 15 + side);
    EXPECT_GT(e->width(), 10950);
    EXPECT_EQ(e->height(), std::min(9180, s.height - 300));
    EXPECT_EQ(window->width(), (e->width() - s.frameTwipsX) / s.twipsPerPixelX);
    EXPECT_EQ(window->height(), (e->height() - s.frameTwipsY) / s.twipsPerPixelY);

    // The user drags the window larger: the form's size follows.
    window->resize(760, 520);
    Settle();
    EXPECT_EQ(e->width(), 760 * s.twipsPerPixelX + s.frameTwipsX);
    EXPECT_EQ(e->height(), 520 * s.twipsPerPixelY + s.frameTwipsY);
}

}  // namespace
}  // namespace tv
