// The link to the two instruments of the canopy, total-station and manual
// windows: the laser rangefinder on serial port 2 ("9600,E,7,1", MSComm1,
// receive buffer `a`) and the telescope mount on serial port 1
// ("9600,N,8,1", MSComm2, receive buffer `b`). Each window holds one link
// over its own ports and timer:
//
//   InstrumentLink link_{LinkWindow::Manual, MSComm1, MSComm2, Timer1, display};
//   if (std::string m = link_.open(); !m.empty()) WarningBox(m);
//   auto claim = link_.claim(InstrumentLink::kMount | InstrumentLink::kRangefinder);
//   if (!claim) { WarningBox(claim.refusal()); return; }
//   double alt = 0, azm = 0, dist = 0;
//   if (link_.AltAzmRead(alt, azm) == Reading::Ok && link_.Disto(dist) == Reading::Ok) ...
//
// Replies are bytes: the buffers hold what the devices sent, and the windows
// show them through ReplyText. Every wait on a reply or a pause is one
// DeviceWaits wait on the window's timer: a reply wait gives up after 5 s
// (the measurement after 10 s) and gives a failed reading; a window handler
// claims the devices it uses, so that a second operation on a device that is
// in use is refused instead of mixing its bytes into the first one's reply.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/controls.h"
#include "platform/device_wait.h"
#include "platform/serial.h"

namespace tv {

// The window that holds a link: its bounds, cycle table and texts differ.
enum class LinkWindow {
    Canopy,        // Laser2: altitude -80..85, azimuth -175..175, "Slew ok"
    TotalStation,  // Laser3
    Manual,        // Laser4
};

inline constexpr int kRangefinderPort = 2;
inline constexpr const char* kRangefinderSettings = "9600,E,7,1";
inline constexpr int kMountPort = 1;
inline constexpr const char* kMountSettings = "9600,N,8,1";
// How long a reply may take (ms), the measurement's reply longer.
inline constexpr long long kReplyWaitMs = 5000;
inline constexpr long long kMeasureWaitMs = 10000;
// Correction cycles of one slew pass before the slew gives up.
inline constexpr int kSlewCyclesPerPass = 30;

// ------------------------------------------------------------- replies

// The mount's altitude reply: exactly 7 bytes, sign, two digits of degrees,
// a separator (not examined), two digits of minutes and "#"; the sign holds
// for the minutes too ("-05" "30" gives -5.5, "-00" "30" -0.5:
// DecimalDegrees). False for any other length.
bool MountAltitude(std::string_view reply, double& alt);
// The azimuth reply: 7 bytes, three digits of degrees, the separator, two
// digits of minutes and "#" (0 to 360).
bool MountAzimuth(std::string_view reply, double& azm);

// A distance word of the rangefinder: characters 1-5 "31..0", the unit
// digit at 6 ("0" millimetres, "6" tenths of a millimetre), the value in
// characters 8-15. The distance is the value times unit0 or unit6 (0 for
// any other unit digit). False when the reply is not a distance word.
bool DistanceWord(std::string_view reply, double unit0, double unit6, double& dist);

// The canopy window's reading of a measurement reply: a distance in metres,
// 1E+25 for a beam that met nothing (error codes 255 and 257), -1 for every
// other failure, and the status text the window shows.
struct CanopyReading {
    double dist = -1;
    std::string status;
};
CanopyReading CanopyDistance(std::string_view reply);

// The bytes of a reply as a window shows them (the system's code page, in
// which the mount's degree mark 0xDF is a half-width mark).
std::string ReplyText(std::string_view bytes);
// A reply shown without its line end.
std::string ReplyLine(std::string_view bytes);
// A typed mount command as bytes: every "~" becomes 0xDF (the degree mark),
// every "@" the byte 6 (ACK); nothing is added at the end.
std::string MountCommandBytes(const std::string& typed);

// ------------------------------------------------------------- slewing

// An azimuth brought into -180..180 by whole turns (540 gives 180, -540
// gives -180).
double FoldAzimuth(double azm);
// Whether the window refuses the target (the azimuth already folded).
bool SlewTargetRefused(LinkWindow w, double altobj, double azmobj);

// One correction cycle of a slew: the rate command, the move time and the
// axes that move, from the absolute errors.
struct SlewCycle {
    const char* rate = ":RM#";
    int ms = 1000;
    bool moveAzm = false;
    bool moveAlt = false;
};
SlewCycle SlewCycleOf(LinkWindow w, double azmError, double altError);
// Whether a pass ends at these errors (signed).
bool SlewReached(LinkWindow w, double altobj, double azmError, double altError);

// The four jog buttons and their target, a step of 1.1 degrees from the
// reading (an azimuth above 180 first taken 360 lower), within +-90 of
// altitude and +-180 of azimuth.
enum class Jog { Up, Down, Left, Right };
void JogTarget(Jog j, double alt, double azm, double& altobj, double& azmobj);

// ------------------------------------------------------------- the link

enum class Reading {
    Ok,      // a reading in the expected form
    Failed,  // a reply of the wrong form (shown in the window's place for it)
    Lapsed,  // no reply in time, or the wait could not go on
};

enum class SlewEnd {
    Reached,     // both passes ended within the tolerance
    OutOfRange,  // refused before anything was sent
    Failed,      // no approach within the cycles, or the mount did not answer
};

// Where a window shows what the link does; an empty hook shows nothing.
struct LinkDisplay {
    std::function<void(const std::string&)> rangefinderReply;  // `a` after each receive event
    std::function<void(const std::string&)> mountReply;        // `b` after each receive event
    std::function<void(const std::string&)> altitude;          // a reading, in plain text
    std::function<void(const std::string&)> azimuth;
    std::function<void(const std::string&)> mountFailure;                    // the reply of a failed reading
    std::function<void(const std::string&)> slewStatus;                      // "Slewing", "Out of range", the end
    std::function<void(const std::string&, const std::string&)> slewTarget;  // the folded target
    std::function<void(const std::string&)> distance;                        // the distance ("" clears it)
    std::function<void(const std::string&)> rangefinderStatus;               // the canopy reading's text
};

class InstrumentLink {
public:
    static constexpr int kRangefinder = 1;
    static constexpr int kMount = 2;

