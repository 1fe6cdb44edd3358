#include "core/load.h"

#include "core/numform.h"
#include "core/raster_file.h"
#include "core/vector_file.h"
#include "platform/app.h"
#include "platform/controls.h"
#include "platform/progress.h"
#include "platform/textfile.h"

namespace tv {

namespace {

// Gives the read button back its caption and enables it however the read
// ends (a message, an end of the program during a yield).
class ButtonRestore {
public:
    ButtonRestore(CommandButton* b, const std::string& busy, const std::string& idle) : b_(b) {
        if (!b_) return;
        idle_ = idle.empty() ? b_->caption() : idle;
        b_->setCaption(busy);
        b_->setEnabled(false);
    }
    ~ButtonRestore() {
        if (!b_) return;
        b_->setEnabled(true);
        b_->setCaption(idle_);
    }

private:
    CommandButton* b_;
    std::string idle_;
};

void SetLabel(Label* l, const std::string& text) {
    if (l) l->setCaption(text);
}

}  // namespace

bool LoadVectorFile(VectorData& d, const LoadVectorSpec& spec) {
    if (spec.guarded && spec.name.empty()) return false;
    WorkFileReadLock reading;
    if (!reading.ok()) {
        WarnReadBusy();
        return false;
    }
    ButtonRestore restore(spec.button, spec.busyCaption, spec.idleCaption);
    SetLabel(spec.progress, PercentText(0));
    for (ListBox* l : spec.clear)
        if (l) l->clear();
    FileReadOptions o;
    o.path = JoinPath(spec.folder, spec.name);
    o.workFile = spec.workFile;
    o.missvalue = spec.missvalue;
    if (spec.check100) o.skipFigureChecks = [box = spec.check100] { return box->checked(); };
    if (spec.progress) o.progress = Progress::toLabel(*spec.progress);
    // The windows that test the type themselves leave the label at " 0 %".
    if (spec.guarded) o.requiredType = "vector";
    switch (ReadVectorFile(reading, d, o)) {
    case FileReadResult::WrongType:
        return false;
    case FileReadResult::Failed:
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

bool LoadRasterFile(RasterData& d, const LoadRasterSpec& spec) {
    WorkFileReadLock reading;
    if (!reading.ok()) {
        WarnReadBusy();
        return false;
    }
    ButtonRestore restore(spec.button, spec.busyCaption, spec.idleCaption);
    SetLabel(spec.progress, PercentText(0));
    for (ListBox* l : spec.clear)
        if (l) l->clear();
    if (spec.variableBox) spec.variableBox->setText("");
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
