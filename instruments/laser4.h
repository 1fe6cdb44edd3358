// Laser4 "Basic function": the telescope mount and the laser rangefinder by
// hand. A typed command to either device with its reply as it builds up, a
// slew to a typed altitude and azimuth followed by a measurement, a
// measurement where the mount points, the laser switch and the jog buttons.
// The point is shown in the instrument's frame without any correction.
#pragma once

#include "instruments/instrument_link.h"
#include "instruments/instrument_window.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/serial.h"

namespace tv {

class Laser4 : public Form {
public:
    Laser4();
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

    void Command1_Click();  // rangefinder "Go"
    void Command2_Click();  // mount "Go"
    void Command3_Click();  // slew "Go"
    void Command4_Click();  // "Measure"
    void Command5_Click();  // "Quit"
    void Command6_Click();  // "^"
    void Command7_Click();  // "v"
    void Command8_Click();  // "<"
    void Command9_Click();  // ">"

    TV_CONTROLS(Label, Label1, Label2)
    TV_CONTROLS(TextBox, Text1)
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(Label, Label3)
    TV_CONTROLS(TextBox, Text2)
    TV_CONTROLS(Label, Label4, Label5)
    TV_CONTROLS(TextBox, Text3)
    TV_CONTROLS(CommandButton, Command2)
    TV_CONTROLS(Label, Label6)
    TV_CONTROLS(TextBox, Text4)
    TV_CONTROLS(Label, Label7, Label8, Label9)
    TV_CONTROLS(TextBox, Text5)
    TV_CONTROLS(Label, Label10)
    TV_CONTROLS(TextBox, Text6)
    TV_CONTROLS(CommandButton, Command3)
    TV_CONTROLS(Label, Label11)
    TV_CONTROLS(TextBox, Text14)
    TV_CONTROLS(Label, Label12, Label13)
    TV_CONTROLS(CommandButton, Command4)
    TV_CONTROLS(Label, Label14)
    TV_CONTROLS(TextBox, Text8)
    TV_CONTROLS(Label, Label15)
    TV_CONTROLS(TextBox, Text9)
    TV_CONTROLS(Label, Label16)
    TV_CONTROLS(TextBox, Text10)
    TV_CONTROLS(Label, Label17)
    TV_CONTROLS(TextBox, Text11)
    TV_CONTROLS(Label, Label18)
    TV_CONTROLS(TextBox, Text12)
    TV_CONTROLS(Label, Label19)
    TV_CONTROLS(TextBox, Text13)
    TV_CONTROLS(CheckBox, Check1)
    TV_CONTROLS(CommandButton, Command6, Command7, Command8, Command9, Command5)
    TV_CONTROLS(SerialPort, MSComm1, MSComm2)
    TV_CONTROLS(Timer, Timer1)

    InstrumentLink& link() { return link_; }

private:
    void layout();
    LinkDisplay display();
    // Reads the mount and measures (in the order given) and shows the point;
    // a failed or lapsed reading shows nothing new.
    void MeasureAndShow(bool distanceFirst);

    InstrumentLink link_;
    LaserSwitchBox laserSwitch_{link_, Check1};
};

}  // namespace tv
