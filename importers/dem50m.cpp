/*
 * Reads one sheet file of the 50 m mesh elevation medium into a point grid. Dir1_Change recognises
 * the medium with FindSheetMedium and reads its sheet index into Sheets and List1 in the same
 * order. Command2_Click takes the selected sheet, and Command4_Click finds the sheet that holds a
 * typed point and takes it the same way; File1_Click takes a file directly. Command1_Click reads
 * the sheet with ReadMemSheet, sets up the coordinate block from the sheet's reference longitude
 * and writes the points with WriteMemPoints. WorldEdition, DataFolder and Sheets carry the last
 * index read between these handlers.
 */
#include "importers/dem50m.h"

#include "core/mesh_code.h"
#include "core/file_common.h"
#include "core/numform.h"
#include "importers/elevation_points.h"
#include "importers/mesh50m.h"
#include "importers/origin_column.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "platform/run_button.h"
#include "platform/textfile.h"
#include "kit/label_feedback.h"
#include "kit/run_write.h"

namespace tv {

namespace {
// Copies the list's entries in their shown order for FindSheetMedium and FirstLevelFolders.
std::vector<std::string> Entries(const ListBox& list) {
    std::vector<std::string> e;
    for (int i = 0; i < list.listCount(); ++i) e.push_back(list.list(i));
    return e;
}
}  // namespace

DEM50m::DEM50m() : Form("DEM50m") {
    setCaption("50mメッシュ標高データ読込");
    Label1.setCaption("国土地理院「数値地図50mメッシュ（標高）」の読込");
    Label1.setFont(12, true);
    Label4.setCaption(
        "50mメッシュの地形データを「Tovelari」のpoint格子のデータとして読み込みます．２万５千分の１地形図１枚が１つの"
        "ファイルになっています．緯度・経度座標から都市計画法の平面直角座標に変換するため，正確な格子点にはなりません．"
        "傾斜などの計算のためには［属性計算］→［point属性をラスタに継承］にて補間を行ってラスタファイルを作成してください．"
        "調査地域が19座標系の境界にかかる場合は，調査地域の中心を原点とした自分の座標系をつくることもできます．");
    Label6.setCaption("ＣＤ-ROMドライブ");
    Label7.setCaption("国土地理院２万５千分の１地形図名");
    Command2.setCaption("←");
    Label8.setCaption("以下の地点を含むファイル");
    Label9.setCaption("緯度（10進）");
    Label10.setCaption("度");
    Label11.setCaption("経度（10進）");
    Label12.setCaption("度");
    Command4.setCaption("←");
    block_.Frame1000.setCaption("世界測地系対応CDは両方可能");
    Label20.setCaption("読み込むファイル");
    Label21.setCaption("読込ファイル名");
    Label24.setCaption("書き出すファイル");
    Label25.setCaption("（point格子のベクトルファイル）");
    Label26.setCaption("書出ファイル名");
    Command1.setCaption("読込実行");
    Command5.setCaption("終了");
    File2.setPattern("*.csv");

    Dir1.Change = [this] { Dir1_Change(); };
    TV_CLICKS(File1, Command2)
    DblClickForward(List1, Command2);
    TV_CLICKS(Command4, Command1, Command5)
    layout();
}

void DEM50m::layout() {
    setSize(11600, 10960);
    Label1.move(120, 60, 9000, 400);
    Label4.move(120, 520, 11300, 1100);

    Label6.move(120, 1740, 3300, 255);
    inColumn_.placeStackedLists(120, 2020, 3300, 1880, 1560);

    Label7.move(3600, 1740, 3700, 255);
    List1.move(3600, 2020, 3100, 2560);
    Command2.move(6780, 2020, 520, 600);
    Label5.move(3600, 4640, 3700, 255);
    Label23.move(3600, 4920, 3700, 255);
    Label8.move(3600, 5240, 3700, 255);
    Label9.move(3600, 5560, 1260, 255);
    Text3.move(4900, 5520, 1400, 300);
    Label10.move(6340, 5560, 300, 255);
    Label11.move(3600, 5920, 1260, 255);
    Text4.move(4900, 5880, 1400, 300);
    Label12.move(6340, 5920, 300, 255);
    Command4.move(6700, 5520, 600, 660);

    PlaceOriginColumn({block_, Label13, Label14, Label15, Label16, Label19, Frame1, Option1, Option2}, 7500, 1740,
                      3900);

    Label20.move(120, 7140, 1800, 255);
    inColumn_.placeName(120, 7420, 11280, 1620);

    Label24.move(120, 7860, 3300, 255);
    Label25.move(120, 8120, 3300, 255);
    output_.placeListsBeside(120, 8400, 3300, 1500, 3700);
    output_.placeNameAbove(7500, 8400, 3900);
    Command1.move(7500, 9160, 1500, 450);
    Label3.move(9120, 9260, 2280, 255);
    Command5.move(10200, 9900, 1200, 420);
}

void DEM50m::Form_Load() {
    List1.clear();
    Text11.setText("DEM点.csv");
    Text7.setText("");
    for (TextBox* t : {&Text3, &Text4}) t->setText("");
    for (Label* l : {&Label3, &Label5, &Label23}) l->setCaption("");
    Option1.setValue(true);
    missvalue = "null";
    block_.load(Ellipsoid::Bessel);
    Dir1_Change();
}

// When no medium is recognised, the function returns before anything is cleared, so the list,
// Sheets, DataFolder and WorldEdition from an earlier medium stay.
void DEM50m::Dir1_Change() {
    Label23.setCaption("");
    File1.setPath(Dir1.path());
    letEventsThrough();
    const SheetMedium medium = FindSheetMedium(Dir1.path(), Entries(File1), Entries(Dir1));
    if (!medium.root) return;
    WorldEdition = medium.world;
    List1.clear();
    Sheets.clear();
    DataFolder = medium.dataFolder;
    std::vector<int> folders;
    if (WorldEdition) {
        // The folder list shows the first-level folders of the data folder.
        Dir1.setPath(DataFolder);
        letEventsThrough();
        folders = FirstLevelFolders(Entries(Dir1));
    }
    // A Tokyo-datum medium passes an empty folder list.
    Sheets = ReadMapSheets(medium.indexPath, WorldEdition ? SheetIndexLayout::World : SheetIndexLayout::Tokyo, folders);
    // Entry i of List1 is Sheets[i]; Command2_Click and Command4_Click rely on this order.
    for (const MapSheet& s : Sheets) List1.addItem(MapSheetEntry(s));
    Label23.setCaption(WorldEdition ? "世界測地系のCD" : "日本測地系のCD");
}

void DEM50m::File1_Click() {
    const std::string name = File1.fileName();
    if (name.empty()) return;
    Text7.setText(JoinPath(File1.path(), name));
    // Cuts four bytes: "533945.MEM" gives "533945" followed by ".csv".
    Text11.setText(OutputNameFromInput(name, 4, ".csv"));
}

void DEM50m::Command2_Click() {
    const int i = List1.listIndex();
    // listIndex is negative when nothing is selected, and the list can hold no entry beyond Sheets
    // because both are filled together.
    if (i < 0 || i >= static_cast<int>(Sheets.size())) return;
    const MapSheet& s = Sheets[static_cast<std::size_t>(i)];
    Label5.setCaption(s.name);
    // For code "533945" the path is DataFolder + "/5339/533945.MEM": the sheet sits in the folder
    // named by the code's first four characters.
    Text7.setText(DataFolder + "/" + FirstCharacters(s.code, 4) + "/" + s.code + ".MEM");
    Text11.setText(s.code + ".csv");
}

void DEM50m::Command4_Click() {
    double lat = 0, lon = 0;
    if (!StrictNumber(Text3.text(), lat) || !StrictNumber(Text4.text(), lon)) {
        WarningBox("地点の緯度と経度を半角の数値で入力してください");
        return;
    }
    // A point off the mesh gives an empty code, which skips the search and ends in the "not on
    // this CD" caption, just as a code missing from this medium's index does.
    const std::string code = MeshCodeFromLatLong(lat, lon, 2);
    for (std::size_t i = 0; !code.empty() && i < Sheets.size(); ++i)
        if (Sheets[i].code == code) {
            List1.setListIndex(static_cast<int>(i));
            // Selecting the entry and calling Command2_Click proposes the same path and name as
            // picking the sheet by hand.
            Command2_Click();
            return;
        }
    Label23.setCaption("このCDには入っていません");
}

void DEM50m::Command5_Click() { CloseTool(*this); }

void DEM50m::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    RunButtonScope busy(Command1, "変換中", "読込実行");
    RunLabel status(Label3, PercentText(0));
    // An empty message ends the run without a box, as after a block_.setup that returns false.
    auto fail = [](const std::string& message) {
        if (!message.empty()) WarningBox(message);
    };
    if (!WorldEdition) {
        // An older medium is in the Tokyo datum only.
        block_.Option1001.setValue(true);
        // Lets the forced option change be handled before block_.setup reads the block.
        letEventsThrough();
    }
    MemWriteJob job;
    job.inputPath = Text7.text();
    // An empty path means that neither the typed name nor a name differing only in case exists.
    // The message names only the file.
    job.readPath = FindInputNoCase(job.inputPath);
    if (job.readPath.empty()) return fail(CannotOpenMessage(FileNameOf(job.inputPath)));
    MemSheet sheet;
    const Feedback progress = LabelFeedback(Label3);
    if (RunStatus r = ReadMemSheet(job.readPath, WorldEdition, sheet, progress); !r) return fail(r.message);
    // The world-datum path is used only on a world-datum medium with Option1002 chosen. It also
    // decides the sheet's reference longitude passed to setup.
    job.worldPath = WorldEdition && block_.Option1002.value();
    if (!block_.setup(MemReferenceLongitude(sheet, job.worldPath), job.origin)) return fail("");
    job.ellipsoid = block_.ellipsoid();
    // Option1 chosen (the Form_Load default) writes sea cells as zero.
    job.seaAsZero = Option1.value();
    job.outPath = out_.path();
    if (RunStatus r = WriteMemPoints(sheet, job, progress); !r) return fail(r.message);
    status.end(kDoneComplete);
}

}  // namespace tv
