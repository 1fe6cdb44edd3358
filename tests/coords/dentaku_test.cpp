#include "coords/dentaku.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/coord_systems.h"
#include "platform/serial.h"
#include "tests/support/layout_check.h"
#include "tests/support/pty_receiver.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

using testing::WindowTest;

const char* kGga = "$GPGGA,012345,3540.500,N,13945.000,E,1,07,1.2,35.4,M,39.9,M,,\r\n";

std::vector<std::string> SetupLines(const std::string& mask) {
    return {"$JRESET",
            "$JBIN,Bin1,0",
            "$JBIN,Bin2,0",
            "$JBIN,Bin80,0",
            "$JBIN,Bin95,0",
            "$JBIN,Bin96,0",
            "$JBIN,Bin97,0",
            "$JBIN,Bin98,0",
            "$JBIN,Bin99,0",
            "$JDIFF,BEACON",
            mask,
            "$JASC,GPGGA,1",
            "$JASC,GPVTG,1",
            "$JASC,GPGSV,1",
            "$JSAVE"};
}

class DentakuTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        SetSerialBackendFactory([this] {
            auto d = std::make_unique<ScriptedSerialDevice>();
            device = d.get();
            return d;
        });
        App::instance().registerForm<dentaku>("dentaku");
        w = Show<dentaku>("dentaku");
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override {
        WindowTest::TearDown();
        SetSerialBackendFactory({});
    }
    void Set(TextBox& t, const std::string& v) {
        Act(w, [&] { t.setText(v); });
    }
    void ApplyRow(int row) {
        Act(w, [&] {
            w->Block.List2.setListIndex(row - 1);
            w->Block.Command3.press();
        });
    }
    void Receive(const std::string& bytes) {
        Act(w, [&] { w->MSComm1.deliver(bytes); });
    }
    // The boxes the calculator writes, in one text.
    std::string Boxes() const {
        std::string s;
        for (const TextBox* t : {&w->Text3, &w->Text4, &w->Text5, &w->Text6, &w->Text7, &w->Text8, &w->Text9,
                                 &w->Text10, &w->Text11, &w->Text12, &w->Text13, &w->Block.Text2})
            s += t->text() + "|";
        return s;
    }
    // The boxes a conversion reads or writes besides its results, in one text.
    std::string Inputs() const {
        std::string t;
        for (const TextBox* b : {&w->Text5, &w->Text6, &w->Text7, &w->Text8, &w->Text9, &w->Text10, &w->Text11,
                                 &w->Text12, &w->Block.Text1, &w->Block.Text2})
            t += b->text() + "|";
        return t;
    }
    // The inputs as a refusal leaves them: a position typed in degrees,
    // minutes and seconds (Command1) takes with it the decimal degrees of
    // the conversion before.
    std::string InputsAfterRefusal(const CommandButton& button, const std::string& typed) const {
        if (&button != &w->Command1) return typed;
        std::string t;
        std::size_t at = 0;
        for (int box = 0; box < 10; ++box) {
            const std::size_t bar = typed.find('|', at);
            if (box != 6 && box != 7) t += typed.substr(at, bar - at);
            t += "|";
            at = bar + 1;
        }
        return t;
    }
    // Presses a conversion button on the boxes as they stand and checks its
    // refusal: the one message, the results emptied, and the inputs as a
    // refusal leaves them.
    void ExpectRefused(CommandButton& button, const std::string& message) {
        const std::string typed = Inputs();
        messages.shown.clear();
        Press(button);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0], message);
        for (const TextBox* t : {&w->Text3, &w->Text4, &w->Text13}) EXPECT_EQ(t->text(), "") << t->name();
        EXPECT_EQ(Inputs(), InputsAfterRefusal(button, typed));
    }
    dentaku* w = nullptr;
    ScriptedSerialDevice* device = nullptr;
};

