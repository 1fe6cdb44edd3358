// The canopy tomography window Laser2 against the simulated instruments: the
// run from file data alone, the scanning run and its rereading, refusals,
// and the file picker Laser5. A case runs on the application clock
// (FakeInstruments) and one on pseudo-terminals (PtyInstruments).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "instruments/laser2.h"
#include "instruments/laser3.h"
#include "instruments/laser4.h"
#include "platform/app.h"
#include "platform/textfile.h"
#include "tests/support/instrument_sims.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

// Splits text into CRLF-terminated lines and drops any trailing piece without a CRLF, so
// "a\r\nb\r\nc" gives {"a", "b"} and an empty string gives no lines; tests use it to count whole
// records.
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) break;
        out.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

// Registers all five forms by name in SetUp, so Show, find and the menu buttons can create and
// locate them through App.
class CanopyWindowTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        App& app = App::instance();
        app.registerForm<Laser1>("Laser1");
        app.registerForm<Laser2>("Laser2");
        app.registerForm<Laser3>("Laser3");
        app.registerForm<Laser4>("Laser4");
        app.registerForm<Laser5>("Laser5");
    }
    // Runs setText inside Act on the box's own form, so the edit goes through the same path as a
    // user's typing.
    static void Type(TextBox& box, const std::string& text) {
        Act(&box.form(), [&] { box.setText(text); });
    }
    // The area: x, y, z bounds and resolutions.
    static void Area(Laser2* w, const std::array<const char*, 9>& t) {
        // The order Text4..Text12 matches the nine entries of t: minimum, maximum and resolution
        // for x, then y, then z, as the refusal cases show (entries 4 and 5 set as 3 and 1 give "Y
        // maximum must be above").
        TextBox* boxes[9] = {&w->Text4, &w->Text5,  &w->Text6,  &w->Text7, &w->Text8,
                             &w->Text9, &w->Text10, &w->Text11, &w->Text12};
        for (int i = 0; i < 9; ++i) Type(*boxes[i], t[i]);
    }
    // Sets a check box's value through Act on its form; Check1 set to 1 asks the canopy window for
    // a run from file data only.
    static void Tick(CheckBox& box, int v) {
        Act(&box.form(), [&] { box.setValue(v); });
    }
};

// The menu's Command1 opens the canopy window and Command4 closes the menu, while the canopy
// window stays open for the picker checks.
TEST_F(CanopyWindowTest, TheMenuOpensTheWindowsAndTheDefaultsAreSet) {
    testing::FakeInstruments fake;
    fake.install();
    auto* menu = Show<Laser1>("Laser1");
    ASSERT_TRUE(menu);
    Press(menu->Command1);
    auto* w = App::instance().find<Laser2>("Laser2");
    ASSERT_TRUE(w);
    // The canopy window opens no port until a scanning run.
    EXPECT_EQ(fake.opens, 0);
    EXPECT_EQ(w->Text13.text(), "RawData.csv");
    EXPECT_EQ(w->Text22.text(), "Result.csv");
    EXPECT_EQ(w->Text23.text(), "2");
    EXPECT_EQ(w->Text24.text(), "10");
    EXPECT_EQ(w->Text21.text(), "0");
    EXPECT_EQ(w->Text25.text(), "1000");
    EXPECT_EQ(w->Text1.text(), "0");
    EXPECT_EQ(w->Text14.text(), "0");
    EXPECT_EQ(w->Text4.text(), "");
    EXPECT_EQ(w->Check4.value(), 1);
    EXPECT_EQ(w->Check1.value() + w->Check2.value() + w->Check3.value(), 0);
    Press(menu->Command4);
    EXPECT_FALSE(App::instance().find("Laser1"));

    // The picker shows the two names and writes them back with its folders.
    Press(w->Command3);
    auto* p = App::instance().find<Laser5>("Laser5");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Text1.text(), "RawData.csv");
    EXPECT_EQ(p->Text2.text(), "Result.csv");
    Type(p->Text1, "beams.csv");
    Press(p->Command1);
    // The picker writes back the typed name joined to the current folder, not the bare name it
    // showed.
    EXPECT_EQ(w->Text13.text(), JoinPath(std::filesystem::current_path().string(), "beams.csv"));
    EXPECT_FALSE(App::instance().find("Laser5"));
}

