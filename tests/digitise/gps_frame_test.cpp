/*
 * Tests GpsFrame, the panel that reads GGA sentences from a serial port and turns a usable fix
 * into a projected picture click. EditorStandIn hosts one GpsFrame and records each onFix call in
 * clicks. GpsFrameTest installs a serial factory that hands out a ScriptedSerialDevice, so a test
 * can read what was written and whether the port is open. Bytes go in through MSComm1.deliver, and
 * Timer1 is fired by hand. Command14 asks for one fix, Command13 starts continuous input paced by
 * Timer1, and Command12 opens the zahyoukei chooser that fills the origin boxes. The tests check
 * GpsMode, GpsContinuous and FixWanted after each step.
 */
#include "digitise/gps_frame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/coord_systems.h"
#include "digitise/zahyoukei.h"
#include "platform/serial.h"
#include "tests/support/layout_check.h"
#include "tests/support/pty_receiver.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

using testing::WindowTest;

// 35.65 N 139.7 E, quality 1, with its checksum.
const char* kFixA = "$GPGGA,123519,3539.0000,N,13942.0000,E,1,08,0.9,52.3,M,39.9,M,,*78\r\n";
// 35.65 N 143.2 E (another UTM zone), quality 2, without checksum.
const char* kFixB = "$GPGGA,123520,3539.0000,N,14312.0000,E,2,08,1.1,50.0,M,39.9,M,,\r\n";
const char* kNoFix = "$GPGGA,123521,,,,,0,00,,,M,,M,,\r\n";
const char* kNoHemisphere = "$GPGGA,123522,3539.0000,,13942.0000,E,1,08,0.9,52.3,M,39.9,M,,\r\n";

// A stand-in for the digitising editor: the frame, and the picture clicks a
// fix performs.
class EditorStandIn : public Form, public GpsOriginBoxes {
public:
    EditorStandIn() : Form("VectorIn") {
        // Recording each projected pair lets the tests count vertices and compare their
        // coordinates without an editor picture.
        gps.onFix = [this](double xx, double yy) { clicks.emplace_back(xx, yy); };
    }
    void Form_Load() override { gps.load(); }
    // close() ends either mode and closes the port, as CloseEndsEitherMode shows, so unloading
    // never leaves the port open.
    void Form_Unload(int&) override { gps.close(); }
    // The chooser writes the origin into whichever boxes these two return, here the frame's own
    // Text5 for latitude and Text3 for longitude.
    TextBox& originLatitudeBox() override { return gps.Text5; }
    TextBox& originLongitudeBox() override { return gps.Text3; }
    GpsFrame gps{this};
    std::vector<std::pair<double, double>> clicks;
};

class GpsFrameTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The factory keeps a raw pointer in device while the returned unique_ptr passes to the
        // caller, so device stays null until a port is first opened.
        SetSerialBackendFactory([this] {
            auto d = std::make_unique<ScriptedSerialDevice>();
            device = d.get();
            return d;
        });
        // Both forms are registered by name so that Show and Command12 can create them.
        App::instance().registerForm<EditorStandIn>("VectorIn");
        App::instance().registerForm<zahyoukei>("zahyoukei");
        w = Show<EditorStandIn>("VectorIn");
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override {
        WindowTest::TearDown();
        // The factory is reset after the window teardown so that no later test keeps a factory
        // writing into this fixture's device member.
        SetSerialBackendFactory({});
    }
    void Set(TextBox& t, const std::string& v) {
        Act(w, [&] { t.setText(v); });
    }
    // Separate calls let a sentence arrive in pieces, which the frame must join before parsing.
    void Receive(const std::string& bytes) {
        Act(w, [&] { w->gps.MSComm1.deliver(bytes); });
    }
    void Tick() {
        // This fires the timer once at once, without waiting for its interval.
        Act(w, [&] { w->gps.Timer1.TimerEvent(); });
    }
    void Origin(const std::string& lat, const std::string& lon) {
        Set(w->gps.Text5, lat);
        Set(w->gps.Text3, lon);
    }
    EditorStandIn* w = nullptr;
    ScriptedSerialDevice* device = nullptr;
};

