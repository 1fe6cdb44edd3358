/*
 * Reads a sheet index into code and name records in one of two layouts, stopping once maxRecords
 * records are kept; ReadMapSheetIndex takes the Tokyo layout and turns each record into its list
 * entry.
 */
#include "core/map_sheet_index.h"

#include <algorithm>

#include "core/field_reader.h"
#include "core/numform.h"
#include "platform/textfile.h"

namespace tv {

namespace {

std::vector<MapSheet> ReadTokyoLayout(const std::string& path, int maxRecords) {
    std::vector<MapSheet> sheets;
    FieldReader in;
    if (!in.open(path)) return sheets;
    MapSheet s;
    // Reading stops at the first record whose code field cannot be read, as well as at the cap.
    while (static_cast<int>(sheets.size()) < maxRecords && in.next(s.code)) {
        // A record cut short by the end of the file still gives its entry,
        // with an empty name.
        if (!in.next(s.name)) s.name.clear();
        sheets.push_back(s);
    }
    return sheets;
}

std::vector<MapSheet> ReadWorldLayout(const std::string& path, const std::vector<int>& folders, int maxRecords) {
    std::vector<MapSheet> sheets;
    TextReader in;
    if (!in.open(path)) return sheets;
    std::string line;
    if (!in.readLine(line)) return sheets;  // the heading
    while (static_cast<int>(sheets.size()) < maxRecords && in.readLine(line)) {
        const std::size_t c1 = line.find(',');
        if (c1 == std::string::npos) continue;
        double cell = 0;
        // A line shorter than four characters is tested whole; "5339,Sheet" gives cell 5339, kept
        // only when 5339 is among folders, so an empty folders list keeps no line.
        if (!StrictNumber(std::string_view(line).substr(0, std::min<std::size_t>(4, line.size())), cell)) continue;
        if (std::find(folders.begin(), folders.end(), cell) == folders.end()) continue;
        const std::size_t c2 = line.find(',', c1 + 1);
        MapSheet s;
        s.code = line.substr(0, c1);
        // Without a second comma the name runs to the end of the line; "533900,Name,x" gives code
        // "533900" and name "Name".
        s.name = line.substr(c1 + 1, c2 == std::string::npos ? std::string::npos : c2 - c1 - 1);
        sheets.push_back(std::move(s));
    }
    return sheets;
}

}  // namespace

std::vector<MapSheet> ReadMapSheets(const std::string& path, SheetIndexLayout layout, const std::vector<int>& folders,
                                    int maxRecords) {
    return layout == SheetIndexLayout::World ? ReadWorldLayout(path, folders, maxRecords)
                                             : ReadTokyoLayout(path, maxRecords);
}

std::string MapSheetEntry(const MapSheet& sheet) { return sheet.code + " 　" + sheet.name; }

std::vector<std::string> ReadMapSheetIndex(const std::string& path, int maxRecords) {
    std::vector<std::string> entries;
    for (const MapSheet& s : ReadMapSheets(path, SheetIndexLayout::Tokyo, {}, maxRecords))
        entries.push_back(MapSheetEntry(s));
    return entries;
}

}  // namespace tv