    // Binds both ports' receive events and the timer's event.
    InstrumentLink(LinkWindow w, SerialPort& MSComm1, SerialPort& MSComm2, Timer& Timer1, LinkDisplay display);
    InstrumentLink(const InstrumentLink&) = delete;
    InstrumentLink& operator=(const InstrumentLink&) = delete;

    // Sets up and opens the rangefinder port, then the mount port; the
    // timer's interval becomes 1000 ms. Empty on success; otherwise the
    // message, and neither port is left open.
    std::string open();
    void close();
    bool isOpen() const;

    // The devices an operation uses, held until the claim goes. A claim is
    // refused (false, with the reason) when a device is held by another
    // operation or the ports are not open.
    class Claim {
    public:
        Claim() = default;
        Claim(Claim&& o) noexcept;
        Claim& operator=(Claim&&) = delete;
        ~Claim();
        explicit operator bool() const { return link_ != nullptr; }
        const std::string& refusal() const { return refusal_; }

    private:
        friend class InstrumentLink;
        InstrumentLink* link_ = nullptr;
        int devices_ = 0;
        std::string refusal_;
    };
    [[nodiscard]] Claim claim(int devices);
    bool held(int device) const { return (held_ & device) != 0; }

    // The mount's altitude and azimuth (degrees). A value not read keeps what
    // its variable held; after a failed altitude the azimuth is not asked.
    Reading AltAzmRead(double& alt, double& azm);
    // Turns the mount to the target in two passes; azmobj comes back folded.
    SlewEnd slew(double altobj, double& azmobj);
    // One measurement in centimetres, the rangefinder switched off after it
    // (not after a failed one).
    Reading Disto(double& dist);
    // The canopy form: metres, the rangefinder left on; every outcome gives
    // a value (1E+25 nothing met, -1 failed) and a status text.
    Reading DistoCanopy(double& dist);
    // The laser beam on ("a", a pause, "a", "o") or off ("a", a pause, "a",
    // "p", "b"), each command after the first acknowledged by "?" CR LF.
    Reading LaserSwitch(bool on);
    // A jog button: reads the mount and slews a step from there; nothing
    // moves when the reading fails.
    SlewEnd JogStep(Jog j);
    // A pause that keeps the window live: TimeUp when it ran its time.
    WaitEnd twait(long long ms) { return waits_.pause(ms); }

    // Bytes to a device as they are.
    void sendRangefinder(const std::string& bytes) { rangefinder_.output(bytes); }
    void sendMount(const std::string& bytes) { mount_.output(bytes); }

    // The receive events (event code 2): every waiting byte is appended to
    // `a` (rangefinder) or `b` (mount) and shown.
    void MSComm1_OnComm();
    void MSComm2_OnComm();

    std::string a;  // rangefinder replies
    std::string b;  // mount replies

private:
    WaitEnd waitFor(const std::function<bool()>& done, long long ms) { return waits_.until(done, ms); }
    // Sends a rangefinder command (CR LF added) after clearing `a`.
    void command(const std::string& text);
    // Waits for the rangefinder's exact acknowledgement "?" CR LF.
    WaitEnd acknowledged();
    Reading mountReply(const char* cmd, double& value, bool (*parse)(std::string_view, double&));
    // A receive event: the waiting bytes appended to the buffer and shown.
    void receive(SerialPort& port, std::string& buffer, const std::function<void(const std::string&)>& hook);
    void show(const std::function<void(const std::string&)>& hook, const std::string& text) {
        if (hook) hook(text);
    }

    LinkWindow window_;
    SerialPort& rangefinder_;
    SerialPort& mount_;
    Timer& timer_;
    LinkDisplay display_;
    DeviceWaits waits_;
    int held_ = 0;
};

// The text a window shows for a reply wait that lapsed: the bytes that came,
// with the note that the rest did not.
std::string TimeOutText(std::string_view reply);

}  // namespace tv
