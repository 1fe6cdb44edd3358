/*
 * The total station window measures altitude, azimuth and distance and turns them into machine
 * coordinates through transform_. Up to four control points pair a measured machine point with
 * true coordinates typed beside it. table_ holds them, and they can be saved to and loaded from a
 * file. The fits replace transform_, and "SAVE" writes it to the file Laser2's "LOAD" reads. A
 * search in progress, marked by beginRun, makes searching() refuse the other actions.
 */
#include "instruments/laser3.h"

#include "core/numform.h"
#include "kit/label_feedback.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "platform/run_button.h"

namespace tv {

namespace {
// The caption also marks a row as empty: hasData counts a row as measured only while its first
// machine label differs from this text.
constexpr const char* kNoData = "no data";
}  // namespace

// display() binds labels and text boxes, so these controls must stay declared before link_ in the
// class.
Laser3::Laser3() : Form("Laser3"), link_(LinkWindow::TotalStation, MSComm1, MSComm2, Timer1, display()) {
    setCaption("Total station");
    Command4.setCaption("Measure");
    Label2.setCaption("Altitude(d)");
    Label3.setCaption("Azimus(d)");
    Label4.setCaption("Distance     (cm)");
    Label5.setCaption("X");
    Label6.setCaption("Y");
    Label7.setCaption("  Z cm");
    Check1.setCaption("Laser on");
    Command6.setCaption("^");
    Command7.setCaption("v");
    Command8.setCaption("<");
    Command9.setCaption(">");
    Label18.setCaption("MACHINE  POSITION  (direct input / calculation)");
    Label19.setCaption("x");
    Label20.setCaption("y");
    Label21.setCaption("z");
    Label22.setCaption("+azm");
    Label23.setCaption("+alt1");
    Label24.setCaption("+alt2");
    Command12.setCaption("translation");
    Label25.setCaption("1 point");
    Command13.setCaption("transl+azm");
    Label26.setCaption("min 2 points");
    Command14.setCaption("trn+azm+alt");
    Label27.setCaption("min 3 points");
    Command15.setCaption("direct input");
    Label10.setCaption("CONTROL POINTS   (cm)");
    Label11.setCaption("machine  x");
    Label12.setCaption("machine  y");
    Label13.setCaption("machine  z");
    Label14.setCaption("true  X");
    Label15.setCaption("true  Y");
    Label16.setCaption("true  Z");
    Command1.setCaption("POINT1");
    Command2.setCaption("POINT2");
    Command3.setCaption("POINT3");
    Command11.setCaption("POINT4");
    Command16.setCaption("save");
    Command17.setCaption("load");
    Label17.setCaption(kControlPointsFile);
    Command10.setCaption("SAVE");
    Label28.setCaption(" Save transformation data for CT");
    Command5.setCaption("Quit");
    TV_CLICKS(Command4, Command1, Command2, Command3, Command11, Command16, Command17, Command10, Command12, Command13,
              Command14, Command15, Command6, Command7, Command8, Command9, Command5)
    layout();
}

// Label46 gets the mount's replies, failures and slew status alike, so each later message replaces
// the earlier one.
LinkDisplay Laser3::display() {
    LinkDisplay d;
    d.rangefinderReply = ShowIn(Label45);
    d.mountReply = ShowIn(Label46);
    d.altitude = ShowIn(Text8);
    d.azimuth = ShowIn(Text9);
    d.mountFailure = ShowIn(Label46);
    d.slewStatus = ShowIn(Label46);
    d.distance = ShowIn(Text10);
    return d;
}

// The rows are built again on every call from the controls themselves. Index 0 to 3 is POINT1,
// POINT2, POINT3 and POINT4 (Command11).
std::array<Laser3::PointRow, 4> Laser3::rows() {
    return {{{Command1, {&Label29, &Label30, &Label31}, {&Text5, &Text6, &Text7}},
             {Command2, {&Label32, &Label33, &Label34}, {&Text14, &Text15, &Text16}},
             {Command3, {&Label35, &Label36, &Label37}, {&Text17, &Text18, &Text19}},
             {Command11, {&Label56, &Label57, &Label58}, {&Text23, &Text24, &Text25}}}};
}

void Laser3::layout() {
    setSize(12700, 8400);
    // The measurement, the device lines, the laser switch and the jog.
    Command4.move(240, 240, 1300, 400);
    Label2.move(240, 800, 1700, 255);
    Text8.move(2040, 760, 1500, 300);
    Label3.move(240, 1160, 1700, 255);
    Text9.move(2040, 1120, 1500, 300);
    Label4.move(240, 1520, 1700, 255);
    Text10.move(2040, 1480, 1500, 300);
    Label5.move(3700, 800, 600, 255);
    Text11.move(4380, 760, 1500, 300);
    Label6.move(3700, 1160, 600, 255);
    Text12.move(4380, 1120, 1500, 300);
    Label7.move(3700, 1520, 600, 255);
    Text13.move(4380, 1480, 1500, 300);
    Label45.move(240, 1960, 5640, 255);
    Label46.move(240, 2280, 5640, 255);
    Check1.move(240, 2880, 1400, 300);
    Command6.move(2600, 2640, 500, 380);
    Command8.move(2060, 3060, 500, 380);
    Command9.move(3140, 3060, 500, 380);
    Command7.move(2600, 3480, 500, 380);
    // The transform.
    Label18.move(6240, 240, 6100, 255);
    Label19.move(6240, 600, 300, 255);
    Text20.move(6560, 560, 1500, 300);
    Label20.move(8160, 600, 300, 255);
    Text21.move(8480, 560, 1500, 300);
    Label21.move(10080, 600, 300, 255);
    Text22.move(10400, 560, 1500, 300);
    Label22.move(6240, 1000, 640, 255);
    Text1.move(6900, 960, 1160, 300);
    Label23.move(8160, 1000, 640, 255);
    Text2.move(8820, 960, 1160, 300);
    Label24.move(10080, 1000, 640, 255);
    Text3.move(10740, 960, 1160, 300);
    Command12.move(6240, 1440, 1600, 380);
    Label25.move(7960, 1500, 1800, 255);
    Command13.move(6240, 1880, 1600, 380);
    Label26.move(7960, 1940, 1800, 255);
    Command14.move(6240, 2320, 1600, 380);
    Label27.move(7960, 2380, 1800, 255);
    Command15.move(6240, 2760, 1600, 380);
    Label44.move(6240, 3240, 6100, 255);
    Label66.move(6240, 3560, 6100, 255);
    // The control points.
    Label10.move(240, 4100, 3000, 255);
    // The head labels and every row share these column positions, so changing one left edge moves
    // a whole column.
    const int machineLeft[] = {1560, 3300, 5040}, trueLeft[] = {6900, 8640, 10380};
    Label* machineHead[] = {&Label11, &Label12, &Label13};
    Label* trueHead[] = {&Label14, &Label15, &Label16};
    for (int i = 0; i < 3; ++i) {
        machineHead[i]->move(machineLeft[i], 4420, 1650, 255);
        trueHead[i]->move(trueLeft[i], 4420, 1650, 255);
    }
    int top = 4720;
    for (const PointRow& row : rows()) {
        row.button.move(240, top, 1200, 380);
        for (int i = 0; i < 3; ++i) {
            row.machine[i]->move(machineLeft[i], top + 60, 1650, 255);
            row.truth[i]->move(trueLeft[i], top + 40, 1650, 300);
        }
        // The rows land at 4720, 5160, 5600 and 6040, so the last ends above the save row at 6660.
        top += 440;
    }
    Command16.move(240, 6660, 1200, 380);
    Command17.move(1560, 6660, 1200, 380);
    Label17.move(2880, 6720, 2400, 255);
    Command10.move(6240, 6660, 1200, 380);
    Label28.move(7560, 6720, 3600, 255);
    Command5.move(11000, 7260, 1300, 400);
}

void Laser3::Form_Load() {
    for (TextBox* t : {&Text1, &Text2, &Text3, &Text20, &Text21, &Text22}) t->setText("0");
    for (TextBox* t : {&Text8, &Text9, &Text10, &Text11, &Text12, &Text13}) t->setText("");
    for (const PointRow& row : rows()) {
        for (Label* l : row.machine) l->setCaption(kNoData);
        for (TextBox* t : row.truth) t->setText("");
    }
    Label44.setCaption("direct input");
    Label45.setCaption("status");
    Label46.setCaption("status");
    Label66.setCaption("");
    // Reloading drops the transform and every control point, and all rows show "no data" again.
    transform_ = StationTransform();
    table_ = ControlTable();
    Timer1.setEnabled(false);
    // A port failure only warns; the window stays open and its device buttons are refused by their
    // claims.
    OpenInstrumentPorts(link_);
    Timer1.setInterval(1000);
}

void Laser3::Form_Unload(int& cancel) {
    (void)cancel;
    link_.close();
}

std::array<bool, 4> Laser3::hasData() {
    std::array<bool, 4> has{};
    const auto r = rows();
    for (int k = 0; k < 4; ++k) has[k] = r[k].machine[0]->caption() != kNoData;
    return has;
}

bool Laser3::searching() {
    if (!running()) return false;
    WarningBox("The transformation is being searched: wait until the search ends.");
    return true;
}

bool Laser3::TotalStation(double& alt, double& azm, double& dist, Vec3& xyz) {
    double a = 0, z = 0, d = 0;
    // The angles are read first, and a failed angle read stops before the distance is asked for.
    // On failure alt, azm, dist and xyz keep what the caller put in.
    if (link_.AltAzmRead(a, z) != Reading::Ok || link_.Disto(d) != Reading::Ok) return false;
    // The altitude makes a round trip through radians, so alt comes out equal to a up to rounding:
    // 30 becomes about 0.5236 and then 30 again.
    const double h = kInstrumentPi * a / 180;
    xyz = StationPoint(a, z, d);
    alt = 180 * h / kInstrumentPi;
    azm = z;
    dist = d;
    return true;
}

void Laser3::Command4_Click() {
    if (searching()) return;
    // Measuring needs both devices; the claim is held until the method returns.
    auto claim = link_.claim(InstrumentLink::kMount | InstrumentLink::kRangefinder);
    if (!Claimed(claim)) return;
    RunButtonScope busy(Command4, "Measure");
    double alt = 0, azm = 0, dist = 0;
    Vec3 xyz{};
    if (!TotalStation(alt, azm, dist, xyz)) return;
    // The X/Y/Z boxes show xyz as it is after MachineTrue with the current transform, while the
    // stored control points use StationPoint's result unchanged.
    MachineTrue(xyz, transform_.tmuv, transform_.translation);
    Text11.setText(PlainText(xyz[0]));
    Text12.setText(PlainText(xyz[1]));
    Text13.setText(PlainText(xyz[2]));
    Text8.setText(PlainText(alt));
    Text9.setText(PlainText(azm));
    Text10.setText(PlainText(dist));
}

void Laser3::MeasurePoint(int k) {
    if (searching()) return;
    auto claim = link_.claim(InstrumentLink::kMount | InstrumentLink::kRangefinder);
    if (!Claimed(claim)) return;
    const PointRow row = rows()[k];
    RunButtonScope busy(row.button, row.button.caption());
    double alt = 0, azm = 0, dist = 0;
    Vec3 xyz{};
    // A failed reading is no control point: nothing is stored.
    if (!TotalStation(alt, azm, dist, xyz)) return;
    for (int i = 0; i < 3; ++i) {
        row.machine[i]->setCaption(PlainText(xyz[i]));
        table_[k].machine[i] = RecordValue::Of(xyz[i]);
        // The true coordinates are those the boxes hold now.
        table_[k].truth[i] = RecordValue::OfText(row.truth[i]->text());
    }
}

void Laser3::Command1_Click() { MeasurePoint(0); }
void Laser3::Command2_Click() { MeasurePoint(1); }
void Laser3::Command3_Click() { MeasurePoint(2); }
void Laser3::Command11_Click() { MeasurePoint(3); }

void Laser3::Command16_Click() {
    if (searching()) return;
    // Only the rows hasData marks as measured are written as data.
    if (RunStatus r = WriteControlPoints(kControlPointsFile, table_, hasData()); !r) WarningBox(r.message);
}

void Laser3::Command17_Click() {
    if (searching()) return;
    ControlPointsRead in = ReadControlPoints(kControlPointsFile);
    if (!in) {
        WarningBox(in.message);
        return;
    }
    // table_ is replaced as a whole. For rows without data, the machine labels go back to "no
    // data" and the true boxes keep their texts.
    table_ = in.table;
    const auto r = rows();
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < 3; ++i) {
            if (!in.hasData[k]) {
                r[k].machine[i]->setCaption(kNoData);
                continue;
            }
            r[k].machine[i]->setCaption(table_[k].machine[i].shown());
            r[k].truth[i]->setText(table_[k].truth[i].shown());
        }
    }
}

