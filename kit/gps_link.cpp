/*
 * Turns a serial GPS receiver into decoded positions. GpsLink opens the port and sends the set-up
 * lines. On each receive event it adds one character to a sentence buffer and passes a completed
 * sentence to onSentence. DecodeGga checks the checksum, splits fields with oneval and turns the
 * latitude and longitude fields into signed decimal degrees.
 */
#include "kit/gps_link.h"

#include <cmath>

#include "core/coord_systems.h"
#include "core/numform.h"

namespace tv {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Degrees of a ddmm.mmmm (digits = 2) or dddmm.mmmm (digits = 3) field: the
// first digits as degrees plus the rest as minutes; false when either part is
// not a number or the minutes are not below 60. A sentence without a
// checksum can bring any text.
bool DegreesMinutes(const std::string& field, std::size_t digits, double& v) {
    // At least one minute digit must follow the degrees; for example "3541.5" with digits 2 gives
    // 35 + 41.5/60 = 35.6917.
    if (field.size() <= digits) return false;
    double d = 0, m = 0;
    if (!StrictNumber(std::string_view(field).substr(0, digits), d)) return false;
    if (!StrictNumber(std::string_view(field).substr(digits), m)) return false;
    if (!(d >= 0 && m >= 0 && m < 60)) return false;
    v = d + m / 60;
    return true;
}

// The sign of a hemisphere letter: +1, -1, or 0 for any other text.
int Hemisphere(const std::string& letter, const char* plus, const char* minus) {
    if (letter == plus) return 1;
    if (letter == minus) return -1;
    return 0;
}

}  // namespace

bool GpsPortNumber(std::string_view text, int& port) {
    double v = 0;
    if (!StrictNumber(text, v)) return false;
    // For example "2.5" rounds to 2 and "3.5" to 4; "0.4" rounds to 0 and is refused.
    const double r = RoundHalfEven(v);
    if (!(r >= 1 && r <= 255)) return false;
    port = static_cast<int>(r);
    return true;
}

bool GpsBeaconTextUsable(std::string_view text) {
    double v = 0;
    return text.empty() || StrictNumber(text, v);
}

std::string GpsBeaconMaskLine(const std::string& beaconText) {
    double v = 0;
    // The box text is sent exactly as typed, so "300.0" goes out as "300.0" and is not
    // reformatted.
    if (!beaconText.empty() && StrictNumber(beaconText, v) && v >= 283.5 && v <= 325)
        return "$GPMSK," + beaconText + ",M,,A,0";
    return "$GPMSK,,A,,A,0";
}

std::vector<std::string> ReceiverSetupLines(const std::string& beaconText) {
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
            GpsBeaconMaskLine(beaconText),
            "$JASC,GPGGA,1",
            "$JASC,GPVTG,1",
            "$JASC,GPGSV,1",
            "$JSAVE"};
}

void oneval(std::string& ain, std::string& a) {
    a.clear();
    for (std::size_t i = 0; i < ain.size(); ++i) {
        const char c = ain[i];
        if (c == ',' || c == '*') {
            // Repeated calls give the fields in order; two adjacent commas give an empty a.
            ain.erase(0, i + 1);
            return;
        }
        if (c != ' ') a += c;
    }
}

bool NmeaChecksumMatches(std::string_view s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
    const std::size_t star = s.find('*');
    if (star == std::string_view::npos) return true;
    const std::size_t start = s.find('$');
    unsigned sum = 0;
    for (std::size_t i = start == std::string_view::npos ? 0 : start + 1; i < star; ++i)
        sum ^= static_cast<unsigned char>(s[i]);
    // Anything after the two hex digits, such as a third digit, makes the check fail.
    if (s.size() != star + 3) return false;
    const int hi = HexDigit(s[star + 1]), lo = HexDigit(s[star + 2]);
    return hi >= 0 && lo >= 0 && static_cast<unsigned>(hi * 16 + lo) == sum;
}

