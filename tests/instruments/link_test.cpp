// The instrument link: the replies it reads, its slew tables and bounds,
// and its exchanges with the simulated mount and rangefinder on the
// application clock (tests/support/instrument_sims.h).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "instruments/instrument_link.h"
#include "platform/app.h"
#include "platform/form.h"
#include "tests/support/instrument_sims.h"
#include "tests/support/pty_receiver.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

// A reply is a signed two-digit altitude (or a three-digit azimuth), the \xDF separator, two
// digits of minutes and '#'. "+45\xDF30#" gives 45 + 30/60 = 45.5. "-00\xDF30#" must give -0.5, so
// the sign is taken from the text rather than from a degree value of 0. Replies with seconds, a
// lone '#' and an empty reply are refused.
TEST(MountReplies, AltitudeAndAzimuthOfSevenBytes) {
    struct Case {
        const char* reply;
        bool altitude;  // else azimuth
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"+45\xDF"
         "30#",
         true, true, 45.5},
        {"-05\xDF"
         "30#",
         true, true, -5.5},
        {"-00\xDF"
         "30#",
         true, true, -0.5},
        {"+00\xDF"
         "00#",
         true, true, 0},
        {"+88\xDF"
         "59#",
         true, true, 88 + 59.0 / 60},
        {"359\xDF"
         "59#",
         false, true, 359 + 59.0 / 60},
        {"000\xDF"
         "01#",
         false, true, 1.0 / 60},
        // High precision (seconds as well) is not read.
        {"+45\xDF"
         "30:15#",
         true, false, 0},
        {"359\xDF"
         "59:59#",
         false, false, 0},
        {"#", true, false, 0},
        {"", false, false, 0},
    };
    for (const Case& c : cases) {
        // The sentinel -99 shows that a refused reply leaves the output as it was.
        double v = -99;
        const bool ok = c.altitude ? MountAltitude(c.reply, v) : MountAzimuth(c.reply, v);
        EXPECT_EQ(ok, c.ok) << c.reply;
        EXPECT_DOUBLE_EQ(v, c.ok ? c.value : -99) << c.reply;
    }
}

// DistanceWord takes two scale factors, and the two digits after "31.." choose between them. "00"
// with 850 gives 850 × 0.1 = 85 cm, or 850 × 0.001 = 0.85 m. "06" uses the second factor: 850 ×
// 0.01 = 8.5 cm. "01" yields 0. A '-' sign still yields the positive 1234.5, and a truncated
// "31..00+" is still a word with value 0.
TEST(RangefinderReplies, DistanceWordsInBothUnits) {
    struct Case {
        const char* reply;
        bool word;
        double cm;  // Laser3 and Laser4
        double m;   // Laser2
    };
    const Case cases[] = {
        {"31..00+00000850\r\n", true, 85, 0.85},
        {"31..06+00000850\r\n", true, 8.5, 0.085},
        {"31..01+00000850\r\n", true, 0, 0},
        {"31..00-00012345\r\n", true, 1234.5, 12.345},
        {"31..00+", true, 0, 0},
        {"@E255\r\n", false, 0, 0},
        {"?\r\n", false, 0, 0},
    };
    for (const Case& c : cases) {
        double cm = -1, m = -1;
        // The same reply is read with each factor pair; the Case comments name which windows use
        // each unit.
        EXPECT_EQ(DistanceWord(c.reply, 0.1, 0.01, cm), c.word) << c.reply;
        EXPECT_EQ(DistanceWord(c.reply, 0.001, 0.0001, m), c.word) << c.reply;
        if (c.word) {
            EXPECT_DOUBLE_EQ(cm, c.cm) << c.reply;
            EXPECT_DOUBLE_EQ(m, c.m) << c.reply;
        }
    }
}

