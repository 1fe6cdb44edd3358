// The sheet index "ZUMEI.CSV" of a map-data medium (one record per map sheet:
// sheet code, sheet name) and MapSheetIndex, the folder-list change handler of
// windows that offer the sheets of such a medium. When the new folder holds
// the index and a subfolder "DATA", the index's records are added to the
// window's list.
#pragma once

#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/filelist_trio.h"

namespace tv {

struct MapSheet {
    std::string code;
    std::string name;
};

// The two layouts of the index.
//  - Tokyo: every record is two fields by the field rules of the system's
//    files (code, name); no heading.
//  - World: the first line is a heading; on every further line the code is
//    the text before the first comma and the name the text between the first
//    and the second comma (further fields ignored). A line counts only when
//    its first four characters are the number of one of `folders` (the
//    first-level cells present on the medium); a line without a comma or
//    whose first four characters are no number is no record.
enum class SheetIndexLayout { Tokyo, World };

inline constexpr int kMaxMapSheets = 5000;

// The records of an index in file order, at most maxRecords of them. Empty
// when the file cannot be opened.
std::vector<MapSheet> ReadMapSheets(const std::string& path, SheetIndexLayout layout,
                                    const std::vector<int>& folders = {}, int maxRecords = kMaxMapSheets);

// The list entry of a sheet: the code, a blank and an ideographic space, the
// name.
std::string MapSheetEntry(const MapSheet& sheet);

// The list entries of a Tokyo-layout index (ReadMapSheets, MapSheetEntry).
std::vector<std::string> ReadMapSheetIndex(const std::string& path, int maxRecords = kMaxMapSheets);

// The handler: sets the file list to the folder list's path and yields once;
// then, when the file list holds "ZUMEI.CSV" and the folder list a subfolder
// "DATA", appends the index's entries to list.
void MapSheetIndex(FileListTrio& trio, ListBox& list);

}  // namespace tv