// An empty raw-data file that did not exist is created by the run, so the run yields no beams and
// every voxel stays at its missing value.
TEST_F(CanopyWindowTest, FileDataOnlyWithANewRawDataFile) {
    testing::FakeInstruments fake;
    fake.install();
    auto* w = Show<Laser2>("Laser2");
    Area(w, {"0", "2", "1", "0", "1", "1", "0", "3", "3"});
    Tick(w->Check1, 1);
    Type(w->Text13, "new.csv");
    Press(w->Command1);
    // No message box and no port opened: a file-data run never touches the instruments.
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(fake.opens, 0);
    EXPECT_EQ(w->Text15.text(), "Completed");
    EXPECT_EQ(w->Text20.text(), "");
    EXPECT_TRUE(FileExists("new.csv"));
    EXPECT_EQ(ReadRaw("new.csv"), "");
    const std::vector<std::string> result = Lines(ReadRaw("Result.csv"));
    ASSERT_GT(result.size(), 5u);
    EXPECT_EQ(result[1], "Source file: new.csv");
    EXPECT_EQ(result[4], "Z(vertical)  from -1 m to  3 m resolution  4  subareas");
    // Every voxel missing.
    EXPECT_EQ(ReadRaw("slicer.dat"), " 255 \r\n 255 \r\n 255 \r\n 255 \r\n");
    // The Result row ends with -255 once for each of the four voxels that slicer.dat lists as 255.
    EXPECT_NE(ReadRaw("Result.csv").find("1,1,4,0,2,0,1,2,3,-255,-255,-255,-255\r\n"), std::string::npos);
}

// Each case must raise exactly one message and stop before RawData.csv is made, with Go still
// enabled for the next attempt.
TEST_F(CanopyWindowTest, BoxesAreCheckedBeforeTheRun) {
    testing::FakeInstruments fake;
    fake.install();
    auto* w = Show<Laser2>("Laser2");
    struct Case {
        std::array<const char*, 9> area;
        const char* minSeg;
        const char* maxTrial;
        const char* says;
    } cases[] = {
        {{"", "", "", "", "", "", "", "", ""}, "2", "10", "X minimum needs a number"},
        {{"0", "2", "1", "3", "1", "1", "0", "3", "3"}, "2", "10", "Y maximum must be above"},
        {{"0", "2", "1", "0", "1", "1", "0", "3", "3"}, "two", "10", "Min beam segment"},
        {{"0", "2", "1", "0", "1", "1", "0", "3", "3"}, "2", "-1", "Max trial"},
    };
    // The same window is reused, so each case overwrites every box it depends on and clears
    // earlier messages first.
    for (const Case& k : cases) {
        messages.shown.clear();
        Area(w, k.area);
        Type(w->Text23, k.minSeg);
        Type(w->Text24, k.maxTrial);
        Press(w->Command1);
        ASSERT_EQ(messages.shown.size(), 1u) << k.says;
        EXPECT_NE(messages.shown[0].find(k.says), std::string::npos) << messages.shown[0];
        EXPECT_FALSE(FileExists("RawData.csv"));
        EXPECT_TRUE(w->Command1.enabled());
    }
    // A raw-data file that cannot be made stops the run with a status text.
    messages.shown.clear();
    Area(w, {"0", "2", "1", "0", "1", "1", "0", "3", "3"});
    Type(w->Text23, "2");
    Type(w->Text24, "10");
    // A raw-data path inside a missing folder fails at file creation; the failure shows in Text15,
    // not in a message box, and no Result.csv is written.
    Type(w->Text13, "no/such/folder/raw.csv");
    Press(w->Command1);
    EXPECT_NE(w->Text15.text().find("cannot be opened"), std::string::npos);
    EXPECT_FALSE(FileExists("Result.csv"));
}

