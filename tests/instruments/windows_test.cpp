// The total-station window Laser3 and the manual window Laser4 against the
// simulated instruments on the application clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/numform.h"
#include "instruments/laser3.h"
#include "instruments/laser4.h"
#include "platform/app.h"
#include "platform/textfile.h"
#include "tests/support/instrument_sims.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

class InstrumentWindowTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        fake.install();
        App::instance().registerForm<Laser3>("Laser3");
        App::instance().registerForm<Laser4>("Laser4");
        fake.mount.alt = 45.5;
        fake.mount.azm = 123.75;
    }
    std::vector<std::string> Shown() const { return messages.shown; }
    static void Type(TextBox& box, const std::string& text) {
        Act(&box.form(), [&] { box.setText(text); });
    }

    testing::FakeInstruments fake;
};

TEST_F(InstrumentWindowTest, ManualMeasureShowsTheReadingAndThePoint) {
    auto* w = Show<Laser4>("Laser4");
    ASSERT_TRUE(w->MSComm1.portOpen() && w->MSComm2.portOpen());
    Press(w->Command4);
    EXPECT_EQ(w->Text8.text(), "45.5");
    EXPECT_EQ(w->Text9.text(), "123.75");
    EXPECT_EQ(w->Text10.text(), "85");
    const Vec3 p = InstrumentPoint(45.5, 123.75, 85);
    EXPECT_EQ(w->Text11.text(), PlainText(p[0]));
    EXPECT_EQ(w->Text12.text(), PlainText(p[1]));
    EXPECT_EQ(w->Text13.text(), PlainText(p[2]));
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(w->Command4.enabled());

    // A failed distance and a failed mount reading each show nothing new.
    fake.rangefinder.measure = [] { return std::string("@E255\r\n"); };
    fake.mount.alt = 10;
    Press(w->Command4);
    EXPECT_EQ(w->Text10.text(), "");
    EXPECT_EQ(w->Text11.text(), PlainText(p[0]));
    fake.rangefinder.measure = nullptr;
    fake.mount.altitudeReply =
        "+10\xDF"
        "00:00#";
    Press(w->Command4);
    EXPECT_EQ(w->Text4.text(), "+10ﾟ00:00#");
    EXPECT_EQ(w->Text11.text(), PlainText(p[0]));
}

TEST_F(InstrumentWindowTest, ManualSlewEchoesTheFoldedTargetAndMeasuresAnyway) {
    auto* w = Show<Laser4>("Laser4");
    fake.mount.alt = 9.5;
    fake.mount.azm = 271.5;
    Type(w->Text5, "10");
    Type(w->Text6, "270");
    Press(w->Command3);
    EXPECT_EQ(w->Text5.text(), "10");
    EXPECT_EQ(w->Text6.text(), "-90");
    EXPECT_EQ(w->Text14.text(), "Ok");
    EXPECT_NEAR(fake.mount.azm, 270, 1);
    // The measurement came after the slew: the distance first, then the mount.
    EXPECT_EQ(w->Text10.text(), "85");
    EXPECT_FALSE(w->Text11.text().empty());
    // A refused target: "Out of range", and the measurement all the same.
    fake.rangefinder.commands.clear();
    fake.rangefinder.valueMm = 1200;
    Type(w->Text5, "89");
    Press(w->Command3);
    EXPECT_EQ(w->Text14.text(), "Out of range");
    EXPECT_EQ(w->Text10.text(), "120");
    // A target that is not a number.
    Type(w->Text5, "high");
    Press(w->Command3);
    EXPECT_EQ(Shown(),
              std::vector<std::string>{"Tovelari: The slew target needs an altitude and an azimuth in degrees."});
}

