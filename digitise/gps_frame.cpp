/*
 * Drives a GPS receiver for the digitising editor: the frame's buttons open the serial link and
 * pick one of two modes, and each decoded sentence is projected and handed to onFix. GpsMode (0
 * idle, 1 one fix, 2 continuous), GpsContinuous and FixWanted are the shared state: the two click
 * handlers set them, the timer only raises FixWanted, and GpsFixApply reads them to decide whether
 * a fix is taken. Both buttons yield to events after opening the port, so each rechecks the state
 * afterwards in case the window closed or input was stopped meanwhile.
 */
#include "digitise/gps_frame.h"

#include <cmath>

#include "kit/coord_block.h"
#include "core/coord_systems.h"
#include "core/numform.h"
#include "core/projection_reach.h"
#include "platform/app.h"

namespace tv {

namespace {

// The longest interval the timer holds, in seconds.
constexpr double kMaxIntervalSeconds = 2147483;

}  // namespace

std::string GpsFixPosition(const TextBox& originLat, TextBox& originLon, Ellipsoid ellipsoid, double lat, double lon,
                           double& xx, double& yy) {
    ProjectionOrigin origin;
    // The boxes give the origin first, and any fault returns before the reach test, so xx and yy
    // are written only once both checks have passed.
    if (std::string m = CoordZoneSetupFault(originLat, originLon, lon, origin); !m.empty()) return m;
    if (!WithinProjectionReach(lat, lon, origin, ellipsoid))
        return ProjectionReachMessage("GPS の位置（緯度 " + PlainText(lat) + " 度）", lon, origin.ckeido0, false,
                                      AutoMeridianFrom::GpsFix);
    MakeProjection(origin, ellipsoid).project(lat, lon, xx, yy);
    return {};
}

GpsFrame::GpsFrame(Form* form) : form_(form), link_(MSComm1) {
    Frame4.setCaption("GPS　(まず座標系設定)");
    Label145.setCaption("comm ポート");
    Label146.setCaption("bcon freq");
    Label147.setCaption("間隔");
    Label148.setCaption("秒");
    Label149.setCaption("緯度");
    Label150.setCaption("経度");
    Option1001.setCaption("日本測地系");
    Option1002.setCaption("世界測地系");
    Command12.setCaption("座標系原点設定");
    Command14.setCaption("座標指示");
    Command13.setCaption("連続入力");
    TV_CLICKS(Command12, Command14, Command13)
    Timer1.TimerEvent = [this] { Timer1_Timer(); };
    // The timer stays off until continuous input starts; its ticks only ask for the next fix.
    Timer1.setEnabled(false);
    // Each sentence the link assembles goes to LineAnal2, which empties the buffer after decoding
    // it.
    link_.onSentence = [this](std::string& s) { LineAnal2(s); };

    // A column as wide as the editor's own (twips from the frame's corner;
    // the editor places the frame).
    Frame4.move(0, 0, 3360, 4720);
    Label145.move(120, 310, 1100, 270);
    Text140.move(1260, 280, 600, 300);
    Label146.move(120, 710, 1100, 270);
    Text149.move(1260, 680, 1200, 300);
    Label147.move(120, 1110, 500, 270);
    Text4.move(660, 1080, 700, 300);
    Label148.move(1420, 1110, 400, 270);
    Command12.move(120, 1480, 3120, 360);
    Label149.move(120, 1950, 500, 270);
    Text5.move(660, 1920, 2580, 300);
    Label150.move(120, 2350, 500, 270);
    Text3.move(660, 2320, 2580, 300);
    Option1001.move(120, 2720, 1500, 300);
    Option1002.move(1680, 2720, 1560, 300);
    Command14.move(120, 3120, 1500, 400);
    Command13.move(1680, 3120, 1560, 400);
    Label143.move(120, 3640, 1000, 270);
    Label142.move(1160, 3640, 2080, 270);
    Label144.move(120, 3960, 1000, 270);
    Label141.move(1160, 3960, 2080, 270);
    Label140.move(120, 4280, 3120, 270);
}

void GpsFrame::load() {
    Text149.setText("");
    // Defaults: port 1, a 60-second interval, origin 0 and 0 (the UTM zone of the first fix) and
    // the world geodetic system.
    Text140.setText("1");
    Text5.setText("0");
    Text3.setText("0");
    Text4.setText("60");
    for (Label* l : {&Label140, &Label141, &Label142, &Label143, &Label144}) l->setCaption("");
    Option1002.setValue(true);
    GpsMode = 0;
    GpsContinuous = 0;
    FixWanted = 0;
    link_.sentence.clear();
}

void GpsFrame::close() {
    Timer1.setEnabled(false);
    link_.close();
    GpsMode = 0;
    GpsContinuous = 0;
    FixWanted = 0;
    Command14.setCaption("座標指示");
    Command13.setCaption("連続入力");
}

bool GpsFrame::openPort() {
    int port = 0;
    // The checks run in order (port number, beacon text, then the open), and the first failure
    // gives the only warning.
    if (!GpsPortNumber(Text140.text(), port)) {
        WarningBox("「comm ポート」には 1 から 255 のポート番号を入力してください");
        return false;
    }
    if (!GpsBeaconTextUsable(Text149.text())) {
        WarningBox("「bcon freq」には周波数（kHz）を入力するか，空欄にしてください");
        return false;
    }
    if (!link_.open(port)) {
        WarningBox("comm ポート " + std::to_string(port) + " を開けません");
        return false;
    }
    return true;
}

void GpsFrame::showHeadings() {
    Label143.setCaption("高度");
    Label144.setCaption("HDOP精度");
}

void GpsFrame::Command12_Click() { App::instance().show("zahyoukei"); }

void GpsFrame::cancelFix() {
    link_.close();
    Command14.setCaption("座標指示");
    GpsMode = 0;
}

void GpsFrame::stopContinuous() {
    Timer1.setEnabled(false);
    link_.close();
    Command13.setCaption("連続入力");
    for (Label* l : {&Label140, &Label141, &Label142}) l->setCaption("");
    GpsContinuous = 0;
    GpsMode = 0;
}

void GpsFrame::Command14_Click() {
    // A second press while a fix is pending cancels it; otherwise an open port means continuous
    // input holds it.
    if (GpsMode == 1) return cancelFix();
    if (link_.isOpen()) {
        WarningBox("連続入力中です．先に連続入力を止めてください");
        return;
    }
    if (!openPort()) return;
    Command14.setCaption("座標読込中");
    Option1002.setValue(true);
    showHeadings();
    // GpsMode is still 0 through this yield, so a sentence decoded meanwhile updates the labels
    // but is not taken.
    form_->letEventsThrough();
    // The window may have closed during the yield.
    if (!link_.isOpen()) return;
    GpsMode = 1;
    link_.sendSetup(Text149.text());
    form_->letEventsThrough();
}

void GpsFrame::Command13_Click() {
    if (GpsContinuous == 1) return stopContinuous();
    if (link_.isOpen()) {
        WarningBox("座標読込中です．先に座標指示を取り消してください");
        return;
    }
    double seconds = 0;
    // The seconds are rounded half to even before both bounds: "0.4" rounds to 0 and is refused,
    // and "2.5" rounds to 2. The negated comparison also refuses a NaN.
    if (!StrictNumber(Text4.text(), seconds) || !(RoundHalfEven(seconds) >= 1) ||
        RoundHalfEven(seconds) > kMaxIntervalSeconds) {
        WarningBox("「間隔」には 1 以上の半角の秒数を入力してください");
        return;
    }
    // The upper bound keeps this product inside int: 2147483 seconds give 2147483000 ms.
    const int intervalMs = static_cast<int>(RoundHalfEven(seconds)) * 1000;
    if (!openPort()) return;
    Option1002.setValue(true);
    Command13.setCaption("連続入力中");
    GpsContinuous = 1;
    GpsMode = 2;
    showHeadings();
    form_->letEventsThrough();
    // A stop or close during the yield resets GpsContinuous to 0, so the setup and the timer are
    // then left undone.
    if (GpsContinuous != 1) return;
    link_.sendSetup(Text149.text());
    form_->letEventsThrough();
    if (GpsContinuous != 1) return;
    // The first usable fix is taken at once; later ones wait for a timer tick.
    FixWanted = 1;
    Timer1.setInterval(intervalMs);
    Timer1.setEnabled(true);
}

void GpsFrame::Timer1_Timer() { FixWanted = 1; }

void GpsFrame::LineAnal2(std::string& ain) {
    const GgaFix fix = DecodeGga(ain);
    // The buffer is emptied before any return, so the next sentence starts from an empty buffer.
    ain.clear();
    switch (fix.kind) {
        case GgaFix::Kind::Other:
        case GgaFix::Kind::NoPosition: return;
        case GgaFix::Kind::NoFix:
            // Without a fix, only the quality is shown, and altitude and HDOP are cleared.
            Label140.setCaption(GpsQualityText(fix.quality));
            Label141.setCaption("");
            Label142.setCaption("");
            return;
        case GgaFix::Kind::Fix: break;
    }
    // These labels update for every fix, even when no vertex is wanted.
    Label142.setCaption(fix.altitude);
    Label141.setCaption(fix.hdop);
    Label140.setCaption(GpsQualityText(fix.quality));
    GpsFixApply(fix.lon, fix.lat);
    form_->letEventsThrough();
}

void GpsFrame::GpsFixApply(double ckeido, double cido) {
    // Option1001 selects Bessel, otherwise GRS80. Both start buttons set Option1002, so GRS80 is
    // used unless the other option is picked after starting.
    const Ellipsoid ellipsoid = Option1001.value() ? Ellipsoid::Bessel : Ellipsoid::GRS80;
    double xx = 0, yy = 0;
    if (std::string m = GpsFixPosition(Text5, Text3, ellipsoid, cido, ckeido, xx, yy); !m.empty()) {
        // Every later sentence would be refused as this one: the reading
        // stops first, as the user's own stop or cancel leaves it, and one
        // message tells why.
        const char* stopped = "";
        if (GpsContinuous == 1) {
            stopContinuous();
            stopped = "　連続入力を止めました";
        } else if (GpsMode == 1) {
            cancelFix();
            stopped = "　座標指示を取り消しました";
        }
        WarningBox(m + stopped);
        return;
    }
    if (GpsMode == 1) {
        // The port closes and GpsMode returns to 0 before onFix runs, so later sentences add
        // nothing.
        cancelFix();
        if (onFix) onFix(xx, yy);
    } else if (GpsMode == 2 && FixWanted == 1) {
        // The timer is held off while the editor takes the vertex. FixWanted drops to 0
        // afterwards, so the next vertex waits for a tick.
        Timer1.setEnabled(false);
        if (onFix) onFix(xx, yy);
        FixWanted = 0;
        // The click may have yielded while continuous input was stopped.
        if (GpsContinuous == 1) Timer1.setEnabled(true);
    }
}

}  // namespace tv