TEST_F(DentakuTest, LoadsWithSystemNineTheWorldDatumAndEmptyReadouts) {
    EXPECT_EQ(w->caption(), "緯度・経度から都市計画図の平面直交座標へBL INTO NE");
    EXPECT_EQ(w->Block.List2.listCount(), 26);
    EXPECT_EQ(w->Block.List2.listIndex(), 8);
    EXPECT_EQ(w->Block.Text1.text(), " 36");
    EXPECT_EQ(w->Block.Text2.text(), " 139.833333333333");
    EXPECT_EQ(w->Block.Label17.caption(), CoordSystemTableRow(9).description);
    EXPECT_TRUE(w->Block.Option1002.value());
    EXPECT_EQ(w->Block.Option1001.caption(), "日本測地系TKY");
    EXPECT_EQ(w->Block.Option1002.caption(), "世界測地系JGD");
    for (const TextBox* t : {&w->Text3, &w->Text4, &w->Text5, &w->Text6, &w->Text7, &w->Text8, &w->Text9, &w->Text10,
                             &w->Text11, &w->Text12})
        EXPECT_EQ(t->text(), "0") << t->name();
    EXPECT_EQ(w->Text13.text(), "");
    EXPECT_EQ(w->Text140.text(), "1");
    EXPECT_EQ(w->Text149.text(), "");
    EXPECT_EQ(w->Command140.caption(), "GPS off");
    for (const Label* l : {&w->Label140, &w->Label141, &w->Label142, &w->Label143, &w->Label144})
        EXPECT_EQ(l->caption(), "") << l->name();
}

TEST_F(DentakuTest, DegreesMinutesSecondsToDecimalAndBack) {
    Set(w->Text5, "35");
    Set(w->Text6, "40");
    Set(w->Text7, "30");
    Set(w->Text8, "139");
    Set(w->Text9, "45");
    Set(w->Text10, "0");
    Press(w->Command1);
    EXPECT_EQ(w->Text11.text(), " 35.675");
    EXPECT_EQ(w->Text12.text(), " 139.75");
    // A point on a cell boundary belongs to the cell north and east of it.
    EXPECT_EQ(w->Text13.text(), "5339-46-10");

    Set(w->Text11, "35.675");
    Press(w->Command2);
    EXPECT_EQ(w->Text5.text(), " 35");
    EXPECT_EQ(w->Text6.text(), " 40");
    double s = std::stod(w->Text7.text());
    EXPECT_NEAR(s, 30, 1e-9);
    EXPECT_EQ(w->Text8.text(), " 139");
    EXPECT_EQ(w->Text9.text(), " 45");
    EXPECT_NEAR(std::stod(w->Text10.text()), 0, 1e-9);
}

// Reference values from PROJ (cs2cs, tmerc without false origin).
TEST_F(DentakuTest, ProjectionAgreesWithProjForBothDatumsAndTheMeshCodeStays) {
    Set(w->Text11, "35.675");
    Set(w->Text12, "139.75");
    Press(w->Command2);
    EXPECT_NEAR(std::stod(w->Text3.text()), -7543.594823, 1e-3);
    EXPECT_NEAR(std::stod(w->Text4.text()), -36053.892094, 1e-3);
    const std::string world = w->Text3.text() + w->Text4.text(), mesh = w->Text13.text();
    Act(w, [&] { w->Block.Option1001.setValue(true); });
    Press(w->Command2);
    EXPECT_NEAR(std::stod(w->Text3.text()), -7542.694067, 1e-3);
    EXPECT_NEAR(std::stod(w->Text4.text()), -36050.064394, 1e-3);
    EXPECT_NE(w->Text3.text() + w->Text4.text(), world);
    EXPECT_EQ(w->Text13.text(), mesh);
    EXPECT_EQ(mesh, "5339-46-10");
}

TEST_F(DentakuTest, AutomaticZoneIsChosenOnceAndKept) {
    ApplyRow(26);
    EXPECT_EQ(w->Block.Text2.text(), " 0");
    Set(w->Text11, "35.6");
    Set(w->Text12, "139.7");
    Press(w->Command2);
    EXPECT_EQ(w->Block.Text2.text(), " 141");
    EXPECT_NEAR(std::stod(w->Text3.text()), -117758.008971, 1e-3);
    EXPECT_NEAR(std::stod(w->Text4.text()), 3940361.835687, 1e-3);
    Set(w->Text11, "34.7");
    Set(w->Text12, "135.4");
    Press(w->Command2);
    EXPECT_EQ(w->Block.Text2.text(), " 141");
    // 5.6 degrees from the meridian the series and PROJ part by a few mm.
    EXPECT_NEAR(std::stod(w->Text3.text()), -513156.495481, 1e-2);
    EXPECT_NEAR(std::stod(w->Text4.text()), 3854078.199190, 1e-2);
}

