// The canopy-laser windows: the menu Laser1, the canopy tomography window
// Laser2 and its file picker Laser5.
//
// Laser2's "Go" rebuilds the voxel counters from the raw-data file, then
// (unless "File data only" is ticked) opens both instrument ports and shoots
// every octant around the mount from its farthest voxels inwards, appending
// each beam to the raw-data file, and ends with the foliage densities in the
// result file and "slicer.dat". While a run is in progress a second "Go",
// "Quit" and "LOAD" are refused; the run reads its boxes and the transform
// once at its start.
#pragma once

#include <memory>

#include "instruments/canopy_density.h"
#include "instruments/canopy_trace.h"
#include "instruments/instrument_frame.h"
#include "instruments/instrument_link.h"
#include "platform/declare.h"
#include "platform/form.h"
#include "platform/output_column.h"

namespace tv {

class Laser1 : public Form {
public:
    Laser1();
    void Command1_Click();  // "Canopy tommography"
    void Command2_Click();  // "Total station"
    void Command3_Click();  // "Basic functions"
    void Command4_Click();  // "Quit"

    TV_CONTROLS(Label, Label1, Label2, Label3)
    TV_CONTROLS(CommandButton, Command1, Command2, Command3, Command4)
};

class Laser2 : public Form {
public:
    Laser2();
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

    void Command1_Click();  // "Go"
    void Command2_Click();  // "Quit"
    void Command3_Click();  // "File selection"
    void Command4_Click();  // "LOAD"

    TV_CONTROLS(Label, Label1, Label2)
    TV_CONTROLS(TextBox, Text1)
    TV_CONTROLS(Label, Label3)
    TV_CONTROLS(TextBox, Text2)
    TV_CONTROLS(Label, Label4)
    TV_CONTROLS(TextBox, Text3)
    TV_CONTROLS(Label, Label5)
    TV_CONTROLS(TextBox, Text27)
    TV_CONTROLS(Label, Label6)
    TV_CONTROLS(TextBox, Text26)
    TV_CONTROLS(Label, Label7)
    TV_CONTROLS(TextBox, Text14)
    TV_CONTROLS(Label, Label8)
    TV_CONTROLS(CommandButton, Command4)
    TV_CONTROLS(Label, Label9, Label10, Label11, Label12, Label13)
    TV_CONTROLS(TextBox, Text4, Text5, Text6)
    TV_CONTROLS(Label, Label14)
    TV_CONTROLS(TextBox, Text7, Text8, Text9)
    TV_CONTROLS(Label, Label15)
    TV_CONTROLS(TextBox, Text10, Text11, Text12)
    TV_CONTROLS(Label, Label16)
    TV_CONTROLS(TextBox, Text23)
    TV_CONTROLS(Label, Label17)
    TV_CONTROLS(TextBox, Text24)
    TV_CONTROLS(Label, Label18)
    TV_CONTROLS(TextBox, Text25)
    TV_CONTROLS(Label, Label19)
    TV_CONTROLS(TextBox, Text13)
    TV_CONTROLS(Label, Label20)
    TV_CONTROLS(TextBox, Text22)
    TV_CONTROLS(CommandButton, Command3)
    TV_CONTROLS(Label, Label21, Label22)
    TV_CONTROLS(TextBox, Text21)
    TV_CONTROLS(CheckBox, Check2, Check4, Check1, Check3)
    TV_CONTROLS(Label, Label23)
    TV_CONTROLS(TextBox, Text15)
    TV_CONTROLS(Label, Label24)
    TV_CONTROLS(TextBox, Text16, Text17, Text18)
    TV_CONTROLS(Label, Label25)
    TV_CONTROLS(TextBox, Text19)
    TV_CONTROLS(Label, Label26)
    TV_CONTROLS(TextBox, Text20)
    TV_CONTROLS(CommandButton, Command1, Command2)
    TV_CONTROLS(SerialPort, MSComm1, MSComm2)
    TV_CONTROLS(Timer, Timer1)

    InstrumentLink& link() { return link_; }
    const CanopyFrame& frame() const { return frame_; }
    // The last run's grid, counters and densities (null before a run).
    const CanopyTrace* trace() const { return trace_.get(); }

private:
    void layout();
    LinkDisplay display();
    CanopyChecks checks() const;
    // The run after its boxes were checked; the status line tells how it ended.
    void Run(const CanopyArea& area, double maxDist, double grCancel, const ScanSettings& scan);
    // The counters of a run (voxel, beams, records), emptied as a run starts
    // and when it stops before measuring.
    void clearCounts();
    // A run refused on its boxes: the message, and no status or count of an
    // earlier run left.
    void refuse(const std::string& message);

    InstrumentLink link_;
    CanopyFrame frame_;
    std::shared_ptr<CanopyTrace> trace_;
};

class Laser5 : public Form {
public:
    Laser5();
    void Form_Load() override;
    void Command1_Click();  // "OK"

    TV_CONTROLS(Label, Label1)
    TV_FILE_SLOT(raw_, Drive1, Dir1, File1, Text1)
    TV_CONTROLS(Label, Label2)
    TV_FILE_SLOT(result_, Drive2, Dir2, File2, Text2)
    TV_CONTROLS(CommandButton, Command1)

private:
    OutputColumn rawColumn_{nullptr, raw_, &Label1};
    OutputColumn resultColumn_{nullptr, result_, &Label2};
};

}  // namespace tv