// These are the defaults load() sets: port box 1, empty baud box, interval 60, origin 0 and 0,
// Option1002 chosen, timer off and port closed.
TEST_F(GpsFrameTest, LoadsIdleWithTheDefaultBoxes) {
    GpsFrame& g = w->gps;
    EXPECT_EQ(g.Frame4.caption(), "GPS　(まず座標系設定)");
    EXPECT_EQ(g.Text140.text(), "1");
    EXPECT_EQ(g.Text149.text(), "");
    EXPECT_EQ(g.Text4.text(), "60");
    EXPECT_EQ(g.Text5.text(), "0");
    EXPECT_EQ(g.Text3.text(), "0");
    EXPECT_TRUE(g.Option1002.value());
    EXPECT_FALSE(g.Timer1.timerEnabled());
    EXPECT_FALSE(g.MSComm1.portOpen());
    EXPECT_EQ(g.GpsMode, 0);
}

TEST_F(GpsFrameTest, FrameAndChooserFit) {
    // The stand-in holds only the frame, placed at the window's corner.
    Act(w, [&] { w->setSize(w->gps.Frame4.width() + 120, w->gps.Frame4.height() + 480); });
    testing::ExpectLayoutFits(*w);
    Press(w->gps.Command12);
    testing::ExpectLayoutFits(*App::instance().find("zahyoukei"));
}

TEST_F(GpsFrameTest, FixPositionsAgainstProj) {
    // Reference figures from cs2cs (+proj=tmerc, no false origin).
    struct Case {
        const char* lat0;
        const char* lon0;
        bool bessel;
        double lat, lon;
        double xx, yy;
        const char* lonAfter;
    } cases[] = {
        {" 36", " 139.833333333333", false, 35.65, 139.7, -12073.5168, -38822.4452, " 139.833333333333"},
        {" 36", " 139.833333333333", true, 35.65, 139.7, -12072.0752, -38818.3238, " 139.833333333333"},
        {"0", "0", false, 35.65, 139.7, -117684.7024, 3945907.6828, " 141"},
        {"0", "141", false, 35.65, 143.2, 199169.0264, 3947358.7291, "141"},
    };
    EditorStandIn& f = *w;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lat0) + " " + c.lon0);
        f.gps.Text5.setText(c.lat0);
        f.gps.Text3.setText(c.lon0);
        double xx = 0, yy = 0;
        // An empty string means success; any other return is the message to show.
        ASSERT_EQ(GpsFixPosition(f.gps.Text5, f.gps.Text3, c.bessel ? Ellipsoid::Bessel : Ellipsoid::GRS80, c.lat,
                                 c.lon, xx, yy),
                  "");
        EXPECT_NEAR(xx, c.xx, 0.002);
        EXPECT_NEAR(yy, c.yy, 0.002);
        EXPECT_EQ(f.gps.Text3.text(), c.lonAfter);
    }
    // A latitude that is not a plain number returns the message and leaves the outputs untouched,
    // which is why xx still holds 1.
    f.gps.Text5.setText("北緯36");
    double xx = 1, yy = 2;
    EXPECT_EQ(GpsFixPosition(f.gps.Text5, f.gps.Text3, Ellipsoid::GRS80, 35.65, 139.7, xx, yy),
              "座標系の原点の緯度と経度を半角の数値で入力してください");
    EXPECT_EQ(xx, 1);
}

TEST_F(GpsFrameTest, OneFixSendsTheSetUpTakesTheFirstUsableFixAndClosesThePort) {
    GpsFrame& g = w->gps;
    Origin(" 36", " 139.833333333333");
    Act(w, [&] { g.Option1001.setValue(true); });
    Set(g.Text140, "3");
    Set(g.Text149, "300");
    Press(g.Command14);
    // Option1002 is forced back on even though Option1001 was chosen just before.
    EXPECT_TRUE(g.Option1002.value());  // the world datum, whatever was chosen
    EXPECT_EQ(g.Command14.caption(), "座標読込中");
    EXPECT_EQ(g.Label143.caption(), "高度");
    EXPECT_EQ(g.Label144.caption(), "HDOP精度");
    EXPECT_EQ(g.GpsMode, 1);
    ASSERT_TRUE(g.MSComm1.portOpen());
    // The port number comes from Text140 ("3"), and the line settings are fixed whatever the baud
    // box holds.
    EXPECT_EQ(device->port, 3);
    EXPECT_EQ(device->settings, "9600,n,8,1");
    std::string setup;
    // The set-up lines depend on the baud box, here "300". Each line is sent with a CRLF.
    for (const std::string& l : ReceiverSetupLines("300")) setup += l + "\r\n";
    EXPECT_EQ(device->written, setup);

    // Noise, a VTG, a fix without position and one without hemisphere: still pending.
    Receive(std::string("xx\r\n$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K\r\n") + kNoFix + kNoHemisphere);
    EXPECT_TRUE(w->clicks.empty());
    EXPECT_EQ(g.Label140.caption(), "受信不能");
    EXPECT_EQ(g.GpsMode, 1);
    EXPECT_TRUE(g.MSComm1.portOpen());

    // Delivered in two pieces; the fix after it finds the port closed.
    const std::string a = kFixA;
    // Byte 17 falls inside the sentence, so the fix only completes on the second delivery. kFixB
    // in that same delivery is dropped because the first fix closes the port.
    Receive(a.substr(0, 17));
    Receive(a.substr(17) + kFixB);
    ASSERT_EQ(w->clicks.size(), 1u);
    // These are the figures of the first case in FixPositionsAgainstProj.
    EXPECT_NEAR(w->clicks[0].first, -12073.5168, 0.002);
    EXPECT_NEAR(w->clicks[0].second, -38822.4452, 0.002);
    EXPECT_EQ(g.Label140.caption(), "単独測位");
    EXPECT_EQ(g.Label141.caption(), "0.9");
    EXPECT_EQ(g.Label142.caption(), "52.3M");
    EXPECT_EQ(g.GpsMode, 0);
    EXPECT_EQ(g.Command14.caption(), "座標指示");
    EXPECT_FALSE(g.MSComm1.portOpen());
    EXPECT_FALSE(device->isOpen());
}