// CanopyDistance turns every reply into a distance and a status text. A distance word gives
// metres. @E255 and @E257 give 1E+25 with their own texts. Every other reply gives -1: @E282 gets
// an added explanation, while other codes and "?" are shown bare with CR LF removed. Numbers are
// printed in the record form, so 0.85 appears as ".85".
TEST(RangefinderReplies, CanopyReadingsOfEveryKind) {
    struct Case {
        const char* reply;
        double dist;
        const char* status;
    };
    const Case cases[] = {
        {"31..00+00000850\r\n", 0.85, "Dist= .85m"},
        {"31..00+00012345\r\n", 12.345, "Dist= 12.345m"},
        {"31..01+00000850\r\n", 0, "Dist= 0m"},
        {"@E255\r\n", 1E+25, "Dist= open sky"},
        {"@E257\r\n", 1E+25, "Dist= cloud, etc."},
        {"@E256\r\n", -1, "Dist= too close, etc."},
        {"@E282\r\n", -1, "@E282 Leaf is swaying"},
        {"@E204\r\n", -1, "@E204"},
        {"@E301\r\n", -1, "@E301"},
        {"?\r\n", -1, "?"},
    };
    for (const Case& c : cases) {
        const CanopyReading r = CanopyDistance(c.reply);
        EXPECT_DOUBLE_EQ(r.dist, c.dist) << c.reply;
        EXPECT_EQ(r.status, c.status) << c.reply;
    }
}

// In a typed command, '~' becomes the \xDF byte of the mount replies and '@' becomes \x06. Other
// ASCII passes through unchanged, and a non-ASCII character becomes the two bytes the test
// expects. ReplyText maps \xDF back to a displayable mark. TimeOutText returns "Time out" alone
// when nothing arrived, and otherwise appends " (time out)" to the partial reply.
TEST(MountCommands, TypedMarksBecomeTheirBytes) {
    EXPECT_EQ(MountCommandBytes(":Sa+45~30#"),
              ":Sa+45\xDF"
              "30#");
    EXPECT_EQ(MountCommandBytes("~@~@"), "\xDF\x06\xDF\x06");
    EXPECT_EQ(MountCommandBytes(":GA#"), ":GA#");
    EXPECT_EQ(MountCommandBytes("あ~"), "\x82\xA0\xDF");
    EXPECT_EQ(ReplyText("+45\xDF"
                        "30#"),
              "+45ﾟ30#");
    EXPECT_EQ(ReplyLine("@E204\r\n"), "@E204");
    EXPECT_EQ(TimeOutText(""), "Time out");
    EXPECT_EQ(TimeOutText("+45\xDF"), "+45ﾟ (time out)");
}

// FoldAzimuth maps any azimuth into -180 to 180 and keeps both ends as given: 540 → 180, -540 →
// -180, 190 → -170, -181 → 179, 720.5 → 0.5. The canopy window accepts altitudes from -80 to 85
// and azimuths strictly inside ±180. The other two windows accept altitudes up to ±88 and an
// azimuth of ±180.
TEST(Slewing, FoldsAndBoundsOfEachWindow) {
    struct Fold {
        double in, out;
    };
    for (const Fold& f : {Fold{540, 180}, Fold{-540, -180}, Fold{190, -170}, Fold{180, 180}, Fold{-180, -180},
                          Fold{-181, 179}, Fold{720.5, 0.5}, Fold{0, 0}})
        EXPECT_DOUBLE_EQ(FoldAzimuth(f.in), f.out) << f.in;
    struct Bound {
        LinkWindow w;
        double alt, azm;
        bool refused;
    };
    const Bound bounds[] = {
        {LinkWindow::Canopy, 85, 0, false},         {LinkWindow::Canopy, 85.01, 0, true},
        {LinkWindow::Canopy, -80, 0, false},        {LinkWindow::Canopy, -80.01, 0, true},
        {LinkWindow::Canopy, 0, 175, false},        {LinkWindow::Canopy, 0, -175, false},
        {LinkWindow::Canopy, 0, 180, true},         {LinkWindow::Canopy, 0, -180, true},
        {LinkWindow::TotalStation, 88, 180, false}, {LinkWindow::TotalStation, 88.01, 0, true},
        {LinkWindow::Manual, -88, -180, false},     {LinkWindow::Manual, -88.01, 0, true},
    };
    for (const Bound& b : bounds) EXPECT_EQ(SlewTargetRefused(b.w, b.alt, b.azm), b.refused) << b.alt << " " << b.azm;
}