TEST_F(InstrumentWindowTest, ManualDirectCommands) {
    auto* w = Show<Laser4>("Laser4");
    // The mount: "~" and "@" become their bytes, nothing is added.
    Type(w->Text3, ":Sa+45~30#@");
    Press(w->Command2);
    EXPECT_EQ(fake.mount.commands, (std::vector<std::string>{":Sa+45\xDF"
                                                             "30#",
                                                             "\x06"}));
    Act(w, [&] { w->MSComm2.pump(); });
    EXPECT_EQ(w->Text4.text(), "A");
    // The replies build up in Text4 until one ends in "#"; the next Go
    // then starts the box anew.
    Type(w->Text3, ":GA#");
    Press(w->Command2);
    Act(w, [&] { w->MSComm2.pump(); });
    EXPECT_EQ(w->Text4.text(), "A+45ﾟ30#");
    Press(w->Command2);
    Act(w, [&] { w->MSComm2.pump(); });
    EXPECT_EQ(w->Text4.text(), "+45ﾟ30#");
    // A reply still open: the next one is appended.
    Act(w, [&] { w->MSComm2.deliver("+4"); });
    Press(w->Command2);
    Act(w, [&] { w->MSComm2.pump(); });
    EXPECT_EQ(w->Text4.text(), "+45ﾟ30#+4+45ﾟ30#");
    // The rangefinder: "a", a pause of 2 s, then the command.
    Type(w->Text1, "g");
    const long long start = App::instance().clockMs();
    Press(w->Command1);
    EXPECT_GE(App::instance().clockMs() - start, 2000);
    EXPECT_EQ(fake.rangefinder.commands, (std::vector<std::string>{"a", "g"}));
    EXPECT_TRUE(w->Command1.enabled());
}

TEST_F(InstrumentWindowTest, TheLaserSwitchAndItsRefusal) {
    auto* w = Show<Laser4>("Laser4");
    Act(w, [&] { w->Check1.setValue(1); });
    EXPECT_EQ(fake.rangefinder.commands, (std::vector<std::string>{"a", "a", "o"}));
    fake.rangefinder.commands.clear();
    Act(w, [&] { w->Check1.setValue(0); });
    EXPECT_EQ(fake.rangefinder.commands, (std::vector<std::string>{"a", "a", "p", "b"}));
    // Without ports the switch is refused and the box goes back.
    Act(w, [&] { w->link().close(); });
    Act(w, [&] { w->Check1.setValue(1); });
    EXPECT_EQ(w->Check1.value(), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Tovelari: The instrument ports are not open."});
}

TEST_F(InstrumentWindowTest, APortBelongsToOneWindow) {
    auto* station = Show<Laser3>("Laser3");
    ASSERT_TRUE(station->link().isOpen());
    auto* manual = Show<Laser4>("Laser4");
    EXPECT_FALSE(manual->link().isOpen());
    Press(manual->Command4);
    EXPECT_EQ(Shown(),
              (std::vector<std::string>{"Tovelari: Serial port 2 (laser rangefinder) is in use by another window.",
                                        "Tovelari: The instrument ports are not open."}));
    EXPECT_EQ(manual->Text8.text(), "");
    // Closing the total station frees the ports.
    Act(station, [&] { station->Command5.press(); });
    EXPECT_EQ(App::instance().find("Laser3"), nullptr);
    EXPECT_EQ(SerialPort::holderOf(1), nullptr);
    EXPECT_EQ(SerialPort::holderOf(2), nullptr);
}

TEST_F(InstrumentWindowTest, ASecondOperationOnADeviceInUseIsRefused) {
    auto* w = Show<Laser4>("Laser4");
    // While "Measure" waits for the distance, the jog and the rangefinder
    // "Go" are refused; the measurement goes on undisturbed.
    fake.rangefinder.delayMs = 3000;
    bool tried = false;
    App::instance().setIdleHook([&](long long left) {
        App::instance().advanceClock(std::clamp<long long>(left, 1, 10));
        if (!tried && fake.rangefinder.commands.size() == 3) {
            tried = true;
            Press(w->Command6);
            Press(w->Command1);
        }
        return true;
    });
    Press(w->Command4);
    EXPECT_TRUE(tried);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Tovelari: The telescope mount is in use by another operation.",
                                                 "Tovelari: The laser rangefinder is in use by another operation."}));
    EXPECT_EQ(w->Text10.text(), "85");
    EXPECT_EQ(fake.rangefinder.commands, (std::vector<std::string>{"a", "a", "g", "b"}));
}