TEST_F(GpsFrameTest, ACorruptedDigitIsNoVertex) {
    GpsFrame& g = w->gps;
    Origin(" 36", " 139.833333333333");
    Press(g.Command14);
    std::string bad = kFixA;
    // Changing 39 to 59 makes the *78 checksum disagree, so the sentence is rejected and the
    // request stays pending.
    bad.replace(bad.find("3539"), 4, "3559");
    Receive(bad);
    EXPECT_TRUE(w->clicks.empty());
    EXPECT_EQ(g.GpsMode, 1);
}

// A fix whose position lies off the globe (a latitude field of 95°12′, a
// longitude field of 400°) is passed over as a sentence without a usable
// position is: no vertex, the labels as they were, and the request, one fix
// or the next of continuous input, still waits for a usable fix.
TEST_F(GpsFrameTest, APositionOffTheGlobeIsNoVertex) {
    GpsFrame& g = w->gps;
    Origin(" 36", " 139.833333333333");
    std::string north = kFixB, east = kFixB;
    // A latitude field of 9512 is 95°12', past the pole.
    north.replace(north.find("3539.0000"), 9, "9512.0000");
    east.replace(east.find("14312.0000"), 10, "40000.0000");
    Press(g.Command14);
    Receive(north + east);
    EXPECT_TRUE(w->clicks.empty());
    // Label140 stays empty because no sentence with a usable position has arrived yet.
    EXPECT_EQ(g.Label140.caption(), "");
    EXPECT_EQ(g.GpsMode, 1);
    EXPECT_TRUE(g.MSComm1.portOpen());
    Receive(kFixA);
    ASSERT_EQ(w->clicks.size(), 1u);
    EXPECT_NEAR(w->clicks[0].first, -12073.5168, 0.002);

    // Command13 sets FixWanted to 1, so a usable fix is taken at once; the off-globe ones leave it
    // pending.
    Press(g.Command13);
    Receive(east + north);
    EXPECT_EQ(w->clicks.size(), 1u);
    // The quality label still shows the earlier kFixA reading.
    EXPECT_EQ(g.Label140.caption(), "単独測位");
    EXPECT_EQ(g.FixWanted, 1);
    Receive(kFixA);
    EXPECT_EQ(w->clicks.size(), 2u);
    EXPECT_EQ(g.FixWanted, 0);
}

TEST_F(GpsFrameTest, CancellingClosesThePortAndAddsNothing) {
    GpsFrame& g = w->gps;
    Press(g.Command14);
    ASSERT_TRUE(g.MSComm1.portOpen());
    Press(g.Command14);
    EXPECT_FALSE(g.MSComm1.portOpen());
    EXPECT_EQ(g.GpsMode, 0);
    EXPECT_EQ(g.Command14.caption(), "座標指示");
    EXPECT_TRUE(w->clicks.empty());
}

