// What the total-station and manual windows share beside the link: the
// ports opened at load with a message when they cannot be, the refusal of an
// operation whose device is in use, the "Laser on" box and the jog buttons.
#pragma once

#include <functional>
#include <string>

#include "instruments/instrument_link.h"
#include "platform/controls.h"

namespace tv {

// The hooks of a LinkDisplay: a text shown as a label's caption or a text
// box's text.
std::function<void(const std::string&)> ShowIn(Label& label);
std::function<void(const std::string&)> ShowIn(TextBox& box);

// Opens the link's ports; a message when they cannot be opened (the window
// stays open, and its device buttons are refused).
void OpenInstrumentPorts(InstrumentLink& link);

// True when the claim holds; otherwise its refusal is shown.
bool Claimed(const InstrumentLink::Claim& claim);

// The "Laser on" box (LaserSwitch): the laser switched as the box now says.
// A switch refused (the rangefinder in use, the ports closed) puts the box
// back as it was.
class LaserSwitchBox {
public:
    LaserSwitchBox(InstrumentLink& link, CheckBox& box);
    void Check1_Click();

private:
    InstrumentLink& link_;
    CheckBox& box_;
    bool restoring_ = false;
};

// A jog button (JogStep): the mount's reading and a slew a step from there.
void JogClick(InstrumentLink& link, Jog j);

}  // namespace tv
