#include "kit/log_list.h"

#include "core/file_common.h"
#include "platform/app.h"
#include "platform/textfile.h"

namespace tv {

bool LogListSave(const ListBox& log, const std::string& path) {
    return LogListSave(log, path, CannotWriteMessage(path));
}

bool LogListSave(const ListBox& log, const std::string& path, const std::string& failMessage) {
    // A log is never saved over a work file or a file the window read.
    if (const RunStatus refused = OutputTargetCheck(path); !refused) {
        WarningBox(refused.message);
        return false;
    }
    TextWriter w;
    if (path.empty() || !w.open(path)) {
        WarningBox(failMessage);
        return false;
    }
    for (int i = 0; i < log.listCount(); ++i) w.writeLine(log.list(i));
    if (!w.commit()) {
        WarningBox(failMessage);
        return false;
    }
    return true;
}

void LogListClear(ListBox& list) { list.clear(); }

void AppendLog(ListBox& log, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) log.addItem(line);
    // The list shows the last line: a report ends with its result.
    if (!lines.empty()) log.setTopIndex(log.listCount() - 1);
}

}  // namespace tv
