// MapSheetIndex: the folder-list change handler of windows that offer the
// sheets of a map-data medium. When the new folder holds the sheet index
// "ZUMEI.CSV" and a subfolder "DATA", the index's records (sheet code, sheet
// name) are added to the window's list.
#pragma once

#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/filelist_trio.h"

namespace tv {

// Reads a sheet index as records of two comma-separated fields (the field
// rules of the system's files) and returns one entry per record: the first
// field, a blank and an ideographic space, the second field. At most
// maxRecords records are taken. Empty when the file cannot be opened.
std::vector<std::string> ReadMapSheetIndex(const std::string& path, int maxRecords = 5000);

// The handler: sets the file list to the folder list's path and yields once;
// then, when the file list holds "ZUMEI.CSV" and the folder list a subfolder
// "DATA", appends the index's entries to list.
void MapSheetIndex(FileListTrio& trio, ListBox& list);

}  // namespace tv