TEST_F(GpsFrameTest, ZoneChosenByTheFirstFixIsKept) {
    GpsFrame& g = w->gps;
    Set(g.Text4, "2");
    Press(g.Command13);
    Receive(kFixA);
    // The first fix at 139.7 E picks the zone's meridian " 141" for the 0/0 origin. kFixB at 143.2
    // E then projects about that same meridian, giving x 199169.0264, instead of choosing its own
    // zone.
    EXPECT_EQ(g.Text3.text(), " 141");
    // The tick sets FixWanted again, so kFixB becomes the second click.
    Tick();
    Receive(kFixB);
    EXPECT_EQ(g.Text3.text(), " 141");
    ASSERT_EQ(w->clicks.size(), 2u);
    EXPECT_NEAR(w->clicks[0].first, -117684.7024, 0.002);
    EXPECT_NEAR(w->clicks[1].first, 199169.0264, 0.002);  // still about 141
    EXPECT_NEAR(w->clicks[1].second, 3947358.7291, 0.002);
}

TEST_F(GpsFrameTest, ContinuousTakesTheFirstFixAtOnceThenOnePerTick) {
    GpsFrame& g = w->gps;
    Origin(" 36", " 139.833333333333");
    Act(w, [&] { g.Option1001.setValue(true); });
    Set(g.Text4, "2.5");  // halves to even: 2 seconds
    Press(g.Command13);
    EXPECT_TRUE(g.Option1002.value());
    EXPECT_EQ(g.Command13.caption(), "連続入力中");
    EXPECT_EQ(g.GpsMode, 2);
    EXPECT_EQ(g.GpsContinuous, 1);
    EXPECT_EQ(g.FixWanted, 1);
    EXPECT_TRUE(g.Timer1.timerEnabled());
    // The interval is kept in milliseconds: 2 seconds is 2000.
    EXPECT_EQ(g.Timer1.interval(), 2000);

    Receive(kFixA);
    EXPECT_EQ(w->clicks.size(), 1u);
    EXPECT_EQ(g.FixWanted, 0);
    EXPECT_TRUE(g.Timer1.timerEnabled());
    // FixWanted is 0, so quality 2 and the altitude reach the labels but no click is made.
    Receive(kFixB);  // between ticks: labels only
    EXPECT_EQ(w->clicks.size(), 1u);
    EXPECT_EQ(g.Label140.caption(), "DGPS");
    EXPECT_EQ(g.Label142.caption(), "50.0M");
    Tick();
    Receive(kNoFix);  // the tick waits for a usable fix
    EXPECT_EQ(w->clicks.size(), 1u);
    EXPECT_EQ(g.FixWanted, 1);
    // Only the first of the two fixes is taken, because taking it clears FixWanted.
    Receive(std::string(kFixA) + kFixA);
    EXPECT_EQ(w->clicks.size(), 2u);
    EXPECT_TRUE(g.MSComm1.portOpen());

    // A second press of Command13 stops the input: the timer, the port and the three labels are
    // all reset.
    Press(g.Command13);
    EXPECT_FALSE(g.Timer1.timerEnabled());
    EXPECT_FALSE(g.MSComm1.portOpen());
    EXPECT_EQ(g.Command13.caption(), "連続入力");
    for (const Label* l : {&g.Label140, &g.Label141, &g.Label142}) EXPECT_EQ(l->caption(), "");
    EXPECT_EQ(g.GpsMode, 0);
    EXPECT_EQ(g.GpsContinuous, 0);
}

TEST_F(GpsFrameTest, TheOtherModeIsRefusedWhileOneRuns) {
    GpsFrame& g = w->gps;
    Press(g.Command13);
    // A running mode refuses the other button with one message and keeps its own state.
    Press(g.Command14);
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(g.GpsMode, 2);
    EXPECT_EQ(g.Command14.caption(), "座標指示");
    EXPECT_TRUE(g.MSComm1.portOpen());
    Press(g.Command13);
    Press(g.Command14);
    // With one fix pending, Command13 is refused in turn, so GpsMode stays 1 and continuous input
    // never starts.
    Press(g.Command13);
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(g.GpsMode, 1);
    EXPECT_EQ(g.GpsContinuous, 0);
    EXPECT_FALSE(g.Timer1.timerEnabled());
}

