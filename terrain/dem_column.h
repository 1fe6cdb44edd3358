// The file side of the terrain windows (Topog, TopoLight): the slot of the
// elevation raster, the read button with its progress label beside it, and
// the heading and list of the file's variables.
#pragma once

#include <string>

#include "core/raster_data.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"

namespace tv {

struct DemColumn {
    FileListTrio& files;
    CommandButton& read;
    Label& progress;
    Label& listHeading;
    ListBox& list;

    // From the drive list at (left, top) down, `width` twips wide; the list
    // of variables `listHeight` high, it and its heading `listDrop` twips
    // further down.
    void place(int left, int top, int width, int listHeight, int listDrop = 0) const;
    // Reads the chosen raster through "temp2.tmp" into d and lists its
    // variables; the label says `doneText` after a read, and the run's label
    // `run` is emptied as the read starts. Returns the path read, the file a
    // run writes back into. A failed read leaves d empty and returns "".
    std::string load(RasterData& d, const std::string& missvalue, const std::string& doneText, Label& run) const;
};

}  // namespace tv
