/*
 * The laser menu, the canopy tomography window and its file picker. The menu only shows the other
 * windows by their registered names. In Laser2, "Go" reads and checks its boxes, then Run
 * snapshots them and checks that the three files differ. Run rebuilds the counters from the raw
 * data and can scan through link_ while appending beams. It ends by writing the densities. frame_
 * is filled by "LOAD" and copied at each run's start, and trace_ keeps the last run's grid and
 * counters. Laser5 copies Laser2's two file names in and writes the picked paths back.
 */
#include "instruments/laser2.h"

#include "core/file_common.h"
#include "core/numform.h"
#include "instruments/instrument_window.h"
#include "kit/label_feedback.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "platform/random.h"
#include "platform/run_button.h"
#include "platform/textfile.h"
#include "platform/today.h"

namespace tv {

// ------------------------------------------------------------- Laser1

Laser1::Laser1() : Form("Laser1") {
    setCaption("Laser");
    setSize(6600, 3900);
    Label1.setCaption("CANOPY TOMMOGRAPHY USING LASER DISTANCE METER");
    Label2.setCaption("Comm1:  Meade LX200 telescope");
    Label3.setCaption("Comm2:  Leica Data DISTO RS232 and compatibles");
    Command1.setCaption("Canopy tommography");
    Command2.setCaption("Total station");
    Command3.setCaption("Basic functions");
    Command4.setCaption("Quit");
    Label1.move(240, 180, 6000, 255);
    Label2.move(240, 600, 6000, 255);
    Label3.move(240, 900, 6000, 255);
    Command1.move(240, 1440, 2800, 400);
    Command2.move(240, 1980, 2800, 400);
    Command3.move(240, 2520, 2800, 400);
    Command4.move(4800, 2520, 1400, 400);
    TV_CLICKS(Command1, Command2, Command3, Command4)
}

// Each button shows a window by name; "Quit" unloads only this menu.
void Laser1::Command1_Click() { App::instance().show("Laser2"); }
void Laser1::Command2_Click() { App::instance().show("Laser3"); }
void Laser1::Command3_Click() { App::instance().show("Laser4"); }
void Laser1::Command4_Click() { App::instance().unload(*this); }

// ------------------------------------------------------------- Laser2

namespace {

// The voxel file every run writes beside the result.
constexpr const char* kSlicerFile = "slicer.dat";

// The mount and the rangefinder through the window's link: a target the
// mount refuses (out of range) is skipped; a slew that ends otherwise is
// followed by the measurement.
class LinkInstrument : public CanopyInstrument {
public:
    explicit LinkInstrument(InstrumentLink& link) : link_(link) {}
    // Only an OutOfRange ending counts as a refused target; every other slew ending returns true
    // and the scan goes on to measure.
    bool slew(double E, double& A) override { return link_.slew(E, A) != SlewEnd::OutOfRange; }
    double distance() override {
        // The -1 start is what the scan receives whenever DistoCanopy leaves d unchanged.
        double d = -1;
        link_.DistoCanopy(d);
        return d;
    }

private:
    InstrumentLink& link_;
};

// Closes the ports however the scanning part ends.
struct PortsClosed {
    InstrumentLink& link;
    // Being a destructor, the close runs on every way out of the enclosing block: early returns, a
    // failed scan and the normal end alike.
    ~PortsClosed() { link.close(); }
};

}  // namespace

// display() binds Text15, so the controls must stay declared before link_ in the class; otherwise
// the hooks would bind a control not yet constructed.
Laser2::Laser2() : Form("Laser2"), link_(LinkWindow::Canopy, MSComm1, MSComm2, Timer1, display()) {
    setCaption("Canopy tomography");
    Label1.setCaption("MACINE  POSITION  IN SCANNING");
    Label2.setCaption("X");
    Label3.setCaption("Y");
    Label4.setCaption("Z");
    Label5.setCaption("X rotate");
    Label6.setCaption("Y rotate");
    Label7.setCaption("Z rotate (horiz)");
    Label8.setCaption("Load macine position");
    Command4.setCaption("LOAD");
    Label9.setCaption("RECONSTRUCTION  AREA");
    Label10.setCaption("Minimum (m)");
    Label11.setCaption("Maximum (m)");
    Label12.setCaption("Resolution");
    Label13.setCaption("X");
    Label14.setCaption("Y");
    Label15.setCaption("Z(vertical)");
    Label16.setCaption("Min beam segment");
    Label17.setCaption("Max trial");
    Label18.setCaption("Max dist");
    Label19.setCaption("Raw data");
    Label20.setCaption("Result");
    Command3.setCaption("File selection");
    Label21.setCaption("GROUND CANCELL");
    Label21.setFont(7);
    Label22.setCaption("Above the lowest hit");
    Check2.setCaption("Ground cancellation");
    Check4.setCaption("Ignore infinity data");
    Check1.setCaption("File data only");
    Check3.setCaption("Ignore infinity data in foliage calculation");
    Label23.setCaption("Status");
    Label24.setCaption("Voxel");
    Label25.setCaption("Beams");
    Label26.setCaption("Records");
    Command1.setCaption("Go");
    Command2.setCaption("Quit");
    TV_CLICKS(Command1, Command2, Command3, Command4)
    layout();
}

// Both the slew and the rangefinder status go to Text15, the same status line Run writes to, so
// whichever writes last is what shows.
LinkDisplay Laser2::display() {
    LinkDisplay d;
    d.slewStatus = ShowIn(Text15);
    d.rangefinderStatus = ShowIn(Text15);
    return d;
}

void Laser2::layout() {
    setSize(9600, 7600);
    // The machine's position and the transform.
    Label1.move(240, 120, 4200, 255);
    Label2.move(240, 480, 300, 255);
    Text1.move(600, 440, 1100, 300);
    Label3.move(1860, 480, 300, 255);
    Text2.move(2220, 440, 1100, 300);
    Label4.move(3480, 480, 300, 255);
    Text3.move(3840, 440, 1100, 300);
    Label5.move(240, 860, 1000, 255);
    Text27.move(1320, 820, 900, 300);
    Label6.move(2400, 860, 1000, 255);
    Text26.move(3480, 820, 900, 300);
    Label7.move(4560, 860, 1700, 255);
    Text14.move(6360, 820, 900, 300);
    Label8.move(5160, 480, 2200, 255);
    Command4.move(7440, 420, 1200, 345);
    // The reconstruction area and the run's numbers.
    Label9.move(240, 1400, 4200, 255);
    Label10.move(1320, 1720, 1300, 255);
    Label11.move(2760, 1720, 1300, 255);
    Label12.move(4200, 1720, 1300, 255);
    Label13.move(240, 2080, 1000, 255);
    Text4.move(1320, 2040, 1300, 300);
    Text5.move(2760, 2040, 1300, 300);
    Text6.move(4200, 2040, 1300, 300);
    Label14.move(240, 2460, 1000, 255);
    Text7.move(1320, 2420, 1300, 300);
    Text8.move(2760, 2420, 1300, 300);
    Text9.move(4200, 2420, 1300, 300);
    Label15.move(240, 2840, 1000, 255);
    Text10.move(1320, 2800, 1300, 300);
    Text11.move(2760, 2800, 1300, 300);
    Text12.move(4200, 2800, 1300, 300);
    Label16.move(5760, 2080, 2000, 255);
    Text23.move(7860, 2040, 900, 300);
    Label17.move(5760, 2460, 2000, 255);
    Text24.move(7860, 2420, 900, 300);
    Label18.move(5760, 2840, 2000, 255);
    Text25.move(7860, 2800, 900, 300);
    // The files.
    Label19.move(240, 3400, 1000, 255);
    Text13.move(1320, 3360, 4200, 300);
    Label20.move(240, 3780, 1000, 255);
    Text22.move(1320, 3740, 4200, 300);
    Command3.move(5760, 3360, 1800, 345);
    // Ground cancellation and the sky data.
    Label21.move(240, 4300, 3000, 255);
    Label22.move(240, 4640, 2000, 255);
    Text21.move(2340, 4600, 900, 300);
    Check2.move(3480, 4600, 2400, 300);
    Check4.move(6000, 4600, 2800, 300);
    Check1.move(240, 5060, 2000, 300);
    Check3.move(2340, 5060, 5000, 300);
    // What the run shows.
    Label23.move(240, 5540, 800, 255);
    Text15.move(1080, 5500, 6000, 300);
    Label24.move(240, 5920, 800, 255);
    Text16.move(1080, 5880, 800, 300);
    Text17.move(1980, 5880, 800, 300);
    Text18.move(2880, 5880, 800, 300);
    Label25.move(3900, 5920, 800, 255);
    Text19.move(4800, 5880, 1000, 300);
    Label26.move(6000, 5920, 900, 255);
    Text20.move(7000, 5880, 1000, 300);
    Command1.move(240, 6480, 1400, 400);
    Command2.move(7560, 6480, 1400, 400);
}

// Resets the window to its defaults: position and rotations "0", area and counts empty, file names
// RawData.csv and Result.csv, min segment 2, max trial 10, max dist 1000, ground 0, and only
// "Ignore infinity data" ticked. frame_ is also reset, so a transform loaded before is dropped.
void Laser2::Form_Load() {
    for (TextBox* t : {&Text1, &Text2, &Text3, &Text14, &Text27, &Text26}) t->setText("0");
    for (TextBox* t : {&Text4, &Text5, &Text6, &Text7, &Text8, &Text9, &Text10, &Text11, &Text12, &Text15, &Text16,
                       &Text17, &Text18, &Text19, &Text20})
        t->setText("");
    Text13.setText("RawData.csv");
    Text22.setText("Result.csv");
    Text23.setText("2");
    Text24.setText("10");
    Text21.setText("0");
    Text25.setText("1000");
    Check1.setValue(0);
    Check2.setValue(0);
    Check3.setValue(0);
    Check4.setValue(1);
    Timer1.setEnabled(false);
    frame_ = CanopyFrame{};
}

void Laser2::Form_Unload(int& cancel) {
    // A run in progress holds the ports and the files: the window stays.
    if (running()) {
        cancel = 1;
        return;
    }
    link_.close();
}

// Built in the field order of CanopyChecks: Check1 (file data only), Check2 (ground cancellation),
// then Check3 and Check4. Reordering either side mixes up the boxes.
CanopyChecks Laser2::checks() const {
    return {Check1.value() == 1, Check2.value() == 1, Check3.value() == 1, Check4.value() == 1};
}

void Laser2::Command1_Click() {
    // When beginRun gives nothing the click does nothing. Otherwise run lives until this method
    // returns, across the whole of Run.
    auto run = beginRun();
    if (!run) return;
    const CanopyAreaRead area = ReadCanopyArea({Text4.text(), Text5.text(), Text6.text(), Text7.text(), Text8.text(),
                                                Text9.text(), Text10.text(), Text11.text(), Text12.text()});
    if (!area) {
        refuse(area.message);
        return;
    }
    // Checked in order: the area, then max dist, ground level, min segment and max trial. The
    // first failure is refused, and nothing is opened or written.
    double maxDist = 0, grCancel = 0;
    ScanSettings scan;
    if (!StrictNumber(Text25.text(), maxDist)) {
        refuse("Max dist needs a number.");
        return;
    }
    if (!StrictNumber(Text21.text(), grCancel)) {
        refuse("Above the lowest hit needs a number.");
        return;
    }
    if (!StrictNumber(Text23.text(), scan.MinSeg)) {
        refuse("Min beam segment needs a number.");
        return;
    }
    // MaxTrial must come out as a whole number within the 1e9 limit, and a negative value is
    // refused as well.
    if (!RoundedWholeNumber(Text24.text(), scan.MaxTrial, 1e9) || scan.MaxTrial < 0) {
        refuse("Max trial needs a whole number of 0 or more.");
        return;
    }
    // Command1 is relabelled for the length of Run and given back its "Go" caption when the scope
    // ends.
    RunButtonScope busy(Command1, "Running", "Go");
    Run(area.area, maxDist, grCancel, scan);
}

void Laser2::clearCounts() {
    for (TextBox* t : {&Text16, &Text17, &Text18, &Text19, &Text20}) t->setText("");
}

void Laser2::refuse(const std::string& message) {
    WarningBox(message);
    Text15.setText("");
    clearCounts();
}

void Laser2::Run(const CanopyArea& area, double maxDist, double grCancel, const ScanSettings& scanTexts) {
    clearCounts();
    // The four boxes as the run starts: a box changed during the run counts
    // from the next one, so the result file says what was used.
    const CanopyChecks atStart = checks();
    // The notice does not stop the run, and "Reading old data" below replaces it unless a file
    // check fails first.
    if (atStart.groundCancellation && !atStart.fileDataOnly) Text15.setText("File data only for ground cancell");
    const std::string RawData = Text13.text();
    const std::string resultPath = Text22.text();
    const std::string maxDistText = Text25.text(), grCancelText = Text21.text();
    // The run works on copies of the boxes and the transform. Edits made while it runs reach only
    // the next run, except Text14, which is read when scanning begins.
    const CanopyFrame frame = frame_;
    // The raw data only grows; the result and "slicer.dat" are written anew:
    // none of the three may name another, and the result no file the window
    // read ("transdata.csv" of "LOAD").
    const auto same = [](const std::string& a, const std::string& b) {
        // An empty name never matches, so two empty boxes are not refused here.
        return !a.empty() && !b.empty() && SameFile(a, b);
    };
    // For example, a result named "slicer.dat" would be overwritten by the voxel file, so the run
    // stops before reading anything.
    if (same(resultPath, RawData) || same(resultPath, kSlicerFile) || same(RawData, kSlicerFile)) {
        Text15.setText("The result file, the raw data file and \"" + std::string(kSlicerFile) +
                       "\" must be three different files.");
        return;
    }
    if (!OutputOverInput(resultPath)) {
        Text15.setText("The result file must not be a file the window read (\"" + std::string(kTransDataFile) +
                       "\" of LOAD).");
        return;
    }
    // The raw data file is checked before the grid is built, the old data read or the ports
    // opened.
    if (!TouchRawData(RawData)) {
        Text15.setText("Raw data file \"" + RawData + "\" cannot be opened.");
        return;
    }
    auto t = std::make_shared<CanopyTrace>(MakeCanopyGrid(area), maxDist, grCancel);
    // trace_ is replaced before the read, so after a run that stops later, trace() shows this
    // run's partial counters.
    trace_ = t;
    const Feedback feedback = WindowFeedback();

    Text15.setText("Reading old data");
    // The read sees the checks as they were at the start, and it reports its record count in
    // Text20 as it goes.
    const RawDataRead read = FileRead(
        *t, RawData, frame.tmuv, [&atStart] { return atStart; },
        [this](long long n) { Text20.setText(PlainText(static_cast<double>(n))); }, feedback);
    if (!read) {
        Text15.setText(read.message);
        clearCounts();
        return;
    }
    Text15.setText("File read finished");

    // With "File data only" ticked, the densities come from the file records alone and the ports
    // are never opened.
    if (!atStart.fileDataOnly) {
        if (std::string m = link_.open(); !m.empty()) {
            Text15.setText(m);
            clearCounts();
            return;
        }
        // closed is created only after open succeeded, so the ports are closed only when this run
        // opened them.
        PortsClosed closed{link_};
        // Both devices are claimed in one claim, held until the end of the block.
        auto claim = link_.claim(InstrumentLink::kMount | InstrumentLink::kRangefinder);
        if (!claim) {
            Text15.setText(claim.refusal());
            clearCounts();
            return;
        }
        Timer1.setInterval(1000);
        Text15.setText("Scanning start");
        ScanSettings scan = scanTexts;
        // The horizontal rotation is taken from Text14 now, after the file read, and not with the
        // other boxes at the start.
        scan.Azmset = Text14.text();
        RawDataAppender out;
        // The appender is opened only once both devices are held.
        if (!out.open(RawData)) {
            Text15.setText("Raw data file \"" + RawData + "\" cannot be opened.");
            clearCounts();
            return;
        }
        LinkInstrument instrument(link_);
        ScanHooks shown;
        shown.voxel = [this](int ix, int iy, int iz) {
            Text16.setText(PlainText(ix));
            Text17.setText(PlainText(iy));
            Text18.setText(PlainText(iz));
        };
        shown.beams = [this](long long n) { Text19.setText(PlainText(static_cast<double>(n))); };
        const ScanRun s = ScanArea(
            *t, frame, scan, instrument, out, [] { return static_cast<double>(Rnd()); }, shown, feedback);
        out.close();
        // A failed scan leaves its counts and message shown, writes no result and sends no
        // switch-off. The ports still close when closed goes out of scope.
        if (!s) {
            Text15.setText(s.message);
            return;
        }
        // The rangefinder switched off before the ports close.
        link_.sendRangefinder("b\r\n");
    }

    Text15.setText("Calculating foliage density");
    // The densities use the counters from the file read plus any beams appended by the scan.
    const CanopyDensities f = FoliageDensities(t->grid, t->counters);
    // The result records the texts as typed for max dist and ground level, and the checks as they
    // were at the start.
    CanopyResultInfo info{TodayText(), RawData, maxDistText, grCancelText, atStart};
    if (RunStatus r = WriteCanopyFiles(resultPath, kSlicerFile, t->grid, f, info, t->GroundZ); !r) {
        Text15.setText(r.message);
        return;
    }
    Text15.setText("Completed");
}

void Laser2::Command2_Click() {
    // Quitting during a run is refused, so the ports and files a run holds are never released
    // under it.
    if (running()) {
        WarningBox("A run is in progress: wait until it ends.");
        return;
    }
    CloseTool(*this);
}

void Laser2::Command3_Click() { App::instance().show("Laser5"); }

void Laser2::Command4_Click() {
    if (running()) {
        WarningBox("A run is in progress: the transform is loaded when it ends.");
        return;
    }
    // The transform file is one the window read: no result is written over it.
    if (FileExists(kTransDataFile)) NoteFileTaken(kTransDataFile);
    const TransLoad r = LoadTransData(kTransDataFile, frame_);
    if (!r) {
        Text15.setText(r.message);
        return;
    }
    // The six boxes show the loaded texts even when the inversion failed; in that case the error
    // stays on the status line.
    Text1.setText(r.position[0]);
    Text2.setText(r.position[1]);
    Text3.setText(r.position[2]);
    Text27.setText(r.rotation[0]);
    Text26.setText(r.rotation[1]);
    Text14.setText(r.rotation[2]);
    if (!r.inverted) Text15.setText(kInversionError);
}

// ------------------------------------------------------------- Laser5

Laser5::Laser5() : Form("Laser5") {
    setCaption("CT files");
    setSize(8400, 5600);
    Label1.setCaption("RAWDATA  FILE ");
    Label2.setCaption("RESULT  FILE ");
    Command1.setCaption("OK");
    // placeNameAbove returns a vertical position, and the stacked lists start 140 below it in each
    // column.
    rawColumn_.placeStackedLists(240, rawColumn_.placeNameAbove(240, 120, 3600) + 140, 3600, 1680, 1500);
    resultColumn_.placeStackedLists(4320, resultColumn_.placeNameAbove(4320, 120, 3600) + 140, 3600, 1680, 1500);
    Command1.move(6480, 4560, 1440, 400);
    TV_CLICKS(Command1)
}

void Laser5::Form_Load() {
    // When Laser2 is not open, the boxes keep their previous texts.
    if (auto* w = App::instance().find<Laser2>("Laser2")) {
        Text1.setText(w->Text13.text());
        Text2.setText(w->Text22.text());
    }
}

void Laser5::Command1_Click() {
    if (auto* w = App::instance().find<Laser2>("Laser2")) {
        // Each path is the list's directory joined with the typed name. Without an open Laser2
        // nothing is written back, but the picker still closes.
        w->Text13.setText(JoinPath(File1.path(), Text1.text()));
        w->Text22.setText(JoinPath(File2.path(), Text2.text()));
    }
    App::instance().unload(*this);
}

}  // namespace tv
