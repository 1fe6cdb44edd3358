// The digitising editor in the desktop program with its GPS frame: the frame
// shown inside the window, the origin chooser opened from it, and a fix from
// a receiver on a pseudo-terminal taken by the window's own port polling and
// entered as a vertex.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <chrono>

#include "kit/gps_link.h"
#include "gui/tests/desktop_fixture.h"
#include "platform/serial.h"
#include "tests/support/pty_receiver.h"

namespace tv {
namespace {

class EditorGpsWindowTest : public testing::DesktopTest {
protected:
    // The serial backend factory is reset to an empty value before the base setup, which writes
    // gps.csv: a vector file header naming the layer GPS and its columns, with no records.
    void SetUp() override {
        SetSerialBackendFactory({});
        DesktopTest::SetUp();
        WriteRaw("gps.csv", "vector\r\nGPS\r\nvar1,type$,name$,NodeNum\r\n");
    }
    // Gives "(none)" rather than failing when the label widget is missing, so the polling loop
    // keeps waiting and a failed check prints a readable value.
    std::string labelText(const std::string& name) {
        auto* l = Widget<QLabel>("VectorIn", name);
        return l ? l->text().toStdString() : "(none)";
    }
};

TEST_F(EditorGpsWindowTest, FrameChooserAndAFixTakenByTheWindowsOwnPolling) {
    testing::PtyReceiver rx;
    ASSERT_TRUE(rx.ok());
    // Port 9 here is the number typed into Text140 before the read is started.
    rx.mapTo(9);
    App& app = App::instance();
    Act(nullptr, [&app] { app.show("Form1"); });
    Act(nullptr, [&app] { app.show("VectorIn1"); });
    Settle();
    Type("VectorIn1", "Text7", "gps.csv");
    Click("VectorIn1", "Command2");
    Click("VectorIn1", "Command1");
    Form* e = app.find("VectorIn");
    ASSERT_NE(e, nullptr);
    // The streamed message is evaluated only when the assertion fails, so shown[0] is never read
    // from an empty list.
    ASSERT_TRUE(messages.shown.empty()) << messages.shown[0];
    QWidget* w = mirror->window(*e);
    ASSERT_NE(w, nullptr);

    auto* frame = Widget<QGroupBox>("VectorIn", "Frame4");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(w->rect().contains(QRect(frame->mapTo(w, QPoint(0, 0)), frame->size())));

    Click("VectorIn", "Command12");
    Form* chooser = app.find("zahyoukei");
    ASSERT_NE(chooser, nullptr);
    ASSERT_NE(mirror->window(*chooser), nullptr);
    EXPECT_TRUE(mirror->window(*chooser)->isVisible());
    EXPECT_EQ(Widget<QLineEdit>("VectorIn", "Text5")->text().toStdString(), " 36");
    EXPECT_EQ(Widget<QLineEdit>("VectorIn", "Text3")->text().toStdString(), " 139.833333333333");

    Type("VectorIn", "Text140", "9");
    Click("VectorIn", "Command14");
    EXPECT_EQ(Widget<QPushButton>("VectorIn", "Command14")->text().toStdString(), "座標読込中");
    // The window must have written the receiver's setup lines before any fix is sent.
    EXPECT_EQ(rx.readLines(15), ReceiverSetupLines(""));
    const std::string fix = "$GPGGA,123519,3539.0000,N,13942.0000,E,1,08,0.9,52.3,M,39.9,M,,*78\r\n";
    // Noise, another sentence type and a fix split at character 25 over two writes: the vertex
    // appears only if the window skips lines it does not use and joins a sentence that arrives in
    // parts.
    rx.send({"noise\r\n$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K\r\n", fix.substr(0, 25), fix.substr(25)});
    // qWait runs the Qt event loop, which is what lets the window's own timer poll the port; the
    // wait ends at the first vertex or after 20 seconds.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (labelText("Label4") != " 1" && std::chrono::steady_clock::now() < until) QTest::qWait(20);
    EXPECT_EQ(labelText("Label4"), " 1");
    EXPECT_EQ(labelText("Label23"), "-12073.52");
    EXPECT_EQ(labelText("Label24"), "-38822.45");
    EXPECT_EQ(labelText("Label140"), "単独測位");
    EXPECT_EQ(labelText("Label142"), "52.3M");
    EXPECT_EQ(Widget<QPushButton>("VectorIn", "Command14")->text().toStdString(), "座標指示");
    // After the fix is taken the window has closed its end of the port.
    EXPECT_TRUE(rx.peerClosed());
    SaveShot(w, "VectorIn_gps");
}

}  // namespace
}  // namespace tv