TEST_F(GpsFrameTest, BadBoxesGiveAMessageAndLeaveTheStateAlone) {
    GpsFrame& g = w->gps;
    struct Case {
        TextBox* box;
        const char* text;
        bool continuousOnly;
    } cases[] = {
        {&g.Text140, "COM1", false}, {&g.Text140, "0", false}, {&g.Text149, "300kHz", false},
        {&g.Text4, "", true},        {&g.Text4, "0.5", true},  {&g.Text4, "一分", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string before = c.box->text();
        Set(*c.box, c.text);
        for (CommandButton* b : {&g.Command14, &g.Command13}) {
            // The interval box is only checked when starting continuous input, so Command14 is
            // skipped for those cases.
            if (c.continuousOnly && b == &g.Command14) continue;
            messages.shown.clear();
            Press(*b);
            EXPECT_EQ(messages.shown.size(), 1u);
            EXPECT_FALSE(g.MSComm1.portOpen());
            EXPECT_EQ(g.GpsMode, 0);
            EXPECT_EQ(g.Command14.caption(), "座標指示");
            EXPECT_EQ(g.Command13.caption(), "連続入力");
        }
        // Each box is restored so that a later case fails on its own box alone.
        Set(*c.box, before);
    }
    // Here the port refuses to open: one message, and the mode stays 0.
    SetSerialBackendFactory([] { return std::make_unique<testing::RefusingSerialDevice>(); });
    messages.shown.clear();
    Press(g.Command14);
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(g.GpsMode, 0);
}

// The editor's close handler calls close(): the port closes in either mode.
TEST_F(GpsFrameTest, CloseEndsEitherMode) {
    // A pointer to member lets one loop body press either start button.
    for (CommandButton GpsFrame::*button : {&GpsFrame::Command14, &GpsFrame::Command13}) {
        GpsFrame& g = w->gps;
        Press(g.*button);
        ASSERT_TRUE(device->isOpen());
        Act(w, [&] { g.close(); });
        EXPECT_FALSE(device->isOpen());
        EXPECT_FALSE(g.MSComm1.portOpen());
        EXPECT_FALSE(g.Timer1.timerEnabled());
        EXPECT_EQ(g.GpsMode, 0);
        EXPECT_EQ(g.GpsContinuous, 0);
        EXPECT_EQ(g.Command14.caption(), "座標指示");
        EXPECT_EQ(g.Command13.caption(), "連続入力");
        // A fix after close() makes no click, because the port is closed.
        Receive(kFixA);
        EXPECT_TRUE(w->clicks.empty());
    }
}

// The chooser writes into the editor's origin boxes.
TEST_F(GpsFrameTest, ChooserAppliesRowNineAtLoadAndTheChosenRowAfter) {
    // Nonzero values show that loading the chooser overwrites the boxes with row 9.
    Origin("12", "34");
    Press(w->gps.Command12);
    auto* z = App::instance().find<zahyoukei>("zahyoukei");
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->caption(), "座標系の原点設定");
    // The list has 26 rows and is indexed from 0, so row r is index r - 1.
    EXPECT_EQ(z->List2.listCount(), 26);
    EXPECT_EQ(w->gps.Text5.text(), " 36");
    EXPECT_EQ(w->gps.Text3.text(), " 139.833333333333");
    EXPECT_EQ(z->Label17.caption(), CoordSystemTableRow(9).description);

    struct Case {
        int row;
        bool doubleClick;
        const char* lat;
        const char* lon;
    } cases[] = {{26, false, " 0", " 0"}, {22, true, " 0", " 135"}, {1, false, " 33", " 129.5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Act(z, [&] { z->List2.setListIndex(c.row - 1); });
        if (c.doubleClick) Act(z, [&] { z->List2.DblClick(); });
        else Press(z->Command3);
        EXPECT_EQ(w->gps.Text5.text(), c.lat);
        EXPECT_EQ(w->gps.Text3.text(), c.lon);
        EXPECT_EQ(z->Label17.caption(), CoordSystemTableRow(c.row).description);
    }

    // No selection: nothing changes, not even the label.
    Act(z, [&] { z->List2.setListIndex(-1); });
    Origin("1", "2");
    Press(z->Command3);
    EXPECT_EQ(w->gps.Text5.text(), "1");
    EXPECT_EQ(w->gps.Text3.text(), "2");
    EXPECT_EQ(z->Label17.caption(), CoordSystemTableRow(1).description);

    // Shown again while open: the same window, not loaded again.
    Press(w->gps.Command12);
    EXPECT_EQ(w->gps.Text5.text(), "1");
    // Closed and shown again: row 9 once more.
    Act(z, [&] { App::instance().unload(*z); });
    Press(w->gps.Command12);
    EXPECT_EQ(w->gps.Text5.text(), " 36");
}

}  // namespace
}  // namespace tv
