// The read buttons of the tool windows: one vector file or one raster file
// copied to a work file (trailing commas removed), checked, read into the
// window's data set, and its variable names listed. Each window passes its own
// controls, captions and texts.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/raster_data.h"
#include "core/read_file.h"
#include "core/vector_data.h"
#include "kit/run_write.h"
#include "kit/two_file_read.h"
#include "platform/run_button.h"

namespace tv {

class CheckBox;
class FileListTrio;
struct InputColumn;
class CommandButton;
class Label;
class ListBox;
class TextBox;

// Refuses a read while another window reads (WorkFileReadLock not ok):
// kReadBusyMessage in a warning box.
void WarnReadBusy();

// The progress labels of a window's runs (distinct from the read's own
// label), which a read of the window empties as it starts: the done caption
// of a run made on the file read before never stays beside the new one.
// A read refused before it starts (an empty name box, another window
// reading) leaves them as they are.
using RunLabels = std::vector<Label*>;

// The files a read button is to open (its name boxes joined to their
// folders): one that names no file (NamesNoFile: an empty name box, or one
// of blanks only) refuses the read before it starts.
using ReadNames = std::vector<std::string>;
// True, after kNoInputNameMessage in a warning box, when one of `names` names
// no file: the read is refused before it starts. ReadFrame asks it; a read
// button that takes the lock itself asks it before it changes anything.
bool RefuseUnnamedRead(const ReadNames& names);

struct LoadVectorRequest {
    CommandButton* button = nullptr;  // the read button
    Label* progress = nullptr;        // the read progress label
    std::vector<ListBox*> clear;      // lists emptied at the start
    ListBox* names = nullptr;         // gets the attribute names (valname 1..valn)
    // The file: folder list's path and file-name box's text.
    std::string folder;
    std::string name;
    std::string workFile = "temp1.tmp";
    const CheckBox* check100 = nullptr;  // SkipVectorCheck
    std::string missvalue = "null";
    // The words of the vector checker and reader; null: the Japanese ones.
    const VectorFileTexts* vectorTexts = nullptr;
    std::string busyCaption = "読込中";
    // Caption after the read; empty: the caption the button had when pressed.
    std::string idleCaption;
    std::string doneText = "100 %";  // completion text of the label
    // Label text after a failed read; none: the label keeps its last text.
    std::optional<std::string> failText;
    // Guarded form: nothing happens when the name box is empty, and a first
    // field other than "vector" is refused with "ファイルのタイプがvectorではありません".
    bool guarded = false;
};

// Runs the read (ReadVectorFile). On success d holds the file and the names
// are listed; on failure (after the routines' message) d is left empty, so
// that a run finds nothing read, and the work file stays in place. The button
// is enabled again with its idle caption however the read ends. Returns true
// on success. While one read of any window runs (it yields), a read started
// from another window is refused with a message (WorkFileReadLock).
bool LoadVectorFile(VectorData& d, const LoadVectorRequest& request, const RunLabels& runs = {});

// FileContext::skipChecks of a window's Check100: the figure checks stop once
// it is ticked (none when null).
std::function<bool()> SkipChecksOf(const CheckBox* check100);

// The read of a window's input column: the file is read into d through the
// work file, its attribute names go to `names` (when given) after the lists
// in `clear` are emptied; the read button gets back "ファイル読込" and the
// label says "100%　終了".
LoadVectorRequest ColumnLoadRequest(const InputColumn& column, std::vector<ListBox*> clear, ListBox* names,
                                    const std::string& workFile, const std::string& missvalue);

// The read a run makes of the file named in `files` (no button, no list):
// the progress label follows the read and says "100 %" after it.
LoadVectorRequest SlotLoadRequest(const FileListTrio& files, Label& progress, const std::string& workFile,
                                  const CheckBox* check100, const std::string& missvalue);

struct LoadRasterRequest {
    CommandButton* button = nullptr;
    Label* progress = nullptr;
    std::vector<ListBox*> clear;     // the file's list (and any other list emptied)
    ListBox* names = nullptr;        // gets the variable names
    TextBox* variableBox = nullptr;  // set to "" at the start
    std::string folder;
    std::string name;  // empty: the label shows "ファイル名不在"
    std::string workFile = "temp1.tmp";
    std::string missvalue = "null";
    std::string busyCaption = "読込中";
    std::string idleCaption = "↓読込";  // empty: the caption it had when pressed
    std::string doneText = "100 %";
    // Labels of the grid ("解像度: 200 X 150", "x: 0 ～ 1000", "y: ..."), or null.
    Label* resolution = nullptr;
    Label* xrange = nullptr;
    Label* yrange = nullptr;
};

// The raster read button. Same contract as LoadVectorFile.
bool LoadRasterFile(RasterData& d, const LoadRasterRequest& request, const RunLabels& runs = {});

// The read of a raster file chosen in `files`: the variable names go to
// `names` (emptied first), the read button gets back "ファイル読込" and the
// label says `doneText`.
LoadRasterRequest RasterColumnRequest(const FileListTrio& files, CommandButton& read, Label& progress, ListBox& names,
                                      const std::string& workFile, const std::string& missvalue,
                                      const std::string& doneText);

// The raster form of SlotLoadRequest.
LoadRasterRequest SlotRasterRequest(const FileListTrio& files, Label& progress, const std::string& workFile,
                                    const std::string& missvalue);

// The raster read button when another read has just put its file into `read`,
// which the caller shares: nothing is read or told, and the controls end as
// LoadRasterFile leaves them after reading that file. An empty request.name
// still fails as it does there.
bool LoadRasterShown(const RasterData& read, const LoadRasterRequest& request, const RunLabels& runs = {});

// What every read button does before it reads: the work-file lock (a read
// under way in another window refuses this one with its message, and nothing
// else happens), the names of the files to read (`names`: one that names no
// file refuses the read with kNoInputNameMessage, and nothing else happens
// either), then the busy button, " 0 %" in the label, the lists and the
// window's run labels (`runs`) emptied. The button gets its idle caption back
// when the frame goes; a read that did not end well (no done() nor
// failWith()) leaves the label empty, so that no figure of it stays as if it
// were still reading.
class ReadFrame {
public:
    ReadFrame(CommandButton* button, const std::string& busyCaption, const std::string& idleCaption, Label* progress,
              const std::vector<ListBox*>& clear, const RunLabels& runs = {}, const ReadNames& names = {});
    ~ReadFrame();
    ReadFrame(const ReadFrame&) = delete;
    ReadFrame& operator=(const ReadFrame&) = delete;
    // False when the read was refused before it started.
    explicit operator bool() const { return started_; }

