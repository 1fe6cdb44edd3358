#include "attributes/map_sheet_index.h"

#include "core/numform.h"
#include "platform/app.h"
#include "platform/textfile.h"

namespace tv {

std::vector<std::string> ReadMapSheetIndex(const std::string& path, int maxRecords) {
    std::vector<std::string> entries;
    FieldReader in;
    if (!in.open(path)) return entries;
    std::string code, name;
    while (static_cast<int>(entries.size()) < maxRecords && in.next(code)) {
        // A record cut short by the end of the file still gives its entry,
        // with an empty name.
        if (!in.next(name)) name.clear();
        entries.push_back(code + " 　" + name);
    }
    return entries;
}

void MapSheetIndex(FileListTrio& trio, ListBox& list) {
    trio.file.setPath(trio.dir.path());
    DoEvents();
    if (trio.file.find("ZUMEI.CSV") < 0) return;
    if (trio.dir.find("DATA") < 0) return;
    for (const std::string& e : ReadMapSheetIndex(JoinPath(trio.dir.path(), "ZUMEI.CSV")))
        list.addItem(e);
}

}  // namespace tv
