// The link to a GPS receiver on a serial port, held by every window that takes
// positions from one (the digitising editor, the latitude/longitude
// calculator): the port settings, the receiver's set-up lines, the assembly of
// NMEA 0183 sentences from the characters that arrive one per receive event,
// the field splitter and the decoding of "$GPGGA" sentences. What a window
// does with a decoded fix is its own.
//
//   GpsLink link_{MSComm1};                 // binds MSComm1.OnComm
//   link_.onSentence = [this](std::string& s) { LineAnal(s); };
//   int port; if (!GpsPortNumber(Text140.text(), port)) ...
//   if (!link_.open(port)) ...; link_.sendSetup(Text149.text());
//   void LineAnal(std::string& ain) { GgaFix f = DecodeGga(ain); ain.clear(); ... }
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serial.h"

namespace tv {

// The receiver's settings and buffer sizes.
inline constexpr const char* kGpsPortSettings = "9600,n,8,1";
inline constexpr int kGpsBufferSize = 30000;

// The port box read as a number and rounded (a half to the even neighbour);
// false when it holds no number or the port would lie outside 1 to 255.
bool GpsPortNumber(std::string_view text, int& port);

// The beacon-frequency box is usable when it is empty or holds a number.
bool GpsBeaconTextUsable(std::string_view text);

// The mask line: "$GPMSK," + the box as typed + ",M,,A,0" when the box holds
// a frequency from 283.5 to 325 kHz, "$GPMSK,,A,,A,0" (automatic) otherwise.
std::string GpsBeaconMaskLine(const std::string& beaconText);

// The fifteen set-up lines, in the order they are sent, without line ends.
std::vector<std::string> ReceiverSetupLines(const std::string& beaconText);

// Field splitter: a := the characters of ain before the first "," or "*",
// blanks left out; ain := what follows that separator. Without a separator a
// gets all non-blank characters and ain stays as it is, so a further call
// gives the same last field again.
void oneval(std::string& ain, std::string& a);

// True when the sentence carries no "*" or its "*hh" equals the exclusive-or
// of the characters between "$" and "*" (hex digits in either case). The
// sentence may still end with its line end.
bool NmeaChecksumMatches(std::string_view sentence);

// One decoded sentence.
struct GgaFix {
    enum class Kind {
        Other,       // not "$GPGGA", or its checksum does not match: ignored
        NoFix,       // quality "0": no position
        NoPosition,  // a position field empty, not a number or off the earth
                     // (minutes of 60 or more, a latitude beyond 90 or a
                     // longitude beyond 180 degrees), or a hemisphere letter
                     // other than N, S, E, W: no position
        Fix,         // a usable position
    };
    Kind kind = Kind::Other;
    double lat = 0;        // decimal degrees, north positive
    double lon = 0;        // decimal degrees, east positive
    std::string quality;   // field 6 as received
    std::string hdop;      // field 8 as received
    std::string altitude;  // fields 9 and 10 run together ("52.3M")
};

// Decodes one sentence as received, from "$" to its line end.
GgaFix DecodeGga(std::string ain);

// The words of a fix quality: "単独測位" for "1", "DGPS" for "2", "Almanac" for
// "9", "受信不能" for "0", the text itself otherwise.
std::string GpsQualityText(const std::string& quality);

class GpsLink {
public:
    // Binds the port's receive event to MSComm1_OnComm.
    explicit GpsLink(SerialPort& port);
    GpsLink(const GpsLink&) = delete;
    GpsLink& operator=(const GpsLink&) = delete;

    // Called with each complete sentence ("$" to the line feed); the window
    // decodes it (DecodeGga) and empties it.
    std::function<void(std::string&)> onSentence;

    // Sets the port number, the settings and both buffer sizes and opens the
    // port; false when the device cannot be opened (the port stays closed).
    bool open(int portNumber);
    // Sends the set-up lines, each followed by CR LF, without waiting.
    void sendSetup(const std::string& beaconText);
    void close();
    bool isOpen() const { return port_.portOpen(); }

    // The receive event: returns at once while busy (the character stays in
    // the port); otherwise takes one character, drops what stands before the
    // first "$" of the sentence buffer, appends the character and hands the
    // sentence over when it begins with "$" and the character is a line feed.
    void MSComm1_OnComm();

    bool busy = false;     // a receive event, or the set-up, is being handled
    std::string sentence;  // the sentence being assembled

private:
    SerialPort& port_;
};

}  // namespace tv
