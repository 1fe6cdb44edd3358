// The common part of the windows that collect the attributes of a source file
// (vector or raster) onto a region file, Form42 (region vector, within a
// distance of each figure), Form45 (region raster, within a distance of each
// pixel) and nearest (region vector, the nearest figures): the two file
// columns and their read, the picker lists, the frames of the statistics and
// the closing button. Each window adds its own captions, boxes and run; the
// options of the numeric frame are the window's own (CollectStatsWindow has
// one option for each statistic).
#pragma once

#include <string>

#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "platform/output_column.h"
#include "spatial/aggregate_pixels.h"
#include "kit/two_file_read.h"

namespace tv {

struct CollectTexts {
    const char* caption;        // window caption
    const char* heading;        // Label1
    const char* help;           // Label16
    const char* sourceFile;     // Label6
    const char* regionFile;     // Label8
    const char* regionName;     // Text11 when the window loads
    const char* readDone = "";  // Label18 after a successful read
};

// Where the window's sizes differ: its width and that of the two frames.
struct CollectLayout {
    int width = 15960;
    int frameWidth = 6240;
};

class CollectWindow : public Form {
public:
    void Form_Load() override;

    void Command1_Click();  // read

    TV_CONTROLS(Frame, Frame1, Frame2)
    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10, Label11,
                Label12, Label14, Label16, Label18)
    TV_FILE_SLOT(in1_, Drive1, Dir1, File1, Text7)
    OutputColumn column1_{&Label12, in1_, &Label2};
    TV_FILE_SLOT(in2_, Drive2, Dir2, File2, Text11)
    OutputColumn column2_{&Label8, in2_, &Label7};
    TV_CONTROLS(CommandButton, Command1, Command2, Command3, Command4, Command5)
    TV_CONTROLS(CheckBox, Check100)
    TV_CONTROLS(ListBox, List1, List2, List3)
    TV_CONTROLS_IN(Frame2, OptionButton, Option7, Option8)

protected:
    CollectWindow(const char* name, const CollectTexts& texts, bool regionRaster, CollectLayout layout = {});

    // The picked variables.
    std::vector<std::string> pickedVariables() const;
    // True when the run is refused before it starts: before any read (or
    // after a failed one) it asks for the read, and once the files are read
    // without a variable to collect it says what to choose; either way with
    // the run label emptied. A press during the window's own read or run
    // does nothing.
    bool refuseWithoutVariables();

    // The data sets of the last successful read; a read builds new ones, so a
    // run keeps its own.
    TwoFileSets sets_;

private:
    const char* regionName_;
    const char* readDone_;
    bool regionRaster_;
};

// A collecting window whose numeric frame has one option for each statistic
// (Form45, nearest).
class CollectStatsWindow : public CollectWindow {
public:
    void Form_Load() override;

    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2, Option3, Option4, Option5, Option6, Option9, Option10,
                   Option11)

protected:
    CollectStatsWindow(const char* name, const CollectTexts& texts, bool regionRaster);

    // The numeric statistic ticked.
    PixelStat numericStat() const;
};

}  // namespace tv
