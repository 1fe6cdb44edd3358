// The frame shared by the statistics windows: their read button (the plain and
// the guarded form of the vector read), the pickers that carry numeric
// attribute names into the chosen list or a name box, and the result log list
// with its save and clear buttons.
#pragma once

#include <string>
#include <vector>

#include "core/load.h"
#include "core/vector_data.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"

namespace tv {

// The read of a statistics window: the window's button, progress label, the
// lists it clears (the first one gets the attribute names), its file and
// work file, its completion text.
struct StatsRead {
    CommandButton* button = nullptr;
    Label* progress = nullptr;
    std::vector<ListBox*> lists;  // lists[0]: the attribute-name list
    std::string folder, name;
    std::string workFile = "temp1.tmp";
    const CheckBox* check100 = nullptr;
    std::string missvalue = "null";
    std::string doneText = "100 % 完了";
};

// The read of the file chosen in `files` with the window's read button,
// progress label, lists (the first gets the attribute names) and Check100.
StatsRead StatsReadOf(const FileListTrio& files, CommandButton& button, Label& progress, std::vector<ListBox*> lists,
                      const CheckBox& check100, const std::string& missvalue);

// Plain form: caption "読込中" while reading, the idle caption given back
// however the read ends, the label left at " 0 %" after a failure.
bool LoadVectorFilePlain(VectorData& d, const StatsRead& read);
// Guarded form: nothing happens with an empty name; a first field other than
// "vector" is refused with "ファイルのタイプがvectorではありません" before the
// sizer runs (caption "読込"); after a failure of the sizer or the reader the
// caption is "↓読込" and the label "読込エラー"; success: "読込", "100 %".
bool LoadVectorFileGuarded(VectorData& d, const StatsRead& read);

// "→": the selected name, unless it ends in "$", leaves the attribute-name
// list for the end of the chosen list.
void MoveNumericToList(ListBox& names, ListBox& chosen);
// "←": the selected chosen name goes back to the end of the attribute-name list.
void MoveBack(ListBox& chosen, ListBox& names);
// The selected name, unless it ends in "$", replaces the box's text.
void PickNumericToText(ListBox& names, TextBox& box);
// The selected name, unless it ends in "$", is added to the end of the chosen
// list (again if it is there already).
void PickNumericToList(ListBox& names, ListBox& chosen);

// Writes every line of the log list to the file named as typed (a bare name
// lands in the current directory). A file that cannot be written is told and
// the list stays as it is; false then.
bool LogListSave(const ListBox& log, const std::string& path);
// Empties the list.
void LogListClear(ListBox& list);
// Appends lines to the log list.
void AppendLog(ListBox& log, const std::vector<std::string>& lines);

// Index (1-based) of the last attribute named exactly `name`, 0 for none.
int LastAttribute(const VectorData& d, const std::string& name);
// A text that reads as a whole number (blanks around it allowed).
bool WholeNumberText(const std::string& text, long long& value);

}  // namespace tv
