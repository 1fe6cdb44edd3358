/*
 * Runs the wide-area land-use window. The folder list is steered into a LUDATA folder, and the
 * user picks an existing raster file. A run reads the category names, reads that raster, adds the
 * area of each of the 19 land-use categories from the capital-region tiles over its extent, and
 * writes the raster back to the same file. Form_Load calls Dir1_Change once so that the file list
 * and DatumPrefix follow the starting folder. DatumPrefix, kept by File1_PathChange, decides which
 * tile names are looked for.
 */
#include "importers/land_use2.h"

#include "kit/load.h"
#include "core/read_file.h"
#include "core/numform.h"
#include "core/raster_file.h"
#include "core/vector_file.h"
#include "core/file_common.h"
#include "importers/land_use_tiles.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "platform/run_button.h"
#include "platform/textfile.h"
#include "kit/label_feedback.h"
#include "kit/show_status.h"
#include "kit/run_write.h"

namespace tv {

namespace {
// Work file of the raster read; the write back uses kWriteWork, a different name.
const char* const kRasterWork = "temp2.tmp";
const char* const kWriteWork = "temp3.tmp";
// AddLandUseShares takes one name per category for its 19 categories, so the list must yield at
// least this many.
constexpr int kCategoryCount = 19;
}  // namespace

LandUse2::LandUse2() : Form("LandUse2") {
    setCaption("10mメッシュ土地利用図を読込む（広域）");
    Label1.setCaption("10mメッシュ土地利用データの読込（広域）");
    Label2.setCaption(
        "国土地理院「細密数値情報（10mメッシュ土地利用）」を読込みます．たとえば，1km×1kmメッシュ内の各土地利用カテゴリの"
        "面積比を収集します．今のところ対応しているのは首都圏のみです．");
    Label3.setCaption("読み込む範囲と集計セルサイズは既存のラスタファイルの範囲です．");
    Label4.setCaption(
        "［データ入力・編集，空のファイルの作成］→［ラスタデータ作成］であらかじめ，範囲とセルサイズを指定して空のファイルを"
        "作成しておきます．");
    Label5.setCaption("ＣＤ-ROMドライブ");
    Label6.setCaption("読み込むディレクトリ");
    Label7.setCaption("（既存のラスタファイル）");
    Label8.setCaption("書出すファイル");
    Label9.setCaption("書出ファイル名");
    Command1.setCaption("読込実行");
    Command5.setCaption("終了");
    File1.setPattern("*.TDU");
    File2.setPattern("*.csv");

    Drive1.Change = [this] { Dir1.setPath(Drive1.currentFolder()); };
    Dir1.Change = [this] { Dir1_Change(); };
    File1.PathChange = [this] { File1_PathChange(); };
    TV_CLICKS(Command1, Command5)
    layout();
}

void LandUse2::layout() {
    setSize(10800, 8400);
    Label1.move(120, 60, 8000, 360);
    Label2.move(120, 480, 10000, 500);
    Label3.move(120, 1020, 10000, 255);
    Label4.move(120, 1320, 10000, 500);
    Label5.move(120, 1900, 3900, 255);
    Drive1.move(120, 2180, 3900, 300);
    Label6.move(120, 2520, 3900, 255);
    Dir1.move(120, 2800, 3900, 1480);
    File1.move(120, 4340, 3900, 1300);
    Label13.move(120, 5700, 3900, 255);
    Label7.move(4200, 1900, 3900, 255);
    outColumn_.placeStackedLabelled(&Label8, 4200, 2180, 3900, 1480, 1300);
    Frame1.move(8280, 1900, 1980, 1300);
    Frame2.move(8280, 3300, 1980, 2000);
    survey_.place(1700, 1700);
    Command1.move(120, 6600, 1500, 450);
    Label18.move(1740, 6700, 3000, 255);
    Command5.move(8880, 7560, 1200, 375);
}

void LandUse2::Form_Load() {
    Text11.setText("土地利用集計.csv");
    Label18.setCaption("");
    survey_.setDefaults();
    // Missing values are read and written as "null" through both FileReadOptions and FileContext
    // below.
    missvalue = "null";
    Dir1_Change();
}

void LandUse2::Dir1_Change() {
    if (LudataDescend(Dir1)) return;  // the move ran this handler for the new folder
    File1.setPath(Dir1.path());
    File1_PathChange();
}

void LandUse2::File1_PathChange() { DatumFromFileName(File1, Label13, DatumPrefix); }

void LandUse2::Command5_Click() { CloseTool(*this); }

void LandUse2::Command1_Click() {
    // Only the capital region is read: another does nothing, and no caption
    // of an earlier run stays to claim it did.
    if (!Option1.value()) return RefuseRun(Label18, "");
    auto run = beginRun();
    if (!run) return;
    RunLabel status(Label18, PercentText(0));
    const std::string tileFolder = Dir1.path();
    // Derived from the folder's path alone: it is empty when the path holds no "LUDATA", and that
    // is treated as a wrong folder.
    const std::string listPath = UseListPath(tileFolder);
    if (listPath.empty()) {
        WarningBox("土地利用データのフォルダが違います");
        return;
    }
    std::vector<std::string> names;
    if (std::string m = ReadUseList(listPath, kCategoryCount, names); !m.empty()) {
        WarningBox(m);
        return;
    }
    WorkFileReadLock reading;
    if (!reading.ok()) {
        WarnReadBusy();
        return;
    }
    const std::string target = trio2_.path();
    FileReadOptions o;
    o.path = target;
    o.workFile = kRasterWork;
    o.missvalue = missvalue;
    o.progress = LabelFeedback(Label18);
    o.typeRefusal = OnlyType("raster", "データファイルはrasterだけです");
    RunButtonScope busy(Command1, "読込中", "実行");
    RasterData raster;
    // A stopped read ends the run before any tile is touched.
    if (ShowIfStopped(ReadRasterFile(reading, raster, o))) return;
    // The tile pass reports its own percentages, starting again from 0%.
    Label18.setCaption(PercentText(0));
    // On a message nothing has been added to raster and nothing is written.
    if (std::string m =
            AddLandUseShares(raster, tileFolder, DatumPrefix, survey_.periodDigit(), names, LabelFeedback(Label18));
        !m.empty()) {
        WarningBox(m);
        return;
    }
    FileContext ctx;
    ctx.missvalue = missvalue;
    ctx.progress = WindowFeedback();
    // The shares go back into the raster file read.
    const WriteBackScope back(target);
    // Writes the raster with its 19 new variables over target through kWriteWork; only this path
    // reaches status.end.
    if (ShowIfStopped(TrimmedCopy(raster, target, ctx, kWriteWork))) return;
    status.end(kDoneShort);
}

}  // namespace tv