// A canopy cycle is fast (":RS#", 2000 ms) when |azimuth error| ≥ 15 or |altitude error| ≥ 10; in
// a fast cycle only the axes at or over their threshold move. Otherwise the cycle is slow (":RM#",
// 1000 ms) and each axis with |error| ≥ 1 moves. The other windows use 15 for both axes. For
// example, (-5, 10) is fast with only the altitude moving.
TEST(Slewing, CycleTables) {
    struct Case {
        LinkWindow w;
        double azmError, altError;
        const char* rate;
        int ms;
        bool azm, alt;
    };
    // Short aliases keep the case table readable.
    const LinkWindow C = LinkWindow::Canopy, T = LinkWindow::TotalStation, M = LinkWindow::Manual;
    const Case cases[] = {
        // The canopy window: 15 and 10 degrees; an axis below 15/10 moves
        // slowly when its error is 1 degree or more.
        {C, 14.99, 9.99, ":RM#", 1000, true, true},
        {C, 1, 0.5, ":RM#", 1000, true, false},
        {C, 0.99, -1, ":RM#", 1000, false, true},
        {C, -5, 10, ":RS#", 2000, false, true},
        {C, 15, 9, ":RS#", 2000, true, false},
        {C, -20, -30, ":RS#", 2000, true, true},
        // The other two: 1 and 15 degrees.
        {T, 0.5, 1, ":RM#", 1000, false, true},
        {T, 0.5, 15, ":RS#", 2000, false, true},
        {T, 1, 0.5, ":RM#", 1000, true, false},
        {M, -14, 14, ":RM#", 1000, true, true},
        {M, 14, 15, ":RS#", 2000, false, true},
        {M, 15, 0.5, ":RS#", 2000, true, false},
        {T, 15, 14.99, ":RS#", 2000, true, false},
        {M, 340, 20, ":RS#", 2000, true, true},
    };
    // SCOPED_TRACE labels every failure in the loop with its pair of errors.
    for (const Case& c : cases) {
        const SlewCycle s = SlewCycleOf(c.w, c.azmError, c.altError);
        SCOPED_TRACE(std::to_string(c.azmError) + " " + std::to_string(c.altError));
        EXPECT_STREQ(s.rate, c.rate);
        EXPECT_EQ(s.ms, c.ms);
        EXPECT_EQ(s.moveAzm, c.azm);
        EXPECT_EQ(s.moveAlt, c.alt);
    }
    // An error of exactly 1 degree still moves; 88 and above ends on the
    // altitude alone outside the canopy window.
    EXPECT_FALSE(SlewReached(T, 0, 1, 0));
    // Both errors under 1 degree in magnitude end the slew. In the manual and total-station
    // windows, an altitude of 88 or more ends it on the altitude error alone, even with 120
    // degrees of azimuth error. In the canopy window, 88 does not end it this way.
    EXPECT_TRUE(SlewReached(T, 0, 0.99, -0.99));
    EXPECT_TRUE(SlewReached(M, 88, 120, 0.5));
    EXPECT_FALSE(SlewReached(M, 87.9, 120, 0.5));
    EXPECT_FALSE(SlewReached(C, 88, 120, 0.5));
}

// A jog moves 1.1 degrees. The azimuth is folded first and then clamped to ±180: 270 → -90 →
// -91.1, 179.5 + 1.1 → 180, and 359 → -1 → 0.1. The altitude is clamped to ±90: 89.5 → 90.
TEST(Slewing, JogTargets) {
    struct Case {
        Jog j;
        double alt, azm, altobj, azmobj;
    };
    const Case cases[] = {
        {Jog::Left, 10, 270, 10, -91.1}, {Jog::Right, 10, 179.5, 10, 180}, {Jog::Left, 10, 180.5, 10, -180},
        {Jog::Up, 87, 5, 88.1, 5},       {Jog::Up, 89.5, 5, 90, 5},        {Jog::Down, -89.5, 5, -90, 5},
        {Jog::Right, 0, 359, 0, 0.1},
    };
    for (const Case& c : cases) {
        double alt = 0, azm = 0;
        JogTarget(c.j, c.alt, c.azm, alt, azm);
        EXPECT_NEAR(alt, c.altobj, 1e-12) << c.alt << " " << c.azm;
        EXPECT_NEAR(azm, c.azmobj, 1e-12) << c.alt << " " << c.azm;
    }
}

