/*
 * Window that writes point attributes into new raster variables. Command1 reads a point file and a
 * raster file, lists their variables and keeps both data sets. Command2 and Command3 move names
 * between List1 and List2, and Command4 checks the settings and fills a copy of the raster with
 * one new "null" variable per chosen name. It then writes that copy back to the raster file.
 * raster_ becomes the extended copy only after the write succeeds, and Command4 refuses while
 * either data set is missing.
 */
#include "surfaces/point_to_raster.h"

#include <memory>

#include "platform/run_button.h"
#include "kit/load.h"
#include "core/read_file.h"
#include "core/numform.h"
#include "core/raster_file.h"
#include "core/vector_file.h"
#include "core/file_common.h"
#include "core/variables.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "platform/textfile.h"
#include "kit/label_feedback.h"
#include "kit/show_status.h"
#include "kit/run_write.h"

namespace tv {

namespace {
const char* const kHelp =
    "pointの属性を，同じ位置のラスタ・ファイルのセルの新しい属性変数に書き込みます．欠損値のセルは補間することができます．";
}

// Double-clicking in List1 acts as Command2 and in List2 as Command3.
PointToRaster::PointToRaster() : Form("PointToRaster") {
    setCaption("Point地点の情報収集");
    Label1.setCaption("pointの属性を補間してラスタに");
    Label2.setCaption(kHelp);
    Label3.setCaption("ステップ１：　ファイル読み込み");
    Label4.setCaption("ステップ２：　抽出する変数を選択");
    Label5.setCaption("測定地点ファイル　（pointを含んだベクトル）");
    Label6.setCaption("属性をうけとるラスタ・ファイル");
    Label7.setCaption("地点ファイル名");
    Label8.setCaption("受取ファイル名");
    Label9.setCaption("抽出元の属性変数");
    Label10.setCaption("抽出する属性変数");
    Label13.setCaption("すでに持っている属性変数");
    Label14.setCaption("ダンパ：");
    Label16.setCaption("打切：");
    Label17.setCaption("外れ値：");
    Label19.setCaption("σ");
    Command1.setCaption("ファイル読込");
    Command2.setCaption("→");
    Command3.setCaption("←");
    Frame1.setCaption("欠損データ");
    Option1.setCaption("欠損値のまま");
    Option2.setCaption("最近接データ");
    Option3.setCaption("補間（２次微分最小化）");
    Check1.setCaption("補間では実測値から離れても可");
    Frame2.setCaption("重複データ（欠損値・最近接のみ）");
    Option4.setCaption("平均");
    Option5.setCaption("後のデータで置換");
    Check100.setCaption("ベクトルのチェック省略");
    Command4.setCaption("実行");
    Command5.setCaption("終了");

    TV_CLICKS(Command1, Command2, Command3, Command4, Command5)
    DblClickForward(List1, Command2);
    DblClickForward(List2, Command3);
    layout();
}

void PointToRaster::layout() {
    setSize(12800, 9200);
    Label1.move(120, 60, 6000, 360);
    Label2.move(6240, 60, 6200, 600);
    Label3.move(120, 720, 6000, 255);
    // The two files side by side.
    Label5.move(120, 1020, 3900, 255);
    // placeStackedLists returns a y position, and the file name box is placed 40 below it.
    column1_.placeName(120, column1_.placeStackedLists(120, 1300, 3900, 1280, 1100) + 40, 3900, 1500);
    Label6.move(4200, 1020, 3900, 255);
    column2_.placeName(4200, column2_.placeStackedLists(4200, 1300, 3900, 1280, 1100) + 40, 3900, 1500);
    Command1.move(120, 4560, 1500, 400);
    Label18.move(1700, 4620, 2300, 255);
    Check100.move(4200, 4600, 3900, 300);
    // Variables.
    Label4.move(120, 5100, 6000, 255);
    Label9.move(120, 5400, 2400, 255);
    List1.move(120, 5680, 2400, 2000);
    Command2.move(2640, 6000, 600, 375);
    Command3.move(2640, 6500, 600, 375);
    Label10.move(3360, 5400, 2400, 255);
    List2.move(3360, 5680, 2400, 2000);
    Label13.move(5880, 5400, 2220, 255);
    List3.move(5880, 5680, 2220, 2000);
    // Treatment of cells.
    Frame1.move(8280, 1020, 4200, 1300);
    Option1.move(120, 260, 3900, 300);
    Option2.move(120, 600, 3900, 300);
    Option3.move(120, 940, 3900, 300);
    Label14.move(8280, 2440, 1000, 255);
    Text1.move(9300, 2420, 1000, 300);
    Label16.move(10400, 2440, 900, 255);
    Text2.move(11320, 2420, 1160, 300);
    Label17.move(8280, 2820, 1000, 255);
    Text3.move(9300, 2800, 1000, 300);
    Label19.move(10400, 2820, 300, 255);
    Check1.move(8280, 3200, 4200, 300);
    Frame2.move(8280, 3600, 4200, 960);
    Option4.move(120, 260, 3900, 300);
    Option5.move(120, 600, 3900, 300);
    // Run.
    Command4.move(8280, 5400, 1500, 450);
    Label11.move(9900, 5480, 2580, 255);
    Label12.move(8280, 6000, 4200, 255);
    Label15.move(8280, 6300, 4200, 255);
    Command5.move(11280, 8100, 1200, 375);
}

// The damper, cutoff and sigma texts match the defaults of CurvatureSettings. Interpolation and
// mean mode start selected, and the vector check starts skipped.
void PointToRaster::Form_Load() {
    Text7.setText("point.csv");
    Text11.setText("raster.csv");
    Text1.setText("0.3");
    Text2.setText("1E-4");
    Text3.setText("1.6");
    for (ListBox* l : {&List1, &List2, &List3}) l->clear();
    for (Label* l : {&Label18, &Label11, &Label12, &Label15}) l->setCaption("");
    Option3.setValue(true);
    Option4.setValue(true);
    Check1.setValue(0);
    Check100.setValue(1);
    missvalue = "null";
}

void PointToRaster::Command1_Click() {
    // beginRun yields nothing when a run cannot start, and the click then does nothing.
    auto run = beginRun();
    if (!run) return;
    // The run's labels go with the files read before.
    FilesRead read(Command1, "ファイル読込", Label18, &Check100, missvalue, {&Label11, &Label12, &Label15},
                   {trio1_.path(), trio2_.path()});
    if (!read) return;
    // Lists and data are cleared before reading, so a failed read leaves no data from earlier
    // files and Command4 then asks for a read.
    for (ListBox* l : {&List1, &List2, &List3}) l->clear();
    points_.reset();
    raster_.reset();
    auto points = std::make_shared<VectorData>();
    // ShowIfStopped is true when reading failed or was stopped, which leaves the window without
    // data.
    if (ShowIfStopped(ReadVectorFile(read.lock, *points, read.file(trio1_.path(), "temp1.tmp")))) return;
    FileReadOptions o = read.file(trio2_.path(), "temp2.tmp");
    // The receiving file must be a raster; other types are refused with this message.
    o.typeRefusal = OnlyType("raster", "受取はラスタファイルだけです");
    auto raster = std::make_shared<RasterData>();
    if (ShowIfStopped(ReadRasterFile(read.lock, *raster, o))) return;
    for (int k = 1; k <= points->valn(); ++k) List1.addItem(points->valname(k));
    for (int v = 1; v <= raster->valn(); ++v) List3.addItem(raster->valname(v));
    // Both data sets are kept only once both reads have succeeded.
    points_ = std::move(points);
    raster_ = std::move(raster);
    // The path read from is kept for the write back in Command4.
    rasterPath_ = o.path;
    read.done();
    Label18.setCaption("");
}

void PointToRaster::Command2_Click() { PickToListUnique(List1, List2); }
void PointToRaster::Command3_Click() { RemoveFromList(List2); }
void PointToRaster::Command5_Click() { CloseTool(*this); }

FillProgress PointToRaster::progress() {
    return {LabelFeedback(Label11), LabelFeedback(Label12), LabelFeedback(Label15)};
}

PointFillSettings PointToRaster::fillSettings() const {
    PointFillSettings s;
    for (int i = 0; i < List2.listCount(); ++i) s.names.push_back(List2.list(i));
    // The options form one group: neither Option1 nor Option2 means curvature. firstNew is set by
    // Command4.
    s.kind = Option1.value() ? FillKind::Missing : Option2.value() ? FillKind::Nearest : FillKind::Curvature;
    s.replace = Option5.value();
    return s;
}

CurvatureSettings PointToRaster::curvatureSettings() {
    CurvatureSettings cs;
    // LeadingNumber reads only the leading number, and UsedDamper clamps it. The box then shows
    // the damper actually used, so a typed 5 becomes 1.
    cs.damper = UsedDamper(LeadingNumber(Text1.text()));
    Text1.setText(NumberText(cs.damper));
    cs.cutoff = LeadingNumber(Text2.text());
    cs.sigma = LeadingNumber(Text3.text());
    cs.release = Check1.checked();
    return cs;
}

void PointToRaster::Command4_Click() {
    auto run = beginRun();
    if (!run) return;
    // A refused run leaves no caption of an earlier run in the label.
    RunLabel status(Label11, PercentText(0));
    // Nothing to extend before a successful read, nor without a variable
    // to add.
    std::shared_ptr<const VectorData> points = points_;
    // Local copies hold the data for the whole run.
    std::shared_ptr<const RasterData> read = raster_;
    const std::string readFrom = rasterPath_;
    if (!points || !read) return WarningBox(kReadFirstMessage);
    if (List2.listCount() == 0) return WarningBox(ChooseVariableMessage("抽出する属性変数"));
    if (std::string m = CheckRasterExtent(*read); !m.empty()) {
        WarningBox(m);
        return;
    }
    PointFillSettings s = fillSettings();
    CurvatureSettings cs;
    if (s.kind == FillKind::Curvature) {
        double damper = 0;
        // Only the damper text gets a strict number check, so "0.5x" is refused here. The cutoff
        // and sigma go through LeadingNumber and CheckCurvatureSettings.
        if (!StrictNumber(Text1.text(), damper)) {
            WarningBox("ダンパの値が半角の数値ではありません：" + Text1.text());
            return;
        }
        cs = curvatureSettings();
        if (std::string m = CheckCurvatureSettings(cs); !m.empty()) {
            WarningBox(m);
            return;
        }
    }
    RunButtonScope busy(Command4, "実行中", "実行");
    // The fill works on a copy, so a failed or stopped run leaves raster_ as it was.
    auto extended = std::make_shared<RasterData>(*read);
    // New variables follow the existing ones: a raster with 3 variables and two chosen names gets
    // variables 4 and 5.
    s.firstNew = extended->valn() + 1;
    for (const std::string& name : s.names) extended->addVariable(name, "null");
    FillProgress p = progress();
    std::string m;
    std::vector<CurvatureTrace> traces;
    switch (s.kind) {
        case FillKind::Missing: m = Kesson(*points, *extended, s, p); break;
        case FillKind::Nearest: m = NearestPoint(*points, *extended, s, p); break;
        case FillKind::Curvature: m = InterPol(*points, *extended, s, cs, p, &traces); break;
    }
    if (!m.empty()) {
        WarningBox(m);
        return;
    }
    // The window closed during the run: nothing is kept or written.
    if (p.run.stopRequested()) return;
    FileContext ctx;
    ctx.missvalue = missvalue;
    ctx.progress = LabelFeedback(Label11);
    // The new variable goes back into the raster file read, under the name
    // the box shows now; the window's raster takes it only once the file
    // holds it, so that a run again after a failed write adds it once.
    const WriteBackScope back(readFrom);
    // A refused or failed write leaves the label empty.
    if (ShowIfStopped(TrimmedCopy(*extended, trio2_.path(), ctx))) return;
    // The window's raster takes the new variables only after the file holds them.
    raster_ = extended;
    status.end(kDoneSpaced);
    Label12.setCaption("");
    // A level that stopped at the pass cap has not settled: that stays in
    // view after the run.
    bool capped = false;
    // One capped level in any variable's trace, the release pass included, is enough for the
    // notice.
    for (const CurvatureTrace& t : traces)
        for (const CurvatureTrace::Level& l : t.levels) capped = capped || l.capped;
    Label15.setCaption(capped ? "反復上限で打ち切りました（収束していません）" : "");
}

}  // namespace tv
