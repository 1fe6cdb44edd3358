/*
 * Window of the solar radiation tool. The constructor sets captions, hooks the buttons and lays
 * out controls, and Form_Load puts the default values. Command1 reads the elevation file into
 * data_ through dem_ and remembers its path, and Command2 copies the picked variable name into
 * Text1. Command4 gathers the box texts with settings(), runs TopoLightRun on data_ and writes the
 * extended copy back over the file. Command4 passes its elevation check only after Command1 has
 * read a file, because that check looks the name up in data_.
 */
#include "terrain/topolight.h"

#include "platform/run_button.h"
#include "core/variables.h"
#include "core/numform.h"
#include "core/raster_file.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "core/feedback.h"
#include "core/file_common.h"
#include "kit/label_feedback.h"
#include "kit/show_status.h"
#include "kit/run_write.h"

namespace tv {

TopoLight::TopoLight() : Form("TopoLight") {
    setCaption("日射の計算");
    Label1.setCaption("日射の計算");
    Label16.setCaption(
        "ラスタファイルのメッシュ地形データ（DEM）を使って日射環境の計算を行います．結果は同一ファイルに格納されます．入射固定モードの出力は＜日射＞です．");
    Label7.setCaption("地形ファイル名");
    Command1.setCaption("ファイル読込");
    Label13.setCaption("地形ファイルの変数");
    Command2.setCaption("↓選択");
    Label3.setCaption("標高変数");

    Label17.setCaption("＜地形＞");
    Check4.setCaption("解放角Skylineと地表仰角(度,ElevAngle_方位)");
    Label19.setCaption("方位数");
    Check3.setCaption("方位ごとに仰角を保存");
    Check10.setCaption("斜面方位(度，Azimuth)");
    Check2.setCaption("傾斜(度，Inclination)");
    Label9.setCaption("縦軸(y)の方位　　(北から東まわり)");
    Label8.setCaption("仰角計算の距離範囲");
    Label10.setCaption("m");
    Check1.setCaption("地表仰角は０°以上のみ");
    Label20.setCaption("方位は全て北→東→南→西の向き");

    Label21.setCaption("＜日射＞");
    Check5.setCaption("水平面日射(MJl/m2, Radi_Horiz)");
    Check6.setCaption("斜面日射(MJ/m2, Radi_Slp)");
    Check7.setCaption("投影面日射量(MJ/m2, Radi_Mesh)");
    Label2.setCaption("期間（元旦からの日数　1-365）");
    Label4.setCaption("日～");
    Label5.setCaption("日");
    Label6.setCaption("時間帯 (0-24)");
    Label12.setCaption("時～");
    Label14.setCaption("時");
    Label15.setCaption("調査地の北緯");
    Label22.setCaption("度");
    Label23.setCaption("大気透過率");
    Label24.setCaption("％");
    Label25.setCaption("曇雨天大気透過率");
    Label26.setCaption("％");
    Label27.setCaption("曇雨天確率");
    Label28.setCaption("％");
    Check8.setCaption("入射固定モード");
    Label29.setCaption("入射方位(度，Azimuth)");
    Label30.setCaption("傾斜(度，Inclination)");
    Label31.setCaption("断面での強度");

    Command4.setCaption("実行");
    Command5.setCaption("終了");

    // A double click in List1 is forwarded to Command2, so it picks the variable like the button.
    TV_CLICKS(Command1, Command2, Command4, Command5)
    DblClickForward(List1, Command2);
    layout();
}

void TopoLight::layout() {
    setSize(15000, 9600);
    Label1.move(120, 120, 4200, 300);
    Label16.move(4500, 120, 10300, 480);

    // The file.
    Label7.move(120, 720, 4200, 255);
    // dem_ owns the file picker, the read button and the variable list, and places them as one
    // block in this column.
    dem_.place(120, 1000, 4200, 2200, 20);
    Command2.move(120, 7900, 900, 330);
    Label3.move(1120, 7940, 1000, 255);
    Text1.move(2200, 7910, 2120, 300);

    // Terrain.
    Label17.move(4500, 720, 4800, 255);
    Check4.move(4500, 1020, 4800, 300);
    Label19.move(4800, 1400, 1000, 255);
    Text13.move(5900, 1370, 900, 300);
    Check3.move(4800, 1740, 4500, 300);
    Check10.move(4500, 2120, 4800, 300);
    Check2.move(4500, 2460, 4800, 300);
    Label9.move(4500, 2880, 3600, 255);
    Text9.move(8200, 2850, 1100, 300);
    Label8.move(4500, 3260, 2200, 255);
    Text7.move(6800, 3230, 1300, 300);
    Label10.move(8200, 3260, 300, 255);
    Check1.move(4500, 3640, 4800, 300);
    Label20.move(4500, 4020, 4800, 255);

    // Radiation.
    Label21.move(9500, 720, 5300, 255);
    Check5.move(9500, 1020, 5300, 300);
    Check6.move(9500, 1360, 5300, 300);
    Check7.move(9500, 1700, 5300, 300);
    Label2.move(9500, 2100, 5300, 255);
    Text3.move(9500, 2380, 800, 300);
    Label4.move(10400, 2410, 500, 255);
    Text4.move(11000, 2380, 800, 300);
    Label5.move(11900, 2410, 300, 255);
    Label6.move(9500, 2780, 5300, 255);
    Text5.move(9500, 3060, 800, 300);
    Label12.move(10400, 3090, 500, 255);
    Text6.move(11000, 3060, 800, 300);
    Label14.move(11900, 3090, 300, 255);
    Label15.move(9500, 3480, 2000, 255);
    Text8.move(11600, 3450, 900, 300);
    Label22.move(12600, 3480, 300, 255);
    Label23.move(9500, 3860, 2000, 255);
    Text10.move(11600, 3830, 900, 300);
    Label24.move(12600, 3860, 300, 255);
    Label25.move(9500, 4240, 2000, 255);
    Text12.move(11600, 4210, 900, 300);
    Label26.move(12600, 4240, 300, 255);
    Label27.move(9500, 4620, 2000, 255);
    Text2.move(11600, 4590, 900, 300);
    Label28.move(12600, 4620, 300, 255);
    Check8.move(9500, 5060, 5300, 300);
    Label29.move(9800, 5440, 2600, 255);
    Text14.move(12500, 5410, 1000, 300);
    Label30.move(9800, 5820, 2600, 255);
    Text15.move(12500, 5790, 1000, 300);
    Label31.move(9800, 6200, 2600, 255);
    Text16.move(12500, 6170, 1000, 300);

    // Label11, under the run button, is the status line that file reading, run progress and
    // RunLabel all write to.
    Command4.move(4500, 4600, 1500, 450);
    Label11.move(4500, 5160, 4800, 255);
    Command5.move(13800, 8700, 1000, 375);
}

// Defaults: 32 azimuths, grid azimuth 0, search range 5000 m, elevation angles floored at 0, days
// 1 to 365, hours 0 to 24, latitude 35, transmittance 70 %, cloudy transmittance 40 % and cloud
// chance 52 %. Every output is unticked, and the fixed beam boxes start empty.
void TopoLight::Form_Load() {
    Text11.setText("地形DEM.csv");
    Text1.setText("");
    Text13.setText("32");
    Text9.setText("0");
    Text7.setText("5000");
    for (CheckBox* c : {&Check2, &Check3, &Check4, &Check5, &Check6, &Check7, &Check8, &Check10}) c->setValue(0);
    Check1.setValue(1);
    Text3.setText("1");
    Text4.setText("365");
    Text5.setText("0");
    Text6.setText("24");
    Text8.setText("35");
    Text10.setText("70");
    Text12.setText("40");
    Text2.setText("52");
    for (TextBox* t : {&Text14, &Text15, &Text16}) t->setText("");
    Label11.setCaption("");
    Label18.setCaption("");
    List1.clear();
    // missvalue is used both when reading the file and when writing it back, so missing cells
    // round-trip as the same text.
    missvalue = "null";
}

void TopoLight::Command1_Click() {
    // When beginRun gives nothing, the click does nothing. Its guard object lives for the whole
    // handler.
    auto run = beginRun();
    if (!run) return;
    if (Text11.text().empty()) {
        WarningBox("地形データのファイル名を指定してください");
        return;
    }
    // The returned path is kept so that Command4 writes the results back to the file actually
    // read, even if the name box has changed since.
    readPath_ = dem_.load(data_, missvalue, "100% 読込完了", Label11);
}

void TopoLight::Command2_Click() { PickToText(List1, Text1); }

// Copies the box texts unparsed. TopoLightRun parses them and checks their ranges, so a wrong
// entry is reported by the run, not here.
TopoLightSettings TopoLight::settings() const {
    TopoLightSettings s;
    s.elevation = Text1.text();
    s.horizon = Check4.checked();
    s.azimuths = Text13.text();
    s.eachAzimuth = Check3.checked();
    s.aspect = Check10.checked();
    s.slope = Check2.checked();
    s.t9 = Text9.text();
    s.distance = Text7.text();
    s.positiveOnly = Check1.checked();
    s.horizontal = Check5.checked();
    s.onSlope = Check6.checked();
    s.perMapArea = Check7.checked();
    s.fixed = Check8.value() != 0;
    s.firstDay = Text3.text();
    s.lastDay = Text4.text();
    s.firstHour = Text5.text();
    s.lastHour = Text6.text();
    s.latitude = Text8.text();
    s.clear = Text10.text();
    s.cloudy = Text12.text();
    s.cloudChance = Text2.text();
    s.beamAzimuth = Text14.text();
    s.beamElevation = Text15.text();
    s.beamIntensity = Text16.text();
    return s;
}

void TopoLight::Command4_Click() {
    auto run = beginRun();
    if (!run) return;
    // A refusal leaves no caption of an earlier run in the label.
    RunLabel status(Label11);
    const TopoLightSettings s = settings();
    // The same check TopoLightRun makes first, done here so the warning appears before the button
    // switches to its busy caption.
    if (FirstRasterVariableIndex(data_, s.elevation) == 0) {
        WarningBox("標高変数(DEM)が違います");
        return;
    }
    // Shows the running caption on Command4 for the length of the run and restores the run caption
    // when the scope ends.
    RunButtonScope busy(Command4, "実行中", "実行");
    Feedback progress = LabelFeedback(Label11);
    RasterData out;
    // data_ is only read, and the new variables go into out. A second run therefore starts again
    // from the data as read, not from the last results.
    TopoLightResult r = TopoLightRun(data_, s, out, progress);
    if (!r.ok) {
        // A run stopped by the window's close has nothing to tell.
        if (!r.message.empty()) WarningBox(r.message);
        return;
    }
    FileContext ctx;
    ctx.missvalue = missvalue;
    ctx.progress = progress;
    // The new variables go back into the elevation file read, under the
    // name the box shows now.
    const WriteBackScope back(readPath_);
    // If the write stops or fails, ShowIfStopped reports it and the handler returns before
    // status.end(), so no completion caption is shown.
    if (ShowIfStopped(RasterFileWrite(trio_.path(), out, ctx))) return;
    status.end();
}

// Closes this tool window.
void TopoLight::Command5_Click() { CloseTool(*this); }

}  // namespace tv