// A window holding a link over its own ports and timer, showing what the
// link shows in texts the tests read.
class LinkProbe : public Form {
public:
    // Each display callback appends to a vector the tests read. Slew status and rangefinder status
    // both go to statuses, so back() is the latest of either.
    LinkProbe() : Form("LinkProbe") {}
    TV_CONTROLS(SerialPort, MSComm1, MSComm2)
    TV_CONTROLS(Timer, Timer1)
    std::vector<std::string> failures, statuses, distances, targets;
    LinkWindow kind = LinkWindow::Manual;
    std::unique_ptr<InstrumentLink> link;

    // make can be called again to rebuild the link for another window kind; the unique_ptr
    // destroys the previous link.
    void make(LinkWindow w) {
        kind = w;
        LinkDisplay d;
        d.mountFailure = [this](const std::string& t) { failures.push_back(t); };
        d.slewStatus = [this](const std::string& t) { statuses.push_back(t); };
        d.distance = [this](const std::string& t) { distances.push_back(t); };
        d.rangefinderStatus = [this](const std::string& t) { statuses.push_back(t); };
        d.slewTarget = [this](const std::string& a, const std::string& z) { targets.push_back(a + " " + z); };
        link = std::make_unique<InstrumentLink>(w, MSComm1, MSComm2, Timer1, d);
    }
};

class LinkTest : public testing::WindowTest {
protected:
    // The fake instruments are installed before the window exists. The link opens as the manual
    // kind, and open() returns an empty string on success or an explanation on failure.
    void SetUp() override {
        WindowTest::SetUp();
        fake.install();
        App::instance().registerForm<LinkProbe>("LinkProbe");
        w = Show<LinkProbe>("LinkProbe");
        w->make(LinkWindow::Manual);
        ASSERT_EQ(w->link->open(), "");
    }
    // Runs fn inside an event of the window, as a button handler.
    void Run(const std::function<void()>& fn) { Act(w, fn); }
    // Commands the mount received, those of one kind only.
    int Count(const std::string& cmd) const {
        // Only exact matches are counted.
        int n = 0;
        for (const std::string& c : fake.mount.commands) n += c == cmd;
        return n;
    }

    testing::FakeInstruments fake;
    LinkProbe* w = nullptr;
};

// A reading sends ":GA#" and then ":GZ#". If the altitude reply fails, ":GZ#" is never sent and
// neither output changes.
TEST_F(LinkTest, ReadsTheMountAndStopsAtAFailedAltitude) {
    fake.mount.alt = 45.5;
    fake.mount.azm = 123.75;
    double alt = 1, azm = 2;
    Reading r = Reading::Lapsed;
    Run([&] { r = w->link->AltAzmRead(alt, azm); });
    EXPECT_EQ(r, Reading::Ok);
    EXPECT_DOUBLE_EQ(alt, 45.5);
    EXPECT_DOUBLE_EQ(azm, 123.75);
    EXPECT_EQ(fake.mount.commands, (std::vector<std::string>{":GA#", ":GZ#"}));

    // A reply of 10 characters (seconds as well) is a failed reading, shown
    // as received; the azimuth is then not asked and both values stay.
    fake.mount.commands.clear();
    fake.mount.altitudeReply =
        "+45\xDF"
        "30:15#";
    alt = 1;
    azm = 2;
    Run([&] { r = w->link->AltAzmRead(alt, azm); });
    EXPECT_EQ(r, Reading::Failed);
    EXPECT_EQ(alt, 1);
    EXPECT_EQ(azm, 2);
    EXPECT_EQ(fake.mount.commands, std::vector<std::string>{":GA#"});
    ASSERT_FALSE(w->failures.empty());
    EXPECT_EQ(w->failures.back(), "+45ﾟ30:15#");
}