void Laser3::Command10_Click() {
    if (searching()) return;
    // kTransDataFile is the same name Laser2's "LOAD" reads.
    if (RunStatus r = transform_.save(kTransDataFile); !r) WarningBox(r.message);
}

// Takes the fit's transform and shows its angle and position texts, its result and its kind.
void Laser3::TakeFit(const FitResult& f) {
    transform_ = f.transform;
    Text1.setText(f.angleTexts[0]);
    Text2.setText(f.angleTexts[1]);
    Text3.setText(f.angleTexts[2]);
    Text20.setText(f.positionTexts[0]);
    Text21.setText(f.positionTexts[1]);
    Text22.setText(f.positionTexts[2]);
    Label44.setCaption(f.result);
    Label66.setCaption(f.kind);
}

void Laser3::Command12_Click() {
    if (searching()) return;
    // Without point 1 there is nothing to take the shift from: the transform
    // and its boxes stay as they are.
    if (!hasData()[0]) {
        Label44.setCaption("insufficient data");
        return;
    }
    // The translation fit uses point 1 only; the other rows are not looked at.
    FitResult f = FitTranslation(table_[0]);
    if (!f) {
        WarningBox(f.message);
        return;
    }
    TakeFit(f);
}

void Laser3::Search(int required, CommandButton& button, FitFunction fit) {
    if (searching()) return;
    // searching() has already refused a second search, and run marks this one until the method
    // returns.
    auto run = beginRun();
    const std::array<bool, 4> has = hasData();
    const FitPoints points = TakeFitPoints(table_, has);
    if (!points) {
        WarningBox(points.message);
        return;
    }
    // The six boxes are zeroed before the required rows are checked, so "insufficient data" leaves
    // them at 0 while transform_ keeps its old value.
    for (TextBox* t : {&Text1, &Text2, &Text3, &Text20, &Text21, &Text22}) t->setText("0");
    // The fit needs the first required rows in order. For example, with 2 required, points 1 and 2
    // must both be measured, and a measured point 3 cannot stand in.
    for (int k = 0; k < required; ++k)
        if (!has[k]) {
            Label44.setCaption("insufficient data");
            return;
        }
    RunButtonScope busy(button, button.caption());
    // Label44 shows the search's progress, and its result or failure message then replaces that
    // progress.
    const FitResult f = fit(points.points, LabelFeedback(Label44));
    if (!f) {
        Label44.setCaption(f.message);
        return;
    }
    TakeFit(f);
}

void Laser3::Command13_Click() { Search(2, Command13, FitTranslAzm); }
void Laser3::Command14_Click() { Search(3, Command14, FitTrnAzmAlt); }

void Laser3::Command15_Click() {
    if (searching()) return;
    // Only the three position boxes and the first angle box are passed; the other two angles are
    // not read. The boxes are left as typed, and only transform_ and the two labels change.
    const FitResult f = DirectInput(transform_, {Text20.text(), Text21.text(), Text22.text()}, Text1.text());
    if (!f) {
        WarningBox(f.message);
        return;
    }
    transform_ = f.transform;
    Label44.setCaption(f.result);
    Label66.setCaption(f.kind);
}

// Each arrow claims only the mount, so it is refused while a measurement holds it.
void Laser3::Command6_Click() { JogClick(link_, Jog::Up); }
void Laser3::Command7_Click() { JogClick(link_, Jog::Down); }
void Laser3::Command8_Click() { JogClick(link_, Jog::Left); }
void Laser3::Command9_Click() { JogClick(link_, Jog::Right); }
// Unlike the other actions, quitting does not ask searching() first.
void Laser3::Command5_Click() { CloseTool(*this); }

}  // namespace tv
