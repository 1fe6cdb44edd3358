/*
 * Sets up the hand-control window for the mount and the rangefinder and routes what the link
 * reports into its boxes. The constructor passes display() to link_, so readings, replies and slew
 * status from InstrumentLink reach Text2, Text4, Text8 to Text10 and Text14 without the handlers
 * writing them. Each handler that talks to a device first claims it from link_ and returns quietly
 * when the claim fails. Claims last until the handler ends, and RunButtonScope marks the button
 * busy for the same span. Only Command3 and Command4 compute a point, both through MeasureAndShow,
 * which fills the X, Y and Z boxes.
 */
#include "instruments/laser4.h"

#include "core/numform.h"
#include "instruments/instrument_frame.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "platform/run_button.h"
#include "platform/textfile.h"

namespace tv {

// display() runs while link_ is being built. Its callbacks use the text boxes, so those controls
// must be declared before link_ in the class.
Laser4::Laser4() : Form("Laser4"), link_(LinkWindow::Manual, MSComm1, MSComm2, Timer1, display()) {
    setCaption("Basic function");
    Label1.setCaption("LASER  DISTANCE  METER");
    Label2.setCaption("Command");
    Label3.setCaption("Reply");
    Label4.setCaption("TELESCOPE");
    Label5.setCaption("Command");
    Label6.setCaption("Reply");
    Label7.setCaption("SLEW");
    Label8.setCaption("Target");
    Label9.setCaption("altitude");
    Label10.setCaption("azimus");
    Label11.setCaption("Status");
    Label12.setCaption("TOTAL STATION   (no correction)");
    Label13.setCaption("Use hand controler to sight laser beam");
    Label14.setCaption("Altitude(d)");
    Label15.setCaption("Azimus(d)");
    Label16.setCaption("Distance     (cm)");
    Label17.setCaption("X");
    Label18.setCaption("Y");
    Label19.setCaption("Z");
    for (CommandButton* b : {&Command1, &Command2, &Command3}) b->setCaption("Go");
    Command4.setCaption("Measure");
    Check1.setCaption("Laser on");
    Command6.setCaption("^");
    Command7.setCaption("v");
    Command8.setCaption("<");
    Command9.setCaption(">");
    Command5.setCaption("Quit");
    TV_CLICKS(Command1, Command2, Command3, Command4, Command5, Command6, Command7, Command8, Command9)
    layout();
}

// Mount replies and mount failures both go to Text4. A failure is therefore seen where the last
// reply was.
LinkDisplay Laser4::display() {
    LinkDisplay d;
    d.rangefinderReply = ShowIn(Text2);
    d.mountReply = ShowIn(Text4);
    d.altitude = ShowIn(Text8);
    d.azimuth = ShowIn(Text9);
    d.mountFailure = ShowIn(Text4);
    d.slewStatus = ShowIn(Text14);
    // The link reports the slew target it used back into the typed target boxes.
    d.slewTarget = [this](const std::string& alt, const std::string& azm) {
        Text5.setText(alt);
        Text6.setText(azm);
    };
    d.distance = ShowIn(Text10);
    return d;
}

void Laser4::layout() {
    setSize(9300, 7400);
    // Rangefinder and mount commands.
    Label1.move(240, 120, 4200, 255);
    Label2.move(240, 480, 1000, 255);
    Text1.move(1320, 440, 2200, 300);
    Command1.move(3600, 420, 800, 345);
    Label3.move(240, 860, 1000, 255);
    Text2.move(1320, 820, 3080, 300);
    Label4.move(4800, 120, 4200, 255);
    Label5.move(4800, 480, 1000, 255);
    Text3.move(5880, 440, 2200, 300);
    Command2.move(8160, 420, 800, 345);
    Label6.move(4800, 860, 1000, 255);
    Text4.move(5880, 820, 3080, 300);
    // The slew.
    Label7.move(240, 1440, 1000, 255);
    Label8.move(240, 1760, 1000, 255);
    Label9.move(1320, 1440, 1200, 255);
    Text5.move(1320, 1720, 1200, 300);
    Label10.move(2640, 1440, 1200, 255);
    Text6.move(2640, 1720, 1200, 300);
    Command3.move(3960, 1700, 800, 345);
    Label11.move(4980, 1760, 800, 255);
    Text14.move(5880, 1720, 3080, 300);
    // The measurement.
    Label12.move(240, 2400, 4500, 255);
    Label13.move(240, 2720, 4500, 255);
    Command4.move(240, 3120, 1400, 400);
    Label14.move(240, 3720, 1700, 255);
    Text8.move(2040, 3680, 1600, 300);
    Label15.move(240, 4100, 1700, 255);
    Text9.move(2040, 4060, 1600, 300);
    Label16.move(240, 4480, 1700, 255);
    Text10.move(2040, 4440, 1600, 300);
    Label17.move(4200, 3720, 400, 255);
    Text11.move(4680, 3680, 2200, 300);
    Label18.move(4200, 4100, 400, 255);
    Text12.move(4680, 4060, 2200, 300);
    Label19.move(4200, 4480, 400, 255);
    Text13.move(4680, 4440, 2200, 300);
    // Laser switch, jog buttons, end.
    Check1.move(240, 5160, 1500, 300);
    Command6.move(2640, 5100, 500, 400);
    Command8.move(2100, 5540, 500, 400);
    Command9.move(3180, 5540, 500, 400);
    Command7.move(2640, 5980, 500, 400);
    Command5.move(7560, 6360, 1400, 400);
}

// Only the timer's interval is set here; the timer itself is left disabled.
void Laser4::Form_Load() {
    for (TextBox* t :
         {&Text1, &Text2, &Text3, &Text4, &Text5, &Text6, &Text8, &Text9, &Text10, &Text11, &Text12, &Text13, &Text14})
        t->setText("");
    Timer1.setEnabled(false);
    OpenInstrumentPorts(link_);
    Timer1.setInterval(1000);
}

// cancel is never set, so closing is never refused; the link is closed on every unload.
void Laser4::Form_Unload(int& cancel) {
    (void)cancel;
    link_.close();
}

void Laser4::Command1_Click() {
    // A rangefinder already claimed by another handler ends this click with nothing sent.
    auto claim = link_.claim(InstrumentLink::kRangefinder);
    if (!Claimed(claim)) return;
    RunButtonScope busy(Command1, "Go");
    // Clearing buffer a before each send leaves it holding only the reply to that send.
    link_.a.clear();
    link_.sendRangefinder("a\r\n");
    // When the reply to "a" lapses, the typed command is never sent.
    if (link_.twait(2000) == WaitEnd::Lapsed) return;
    // The reply is not awaited: it builds up in Text2 as it comes.
    link_.a.clear();
    // The typed text is converted to Shift JIS and ended with CR LF before sending.
    link_.sendRangefinder(Utf8ToSjis(Text1.text()) + "\r\n");
}

void Laser4::Command2_Click() {
    // Unlike the rangefinder Go, this handler neither marks the button busy nor waits for a reply.
    auto claim = link_.claim(InstrumentLink::kMount);
    if (!Claimed(claim)) return;
    // A complete reply in the box: the next one starts it anew.
    if (!Text4.text().empty() && Text4.text().back() == '#') link_.b.clear();
    link_.sendMount(MountCommandBytes(Text3.text()));
}

void Laser4::MeasureAndShow(bool distanceFirst) {
    double alt = 0, azm = 0, dist = 0;
    // The && short-circuits, so a failed first reading skips the second. For example, with
    // distanceFirst true and Disto failing, AltAzmRead is never called and X, Y and Z keep their
    // old values.
    const bool read = distanceFirst ? link_.Disto(dist) == Reading::Ok && link_.AltAzmRead(alt, azm) == Reading::Ok
                                    : link_.AltAzmRead(alt, azm) == Reading::Ok && link_.Disto(dist) == Reading::Ok;
    if (!read) return;
    const Vec3 p = InstrumentPoint(alt, azm, dist);
    Text11.setText(PlainText(p[0]));
    Text12.setText(PlainText(p[1]));
    Text13.setText(PlainText(p[2]));
}

void Laser4::Command3_Click() {
    double altobj = 0, azmobj = 0;
    // Both target boxes are checked before anything is claimed, so a bad entry leaves the devices
    // free.
    if (!StrictNumber(Text5.text(), altobj) || !StrictNumber(Text6.text(), azmobj)) {
        WarningBox("The slew target needs an altitude and an azimuth in degrees.");
        return;
    }
    // Both devices are claimed because the slew is followed by a measurement.
    auto claim = link_.claim(InstrumentLink::kMount | InstrumentLink::kRangefinder);
    if (!Claimed(claim)) return;
    RunButtonScope busy(Command3, "Go");
    // The measurement follows whether or not the slew was refused.
    link_.slew(altobj, azmobj);
    MeasureAndShow(true);
}

void Laser4::Command4_Click() {
    auto claim = link_.claim(InstrumentLink::kMount | InstrumentLink::kRangefinder);
    if (!Claimed(claim)) return;
    RunButtonScope busy(Command4, "Measure");
    // Here the mount is read before the distance is taken.
    MeasureAndShow(false);
}

void Laser4::Command5_Click() { CloseTool(*this); }
void Laser4::Command6_Click() { JogClick(link_, Jog::Up); }
void Laser4::Command7_Click() { JogClick(link_, Jog::Down); }
void Laser4::Command8_Click() { JogClick(link_, Jog::Left); }
void Laser4::Command9_Click() { JogClick(link_, Jog::Right); }

}  // namespace tv
