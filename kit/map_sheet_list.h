// The folder-list change handler of the windows that offer the sheets of a
// map-data medium (core/map_sheet_index.h).
#pragma once

namespace tv {

class FileListTrio;
class ListBox;

// Sets the file list to the folder list's path and yields once; then, when
// the file list holds "ZUMEI.CSV" and the folder list a subfolder "DATA",
// appends the index's entries to list.
void MapSheetIndex(FileListTrio& trio, ListBox& list);

}  // namespace tv
