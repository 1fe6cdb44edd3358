#include "mapimages/bmp_read1.h"

#include "kit/close_pair.h"
#include "platform/app.h"
#include "platform/run_button.h"

namespace tv {

BmpRead1::BmpRead1() : Form("BmpRead1") {
    setCaption("BMP画像ファイルの読込");
    Label9.setCaption("ステップ１：　ファイル読み込み");
    Label24.setCaption(
        "色深度24bit非圧縮のBMP画像ファイルを読んでラスタ・ファイルに変換します． "
        "(1)このフォームでファイル名設定，次のフォームで(2)コントロールポイントの指定と，読込範囲の指定を行います．");
    Label1.setCaption("読込BMPファイル");
    Label2.setCaption("書出ラスタ・ファイル");
    Command1.setCaption("ファイル読込");
    Command5.setCaption("終了");
    File1.setPattern("*.bmp");
    File2.setPattern("*.csv");
    TV_CLICKS(Command1, Command5)
    layout();
}

void BmpRead1::layout() {
    setSize(9300, 7200);
    Label9.move(120, 120, 8900, 255);
    Label24.move(120, 440, 8900, 560);
    Label1.move(120, 1100, 4300, 255);
    inColumn_.placeStacked(120, 1400, 4300, 1700, 1700);
    Label2.move(4720, 1100, 4300, 255);
    outColumn_.placeStacked(4720, 1400, 4300, 1700, 1700);
    Command1.move(120, 5820, 2000, 450);
    Command5.move(7620, 5820, 1400, 450);
}

void BmpRead1::Form_Load() {
    Text7.setText("入力画像.bmp");
    Text11.setText("raster.csv");
    Command1.setEnabled(true);
    Command1.setCaption("ファイル読込");
}

void BmpRead1::Form_Unload(int&) {
    // Closing either window of the pair closes both.
    App& app = App::instance();
    if (Form* working = app.find("BmpRead")) app.unload(*working);
}

void BmpRead1::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    // The button stays busy while the map window is open: it is opened once
    // per pair. It comes back only when the map window could not be opened.
    RunButtonScope busy(Command1, "読込中");
    letEventsThrough();
    if (App::instance().find("BmpRead1") != this) return;
    if (App::instance().show("BmpRead")) busy.keep();
}

void BmpRead1::Command5_Click() { ClosePairDialog(*this, "BmpRead"); }

}  // namespace tv
