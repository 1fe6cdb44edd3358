/*
 * Reads the tool windows' input files inside a common frame. ReadFrame takes the work-file read
 * lock and refuses an unnamed file. It then shows the button as busy with 0 % progress and empties
 * the given lists and run labels; on destruction it clears the progress label unless the read was
 * ended. LoadVectorFile, LoadRasterFile and the two-file ReadButton build on that frame. They fill
 * the name lists from the data read and end with a done text. The request builders gather a
 * folder, name, work file and missing-value text from a window's controls. StatsRead and its
 * guarded form are mapped onto a LoadVectorRequest.
 */
#include "kit/load.h"

#include <algorithm>
#include <optional>

#include "core/feedback.h"
#include "core/file_common.h"
#include "core/numform.h"
#include "kit/label_feedback.h"
#include "kit/show_status.h"
#include "platform/app.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/input_column.h"
#include "platform/pickers.h"
#include "platform/run_button.h"
#include "platform/textfile.h"
#include "kit/run_write.h"

namespace tv {

namespace {

// Any label given here may be null; a null label is skipped.
void SetLabel(Label* l, const std::string& text) {
    if (l) l->setCaption(text);
}

// Without a progress label the read can still yield, warn and be stopped, through WindowFeedback.
Feedback ProgressOf(Label* progress) { return progress ? LabelFeedback(*progress) : WindowFeedback(); }

// The names are appended after what the list holds, then DropStaleChoices acts on the whole list;
// a null list does nothing.
void AddNames(ListBox* list, const std::vector<std::string>& names) {
    if (!list) return;
    for (const std::string& n : names) list->addItem(n);
    DropStaleChoices(*list);
}

}  // namespace

void WarnReadBusy() { WarningBox(kReadBusyMessage); }

bool RefuseUnnamedRead(const ReadNames& names) {
    // Refused with a single warning when NamesNoFile matches any of the names; an empty list is
    // never refused, as none_of over no names is true.
    if (std::none_of(names.begin(), names.end(), NamesNoFile)) return false;
    WarningBox(kNoInputNameMessage);
    return true;
}

ReadFrame::ReadFrame(CommandButton* button, const std::string& busyCaption, const std::string& idleCaption,
                     Label* progress, const std::vector<ListBox*>& clear, const RunLabels& runs,
                     const ReadNames& names) {
    // The lock member is acquired before this body runs; when another read holds the work files,
    // the click only warns, before the names are even checked, and the frame stays not started.
    if (!lock.ok()) {
        WarnReadBusy();
        return;
    }
    if (RefuseUnnamedRead(names)) return;
    started_ = true;
    progress_ = progress;
    // busy_ is emplaced only when there is a button, so a frame without one changes no caption.
    if (button) busy_.emplace(*button, busyCaption, idleCaption);
    SetLabel(progress, PercentText(0));
    for (ListBox* l : clear)
        if (l) l->clear();
    // Run labels are emptied so that captions of runs on the earlier file do not stay beside this
    // read.
    for (Label* l : runs) SetLabel(l, "");
}

ReadFrame::~ReadFrame() {
    // A frame that was not ended leaves no progress percentage behind.
    if (!ended_) SetLabel(progress_, "");
}

void ReadFrame::failWith(const std::string& text) {
    // ended_ keeps the failure text from being emptied by the destructor.
    ended_ = true;
    SetLabel(progress_, text);
}

bool LoadVectorFile(VectorData& d, const LoadVectorRequest& request, const RunLabels& runs) {
    // A guarded request with an empty name returns at once, without the unnamed-file warning that
    // ReadFrame would give.
    if (request.guarded && request.name.empty()) return false;
    FileReadOptions o;
    o.path = JoinPath(request.folder, request.name);
    ReadFrame frame(request.button, request.busyCaption, request.idleCaption, request.progress, request.clear, runs,
                    {o.path});
    if (!frame) return false;
    o.workFile = request.workFile;
    o.missvalue = request.missvalue;
    // The function reads the check box when the reader asks, so its state at that time counts.
    o.skipFigureChecks = SkipChecksOf(request.check100);
    o.vectorTexts = request.vectorTexts;
    o.progress = ProgressOf(request.progress);
    // Only a guarded read refuses a file that is not of vector type.
    if (request.guarded) o.typeRefusal = OnlyType("vector");
    const FileReadStatus read = ReadVectorFile(frame.lock, d, o);
    ShowIfStopped(read);
    // WrongType returns without any fail text. Failed and CheckFailed show failText when one is
    // set and keep it through ended_; with none, the destructor empties the progress label.
    switch (read.result) {
        case FileReadResult::WrongType: return false;
        case FileReadResult::Failed:
        case FileReadResult::CheckFailed:
            if (request.failText) frame.failWith(*request.failText);
            return false;
        case FileReadResult::Read: break;
    }
    if (request.names) {
        // Attribute names 1..valn() are appended after what the list already holds.
        for (int k = 1; k <= d.valn(); ++k) request.names->addItem(d.valname(k));
        DropStaleChoices(*request.names);
    }
    frame.done();
    // The done text is set after frame.done(), so it is what the progress label shows once the
    // read returns.
    SetLabel(request.progress, request.doneText);
    return true;
}

std::function<bool()> SkipChecksOf(const CheckBox* check100) {
    // An empty function when there is no check box.
    if (!check100) return {};
    return [check100] { return check100->checked(); };
}

LoadVectorRequest ColumnLoadRequest(const InputColumn& column, std::vector<ListBox*> clear, ListBox* names,
                                    const std::string& workFile, const std::string& missvalue) {
    LoadVectorRequest s;
    s.button = &column.read;
    s.progress = &column.progress;
    s.clear = std::move(clear);
    s.names = names;
    // The folder and name are read from the boxes now, so later edits to the boxes do not change
    // this request.
    s.folder = column.files.dir.path();
    s.name = column.files.name.text();
    s.workFile = workFile;
    s.check100 = &column.check100;
    s.missvalue = missvalue;
    s.idleCaption = "ファイル読込";
    s.doneText = kDoneWide;
    return s;
}

LoadRasterRequest RasterColumnRequest(const FileListTrio& files, CommandButton& read, Label& progress, ListBox& names,
                                      const std::string& workFile, const std::string& missvalue,
                                      const std::string& doneText) {
    LoadRasterRequest s;
    s.button = &read;
    s.progress = &progress;
    // The name list is both emptied at the start of the read and filled at its end.
    s.clear = {&names};
    s.names = &names;
    s.folder = files.dir.path();
    s.name = files.name.text();
    s.workFile = workFile;
    s.missvalue = missvalue;
    s.idleCaption = "ファイル読込";
    s.doneText = doneText;
    return s;
}

namespace {

// What the two requests of a run's own read share.
template <typename Request>
Request SlotRequest(const FileListTrio& files, Label& progress, const std::string& workFile,
                    const std::string& missvalue) {
    // Only the fields that both request types share are set here; button, clear and names are left
    // as the types give them.
    Request s;
    s.progress = &progress;
    s.folder = files.dir.path();
    s.name = files.name.text();
    s.workFile = workFile;
    s.missvalue = missvalue;
    return s;
}

}  // namespace

LoadVectorRequest SlotLoadRequest(const FileListTrio& files, Label& progress, const std::string& workFile,
                                  const CheckBox* check100, const std::string& missvalue) {
    LoadVectorRequest s = SlotRequest<LoadVectorRequest>(files, progress, workFile, missvalue);
    s.check100 = check100;
    return s;
}

LoadRasterRequest SlotRasterRequest(const FileListTrio& files, Label& progress, const std::string& workFile,
                                    const std::string& missvalue) {
    return SlotRequest<LoadRasterRequest>(files, progress, workFile, missvalue);
}

namespace {

// The raster read button's frame around `read`, which fills d (telling any
// failure itself) and says whether it did.
template <typename Read>
bool LoadRasterWith(const RasterData& d, const LoadRasterRequest& request, const RunLabels& runs, Read read) {
    // No name: the read does not start, and the runs keep their labels.
    if (request.name.empty()) {
        // Even without a name, the lists and the variable box are emptied and the progress label
        // tells that the name is missing.
        for (ListBox* l : request.clear)
            if (l) l->clear();
        if (request.variableBox) request.variableBox->setText("");
        SetLabel(request.progress, "ファイル名不在");
        return false;
    }
    // No names are passed, as the empty name was handled above.
    ReadFrame frame(request.button, request.busyCaption, request.idleCaption, request.progress, request.clear, runs);
    if (!frame) return false;
    if (request.variableBox) request.variableBox->setText("");
    // A failed read returns before the names, resolution and ranges are touched; the read has told
    // its failure itself.
    if (!read(frame.lock)) return false;
    if (request.names) {
        for (int v = 1; v <= d.valn(); ++v) request.names->addItem(d.valname(v));
        DropStaleChoices(*request.names);
    }
    SetLabel(request.resolution, "解像度:" + NumberText(d.pixelx()) + " X" + NumberText(d.pixely()));
    SetLabel(request.xrange, "x:" + NumberText(d.xfrom) + " ～" + NumberText(d.xto));
    SetLabel(request.yrange, "y:" + NumberText(d.yfrom) + " ～" + NumberText(d.yto));
    frame.done();
    SetLabel(request.progress, request.doneText);
    return true;
}

}  // namespace

bool LoadRasterFile(RasterData& d, const LoadRasterRequest& request, const RunLabels& runs) {
    return LoadRasterWith(d, request, runs, [&](WorkFileReadLock& reading) {
        FileReadOptions o;
        o.path = JoinPath(request.folder, request.name);
        o.workFile = request.workFile;
        o.missvalue = request.missvalue;
        o.progress = ProgressOf(request.progress);
        o.typeRefusal = OnlyType("raster");
        // The read counts as done only when ShowIfStopped reports nothing to show.
        return !ShowIfStopped(ReadRasterFile(reading, d, o));
    });
}

bool LoadRasterShown(const RasterData& read, const LoadRasterRequest& request, const RunLabels& runs) {
    // No file is read: d already holds its data, and only the frame, names and labels are redone
    // under the read lock.
    return LoadRasterWith(read, request, runs, [](WorkFileReadLock&) { return true; });
}

FilesRead::FilesRead(CommandButton& button, const std::string& idleCaption, Label& progress, const CheckBox* check100,
                     const std::string& missvalue, const RunLabels& runs, const ReadNames& names)
    : ReadFrame(&button, "読込中", idleCaption, &progress, {}, runs, names) {
    // A refused frame leaves the options unset.
    if (!*this) return;
    options.missvalue = missvalue;
    options.progress = LabelFeedback(progress);
    options.skipFigureChecks = SkipChecksOf(check100);
}

const FileReadOptions& FilesRead::file(const std::string& path, const std::string& workFile) {
    // The one options set is reused, so each call overwrites the path and work file in the
    // reference handed out before.
    options.path = path;
    options.workFile = workFile;
    return options;
}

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
    // The first list is also the name list; with no lists no names are added.
    request.names = read.lists.empty() ? nullptr : read.lists.front();
    request.folder = read.folder;
    request.name = read.name;
    request.workFile = read.workFile;
    request.check100 = read.check100;
    request.missvalue = read.missvalue;
    request.doneText = read.doneText;
    return request;
}

}  // namespace

