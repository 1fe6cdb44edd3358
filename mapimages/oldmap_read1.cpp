/*
 * Builds and runs the first step of the latitude/longitude map import: it sets the Japanese
 * captions, places the controls, and on load fills in default names and the coordinate block. The
 * BMP input slot and the CSV output slot each sit in an OutputColumn placed by layout. The
 * coordinate-system block owns the list, the two origin text boxes, the help label and the datum
 * frame. The read button opens OldmapRead, which reads these controls. The end button passes this
 * window and OldmapRead to ClosePairDialog.
 */
#include "mapimages/oldmap_read1.h"

#include "kit/close_pair.h"
#include "platform/app.h"

namespace tv {

OldmapRead1::OldmapRead1() : Form("OldmapRead1") {
    setCaption("緯度経度での地図画像の読込");
    Label1.setCaption(
        "色深度24bit非圧縮のBMP画像ファイルを読んでGISのファイルにします．(1)このフォームでファイル名と座標系を設定，"
        "次のフォームで(2)コントロールポイント（四隅の緯度・経度）の指定を行います．");
    Label2.setCaption("ステップ１：　ファイル名と座標系の設定");
    Label3.setCaption("読込BMPファイル");
    Label4.setCaption("BMPファイル名");
    Label7.setCaption("書出ファイル");
    Label8.setCaption("書出ファイル名");
    Label10.setCaption("座標系を設定");
    Label11.setCaption("GISファイルの座標系原点");
    Label12.setCaption("緯度（10進）");
    Label13.setCaption("経度（10進）");
    Label5.setCaption("度");
    Label14.setCaption("度");
    block.Frame1000.setCaption("もと地図の緯度経度");
    Command1.setCaption("ファイル読込");
    Command5.setCaption("終了");
    File1.setPattern("*.bmp");
    File2.setPattern("*.csv");

    // A single click on a row applies it.
    block.List2.Click = [this] { block.Command3_Click(); };
    TV_CLICKS(Command1, Command5)
    layout();
}

void OldmapRead1::layout() {
    setSize(13400, 8700);
    Label1.move(120, 120, 13000, 560);
    Label2.move(120, 780, 6000, 255);
    // The input and the output file, side by side.
    Label3.move(120, 1100, 4000, 255);
    // The input column starts under Label3 at the same left edge of 120; the output column repeats
    // it at 4320, which is 120 + 4000 + 200.
    inColumn_.placeStacked(120, 1400, 4000, 1600, 1600);
    Label7.move(4320, 1100, 4000, 255);
    outColumn_.placeStacked(4320, 1400, 4000, 1600, 1600);
    // The coordinate system and the datum.
    constexpr int L = 8520, W = 4700;
    Label10.move(L, 1100, W, 255);
    block.List2.move(L, 1400, W, 1800);
    Label11.move(L, 3300, W, 255);
    Label12.move(L, 3640, 1300, 255);
    block.Text1.move(L + 1340, 3600, 2100, 300);
    Label5.move(L + 3480, 3640, 300, 255);
    Label13.move(L, 4000, 1300, 255);
    block.Text2.move(L + 1340, 3960, 2100, 300);
    Label14.move(L + 3480, 4000, 300, 255);
    // Command3 sits at the right end of the column (L + W − 560), level with the two origin text
    // boxes.
    block.Command3.move(L + W - 560, 3600, 560, 660);
    block.Label17.move(L, 4380, W, 1600);
    block.Frame1000.move(L, 6040, W, 660);
    block.Option1001.move(120, 280, 1800, 300);
    block.Option1002.move(W / 2, 280, 1800, 300);
    Command1.move(4320, 5900, 2000, 450);
    Label18.move(120, 6500, 8000, 255);
    Command5.move(L + W - 1400, 6800, 1400, 420);
}

void OldmapRead1::Form_Load() {
    Text7.setText("入力画像.bmp");
    Text11.setText("GISファイル.csv");
    Label18.setCaption("");
    // The datum choice starts at the Bessel ellipsoid each time the window loads.
    block.load(Ellipsoid::Bessel);
    Command1.setEnabled(true);
    // The missing-value marker is reset to the text "null" on every load.
    missvalue = "null";
}

void OldmapRead1::Command1_Click() {
    // Command1 is enabled again only by Form_Load, so it stays off until the next time this window
    // is loaded.
    Command1.setEnabled(false);
    App::instance().show("OldmapRead");
}

void OldmapRead1::Command5_Click() { ClosePairDialog(*this, "OldmapRead"); }

}  // namespace tv
