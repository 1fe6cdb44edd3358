/*
 * Builds a statistics window's read description from its file list and controls, turns it into a
 * vector-file load request in a plain or a guarded form, moves numeric attribute names between
 * lists and boxes, and saves or extends the result log. StatsReadOf keeps the controls as
 * pointers, so they must outlive every load made from the returned StatsRead. LoadRequestFor
 * copies that description field by field into each request.
 */
#include "stats/frame.h"

#include <cmath>

#include "core/numform.h"
#include "platform/app.h"
#include "platform/textfile.h"

namespace tv {

StatsRead StatsReadOf(const FileListTrio& files, CommandButton& button, Label& progress, std::vector<ListBox*> lists,
                      const CheckBox& check100, const std::string& missvalue) {
    StatsRead read;
    read.button = &button;
    read.progress = &progress;
    read.lists = std::move(lists);
    read.folder = files.dir.path();
    read.name = files.name.text();
    read.check100 = &check100;
    read.missvalue = missvalue;
    return read;
}

namespace {

LoadVectorRequest LoadRequestFor(const StatsRead& read) {
    LoadVectorRequest request;
    request.button = read.button;
    request.progress = read.progress;
    request.clear = read.lists;
    // The first list gets the attribute names; with no lists the request has no name list at all.
    request.names = read.lists.empty() ? nullptr : read.lists.front();
    request.folder = read.folder;
    request.name = read.name;
    request.workFile = read.workFile;
    request.check100 = read.check100;
    request.missvalue = read.missvalue;
    request.doneText = read.doneText;
    return request;
}

bool SelectedNumeric(const ListBox& names, std::string& name) {
    int i = names.listIndex();
    // No selection (a negative index) or an index past the end gives false and leaves name as it
    // was.
    if (i < 0 || i >= names.listCount()) return false;
    name = names.list(i);
    return !IsTextVariable(name);
}

}  // namespace

bool LoadVectorFilePlain(VectorData& d, const StatsRead& read) { return LoadVectorFile(d, LoadRequestFor(read)); }

bool LoadVectorFileGuarded(VectorData& d, const StatsRead& read) {
    if (read.name.empty()) return false;
    LoadVectorRequest request = LoadRequestFor(read);
    // The guarded request sets its own idle, done and failure texts, so the doneText copied from
    // read is replaced here.
    request.guarded = true;
    request.idleCaption = "読込";
    request.doneText = "100 %";
    request.failText = "読込エラー";
    bool ok = LoadVectorFile(d, request);
    // A failure of the sizer or the reader leaves the label at its failure
    // text and the button with its design caption.
    if (!ok && read.button && read.progress && read.progress->caption() == "読込エラー")
        read.button->setCaption("↓読込");
    return ok;
}

void MoveNumericToList(ListBox& names, ListBox& chosen) {
    std::string name;
    if (!SelectedNumeric(names, name)) return;
    // The index was already checked by SelectedNumeric, and the name is added to chosen before it
    // is removed from names.
    int i = names.listIndex();
    chosen.addItem(name);
    names.removeItem(i);
}

void MoveBack(ListBox& chosen, ListBox& names) {
    int i = chosen.listIndex();
    if (i < 0 || i >= chosen.listCount()) return;
    names.addItem(chosen.list(i));
    chosen.removeItem(i);
}

void PickNumericToText(ListBox& names, TextBox& box) {
    std::string name;
    if (SelectedNumeric(names, name)) box.setText(name);
}

void PickNumericToList(ListBox& names, ListBox& chosen) {
    std::string name;
    if (SelectedNumeric(names, name)) chosen.addItem(name);
}

bool LogListSave(const ListBox& log, const std::string& path) {
    TextWriter w;
    // An empty path gets the same warning as a file that will not open.
    if (path.empty() || !w.open(path)) {
        WarningBox("ファイル " + path + " を作成できません");
        return false;
    }
    for (int i = 0; i < log.listCount(); ++i) w.writeLine(log.list(i));
    // Writing can succeed line by line and still fail at commit, which is warned about the same
    // way.
    if (!w.commit()) {
        WarningBox("ファイル " + path + " を作成できません");
        return false;
    }
    return true;
}

void LogListClear(ListBox& list) { list.clear(); }

void AppendLog(ListBox& log, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) log.addItem(line);
}

int LastAttribute(const VectorData& d, const std::string& name) {
    // Scanning down from valn makes a repeated name give its highest index; with names a, b, a the
    // call for a returns 3.
    for (int k = d.valn(); k >= 1; --k)
        if (d.valname(k) == name) return k;
    return 0;
}

bool WholeNumberText(const std::string& text, long long& value) {
    double v = 0;
    // Refuses non-finite and fractional values and any magnitude above 9e15, which stays below
    // 2^53, so the cast to long long is exact; 12.5 returns false.
    if (!StrictNumber(text, v) || !std::isfinite(v) || v != std::floor(v) || std::fabs(v) > 9e15) return false;
    value = static_cast<long long>(v);
    return true;
}

}  // namespace tv