// The elapsed time equals kReplyWaitMs exactly, so the wait alone advanced the application clock.
// The later slew makes its own first reading, which lapses, so ":GA#" is counted twice in total.
TEST_F(LinkTest, ASilentMountLapsesTheReadAfterFiveSeconds) {
    fake.mount.silent = true;
    const long long start = App::instance().clockMs();
    double alt = 7, azm = 8;
    Reading r = Reading::Ok;
    Run([&] { r = w->link->AltAzmRead(alt, azm); });
    EXPECT_EQ(r, Reading::Lapsed);
    EXPECT_EQ(App::instance().clockMs() - start, kReplyWaitMs);
    EXPECT_EQ(alt, 7);
    ASSERT_FALSE(w->failures.empty());
    EXPECT_EQ(w->failures.back(), "Time out");
    // A slew with it stops at the first reading that does not come.
    SlewEnd s = SlewEnd::Reached;
    double azmobj = 10;
    Run([&] { s = w->link->slew(10, azmobj); });
    EXPECT_EQ(s, SlewEnd::Failed);
    EXPECT_EQ(w->statuses.back(), "Slew failed");
    EXPECT_EQ(Count(":GA#"), 2);
}

// The mount starts at 190 (-170) and is sent to 170, so it must turn about 340 degrees through 0.
// The first target echo is "30 170".
TEST_F(LinkTest, SlewsAcrossTheFoldThroughAzimuthZero) {
    fake.mount.azm = 190;  // -170
    fake.mount.alt = 20;
    double azmobj = 170;
    SlewEnd s = SlewEnd::Failed;
    Run([&] { s = w->link->slew(30, azmobj); });
    EXPECT_EQ(s, SlewEnd::Reached);
    EXPECT_EQ(w->statuses.front(), "Slewing");
    EXPECT_EQ(w->statuses.back(), "Ok");
    EXPECT_NEAR(fake.mount.azm, 170, 1);
    EXPECT_NEAR(fake.mount.alt, 30, 1);
    // Through 0: about 340 degrees up, not 20 down.
    EXPECT_GT(fake.mount.turned, 330);
    EXPECT_EQ(w->targets.front(), "30 170");
}

// The mount starts at 179.6. azmobj is passed by reference and comes back folded to 180. The fmod
// accepts the mount ending near either 180 or -180.
TEST_F(LinkTest, TargetsFoldedBoundedAndEndedOnTheAltitudeAlone) {
    // 540 folds to 180 and is slewed to in this window; the echo shows the
    // fold.
    fake.mount.azm = 179.6;
    double azmobj = 540;
    SlewEnd s = SlewEnd::Failed;
    Run([&] { s = w->link->slew(0, azmobj); });
    EXPECT_EQ(s, SlewEnd::Reached);
    EXPECT_DOUBLE_EQ(azmobj, 180);
    EXPECT_EQ(w->targets.front(), "0 180");
    EXPECT_NEAR(std::fmod(fake.mount.azm + 360, 360), 180, 1);

    // 88: accepted, and the slew ends as soon as the altitude is within 1
    // degree, whatever the azimuth error.
    fake.mount.azm = 0;
    fake.mount.alt = 87.5;
    azmobj = 120;
    // The altitude 87.5 is already within 1 degree of 88, so the slew ends with no rate or move
    // command and the mount does not move.
    Run([&] { s = w->link->slew(88, azmobj); });
    EXPECT_EQ(s, SlewEnd::Reached);
    EXPECT_NEAR(fake.mount.alt, 87.5, 1e-9);
    EXPECT_EQ(fake.mount.azm, 0);
    EXPECT_EQ(Count(":RS#") + Count(":RM#"), 0);

    // Beyond 88: refused before anything is sent.
    fake.mount.commands.clear();
    // 88.01 is refused with "Out of range" before any command is sent.
    Run([&] { s = w->link->slew(88.01, azmobj); });
    EXPECT_EQ(s, SlewEnd::OutOfRange);
    EXPECT_EQ(w->statuses.back(), "Out of range");
    EXPECT_TRUE(fake.mount.commands.empty());
}

// 540 folds to 180, which the canopy window refuses; 535 folds to 175, which it accepts. The
// canopy window's success status is "Slew ok", not the manual window's "Ok".
TEST_F(LinkTest, TheCanopyWindowsBounds) {
    w->make(LinkWindow::Canopy);
    struct Case {
        double alt, azm;
        SlewEnd end;
    };
    const Case cases[] = {{85, 0, SlewEnd::Reached},       {-80, 0, SlewEnd::Reached},
                          {85.01, 0, SlewEnd::OutOfRange}, {-80.01, 0, SlewEnd::OutOfRange},
                          {0, 540, SlewEnd::OutOfRange},   {0, -540, SlewEnd::OutOfRange},
                          {0, 535, SlewEnd::Reached}};
    for (const Case& c : cases) {
        SlewEnd s = SlewEnd::Failed;
        double azmobj = c.azm;
        fake.mount.commands.clear();
        Run([&] { s = w->link->slew(c.alt, azmobj); });
        EXPECT_EQ(s, c.end) << c.alt << " " << c.azm;
        if (s == SlewEnd::OutOfRange) {
            EXPECT_TRUE(fake.mount.commands.empty());
        }
    }
    EXPECT_EQ(w->statuses.back(), "Slew ok");
}

