/*
 * Form45 is the raster counterpart of Form42. A CollectStatsWindow with a distance box collects
 * source statistics around each pixel of a region raster. Command4_Click runs
 * AggregateAroundPixels on the source and raster of the last read and writes the output back over
 * the region raster file.
 */
#include "spatial/form45.h"

#include "core/numform.h"
#include "core/raster_file.h"
#include "platform/app.h"
#include "core/feedback.h"
#include "core/file_common.h"
#include "platform/run_button.h"
#include "kit/label_feedback.h"
#include "kit/show_status.h"
#include "kit/run_write.h"

namespace tv {

namespace {
const CollectTexts kTexts = {
    "Pixel周辺の属性集計",
    "Pixelから一定距離内にある図形とpixelの属性の集計",
    "Pixelの中心点から一定距離内にある図形やpixelの属性を集計します．ｐｏｌｙｇｏｎやareaの内部も集計対象となります．"
    "結果は_avrなどの接尾語のついた新しい変数として集計領域を決めるもとのラスタ・ファイルに格納されます．",
    "集計対象の属性値をもつ地点ファイル",
    "集計領域を決めるラスタ・ファイル",
    "Raster.csv",
};
}  // namespace

Form45::Form45() : CollectStatsWindow("Form45", kTexts, true) {
    Label14.setCaption("集計する距離");
    Label14.move(9480, 1660, 1500, 255);
    Text1.move(11100, 1620, 1800, 300);
    TV_CLICKS(Command4)
}

void Form45::Form_Load() {
    CollectStatsWindow::Form_Load();
    Text1.setText("0");
}

// numericStat() and Option8 belong to CollectStatsWindow. Option8 decides whether text variables
// get frequencies.
PixelAggregationSettings Form45::settings() const {
    PixelAggregationSettings s;
    s.distance = Text1.text();
    s.variables = pickedVariables();
    s.numeric = numericStat();
    s.textFrequencies = Option8.value();
    s.missvalue = missvalue;
    return s;
}

void Form45::Command4_Click() {
    if (refuseWithoutVariables()) return;
    auto run = beginRun();
    if (!run) return;
    const SpatialSet source = sets_.source;
    const std::shared_ptr<const RasterData> region = sets_.region.raster;
    const std::string readFrom = sets_.regionPath;
    // A vector region leaves region.raster null, so this returns silently.
    if (!source.present() || !region) return;
    RunButtonScope busy(Command4, "実行中", "実行");
    RunLabel status(Label11);
    PixelAggregationResult r = AggregateAroundPixels(source, *region, settings(), LabelFeedback(Label11));
    if (!r.ok) {
        if (!r.message.empty()) WarningBox(r.message);
        return;
    }
    FileContext ctx;
    ctx.missvalue = missvalue;
    // Write progress shows in Label11, where Form42 uses the window's feedback instead.
    ctx.progress = LabelFeedback(Label11);
    // The results go back into the region file read, under the name the
    // box shows now.
    const WriteBackScope back(readFrom);
    if (ShowIfStopped(TrimmedCopy(r.output, in2_.path(), ctx))) return;
    status.end();
}

}  // namespace tv
