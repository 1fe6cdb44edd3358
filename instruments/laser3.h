// Laser3 "Total station": the mount's altitude and azimuth and the
// rangefinder's distance as a point in the instrument's frame, shown in the
// site's frame through the transform in force; a table of four control
// points saved to and loaded from "controlpoints.csv"; the transform fitted
// from the table or typed, and saved to "transdata.csv" for the canopy
// window. While a fit searches, nothing that reads or replaces the transform
// or the table starts.
#pragma once

#include <array>

#include "instruments/frame_fit.h"
#include "instruments/instrument_link.h"
#include "instruments/instrument_window.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/serial.h"

namespace tv {

class Laser3 : public Form {
public:
    Laser3();
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

    void Command4_Click();   // "Measure"
    void Command1_Click();   // "POINT1"
    void Command2_Click();   // "POINT2"
    void Command3_Click();   // "POINT3"
    void Command11_Click();  // "POINT4"
    void Command16_Click();  // "save"
    void Command17_Click();  // "load"
    void Command10_Click();  // "SAVE"
    void Command12_Click();  // "translation"
    void Command13_Click();  // "transl+azm"
    void Command14_Click();  // "trn+azm+alt"
    void Command15_Click();  // "direct input"
    void Command6_Click();   // "^"
    void Command7_Click();   // "v"
    void Command8_Click();   // "<"
    void Command9_Click();   // ">"
    void Command5_Click();   // "Quit"

    // The measurement: the mount's reading, then the rangefinder's; the
    // point in machine coordinates (cm). False after a failed or lapsed
    // reading, and then nothing is computed.
    bool TotalStation(double& alt, double& azm, double& dist, Vec3& xyz);

    TV_CONTROLS(CommandButton, Command4)
    TV_CONTROLS(Label, Label2)
    TV_CONTROLS(TextBox, Text8)
    TV_CONTROLS(Label, Label3)
    TV_CONTROLS(TextBox, Text9)
    TV_CONTROLS(Label, Label4)
    TV_CONTROLS(TextBox, Text10)
    TV_CONTROLS(Label, Label5)
    TV_CONTROLS(TextBox, Text11)
    TV_CONTROLS(Label, Label6)
    TV_CONTROLS(TextBox, Text12)
    TV_CONTROLS(Label, Label7)
    TV_CONTROLS(TextBox, Text13)
    TV_CONTROLS(Label, Label45, Label46)
    TV_CONTROLS(CheckBox, Check1)
    TV_CONTROLS(CommandButton, Command6, Command8, Command9, Command7)
    TV_CONTROLS(Label, Label18, Label19)
    TV_CONTROLS(TextBox, Text20)
    TV_CONTROLS(Label, Label20)
    TV_CONTROLS(TextBox, Text21)
    TV_CONTROLS(Label, Label21)
    TV_CONTROLS(TextBox, Text22)
    TV_CONTROLS(Label, Label22)
    TV_CONTROLS(TextBox, Text1)
    TV_CONTROLS(Label, Label23)
    TV_CONTROLS(TextBox, Text2)
    TV_CONTROLS(Label, Label24)
    TV_CONTROLS(TextBox, Text3)
    TV_CONTROLS(CommandButton, Command12)
    TV_CONTROLS(Label, Label25)
    TV_CONTROLS(CommandButton, Command13)
    TV_CONTROLS(Label, Label26)
    TV_CONTROLS(CommandButton, Command14)
    TV_CONTROLS(Label, Label27)
    TV_CONTROLS(CommandButton, Command15)
    TV_CONTROLS(Label, Label44, Label66)
    TV_CONTROLS(Label, Label10, Label11, Label12, Label13, Label14, Label15, Label16)
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(Label, Label29, Label30, Label31)
    TV_CONTROLS(TextBox, Text5, Text6, Text7)
    TV_CONTROLS(CommandButton, Command2)
    TV_CONTROLS(Label, Label32, Label33, Label34)
    TV_CONTROLS(TextBox, Text14, Text15, Text16)
    TV_CONTROLS(CommandButton, Command3)
    TV_CONTROLS(Label, Label35, Label36, Label37)
    TV_CONTROLS(TextBox, Text17, Text18, Text19)
    TV_CONTROLS(CommandButton, Command11)
    TV_CONTROLS(Label, Label56, Label57, Label58)
    TV_CONTROLS(TextBox, Text23, Text24, Text25)
    TV_CONTROLS(CommandButton, Command16, Command17)
    TV_CONTROLS(Label, Label17)
    TV_CONTROLS(CommandButton, Command10)
    TV_CONTROLS(Label, Label28)
    TV_CONTROLS(CommandButton, Command5)
    TV_CONTROLS(SerialPort, MSComm1, MSComm2)
    TV_CONTROLS(Timer, Timer1)

    InstrumentLink& link() { return link_; }
    const StationTransform& transform() const { return transform_; }
    const ControlTable& table() const { return table_; }

private:
    // The controls of one control point.
    struct PointRow {
        CommandButton& button;
        std::array<Label*, 3> machine;
        std::array<TextBox*, 3> truth;
    };
    std::array<PointRow, 4> rows();
    void layout();
    LinkDisplay display();
    // A point has data when its machine-x label shows anything but "no data".
    std::array<bool, 4> hasData();
    // True (after a message) while a fit searches.
    bool searching();
    void MeasurePoint(int k);
    // A searching fit over the points with data, points 1 to `required`
    // among them; the boxes of its results start at "0".
    using FitFunction = FitResult (*)(const std::vector<FitPoint>&, const Feedback&);
    void Search(int required, CommandButton& button, FitFunction fit);
    void TakeFit(const FitResult& f);

    InstrumentLink link_;
    LaserSwitchBox laserSwitch_{link_, Check1};
    StationTransform transform_;
    ControlTable table_;
};

}  // namespace tv
