/*
 * Implements the GTOPO30 reader window: the constructor sets captions and file patterns, wires the
 * clicks and lays the controls out, and Form_Load fills the default names. Command1_Click runs the
 * conversion in a fixed order: it checks the input name and the range boxes, finds the header and
 * the sample file in File1's folder, reads the header, checks the cells against the globe, sets up
 * the origin, and finally hands the job to GtopoConvert. Each failure returns before any later
 * step and shows at most one warning.
 */
#include "importers/bin_raster_read.h"

#include <optional>

#include "core/file_common.h"
#include "core/numform.h"
#include "importers/elevation_points.h"
#include "importers/origin_column.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "platform/run_button.h"
#include "platform/textfile.h"
#include "kit/label_feedback.h"
#include "kit/run_write.h"

namespace tv {

// Parses into a local copy and assigns `range` only when all four boxes pass, so a failed read
// leaves the caller's range untouched; an empty box leaves that bound as a default GtopoRange has
// it.
bool ReadGtopoRange(const std::string& lonLow, const std::string& lonHigh, const std::string& latLow,
                    const std::string& latHigh, GtopoRange& range) {
    GtopoRange r;
    auto bound = [](const std::string& text, double& v) { return text.empty() || StrictNumber(text, v); };
    if (!bound(lonLow, r.lonLow) || !bound(lonHigh, r.lonHigh) || !bound(latLow, r.latLow) ||
        !bound(latHigh, r.latHigh))
        return false;
    range = r;
    return true;
}

BinRasterRead::BinRasterRead() : Form("BinRasterRead") {
    setCaption("GTOPO30標高データ読込");
    Label1.setCaption("GTOPO30　(世界30秒，約1kmメッシュ標高) の読込");
    Label1.setFont(12, true);
    Label2.setCaption(
        "GTOPO30は全世界の地形を３０秒（日本ではおよそ東西733m，南北900m）のメッシュで表現していて，インターネットから"
        "無料でダウンロードできる．座標系は世界測地系のUTM座標が良いと思う．リストから選べないときは原点を緯度０度とし，"
        "経度に適当な値を入れるとUTM投影で計算する．なお，.DEMファイルだけでなく.HDRファイルも参照するので同一のフォルダに"
        "おいておく．");
    Label4.setCaption("読み込むファイル");
    Label5.setCaption("（ファイルを選択）");
    Label6.setCaption("読込ファイル名");
    Label7.setCaption("書き出すファイル");
    Label8.setCaption("（point格子のベクトルファイル）");
    Label9.setCaption("書出ファイル名");
    Frame1.setCaption("読込範囲");
    Label10.setCaption("経度");
    Label11.setCaption("（下限）");
    Label12.setCaption("（上限）");
    Label13.setCaption("－");
    Label14.setCaption("緯度");
    Label15.setCaption("－");
    Command1.setCaption("読込実行");
    Command5.setCaption("終了");
    File1.setPattern("*.dem");
    File2.setPattern("*.csv");

    TV_CLICKS(File1, Command1, Command5)
    layout();
}

void BinRasterRead::layout() {
    setSize(10900, 9760);
    Label1.move(120, 60, 9000, 400);
    Label2.move(120, 520, 10500, 1100);

    Label4.move(120, 1700, 3000, 255);
    Label5.move(120, 1960, 3000, 255);
    inColumn_.placeStacked(120, 2240, 3000, 1700, 1500);

    Label7.move(3240, 1700, 3000, 255);
    Label8.move(3240, 1960, 3000, 255);
    outColumn_.placeStacked(3240, 2240, 3000, 1700, 1500);

    Frame1.move(6420, 1700, 4200, 1320);
    // The positions from here to Text6 lie within Frame1's 4200 x 1320, because these controls are
    // declared inside Frame1.
    Label11.move(700, 260, 1300, 255);
    Label12.move(2440, 260, 1300, 255);
    Label10.move(120, 580, 520, 255);
    Text3.move(700, 540, 1300, 300);
    Label13.move(2080, 580, 300, 255);
    Text4.move(2440, 540, 1300, 300);
    Label14.move(120, 940, 520, 255);
    Text5.move(700, 900, 1300, 300);
    Label15.move(2080, 940, 300, 255);
    Text6.move(2440, 900, 1300, 300);

    PlaceOriginColumn({block_, Label16, Label18, Label20, Label19, Label21, Frame2, Option1, Option2}, 6420, 3120,
                      4200);

    Command1.move(120, 6760, 1500, 450);
    Label3.move(1740, 6860, 3000, 255);
    Command5.move(9420, 8780, 1200, 420);
}

void BinRasterRead::Form_Load() {
    Text7.setText("地図コード.dem");
    Text11.setText("DEM点.csv");
    // Empty range boxes mean no bound, so by default the whole tile is read.
    for (TextBox* t : {&Text3, &Text4, &Text5, &Text6}) t->setText("");
    Label3.setCaption("");
    Option1.setValue(true);
    missvalue = "null";
    block_.load(Ellipsoid::GRS80);
}

void BinRasterRead::File1_Click() {
    const std::string name = File1.fileName();
    // An empty selection returns before the slot's own click handling and leaves the output name
    // as it is.
    if (name.empty()) return;
    in_.File_Click();
    Text11.setText(OutputNameFromInput(name, 3, "csv"));
}

void BinRasterRead::Command5_Click() { CloseTool(*this); }

void BinRasterRead::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    RunLabel status(Label3, PercentText(0));
    const std::string& name = Text7.text();
    // Names shorter than four characters get an empty extension and are rejected. Only ".dem" and
    // ".DEM" pass, so ".Dem" does not; for "n30.dem" the extension is ".dem" and the base name is
    // "n30".
    const std::string ext = name.size() < 4 ? std::string() : name.substr(name.size() - 4);
    if (ext != ".dem" && ext != ".DEM") {
        WarningBox("ファイルのタイプが正しくありません");
        return;
    }
    GtopoJob job;
    job.baseName = name.substr(0, name.size() - 4);
    if (!ReadGtopoRange(Text3.text(), Text4.text(), Text5.text(), Text6.text(), job.range)) {
        WarningBox("読込範囲の緯度と経度は半角の数値で入力してください");
        return;
    }
    // Taken after the name and range checks, so those warnings come back before the button is
    // marked busy.
    RunButtonScope busy(Command1, "変換中", "読込実行");
    auto fail = [](const std::string& message) {
        // An empty message returns silently, as it does after block_.setup refuses.
        if (!message.empty()) WarningBox(message);
    };
    const std::string folder = File1.path();
    // An empty result from FindInputNoCase means no such file; the header is needed first because
    // the cell checks and the origin depend on it.
    const std::string header = FindInputNoCase(JoinPath(folder, job.baseName + ".HDR"));
    if (header.empty()) return fail(CannotOpenMessage(job.baseName + ".HDR"));
    if (RunStatus r = ReadGtopoHeader(header, job.header); !r) return fail(r.message);
    job.samplePath = FindInputNoCase(JoinPath(folder, job.baseName + ".dem"));
    if (job.samplePath.empty()) return fail(CannotOpenMessage(job.baseName + ".dem"));

    // A cell off the globe is told before the origin, whose automatic zone
    // it would otherwise choose.
    if (RunStatus r = GtopoCellsOnGlobe(job.header, job.range); !r) return fail(r.message);
    // The automatic zone takes the meridian of the first cell written; a
    // range without cells needs no meridian.
    if (std::optional<double> first = GtopoFirstLongitude(job.header, job.range)) {
        if (!block_.setup(*first, job.origin)) return fail("");
    } else if (!block_.wantsZoneFromData() && !block_.setup(0, job.origin)) {
        return fail("");
    }
    job.ellipsoid = block_.ellipsoid();
    job.seaAsZero = Option1.value();
    job.outPath = out_.path();
    if (RunStatus r = GtopoConvert(job, LabelFeedback(Label3)); !r) return fail(r.message);
    // Reached only when GtopoConvert succeeds; every earlier return skips it.
    status.end(kDoneComplete);
}

}  // namespace tv
