// GPS input into the digitising editor through a receiver simulated on a
// pseudo-terminal: the set-up lines the editor sends, fixes split anywhere
// with noise entered as clicks, a long stream without a lost sentence, and
// the port closed on every way out of the editor.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "digitise/gps_frame.h"
#include "kit/gps_link.h"
#include "digitise/vector_in.h"
#include "digitise/vector_in1.h"
#include "platform/serial.h"
#include "tests/support/pty_receiver.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

// The pseudo-terminal is mapped to this port number, and the number is typed into Text140 so that
// opening the port reaches it.
constexpr int kPort = 9;

// The sentence is built without a checksum and with quality 1. The altitude field can carry a
// sequence number.
std::string Gga(const std::string& lat, const std::string& lon, const std::string& altitude = "52.3") {
    return "$GPGGA,123519," + lat + ",N," + lon + ",E,1,08,0.9," + altitude + ",M,39.9,M,,\r\n";
}

// Where a fix lands about the origin of row 9 (world datum).
void Row9Position(double lat, double lon, double& xx, double& yy) {
    // GpsFixPosition reads its origin from TextBoxes, so a throwaway form owns two. The ASSERT
    // only leaves this helper, not the calling test.
    Form scratch("Scratch");
    TextBox lat0(&scratch, "Lat0"), lon0(&scratch, "Lon0");
    lat0.setText(" 36");
    lon0.setText(" 139.833333333333");
    ASSERT_EQ(GpsFixPosition(lat0, lon0, Ellipsoid::GRS80, lat, lon, xx, yy), "");
}

class EditorGpsTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The factory is cleared so the editor's port opens the port rx is mapped to, not a
        // scripted device.
        SetSerialBackendFactory({});
        ASSERT_TRUE(rx.ok());
        rx.mapTo(kPort);
        App& app = App::instance();
        app.registerForm<VectorIn1>("VectorIn1");
        app.registerForm<VectorIn>("VectorIn");
        settings = Show<VectorIn1>("VectorIn1");
        Act(settings, [&] {
            settings->Text7.setText("gps.csv");
            settings->Text3.setText("20000");
        });
        Press(settings->Command2);
        Press(settings->Command1);
        e = app.find<VectorIn>("VectorIn");
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(e->ready);
        // The port and the row 9 origin are entered after the editor opens, so every test starts
        // from the same origin.
        Act(e, [&] {
            e->gps.Text140.setText(std::to_string(kPort));
            e->gps.Text5.setText(" 36");
            e->gps.Text3.setText(" 139.833333333333");
        });
    }
    void TearDown() override {
        // The hook is cleared first, since it may capture locals of a test that has ended.
        App::instance().setYieldHook({});
        WindowTest::TearDown();
    }
    // Pumps the editor's port as the desktop program's event loop does.
    bool PumpUntil(const std::function<bool()>& done) {
        // done runs inside Act on the editor while testing::PumpUntil services the port.
        return testing::PumpUntil(e->gps.MSComm1, [&] {
            bool d = false;
            Act(e, [&] { d = done(); });
            return d;
        });
    }
    // An empty baud argument matches the empty Text149 that the editor starts with.
    std::vector<std::string> SetupLines() { return ReceiverSetupLines(""); }

    testing::PtyReceiver rx;
    VectorIn1* settings = nullptr;
    VectorIn* e = nullptr;
};

