// The GPS frame of the digitising editor: a receiver on the window's own
// serial port gives one vertex on demand ("座標指示") or one per interval
// ("連続入力"). Each usable "$GPGGA" fix is projected about the origin in the
// frame's origin boxes and handed to the editor, which enters it exactly as a
// click on the picture at that position.
//
// The editor declares one frame as a member (its controls then belong to the
// editor under these names), places the controls, calls load() from its
// Form_Load and close() from its Form_Unload, and binds onFix.
#pragma once

#include <functional>
#include <string>

#include "core/projection.h"
#include "kit/gps_link.h"
#include "platform/controls.h"
#include "platform/declare.h"
#include "platform/serial.h"

namespace tv {

class Form;

// A window whose origin boxes the origin chooser writes: the origin latitude
// and longitude of the plane in which GPS fixes are placed.
class GpsOriginBoxes {
public:
    virtual ~GpsOriginBoxes() = default;
    virtual TextBox& originLatitudeBox() = 0;
    virtual TextBox& originLongitudeBox() = 0;
};

// Projects a fix about the origin in the boxes: latitude 0 means UTM, and
// latitude and longitude both 0 mean the UTM zone of the fix, whose meridian
// is then written into the longitude box so that later fixes keep it. Empty
// once xx and yy hold the position; otherwise the refusal, without a message
// box: a box holds no number or the origin lies off the globe
// (CoordZoneSetupFault), or the fix lies beyond the projection's reach about
// the origin (ProjectionReachMessage, which then names the origin chooser's
// way to the automatic zone, AutoMeridianFrom::GpsFix: a fix is refused only
// about a meridian kept from an earlier fix or chosen, never about its own
// zone's).
std::string GpsFixPosition(const TextBox& originLat, TextBox& originLon, Ellipsoid ellipsoid, double lat, double lon,
                           double& xx, double& yy);

class GpsFrame {
    Form* form_;
    Control* box_ = nullptr;

public:
    explicit GpsFrame(Form* form);
    GpsFrame(const GpsFrame&) = delete;
    GpsFrame& operator=(const GpsFrame&) = delete;

    TV_BLOCK_CONTROLS(Frame, Frame4)               // "GPS　(まず座標系設定)"
    TV_BLOCK_CONTROLS_IN(Frame4, Label, Label145)  // "comm ポート"
    TV_BLOCK_CONTROLS_IN(Frame4, TextBox, Text140)
    TV_BLOCK_CONTROLS_IN(Frame4, Label, Label146)  // "bcon freq"
    TV_BLOCK_CONTROLS_IN(Frame4, TextBox, Text149)
    TV_BLOCK_CONTROLS_IN(Frame4, Label, Label147)  // "間隔"
    TV_BLOCK_CONTROLS_IN(Frame4, TextBox, Text4)
    TV_BLOCK_CONTROLS_IN(Frame4, Label, Label148, Label149)  // "秒", "緯度"
    TV_BLOCK_CONTROLS_IN(Frame4, TextBox, Text5)
    TV_BLOCK_CONTROLS_IN(Frame4, Label, Label150)  // "経度"
    TV_BLOCK_CONTROLS_IN(Frame4, TextBox, Text3)
    TV_BLOCK_CONTROLS_IN(Frame4, OptionButton, Option1001, Option1002)  // "日本測地系", "世界測地系"
    // "座標系原点設定", "座標指示", "連続入力"
    TV_BLOCK_CONTROLS_IN(Frame4, CommandButton, Command12, Command14, Command13)
    TV_BLOCK_CONTROLS_IN(Frame4, Label, Label143, Label142, Label144, Label141, Label140)
    TV_BLOCK_CONTROLS(SerialPort, MSComm1)
    TV_BLOCK_CONTROLS(Timer, Timer1)

    // A usable fix to enter: xx east, yy north in metres. The editor sets its
    // real mouse position and the two position labels and performs its
    // picture click.
    std::function<void(double xx, double yy)> onFix;

    // The defaults of the frame when the editor loads.
    void load();
    // Every way out: timer off, port closed, idle. The editor's close calls it.
    void close();

    void Command12_Click();
    void Command14_Click();
    void Command13_Click();
    void Timer1_Timer();
    // Decodes one sentence and empties it.
    void LineAnal2(std::string& ain);
    // A fix that GpsFixPosition refuses stops continuous input, or cancels
    // the pending fix, before its one message, which says so.
    void GpsFixApply(double ckeido, double cido);

    // 0 idle, 1 one fix pending, 2 continuous input.
    int GpsMode = 0;
    // 1 while continuous input runs (port open, timer on).
    int GpsContinuous = 0;
    // 1 when continuous input is to take the next usable fix.
    int FixWanted = 0;

    const GpsLink& link() const { return link_; }

private:
    // Reads the port and beacon boxes and opens the port; false after a message.
    bool openPort();
    // The end of a pending fix (taken, or cancelled by "座標指示" pressed
    // again) and the stop of continuous input ("連続入力" pressed again).
    void cancelFix();
    void stopContinuous();
    void showHeadings();

    GpsLink link_;
};

}  // namespace tv