// From 0 toward an altitude of 1, commands[0] and [1] are the reading. The cycle that follows must
// be slow, ":RM#" then ":Mn#", because an error of exactly 1 still moves the axis.
TEST_F(LinkTest, AnErrorOfExactlyOneDegreeStillMoves) {
    fake.mount.alt = 0;
    fake.mount.azm = 0;
    Run([&] {
        double azmobj = 0;
        w->link->slew(1, azmobj);
    });
    ASSERT_GE(fake.mount.commands.size(), 4u);
    EXPECT_EQ(fake.mount.commands[2], ":RM#");
    EXPECT_EQ(fake.mount.commands[3], ":Mn#");
}

// A mount that never moves runs out the pass of kSlewCyclesPerPass cycles. Each cycle reads once
// and there is one reading after the last, so ":GA#" is counted one more time than the cycles.
TEST_F(LinkTest, ABlockedMountGivesUpAfterThirtyCycles) {
    fake.mount.blocked = true;
    fake.mount.azm = 100;
    double azmobj = 0;
    SlewEnd s = SlewEnd::Reached;
    Run([&] { s = w->link->slew(0, azmobj); });
    EXPECT_EQ(s, SlewEnd::Failed);
    EXPECT_EQ(w->statuses.back(), "Slew failed");
    // 30 correction cycles and the reading after the last; every cycle
    // stops both axes.
    EXPECT_EQ(Count(":GA#"), kSlewCyclesPerPass + 1);
    EXPECT_EQ(Count(":Me#"), kSlewCyclesPerPass);
    EXPECT_EQ(Count(":Qe#"), kSlewCyclesPerPass);
    EXPECT_EQ(Count(":Qs#"), kSlewCyclesPerPass);
}

// A measurement sends "a", "a", "g", and "b" after a good word. A word that is not a distance
// stops after "g", clears the display and leaves dist at -3. Every case takes at least the 2 s
// pause.
TEST_F(LinkTest, MeasuresInCentimetresAndSwitchesOffAfterwards) {
    struct Case {
        std::string word;
        Reading r;
        double dist;
        std::vector<std::string> commands;
        std::string shown;
    };
    const std::vector<std::string> full{"a", "a", "g", "b"}, failed{"a", "a", "g"};
    const Case cases[] = {
        {"31..00+00000850\r\n", Reading::Ok, 85, full, "85"},
        {"31..06+00000850\r\n", Reading::Ok, 8.5, full, "8.5"},
        {"31..01+00000850\r\n", Reading::Ok, 0, full, "0"},
        // Not a distance: no "b", the distance display cleared, the value kept.
        {"@E255\r\n", Reading::Failed, -3, failed, ""},
    };
    for (const Case& c : cases) {
        fake.rangefinder.commands.clear();
        fake.rangefinder.measure = [&] { return c.word; };
        double dist = -3;
        Reading r = Reading::Lapsed;
        const long long start = App::instance().clockMs();
        Run([&] { r = w->link->Disto(dist); });
        EXPECT_EQ(r, c.r) << c.word;
        EXPECT_DOUBLE_EQ(dist, c.dist) << c.word;
        EXPECT_EQ(fake.rangefinder.commands, c.commands) << c.word;
        EXPECT_EQ(w->distances.back(), c.shown) << c.word;
        // The first "a" is followed by a pause of 2 s.
        EXPECT_GE(App::instance().clockMs() - start, 2000) << c.word;
    }
}

