// The read button of the windows that read a source file and a region file:
// busy caption, " 0 %", the three lists emptied, the read, the lists filled
// with the variable names, or the refusal shown.
#pragma once

#include "platform/controls.h"
#include "spatial/two_file_read.h"

namespace tv {

struct TwoFileReadControls {
    CommandButton& button;
    Label& progress;
    ListBox& sourceNames;  // gets the source's variable names
    ListBox& picked;       // emptied
    ListBox& regionNames;  // gets the region's variable names
};

// st.progress is set to the progress label. On failure the result holds no
// data sets and the lists stay empty.
TwoFileReadResult RunTwoFileRead(const TwoFileReadControls& c, TwoFileReadSettings st);

}  // namespace tv
