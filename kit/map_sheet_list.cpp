/*
 * Appends a map medium's sheet index to a list once the chosen folder holds ZUMEI.CSV and a DATA
 * subfolder.
 */
#include "kit/map_sheet_list.h"

#include "core/map_sheet_index.h"
#include "platform/app.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/textfile.h"

namespace tv {

void MapSheetIndex(FileListTrio& trio, ListBox& list) {
    trio.file.setPath(trio.dir.path());
    DoEvents();
    // Either one missing leaves the list as it is; the list is never emptied here, so entries
    // append to what it holds.
    if (trio.file.find("ZUMEI.CSV") < 0) return;
    if (trio.dir.find("DATA") < 0) return;
    for (const std::string& e : ReadMapSheetIndex(JoinPath(trio.dir.path(), "ZUMEI.CSV"))) list.addItem(e);
}

}  // namespace tv