TEST_F(DentakuTest, UtmZoneRowGivesTheScaledMeridianArcOnItsMeridian) {
    ApplyRow(23);
    Set(w->Text11, "35");
    Set(w->Text12, "141");
    Press(w->Command2);
    EXPECT_EQ(w->Text3.text(), " 0");
    EXPECT_NEAR(std::stod(w->Text4.text()), 3873043.064429, 1e-3);
}

TEST_F(DentakuTest, MeshCodesOfTheCalculator) {
    struct Case {
        const char* lat;
        const char* lon;
        const char* mesh;
    } cases[] = {{"35.6895", "139.6917", "5339-45-25"}, {"36", "140", "5440-00-00"}, {"0", "0", "9900-00-00"}};
    for (const Case& c : cases) {
        // The automatic zone, which holds every position.
        ApplyRow(26);
        Set(w->Text11, c.lat);
        Set(w->Text12, c.lon);
        Press(w->Command2);
        EXPECT_EQ(w->Text13.text(), c.mesh) << c.lat << " " << c.lon;
    }
}

// A box that holds no number (nothing, a blank, a word, a value that is no
// finite number) gets a message naming it, and the results of the earlier
// conversion are emptied, as after a position off the globe: none stays
// beside the refused position. No other box changes.
TEST_F(DentakuTest, ABoxWithoutANumberGivesAMessageAndEmptiesTheResults) {
    struct Case {
        TextBox* box;
        CommandButton* button;
        const char* message;
    } cases[] = {
        {&w->Text7, &w->Command1, "Tovelari: 「緯度（北緯）」には半角の数値を入力してください"},
        {&w->Text9, &w->Command1, "Tovelari: 「経度（東経）」には半角の数値を入力してください"},
        {&w->Text11, &w->Command2, "Tovelari: 「緯度（10進）」には半角の数値を入力してください"},
        {&w->Text12, &w->Command2, "Tovelari: 「経度（10進）」には半角の数値を入力してください"},
        {&w->Block.Text1, &w->Command1, "Tovelari: 座標系の原点の緯度と経度を半角の数値で入力してください"},
        {&w->Block.Text1, &w->Command2, "Tovelari: 座標系の原点の緯度と経度を半角の数値で入力してください"},
    };
    for (const Case& c : cases)
        for (const char* word : {"", " ", "nan", "-inf", "1e999", "abc"}) {
            SCOPED_TRACE(std::string(c.message) + " [" + word + "]");
            Set(w->Text11, "35.675");
            Set(w->Text12, "139.75");
            Press(w->Command2);
            ASSERT_FALSE(w->Text3.text().empty());
            const std::string kept = c.box->text();
            Set(*c.box, word);
            ExpectRefused(*c.button, c.message);
            Set(*c.box, kept);
        }
}