    // The read ended well: the label keeps what the read put there.
    void done() { ended_ = true; }
    // The read failed with a text of its own in the label.
    void failWith(const std::string& text);

    WorkFileReadLock lock;

private:
    Label* progress_ = nullptr;
    bool started_ = false;
    bool ended_ = false;
    std::optional<RunButtonScope> busy_;
};

// A read button that reads its files itself, several under one lock:
//
//   FilesRead read(Command1, "ファイル読込", Label18, &Check100, missvalue, {&Label11}, {trio1_.path()});
//   if (!read) return;
//   if (ShowIfStopped(ReadVectorFile(read.lock, *d, read.file(trio1_.path(), "temp1.tmp")))) return;
//   read.done();
//   Label18.setCaption(kDoneComplete);
//
// The frame of every read button (ReadFrame) with "読込中" as the busy
// caption, given back as `idleCaption`. `options` holds what every file of
// the read shares: the window's missing value, the label's progress and the
// figure checks that Check100 skips. `names` are the files the read is to
// open, which the frame asks for before the read starts.
class FilesRead : public ReadFrame {
public:
    FilesRead(CommandButton& button, const std::string& idleCaption, Label& progress, const CheckBox* check100,
              const std::string& missvalue, const RunLabels& runs = {}, const ReadNames& names = {});
    // The options with the file and its work file.
    const FileReadOptions& file(const std::string& path, const std::string& workFile);

