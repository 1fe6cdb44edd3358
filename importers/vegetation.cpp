/*
 * Window for importing vegetation survey data. When the folder or survey year changes, Dir1_Change
 * records whether the survey's data file and the four legend files are in the folder, setting
 * DataFileFound and LegendCount. Command1_Click checks that record again, reads the x/y range and
 * the coordinate system, runs VegetationRun into the chosen output, and shows the automatically
 * chosen meridian in the longitude box.
 */
#include "importers/vegetation.h"

#include "core/numform.h"
#include "importers/vegetation_mesh.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "platform/run_button.h"
#include "kit/label_feedback.h"
#include "kit/run_write.h"

namespace tv {

namespace {

bool Listed(const FileListBox& list, const std::string& name) {
    // Compares each listed name exactly; the list holds only the "*.csv" files set as its pattern.
    for (int i = 0; i < list.listCount(); ++i)
        if (list.list(i) == name) return true;
    return false;
}

void DefaultWhenEmpty(TextBox& box, const char* value) {
    // Only an entirely empty box gets the default; blanks are left for StrictNumber to reject.
    if (box.text().empty()) box.setText(value);
}

}  // namespace

Vegetation::Vegetation() : Form("Vegetation") {
    setCaption("全国1km格子点の植生データ読込");
    Label1.setCaption("環境省「植生調査　３次メッシュデータ」の読込");
    Label2.setCaption(
        "全国で一つのデータファイルなので，読み込む範囲を指定してください．凡例ファイル（4つ）とデータファイルは"
        "同じフォルダに置いてください．");
    Label4.setCaption("データのフォルダ");
    Label22.setCaption("書き出すファイル");
    Label23.setCaption("書出ファイル名");
    Label24.setCaption("（point格子のベクトルファイル）");
    Frame1.setCaption("調査年");
    Option1.setCaption("第４回(1988-1992)");
    Option2.setCaption("第５回(1992-1996)");
    Label6.setCaption("読み込む範囲");
    Label7.setCaption("平面直角座標か原点がゼロのUTM座標（座標系による）");
    Label8.setCaption("ｘ方向");
    Label9.setCaption("(西から東へ)");
    Label10.setCaption("ｙ方向");
    Label11.setCaption("(南から北へ)");
    Label12.setCaption("m ～");
    Label13.setCaption("m");
    Label14.setCaption("m ～");
    Label15.setCaption("m");
    Command1.setCaption("読込実行");
    Command5.setCaption("終了");
    File1.setPattern("*.csv");
    File2.setPattern("*.csv");

    Drive1.Change = [this] { Dir1.setPath(Drive1.currentFolder()); };
    Dir1.Change = [this] { Dir1_Change(); };
    // The data file's name depends on the survey year, so changing the option checks the folder
    // again.
    Option1.Click = [this] { Dir1_Change(); };
    Option2.Click = [this] { Dir1_Change(); };
    TV_CLICKS(Command1, Command5)
    layout();
}

void Vegetation::layout() {
    setSize(11400, 9940);
    Label1.move(120, 60, 8000, 360);
    Label2.move(120, 480, 11000, 600);

    Label4.move(120, 1200, 3600, 255);
    Drive1.move(120, 1480, 3600, 300);
    Dir1.move(120, 1860, 3600, 2000);
    File1.move(120, 3920, 3600, 1400);
    Label5.move(120, 5400, 3600, 500);

    Label22.move(3900, 1200, 3600, 255);
    output_.placeStacked(3900, 1480, 3600, 2020, 1400);
    Label24.move(3900, 6020, 3600, 255);

    Frame1.move(7680, 1200, 3480, 1000);
    Option1.move(120, 260, 3200, 300);
    Option2.move(120, 600, 3200, 300);
    Label6.move(7680, 2320, 3480, 255);
    Label7.move(7680, 2600, 3480, 500);
    Label8.move(7680, 3180, 700, 255);
    Label9.move(8400, 3180, 1800, 255);
    Text3.move(7680, 3460, 1100, 300);
    Label12.move(8820, 3490, 500, 255);
    Text4.move(9360, 3460, 1100, 300);
    Label13.move(10500, 3490, 300, 255);
    Label10.move(7680, 3860, 700, 255);
    Label11.move(8400, 3860, 1800, 255);
    Text5.move(7680, 4140, 1100, 300);
    Label14.move(8820, 4170, 500, 255);
    Text6.move(9360, 4140, 1100, 300);
    Label15.move(10500, 4170, 300, 255);
    Command1.move(7680, 4700, 1600, 450);
    Label3.move(7680, 5260, 3480, 255);

    coords_.place(120, 6500,
                  {.heading = &Label16,
                   .latitude = &Label18,
                   .latitudeUnit = &Label20,
                   .longitude = &Label19,
                   .longitudeUnit = &Label21});
    Command5.move(9960, 9000, 1200, 375);
}

void Vegetation::Form_Load() {
    coords_.Text1.setText("");
    coords_.Text2.setText("");
    Text3.setText("-500000");
    Text4.setText("500000");
    Text5.setText("-500000");
    Text6.setText("500000");
    Text11.setText("植生.csv");
    Label3.setCaption("");
    Label5.setCaption("ディレクトリを選択してください");
    // The fifth survey is the default choice.
    Option2.setValue(true);
    missvalue = "null";
    coords_.load(Ellipsoid::Bessel);
    // Checks the starting folder, so the status label is correct as soon as the window opens.
    Dir1_Change();
}

void Vegetation::Dir1_Change() {
    File1.setPath(Dir1.path());
    letEventsThrough();
    // Only the data file of the chosen survey counts; a folder holding just the other survey's
    // file is refused.
    DataFileFound = (Option1.value() && Listed(File1, VegetationDataFile(4))) ||
                    (Option2.value() && Listed(File1, VegetationDataFile(5)));
    // Reset first, so a folder without the data file also reports zero legends.
    LegendCount = 0;
    if (!DataFileFound) {
        Label5.setCaption("ディレクトリを選択してください");
        return;
    }
    for (const char* legend : {kVegSizendo, kVegGunraku, kVegSyuyaku, kVegKubun})
        if (Listed(File1, legend)) ++LegendCount;
    // All four legend files must be present; any fewer asks for the legends to be downloaded.
    Label5.setCaption(LegendCount == 4 ? "データのディレクトリです"
                                       : "植生調査共通凡例コード等をダウンロードしてください");
}

void Vegetation::Command5_Click() { CloseTool(*this); }

void Vegetation::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    // A refused run leaves no caption of an earlier one.
    RunLabel status(Label3, "");
    // Checks the folder again at run time, because its files may have changed since the last
    // check.
    Dir1_Change();
    if (!DataFileFound || LegendCount != 4) {
        WarningBox("必要なファイルが不足しています．凡例ファイルとデータファイルを両方ともダウンロードしてください．");
        return;
    }
    VegetationSettings s;
    s.zoneFromData = coords_.wantsZoneFromData();
    // When the zone is to come from the data, the origin is left to the run. Otherwise a failed
    // setup ends the click.
    if (!s.zoneFromData && !coords_.setup(0, s.origin)) return;
    // Empty range boxes get ±500000, written back into the boxes, so the range used can be seen.
    DefaultWhenEmpty(Text3, "-500000");
    DefaultWhenEmpty(Text5, "-500000");
    DefaultWhenEmpty(Text4, "500000");
    DefaultWhenEmpty(Text6, "500000");
    letEventsThrough();
    // A single warning covers all four boxes; any value that is not a plain number stops the run.
    if (!StrictNumber(Text3.text(), s.xFrom) || !StrictNumber(Text4.text(), s.xTo) ||
        !StrictNumber(Text5.text(), s.yFrom) || !StrictNumber(Text6.text(), s.yTo)) {
        WarningBox("読み込む範囲を半角の数値で入力してください");
        return;
    }
    RunButtonScope busy(Command1, "変換中", "読込実行");
    s.folder = Dir1.path();
    s.survey = Option1.value() ? 4 : 5;
    s.output = out_.path();
    s.ellipsoid = coords_.ellipsoid();
    const VegetationResult r = VegetationRun(s, LabelFeedback(Label3));
    // Done before the result is checked, so the meridian chosen is shown even when the run then
    // fails.
    if (r.zoneChosen) coords_.Text2.setText(NumberText(r.meridian));
    if (!r.ok) {
        WarningBox(r.message);
        return;
    }
    // The completion caption is set only on success; every earlier return leaves the label empty.
    status.end(kDoneComplete);
}

}  // namespace tv
