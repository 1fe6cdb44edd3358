/*
 * Sets up the digitising editor's window and its lifetime. The constructor gives captions and
 * binds each control's event to its handler. layout places the control column, the GPS frame and
 * the picture side by side. Form_Load, abandon and Form_Unload decide whether the window stays,
 * closes after a failed load, or closes after the unsaved-data question.
 */
#include "digitise/vector_in.h"

#include "core/file_common.h"
#include "core/read_file.h"
#include "digitise/vector_in1.h"
#include "platform/app.h"
#include "platform/textfile.h"

namespace tv {

VectorIn::VectorIn() : Form("VectorIn") {
    setCaption("ベクトル図形のマウス入力");
    Label3.setCaption("背景画像の上でマウスをクリックして座標を指定し，図形を入力します");
    Frame1.setCaption("図形のタイプ");
    Option1.setCaption("Point");
    Option2.setCaption("Line");
    Option3.setCaption("Polygon");
    Option4.setCaption("Tree");
    Option5.setCaption("Area");
    Frame2.setCaption("Area入力");
    Check1.setCaption("内縁");
    Command9.setCaption("次の縁");
    Frame3.setCaption("Tree入力");
    Command7.setCaption("次の枝");
    Label6.setCaption("頂点数");
    Label7.setCaption("Sub図形数");
    Command10.setCaption("始めから");
    Command3.setCaption("直前の頂点を削除");
    Label12.setCaption("属性変数値（半角コンマ区切）");
    Label15.setCaption(" 001個");
    Label16.setCaption("図形の固有名");
    Command1.setCaption("↑図形を登録");
    Label9.setCaption("図形タイプ，　図形名，　属性値");
    Command16.setCaption("↑");
    Command17.setCaption("↓");
    Command11.setCaption("複写");
    Command18.setCaption("複写逆");
    Command8.setCaption("図形編集");
    Command4.setCaption("図形削除");
    Command6.setCaption("ファイルに保存");
    Label10.setCaption("表示倍率(%)");
    Command5.setCaption("拡大縮小を適用");
    Label25.setCaption("実座標");
    Label13.setCaption("X");
    Label22.setCaption("Y");
    Command2.setCaption("終了");
    Check100.setCaption("ベクトルファイルのチェック省略");

    // The display pixel arguments are dropped; the real position kept here is where the next click
    // enters a vertex.
    Picture1.MouseMove = [this](int, int, double x, double y) { Picture1_MouseMove(x, y); };
    TV_CLICKS(Picture1, Command1)
    Text1.KeyDown = [this](int& k, int) {
        // Enter (13) or the down arrow (40) in the values box registers the figure.
        if (k == 13 || k == 40) Command1_Click();
    };
    Text1.Change = [this] { Text1_Change(); };
    TV_CLICKS(Command10, Command3, Command9, Command7, Command11, Command18, Command8)
    List1.DblClick = [this] { Command8_Click(); };
    TV_CLICKS(Command4)
    Command16.Click = [this] { List1.setTopIndex(0); };
    Command17.Click = [this] { List1.setTopIndex(List1.listCount() - 1); };
    TV_CLICKS(Command6)
    gps.onFix = [this](double xx, double yy) { GpsFix(xx, yy); };
    TV_CLICKS(Command2)
    Command5.Click = [this] {
        // Zoom, and Enter in the zoom box, act only once the load has finished.
        if (ready) view.ZoomApply();
    };
    Text7.KeyDown = [this](int& k, int) {
        if (ready) view.EnterApplies(k);
    };
    Command15.Click = [this] { view.ImageMoveToggle(); };
    layout();
}

void VectorIn::layout() {
    // The controls stand in a column left of the picture, which the zoom
    // sizes (241 display pixels beside it).
    Label3.move(60, 60, 3360, 480);
    Frame1.move(60, 560, 3360, 900);
    Option1.move(120, 240, 1000, 280);
    Option2.move(1140, 240, 1000, 280);
    Option3.move(2160, 240, 1140, 280);
    Option4.move(120, 560, 1000, 280);
    Option5.move(1140, 560, 1000, 280);
    Frame2.move(60, 1500, 1650, 680);
    Check1.move(100, 280, 720, 300);
    Command9.move(860, 240, 740, 360);
    Frame3.move(1770, 1500, 1650, 680);
    Command7.move(120, 240, 1000, 360);
    Label6.move(60, 2240, 700, 255);
    Label4.move(780, 2240, 600, 255);
    Label7.move(1440, 2240, 1100, 255);
    Label5.move(2560, 2240, 600, 255);
    Command10.move(60, 2540, 1100, 360);
    Command3.move(1220, 2540, 2200, 360);
    Label12.move(60, 2960, 2600, 255);
    Label15.move(2700, 2960, 720, 255);
    Text1.move(60, 3230, 3360, 300);
    Label16.move(60, 3590, 1450, 255);
    Text2.move(1560, 3570, 1860, 300);
    Command1.move(60, 3920, 3360, 380);
    Label14.move(60, 4350, 3360, 255);
    Label9.move(60, 4630, 3360, 255);
    List1.move(60, 4900, 2900, 1200);
    Command16.move(3000, 4900, 420, 360);
    Command17.move(3000, 5740, 420, 360);
    Command11.move(60, 6160, 760, 360);
    Command18.move(860, 6160, 760, 360);
    Command8.move(1660, 6160, 880, 360);
    Command4.move(2580, 6160, 840, 360);
    Command6.move(60, 6580, 3360, 360);
    Label10.move(60, 7020, 1260, 255);
    Text7.move(1340, 6990, 660, 300);
    Command5.move(2040, 6960, 1380, 360);
    Command15.move(60, 7380, 1900, 360);
    Label18.move(2020, 7430, 1400, 255);
    Label25.move(60, 7820, 640, 255);
    Label13.move(720, 7820, 180, 255);
    Label23.move(900, 7820, 1000, 255);
    Label22.move(1960, 7820, 180, 255);
    Label24.move(2140, 7820, 1280, 255);
    Check100.move(60, 8180, 2300, 300);
    Command2.move(2400, 8140, 1020, 360);
    // The GPS frame stands in a second column between them.
    gps.Frame4.move(3480, 60, gps.Frame4.width(), gps.Frame4.height());
    // The picture starts to the right of both columns. With the frame width of 3360 twips set by
    // the GPS frame, extraSideTwips is 3480 and the picture's left edge is 3420 + 3480 = 6900.
    view.extraSideTwips = gps.Frame4.width() + 120;
    Picture1.move(3420 + view.extraSideTwips, 0, 3000, 3000);
}

void VectorIn::setTypeOptions(bool on) {
    for (OptionButton* o : {&Option1, &Option2, &Option3, &Option4, &Option5}) o->setEnabled(on);
}

void VectorIn::focusValues() { Text1.setFocus(); }

void VectorIn::Form_Load() {
    // A failed load has already shown its message, so abandon only closes.
    if (!load()) abandon();
}

// A load that failed has told its reason: the editor closes again and the
// settings window, its progress line cleared, is ready for another try.
void VectorIn::abandon() {
    // Cleared so that the zoom handlers do nothing while the window closes.
    ready = false;
    disableInputsExcept(Command2);
    App& app = App::instance();
    // The settings window may be gone; its progress line is cleared only when it is found.
    if (VectorIn1* settings = app.find<VectorIn1>("VectorIn1")) settings->Label19.setCaption("");
    app.unload(*this);
}

void VectorIn::Form_Unload(int& cancel) {
    // With unsaved figures the user may keep the window (cancel = 1). A confirmed exit also closes
    // the settings window, which otherwise stays open.
    if (Unsaved == 1) {
        if (!QuestionBox("まだデータを保存していません．終了しますか？")) {
            cancel = 1;
            return;
        }
        App& app = App::instance();
        if (Form* s = app.find("VectorIn1")) app.unload(*s);
    }
    // Stops the timer and closes the serial port whether or not GPS input was running.
    gps.close();
    RemoveWorkFile(kViewPictureFile);
}

// This goes through Form_Unload, so the unsaved-data question still applies.
void VectorIn::Command2_Click() { App::instance().unload(*this); }

}  // namespace tv
