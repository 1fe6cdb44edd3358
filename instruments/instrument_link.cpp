/*
 * Parses the mount's and rangefinder's replies, chooses slew steps and drives both serial devices
 * for one window. Receive events append to `a` and `b`; each request clears its buffer, sends,
 * then waits through DeviceWaits until the reply's end byte is there or the time lapses. slew
 * loops AltAzmRead, SlewReached and SlewCycleOf over timed moves and stops. Disto, DistoCanopy and
 * LaserSwitch are fixed rangefinder command sequences. A Claim sets bits in `held_` until it is
 * destroyed, so two operations never share a device.
 */
#include "instruments/instrument_link.h"

#include <algorithm>
#include <cmath>

#include "core/degrees.h"
#include "core/numform.h"
#include "platform/textfile.h"

namespace tv {

// ------------------------------------------------------------- replies

bool MountAltitude(std::string_view reply, double& alt) {
    // Only the length is checked, not the separator or the closing "#". For example "+45:30#"
    // gives LeadingNumber("+45") and LeadingNumber("30"), so DecimalDegrees gives 45.5.
    if (reply.size() != 7) return false;
    alt = DecimalDegrees(LeadingNumber(reply.substr(0, 3)), LeadingNumber(reply.substr(4, 2)), 0);
    return true;
}

bool MountAzimuth(std::string_view reply, double& azm) {
    // The layout is the altitude's: bytes 0-2 are degrees, byte 3 is skipped, bytes 4-5 are
    // minutes, and byte 6 is not examined.
    if (reply.size() != 7) return false;
    azm = DecimalDegrees(LeadingNumber(reply.substr(0, 3)), LeadingNumber(reply.substr(4, 2)), 0);
    return true;
}

bool DistanceWord(std::string_view reply, double unit0, double unit6, double& dist) {
    // On a reply shorter than 5 bytes, substr returns the whole reply, so the comparison fails and
    // no byte past the end is read.
    if (reply.substr(0, 5) != "31..0") return false;
    double factor = 0;
    // The factor stays 0 for any other unit digit or a 5-byte reply, so the result is true with a
    // distance of 0.
    if (reply.size() > 5 && reply[5] == '0') factor = unit0;
    if (reply.size() > 5 && reply[5] == '6') factor = unit6;
    // Up to 8 characters from index 7. For example "31..00+00012345" has unit '0' and value 12345:
    // 12.345 here with unit0 0.001, or 1234.5 cm in Disto with 0.1.
    const double value = reply.size() > 7 ? LeadingNumber(reply.substr(7, 8)) : 0;
    dist = factor * value;
    return true;
}

CanopyReading CanopyDistance(std::string_view reply) {
    CanopyReading r;
    // The canopy factors turn millimetres and tenths of a millimetre into metres.
    if (DistanceWord(reply, 0.001, 0.0001, r.dist)) {
        r.status = "Dist=" + NumberText(r.dist) + "m";
        return r;
    }
    // Any reply that is not a distance word starts as a failure, and its status is the reply
    // without its line end.
    r.dist = -1;
    r.status = ReplyLine(reply);
    if (reply.substr(0, 3) != "@E2") return r;
    const std::string_view code = reply.substr(3, 2);
    // The two characters after "@E2" choose the case: 55 and 57 replace both the value and the
    // text, 56 replaces only the text, and 82 appends a note to the reply.
    if (code == "55") r = {1E+25, "Dist= open sky"};
    else if (code == "56") r = {-1, "Dist= too close, etc."};
    else if (code == "57") r = {1E+25, "Dist= cloud, etc."};
    else if (code == "82") r.status += " Leaf is swaying";
    return r;
}

std::string ReplyText(std::string_view bytes) { return SjisToUtf8(bytes); }

// Strips the whole run of trailing CR and LF bytes, in any order.
std::string ReplyLine(std::string_view bytes) {
    while (!bytes.empty() && (bytes.back() == '\r' || bytes.back() == '\n')) bytes.remove_suffix(1);
    return ReplyText(bytes);
}

std::string TimeOutText(std::string_view reply) {
    const std::string line = ReplyLine(reply);
    // An empty buffer gives plain "Time out"; otherwise the partial reply is shown with the note.
    return line.empty() ? "Time out" : line + " (time out)";
}

std::string MountCommandBytes(const std::string& typed) {
    // "~" and "@" are single bytes that no multi-byte character contains, so
    // the text between them is converted on its own.
    std::string out, run;
    // For example ":Sa+45~30#" becomes Utf8ToSjis(":Sa+45"), the byte 0xDF, then
    // Utf8ToSjis("30#").
    for (char c : typed) {
        if (c != '~' && c != '@') {
            run += c;
            continue;
        }
        out += Utf8ToSjis(run);
        run.clear();
        out += c == '~' ? '\xDF' : '\x06';
    }
    return out + Utf8ToSjis(run);
}

// ------------------------------------------------------------- slewing

double FoldAzimuth(double azm) {
    // Without this check, an infinity would never leave the loops below, and fmod would turn it
    // into NaN.
    if (!std::isfinite(azm)) return azm;
    // A typed target far beyond a turn is first brought near by the
    // remainder, so the subtraction below takes at most one step.
    if (std::abs(azm) > 1e6) azm = std::fmod(azm, 360.0);
    while (azm > 180) azm -= 360;
    while (azm < -180) azm += 360;
    return azm;
}

bool SlewTargetRefused(LinkWindow w, double altobj, double azmobj) {
    // Only the canopy window bounds the azimuth; the other windows refuse only altitudes beyond
    // ±88.
    if (w == LinkWindow::Canopy) return altobj < -80 || altobj > 85 || azmobj < -175 || azmobj > 175;
    return altobj < -88 || altobj > 88;
}

// For example, the total-station window with azimuth error 5 and altitude error 20 gives ":RS#"
// for 2000 ms, moving the altitude only. The canopy window with 0.5 and 3 gives ":RM#" for 1000
// ms, moving the altitude only.
SlewCycle SlewCycleOf(LinkWindow w, double azmError, double altError) {
    azmError = std::abs(azmError);
    altError = std::abs(altError);
    if (w == LinkWindow::Canopy) {
        if (azmError < 15) {
            if (altError < 10) return {":RM#", 1000, azmError >= 1, altError >= 1};
            return {":RS#", 2000, false, true};
        }
        if (altError < 10) return {":RS#", 2000, true, false};
        return {":RS#", 2000, true, true};
    }
    // In the non-canopy table, an altitude error of 15 or more with an azimuth error under 15
    // moves only the altitude, at the ":RS#" rate.
    if (azmError < 1) {
        if (altError < 1) return {":RM#", 1000, false, false};
        if (altError < 15) return {":RM#", 1000, false, true};
        return {":RS#", 2000, false, true};
    }
    if (azmError < 15) {
        if (altError < 1) return {":RM#", 1000, true, false};
        if (altError < 15) return {":RM#", 1000, true, true};
        return {":RS#", 2000, false, true};
    }
    if (altError < 15) return {":RS#", 2000, true, false};
    return {":RS#", 2000, true, true};
}

bool SlewReached(LinkWindow w, double altobj, double azmError, double altError) {
    if (std::abs(azmError) < 1 && std::abs(altError) < 1) return true;
    // slew refuses non-canopy targets above 88, so this case applies only at altobj 88. There the
    // azimuth error is ignored once the altitude is within 1.
    return w != LinkWindow::Canopy && altobj >= 88 && std::abs(altError) < 1;
}

void JogTarget(Jog j, double alt, double azm, double& altobj, double& azmobj) {
    // The bounds here are ±90 and ±180, wider than slew accepts. Up from 87.5 gives 88.6, which
    // slew then refuses. An azimuth of 350 becomes -10, and Left from it gives -11.1.
    if (azm > 180) azm -= 360;
    altobj = alt;
    azmobj = azm;
    switch (j) {
        case Jog::Up: altobj = std::min(alt + 1.1, 90.0); break;
        case Jog::Down: altobj = std::max(alt - 1.1, -90.0); break;
        case Jog::Left: azmobj = std::max(azm - 1.1, -180.0); break;
        case Jog::Right: azmobj = std::min(azm + 1.1, 180.0); break;
    }
}

// ------------------------------------------------------------- the link

InstrumentLink::InstrumentLink(LinkWindow w, SerialPort& MSComm1, SerialPort& MSComm2, Timer& Timer1,
                               LinkDisplay display)
    : window_(w),
      rangefinder_(MSComm1),
      mount_(MSComm2),
      timer_(Timer1),
      display_(std::move(display)),
      waits_(Timer1, {&MSComm1, &MSComm2}) {
    // The handlers capture `this`; the class can be neither copied nor moved, so the pointer stays
    // valid for the link's life.
    rangefinder_.OnComm = [this] { MSComm1_OnComm(); };
    mount_.OnComm = [this] { MSComm2_OnComm(); };
}

namespace {

void SetUpPort(SerialPort& p, int number, const char* settings) {
    p.commPort = number;
    p.settings = settings;
    p.inputLen = 0;
    p.rThreshold = 1;
}

// A port that did not open: which, and what the user can check (the device,
// another program on it, the rights on its device files, the mapping of the
// number to a device).
std::string PortRefusal(int number, const char* device) {
    const std::string port = "Serial port " + std::to_string(number) + " (" + device + ")";
    // A port held by another window gets this short message before any device paths are listed.
    if (SerialPort::holderOf(number)) return port + " is in use by another window.";
    std::string files;
    // Joins every device path the number maps to, with " か " between them.
    for (const std::string& f : SerialDevicePaths(number)) files += (files.empty() ? "" : " か ") + f;
    std::string m = port + " cannot be opened. 機器の接続と電源，ほかのプログラムがこのポートを使っていないか，" +
                    files + " の読み書きの権限（グループ dialout）を確かめてください．";
    if (const std::string map = SerialPortMapFile(); !map.empty())
        m += "ポート番号と機器の割り当ては " + map + " に書けます．";
    return m;
}

}  // namespace

std::string InstrumentLink::open() {
    // Returns early only when both ports are open.
    if (isOpen()) return {};
    SetUpPort(rangefinder_, kRangefinderPort, kRangefinderSettings);
    if (!rangefinder_.setPortOpen(true)) return PortRefusal(kRangefinderPort, "laser rangefinder");
    SetUpPort(mount_, kMountPort, kMountSettings);
    if (!mount_.setPortOpen(true)) {
        // Closes the rangefinder again, so a failed mount port leaves neither port open.
        rangefinder_.setPortOpen(false);
        return PortRefusal(kMountPort, "telescope mount");
    }
    timer_.setInterval(1000);
    return {};
}

void InstrumentLink::close() {
    rangefinder_.setPortOpen(false);
    mount_.setPortOpen(false);
}

bool InstrumentLink::isOpen() const { return rangefinder_.portOpen() && mount_.portOpen(); }

InstrumentLink::Claim::Claim(Claim&& o) noexcept
    : link_(o.link_), devices_(o.devices_), refusal_(std::move(o.refusal_)) {
    // The moved-from claim's destructor then releases nothing; move assignment is deleted.
    o.link_ = nullptr;
}

InstrumentLink::Claim::~Claim() {
    // Clears only this claim's bits; a claim held on another device keeps its bit.
    if (link_) link_->held_ &= ~devices_;
}

// Checks run in order: ports open, then mount, then rangefinder. For example, with `held_` at
// kMount, claim(kRangefinder) succeeds and `held_` becomes 3. A claim of 0 devices always succeeds
// when the ports are open.
InstrumentLink::Claim InstrumentLink::claim(int devices) {
    Claim c;
    if (!isOpen()) {
        c.refusal_ = "The instrument ports are not open.";
    } else if (held_ & devices & kMount) {
        c.refusal_ = "The telescope mount is in use by another operation.";
    } else if (held_ & devices & kRangefinder) {
        c.refusal_ = "The laser rangefinder is in use by another operation.";
    } else {
        held_ |= devices;
        c.link_ = this;
        c.devices_ = devices;
    }
    return c;
}

void InstrumentLink::receive(SerialPort& port, std::string& buffer,
                             const std::function<void(const std::string&)>& hook) {
    // Other comm events are ignored. Each event shows the whole buffer, not only the new bytes.
    if (port.commEvent() != SerialPort::comEvReceive) return;
    const std::string bb = port.input();
    if (bb.empty()) return;
    buffer += bb;
    show(hook, ReplyText(buffer));
}

void InstrumentLink::MSComm1_OnComm() { receive(rangefinder_, a, display_.rangefinderReply); }
void InstrumentLink::MSComm2_OnComm() { receive(mount_, b, display_.mountReply); }

Reading InstrumentLink::mountReply(const char* cmd, double& value, bool (*parse)(std::string_view, double&)) {
    // Clearing first keeps an earlier reply's "#" from ending this wait at once.
    b.clear();
    mount_.output(cmd);
    if (waitFor([this] { return !b.empty() && b.back() == '#'; }, kReplyWaitMs) != WaitEnd::Met) {
        show(display_.mountFailure, TimeOutText(b));
        return Reading::Lapsed;
    }
    double v = 0;
    // On a bad reply the caller's variable keeps its value; only the Ok path writes it.
    if (!parse(b, v)) {
        show(display_.mountFailure, ReplyText(b));
        return Reading::Failed;
    }
    value = v;
    return Reading::Ok;
}

Reading InstrumentLink::AltAzmRead(double& alt, double& azm) {
    if (Reading r = mountReply(":GA#", alt, MountAltitude); r != Reading::Ok) return r;
    show(display_.altitude, PlainText(alt));
    // This is reached only when the altitude was read, so a failed altitude leaves the azimuth
    // unasked.
    if (Reading r = mountReply(":GZ#", azm, MountAzimuth); r != Reading::Ok) return r;
    show(display_.azimuth, PlainText(azm));
    return Reading::Ok;
}

SlewEnd InstrumentLink::slew(double altobj, double& azmobj) {
    const bool canopy = window_ == LinkWindow::Canopy;
    // A reading that never came counts as 0.
    double alt = 0, azm = 0;
    auto refuse = [&] {
        show(display_.slewStatus, "Out of range");
        return SlewEnd::OutOfRange;
    };
    auto fail = [&] {
        show(display_.slewStatus, "Slew failed");
        return SlewEnd::Failed;
    };
    // The second pass reads and corrects again from where the first one stopped. The bounds checks
    // repeat each pass, though only the fold changes the target.
    for (int pass = 1; pass <= 2; ++pass) {
        if (canopy ? (altobj < -80 || altobj > 85) : (altobj < -88 || altobj > 88)) return refuse();
        azmobj = FoldAzimuth(azmobj);
        if (canopy && (azmobj < -175 || azmobj > 175)) return refuse();
        if (display_.slewTarget) display_.slewTarget(PlainText(altobj), PlainText(azmobj));
        show(display_.slewStatus, "Slewing");
        for (int cycle = 0;; ++cycle) {
            // A failed reading goes on with the previous one; a mount that
            // does not answer at all cannot be steered.
            if (AltAzmRead(alt, azm) == Reading::Lapsed) return fail();
            // Puts the reading on the same -180..180 scale as the folded target.
            if (azm > 180) azm -= 360;
            // The plain difference: a target across the fold at +-180 is
            // reached by turning through azimuth 0.
            const double azmError = azmobj - azm;
            const double altError = altobj - alt;
            if (SlewReached(window_, altobj, azmError, altError)) break;
            // The reached test comes first, so a pass makes at most 30 moves and fails at the 31st
            // reading if the target is still not reached.
            if (cycle == kSlewCyclesPerPass) return fail();
            const SlewCycle c = SlewCycleOf(window_, azmError, altError);
            mount_.output(c.rate);
            // A positive error moves west in azimuth (":Mw#") and north in altitude (":Mn#"), and
            // the stop commands follow the same signs.
            if (c.moveAzm) mount_.output(azmError > 0 ? ":Mw#" : ":Me#");
            if (c.moveAlt) mount_.output(altError > 0 ? ":Mn#" : ":Ms#");
            const WaitEnd moved = twait(c.ms);
            // Both axes get their stop command every cycle, even an axis that did not move. This
            // happens before the lapse check, so a broken pause still stops the mount.
            mount_.output(azmError > 0 ? ":Qw#" : ":Qe#");
            mount_.output(altError > 0 ? ":Qn#" : ":Qs#");
            if (moved == WaitEnd::Lapsed) return fail();
        }
    }
    show(display_.slewStatus, canopy ? "Slew ok" : "Ok");
    return SlewEnd::Reached;
}

void InstrumentLink::command(const std::string& text) {
    a.clear();
    // The caller's text is sent with CR LF added after it.
    rangefinder_.output(text + "\r\n");
}

WaitEnd InstrumentLink::acknowledged() {
    // An exact match: any other byte in `a` before or after "?" CR LF keeps the wait going until
    // it lapses.
    return waitFor([this] { return a == "?\r\n"; }, kReplyWaitMs);
}

Reading InstrumentLink::Disto(double& dist) {
    auto lapsed = [&] {
        show(display_.rangefinderReply, TimeOutText(a));
        show(display_.distance, "");
        return Reading::Lapsed;
    };
    // The reply to the first "a" is never checked; only the 2 s pause must run its time.
    command("a");
    if (twait(2000) == WaitEnd::Lapsed) return lapsed();
    command("a");
    if (acknowledged() != WaitEnd::Met) return lapsed();
    command("g");
    // The measurement reply counts as complete at its first trailing LF, within 10 s.
    if (waitFor([this] { return !a.empty() && a.back() == '\n'; }, kMeasureWaitMs) != WaitEnd::Met) return lapsed();
    double d = 0;
    if (!DistanceWord(a, 0.1, 0.01, d)) {
        // The rangefinder stays on: no "b" after a failed measurement.
        show(display_.distance, "");
        return Reading::Failed;
    }
    dist = d;
    // The result of the off acknowledgement is ignored, so the reading is Ok even if "b" goes
    // unanswered.
    command("b");
    acknowledged();
    show(display_.distance, PlainText(dist));
    return Reading::Ok;
}

Reading InstrumentLink::DistoCanopy(double& dist) {
    auto lapsed = [&] {
        dist = -1;
        show(display_.rangefinderStatus, TimeOutText(a));
        return Reading::Lapsed;
    };
    if (twait(500) == WaitEnd::Lapsed) return lapsed();
    command("a");
    // Unlike acknowledged, this accepts "?" CR LF anywhere in the buffer.
    if (waitFor([this] { return a.find("?\r\n") != std::string::npos; }, kReplyWaitMs) != WaitEnd::Met) return lapsed();
    if (twait(500) == WaitEnd::Lapsed) return lapsed();
    command("g");
    if (waitFor([this] { return !a.empty() && a.back() == '\n'; }, kMeasureWaitMs) != WaitEnd::Met) return lapsed();
    const CanopyReading r = CanopyDistance(a);
    dist = r.dist;
    show(display_.rangefinderStatus, r.status);
    // A beam that met nothing (1E+25) counts as Ok; only -1 is Failed.
    return r.dist == -1 ? Reading::Failed : Reading::Ok;
}

Reading InstrumentLink::LaserSwitch(bool on) {
    auto lapsed = [&] {
        show(display_.rangefinderReply, TimeOutText(a));
        return Reading::Lapsed;
    };
    command("a");
    if (twait(2000) == WaitEnd::Lapsed) return lapsed();
    a.clear();
    // When on, the null entry ends the loop after "o", so "b" is sent only when switching off.
    const char* sequence[] = {"a", on ? "o" : "p", on ? nullptr : "b"};
    for (const char* c : sequence) {
        if (!c) break;
        command(c);
        if (acknowledged() != WaitEnd::Met) return lapsed();
    }
    return Reading::Ok;
}

SlewEnd InstrumentLink::JogStep(Jog j) {
    double alt = 0, azm = 0;
    // Nothing is sent to the mount when the reading fails.
    if (AltAzmRead(alt, azm) != Reading::Ok) return SlewEnd::Failed;
    double altobj = 0, azmobj = 0;
    JogTarget(j, alt, azm, altobj, azmobj);
    // The folded target that slew writes back is not used after this call.
    return slew(altobj, azmobj);
}

}  // namespace tv