TEST_F(InstrumentWindowTest, TotalStationSavesItsTransformAtLoad) {
    Show<Laser3>("Laser3");
    auto* w = App::instance().find<Laser3>("Laser3");
    EXPECT_EQ(w->Label44.caption(), "direct input");
    EXPECT_EQ(w->Label29.caption(), "no data");
    Press(w->Command10);
    EXPECT_EQ(testing::FileTest::ReadRaw("transdata.csv"),
              "0\r\n0\r\n0\r\n1\r\n0\r\n0\r\n0\r\n1\r\n0\r\n0\r\n0\r\n1\r\n0,0,0\r\n");
    // Before any fit "Measure" shows the machine coordinates.
    Press(w->Command4);
    const Vec3 p = StationPoint(45.5, 123.75, 85);
    EXPECT_EQ(w->Text11.text(), PlainText(p[0]));
    EXPECT_EQ(w->Text13.text(), PlainText(p[2]));
    EXPECT_EQ(w->Text8.text(), "45.5");
    EXPECT_EQ(w->Text10.text(), "85");
    // An unwritable file is reported.
    std::filesystem::remove("transdata.csv");
    std::filesystem::create_directory("transdata.csv");
    Press(w->Command10);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Tovelari: " + StartFolderWriteText("transdata.csv")});
}

TEST_F(InstrumentWindowTest, ControlPointsMeasuredSavedAndLoaded) {
    auto* w = Show<Laser3>("Laser3");
    Type(w->Text5, "100");
    Type(w->Text6, "200");
    Type(w->Text7, "50");
    Press(w->Command1);
    const Vec3 p1 = StationPoint(45.5, 123.75, 85);
    EXPECT_EQ(w->Label29.caption(), PlainText(p1[0]));
    EXPECT_EQ(w->Label31.caption(), PlainText(p1[2]));
    // The true values are those of the boxes when measured.
    Type(w->Text5, "999");
    // Point 2 measured with empty boxes.
    Press(w->Command2);
    Press(w->Command16);
    const std::string m1 = RecordNumber(p1[0]) + "," + RecordNumber(p1[1]) + "," + RecordNumber(p1[2]);
    EXPECT_EQ(testing::FileTest::ReadRaw("controlpoints.csv"),
              m1 + ",\"100\",\"200\",\"50\",1\r\n" + m1 + ",\"\",\"\",\"\",1\r\n,,,,,,0\r\n,,,,,,0\r\n");

    // A record with flag 0: "no data", its boxes kept.
    testing::FileTest::WriteRaw("controlpoints.csv",
                                "1,2,3,\"4\",\"5\",\"6\",0\r\n7,8,9,10,11,12,1\r\n,,,,,,0\r\n,,,,,,0\r\n");
    Press(w->Command17);
    EXPECT_EQ(w->Label29.caption(), "no data");
    EXPECT_EQ(w->Text5.text(), "999");
    EXPECT_EQ(w->Label32.caption(), "7");
    EXPECT_EQ(w->Text14.text(), "10");
    // A short file: a message, nothing changed.
    testing::FileTest::WriteRaw("controlpoints.csv", "1,2,3\r\n");
    Press(w->Command17);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Tovelari: controlpoints.csv: record 1 is missing."});
    EXPECT_EQ(w->Label32.caption(), "7");
}

TEST_F(InstrumentWindowTest, AFailedReadingIsNoControlPoint) {
    auto* w = Show<Laser3>("Laser3");
    fake.rangefinder.measure = [] { return std::string("@E256\r\n"); };
    Type(w->Text5, "1");
    Press(w->Command1);
    EXPECT_EQ(w->Label29.caption(), "no data");
    EXPECT_TRUE(w->table()[0].machine[0].empty());
    // "Measure" shows nothing new; the rangefinder's reply stays in its line.
    Press(w->Command4);
    EXPECT_EQ(w->Text11.text(), "");
    EXPECT_EQ(w->Label45.caption(), "@E256\r\n");
    // A silent rangefinder: the same after its time-out.
    fake.rangefinder.measure = nullptr;
    fake.rangefinder.silent = true;
    Press(w->Command1);
    EXPECT_EQ(w->Label29.caption(), "no data");
    EXPECT_EQ(w->Label45.caption(), "Time out");
}