bool LoadVectorFilePlain(VectorData& d, const StatsRead& read, const RunLabels& runs) {
    // A guarded read goes the guarded way even when called as a plain read.
    if (read.guarded) return LoadVectorFileGuarded(d, read, runs);
    return LoadVectorFile(d, LoadRequestFor(read), runs);
}

bool LoadVectorFileGuarded(VectorData& d, const StatsRead& read, const RunLabels& runs) {
    // An empty name returns before any label or caption changes.
    if (read.name.empty()) return false;
    LoadVectorRequest request = LoadRequestFor(read);
    request.guarded = true;
    request.idleCaption = read.guardedIdle;
    request.doneText = "100 %";
    request.failText = "読込エラー";
    bool ok = LoadVectorFile(d, request, runs);
    // A failure of the sizer or the reader leaves the label at its failure
    // text and the button with its design caption.
    if (!ok && read.button && read.progress && read.progress->caption() == "読込エラー")
        read.button->setCaption("↓読込");
    // ok is true only when LoadVectorFile read the file to the end.
    return ok;
}

StatsRead Guarded(StatsRead read) {
    // The read is taken by value, and the changed copy is returned.
    read.guarded = true;
    return read;
}

StatsRead Guarded(StatsRead read, const std::string& idleCaption) {
    read.guarded = true;
    read.guardedIdle = idleCaption;
    return read;
}

