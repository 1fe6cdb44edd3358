/*
 * Lays out and wires the controls shared by the collecting windows, and by the subclass with one
 * option per numeric statistic. The constructor places captions and controls from the given texts
 * and layout and connects the buttons. The arrows move picked variables between List1 and List2,
 * the read button reads both files into sets_, and the closing button closes the window. Form_Load
 * resets names, lists and defaults each time the window loads. A run in a derived window takes its
 * variables from List2 and its statistic from the ticked option.
 */
#include "spatial/collect_window.h"

#include "core/variables.h"
#include "kit/show_status.h"
#include "platform/pickers.h"
#include "kit/load.h"

namespace tv {

CollectWindow::CollectWindow(const char* name, const CollectTexts& texts, bool regionRaster, CollectLayout layout)
    : Form(name), regionName_(texts.regionName), readDone_(texts.readDone), regionRaster_(regionRaster) {
    setCaption(texts.caption);
    // Only the width comes from the layout; every window has the same height.
    setSize(layout.width, 9300);

    Label1.setCaption(texts.heading);
    Label1.move(120, 120, 9000, 300);
    Label16.setCaption(texts.help);
    Label16.move(120, 480, 15480, 760);

    Label9.setCaption("ステップ１：　ファイル読み込み");
    Label9.move(120, 1320, 4500, 255);
    Label6.setCaption(texts.sourceFile);
    Label6.move(120, 1620, 4500, 255);
    Label12.setCaption("（ベクトルかラスタ・ファイル）");
    Label12.move(120, 1900, 4500, 255);
    column1_.placeStacked(120, 2200, 4500, 960, 900);
    Label2.setCaption("集計属性ファイル名");

    Label8.setCaption(texts.regionFile);
    Label8.move(4800, 1620, 4500, 255);
    column2_.placeStacked(4800, 2200, 4500, 960, 900);
    Label7.setCaption("集計領域ファイル名");

    Command1.setCaption("ファイル読込");
    Command1.move(120, 5260, 1800, 420);
    Label18.move(2040, 5340, 2580, 255);
    Check100.setCaption("ベクトルのチェック省略");
    Check100.move(4800, 5300, 3000, 300);

    Label3.setCaption("集計元ファイルの属性変数");
    Label3.move(120, 5900, 3000, 255);
    List1.move(120, 6180, 3000, 2500);
    Command2.setCaption("→");
    Command2.move(3240, 6700, 600, 360);
    Command3.setCaption("←");
    Command3.move(3240, 7200, 600, 360);
    Label4.setCaption("集計する属性変数");
    Label4.move(3960, 5900, 3000, 255);
    List2.move(3960, 6180, 3000, 2500);
    Label5.setCaption("領域poligontがすでに持っている変数");
    Label5.move(7080, 5900, 3300, 255);
    List3.move(7080, 6180, 3300, 2500);

    Label10.setCaption("ステップ２：　集計する変数を選択");
    Label10.move(9480, 1320, 6000, 255);

    Frame1.setCaption("数値の集計");
    Frame2.setCaption("文字列の集計");
    // Frame2 takes its width from the layout but has a fixed position; Frame1 is placed by the
    // subclass.
    Frame2.move(9480, 4360, layout.frameWidth, 1060);
    Option7.setCaption("最頻値(mode)");
    Option7.move(120, 300, 3000, 300);
    Option8.setCaption("頻度集計");
    Option8.move(120, 660, 3000, 300);

    Command4.setCaption("実行");
    Command4.move(10560, 6180, 1500, 420);
    Label11.move(12180, 6260, 2200, 255);
    Command5.setCaption("終了");
    Command5.move(14520, 8280, 1200, 420);

    TV_CLICKS(Command1)
    Command2.Click = [this] { PickToListUnique(List1, List2); };
    Command3.Click = [this] { RemoveFromList(List2); };
    // Double-clicking an entry of either list acts as the arrow button beside it.
    DblClickForward(List1, Command2);
    DblClickForward(List2, Command3);
    Command5.Click = [this] { CloseTool(*this); };
}

void CollectWindow::Form_Load() {
    Text7.setText("Point.csv");
    Text11.setText(regionName_);
    Label18.setCaption("");
    Label11.setCaption("");
    List1.clear();
    List2.clear();
    List3.clear();
    // The defaults on each load: the mode for text variables, "null" as missing value, and the
    // vector check skipped (Check100 ticked).
    Option7.setValue(true);
    missvalue = "null";
    Check100.setValue(1);
}

void CollectWindow::Command1_Click() {
    // A press is ignored when beginRun gives no guard.
    auto run = beginRun();
    if (!run) return;
    // The read takes both file columns and the three lists, and regionRaster_ tells it whether the
    // region file is a raster.
    ReadButton(sets_,
               TwoFileRequest(in1_, in2_, Command1, Label18, {List1, List2, List3}, Check100, missvalue, regionRaster_,
                              readDone_),
               {&Label11});
}

std::vector<std::string> CollectWindow::pickedVariables() const {
    std::vector<std::string> v;
    // Variables keep the order of List2, and the run's settings pass them on in that order.
    for (int i = 0; i < List2.listCount(); ++i) v.push_back(List2.list(i));
    return v;
}

bool CollectWindow::refuseWithoutVariables() {
    // A press during the window's own read or run does nothing.
    if (running()) return true;
    if (!sets_.source.present()) {
        RefuseRun(Label11, kReadFirstMessage);
        return true;
    }
    // List2 is checked only once a source is present, so a missing read is reported before a
    // missing choice.
    if (List2.listCount() != 0) return false;
    RefuseRun(Label11, ChooseVariableMessage("集計する変数", "集計する属性変数"));
    return true;
}

CollectStatsWindow::CollectStatsWindow(const char* name, const CollectTexts& texts, bool regionRaster)
    : CollectWindow(name, texts, regionRaster) {
    // Frame1 is 6240 wide here whatever the layout, and holds its options in two columns.
    Frame1.move(9480, 2100, 6240, 2100);
    Option1.setCaption("平均値(avr)");
    Option1.move(120, 300, 2900, 300);
    Option2.setCaption("最大値(max)");
    Option2.move(120, 660, 2900, 300);
    Option3.setCaption("最小値(min)");
    Option3.move(120, 1020, 2900, 300);
    Option4.setCaption("標準偏差(sd)");
    Option4.move(120, 1380, 2900, 300);
    Option5.setCaption("データ数(n)");
    Option5.move(120, 1740, 2900, 300);
    Option6.setCaption("頻度集計");
    Option6.move(3120, 300, 3000, 300);
    Option9.setCaption("最頻値(mode)");
    Option9.move(3120, 660, 3000, 300);
    Option10.setCaption("中央値(med)");
    Option10.move(3120, 1020, 3000, 300);
    Option11.setCaption("四分位(1qtr-3qtr)");
    Option11.move(3120, 1380, 3000, 300);
}

void CollectStatsWindow::Form_Load() {
    CollectWindow::Form_Load();
    // Mean is ticked after the base reset, which ticks only the text frame's mode.
    Option1.setValue(true);
}

PixelStat CollectStatsWindow::numericStat() const {
    // The array follows the order of PixelStat (Option6 frequencies, Option9 mode, Option10
    // median, Option11 quartiles), so index i cast to PixelStat names the ticked option.
    const OptionButton* options[] = {&Option1, &Option2, &Option3,  &Option4, &Option5,
                                     &Option6, &Option9, &Option10, &Option11};
    PixelStat stat = PixelStat::Mean;
    // With no option ticked the result stays Mean; with several ticked, the last in the array
    // wins.
    for (int i = 0; i < 9; ++i)
        if (options[i]->value()) stat = static_cast<PixelStat>(i);
    return stat;
}

}  // namespace tv
