/*
 * Reads one 10 m mesh elevation file (.hgf) into a point grid. File1_Click proposes the output
 * name from the picked file. Command1_Click checks the file's name, from which CheckHgfName fills
 * the sheet outline. It then finds the file without regard to case, reads the grid with
 * ReadHgfGrid, sets up the coordinate block from the outline's reference longitude and writes the
 * points with WriteHgfPoints. Each failure ends the run, with a warning when there is a message.
 */
#include "importers/gismap10m.h"

#include "core/file_common.h"
#include "core/numform.h"
#include "importers/elevation_points.h"
#include "importers/hgf10m.h"
#include "importers/origin_column.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "platform/run_button.h"
#include "platform/textfile.h"
#include "kit/label_feedback.h"
#include "kit/run_write.h"

namespace tv {

Gismap10m::Gismap10m() : Form("Gismap10m") {
    setCaption("10mメッシュ標高データ読込");
    Label1.setCaption("北海道地図GISMAP Terrain (10mメッシュ標高) の読込");
    Label1.setFont(12, true);
    Label4.setCaption(
        "北海道地図（株）が販売している10mメッシュの標高データを読み込みます．２次メッシュ（約11km×9km，国土地理院の"
        "２万５千分の１地形図に相当）をひとつのファイルとして，その中に1000×1000点での標高値があるので，約10mメッシュに"
        "なります．");
    Label6.setCaption("読み込むファイル");
    Label7.setCaption("（ファイルを選択）");
    Label8.setCaption("書き出すファイル");
    Label9.setCaption("（point格子のベクトルファイル）");
    Label10.setCaption("書出ファイル名");
    Label20.setCaption("読込ファイル名");
    Command1.setCaption("読込実行");
    Command5.setCaption("終了");
    File1.setPattern("*.hgf");
    File2.setPattern("*.csv");

    TV_CLICKS(File1, Command1, Command5)
    layout();
}

void Gismap10m::layout() {
    setSize(11000, 9660);
    Label1.move(120, 60, 9000, 400);
    Label4.move(120, 520, 10700, 820);

    Label6.move(120, 1500, 3100, 255);
    Label7.move(120, 1760, 3100, 255);
    inColumn_.placeStackedLists(120, 2040, 3100, 1900, 1560);

    Label8.move(3400, 1500, 3100, 255);
    Label9.move(3400, 1760, 3100, 255);
    outColumn_.placeStacked(3400, 2040, 3100, 1900, 1560);

    PlaceOriginColumn({block_, Label13, Label14, Label15, Label16, Label19, Frame1, Option1, Option2}, 6600, 1500,
                      4100);

    Label20.move(120, 7380, 1500, 255);
    Text7.move(1700, 7340, 8960, 300);
    Command1.move(120, 7860, 1500, 450);
    Label3.move(1740, 7960, 4000, 255);
    Command5.move(9460, 8660, 1200, 420);
}

void Gismap10m::Form_Load() {
    // A placeholder path, which a run checks like any typed name.
    Text7.setText("地図コード.hgf");
    Text11.setText("DEM点.csv");
    Label3.setCaption("");
    Option1.setValue(true);
    missvalue = "null";
    block_.load(Ellipsoid::Bessel);
}

void Gismap10m::File1_Click() {
    const std::string name = File1.fileName();
    if (name.empty()) return;
    Text7.setText(JoinPath(File1.path(), name));
    // Cuts the three bytes "hgf" and keeps the dot: "a.hgf" gives "a.csv".
    Text11.setText(OutputNameFromInput(name, 3, "csv"));
}

void Gismap10m::Command5_Click() { CloseTool(*this); }

void Gismap10m::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    RunButtonScope busy(Command1, "変換中", "読込実行");
    RunLabel status(Label3, PercentText(0));
    auto fail = [](const std::string& message) {
        if (!message.empty()) WarningBox(message);
    };
    HgfWriteJob job;
    job.inputPath = Text7.text();
    // Only the file-name part is split, so the folder has no bearing on the outline.
    job.name = SplitHgfName(FileNameOf(job.inputPath));
    // The name is checked before the disk is searched, so a badly formed name is refused without
    // any file access.
    if (RunStatus r = CheckHgfName(job.name, job.outline); !r) return fail(r.message);
    const std::string path = FindInputNoCase(job.inputPath);
    if (path.empty()) return fail(CannotOpenMessage(FileNameOf(job.inputPath)));
    // The writer gets the path that was actually found, which may differ in case from the typed
    // one.
    job.inputPath = path;
    HgfGrid grid;
    const Feedback progress = LabelFeedback(Label3);
    if (RunStatus r = ReadHgfGrid(path, grid, progress); !r) return fail(r.message);
    // A false setup ends the run without a box.
    if (!block_.setup(HgfReferenceLongitude(job.outline), job.origin)) return fail("");
    job.ellipsoid = block_.ellipsoid();
    // Option2 chosen makes zero elevations missing. The default, Option1, keeps them.
    job.zeroAsMissing = Option2.value();
    job.outPath = out_.path();
    if (RunStatus r = WriteHgfPoints(grid, job, progress); !r) return fail(r.message);
    status.end(kDoneComplete);
}

}  // namespace tv