    FileReadOptions options;
};

// The read of a statistics window: the window's button, progress label, the
// lists it clears (the first one gets the attribute names), its file and
// work file, its completion text, and whether it takes the guarded form.
struct StatsRead {
    CommandButton* button = nullptr;
    Label* progress = nullptr;
    std::vector<ListBox*> lists;  // lists[0]: the attribute-name list
    std::string folder, name;
    std::string workFile = "temp1.tmp";
    const CheckBox* check100 = nullptr;
    std::string missvalue = "null";
    std::string doneText = kDoneComplete;
    // The guarded form (LoadVectorFileGuarded), and its button's caption
    // after a read that got past the check of the first field.
    bool guarded = false;
    std::string guardedIdle = "読込";
};

// The read of the file chosen in `files` with the window's read button,
// progress label, lists (the first gets the attribute names) and Check100.
StatsRead StatsReadOf(const FileListTrio& files, CommandButton& button, Label& progress, std::vector<ListBox*> lists,
                      const CheckBox& check100, const std::string& missvalue);

// Plain form: caption "読込中" while reading, the idle caption given back
// however the read ends, the label emptied after a failure.
bool LoadVectorFilePlain(VectorData& d, const StatsRead& read, const RunLabels& runs = {});
// Guarded form: nothing happens with an empty name; a first field other than
// "vector" is refused with "ファイルのタイプがvectorではありません" before the
// sizer runs (caption "読込"); after a failure of the sizer or the reader the
// caption is "↓読込" and the label "読込エラー"; success: "読込", "100 %".
bool LoadVectorFileGuarded(VectorData& d, const StatsRead& read, const RunLabels& runs = {});
// The same read in its guarded form; the second form gives the button
// `idleCaption` back however the read ends.
StatsRead Guarded(StatsRead read);
StatsRead Guarded(StatsRead read, const std::string& idleCaption);

// The read of a two-file window: the request of the two-file ReadButton below.
struct TwoFileReadRequest {
    CommandButton* button = nullptr;  // the read button
    Label* progress = nullptr;        // the read progress label
    std::vector<ListBox*> clear;      // lists emptied at the start
    ListBox* sourceNames = nullptr;   // gets the source's variable names
    ListBox* regionNames = nullptr;   // gets the region's variable names
    TwoFileReadSettings files;        // the files (progress: the label's)
    std::string busyCaption = "読込中";
    // Caption after the read; empty: the caption the button had when pressed.
    std::string idleCaption;
    // Label text after a successful read; none: the read's last text stays.
    std::optional<std::string> doneText;
};

// The lists of a two-file window: the source's names, the picked names
// (emptied) and the region's names.
struct TwoFileLists {
    ListBox& sourceNames;
    ListBox& picked;
    ListBox& regionNames;
};

// The read of the source chosen in `source` and the region chosen in
// `region` (a vector file unless regionRaster), with the window's read
// button, progress label, lists and Check100; the label shows `doneText`
// after the read.
TwoFileReadRequest TwoFileRequest(const FileListTrio& source, const FileListTrio& region, CommandButton& read,
                                  Label& progress, const TwoFileLists& lists, const CheckBox& check100,
                                  const std::string& missvalue, bool regionRaster = false,
                                  const std::string& doneText = "");

// The read button, one form over every request builder; each overload runs
// the read its request describes (LoadVectorFile, LoadRasterFile, the plain or
// guarded statistics read, the source and region of a two-file window) and
// says whether the file (or both files) was read. Every form takes the
// work-file lock first: while another window reads, the press is refused with
// kReadBusyMessage and nothing of the window changes; so it is, with
// kNoInputNameMessage, when a name box is empty (the raster form says
// "ファイル名不在" in its label and empties its lists instead, and the guarded
// form does nothing). Once the read starts the labels of the window's runs
// (`runs`) are emptied.
//
//   ReadButton(data_, ColumnLoadRequest(input_, {&List1}, &List1, "temp1.tmp", missvalue), {&Label11});
//   ReadButton(raster, RasterColumnRequest(trio_, Command1, Label18, List1, "temp2.tmp", missvalue, "100 %"));
//   ReadButton(data_, StatsReadOf(trio1_, Command1, Label18, {&List1}, Check100, missvalue));
//   ReadButton(data_, Guarded(StatsReadOf(trio1_, Command2, Label18, {&List1}, Check100, missvalue)));
//   ReadButton(sets_, TwoFileRequest(in1_, in2_, Command1, Label18, {List1, List2, List3}, Check100, missvalue));
bool ReadButton(VectorData& d, const LoadVectorRequest& request, const RunLabels& runs = {});
bool ReadButton(RasterData& d, const LoadRasterRequest& request, const RunLabels& runs = {});
bool ReadButton(VectorData& d, const StatsRead& read, const RunLabels& runs = {});
// The two-file form: on success `sets` holds the new source and region and
// their names are listed; after a refusal that was told (the lock taken)
// `sets` is empty.
bool ReadButton(TwoFileSets& sets, const TwoFileReadRequest& request, const RunLabels& runs = {});

}  // namespace tv
