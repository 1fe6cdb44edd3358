/*
 * Provides the window that runs the nearest-figure aggregation. The constructor adds two captions
 * to the shared collect-statistics layout. The click handler checks the picked variables and runs
 * NearestAttributes on the loaded source set and region file, with progress shown in Label11. It
 * then writes the resulting file back over the region file that was read.
 */
#include "spatial/nearest_window.h"

#include "platform/run_button.h"
#include "core/numform.h"
#include "core/vector_file.h"
#include "platform/app.h"
#include "core/feedback.h"
#include "core/file_common.h"
#include "kit/label_feedback.h"
#include "kit/run_write.h"
#include "kit/show_status.h"

namespace tv {

namespace {
const CollectTexts kTexts = {
    "最短距離の図形の属性",
    "最短距離の図形の属性",
    "point,line,polygon,areaなどの図形から最短距離にある図形やpixelの属性を集計します．結果は_nearest_avrなどの接尾語のついた新しい変数としてもとのファイルに追加されます．"
    "両ファイルがpointのみを含む場合はVoronoi分割と同じ結果になります．",
    "属性値をもつ地点ファイル",
    "属性データを受け取るベクトル・ファイル",
    "Polygon.csv",
};
}  // namespace

nearest::nearest() : CollectStatsWindow("nearest", kTexts, false) {
    Label13.setCaption("(point, line, tree, polygon, areaなどを含むもの）");
    Label13.move(4800, 1900, 4500, 255);
    Label14.setCaption("最近接データが複数の場合");
    Label14.move(9480, 1660, 6000, 255);
    TV_CLICKS(Command4)
}

NearestSettings nearest::settings() const {
    NearestSettings s;
    s.variables = pickedVariables();
    s.numeric = numericStat();
    s.textFrequencies = Option8.value();
    s.missvalue = missvalue;
    return s;
}

void nearest::Command4_Click() {
    if (refuseWithoutVariables()) return;
    auto run = beginRun();
    if (!run) return;
    // The source set, the region data and its path are copied out before the run, so the run and
    // the write-back use the same file that was read.
    const SpatialSet source = sets_.source;
    const std::shared_ptr<const VectorData> region = sets_.region.vector;
    const std::string readFrom = sets_.regionPath;
    // With no source or an empty region, the handler ends without a message.
    if (!source.present() || !region || region->objn() == 0) return;
    RunButtonScope busy(Command4, "実行中", "実行");
    RunLabel status(Label11, PercentText(0));
    NearestResult r = NearestAttributes(source, *region, settings(), LabelFeedback(Label11));
    // When ok is false and the message is empty, the run was stopped or had nothing to run on, so
    // no box is shown.
    if (!r.ok) {
        if (!r.message.empty()) WarningBox(r.message);
        return;
    }
    FileContext ctx;
    ctx.missvalue = missvalue;
    ctx.progress = WindowFeedback();
    // The results go back into the region file read, under the name the
    // box shows now.
    const WriteBackScope back(readFrom);
    // When ShowIfStopped reports a stopped write, the handler returns before setting the final
    // status.
    if (ShowIfStopped(TrimmedCopy(r.output, in2_.path(), ctx))) return;
    // The figure the run reached stays.
    status.end(Label11.caption());
}

}  // namespace tv
