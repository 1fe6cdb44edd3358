// BinRasterRead: "GTOPO30標高データ読込". One GTOPO30 tile (".HDR" header and
// ".DEM" samples in one folder) becomes a point-grid vector file in plane
// rectangular or UTM coordinates, optionally cut to a latitude/longitude
// range.
#pragma once

#include "kit/coord_block.h"
#include "importers/gtopo30.h"
#include "platform/form.h"
#include "platform/output_column.h"

namespace tv {

// The range boxes: an empty box is no bound. False when a box holds text
// that is not a number.
bool ReadGtopoRange(const std::string& lonLow, const std::string& lonHigh, const std::string& latLow,
                    const std::string& latHigh, GtopoRange& range);

class BinRasterRead : public Form {
public:
    BinRasterRead();
    void Form_Load() override;

    void File1_Click();
    void Command1_Click();  // read and convert
    void Command5_Click();  // end

    TV_CONTROLS(Label, Label1, Label2, Label4, Label5, Label6, Label7, Label8, Label9)
    TV_FILE_SLOT(in_, Drive1, Dir1, File1, Text7)
    TV_FILE_SLOT(out_, Drive2, Dir2, File2, Text11)
    TV_CONTROLS(Frame, Frame1)
    TV_CONTROLS_IN(Frame1, Label, Label10, Label11, Label12, Label13, Label14, Label15)
    TV_CONTROLS_IN(Frame1, TextBox, Text3, Text4, Text5, Text6)
    TV_CONTROLS(Frame, Frame2)
    TV_CONTROLS_IN(Frame2, OptionButton, Option1, Option2)
    TV_CONTROLS(Label, Label16, Label18, Label19, Label20, Label21)
    CoordSystemBlock block_{this};
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(Label, Label3)
    TV_CONTROLS(CommandButton, Command5)

private:
    void layout();
    OutputColumn inColumn_{&Label4, in_, &Label6};
    OutputColumn outColumn_{&Label7, out_, &Label9};
};

}  // namespace tv