TEST_F(EditorGpsTest, OneFixFromTheReceiverBecomesAVertexAndClosesThePort) {
    // Option2 is set before the fix; the figure built from the fix is checked below to be of type
    // "line".
    Act(e, [&] { e->Option2.setValue(true); });
    Press(e->gps.Command14);
    ASSERT_TRUE(e->gps.MSComm1.portOpen());
    EXPECT_EQ(rx.readLines(15), SetupLines());

    const std::string vtg = "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K\r\n";
    const std::string gsv = "$GPGSV,2,1,08,01,40,083,46,02,17,308,41\r\n";
    const std::string noFix = "$GPGGA,123518,,,,,0,00,,,M,,M,,\r\n";
    const std::string fix = "$GPGGA,123519,3539.0000,N,13942.0000,E,1,08,0.9,52.3,M,39.9,M,,*78\r\n";
    // Binary noise and fragments split mid-sentence come first. The fix is cut so its final "\n"
    // arrives alone: substr(31, size - 32) stops one byte short of the end.
    rx.send({"\x01\xFFgarbage", vtg.substr(0, 7), vtg.substr(7) + gsv.substr(0, 1), gsv.substr(1) + noFix,
             fix.substr(0, 1), fix.substr(1, 30), fix.substr(31, fix.size() - 32), "\n"});
    ASSERT_TRUE(PumpUntil([&] { return !e->gps.MSComm1.portOpen(); }));

    double xx = 0, yy = 0;
    Row9Position(35.65, 139.7, xx, yy);
    ASSERT_EQ(e->input.noden(), 1);
    ASSERT_EQ(e->input.parts[0].x.size(), 1u);
    EXPECT_EQ(e->input.type, "line");
    // The exact equality holds because Row9Position calls the same projection with the same
    // inputs.
    EXPECT_EQ(e->input.parts[0].x[0], xx);
    EXPECT_EQ(e->input.parts[0].y[0], yy);
    EXPECT_EQ(e->Label23.caption(), "-12073.52");
    EXPECT_EQ(e->Label24.caption(), "-38822.45");
    EXPECT_EQ(e->Label4.caption(), " 1");
    EXPECT_EQ(e->gps.Label140.caption(), "単独測位");
    EXPECT_EQ(e->gps.Label141.caption(), "0.9");
    EXPECT_EQ(e->gps.Label142.caption(), "52.3M");
    EXPECT_EQ(e->gps.Command14.caption(), "座標指示");
    EXPECT_EQ(e->gps.GpsMode, 0);
    // The receiver side sees its peer close once the fix has closed the editor's port.
    EXPECT_TRUE(rx.peerClosed());
}

TEST_F(EditorGpsTest, TenThousandSentencesArriveInOrderWhileContinuousInputTakesOnePerTick) {
    const int n = 10000, every = 1000;
    // Each sentence carries its number as the altitude; a tick falls due
    // after every thousandth sentence handled.
    std::vector<int> seen;
    // The hook reads the altitude label and records each new number once, since it can run several
    // times per sentence. After numbers 999, 1999 and so on it fires the timer, so sentences 1000,
    // 2000 and so on are taken, besides number 0, which is taken at once.
    App::instance().setYieldHook([&] {
        const std::string a = e->gps.Label142.caption();
        if (a.empty()) return;
        const int i = std::stoi(a);
        if (!seen.empty() && seen.back() == i) return;
        seen.push_back(i);
        if (i % every == every - 1) e->gps.Timer1_Timer();
    });
    Act(e, [&] {
        e->Option2.setValue(true);
        e->gps.Text4.setText("1");
    });
    Press(e->gps.Command13);
    ASSERT_EQ(e->gps.GpsContinuous, 1);
    EXPECT_EQ(rx.readLines(15), SetupLines());

    auto lat = [](int i) { return 35 + (39 + i / 10000.0) / 60; };
    std::thread sender([&] {
        for (int i = 0; i < n; ++i) {
            char latText[16];
            // For i = 1234 the text is "3539.1234", which the lat lambda turns into 35 + 39.1234 /
            // 60 degrees.
            std::snprintf(latText, sizeof latText, "35%07.4f", 39 + i / 10000.0);
            // A noise byte before every hundredth sentence.
            rx.send((i % 100 == 0 ? "\x7f" : "") + Gga(latText, "13942.0000", std::to_string(i)));
        }
    });
    // Pumping stops once sentence n - 1 has shown, and the sender is joined only after that.
    const bool all = PumpUntil([&] { return !seen.empty() && seen.back() == n - 1; });
    sender.join();
    ASSERT_TRUE(all) << seen.size() << " sentences";
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(n));
    // Every number in order shows that no sentence was lost or reordered across 10000 sentences.
    for (int i = 0; i < n; ++i) ASSERT_EQ(seen[static_cast<std::size_t>(i)], i);

    ASSERT_EQ(e->input.noden(), 1);
    const FigurePart& line = e->input.parts[0];
    // Sentences 0, 1000, ..., 9000 give n / every = 10 vertices.
    ASSERT_EQ(line.x.size(), static_cast<std::size_t>(n / every));
    for (int k = 0; k < n / every; ++k) {
        double xx = 0, yy = 0;
        Row9Position(lat(k * every), 139.7, xx, yy);
        EXPECT_NEAR(line.x[static_cast<std::size_t>(k)], xx, 1e-6) << k;
        EXPECT_NEAR(line.y[static_cast<std::size_t>(k)], yy, 1e-6) << k;
    }
    // Continuous input keeps its timer after the stream ends.
    EXPECT_TRUE(e->gps.Timer1.timerEnabled());

    Press(e->gps.Command13);
    EXPECT_FALSE(e->gps.MSComm1.portOpen());
    EXPECT_FALSE(e->gps.Timer1.timerEnabled());
    EXPECT_TRUE(rx.peerClosed());
}

