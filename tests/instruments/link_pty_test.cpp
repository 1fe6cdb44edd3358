// The instrument windows over real serial ports: the mount and the
// rangefinder simulated on pseudo-terminals (tests/support/instrument_sims.h),
// the simulation's time and the application's running ten times faster than
// the wall clock.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "core/numform.h"
#include "instruments/laser3.h"
#include "instruments/laser4.h"
#include "platform/app.h"
#include "tests/support/instrument_sims.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

// Each test starts with the simulated mount and rangefinder on pseudo-terminals and both laser
// windows registered, so that Show can build them by name. SetUp asserts ok() before install(), so
// a failed pseudo-terminal setup stops the test here instead of showing up later as an unopened
// port.
class PtyInstrumentTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(pty.ok());
        // install() runs before any window is shown, so each test's window opens its ports only
        // after the simulators are in place.
        pty.install();
        App::instance().registerForm<Laser3>("Laser3");
        App::instance().registerForm<Laser4>("Laser4");
    }
    testing::PtyInstruments pty{10};
};

// The mount starts at azimuth 190, which folds to -170, and is sent to 170. The short way is 20
// degrees down through 180, but the expected path runs about 340 degrees up through 0, so turned
// must exceed 330. The rangefinder's 12345 mm is expected as 1234.5 in Text10.
TEST_F(PtyInstrumentTest, SlewsAcrossTheFoldAndMeasuresThere) {
    pty.with([](testing::MountModel& m, testing::RangefinderModel& r) {
        m.alt = 20;
        m.azm = 190;
        r.valueMm = 12345;
    });
    auto* w = Show<Laser4>("Laser4");
    ASSERT_TRUE(w->link().isOpen());
    // Act makes the text edits inside a window event, the way a user's typing would arrive.
    Act(w, [&] {
        w->Text5.setText("30");
        w->Text6.setText("170");
    });
    Press(w->Command3);
    EXPECT_EQ(w->Text14.text(), "Ok");
    EXPECT_EQ(w->Text10.text(), "1234.5");
    // The simulator state is read through pty.with, the same access the test used to set it.
    double alt = 0, azm = 0, turned = 0;
    pty.with([&](testing::MountModel& m, testing::RangefinderModel&) {
        alt = m.alt;
        azm = m.azm;
        turned = m.turned;
    });
    EXPECT_NEAR(alt, 30, 1);
    EXPECT_NEAR(azm, 170, 1);
    EXPECT_GT(turned, 330);  // up through azimuth 0
    // The mount stops only within about a degree of its target, so the expected point is computed
    // from the altitude and azimuth the window displays, parsed strictly, not from the requested
    // 30 and 170.
    double shownAlt = 0, shownAzm = 0;
    ASSERT_TRUE(StrictNumber(w->Text8.text(), shownAlt));
    ASSERT_TRUE(StrictNumber(w->Text9.text(), shownAzm));
    // The point of the reading shown (its texts hold 15 digits).
    const Vec3 p = InstrumentPoint(shownAlt, shownAzm, 1234.5);
    double x = 0, z = 0;
    ASSERT_TRUE(StrictNumber(w->Text11.text(), x));
    ASSERT_TRUE(StrictNumber(w->Text13.text(), z));
    EXPECT_NEAR(x, p[0], 1e-9);
    EXPECT_NEAR(z, p[2], 1e-9);
}

// 25000 mm becomes 2500 cm for StationPoint. Command4 is expected to show x, y and z in the
// PlainText form. Each of Command1, Command2, Command3 and Command11 is then expected to copy the
// same x and z into its own pair of labels, and Label45 keeps the raw reply with its CR LF.
TEST_F(PtyInstrumentTest, TheTotalStationMeasuresTheSimulatedPoint) {
    pty.with([](testing::MountModel& m, testing::RangefinderModel& r) {
        m.alt = 12.5;
        m.azm = 300.25;
        r.valueMm = 25000;
    });
    auto* w = Show<Laser3>("Laser3");
    ASSERT_TRUE(w->link().isOpen());
    const Vec3 p = StationPoint(12.5, 300.25, 2500);
    Press(w->Command4);
    EXPECT_EQ(w->Text11.text(), PlainText(p[0]));
    EXPECT_EQ(w->Text12.text(), PlainText(p[1]));
    EXPECT_EQ(w->Text13.text(), PlainText(p[2]));
    for (CommandButton* b : {&w->Command1, &w->Command2, &w->Command3, &w->Command11}) Press(*b);
    for (Label* l : {&w->Label29, &w->Label32, &w->Label35, &w->Label56}) EXPECT_EQ(l->caption(), PlainText(p[0]));
    for (Label* l : {&w->Label31, &w->Label34, &w->Label37, &w->Label58}) EXPECT_EQ(l->caption(), PlainText(p[2]));
    EXPECT_EQ(w->Label45.caption(), "?\r\n");
}

