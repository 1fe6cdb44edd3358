// The sheet index "ZUMEI.CSV" of a map-data medium (one record per map sheet:
// sheet code, sheet name). MapSheetIndex (kit/map_sheet_list.h) offers its
// entries in a window's list.
#pragma once

#include <string>
#include <vector>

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

}  // namespace tv