// A latitude outside ±90 or a longitude outside ±360, typed in either form, or
// an origin from which no finite coordinates come, gets a message like a box
// without a number; the result boxes then show nothing, and the other boxes
// stay as they were. The bounds themselves convert.
TEST_F(DentakuTest, PositionsOutOfRangeGiveAMessageAndNoResult) {
    struct Case {
        const char* what;
        std::vector<std::pair<TextBox*, const char*>> typed;
        CommandButton* button;
        const char* message;  // nullptr: converted
    };
    const char* kLon10 = "Tovelari: 「経度（10進）」には -360 度から 360 度までの経度を入力してください";
    const char* kLat10 = "Tovelari: 「緯度（10進）」には -90 度から 90 度までの緯度を入力してください";
    const char* kLonDms = "Tovelari: 「経度（東経）」には -360 度から 360 度までの経度を入力してください";
    const char* kLatDms = "Tovelari: 「緯度（北緯）」には -90 度から 90 度までの緯度を入力してください";
    const char* kOrigin = "Tovelari: 「座標系の原点の経度」には -360 度から 360 度までの経度を入力してください";
    const Case cases[] = {
        {"longitude 1e300", {{&w->Text11, "36"}, {&w->Text12, "1e300"}}, &w->Command2, kLon10},
        {"latitude 1e300", {{&w->Text11, "1e300"}, {&w->Text12, "139"}}, &w->Command2, kLat10},
        {"latitude just above 90", {{&w->Text11, "90.000001"}, {&w->Text12, "139"}}, &w->Command2, kLat10},
        {"latitude below -90", {{&w->Text11, "-91"}, {&w->Text12, "139"}}, &w->Command2, kLat10},
        {"longitude above 360", {{&w->Text11, "36"}, {&w->Text12, "360.5"}}, &w->Command2, kLon10},
        {"longitude below -360", {{&w->Text11, "36"}, {&w->Text12, "-1e20"}}, &w->Command2, kLon10},
        {"both out: the longitude first", {{&w->Text11, "100"}, {&w->Text12, "400"}}, &w->Command2, kLon10},
        {"latitude 90", {{&w->Text11, "90"}, {&w->Text12, "139"}}, &w->Command2, nullptr},
        {"latitude -90, longitude -360", {{&w->Text11, "-90"}, {&w->Text12, "-360"}}, &w->Command2, nullptr},
        {"longitude 360, in the zone that holds it",
         {{&w->Text11, "36"}, {&w->Text12, "360"}, {&w->Block.Text1, "0"}, {&w->Block.Text2, "0"}},
         &w->Command2,
         nullptr},
        {"latitude 89 degrees 60 minutes 1 second",
         {{&w->Text5, "89"}, {&w->Text6, "60"}, {&w->Text7, "1"}},
         &w->Command1,
         kLatDms},
        {"longitude 1e300 degrees", {{&w->Text8, "1e300"}}, &w->Command1, kLonDms},
        {"longitude -359 degrees 120 minutes", {{&w->Text8, "-359"}, {&w->Text9, "-120"}}, &w->Command1, kLonDms},
        {"latitude 89 degrees 60 minutes",
         {{&w->Text5, "89"}, {&w->Text6, "60"}, {&w->Text7, "0"}},
         &w->Command1,
         nullptr},
        {"origin longitude 1e300", {{&w->Block.Text2, "1e300"}}, &w->Command2, kOrigin},
        {"origin longitude 1e300, degrees", {{&w->Block.Text2, "1e300"}}, &w->Command1, kOrigin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A position converted first, so that results stand in the boxes.
        Set(w->Block.Text1, " 36");
        Set(w->Block.Text2, " 139.833333333333");
        Set(w->Text11, "35.675");
        Set(w->Text12, "139.75");
        Press(w->Command2);
        ASSERT_FALSE(w->Text3.text().empty());
        for (const auto& [box, text] : c.typed) Set(*box, text);
        if (c.message) {
            // Nothing else changes: the typed boxes, the origin, and the
            // other form of the position unless it came from the refused one.
            ExpectRefused(*c.button, c.message);
            continue;
        }
        messages.shown.clear();
        Press(*c.button);
        EXPECT_TRUE(messages.shown.empty());
        for (const TextBox* t : {&w->Text3, &w->Text4}) {
            const std::string x = t->text();
            ASSERT_FALSE(x.empty()) << t->name();
            EXPECT_TRUE(std::isfinite(std::stod(x))) << t->name() << " " << x;
        }
        EXPECT_FALSE(w->Text13.text().empty());
    }
}

// A position that the projection cannot give within 1 m about the meridian
// in the origin box (one kept from the last position, or a zone row) gets a
// message naming the boxes, its longitude and the meridian; the results are
// emptied, the decimal degrees with them when the degrees, minutes and
// seconds were typed; the meridian stays in the box.
TEST_F(DentakuTest, PositionsBeyondTheProjectionsReach) {
    const std::string advice =
        "度から遠く，1 m の精度で投影できません．この位置を含むゾーンか座標系を選ぶか，「ＵＴＭ　ゾーン自動設定」を選び直"
        "して「←」を押し，データに中央経線を選ばせてください";
    struct Case {
        const char* what;
        int row;  // applied first; 0: the origin boxes as the last case left them
        std::vector<std::pair<TextBox*, const char*>> typed;
        CommandButton* button;
        const char* message;  // nullptr: converted
    };
    const Case cases[] = {
        {"Fiji chooses zone 60", 26, {{&w->Text11, "-17.8"}, {&w->Text12, "178.44"}}, &w->Command2, nullptr},
        {"London with the meridian kept",
         0,
         {{&w->Text11, "51.5"}, {&w->Text12, "0"}},
         &w->Command2,
         "Tovelari: 「緯度（10進）」「経度（10進）」の位置の経度 0 度は中央経線 177 "},
        {"Madrid at 356.3 degrees, typed in degrees and minutes",
         0,
         {{&w->Text5, "40"},
          {&w->Text6, "24"},
          {&w->Text7, "0"},
          {&w->Text8, "356"},
          {&w->Text9, "18"},
          {&w->Text10, "0"}},
         &w->Command1,
         "Tovelari: 「緯度（北緯）」「経度（東経）」の位置の経度 356.3 度は中央経線 177 "},
        {"zone 54, 20 degrees east",
         23,
         {{&w->Text11, "35"}, {&w->Text12, "161"}},
         &w->Command2,
         "Tovelari: 「緯度（10進）」「経度（10進）」の位置の経度 161 度は中央経線 141 "},
        {"zone 54, 5 degrees east", 23, {{&w->Text11, "35"}, {&w->Text12, "146"}}, &w->Command2, nullptr},
        {"system IX, Okinawa", 9, {{&w->Text11, "26.2"}, {&w->Text12, "127.7"}}, &w->Command2, nullptr},
        {"system IX, 13 degrees west on the equator",
         9,
         {{&w->Text11, "0"}, {&w->Text12, "126.8"}},
         &w->Command2,
         "Tovelari: 「緯度（10進）」「経度（10進）」の位置の経度 126.8 度は中央経線 139.8333 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.row) ApplyRow(c.row);
        // A position converted first where its zone is kept, so that results
        // stand in the boxes.
        if (!c.row) {
            Set(w->Text11, "-17.8");
            Set(w->Text12, "178.44");
            Press(w->Command2);
            ASSERT_FALSE(w->Text3.text().empty());
        }
        for (const auto& [box, text] : c.typed) Set(*box, text);
        if (c.message) {
            ExpectRefused(*c.button, c.message + advice);
            continue;
        }
        messages.shown.clear();
        Press(*c.button);
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_FALSE(w->Text3.text().empty());
    }
}

// Parts whose signs contradict: the decimal degrees of the conversion before
// go with x, y and the mesh code.
TEST_F(DentakuTest, ContradictorySignsEmptyTheDecimalDegreesToo) {
    Set(w->Text11, "35.5");
    Set(w->Text12, "139.75");
    Press(w->Command2);
    ASSERT_EQ(w->Text11.text(), "35.5");
    Set(w->Text5, "35");
    Set(w->Text6, "-30");
    Set(w->Text7, "0");
    messages.shown.clear();
    Press(w->Command1);
    ASSERT_EQ(messages.shown.size(), 1u);
    for (const TextBox* t : {&w->Text3, &w->Text4, &w->Text13, &w->Text11, &w->Text12})
        EXPECT_EQ(t->text(), "") << t->name();
    EXPECT_EQ(w->Text6.text(), "-30");
}

TEST_F(DentakuTest, GpsOnSendsTheSetUpTicksTheWorldDatumAndShowsFixes) {
    Act(w, [&] { w->Block.Option1001.setValue(true); });
    Set(w->Text149, "300");
    Set(w->Text140, "4");
    Press(w->Command140);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(w->gpsOn());
    EXPECT_TRUE(w->MSComm1.portOpen());
    EXPECT_EQ(device->port, 4);
    EXPECT_EQ(device->settings, "9600,n,8,1");
    std::string want;
    for (const std::string& l : SetupLines("$GPMSK,300,M,,A,0")) want += l + "\r\n";
    EXPECT_EQ(device->written, want);
    EXPECT_EQ(w->Command140.caption(), "GPS on");
    EXPECT_EQ(w->Label143.caption(), "高度");
    EXPECT_EQ(w->Label144.caption(), "HDOP精度");
    EXPECT_TRUE(w->Block.Option1002.value());

    Receive(std::string("garbage\r\n") + kGga);
    EXPECT_EQ(w->Text11.text(), "35.675");
    EXPECT_EQ(w->Text12.text(), "139.75");
    EXPECT_EQ(w->Label140.caption(), "単独測位");
    EXPECT_EQ(w->Label141.caption(), "1.2");
    EXPECT_EQ(w->Label142.caption(), "35.4M");
    EXPECT_NEAR(std::stod(w->Text3.text()), -7543.594823, 1e-3);
    EXPECT_NEAR(std::stod(w->Text4.text()), -36053.892094, 1e-3);
    EXPECT_EQ(w->Text13.text(), "5339-46-10");
    EXPECT_EQ(w->Text5.text(), " 35");
    EXPECT_EQ(w->Text6.text(), " 40");
    const std::string shown = Boxes();

    // Nothing moves the boxes: other sentences, a corrupted digit under the
    // checksum, hemisphere letters that are empty or unknown, positions that
    // are not numbers.
    for (const char* s :
         {"$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K\r\n",
          "$GPGGA,123519,3559.1234,N,13941.5678,E,1,08,0.9,52.3,M,39.9,M,,*73\r\n",
          "$GPGGA,,3640.500,,13945.000,E,1,07,1.2,35.4,M,,,,\r\n",
          "$GPGGA,,3640.500,N,13945.000,Q,1,07,1.2,35.4,M,,,,\r\n",
          "$GPGGA,,36x0.500,N,13945.000,E,1,07,1.2,35.4,M,,,,\r\n", "$GPGGA,,,N,,E,1,07,1.2,35.4,M,,,,\r\n"}) {
        Receive(s);
        EXPECT_EQ(Boxes(), shown) << s;
        EXPECT_EQ(w->Label140.caption(), "単独測位") << s;
    }

    // No fix: the words, the two labels emptied, the boxes kept.
    Receive("$GPGGA,012346,,,,,0,00,,,,,,,\r\n");
    EXPECT_EQ(w->Label140.caption(), "受信不能");
    EXPECT_EQ(w->Label141.caption(), "");
    EXPECT_EQ(w->Label142.caption(), "");
    EXPECT_EQ(Boxes(), shown);

    // A DGPS fix in the south-west, with the checksum, in the zone that
    // holds it.
    Set(w->Block.Text1, "0");
    Set(w->Block.Text2, "0");
    Receive("$GPGGA,123519,3539.1234,S,13941.5678,W,2,08,0.9,52.3,M,39.9,M,,*");
    char hex[3];
    std::string body = "GPGGA,123519,3539.1234,S,13941.5678,W,2,08,0.9,52.3,M,39.9,M,,";
    unsigned x = 0;
    for (unsigned char c : body) x ^= c;
    std::snprintf(hex, sizeof hex, "%02X", x);
    Receive(std::string(hex) + "\r\n");
    EXPECT_EQ(w->Label140.caption(), "DGPS");
    EXPECT_EQ(w->Text11.text(), "-35.6520566666667");
    EXPECT_EQ(w->Label142.caption(), "52.3M");

    Press(w->Command140);
    EXPECT_FALSE(w->gpsOn());
    EXPECT_FALSE(w->MSComm1.portOpen());
    EXPECT_FALSE(device->isOpen());
    EXPECT_EQ(w->Command140.caption(), "GPS off");
    for (const Label* l : {&w->Label140, &w->Label141, &w->Label142, &w->Label143, &w->Label144})
        EXPECT_EQ(l->caption(), "") << l->name();
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DentakuTest, BeaconFrequencyOutsideTheBandAsksForAutomaticTuning) {
    for (const char* beacon : {"", "283.4", "325.1"}) {
        SCOPED_TRACE(beacon);
        Set(w->Text149, beacon);
        Press(w->Command140);
        ASSERT_TRUE(w->gpsOn());
        EXPECT_NE(device->written.find("\r\n$GPMSK,,A,,A,0\r\n"), std::string::npos);
        Press(w->Command140);
    }
}

TEST_F(DentakuTest, UnloadingWhileOnClosesThePort) {
    Press(w->Command140);
    ASSERT_TRUE(w->gpsOn());
    ASSERT_TRUE(device->isOpen());
    int cancel = 0;
    Act(w, [&] { w->Form_Unload(cancel); });
    EXPECT_EQ(cancel, 0);
    EXPECT_FALSE(w->gpsOn());
    EXPECT_FALSE(device->isOpen());
    EXPECT_FALSE(w->MSComm1.portOpen());
}

TEST_F(DentakuTest, APortThatCannotBeUsedLeavesGpsOff) {
    struct Case {
        const char* port;
        const char* beacon;
        bool refuse;
        const char* message;
    } cases[] = {
        {"x", "", false, "Tovelari: 「Com ポート」には 1 から 255 のポート番号を入力してください"},
        {"0", "", false, "Tovelari: 「Com ポート」には 1 から 255 のポート番号を入力してください"},
        {"", "", false, "Tovelari: 「Com ポート」には 1 から 255 のポート番号を入力してください"},
        {"1", "300k", false, "Tovelari: 「Bcon freq」には周波数（kHz）を入力するか，空欄にしてください"},
        {"2", "", true, "Tovelari: Com ポート 2 を開けません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        if (c.refuse) SetSerialBackendFactory([] { return std::make_unique<testing::RefusingSerialDevice>(); });
        Act(w, [&] { w->Block.Option1001.setValue(true); });
        Set(w->Text140, c.port);
        Set(w->Text149, c.beacon);
        messages.shown.clear();
        Press(w->Command140);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0], c.message);
        EXPECT_FALSE(w->gpsOn());
        EXPECT_FALSE(w->MSComm1.portOpen());
        EXPECT_EQ(w->Command140.caption(), "GPS off");
        EXPECT_EQ(w->Label143.caption(), "");
        EXPECT_TRUE(w->Block.Option1001.value());
    }
}

TEST_F(DentakuTest, ControlsFitAndDoNotOverlap) {
    // The longest row description in the description label.
    ApplyRow(12);
    testing::ExpectLayoutFits(*w);
}

// The receiver on a pseudo-terminal, the port a real tty.
class DentakuPtyTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        SetSerialBackendFactory({});
        ASSERT_TRUE(rx.ok());
        rx.mapTo(6);
        App::instance().registerForm<dentaku>("dentaku");
        w = Show<dentaku>("dentaku");
        ASSERT_NE(w, nullptr);
        Act(w, [&] {
            w->Text140.setText("6");
            w->Text149.setText("300");
        });
    }
    bool PumpUntil(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + testing::PtyReceiver::kWait;
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            Act(w, [&] { w->MSComm1.pump(); });
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    testing::PtyReceiver rx;
    dentaku* w = nullptr;
};

