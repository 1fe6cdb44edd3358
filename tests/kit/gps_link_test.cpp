/*
 * Checks the GPS receiver link in four layers: the text it sends to set up the receiver,
 * port-number parsing, NMEA field splitting, checksum and GGA decoding, and the link itself on a
 * serial port. Bytes delivered to a SerialPort raise OnComm, which calls MSComm1_OnComm. The link
 * gathers characters from "$" up to a line feed and hands each sentence to onSentence by
 * reference. The handlers here clear that string after use. LinkForm runs the link on a scripted
 * device to check opening, set-up output, sentence assembly and re-entrant events. GpsLinkPty runs
 * it against a pseudo-terminal, with real reads and a writer thread.
 */
#include "kit/gps_link.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/form.h"
#include "platform/serial.h"
#include "tests/support/pty_receiver.h"

namespace tv {
namespace {

// The fixed set-up lines that come before the beacon mask; with the mask and kSetupAfter, every
// set-up is fifteen lines.
const std::vector<std::string> kSetupBefore = {"$JRESET",       "$JBIN,Bin1,0",  "$JBIN,Bin2,0",  "$JBIN,Bin80,0",
                                               "$JBIN,Bin95,0", "$JBIN,Bin96,0", "$JBIN,Bin97,0", "$JBIN,Bin98,0",
                                               "$JBIN,Bin99,0", "$JDIFF,BEACON"};
const std::vector<std::string> kSetupAfter = {"$JASC,GPGGA,1", "$JASC,GPVTG,1", "$JASC,GPGSV,1", "$JSAVE"};

// Builds the expected set-up with the given mask as line eleven, between the fixed lines before
// and after it.
std::vector<std::string> SetupWith(const std::string& mask) {
    std::vector<std::string> v = kSetupBefore;
    v.push_back(mask);
    v.insert(v.end(), kSetupAfter.begin(), kSetupAfter.end());
    return v;
}

TEST(ReceiverSetup, FifteenLinesWithTheBeaconMaskAsLineEleven) {
    struct Case {
        const char* beacon;
        const char* mask;
    } cases[] = {
        {"300", "$GPMSK,300,M,,A,0"},     {"283.5", "$GPMSK,283.5,M,,A,0"}, {"325", "$GPMSK,325,M,,A,0"},
        {" 300 ", "$GPMSK, 300 ,M,,A,0"},  // the box as typed
        {"283.4", "$GPMSK,,A,,A,0"},      {"325.1", "$GPMSK,,A,,A,0"},      {"326", "$GPMSK,,A,,A,0"},
        {"", "$GPMSK,,A,,A,0"},           {"abc", "$GPMSK,,A,,A,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beacon);
        EXPECT_EQ(GpsBeaconMaskLine(c.beacon), c.mask);
        EXPECT_EQ(ReceiverSetupLines(c.beacon), SetupWith(c.mask));
    }
    // Empty text is usable because it selects the automatic mask. A lone blank or text after the
    // number is refused.
    EXPECT_TRUE(GpsBeaconTextUsable(""));
    EXPECT_TRUE(GpsBeaconTextUsable(" 300"));
    EXPECT_FALSE(GpsBeaconTextUsable("300kHz"));
    EXPECT_FALSE(GpsBeaconTextUsable(" "));
}

TEST(GpsPortNumber, ANumberRoundedHalfToEvenFromOneTo255) {
    struct Case {
        const char* text;
        bool ok;
        int port;
    } cases[] = {
        {"1", true, 1},  {" 3 ", true, 3},   {"2.5", true, 2}, {"3.5", true, 4},  {"255", true, 255},
        {"0", false, 0}, {"0.4", false, 0},  {"-1", false, 0}, {"256", false, 0}, {"1e300", false, 0},
        {"", false, 0},  {"COM1", false, 0}, {"1a", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The sentinel shows that a refused text leaves the port argument untouched.
        int port = -7;
        EXPECT_EQ(GpsPortNumber(c.text, port), c.ok);
        if (c.ok) EXPECT_EQ(port, c.port);
        else EXPECT_EQ(port, -7);
    }
}

TEST(Oneval, FieldsEndAtCommaOrStarBlanksDroppedLastFieldReturnedAgain) {
    struct Case {
        const char* in;
        const char* field;
        const char* rest;
    } cases[] = {
        {"$GPGGA,123519,", "$GPGGA", "123519,"},
        {" 35 39.1 ,N", "3539.1", "N"},
        {"M,,1", "M", ",1"},
        {",x", "", "x"},
        {"E*73", "E", "73"},
        {"73", "73", "73"},  // no separator: ain unchanged
        {" 7 3 ", "73", " 7 3 "},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // a starts as "old" to show it is overwritten, even with an empty field.
        std::string ain = c.in, a = "old";
        oneval(ain, a);
        EXPECT_EQ(a, c.field);
        EXPECT_EQ(ain, c.rest);
    }
}

TEST(NmeaChecksum, ExclusiveOrBetweenDollarAndStar) {
    const std::string body = "GPGGA,123519,3539.1234,N,13941.5678,E,1,08,0.9,52.3,M,39.9,M,,";
    unsigned x = 0;
    for (unsigned char c : body) x ^= c;
    // Checks the arithmetic first: the XOR of every byte between "$" and "*" of this body is 0x73,
    // the value the cases below carry.
    ASSERT_EQ(x, 0x73u);
    struct Case {
        std::string s;
        bool ok;
    } cases[] = {
        {"$" + body + "*73\r\n", true},
        {"$" + body + "*73", true},
        {"$" + body + "\r\n", true},  // no checksum: taken as it is
        {"$GPGGA,123519,3559.1234,N,13941.5678,E,1,08,0.9,52.3,M,39.9,M,,*73\r\n", false},
        {"$" + body + "*37\r\n", false},
        {"$" + body + "*7\r\n", false},
        {"$" + body + "*\r\n", false},
        {"$" + body + "*7G\r\n", false},
        {"$" + body + "*731\r\n", false},
        {"$GPVTG,,T,,M,0.0,N,0.0,K*4F\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        EXPECT_EQ(NmeaChecksumMatches(c.s), c.ok);
    }
    // Hex digits of either case.
    std::string vtg = "GPVTG,,T,,M,0.0,N,0.0,K";
    unsigned v = 0;
    for (unsigned char c : vtg) v ^= c;
    // Room for two hex digits and the terminator.
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", v);
    EXPECT_TRUE(NmeaChecksumMatches("$" + vtg + "*" + hex + "\r\n"));
    std::snprintf(hex, sizeof hex, "%02X", v);
    EXPECT_TRUE(NmeaChecksumMatches("$" + vtg + "*" + hex + "\r\n"));
}

TEST(DecodeGga, PositionQualityHdopAndAltitude) {
    using K = GgaFix::Kind;
    struct Case {
        const char* sentence;
        K kind;
        double lat, lon;
        const char* quality;
        const char* hdop;
        const char* altitude;
    } cases[] = {
        {"$GPGGA,123519,3539.1234,N,13941.5678,E,1,08,0.9,52.3,M,39.9,M,,*73\r\n", K::Fix, 35 + 39.1234 / 60,
         139 + 41.5678 / 60, "1", "0.9", "52.3M"},
        {"$GPGGA,123519,3539.1234,N,13941.5678,W,2,08,0.9,52.3,M,39.9,M,,\r\n", K::Fix, 35 + 39.1234 / 60,
         -(139 + 41.5678 / 60), "2", "0.9", "52.3M"},
        {"$GPGGA,,3540.500,S,13945.000,E,9,05,1.2,35.4,M,,,,\r\n", K::Fix, -35.675, 139.75, "9", "1.2", "35.4M"},
        {"$GPGGA,,0030.000,N,00015.000,E,6,,,,,,,,\r\n", K::Fix, 0.5, 0.25, "6", "", ""},
        // Quality 0: no position, whatever the other fields hold.
        {"$GPGGA,,,,,,0,00,,,,,,,\r\n", K::NoFix, 0, 0, "0", "", ""},
        // A corrupted digit under a checksum: ignored.
        {"$GPGGA,123519,3559.1234,N,13941.5678,E,1,08,0.9,52.3,M,39.9,M,,*73\r\n", K::Other, 0, 0, "", "", ""},
        // Hemisphere letters that are empty or unknown, positions empty or not numbers.
        {"$GPGGA,,3540.500,,13945.000,E,1,05,1.2,35.4,M,,,,\r\n", K::NoPosition, 0, 0, "1", "1.2", "35.4M"},
        {"$GPGGA,,3540.500,N,13945.000,X,1,05,1.2,35.4,M,,,,\r\n", K::NoPosition, 0, 0, "1", "1.2", "35.4M"},
        {"$GPGGA,,3540.500,n,13945.000,E,1,05,1.2,35.4,M,,,,\r\n", K::NoPosition, 0, 0, "1", "1.2", "35.4M"},
        {"$GPGGA,,,N,13945.000,E,1,05,1.2,35.4,M,,,,\r\n", K::NoPosition, 0, 0, "1", "1.2", "35.4M"},
        {"$GPGGA,,35,N,13945.000,E,1,05,1.2,35.4,M,,,,\r\n", K::NoPosition, 0, 0, "1", "1.2", "35.4M"},
        {"$GPGGA,,35x0.5,N,13945.000,E,1,05,1.2,35.4,M,,,,\r\n", K::NoPosition, 0, 0, "1", "1.2", "35.4M"},
        {"$GPGGA,,3540.500,N,139E5.000,E,1,05,1.2,35.4,M,,,,\r\n", K::NoPosition, 0, 0, "1", "1.2", "35.4M"},
        // Positions off the earth, without a checksum to catch them.
        {"$GPGGA,,9530.000,N,13945.000,E,1,05,1.2,35.4,M,,,,\r\n", K::NoPosition, 0, 0, "1", "1.2", "35.4M"},
        {"$GPGGA,,9000.001,N,13945.000,E,1,05,1.2,35.4,M,,,,\r\n", K::NoPosition, 0, 0, "1", "1.2", "35.4M"},
        {"$GPGGA,,3560.000,N,13945.000,E,1,05,1.2,35.4,M,,,,\r\n", K::NoPosition, 0, 0, "1", "1.2", "35.4M"},
        {"$GPGGA,,3540.500,N,13975.000,E,1,05,1.2,35.4,M,,,,\r\n", K::NoPosition, 0, 0, "1", "1.2", "35.4M"},
        {"$GPGGA,,3540.500,N,18100.000,E,1,05,1.2,35.4,M,,,,\r\n", K::NoPosition, 0, 0, "1", "1.2", "35.4M"},
        {"$GPGGA,,35-1.000,N,13945.000,E,1,05,1.2,35.4,M,,,,\r\n", K::NoPosition, 0, 0, "1", "1.2", "35.4M"},
        // The edges themselves are positions.
        {"$GPGGA,,9000.000,S,18000.000,W,1,05,1.2,35.4,M,,,,\r\n", K::Fix, -90, -180, "1", "1.2", "35.4M"},
        // Other sentences.
        {"$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K\r\n", K::Other, 0, 0, "", "", ""},
        {"$GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45\r\n", K::Other, 0, 0, "", "", ""},
        {"$GPGGAX,,3540.500,N,13945.000,E,1\r\n", K::Other, 0, 0, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        GgaFix f = DecodeGga(c.sentence);
        EXPECT_EQ(f.kind, c.kind);
        EXPECT_EQ(f.quality, c.quality);
        // Positions are compared with exact equality, so decoding must produce the same double as
        // the degrees-plus-minutes expression.
        if (c.kind == K::Fix) {
            EXPECT_EQ(f.lat, c.lat);
            EXPECT_EQ(f.lon, c.lon);
        }
        // HDOP and altitude are checked whenever the sentence was a GGA with a nonzero quality,
        // even without a usable position.
        if (c.kind == K::Fix || c.kind == K::NoPosition) {
            EXPECT_EQ(f.hdop, c.hdop);
            EXPECT_EQ(f.altitude, c.altitude);
        }
    }
}

TEST(DecodeGga, TheLineEndIsDroppedWithoutLosingTheLastField) {
    // A short sentence repeats its last field; a lone LF ends it as well.
    GgaFix f = DecodeGga("$GPGGA,,3540.500,N,13945.000,E,1\n");
    EXPECT_EQ(f.kind, GgaFix::Kind::Fix);
    EXPECT_EQ(f.quality, "1");
    EXPECT_EQ(f.hdop, "1");
    EXPECT_EQ(f.lat, 35.675);
}

TEST(GpsQualityText, WordsOfTheFixQuality) {
    const std::pair<const char*, const char*> cases[] = {{"0", "受信不能"}, {"1", "単独測位"}, {"2", "DGPS"},
                                                         {"9", "Almanac"},  {"4", "4"},        {"", ""}};
    for (auto [q, t] : cases) EXPECT_EQ(GpsQualityText(q), t) << q;
}

// A window holding a link on its own port, the device scripted.
class LinkForm : public Form {
public:
    LinkForm() : Form("LinkForm") {
        // The form keeps a plain pointer to the scripted device it gives to the port, to inspect
        // the port number, settings and written bytes later.
        auto dev = std::make_unique<ScriptedSerialDevice>();
        device = dev.get();
        MSComm1.setBackend(std::move(dev));
        // Records each sentence, runs the test's optional hook, then clears the string it was
        // handed by reference.
        link.onSentence = [this](std::string& s) {
            sentences.push_back(s);
            if (onEach) onEach(s);
            s.clear();
        };
    }
    TV_CONTROLS(SerialPort, MSComm1)
    GpsLink link{MSComm1};
    ScriptedSerialDevice* device = nullptr;
    std::vector<std::string> sentences;
    std::function<void(const std::string&)> onEach;
};

TEST(GpsLink, OpensWithTheReceiverSettingsAndSendsTheSetUpLines) {
    LinkForm w;
    ASSERT_TRUE(w.link.open(3));
    EXPECT_TRUE(w.link.isOpen());
    EXPECT_EQ(w.device->port, 3);
    // open sets the receiver's line settings and both 30000-byte buffers as well as the port
    // number.
    EXPECT_EQ(w.device->settings, "9600,n,8,1");
    EXPECT_EQ(w.MSComm1.inBufferSize, 30000);
    EXPECT_EQ(w.MSComm1.outBufferSize, 30000);
    w.link.sendSetup("300");
    std::string want;
    // Each set-up line goes out followed by CR LF, in order.
    for (const std::string& l : SetupWith("$GPMSK,300,M,,A,0")) want += l + "\r\n";
    EXPECT_EQ(w.device->written, want);
    w.link.close();
    EXPECT_FALSE(w.link.isOpen());
    EXPECT_FALSE(w.device->isOpen());
}

TEST(GpsLink, ADeviceThatCannotBeOpenedLeavesThePortClosed) {
    LinkForm w;
    // Replacing the backend before open makes the open fail, and the link must then report itself
    // closed.
    w.MSComm1.setBackend(std::make_unique<testing::RefusingSerialDevice>());
    EXPECT_FALSE(w.link.open(1));
    EXPECT_FALSE(w.link.isOpen());
}

TEST(GpsLink, AssemblesSentencesOneCharacterPerEvent) {
    LinkForm w;
    ASSERT_TRUE(w.link.open(1));
    int events = 0;
    w.MSComm1.OnComm = [&] {
        ++events;
        w.link.MSComm1_OnComm();
    };
    const std::string gga = "$GPGGA,,3540.500,N,13945.000,E,1,05,1.2,35.4,M,,,,\r\n";
    const std::string vtg = "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K\r\n";
    // Noise before "$", a sentence split anywhere, a "$" inside a sentence.
    const std::string all = "\r\nnoise" + gga.substr(0, 7) + "|" + gga.substr(7) + "xx" + vtg + "$A$B\n";
    // Delivered five bytes at a time, yet one event is counted per character.
    for (std::size_t i = 0; i < all.size(); i += 5) w.MSComm1.deliver(all.substr(i, 5));
    EXPECT_EQ(events, static_cast<int>(all.size()));
    ASSERT_EQ(w.sentences.size(), 3u);
    EXPECT_EQ(w.sentences[0], gga.substr(0, 7) + "|" + gga.substr(7));
    EXPECT_EQ(w.sentences[1], vtg);
    EXPECT_EQ(w.sentences[2], "$A$B\n");
    // After the last line feed the link holds no partial sentence.
    EXPECT_EQ(w.link.sentence, "");
    // Text without "$" never becomes a sentence; it is dropped once one begins.
    w.MSComm1.deliver("no dollar\r\n");
    EXPECT_EQ(w.sentences.size(), 3u);
    w.MSComm1.deliver("$X\n");
    ASSERT_EQ(w.sentences.size(), 4u);
    EXPECT_EQ(w.sentences[3], "$X\n");
}

TEST(GpsLink, CharactersArrivingWhileBusyWaitForTheOuterEvent) {
    LinkForm w;
    ASSERT_TRUE(w.link.open(1));
    // The handler of the first sentence yields, and more bytes arrive during
    // the yield: they are not taken then, and follow when it returns.
    bool once = false;
    w.onEach = [&](const std::string&) {
        if (once) return;
        once = true;
        // Delivered from inside the handler, while the link is busy. The three bytes stay in the
        // input buffer, and no second sentence is made yet.
        w.MSComm1.deliver("$B\n");
        EXPECT_EQ(w.sentences.size(), 1u);
        EXPECT_EQ(w.MSComm1.inBufferCount(), 3);
    };
    w.MSComm1.deliver("$A\n");
    // When the handler returns, the outer event reads the waiting "$B\n", so nothing is lost and
    // the order is kept.
    ASSERT_EQ(w.sentences.size(), 2u);
    EXPECT_EQ(w.sentences[1], "$B\n");
    EXPECT_EQ(w.MSComm1.inBufferCount(), 0);

    // Busy set from outside (a window sending its set-up): bytes wait for the
    // next event, which takes them all.
    w.link.busy = true;
    w.MSComm1.deliver("$C\n");
    EXPECT_EQ(w.sentences.size(), 2u);
    w.link.busy = false;
    // An empty delivery still lets the link read the three bytes left while it was busy.
    w.MSComm1.deliver("");
    ASSERT_EQ(w.sentences.size(), 3u);
    EXPECT_EQ(w.sentences[2], "$C\n");
}

TEST(GpsLink, AClosedPortRaisesNoEvents) {
    LinkForm w;
    w.MSComm1.deliver("$A\n");
    EXPECT_TRUE(w.sentences.empty());
    // Bytes delivered while the port was closed are gone, so the first sentence after opening is
    // "$B".
    ASSERT_TRUE(w.link.open(1));  // opening starts from an empty buffer
    w.MSComm1.deliver("$B\n");
    ASSERT_EQ(w.sentences.size(), 1u);
    EXPECT_EQ(w.sentences[0], "$B\n");
    // A handler that closes the port stops the events at once.
    w.onEach = [&](const std::string&) { w.link.close(); };
    // Closing from the handler stops the rest of the same delivery, so "$D" is never reported.
    w.MSComm1.deliver("$C\n$D\n");
    EXPECT_EQ(w.sentences.size(), 2u);
}

// The receiver on a pseudo-terminal: the link opens the terminal as a tty.
class GpsLinkPty : public ::testing::Test {
protected:
    void SetUp() override {
        // With no backend factory set, the port in this fixture opens a real terminal device, not
        // a scripted one.
        SetSerialBackendFactory({});
        ASSERT_TRUE(rx.ok());
        rx.mapTo(9);
        port.OnComm = [this] { link.MSComm1_OnComm(); };
        // Decodes each sentence. Fixes are kept for checking, and every other kind is only
        // counted.
        link.onSentence = [this](std::string& s) {
            GgaFix f = DecodeGga(s);
            s.clear();
            if (f.kind == GgaFix::Kind::Fix) fixes.push_back(f);
            else ++others;
        };
    }
    testing::PtyReceiver rx;
    Form form{"PtyForm"};
    SerialPort port{&form, "MSComm1"};
    GpsLink link{port};
    std::vector<GgaFix> fixes;
    int others = 0;
};

TEST_F(GpsLinkPty, SetUpLinesGoOutAndSplitSentencesComeBack) {
    ASSERT_TRUE(link.open(9));
    link.sendSetup("");
    // Empty beacon text selects the automatic mask, and exactly fifteen lines must reach the
    // terminal.
    EXPECT_EQ(rx.readLines(15), SetupWith("$GPMSK,,A,,A,0"));

    const std::string gga1 = "$GPGGA,123519,3539.1234,N,13941.5678,E,1,08,0.9,52.3,M,39.9,M,,*73\r\n";
    const std::string gga2 = "$GPGGA,,3540.500,N,13945.000,E,2,05,1.2,35.4,M,,,,\r\n";
    const std::string bad = "$GPGGA,123519,3559.1234,N,13941.5678,E,1,08,0.9,52.3,M,39.9,M,,*73\r\n";
    const std::string vtg = "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K\r\n";
    const std::string gsv = "$GPGSV,2,1,08,01,40,083,46,02,17,308,41\r\n";
    // Leading garbage with a control byte, then pieces cut mid-sentence and across sentence
    // boundaries, so the link must assemble across reads.
    rx.send({"\x01garbage", gga1.substr(0, 1), gga1.substr(1, 20), gga1.substr(21), vtg.substr(0, 30),
             vtg.substr(30) + gsv.substr(0, 3), gsv.substr(3) + bad + gga2.substr(0, gga2.size() - 1), "\n"});
    // Expects two fixes (the good GGA and the quality-2 GGA). The others are three: the GGA that
    // fails its checksum, VTG and GSV.
    ASSERT_TRUE(testing::PumpUntil(port, [&] { return fixes.size() == 2 && others == 3; }))
        << fixes.size() << " fixes, " << others << " others";
    EXPECT_EQ(fixes[0].lat, 35 + 39.1234 / 60);
    EXPECT_EQ(fixes[0].lon, 139 + 41.5678 / 60);
    EXPECT_EQ(fixes[0].altitude, "52.3M");
    EXPECT_EQ(fixes[1].lat, 35.675);
    EXPECT_EQ(fixes[1].lon, 139.75);
    EXPECT_EQ(fixes[1].quality, "2");

    link.close();
    EXPECT_FALSE(port.portOpen());
    EXPECT_TRUE(rx.peerClosed());
}

TEST_F(GpsLinkPty, ManySentencesArriveWithoutLoss) {
    ASSERT_TRUE(link.open(9));
    link.sendSetup("300");
    EXPECT_EQ(rx.readLines(15), SetupWith("$GPMSK,300,M,,A,0"));
    const int n = 2000;
    std::thread sender([&] {
        for (int i = 0; i < n; ++i) {
            // 96 bytes hold the formatted sentence with room to spare.
            char s[96];
            // Sentence i carries i % 1000 in the thousandths of the latitude minutes, so every fix
            // can be matched to its index.
            std::snprintf(s, sizeof s, "$GPGGA,%06d,3540.%03d,N,13945.000,E,1,05,1.2,35.4,M,,,,\r\n", i % 1000000,
                          i % 1000);
            rx.send(s);
        }
    });
    const bool all = testing::PumpUntil(port, [&] { return static_cast<int>(fixes.size()) == n; });
    // The thread is joined before the assertion, because a joinable std::thread destroyed on an
    // early return ends the program.
    sender.join();
    ASSERT_TRUE(all) << fixes.size();
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR(fixes[static_cast<std::size_t>(i)].lat, 35 + (40 + (i % 1000) / 1000.0) / 60, 1e-12) << i;
    link.close();
    EXPECT_TRUE(rx.peerClosed());
}

}  // namespace
}  // namespace tv