// A scanning run over two small voxels far along +x, one shot each; the
// rerun from file data alone counts the same.
TEST_F(CanopyWindowTest, AScanningRunAndItsRereading) {
    testing::FakeInstruments fake;
    fake.install();
    // The raw rows end in ",30" for this 30000 reading, and the check at the end of the row
    // depends on it.
    fake.rangefinder.valueMm = 30000;
    auto* w = Show<Laser2>("Laser2");
    Area(w, {"10", "10.2", "1", "-0.1", "0.1", "1", "0", "0.2", "1"});
    // A max-trial value of 0 is accepted here, unlike -1 in the refusal cases.
    Type(w->Text24, "0");
    // A second "Go", "Quit" and "LOAD" while the run waits on the mount.
    int presses = 0;
    // The idle hook advances the application clock by the remaining wait, clamped to 1..10, so
    // waits lapse without real time passing; on the 20th idle call, mid-run, it presses Go, Quit
    // and LOAD, and the test expects two "run in progress" messages and the window still open.
    App::instance().setIdleHook([&](long long left) {
        App::instance().advanceClock(std::clamp<long long>(left, 1, 10));
        if (++presses == 20) {
            w->Command1.press();
            Press(w->Command2);
            Press(w->Command4);
        }
        return true;
    });
    // Returns only when the run has finished, since the hook drives every wait.
    Press(w->Command1);
    EXPECT_EQ(w->Text15.text(), "Completed");
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_NE(messages.shown[0].find("A run is in progress"), std::string::npos);
    EXPECT_NE(messages.shown[1].find("A run is in progress"), std::string::npos);
    EXPECT_TRUE(App::instance().find("Laser2"));
    EXPECT_EQ(w->Text19.text(), "2");
    EXPECT_EQ(w->Text16.text(), "1");
    EXPECT_EQ(w->Text18.text(), "2");
    const std::vector<std::string> raw = Lines(ReadRaw("RawData.csv"));
    ASSERT_EQ(raw.size(), 2u);
    EXPECT_NE(raw[0].find(",\"0\","), std::string::npos);
    EXPECT_EQ(raw[0].substr(raw[0].size() - 3), ",30");
    // The rangefinder switched off, both ports closed.
    ASSERT_FALSE(fake.rangefinder.commands.empty());
    EXPECT_EQ(fake.rangefinder.commands.back(), "b");
    EXPECT_FALSE(w->MSComm1.portOpen());
    EXPECT_FALSE(w->MSComm2.portOpen());
    // The trace keeps the counters of the last run; a positive VoxelSum total shows that beams
    // reached the voxels.
    ASSERT_TRUE(w->trace());
    const CanopyCounters scanned = w->trace()->counters;
    float entered = 0;
    for (float v : scanned.VoxelSum) entered += v;
    EXPECT_GT(entered, 0);
    const std::string scannedResult = ReadRaw("Result.csv");

    // The rerun from the file must open no port, reproduce the same counters and Result.csv byte
    // for byte, and leave RawData.csv at two rows instead of appending to it.
    const int opens = fake.opens;
    Tick(w->Check1, 1);
    Press(w->Command1);
    EXPECT_EQ(w->Text15.text(), "Completed");
    EXPECT_EQ(fake.opens, opens);
    EXPECT_EQ(w->Text20.text(), "2");
    EXPECT_EQ(w->trace()->counters.VoxelSum, scanned.VoxelSum);
    EXPECT_EQ(w->trace()->counters.SegReach, scanned.SegReach);
    EXPECT_EQ(w->trace()->counters.SegPass, scanned.SegPass);
    EXPECT_EQ(w->trace()->counters.SegStop, scanned.SegStop);
    EXPECT_EQ(ReadRaw("Result.csv"), scannedResult);
    EXPECT_EQ(Lines(ReadRaw("RawData.csv")).size(), 2u);
}