TEST_F(DentakuPtyTest, ReceiverOnAPseudoTerminal) {
    Press(w->Command140);
    ASSERT_TRUE(w->gpsOn());
    EXPECT_EQ(rx.readLines(15), SetupLines("$GPMSK,300,M,,A,0"));
    const std::string gga = kGga;
    rx.send({"\x7f\x01noise$GPGSV,2,1,08,", "01,40,083,46\r\n", gga.substr(0, 9), gga.substr(9, 30), gga.substr(39)});
    ASSERT_TRUE(PumpUntil([&] { return w->Label142.caption() == "35.4M"; }));
    EXPECT_EQ(w->Text11.text(), "35.675");
    EXPECT_EQ(w->Text12.text(), "139.75");
    EXPECT_EQ(w->Label140.caption(), "単独測位");
    EXPECT_EQ(w->Text13.text(), "5339-46-10");
    rx.send("$GPGGA,012346,,,,,0,00,,,,,,,\r\n");
    ASSERT_TRUE(PumpUntil([&] { return w->Label140.caption() == "受信不能"; }));
    EXPECT_EQ(w->Text11.text(), "35.675");
    EXPECT_EQ(w->Label142.caption(), "");
    // Closing the window while on closes the port.
    Act(w, [&] { App::instance().close(*w); });
    EXPECT_EQ(App::instance().find("dentaku"), nullptr);
    EXPECT_TRUE(rx.peerClosed());
}

TEST_F(DentakuPtyTest, SwitchingOffClosesThePort) {
    Press(w->Command140);
    ASSERT_TRUE(w->gpsOn());
    EXPECT_EQ(rx.readLines(15).size(), 15u);
    Press(w->Command140);
    EXPECT_FALSE(w->gpsOn());
    EXPECT_TRUE(rx.peerClosed());
}

}  // namespace
}  // namespace tv