GgaFix DecodeGga(std::string ain) {
    GgaFix fix;
    // The line end (CR LF; a lone LF loses no character of the sentence).
    if (!ain.empty() && ain.back() == '\n') ain.pop_back();
    // LF is removed before CR, so "...*hh\r\n" ends as "...*hh"; a line ending in a lone CR loses
    // that CR as well.
    if (!ain.empty() && ain.back() == '\r') ain.pop_back();
    if (!NmeaChecksumMatches(ain)) return fix;
    std::string name;
    oneval(ain, name);
    if (name != "$GPGGA") return fix;
    std::string f[16];
    // f[0] is left empty so that f[i] holds field i after the name; the code reads fields 2 to 6
    // and 8 to 10.
    for (int i = 1; i <= 15; ++i) oneval(ain, f[i]);
    fix.quality = f[6];
    if (fix.quality == "0") {
        fix.kind = GgaFix::Kind::NoFix;
        return fix;
    }
    fix.hdop = f[8];
    fix.altitude = f[9] + f[10];
    const int ns = Hemisphere(f[3], "N", "S");
    const int ew = Hemisphere(f[5], "E", "W");
    double lat = 0, lon = 0;
    // A latitude beyond 90 degrees is off the globe (the windows' shared
    // test); a longitude beyond 180 degrees east or west is none either.
    if (ns == 0 || ew == 0 || !DegreesMinutes(f[2], 2, lat) || !DegreesMinutes(f[4], 3, lon) ||
        !PositionOnGlobe(lat, lon) || lon > 180) {
        fix.kind = GgaFix::Kind::NoPosition;
        return fix;
    }
    // The hemisphere signs are applied only after the range checks, so those checks see
    // magnitudes.
    fix.lat = ns * lat;
    fix.lon = ew * lon;
    fix.kind = GgaFix::Kind::Fix;
    return fix;
}

std::string GpsQualityText(const std::string& quality) {
    if (quality == "0") return "受信不能";
    if (quality == "1") return "単独測位";
    if (quality == "2") return "DGPS";
    if (quality == "9") return "Almanac";
    return quality;
}

GpsLink::GpsLink(SerialPort& port) : port_(port) {
    // The handler captures this, so the link must stay at one address while the port can raise
    // events.
    port_.OnComm = [this] { MSComm1_OnComm(); };
}

bool GpsLink::open(int portNumber) {
    if (port_.portOpen()) port_.setPortOpen(false);
    port_.commPort = portNumber;
    port_.settings = kGpsPortSettings;
    port_.inBufferSize = kGpsBufferSize;
    port_.outBufferSize = kGpsBufferSize;
    // Events fire per character and each read takes one character, which MSComm1_OnComm relies on.
    port_.rThreshold = 1;
    port_.inputLen = 1;
    return port_.setPortOpen(true);
}

void GpsLink::sendSetup(const std::string& beaconText) {
    for (const std::string& line : ReceiverSetupLines(beaconText)) port_.output(line + "\r\n");
}

void GpsLink::close() { port_.setPortOpen(false); }

void GpsLink::MSComm1_OnComm() {
    if (busy) return;
    busy = true;
    struct Clear {
        bool& b;
        ~Clear() { b = false; }
    } clear{busy};
    port_.inputLen = 1;
    const std::string c = port_.input();
    if (c.empty()) return;
    const std::size_t dollar = sentence.find('$');
    // Anything before the first "$" is dropped; with no "$" at all the whole buffer goes, so noise
    // between sentences never piles up.
    sentence.erase(0, dollar == std::string::npos ? sentence.size() : dollar);
    sentence += c;
    // For example, buffer "$GPGGA,...*hh\r" plus "\n" is handed over whole, and the swap leaves
    // the buffer empty for the next sentence.
    if (sentence[0] == '$' && c[0] == '\n') {
        std::string s;
        s.swap(sentence);
        if (onSentence) onSentence(s);
    }
}

}  // namespace tv
