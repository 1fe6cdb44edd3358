/*
 * Loads a vector or raster data file into memory for a window, driving the controls its spec
 * names, each optional: a run button held busy during the read, a progress label, list boxes
 * cleared first and a names list filled with the variables afterwards. Each load takes the
 * work-file read lock first and, when that fails, warns and gives up. The spec's folder, name,
 * work file and missing-value text become FileReadOptions for the reader; ColumnReadSpec builds a
 * vector spec from an input column's own controls.
 */
#include "core/load.h"

#include <optional>

#include "core/numform.h"
#include "core/raster_file.h"
#include "core/vector_file.h"
#include "platform/app.h"
#include "platform/controls.h"
#include "platform/input_column.h"
#include "platform/progress.h"
#include "platform/run_button.h"
#include "platform/textfile.h"

namespace tv {

namespace {

void SetLabel(Label* l, const std::string& text) {
    if (l) l->setCaption(text);
}

}  // namespace

bool LoadVectorFile(VectorData& d, const LoadVectorSpec& spec) {
    // A guarded load with no file name fails before the lock is taken or any control is touched.
    if (spec.guarded && spec.name.empty()) return false;
    WorkFileReadLock reading;
    if (!reading.ok()) {
        WarnReadBusy();
        return false;
    }
    // Held in an optional so that the button scope exists only when a button was given, and lasts
    // until the function returns.
    std::optional<RunButtonScope> busy;
    if (spec.button) busy.emplace(*spec.button, spec.busyCaption, spec.idleCaption);
    SetLabel(spec.progress, PercentText(0));
    for (ListBox* l : spec.clear)
        if (l) l->clear();
    FileReadOptions o;
    o.path = JoinPath(spec.folder, spec.name);
    o.workFile = spec.workFile;
    o.missvalue = spec.missvalue;
    o.skipFigureChecks = SkipChecksOf(spec.check100);
    if (spec.progress) o.progress = Progress::toLabel(*spec.progress);
    // The windows that test the type themselves leave the label at " 0 %".
    if (spec.guarded) o.requiredType = "vector";
    // A wrong type returns without writing the label; a failed read or check writes failText only
    // when the spec has one.
    switch (ReadVectorFile(reading, d, o)) {
    case FileReadResult::WrongType:
        return false;
    case FileReadResult::Failed:
    case FileReadResult::CheckFailed:
        if (spec.failText) SetLabel(spec.progress, *spec.failText);
        return false;
    case FileReadResult::Read:
        break;
    }
    if (spec.names)
        for (int k = 1; k <= d.valn(); ++k) spec.names->addItem(d.valname(k));
    SetLabel(spec.progress, spec.doneText);
    return true;
}

// The returned function reads the box each time it is called, so the reader sees the box as it is
// then, not as it was when the spec was built; no box gives an empty function.
std::function<bool()> SkipChecksOf(const CheckBox* check100) {
    if (!check100) return {};
    return [check100] { return check100->checked(); };
}

LoadVectorSpec ColumnReadSpec(const InputColumn& column, std::vector<ListBox*> clear, ListBox* names,
                              const std::string& workFile, const std::string& missvalue) {
    LoadVectorSpec s;
    s.button = &column.read;
    s.progress = &column.progress;
    s.clear = std::move(clear);
    s.names = names;
    s.folder = column.files.dir.path();
    s.name = column.files.name.text();
    s.workFile = workFile;
    s.check100 = &column.check100;
    s.missvalue = missvalue;
    s.idleCaption = "ファイル読込";
    s.doneText = "100%　終了";
    return s;
}

bool LoadRasterFile(RasterData& d, const LoadRasterSpec& spec) {
    WorkFileReadLock reading;
    if (!reading.ok()) {
        WarnReadBusy();
        return false;
    }
    std::optional<RunButtonScope> busy;
    if (spec.button) busy.emplace(*spec.button, spec.busyCaption, spec.idleCaption);
    SetLabel(spec.progress, PercentText(0));
    for (ListBox* l : spec.clear)
        if (l) l->clear();
    if (spec.variableBox) spec.variableBox->setText("");
    // Unlike the vector load, an empty name is refused only after the lock, the button and the
    // clearing, and it writes its own message.
    if (spec.name.empty()) {
        SetLabel(spec.progress, "ファイル名不在");
        return false;
    }
    FileReadOptions o;
    o.path = JoinPath(spec.folder, spec.name);
    o.workFile = spec.workFile;
    o.missvalue = spec.missvalue;
    if (spec.progress) o.progress = Progress::toLabel(*spec.progress);
    o.requiredType = "raster";
    // Any result but Read fails with the label as the reader left it.
    if (ReadRasterFile(reading, d, o) != FileReadResult::Read) return false;
    if (spec.names)
        for (int v = 1; v <= d.valn(); ++v) spec.names->addItem(d.valname(v));
    SetLabel(spec.resolution, "解像度:" + NumberText(d.pixelx()) + " X" + NumberText(d.pixely()));
    SetLabel(spec.xrange, "x:" + NumberText(d.xfrom) + " ～" + NumberText(d.xto));
    SetLabel(spec.yrange, "y:" + NumberText(d.yfrom) + " ～" + NumberText(d.yto));
    SetLabel(spec.progress, spec.doneText);
    return true;
}

}  // namespace tv