// An extra byte after "?" CR LF keeps the acknowledgement from matching, so the wait lapses after
// exactly 2000 + kReplyWaitMs and "g" is never sent. A measurement delay of 9000 ms is under
// kMeasureWaitMs and succeeds; 11000 ms lapses. The commands checked after the loop are from that
// last, lapsed run: "a", "a", "g" with no "b".
TEST_F(LinkTest, RangefinderWaitsEndOnlyOnTheirOwnReplyOrTheirTime) {
    // An acknowledgement with more bytes than "?" CR LF does not end the
    // wait: it lapses after 5 s and "g" is never sent.
    fake.rangefinder.extra = "x";
    double dist = 5;
    Reading r = Reading::Ok;
    long long start = App::instance().clockMs();
    Run([&] { r = w->link->Disto(dist); });
    EXPECT_EQ(r, Reading::Lapsed);
    EXPECT_EQ(fake.rangefinder.commands, (std::vector<std::string>{"a", "a"}));
    EXPECT_EQ(App::instance().clockMs() - start, 2000 + kReplyWaitMs);
    EXPECT_EQ(dist, 5);
    EXPECT_EQ(w->distances.back(), "");

    // The measurement may take up to 10 s.
    fake.rangefinder.extra.clear();
    for (double delay : {9000.0, 11000.0}) {
        fake.rangefinder.delayMs = delay;
        fake.rangefinder.commands.clear();
        start = App::instance().clockMs();
        Run([&] { r = w->link->Disto(dist); });
        EXPECT_EQ(r, delay < kMeasureWaitMs ? Reading::Ok : Reading::Lapsed) << delay;
    }
    EXPECT_EQ(fake.rangefinder.commands, (std::vector<std::string>{"a", "a", "g"}));
}

// The canopy measurement sends one "a" and a "g", never "b". Open sky counts as Ok with 1E+25,
// @E282 fails with -1, and silence lapses with "Time out" and -1.
TEST_F(LinkTest, TheCanopyMeasurementGivesAValueForEveryOutcome) {
    w->make(LinkWindow::Canopy);
    struct Case {
        std::string word;
        bool silent;
        Reading r;
        double dist;
        std::string status;
    };
    const Case cases[] = {
        {"31..00+00000850\r\n", false, Reading::Ok, 0.85, "Dist= .85m"},
        {"@E255\r\n", false, Reading::Ok, 1E+25, "Dist= open sky"},
        {"@E282\r\n", false, Reading::Failed, -1, "@E282 Leaf is swaying"},
        {"", true, Reading::Lapsed, -1, "Time out"},
    };
    for (const Case& c : cases) {
        fake.rangefinder.commands.clear();
        fake.rangefinder.silent = c.silent;
        fake.rangefinder.measure = [&] { return c.word; };
        double dist = 3;
        Reading r = Reading::Ok;
        Run([&] { r = w->link->DistoCanopy(dist); });
        EXPECT_EQ(r, c.r) << c.word;
        EXPECT_DOUBLE_EQ(dist, c.dist) << c.word;
        EXPECT_EQ(w->statuses.back(), c.status) << c.word;
        if (!c.silent) {
            // The rangefinder stays on: no "b".
            EXPECT_EQ(fake.rangefinder.commands, (std::vector<std::string>{"a", "g"})) << c.word;
        }
    }
}

// Switching off sends "a", "a", "p", "b". Switching on sends "a", "a", "o" with no "b" and
// includes the 2 s pause.
TEST_F(LinkTest, TheLaserSwitch) {
    std::vector<long long> at;
    Run([&] { EXPECT_EQ(w->link->LaserSwitch(false), Reading::Ok); });
    EXPECT_EQ(fake.rangefinder.commands, (std::vector<std::string>{"a", "a", "p", "b"}));
    fake.rangefinder.commands.clear();
    const long long start = App::instance().clockMs();
    Run([&] { EXPECT_EQ(w->link->LaserSwitch(true), Reading::Ok); });
    EXPECT_EQ(fake.rangefinder.commands, (std::vector<std::string>{"a", "a", "o"}));
    EXPECT_GE(App::instance().clockMs() - start, 2000);
}

