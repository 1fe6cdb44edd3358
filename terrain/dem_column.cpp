/*
 * Places the raster file's controls at fixed twip offsets and reads the chosen raster through the
 * read button, returning its path only on success.
 */
#include "terrain/dem_column.h"

#include "kit/load.h"
#include "platform/output_column.h"

namespace tv {

void DemColumn::place(int left, int top, int width, int listHeight, int listDrop) const {
    OutputColumn{nullptr, files, nullptr}.placeStacked(left, top, width, 1500, 1500);
    read.move(left, top + 3860, 1500, 375);
    // The label starts 1620 twips right, past the 1500-wide button, and takes the remaining width.
    progress.move(left + 1620, top + 3920, width - 1620, 255);
    listHeading.move(left, top + 4320 + listDrop, width, 255);
    list.move(left, top + 4600 + listDrop, width, listHeight);
}

std::string DemColumn::load(RasterData& d, const std::string& missvalue, const std::string& doneText,
                            Label& run) const {
    const std::string path = files.path();
    if (ReadButton(d, RasterColumnRequest(files, read, progress, list, "temp2.tmp", missvalue, doneText), {&run}))
        return path;
    // A failed read clears d, and the empty path tells the caller nothing loaded.
    d.clear();
    return {};
}

}  // namespace tv