// A receiver far beyond the projection's reach about the frame's origin
// (London about system IX) sending sentence after sentence: the first
// refused fix ends the reading, continuous input as its stop leaves it or a
// pending fix as its cancel does, before its one message, so that the
// sentences after it open no further box. So does an origin box that holds
// no number.
TEST_F(EditorGpsTest, AReceiverBeyondReachGivesOneMessageAndStopsTheReading) {
    const std::string far = "の経度 0 度は中央経線 139.8333 度から遠く";
    const std::string noNumber = "座標系の原点の緯度と経度を半角の数値で入力してください";
    struct Case {
        const char* name;
        bool continuous;
        const char* originLat;
        const std::string& why;
        std::string stopped;
    } cases[] = {
        {"continuous", true, " 36", far, "　連続入力を止めました"},
        {"one fix", false, " 36", far, "　座標指示を取り消しました"},
        {"continuous, an origin without a number", true, "北緯36", noNumber, "　連続入力を止めました"},
    };
    // Twenty sentences at 51°28.8' N, 0° E lie far from the 139.8333° meridian of row 9.
    std::string london;
    for (int i = 0; i < 20; ++i) london += Gga("5128.8000", "00000.0000");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case maps its own receiver to kPort, so peerClosed is checked per case.
        testing::PtyReceiver own;
        ASSERT_TRUE(own.ok());
        own.mapTo(kPort);
        messages.shown.clear();
        Act(e, [&] {
            e->gps.Text4.setText("1");
            e->gps.Text5.setText(c.originLat);
        });
        Press(c.continuous ? e->gps.Command13 : e->gps.Command14);
        ASSERT_TRUE(e->gps.MSComm1.portOpen());
        EXPECT_EQ(own.readLines(15), SetupLines());
        own.send(london);
        ASSERT_TRUE(PumpUntil([&] { return !e->gps.MSComm1.portOpen(); }));
        // Only one message appears for twenty sentences, because the first refused fix closes the
        // port.
        ASSERT_EQ(messages.shown.size(), 1u);
        const std::string& m = messages.shown[0];
        EXPECT_NE(m.find(c.why), std::string::npos);
        ASSERT_GE(m.size(), c.stopped.size());
        // The message ends with the stop text of the mode that was running.
        EXPECT_EQ(m.substr(m.size() - c.stopped.size()), c.stopped);
        EXPECT_EQ(e->input.noden(), 0);
        EXPECT_FALSE(e->gps.Timer1.timerEnabled());
        EXPECT_EQ(e->gps.GpsMode, 0);
        EXPECT_EQ(e->gps.GpsContinuous, 0);
        EXPECT_EQ(e->gps.Command13.caption(), "連続入力");
        EXPECT_EQ(e->gps.Command14.caption(), "座標指示");
        EXPECT_TRUE(own.peerClosed());
    }
}