TEST_F(CanopyWindowTest, AScanningRunOverPseudoTerminals) {
    // The 2 passed to PtyInstruments slows the simulated instruments, as its own comment says, so
    // the waits still lapse on a loaded machine.
    testing::PtyInstruments pty(2);  // slow enough for a loaded machine: the waits lapse on the scaled clock
    ASSERT_TRUE(pty.ok());
    pty.install();
    // with hands over the simulated mount and rangefinder; only the rangefinder reading is
    // changed, so raw rows end in ",25".
    pty.with([](testing::MountModel&, testing::RangefinderModel& r) { r.valueMm = 25000; });
    auto* w = Show<Laser2>("Laser2");
    Area(w, {"10", "10.2", "1", "-0.1", "0.1", "1", "0", "0.2", "1"});
    Type(w->Text24, "0");
    Press(w->Command1);
    EXPECT_EQ(w->Text15.text(), "Completed");
    EXPECT_EQ(w->Text19.text(), "2");
    const std::vector<std::string> raw = Lines(ReadRaw("RawData.csv"));
    ASSERT_EQ(raw.size(), 2u);
    EXPECT_EQ(raw[1].substr(raw[1].size() - 3), ",25");
    EXPECT_FALSE(w->MSComm1.portOpen());
    const CanopyCounters scanned = w->trace()->counters;
    Tick(w->Check1, 1);
    Press(w->Command1);
    EXPECT_EQ(w->Text20.text(), "2");
    EXPECT_EQ(w->trace()->counters.VoxelSum, scanned.VoxelSum);
    EXPECT_EQ(w->trace()->counters.SegReach, scanned.SegReach);
    EXPECT_EQ(w->trace()->counters.SegStop, scanned.SegStop);
    // The serving thread reads the switching-off command on its own time:
    // give it a moment after the port closed.
    std::string commands;
    // Polls up to 500 times at 10 ms, about five seconds in all, until the rangefinder's last
    // command is "b".
    for (int i = 0; i < 500 && commands != "b"; ++i) {
        pty.with([&](testing::MountModel&, testing::RangefinderModel& r) { commands = r.commands.back(); });
        if (commands != "b") std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(commands, "b");
}

// No instruments are installed here: LOAD only reads transdata.csv, and its first press, before
// the file exists, names that file in the status text.
TEST_F(CanopyWindowTest, LoadTakesTheTransformAndKeepsItOnAFault) {
    auto* w = Show<Laser2>("Laser2");
    Press(w->Command4);
    EXPECT_NE(w->Text15.text().find("transdata.csv"), std::string::npos);
    // Thirteen records: the first three show in Text1..Text3 divided by 100 (100 gives 1, 50 gives
    // 0.5), and the third field of the last record shows in Text14.
    WriteRaw("transdata.csv", "100\r\n200\r\n50\r\n0\r\n1\r\n0\r\n-1\r\n0\r\n0\r\n0\r\n0\r\n1\r\n0,0,90\r\n");
    Press(w->Command4);
    EXPECT_EQ(w->Text1.text(), "1");
    EXPECT_EQ(w->Text2.text(), "2");
    EXPECT_EQ(w->Text3.text(), "0.5");
    EXPECT_EQ(w->Text14.text(), "90");
    // The loaded matrix has tmuv[0][1] equal to 1 and rtmuv[1][0] equal to 1, one the transpose of
    // the other at these entries.
    EXPECT_FLOAT_EQ(w->frame().tmuv[0][1], 1);
    EXPECT_FLOAT_EQ(w->frame().rtmuv[1][0], 1);
}

}  // namespace
}  // namespace tv
