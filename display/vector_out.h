// VectorOut: the display window. Reads a vector or raster display file and an
// optional background raster, sets colours, extent, pixel size and scale, and
// makes a BMP picture (with an optional raster copy) shown in the picture
// window.
#pragma once

#include <array>
#include <string>

#include "core/raster_data.h"
#include "core/vector_data.h"
#include "display/extent.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "platform/output_column.h"

namespace tv {

struct LayerColour;

class WorkFileReadLock;

class VectorOut : public Form {
public:
    VectorOut();
    void Form_Load() override;

    // Handlers.
    void Command1_Click();
    void Command4_Click();
    void Command5_Click();
    void Command19_Click();
    void Command20_Click();
    void Option_Click();
    void Check10_Click();
    // Computes the output geometry and the size label; false when the boxes
    // give no picture (why in sizeWhy_).
    bool sizecalc();

    // State read by the run and by tests.
    const OutGeometry& geometry() const { return geo_; }
    const std::string& displayType() const { return filetype_; }

    // Controls, by kind.
    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9, Label10, Label11,
                Label12, Label13, Label14, Label15, Label16, Label17, Label18, Label19, Label20, Label21, Label22,
                Label23, Label24, Label25, Label26, Label27, Label29, Label30, Label31, Label32, Label33)
    TV_CONTROLS(Frame, Frame1)
    TV_FILE_SLOT(trio1_, Drive1, Dir1, File1, Text7)
    TV_FILE_SLOT(trio2_, Drive2, Dir2, File2, Text11)
    TV_FILE_SLOT(trio3_, Drive3, Dir3, File3, Text10)
    TV_CONTROLS(CommandButton, Command1, Command2, Command3, Command4, Command5, Command6, Command7, Command8, Command9,
                Command10, Command11, Command12, Command13, Command14, Command15, Command16, Command17, Command19,
                Command20)
    TV_CONTROLS(TextBox, Text1, Text2, Text3, Text4, Text5, Text6, Text9, Text12, Text13, Text14, Text15, Text16,
                Text17, Text18, Text19, Text20, Text21, Text22, Text23, Text24, Text25)
    TV_CONTROLS(CheckBox, Check1, Check2, Check3, Check4, Check5, Check6, Check7, Check8, Check9, Check10, Check100)
    TV_CONTROLS(ListBox, List1, List2)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2, Option3)

private:
    void layout();
    // Reads the display file and the background (when named) under `reading`.
    bool readFiles(const WorkFileReadLock& reading);
    void listNames();
    void applyExtentRule();
    void applyMargin();
    bool runPicture();
    bool boxNumber(const TextBox& box, const std::string& what, double& v);
    // The colour boxes of one layer; false (after a warning) when the value
    // interval is asked for and a bound holds no number.
    bool readColour(LayerColour& c, const std::array<TextBox*, 3>& names, const CheckBox& intensity,
                    const CheckBox& invert, const CheckBox& interval, const TextBox& lower, const TextBox& upper);

    // The display data set (one of the two, by filetype_) and the background.
    std::string filetype_;
    VectorData vector_;
    RasterData raster_;
    bool bgRead_ = false;
    RasterData background_;
    // Extents stored at the last reading.
    Extent data_;
    Extent bgExtent_;
    OutGeometry geo_;
    SizeCalcResult::Why sizeWhy_ = SizeCalcResult::Why::None;

    OutputColumn column1_{&Label2, trio1_, &Label4};
    OutputColumn column2_{&Label5, trio2_, &Label7};
    OutputColumn column3_{nullptr, trio3_, &Label13};
};

}  // namespace tv