TwoFileReadRequest TwoFileRequest(const FileListTrio& source, const FileListTrio& region, CommandButton& read,
                                  Label& progress, const TwoFileLists& lists, const CheckBox& check100,
                                  const std::string& missvalue, bool regionRaster, const std::string& doneText) {
    TwoFileReadRequest r;
    r.button = &read;
    r.progress = &progress;
    // All three lists are emptied at the start, but only the source and region name lists are
    // refilled; the picked list stays empty.
    r.clear = {&lists.sourceNames, &lists.picked, &lists.regionNames};
    r.sourceNames = &lists.sourceNames;
    r.regionNames = &lists.regionNames;
    r.files.sourcePath = source.path();
    r.files.regionPath = region.path();
    r.files.regionRaster = regionRaster;
    r.files.check100 = &check100;
    r.files.missvalue = missvalue;
    r.doneText = doneText;
    return r;
}

bool ReadButton(VectorData& d, const LoadVectorRequest& request, const RunLabels& runs) {
    // Each ReadButton overload forwards to its loader, so a window calls one name for any request
    // type.
    return LoadVectorFile(d, request, runs);
}
bool ReadButton(RasterData& d, const LoadRasterRequest& request, const RunLabels& runs) {
    return LoadRasterFile(d, request, runs);
}
bool ReadButton(VectorData& d, const StatsRead& read, const RunLabels& runs) {
    return LoadVectorFilePlain(d, read, runs);
}

bool ReadButton(TwoFileSets& sets, const TwoFileReadRequest& request, const RunLabels& runs) {
    ReadFrame frame(request.button, request.busyCaption, request.idleCaption, request.progress, request.clear, runs,
                    {request.files.sourcePath, request.files.regionPath});
    // A refused frame returns before the earlier sets are emptied.
    if (!frame) return false;
    // The sets of an earlier read go; a run that holds them keeps its own.
    sets = {};
    TwoFileReadSettings files = request.files;
    files.progress = ProgressOf(request.progress);
    TwoFileReadResult read = ReadSourceAndRegion(frame.lock, files);
    // On failure sets stays empty and no names are added.
    if (!read.ok) return false;
    // Region names are added before source names; each list gets only its own file's names.
    AddNames(request.regionNames, read.region.names());
    AddNames(request.sourceNames, read.source.names());
    sets = std::move(read);
    frame.done();
    // The done text is optional; without one, the progress label is left to the frame.
    if (request.doneText) SetLabel(request.progress, *request.doneText);
    return true;
}

}  // namespace tv
