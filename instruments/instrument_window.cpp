/*
 * Helpers shared by the instrument windows. They build text hooks bound to a control, open the
 * ports with a warning when that fails, and report a refused claim. The "Laser on" box reverts
 * itself when its claim is refused, and a jog claims the mount before stepping.
 */
#include "instruments/instrument_window.h"

#include "platform/app.h"

namespace tv {

std::function<void(const std::string&)> ShowIn(Label& label) {
    // The hook keeps a reference to the control, so the control must outlive every copy of the
    // returned function.
    return [&label](const std::string& t) { label.setCaption(t); };
}

std::function<void(const std::string&)> ShowIn(TextBox& box) {
    return [&box](const std::string& t) { box.setText(t); };
}

void OpenInstrumentPorts(InstrumentLink& link) {
    if (std::string m = link.open(); !m.empty()) WarningBox(m);
}

bool Claimed(const InstrumentLink::Claim& claim) {
    if (!claim) WarningBox(claim.refusal());
    return static_cast<bool>(claim);
}

LaserSwitchBox::LaserSwitchBox(InstrumentLink& link, CheckBox& box) : link_(link), box_(box) {
    box_.Click = [this] { Check1_Click(); };
}

void LaserSwitchBox::Check1_Click() {
    // restoring_ is true only while the box is put back below, so a Click raised by that setValue
    // returns here without claiming or switching anything.
    if (restoring_) return;
    auto claim = link_.claim(InstrumentLink::kRangefinder);
    if (!Claimed(claim)) {
        restoring_ = true;
        box_.setValue(box_.value() == 1 ? 0 : 1);
        restoring_ = false;
        return;
    }
    link_.LaserSwitch(box_.value() == 1);
}

void JogClick(InstrumentLink& link, Jog j) {
    auto claim = link.claim(InstrumentLink::kMount);
    if (!Claimed(claim)) return;
    link.JogStep(j);
}

}  // namespace tv