// Both devices stay silent at first, so the mount read lapses: Text4 shows "Time out", no altitude
// is shown, and at least kReplyWaitMs passes on the application clock. The three presses check
// that the window still works after each kind of timeout.
TEST_F(PtyInstrumentTest, SilentDevicesLapseEveryWait) {
    pty.with([](testing::MountModel& m, testing::RangefinderModel& r) {
        m.silent = true;
        r.silent = true;
    });
    auto* w = Show<Laser4>("Laser4");
    // clockMs is the application clock, which runs ahead of the wall clock, so these waits do not
    // cost their full time in real seconds.
    long long start = App::instance().clockMs();
    Press(w->Command4);
    EXPECT_EQ(w->Text4.text(), "Time out");
    EXPECT_EQ(w->Text8.text(), "");
    EXPECT_GE(App::instance().clockMs() - start, kReplyWaitMs);
    // With the mount answering, the rangefinder's first acknowledgement
    // lapses after the 2 s pause and 5 s.
    pty.with([](testing::MountModel& m, testing::RangefinderModel&) { m.silent = false; });
    start = App::instance().clockMs();
    Press(w->Command4);
    EXPECT_FALSE(w->Text8.text().empty());
    EXPECT_EQ(w->Text2.text(), "Time out");
    EXPECT_EQ(w->Text10.text(), "");
    EXPECT_EQ(w->Text11.text(), "");
    EXPECT_GE(App::instance().clockMs() - start, 2000 + kReplyWaitMs);
    // The window stays usable.
    pty.with([](testing::MountModel&, testing::RangefinderModel& r) { r.silent = false; });
    // With both devices answering, the simulator's default reading is expected to show as 85.
    Press(w->Command4);
    EXPECT_EQ(w->Text10.text(), "85");
    EXPECT_FALSE(w->Text11.text().empty());
}

// After Command5, App::find returning null shows the window is gone. Once stop() is called, both
// simulated ends must report closed; the flag picks the side, with true being the side that
// push(true, …) feeds mount replies into.
TEST_F(PtyInstrumentTest, ClosingTheWindowClosesBothPorts) {
    auto* w = Show<Laser4>("Laser4");
    ASSERT_TRUE(w->link().isOpen());
    Press(w->Command4);
    EXPECT_EQ(w->Text10.text(), "85");
    Press(w->Command5);
    EXPECT_EQ(App::instance().find("Laser4"), nullptr);
    pty.stop();
    EXPECT_TRUE(pty.closed(true));
    EXPECT_TRUE(pty.closed(false));
}

// 10000 azimuth replies of 7 bytes each make 70000 bytes, with azimuths stepping by 0.0361 up to
// about 361 degrees. MSComm2 is pumped inside window events every 200 µs until the link's buffer b
// holds all the bytes or 60 s of wall time pass. The byte-for-byte comparison catches both lost
// and reordered bytes.
TEST_F(PtyInstrumentTest, TenThousandMountRepliesStreamWithoutALoss) {
    auto* w = Show<Laser4>("Laser4");
    ASSERT_TRUE(w->link().isOpen());
    std::string all;
    for (int i = 0; i < 10000; ++i) all += testing::MountModel::AzimuthReply(i * 0.0361);
    ASSERT_EQ(all.size(), 70000u);
    pty.push(true, all);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (w->link().b.size() < all.size() && std::chrono::steady_clock::now() < until) {
        Act(w, [&] { w->MSComm2.pump(); });
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(w->link().b, all);
}

}  // namespace
}  // namespace tv
