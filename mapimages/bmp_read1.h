// BmpRead1: "BMP画像ファイルの読込", step 1 of the control-point converter:
// the BMP image to read and the raster file to write. The map window BmpRead
// reads both names from here when it loads and when it writes the raster.
#pragma once

#include <string>

#include "platform/declare.h"
#include "platform/form.h"
#include "platform/output_column.h"

namespace tv {

class BmpRead1 : public Form {
public:
    BmpRead1();
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

    void Command1_Click();  // "ファイル読込": shows BmpRead
    void Command5_Click();  // "終了"

    // The image chosen (Dir1, "/", Text7) and the raster file (Dir2, "/", Text11).
    std::string ImagePath() const { return in_.path(); }
    std::string RasterPath() const { return out_.path(); }

    TV_CONTROLS(Label, Label9, Label24, Label1, Label2)
    TV_FILE_SLOT(in_, Drive1, Dir1, File1, Text7)
    TV_FILE_SLOT(out_, Drive2, Dir2, File2, Text11)
    TV_CONTROLS(CommandButton, Command1, Command5)

private:
    void layout();
    OutputColumn inColumn_{&Label1, in_, nullptr};
    OutputColumn outColumn_{&Label2, out_, nullptr};
};

}  // namespace tv