TEST_F(InstrumentWindowTest, AStoppedFitLeavesTheTransform) {
    auto* w = Show<Laser3>("Laser3");
    Type(w->Text20, "10");
    Type(w->Text21, "20");
    Type(w->Text22, "30");
    Type(w->Text1, "0");
    Press(w->Command15);
    EXPECT_EQ(w->Label44.caption(), "ok");
    EXPECT_EQ(w->Label66.caption(), "by direct input");
    // Crossing bounds of the translation length.
    testing::FileTest::WriteRaw("controlpoints.csv",
                                "1,0,0,100,0,0,1\r\n1,0,0,1,0,0,1\r\n0,1,0,0,1,0,1\r\n,,,,,,0\r\n");
    Press(w->Command17);
    Press(w->Command13);
    EXPECT_EQ(w->Label44.caption(), "Error (rmax < rmin)");
    EXPECT_EQ(w->Label66.caption(), "by direct input");
    EXPECT_EQ(w->transform().translation, (Vec3{10, 20, 30}));
    EXPECT_EQ(w->Text20.text(), "0");
    // "Measure" still shifts by the typed position, the heights included.
    Press(w->Command4);
    const Vec3 p = StationPoint(45.5, 123.75, 85);
    EXPECT_EQ(w->Text13.text(), PlainText(p[2] + 30));
    Press(w->Command10);
    EXPECT_EQ(testing::FileTest::ReadRaw("transdata.csv").substr(0, 16), "\"10\"\r\n\"20\"\r\n\"30\"");

    // Only point 1 with data: insufficient for both searches.
    testing::FileTest::WriteRaw("controlpoints.csv", "1,0,0,1,0,0,1\r\n,,,,,,0\r\n,,,,,,0\r\n,,,,,,0\r\n");
    Press(w->Command17);
    Type(w->Text1, "5");
    Press(w->Command14);
    EXPECT_EQ(w->Label44.caption(), "insufficient data");
    EXPECT_EQ(w->Text1.text(), "0");
    EXPECT_EQ(w->Label66.caption(), "by direct input");
}

TEST_F(InstrumentWindowTest, NothingReadsOrReplacesTheTransformDuringASearch) {
    auto* w = Show<Laser3>("Laser3");
    testing::FileTest::WriteRaw("controlpoints.csv",
                                "100,0,0,100,0,0,1\r\n0,100,0,0,100,0,1\r\n0,0,100,0,0,100,1\r\n,,,,,,0\r\n");
    Press(w->Command17);
    int tries = 0;
    App::instance().setYieldHook([&] {
        if (tries++ > 0) return;
        for (CommandButton* b : {&w->Command4, &w->Command1, &w->Command16, &w->Command17, &w->Command10, &w->Command12,
                                 &w->Command13, &w->Command15})
            Press(*b);
    });
    Press(w->Command14);
    App::instance().setYieldHook(nullptr);
    EXPECT_EQ(Shown().size(), 8u);
    for (const std::string& m : Shown())
        EXPECT_EQ(m, "Tovelari: The transformation is being searched: wait until the search ends.");
    EXPECT_EQ(w->Label66.caption(), " 3point adjst  trnsl+azm+alt");
    EXPECT_EQ(w->Label44.caption(), "Accuracy  0cm  ok");
    EXPECT_EQ(w->Label29.caption(), "100");
    EXPECT_TRUE(fake.mount.commands.empty());
}

TEST_F(InstrumentWindowTest, JogSteps) {
    auto* w = Show<Laser3>("Laser3");
    // "^" above 86.9 asks for more than 88 degrees.
    fake.mount.alt = 87;
    fake.mount.azm = 10;
    Press(w->Command6);
    EXPECT_EQ(w->Label46.caption(), "Out of range");
    // "<" at 270 aims at -91.1.
    fake.mount.alt = 20;
    fake.mount.azm = 270;
    Press(w->Command8);
    EXPECT_EQ(w->Label46.caption(), "Ok");
    EXPECT_NEAR(fake.mount.azm, 268.9, 1);
    // A failed reading moves nothing.
    fake.mount.commands.clear();
    fake.mount.altitudeReply = "bad#";
    Press(w->Command9);
    EXPECT_EQ(fake.mount.commands, std::vector<std::string>{":GA#"});
    EXPECT_EQ(w->Label46.caption(), "bad#");
}

}  // namespace
}  // namespace tv