// claim takes a bit mask of devices and returns a token that holds them until it is destroyed. A
// refused claim names the busy device; the mount is named here because the mount token is still
// held. Closing the link makes every claim refuse with the ports message.
TEST_F(LinkTest, OneOperationPerDevice) {
    auto mount = w->link->claim(InstrumentLink::kMount);
    ASSERT_TRUE(mount);
    auto again = w->link->claim(InstrumentLink::kMount | InstrumentLink::kRangefinder);
    EXPECT_FALSE(again);
    EXPECT_EQ(again.refusal(), "The telescope mount is in use by another operation.");
    {
        auto rangefinder = w->link->claim(InstrumentLink::kRangefinder);
        EXPECT_TRUE(rangefinder);
        EXPECT_EQ(w->link->claim(InstrumentLink::kRangefinder).refusal(),
                  "The laser rangefinder is in use by another operation.");
    }
    EXPECT_TRUE(w->link->claim(InstrumentLink::kRangefinder));
    w->link->close();
    EXPECT_EQ(w->link->claim(InstrumentLink::kRangefinder).refusal(), "The instrument ports are not open.");
}

// The rangefinder port opens first. If the mount's port 1 is held, that rangefinder port is closed
// again, so the link is never left half open. When open succeeds, MSComm1 is port 2 at 9600,E,7,1,
// MSComm2 is port 1 at 9600,N,8,1, and Timer1 ticks every 1000 ms.
TEST_F(LinkTest, OpensTheRangefinderFirstAndNeverHalfTheLink) {
    w->link->close();
    // Port 1 held elsewhere: the rangefinder port opened first is closed again.
    Form other("Other");
    SerialPort held(&other, "Held");
    held.commPort = 1;
    ASSERT_TRUE(held.setPortOpen(true));
    EXPECT_EQ(w->link->open(), "Serial port 1 (telescope mount) is in use by another window.");
    EXPECT_FALSE(w->MSComm1.portOpen());
    EXPECT_FALSE(w->MSComm2.portOpen());
    held.setPortOpen(false);
    held.commPort = 2;
    ASSERT_TRUE(held.setPortOpen(true));
    EXPECT_EQ(w->link->open(), "Serial port 2 (laser rangefinder) is in use by another window.");
    held.setPortOpen(false);
    ASSERT_EQ(w->link->open(), "");
    EXPECT_EQ(w->MSComm1.commPort, 2);
    EXPECT_EQ(w->MSComm1.settings, "9600,E,7,1");
    EXPECT_EQ(w->MSComm2.commPort, 1);
    EXPECT_EQ(w->MSComm2.settings, "9600,N,8,1");
    EXPECT_EQ(w->Timer1.interval(), 1000);
}

// The refusal says what the user can check: the device and its cable,
// another program on the port, the rights on the device files the port
// number opens, and where the numbers are mapped to devices.
TEST_F(LinkTest, APortWithoutItsDeviceIsReported) {
    w->link->close();
    // Every device open now fails, so the refusal text is built for port 2, the first port opened.
    SetSerialBackendFactory([] { return std::make_unique<testing::RefusingSerialDevice>(); });
    // The environment variable is saved here and restored at the end, so later tests see its
    // earlier value.
    const char* was = std::getenv("TOVELARI_SERIAL_PORTS");
    const std::string old = was ? was : "";
    ::setenv("TOVELARI_SERIAL_PORTS", "/nowhere/ports.txt", 1);
    const std::string checks =
        "Serial port 2 (laser rangefinder) cannot be opened. "
        "機器の接続と電源，ほかのプログラムがこのポートを使っていないか，";
    const std::string map =
        " の読み書きの権限（グループ dialout）を確かめてください．"
        "ポート番号と機器の割り当ては /nowhere/ports.txt に書けます．";
    LinkProbe fresh;
    fresh.make(LinkWindow::TotalStation);
    // With no mapping, the text names the two default device files for port 2, ttyS1 and ttyUSB1,
    // each numbered one below the port.
    EXPECT_EQ(fresh.link->open(), checks + "/dev/ttyS1 か /dev/ttyUSB1" + map);
    EXPECT_FALSE(fresh.link->isOpen());
    // A port mapped to a device of its own names that device.
    SetSerialDevicePath(2, "/nowhere/rangefinder");
    EXPECT_EQ(fresh.link->open(), checks + "/nowhere/rangefinder" + map);
    SetSerialDevicePath(2, "");
    if (was) ::setenv("TOVELARI_SERIAL_PORTS", old.c_str(), 1);
    else ::unsetenv("TOVELARI_SERIAL_PORTS");
}

}  // namespace
}  // namespace tv
