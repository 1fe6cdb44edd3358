// The result log list of a tool window: the list box a run writes its report
// into, one line per item, with its save and clear buttons.
#pragma once

#include <string>
#include <vector>

#include "platform/controls.h"

namespace tv {

// Writes every line of the log list to the file named as typed (a bare name
// lands in the current directory). A name that names no file, a work name
// or a file the window read (OutputTargetCheck) is refused with its message
// and nothing is written; a file that cannot be written is told
// (CannotWriteMessage) and the list stays as it is; false then.
bool LogListSave(const ListBox& log, const std::string& path);
// The same, telling a failure with the window's own message.
bool LogListSave(const ListBox& log, const std::string& path, const std::string& failMessage);
// Empties the list.
void LogListClear(ListBox& list);
// Appends lines to the log list and scrolls it to the last one.
void AppendLog(ListBox& log, const std::vector<std::string>& lines);

}  // namespace tv
