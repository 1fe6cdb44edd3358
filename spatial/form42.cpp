/*
 * Form42 is a CollectWindow for grouping source attributes around the figures of a region vector
 * file. It adds a distance box, an optional group variable and a choice of numeric statistic.
 * settings() gathers these controls into FigureAggregationSettings. Command4_Click runs
 * AggregateAroundFigures on the source and region of the last read, then writes the output back
 * over the region file through TrimmedCopy, using temp3.csv.
 */
#include "spatial/form42.h"

#include "core/numform.h"
#include "core/vector_file.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "core/feedback.h"
#include "core/file_common.h"
#include "platform/run_button.h"
#include "kit/label_feedback.h"
#include "kit/show_status.h"
#include "kit/run_write.h"

namespace tv {

namespace {
// How a refusal names the file whose figures the run groups.
constexpr const char* kRegionFile = "集計領域のファイル";

// These texts go to CollectWindow unchanged: the window and heading captions, the explanation, the
// two file labels, the name Polygon.csv and kDoneWide.
const CollectTexts kTexts = {
    "図形周辺の属性集計",
    "図形から一定距離内の図形やpixelの属性の集計",
    "point, line, tree, polygon, areaの図形から一定距離内にある図形やpixelの属性を集計します．polygonやareaの内部も集計対象となります．"
    "結果は_avrなどの接尾語のついた新しい変数として集計領域のファイルに格納されます．ラスタ・データはセルの中心点から距離を測ります．"
    "属性変数値ごとに分けて集計すると値ごとに別の図形が作られます．",
    "集計対象の属性値をもつ地点ファイル",
    "集計領域を決めるベクトル・ファイル",
    "Polygon.csv",
    kDoneWide,
};
}  // namespace

// The flag false and the width settings go to CollectWindow; Form45 passes true to its base
// instead.
Form42::Form42() : CollectWindow("Form42", kTexts, false, {.width = 16080, .frameWidth = 6360}) {
    Label13.setCaption("(point, line, tree, polygon, areaなどを含むもの）");
    Label13.move(4800, 1900, 4500, 255);

    Label14.setCaption("集計する距離");
    Label14.move(9480, 1660, 1500, 255);
    Text1.move(11100, 1620, 1800, 300);
    Label15.setCaption("属性変数値ごとに分けて集計する(新図形)");
    Label15.move(9480, 2040, 6000, 255);
    Command6.setCaption("→");
    Command6.move(9480, 2340, 600, 330);
    Text2.move(10200, 2340, 3000, 300);
    Command7.setCaption("←");
    Command7.move(13320, 2340, 600, 330);

    Frame1.move(9480, 2820, 6360, 1420);
    Option1.setCaption("平均値(avr)　最大値(max)　最小値(min)　標準偏差(sd)　データ数(n)");
    Option1.move(120, 300, 6200, 300);
    Option6.setCaption("頻度集計");
    Option6.move(120, 660, 6000, 300);
    Option11.setCaption("中央値(med)　　　四分位(1qtr,3qtr)　最頻値(mode)");
    Option11.move(120, 1020, 6000, 300);

    TV_CLICKS(Command4)
    Command6.Click = [this] { PickToText(List1, Text2); };
    Command7.Click = [this] { ClearText(Text2); };
}

// The base defaults come first, then a distance of 0 and the summary statistics option.
void Form42::Form_Load() {
    CollectWindow::Form_Load();
    Text1.setText("0");
    Text2.setText("");
    Option1.setValue(true);
}

// The distance is passed as typed. AggregateAroundFigures receives the text, not a number.
FigureAggregationSettings Form42::settings() const {
    FigureAggregationSettings s;
    s.distance = Text1.text();
    s.variables = pickedVariables();
    s.group = Text2.text();
    // Option6 takes precedence over Option11. With neither ticked, Option1's summary statistics
    // are used. Option8 comes from the base window and picks frequencies over the mode for text
    // variables.
    s.numeric = Option6.value()    ? NumericStat::Frequencies
                : Option11.value() ? NumericStat::Order
                                   : NumericStat::Summary;
    s.text = Option8.value() ? TextStat::Frequencies : TextStat::Mode;
    s.missvalue = missvalue;
    return s;
}

void Form42::Command4_Click() {
    // A missing variable is refused before beginRun, so a refusal never starts a run.
    if (refuseWithoutVariables()) return;
    auto run = beginRun();
    if (!run) return;
    // Nothing read (or the last read failed): nothing to run on.
    const SpatialSet source = sets_.source;
    const std::shared_ptr<const VectorData> region = sets_.region.vector;
    const std::string readFrom = sets_.regionPath;
    // Unlike Form41, an absent read ends the run here with no warning.
    if (!source.present() || !region) return;
    RunButtonScope busy(Command4, "実行中", "実行");
    RunLabel status(Label11);
    FigureAggregationResult r = AggregateAroundFigures(source, *region, settings(), LabelFeedback(Label11));
    if (!r.ok) {
        if (!r.message.empty()) WarningBox(r.message);
        return;
    }
    FileContext ctx;
    ctx.missvalue = missvalue;
    ctx.progress = WindowFeedback();
    // Grouped, a refused value is named where it stands in the region file.
    if (r.groups > 0)
        ctx.places = PlacesIn(
            *region, [groups = r.groups](int n, int) { return (n - 1) / groups + 1; }, kRegionFile);
    // The results go back into the region file read, under the name the
    // box shows now.
    const WriteBackScope back(readFrom);
    if (ShowIfStopped(TrimmedCopy(r.output, in2_.path(), ctx, "temp3.csv"))) return;
    status.end();
}

}  // namespace tv
