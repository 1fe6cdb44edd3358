// Recolouring of a scanned topographic map raster ("red", "green", "blue")
// into a light background image, and its window green25000.
//
// Bright green (red and blue at most 49, green at least 201) becomes white;
// every other colour gets its green replaced by its red (red turns yellow,
// cyan blue, greys stay). The result goes beside the input as "色換-" + name.
#pragma once

#include <cstdint>
#include <string>

#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "platform/output_column.h"
#include "core/feedback.h"

namespace tv {

// The rule on one cell.
inline void RecolourCell(std::int16_t& r, std::int16_t& g, std::int16_t& b) {
    if (r <= 49 && g >= 201 && b <= 49) {
        r = g = b = 255;
    } else {
        g = r;
    }
}

// Recolours folder/name into folder/"色換-"name through the work file
// "temp1.tmp" (deleted afterwards). Returns true on success; on failure
// message holds what to tell the user. Nothing is written before the whole
// input has been read.
bool Green25000Run(const std::string& folder, const std::string& name, const Feedback& progress, std::string& message);

// "25000分の１地形図（CD）の色換え".
class green25000 : public Form {
public:
    green25000();
    void Form_Load() override;
    void Command1_Click();  // run

    TV_CONTROLS(Label, Label1, Label2, Label3, Label4, Label5, Label6, Label11)
    TV_FILE_SLOT(files_, Drive1, Dir1, File1, Text7)
    OutputColumn column_{&Label5, files_, &Label6};
    TV_CONTROLS(CommandButton, Command1, Command5)

private:
    void layout();
};

}  // namespace tv