TEST_F(EditorGpsTest, EveryWayOutOfTheEditorClosesThePort) {
    enum class Way { EndButton, TitleBar, SettingsEnd };
    // The settings window's end closes both windows, and with them the
    // program: it comes last.
    struct Case {
        const char* name;
        bool continuous;
        Way way;
    } cases[] = {
        {"one fix, end button", false, Way::EndButton},
        {"continuous, title bar", true, Way::TitleBar},
        {"one fix, settings window's end", false, Way::SettingsEnd},
    };
    App& app = App::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::PtyReceiver own;
        ASSERT_TRUE(own.ok());
        own.mapTo(kPort);
        // The previous case closed the editor, so it is reopened from the settings window.
        if (!app.find("VectorIn")) Press(settings->Command1);
        e = app.find<VectorIn>("VectorIn");
        ASSERT_NE(e, nullptr);
        Act(e, [&] { e->gps.Text140.setText(std::to_string(kPort)); });
        Press(c.continuous ? e->gps.Command13 : e->gps.Command14);
        ASSERT_TRUE(e->gps.MSComm1.portOpen());
        switch (c.way) {
            case Way::EndButton: Press(e->Command2); break;
            // Act(nullptr) is used because the editor being unloaded cannot carry its own action.
            case Way::TitleBar: Act(nullptr, [&] { app.unload(*e); }); break;
            case Way::SettingsEnd: Press(settings->Command5); break;
        }
        EXPECT_EQ(app.find("VectorIn"), nullptr);
        EXPECT_TRUE(own.peerClosed());
    }
}

TEST_F(EditorGpsTest, TheCloseHandlerItselfEndsAPendingFix) {
    Press(e->gps.Command14);
    ASSERT_TRUE(e->gps.MSComm1.portOpen());
    int cancel = 0;
    // A cancel value still 0 means the close went ahead, and the handler closed the port itself.
    Act(e, [&] { e->Form_Unload(cancel); });
    EXPECT_EQ(cancel, 0);
    EXPECT_FALSE(e->gps.MSComm1.portOpen());
    EXPECT_EQ(e->gps.GpsMode, 0);
    EXPECT_TRUE(rx.peerClosed());
}

TEST_F(EditorGpsTest, TheProgramEndingClosesThePort) {
    Press(e->gps.Command14);
    ASSERT_TRUE(e->gps.MSComm1.portOpen());
    // Ending the program unloads the editor, and with it the port closes.
    Act(nullptr, [] { App::instance().end(); });
    EXPECT_EQ(App::instance().find("VectorIn"), nullptr);
    EXPECT_TRUE(rx.peerClosed());
}

TEST_F(EditorGpsTest, ClosingCalledOffKeepsTheRequestPending) {
    // A registered figure makes the close ask; Cancel keeps everything.
    Act(e, [&] {
        e->MouseRealX = 10;
        e->MouseRealY = 20;
        // A click adds a vertex and Text1 gives its attribute. Command1 then registers the figure,
        // which sets Unsaved.
        e->Picture1_Click();
        e->Text1.setText("1");
    });
    Press(e->Command1);
    ASSERT_EQ(e->Unsaved, 1);
    Press(e->gps.Command14);
    EXPECT_EQ(rx.readLines(15), SetupLines());
    // The close confirmation is answered no, so the editor and its pending request stay.
    messages.queueAnswer(false);
    Press(e->Command2);
    ASSERT_EQ(App::instance().find("VectorIn"), e);
    EXPECT_EQ(e->gps.GpsMode, 1);
    EXPECT_TRUE(e->gps.MSComm1.portOpen());
    rx.send(Gga("3539.0000", "13942.0000"));
    // The request left pending still takes the next fix, adds the figure's node and closes the
    // port.
    ASSERT_TRUE(PumpUntil([&] { return e->gps.GpsMode == 0; }));
    EXPECT_EQ(e->input.noden(), 1);
    EXPECT_TRUE(rx.peerClosed());
}

}  // namespace
}  // namespace tv
