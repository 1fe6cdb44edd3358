/*
 * Two batch-converter windows, IdoPoint and PubGrid, share one sequence of steps. The read button
 * loads a vector file or plain table into data_ and keeps its path in readFrom_. The convert
 * button then refuses if nothing usable was read, reads positions from the chosen variables, sets
 * up the projection origin from the coordinate-system block, checks every position against the
 * projection's reach, converts into a new VectorData and writes it through WriteConverted.
 * IdoPoint takes latitude and longitude per point from degree, minute and second variables;
 * PubGrid takes a mesh-number variable and writes either centre points or four-corner polygons.
 */
#include "coords/batch_windows.h"

#include "coords/batch_convert.h"
#include "coords/vector_or_table.h"
#include "core/file_common.h"
#include "core/numform.h"
#include "core/read_file.h"
#include "core/variables.h"
#include "core/vector_file.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "platform/run_button.h"
#include "kit/label_feedback.h"
#include "kit/show_status.h"
#include "kit/run_write.h"

namespace tv {

namespace {

// The trimmed copy of a converted data set over the output file, never over
// the file the data came from; a refusal or failure is shown (the run's label
// then goes empty).
bool WriteConverted(VectorData& out, const std::string& path, const std::string& readFrom,
                    const std::string& missvalue) {
    FileContext ctx;
    ctx.missvalue = missvalue;
    ctx.progress = WindowFeedback();
    // The output path is checked against the file read from first; TrimmedCopy runs only when that
    // check passed, so a refusal writes nothing at all.
    RunStatus st = OutputOverInput(path, {readFrom});
    if (st) st = TrimmedCopy(out, path, ctx);
    // ShowIfStopped shows whichever refusal or failure stopped the run; its result is inverted, so
    // true here means the file was written.
    return !ShowIfStopped(st);
}

// The refusal of a conversion with nothing to convert, "" when there are
// records: before any read (or after a failed one), or on a file read that
// holds no record.
std::string NothingToConvert(const VectorData& d) {
    // The missing or failed read is reported before the record count, so the empty-file message
    // only appears once a read actually succeeded.
    if (NothingRead(d)) return kReadFirstMessage;
    if (d.objn() == 0)
        return "読み込んだファイルには変換するレコードがありません．レコードのあるファイルを読み込んでください";
    return {};
}

}  // namespace

// ====================================================================== IdoPoint

IdoPoint::IdoPoint() : Form("IdoPoint") {
    setCaption("経緯度座標のpointを平面直角座標などに一括変換");
    Label4.setCaption(
        "たくさんの点（point）の緯度経度座標を横メルカトル図法の座標（平面直角座標やUTM）に一括変換する．いったんpoint"
        "として読み込んだ後，［かたち情報の変換］→［ベクトル図形のタイプ変換］により，折線（line）に変換したり，折線を経由"
        "して多角形（polygon）に変換することもできる．読み込むファイルは先頭行に変数名を含むコンマ区切りのCSVファイル．");
    Label1.setCaption("読み込むファイル");
    Label2.setCaption("　（外部ファイル）");
    Label3.setCaption("読込ファイル名");
    Command2.setCaption("読 込");
    Check100.setCaption("ベクトルチェック略");
    Label5.setCaption("緯度・経度の変数を指定");
    Label6.setCaption("分や秒は省略可");
    Label7.setCaption("緯　度");
    Label8.setCaption("経　度");
    Command4.setCaption("→度");
    Command6.setCaption("→分");
    Command7.setCaption("→秒");
    Command8.setCaption("→度");
    Command9.setCaption("→分");
    Command10.setCaption("→秒");
    Label16.setCaption("書き出すファイル");
    Label19.setCaption("（ベクトルファイル）");
    Label20.setCaption("書出ファイル名");
    Command1.setCaption("変換実行");
    Command5.setCaption("終了");
    layout();

    // The three buttons go to their _Click methods, and a double click in List1 is passed on to
    // the read button.
    TV_CLICKS(Command1, Command2, Command5)
    DblClickForward(List1, Command2);
    // Each arrow button copies the variable picked in List1 into its own box: Command4, 6 and 7
    // fill the latitude degrees, minutes and seconds (Text3, Text4, Text5), and Command8, 9 and 10
    // fill the longitude ones (Text6, Text8, Text9). This is the order in which Command1_Click
    // hands the boxes to LatLongColumns. The box pointer is captured by value for each button.
    for (auto [button, box] :
         {std::pair{&Command4, &Text3}, std::pair{&Command6, &Text4}, std::pair{&Command7, &Text5},
          std::pair{&Command8, &Text6}, std::pair{&Command9, &Text8}, std::pair{&Command10, &Text9}})
        button->Click = [this, box] { PickToTextGuarded(List1, *box); };
}

void IdoPoint::layout() {
    setSize(15360, 7500);
    Label4.move(120, 60, 14960, 1100);
    Label1.move(120, 1300, 2700, 270);
    Label2.move(120, 1580, 2700, 270);
    File1.setPattern("*.csv");
    inColumn_.placeStacked(120, 1860, 2700);
    Command2.move(120, 5520, 1200, 420);
    Label18.move(1400, 5600, 1420, 270);
    Check100.move(120, 6040, 2700, 300);
    List1.move(3000, 1300, 2100, 5040);
    Label5.move(5280, 1300, 3000, 270);
    Label6.move(5280, 1580, 3000, 270);
    Label7.move(5280, 1900, 3000, 270);
    // The latitude rows stack 340 apart from 2180 (2180, 2520, 2860), which ends them above the
    // longitude heading at 3240.
    int y = 2180;
    for (auto [button, box] :
         {std::pair{&Command4, &Text3}, std::pair{&Command6, &Text4}, std::pair{&Command7, &Text5}}) {
        button->move(5280, y, 700, 300);
        box->move(6040, y, 2240, 300);
        y += 340;
    }
    Label8.move(5280, 3240, 3000, 270);
    // The longitude rows restart below Label8 at 3520, 3860 and 4200, which keeps them above the
    // read button at 5520.
    y = 3520;
    for (auto [button, box] :
         {std::pair{&Command8, &Text6}, std::pair{&Command9, &Text8}, std::pair{&Command10, &Text9}}) {
        button->move(5280, y, 700, 300);
        box->move(6040, y, 2240, 300);
        y += 340;
    }
    block.placeColumn(8460, 1300,
                      {.heading = &Label9,
                       .latitude = &Label12,
                       .latitudeUnit = &Label14,
                       .longitude = &Label13,
                       .longitudeUnit = &Label15,
                       .origin = &Label10});
    Label16.move(12420, 1300, 2700, 270);
    Label19.move(12420, 1580, 2700, 270);
    File2.setPattern("*.csv");
    outColumn_.placeStacked(12420, 1860, 2700);
    Command1.move(12420, 5520, 1400, 420);
    Label11.move(13900, 5600, 1220, 270);
    Command5.move(13920, 6600, 1200, 375);
}

void IdoPoint::Form_Load() {
    List1.clear();
    Text7.setText("地点緯度経度.csv");
    Text11.setText("ベクトル.csv");
    for (TextBox* t : {&Text3, &Text4, &Text5, &Text6, &Text8, &Text9}) t->setText("");
    Label18.setCaption("");
    Label11.setCaption("");
    // The same missvalue text goes to the read and to the write, so missing values are marked
    // alike in both files.
    missvalue = "null";
    // Check100 starts checked on every load.
    Check100.setValue(1);
    block.load(Ellipsoid::GRS80);
}

void IdoPoint::Command2_Click() {
    auto run = beginRun();
    if (!run) return;
    // The path is taken before the read so that WriteConverted can later refuse to write over this
    // same file, even after the picker has moved elsewhere.
    readFrom_ = in_.path();
    // Label11, the conversion's status label, is passed along so the read can reset it.
    VectorOrTableRead(data_, {Command2, Label18, List1, in_, Check100, missvalue}, {&Label11});
}

void IdoPoint::Command5_Click() { CloseTool(*this); }

void IdoPoint::Command1_Click() {
    // The nothing-to-convert check comes before beginRun, so that refusal is shown without a run
    // being started.
    if (std::string m = NothingToConvert(data_); !m.empty()) return RefuseRun(Label11, m);
    auto run = beginRun();
    if (!run) return;
    // The button shows its busy caption for the length of this scope. Every early return below
    // leaves the run's label empty; only a completed write reaches status.end.
    RunButtonScope busy(Command1, "変換中", "変換実行");
    RunLabel status(Label11);
    LatLongs at;
    // The six box texts name the latitude degree, minute and second variables, then the longitude
    // ones; ReadLatLongs turns them into positions or a message.
    const LatLongColumns columns{Text3.text(), Text4.text(), Text5.text(), Text6.text(), Text8.text(), Text9.text()};
    if (RunStatus r = ReadLatLongs(data_, columns, at); !r) return WarningBox(r.message);
    ProjectionOrigin origin;
    // When the block takes its zone from the data, the mean longitude of all read points is passed
    // to setup; otherwise 0 is passed. A false setup ends the run silently here.
    if (!block.setup(block.wantsZoneFromData() ? MeanLongitude(at.lon) : 0, origin)) return;
    // Every point is checked against the projection's reach before any is converted, so one point
    // too far from the origin stops the run with nothing written.
    if (RunStatus r = LatLongsWithinReach(data_, at, origin, block.ellipsoid()); !r) return WarningBox(r.message);
    VectorData out;
    GeoPointsToPlane(data_, at, origin, block.ellipsoid(), out, LabelFeedback(Label11));
    // The output's comment records the ellipsoid and origin used, after a fixed marker of an
    // external source.
    out.comment = "外部ファイル　" + ProjectionComment(block.ellipsoid(), origin);
    if (!WriteConverted(out, out_.path(), readFrom_, missvalue)) return;
    status.end(kDoneComplete);
}

// ====================================================================== PubGrid

PubGrid::PubGrid() : Form("PubGrid") {
    setCaption("地域メッシュを平面直角座標などに一括変換");
    Label1.setCaption(
        "たくさんの地域メッシュを横メルカトル図法の座標（平面直角座標やUTM）に一括変換する．読み込むファイルは先頭行に変数名"
        "を含むコンマ区切りのCSVファイル．国土数値情報の人口推計（旧フォーマットのテキスト）などが相当する．");
    Label6.setCaption("読み込むファイル");
    Label3.setCaption("（ベクトルファイル）");
    Label4.setCaption("　（外部ファイル）");
    Label2.setCaption("読込ファイル名");
    Command2.setCaption("読 込");
    Check100.setCaption("ベクトルチェック略");
    Label19.setCaption("メッシュ番号の変数を指定");
    Command4.setCaption("メッシュ番号↓");
    Frame1.setCaption("書き出す図形");
    Option1.setCaption("中心Point");
    Option2.setCaption("四隅Polygon");
    Label8.setCaption("書き出すファイル");
    Label7.setCaption("書出ファイル名");
    Command1.setCaption("変換実行");
    Command5.setCaption("終了");
    layout();

    // File1 clicks are wired as well, so picking an input file can propose an output name.
    TV_CLICKS(Command1, Command2, Command4, Command5)
    TV_CLICKS(File1)
    DblClickForward(List1, Command4);
}

void PubGrid::layout() {
    setSize(12560, 7500);
    Label1.move(120, 60, 12260, 820);
    Label6.move(120, 1000, 2700, 270);
    Label3.move(120, 1280, 2700, 270);
    Label4.move(120, 1560, 2700, 270);
    File1.setPattern("*.csv");
    inColumn_.placeStacked(120, 1840, 2700);
    Command2.move(120, 5480, 1200, 420);
    Label18.move(1400, 5560, 1420, 270);
    Check100.move(120, 6000, 2700, 300);
    List1.move(3000, 1000, 2400, 3900);
    Label19.move(3000, 5000, 2400, 270);
    Command4.move(3000, 5300, 2400, 360);
    Text3.move(3000, 5720, 2400, 300);
    block.placeColumn(5600, 1000,
                      {.heading = &Label9,
                       .latitude = &Label10,
                       .latitudeUnit = &Label12,
                       .longitude = &Label22,
                       .longitudeUnit = &Label13});
    Frame1.move(5600, 6040, 3760, 660);
    Option1.move(120, 260, 1500, 300);
    Option2.move(1740, 260, 1560, 300);
    Label8.move(9560, 1000, 2700, 270);
    File2.setPattern("*.csv");
    outColumn_.placeStacked(9560, 1300, 2700);
    Command1.move(9560, 5000, 1400, 420);
    Label11.move(11040, 5080, 1220, 270);
    Command5.move(11060, 6600, 1200, 375);
}

void PubGrid::Form_Load() {
    List1.clear();
    Option1.setValue(true);
    Text7.setText("地点緯度経度.csv");
    Text11.setText("ベクトル.csv");
    Text3.setText("");
    Label18.setCaption("");
    Label11.setCaption("");
    missvalue = "null";
    Check100.setValue(1);
    block.load(Ellipsoid::GRS80);
    in_.Dir_Change();
}

void PubGrid::File1_Click() {
    in_.File_Click();
    const std::string name = File1.fileName();
    // A picked name such as "pop.csv" proposes "gis_pop.csv" as the output name; an empty name
    // leaves Text11 as it was.
    if (!name.empty()) Text11.setText("gis_" + name);
}

void PubGrid::Command2_Click() {
    auto run = beginRun();
    if (!run) return;
    readFrom_ = in_.path();
    VectorOrTableRead(data_, {Command2, Label18, List1, in_, Check100, missvalue}, {&Label11});
}

void PubGrid::Command4_Click() { PickToTextGuarded(List1, Text3); }

void PubGrid::Command5_Click() { CloseTool(*this); }

void PubGrid::Command1_Click() {
    if (std::string m = NothingToConvert(data_); !m.empty()) return RefuseRun(Label11, m);
    auto run = beginRun();
    if (!run) return;
    RunButtonScope busy(Command1, "変換中", "変換実行");
    RunLabel status(Label11);
    // Option1 (centre points) chosen writes points; any other state writes four-corner polygons.
    const bool polygons = !Option1.value();
    int column = 0;
    // The variable name typed in Text3 becomes a column index; a refusal names the box by its
    // label and the button that fills it.
    if (RunStatus r = NeededVariable(data_, Text3.text(), {"メッシュ番号の変数", {}, "メッシュ番号↓"}, column); !r)
        return WarningBox(r.message);
    std::vector<MeshBounds> cells;
    // Each record's mesh number is read into its cell bounds before any projection is set up.
    if (RunStatus r = ReadMeshCells(data_, column, cells); !r) return WarningBox(r.message);
    ProjectionOrigin origin;
    // When the block takes its zone from the data, the mean of the cells' middle longitudes is
    // used.
    if (!block.setup(block.wantsZoneFromData() ? MeanMiddleLongitude(cells) : 0, origin)) return;
    // All cells are checked against the projection's reach before conversion, so one far cell
    // stops the run.
    if (RunStatus r = MeshCellsWithinReach(data_, cells, origin, block.ellipsoid()); !r) return WarningBox(r.message);
    VectorData out;
    MeshCellsToPlane(data_, column, cells, polygons, origin, block.ellipsoid(), out, LabelFeedback(Label11));
    // Unlike IdoPoint, the comment also names the read file as typed in Text7.
    out.comment = "外部ファイル[" + Text7.text() + "] " + ProjectionComment(block.ellipsoid(), origin);
    if (!WriteConverted(out, out_.path(), readFrom_, missvalue)) return;
    status.end(kDoneComplete);
}

}  // namespace tv
