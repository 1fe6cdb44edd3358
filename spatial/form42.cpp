#include "spatial/form42.h"

#include "platform/run_button.h"
#include "core/numform.h"
#include "core/vector_file.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "platform/progress.h"
#include "spatial/two_file_window.h"

namespace tv {

Form42::Form42() : Form("Form42") {
    setCaption("図形周辺の属性集計");
    setSize(16080, 9300);

    Label1.setCaption("図形から一定距離内の図形やpixelの属性の集計");
    Label1.move(120, 120, 9000, 300);
    Label16.setCaption(
        "point, line, tree, polygon, areaの図形から一定距離内にある図形やpixelの属性を集計します．polygonやareaの内部も集計対象となります．"
        "結果は_avrなどの接尾語のついた新しい変数として集計領域のファイルに格納されます．ラスタ・データはセルの中心点から距離を測ります．"
        "属性変数値ごとに分けて集計すると値ごとに別の図形が作られます．");
    Label16.move(120, 480, 15480, 760);

    Label9.setCaption("ステップ１：　ファイル読み込み");
    Label9.move(120, 1320, 4500, 255);
    Label6.setCaption("集計対象の属性値をもつ地点ファイル");
    Label6.move(120, 1620, 4500, 255);
    Label12.setCaption("（ベクトルかラスタ・ファイル）");
    Label12.move(120, 1900, 4500, 255);
    Drive1.move(120, 2200, 4500, 300);
    Dir1.move(120, 2540, 4500, 1000);
    File1.move(120, 3580, 4500, 900);
    Label2.setCaption("集計属性ファイル名");
    Label2.move(120, 4520, 4500, 255);
    Text7.move(120, 4800, 4500, 300);

    Label8.setCaption("集計領域を決めるベクトル・ファイル");
    Label8.move(4800, 1620, 4500, 255);
    Label13.setCaption("(point, line, tree, polygon, areaなどを含むもの）");
    Label13.move(4800, 1900, 4500, 255);
    Drive2.move(4800, 2200, 4500, 300);
    Dir2.move(4800, 2540, 4500, 1000);
    File2.move(4800, 3580, 4500, 900);
    Label7.setCaption("集計領域ファイル名");
    Label7.move(4800, 4520, 4500, 255);
    Text11.move(4800, 4800, 4500, 300);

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

    Frame1.setCaption("数値の集計");
    Frame1.move(9480, 2820, 6360, 1420);
    Option1.setCaption("平均値(avr)　最大値(max)　最小値(min)　標準偏差(sd)　データ数(n)");
    Option1.move(120, 300, 6200, 300);
    Option6.setCaption("頻度集計");
    Option6.move(120, 660, 6000, 300);
    Option11.setCaption("中央値(med)　　　四分位(1qtr,3qtr)　最頻値(mode)");
    Option11.move(120, 1020, 6000, 300);
    Frame2.setCaption("文字列の集計");
    Frame2.move(9480, 4360, 6360, 1060);
    Option7.setCaption("最頻値(mode)");
    Option7.move(120, 300, 3000, 300);
    Option8.setCaption("頻度集計");
    Option8.move(120, 660, 3000, 300);

    Command4.setCaption("実行");
    Command4.move(10560, 6180, 1500, 420);
    Label11.move(12180, 6260, 2200, 255);
    Command5.setCaption("終了");
    Command5.move(14520, 8280, 1200, 420);

    Command1.Click = [this] { Command1_Click(); };
    Command4.Click = [this] { Command4_Click(); };
    Command2.Click = [this] { PickToListUnique(List1, List2); };
    Command3.Click = [this] { RemoveFromList(List2); };
    DblClickForward(List1, Command2);
    DblClickForward(List2, Command3);
    Command6.Click = [this] { PickToText(List1, Text2); };
    Command7.Click = [this] { ClearText(Text2); };
    Command5.Click = [this] { CloseTool(*this); };
}

void Form42::Form_Load() {
    Text1.setText("0");
    Text2.setText("");
    Text7.setText("Point.csv");
    Text11.setText("Polygon.csv");
    Label18.setCaption("");
    Label11.setCaption("");
    List1.clear();
    List2.clear();
    List3.clear();
    Option1.setValue(true);
    Option7.setValue(true);
    missvalue = "null";
    Check100.setValue(1);
}

void Form42::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    source_ = SpatialSet{};
    region_.reset();
    TwoFileReadSettings st;
    st.sourcePath = in1_.path();
    st.regionPath = in2_.path();
    st.check100 = &Check100;
    st.missvalue = missvalue;
    TwoFileReadResult read = RunTwoFileRead({Command1, Label18, List1, List2, List3}, st);
    if (!read.ok) return;
    source_ = read.source;
    region_ = read.region.vector;
    Label18.setCaption("100%　終了");
}

FigureAggregationSettings Form42::settings() const {
    FigureAggregationSettings s;
    s.distance = Text1.text();
    for (int i = 0; i < List2.listCount(); ++i) s.variables.push_back(List2.list(i));
    s.group = Text2.text();
    s.numeric = Option6.value() ? NumericStat::Frequencies : Option11.value() ? NumericStat::Order : NumericStat::Summary;
    s.text = Option8.value() ? TextStat::Frequencies : TextStat::Mode;
    s.missvalue = missvalue;
    return s;
}

void Form42::Command4_Click() {
    if (List2.listCount() == 0) return;
    auto run = beginRun();
    if (!run) return;
    // Nothing read (or the last read failed): nothing to run on.
    const SpatialSet source = source_;
    const std::shared_ptr<const VectorData> region = region_;
    if (!source.present() || !region) return;
    RunButtonScope busy(Command4, "実行中", "実行");
    Label11.setCaption(PercentText(0));
    FigureAggregationResult r = AggregateAroundFigures(source, *region, settings(), Progress::toLabel(Label11));
    if (r.groupDropped) Text2.setText("");
    if (!r.ok) {
        if (!r.message.empty()) WarningBox(r.message);
        return;
    }
    FileContext ctx;
    ctx.missvalue = missvalue;
    int erf = 0;
    TrimmedCopy(erf, r.output, in2_.path(), ctx, "temp3.csv");
    if (erf == 1) return;
    Label11.setCaption("100% 終了");
}

}  // namespace tv
