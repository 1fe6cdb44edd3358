// OldmapRead1 ("緯度経度での地図画像の読込"): the settings window of the
// four-corner map converter. It names the BMP map image and the file to
// write, the origin of the plane coordinates and the datum of the map's
// latitudes and longitudes, then opens the map window OldmapRead, which reads
// these controls while it works.
#pragma once

#include <string>

#include "kit/coord_block.h"
#include "platform/declare.h"
#include "platform/form.h"
#include "platform/output_column.h"

namespace tv {

class OldmapRead1 : public Form {
public:
    OldmapRead1();
    void Form_Load() override;

    void Command1_Click();  // "ファイル読込"
    void Command5_Click();  // "終了"

    // The BMP image (Dir1, Text7) and the output file (Dir2, Text11).
    std::string ImagePath() const { return in_.path(); }
    std::string OutputPath() const { return out_.path(); }

    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5)
    TV_FILE_SLOT(in_, Drive1, Dir1, File1, Text7)
    TV_CONTROLS(Label, Label7, Label8)
    TV_FILE_SLOT(out_, Drive2, Dir2, File2, Text11)
    TV_CONTROLS(Label, Label10, Label11, Label12, Label13, Label14)
    CoordSystemBlock block{this};
    TV_CONTROLS(CommandButton, Command1, Command5)
    TV_CONTROLS(Label, Label18)

private:
    void layout();
    OutputColumn inColumn_{&Label3, in_, &Label4};
    OutputColumn outColumn_{&Label7, out_, &Label8};
};

}  // namespace tv
