// dentaku: the latitude/longitude calculator. One position, typed in degrees,
// minutes and seconds or in decimal degrees, or received from a GPS receiver,
// becomes plane rectangular or UTM coordinates through the window's
// coordinate-system block, and its third-level regional mesh code.
#pragma once

#include <string>

#include "kit/coord_block.h"
#include "core/degrees.h"
#include "core/projection.h"
#include "kit/gps_link.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/serial.h"

namespace tv {

// The calculator's step for one position about a prepared projection: x east
// and y north in metres, and the display form of the third-level mesh code.
struct CalculatedPoint {
    double x = 0, y = 0;
    std::string mesh;
};
CalculatedPoint CalculatePoint(const TransverseMercator& projection, double lat, double lon);

// PositionRangeMessage (core/coord_systems.h) refuses a position off the globe.

class dentaku : public Form {
public:
    dentaku();
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

    void Command1_Click();    // from degrees, minutes and seconds
    void Command2_Click();    // from decimal degrees
    void Command140_Click();  // GPS on / off
    // One complete sentence from the receiver; ain is empty afterwards.
    void LineAnal(std::string& ain);

    bool gpsOn() const { return on_; }

    TV_CONTROLS(Label, Label24, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8)
    TV_CONTROLS(TextBox, Text8, Text9, Text10, Text5, Text6, Text7)
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(Label, Label9, Label10, Label11, Label12)
    TV_CONTROLS(TextBox, Text12, Text11)
    TV_CONTROLS(CommandButton, Command2)
    TV_CONTROLS(Label, Label13, Label14, Label15, Label16, Label18)
    TV_CONTROLS(TextBox, Text13, Text3, Text4)
    TV_CONTROLS(Label, Label140, Label144, Label141, Label143, Label142)
    TV_CONTROLS(CommandButton, Command140)
    TV_CONTROLS(Label, Label19, Label20)
    TV_CONTROLS(TextBox, Text140, Text149)
    TV_CONTROLS(Label, Label21, Label22, Label23, Label25, Label26)
    CoordSystemBlock Block{this};
    TV_CONTROLS(SerialPort, MSComm1)

private:
    // The form a position was typed in: degrees, minutes and seconds
    // (Command1) or decimal degrees (Command2, and every GPS fix).
    enum class Entry { Dms, Decimal };
    // The projection step of both buttons, the position's boxes named by
    // their labels. False after a message (the origin boxes hold no numbers,
    // the position or the origin is off the globe, the position lies beyond
    // the projection's reach, or the coordinates come out no finite numbers),
    // and then the result boxes are empty.
    bool ShowPosition(Entry entry, double lat, double lon, const char* latName, const char* lonName);
    // A refused conversion: the message, and the result boxes emptied
    // (ClearResults), so that no result of an earlier position stays beside
    // the refused one. A refused GPS fix switches GPS off before its one
    // message, which says so.
    void RefusePosition(Entry entry, const std::string& message);
    // The result boxes of a position typed in `entry`: x, y and the mesh
    // code (Text3, Text4, Text13), and for degrees, minutes and seconds also
    // the decimal degrees (Text11, Text12) that their conversion fills.
    void ClearResults(Entry entry);
    void GpsOff();

    GpsLink gps_{MSComm1};
    bool on_ = false;
    // True while a fix runs Command2_Click: a refusal then switches GPS off.
    bool fromGps_ = false;
};

}  // namespace tv
