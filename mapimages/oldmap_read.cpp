/*
 * The four-corner map window loads the BMP that OldmapRead1 names, collects four corners and runs
 * the conversion. A click stores a corner's image position in Corners[CornerNo - 1], and "地点を登録"
 * adds its typed longitude and latitude, then advances CornerNo. When CornerNo reaches 5,
 * CornerSetup projects the corners, proposes the divisions and the cell grid, and sets GridReady.
 * The run needs ready, CornerNo 5 and GridReady. It writes a raster or a point grid from copies of
 * the corners, the origin and the grid. Clearing, saving and reading the list all work through
 * CornerNo and Corners.
 */
#include "mapimages/oldmap_read.h"

#include "kit/coord_block.h"
#include "core/file_common.h"
#include "core/numform.h"
#include "kit/close_pair.h"
#include "core/bmp_file_read.h"
#include "mapimages/map_marks.h"
#include "mapimages/map_messages.h"
#include "mapimages/oldmap_read1.h"
#include "mapimages/point_list.h"
#include "platform/app.h"
#include "platform/run_button.h"
#include "platform/textfile.h"
#include "kit/label_feedback.h"
#include "kit/show_status.h"
#include "kit/run_write.h"

namespace tv {

namespace {

const char* const kNoImage = "BMP画像が読み込まれていません";
const char* const kEnoughCorners = "コントロールポイントは十分です";

}  // namespace

OldmapRead::OldmapRead() : Form("OldmapRead") {
    setCaption("四隅の緯度経度での地図画像の読込");
    Label1.setCaption("緯度経度での地図画像の読込");
    Label2.setCaption("ステップ２：コントロールポイント");
    Label3.setCaption("地形図の四隅の地点をマウスでクリックし，緯度・経度座標をキーボードから入れる．");
    Label35.setCaption("左下，左上，右上，右下の４点を指定");
    Label9.setCaption("経度（10進）");
    Label6.setCaption("緯度（10進）");
    Label16.setCaption("度");
    Label17.setCaption("分");
    Label28.setCaption("秒");
    Label31.setCaption("度");
    Label34.setCaption("分");
    Label36.setCaption("秒");
    Command1.setCaption("地点を登録");
    Label5.setCaption("地点名，緯度，経度");
    Command4.setCaption("全削除");
    Command3.setCaption("保存");
    Command8.setCaption("読込");
    Option1.setCaption("Pointのグリッドとして読込む");
    Label20.setCaption("区切数");
    Label12.setCaption("経度");
    Label19.setCaption("緯度");
    Option2.setCaption("ラスターファイルとして読み込む");
    Label14.setCaption("画素サイズ");
    Label15.setCaption("m");
    Label40.setCaption("画素数");
    Label39.setCaption("×");
    Label21.setCaption("対象地域幅");
    Label29.setCaption("X　");
    Label32.setCaption("Y");
    Label37.setCaption("m");
    Label38.setCaption("m");
    Command6.setCaption("変換実行");
    Label10.setCaption("表示倍率(%)");
    Command5.setCaption("拡大縮小");
    Command15.setCaption("画像移動モードへ");
    Command2.setCaption("終了");
    Label13.setCaption("X");
    Label22.setCaption("Y");
    Label27.setCaption("Size");
    Label25.setCaption("pixel");

    // Only the display-pixel position x, y is passed on; the two integer arguments are dropped.
    Picture1.MouseMove = [this](int, int, double x, double y) { Picture1_MouseMove(x, y); };
    TV_CLICKS(Picture1, Command1, Command4, Command3, Command8)
    Text1.LostFocus = [this] { Text1_LostFocus(); };
    TV_CLICKS(Command6, Command2)
    Command5.Click = [this] {
        // Zoom and Enter act only once an image is loaded; the move-mode toggle is always live.
        if (ready) view.ZoomApply();
    };
    Text7.KeyDown = [this](int& k, int) {
        if (ready) view.EnterApplies(k);
    };
    Command15.Click = [this] { view.ImageMoveToggle(); };
    layout();
}

void OldmapRead::layout() {
    // The controls stand in a column left of the picture, which the zoom
    // sizes (241 display pixels beside it); the window keeps the whole
    // column at every zoom.
    view.leastHeightTwips = 9850;
    setSize(10950, 9850);
    Label1.move(60, 60, 3360, 255);
    Label2.move(60, 330, 3360, 255);
    Label3.move(60, 600, 3360, 700);
    Label35.move(60, 1320, 3360, 255);
    Label9.move(60, 1600, 1500, 255);
    Label4.move(1600, 1600, 1820, 255);
    Text8.move(60, 1870, 700, 300);
    Label16.move(800, 1900, 240, 255);
    Text3.move(1080, 1870, 560, 300);
    Label17.move(1680, 1900, 240, 255);
    Text5.move(1960, 1870, 1000, 300);
    Label28.move(3000, 1900, 240, 255);
    Label6.move(60, 2190, 1500, 255);
    Text9.move(60, 2460, 700, 300);
    Label31.move(800, 2490, 240, 255);
    Text6.move(1080, 2460, 560, 300);
    Label34.move(1680, 2490, 240, 255);
    Text10.move(1960, 2460, 1000, 300);
    Label36.move(3000, 2490, 240, 255);
    Command1.move(60, 2790, 1500, 340);
    Label5.move(1620, 2830, 1800, 255);
    List1.move(60, 3150, 3360, 840);
    Command4.move(60, 4020, 1080, 340);
    Command3.move(1200, 4020, 1080, 340);
    Command8.move(2340, 4020, 1080, 340);
    Frame1.move(60, 4390, 3360, 1780);
    Option1.move(100, 220, 3160, 280);
    Label20.move(300, 530, 620, 255);
    Label12.move(940, 530, 420, 255);
    Text2.move(1380, 500, 600, 300);
    Label19.move(2020, 530, 420, 255);
    Text4.move(2460, 500, 600, 300);
    Option2.move(100, 860, 3160, 280);
    Label14.move(300, 1170, 1000, 255);
    Text1.move(1320, 1140, 1600, 300);
    Label15.move(2960, 1170, 240, 255);
    Label40.move(300, 1480, 700, 255);
    Label41.move(1020, 1480, 800, 255);
    Label39.move(1840, 1480, 240, 255);
    Label42.move(2100, 1480, 800, 255);
    Label21.move(60, 6200, 1000, 255);
    Label29.move(1080, 6200, 240, 255);
    Label30.move(1340, 6200, 1760, 255);
    Label37.move(3120, 6200, 240, 255);
    Label32.move(1080, 6470, 240, 255);
    Label33.move(1340, 6470, 1760, 255);
    Label38.move(3120, 6470, 240, 255);
    Command6.move(60, 6760, 1400, 340);
    Label11.move(1520, 6800, 1900, 255);
    Label10.move(60, 7150, 1100, 255);
    Text7.move(1180, 7120, 600, 300);
    Command5.move(1820, 7100, 1000, 340);
    Command15.move(60, 7470, 1700, 340);
    Label18.move(1800, 7510, 700, 255);
    Command2.move(2520, 7470, 900, 340);
    Label13.move(60, 7850, 180, 255);
    Label23.move(260, 7850, 1000, 255);
    Label22.move(1300, 7850, 180, 255);
    Label24.move(1500, 7850, 1000, 255);
    // The picture's and the output's names take a row of two lines each.
    Label7.move(60, 8120, 3360, 460);
    Label8.move(60, 8590, 3360, 460);
    Label27.move(60, 9060, 500, 255);
    Label26.move(600, 9060, 1800, 255);
    Label25.move(2440, 9060, 600, 255);
    Picture1.move(3420, 0, 3000, 3000);
}

// The settings window is found by name and may be absent, so every caller here checks for null.
OldmapRead1* OldmapRead::settings() const { return App::instance().find<OldmapRead1>("OldmapRead1"); }

// These are the first four table entries whatever CornerNo is; the callers use them only once
// CornerNo has reached 5.
CornerSet OldmapRead::firstFour() const { return {Corners[0], Corners[1], Corners[2], Corners[3]}; }

// Returns true when it has refused, so callers return at once.
bool OldmapRead::refuseWithoutImage() {
    if (ready) return false;
    WarningBox(kNoImage);
    return true;
}

void OldmapRead::Form_Load() {
    ready = false;
    view.Reset();
    missvalue = "null";
    CornerNo = 1;
    // The whole table is refilled with default corners, so positions from an earlier image do not
    // survive a reload.
    Corners.assign(kCornerTableSize, Corner{});
    GridReady = false;
    List1.clear();
    for (TextBox* t : {&Text8, &Text3, &Text5, &Text9, &Text6, &Text10}) t->setText("");
    Text2.setText("1");
    Text4.setText("1");
    Text1.setText("1");
    Option2.setValue(true);
    Label11.setCaption("");
    Label4.setCaption(CornerName(1));
    for (Label* l : {&Label30, &Label33, &Label41, &Label42}) l->setCaption("");
    Command6.setEnabled(false);

    // Without the settings window the default names are used, and the image is looked for in the
    // current folder.
    const OldmapRead1* s = settings();
    const std::string name = s ? s->Text7.text() : "入力画像.bmp";
    const std::string out = s ? s->Text11.text() : "GISファイル.csv";
    const std::string path = s ? s->ImagePath() : JoinPath(".", name);
    BmpFileImage bmp;
    // erf is 1 when ShowIfStopped returns true for the read's status; the load then stops with
    // ready still false.
    erf = ShowIfStopped(BmpFileRead(path, bmp, WindowFeedback())) ? 1 : 0;
    // Without an image the corner, list and run buttons refuse with a
    // message; only "終了" does its work.
    if (erf == 1) return;
    Label7.setCaption("BMP: " + name);
    Label8.setCaption("出力: " + out);
    Label26.setCaption("(" + NumberText(bmp.bmppixelx) + " X" + NumberText(bmp.bmppixely) + ")");
    // The pixels move into the view; bmp is not used after this.
    view.image = std::move(bmp.image);
    view.dpmx = bmp.dpmx;
    view.dpmy = bmp.dpmy;
    // ready is set before FirstView, because the view's redraw callback PictureRedraw draws
    // nothing while ready is false.
    ready = true;
    view.FirstView();
}

void OldmapRead::Form_Unload(int&) {
    // The settings window opens a map window once at a time: however this one
    // closes, its "ファイル読込" opens the next.
    if (OldmapRead1* s = settings()) s->Command1.setEnabled(true);
}

void OldmapRead::Command2_Click() { ClosePairViewer(*this, "OldmapRead1"); }

// ------------------------------------------------------------------ picture

std::vector<ImagePosition> OldmapRead::RegisteredCorners() const {
    std::vector<ImagePosition> at;
    // Registered corners are 1 to CornerNo - 1, capped by the table size. For example, CornerNo 3
    // gives two crosses (corners 1 and 2), and CornerNo 5 gives four.
    for (int i = 1; i < CornerNo && i <= kCornerTableSize; ++i) {
        const Corner& c = Corners[static_cast<std::size_t>(i - 1)];
        at.push_back({c.pixelX, c.pixelY});
    }
    return at;
}

void OldmapRead::PictureRedraw() {
    if (!ready) return;
    tv::PictureRedraw(view, Picture1, RegisteredCorners(), kMarkMagenta);
}

void OldmapRead::Picture1_MouseMove(double x, double y) {
    if (!ready) return;
    MouseCoordReadout(view, x, y, Label23, Label24);
}

void OldmapRead::Picture1_Click() {
    if (refuseWithoutImage()) return;
    // In move mode a click recentres the view and records no corner.
    if (view.ImageMoveMode == 1) {
        view.PictureRecenter();
        return;
    }
    // CornerNo 5 means all four corners have their degrees.
    if (CornerNo >= 5) {
        WarningBox(kTooManyPoints);
        return;
    }
    // The position goes into the entry of the corner not yet registered; another click before
    // "地点を登録" overwrites it.
    const std::size_t k = static_cast<std::size_t>(CornerNo - 1);
    Corners[k].pixelX = view.MouseImageX;
    Corners[k].pixelY = view.MouseImageY;
    Label4.setCaption(CornerName(CornerNo));
    // Registered corners are drawn magenta first, then the pending one is drawn cyan over them. A
    // second refresh is needed because PictureRedraw refreshed before the cyan cross was drawn.
    PictureRedraw();
    DrawMark(Picture1, view.frame(), {Corners[k].pixelX, Corners[k].pixelY}, kMarkCyan);
    Picture1.refresh();
    // Only the two degree boxes are cleared; the minute and second boxes keep what was typed.
    Text8.setText("");
    Text9.setText("");
    Text8.setFocus();
}

// ------------------------------------------------------------------ corners

void OldmapRead::Command1_Click() {
    if (refuseWithoutImage()) return;
    // Empty boxes become "0" before anything else, even when the check below then refuses, so an
    // omitted minute or second counts as zero.
    for (TextBox* t : {&Text8, &Text3, &Text5, &Text9, &Text6, &Text10})
        if (t->text().empty()) t->setText("0");
    if (CornerNo < 1 || CornerNo > 4) {
        WarningBox(kEnoughCorners);
        return;
    }
    // A box that holds no number, or signs that contradict, leave the corner
    // unregistered and the boxes as typed.
    double lon = 0, lat = 0;
    const std::string corner = CornerName(CornerNo);
    // The message prefix names the corner and the axis, so a refusal tells which box is at fault.
    if (RunStatus r = DegreesFromTexts(corner + "の経度", Text8.text(), Text3.text(), Text5.text(), lon); !r)
        return WarningBox(r.message);
    if (RunStatus r = DegreesFromTexts(corner + "の緯度", Text9.text(), Text6.text(), Text10.text(), lat); !r)
        return WarningBox(r.message);
    // The pixel position stored here is whatever the last click on this corner put into the entry.
    Corner& c = Corners[static_cast<std::size_t>(CornerNo - 1)];
    c.lon = lon;
    c.lat = lat;
    List1.addItem(CornerListLine(CornerNo, c));
    for (TextBox* t : {&Text8, &Text3, &Text5, &Text9, &Text6, &Text10}) t->setText("");
    ++CornerNo;
    Label4.setCaption(CornerNo == 5 ? std::string(kCornersDone) : CornerName(CornerNo));
    PictureRedraw();
    // The set-up runs by itself after the fourth corner.
    if (CornerNo == 5) CornerSetup();
}

void OldmapRead::CornerSetup() {
    // GridReady is cleared and a generic reason is preset, so every early return below leaves the
    // run refused with a message. The CoordZoneSetup return keeps the preset one.
    GridReady = false;
    SetupMessage = kCornerFault;
    const CornerSet c = firstFour();
    // A corner off the globe projects to numbers that are not finite.
    for (int k = 1; k <= 4; ++k) {
        const Corner& corner = c[static_cast<std::size_t>(k - 1)];
        const std::string name = CornerName(k);
        if (std::string m = PositionRangeMessage(corner.lat, corner.lon, name + "の緯度", name + "の経度");
            !m.empty()) {
            SetupMessage = m;
            WarningBox(m);
            return;
        }
    }
    EdgePixels = EdgePixelLengths(c);
    std::string across, up;
    // The division proposal fills Text2 and Text4 before the origin is checked, so it appears even
    // when the set-up stops there.
    DivisionProposal(EdgePixels, across, up);
    Text2.setText(across);
    Text4.setText(up);
    OldmapRead1* s = settings();
    // Both origin boxes of the settings window must hold text.
    if (!s || s->block.Text1.text().empty() || s->block.Text2.text().empty()) {
        SetupMessage = kOriginMissing;
        WarningBox(kOriginMissing);
        return;
    }
    ProjectionOrigin origin;
    if (!CoordZoneSetup(s->block.Text1, s->block.Text2, MeanCornerLongitude(c), origin)) return;
    if (std::string m = CornersBeyondReach(c, origin, s->block.ellipsoid()); !m.empty()) {
        SetupMessage = m;
        WarningBox(m);
        return;
    }
    // The projection uses the mean corner longitude passed to CoordZoneSetup above, the settings
    // window's ellipsoid and the edge lengths in pixels.
    Setup = ProjectCorners(c, EdgePixels, origin, s->block.ellipsoid());
    // The extents are shown even when the grid step below fails.
    Label30.setCaption(NumberText(Setup.grid.ExtentX));
    Label33.setCaption(NumberText(Setup.grid.ExtentY));
    if (!Setup.gridDone) {
        SetupMessage = Setup.message;
        WarningBox(Setup.message);
        return;
    }
    // The grid of this set-up becomes the working grid, and its cell size and pixel counts are
    // shown for editing.
    Grid = Setup.grid;
    Text1.setText(NumberText(Grid.CellSize));
    Label41.setCaption(NumberText(Grid.pixelx));
    Label42.setCaption(NumberText(Grid.pixely));
    GridReady = true;
    Command6.setEnabled(true);
}

// Only CornerNo is reset; the table keeps its entries, but with CornerNo 1 no cross is drawn and
// the next corner overwrites entry 1.
void OldmapRead::Command4_Click() {
    if (refuseWithoutImage()) return;
    Command6.setEnabled(false);
    CornerNo = 1;
    GridReady = false;
    List1.clear();
    Text8.setText("");
    Text9.setText("");
    Label4.setCaption(CornerName(1));
    PictureRedraw();
}

void OldmapRead::Command3_Click() {
    if (refuseWithoutImage()) return;
    CornerList list;
    // CornerNo is saved with the registered corners. For example, CornerNo 3 saves two corners and
    // 3.
    list.CornerNo = CornerNo;
    for (int i = 1; i < CornerNo && i <= kCornerTableSize; ++i)
        list.corners.push_back(Corners[static_cast<std::size_t>(i - 1)]);
    // A failed write reports a message naming the list file.
    if (!WriteCornerList(kPointListFile, list)) WarningBox(StartFolderWriteMessage(kPointListFile));
}

void OldmapRead::Command8_Click() {
    if (refuseWithoutImage()) return;
    CornerList list;
    if (RunStatus r = ReadCornerList(kPointListFile, list); !r) {
        WarningBox(r.message);
        return;
    }
    Command6.setEnabled(false);
    GridReady = false;
    List1.clear();
    // Entries beyond those read keep their earlier values; CornerNo decides which entries count.
    CornerNo = list.CornerNo;
    for (std::size_t i = 0; i < list.corners.size(); ++i) {
        Corners[i] = list.corners[i];
        List1.addItem(CornerListLine(static_cast<int>(i) + 1, Corners[i]));
    }
    // The run button is enabled before the set-up. If the set-up then stops, GridReady stays false
    // and a run shows SetupMessage.
    if (CornerNo >= 5) Command6.setEnabled(true);
    for (TextBox* t : {&Text8, &Text3, &Text5, &Text9, &Text6, &Text10}) t->setText("");
    // At CornerNo 5 the corner caption is left as it was.
    if (CornerNo >= 1 && CornerNo <= 4) Label4.setCaption(CornerName(CornerNo));
    PictureRedraw();
    if (CornerNo >= 5) CornerSetup();
}

void OldmapRead::Text1_LostFocus() {
    // A cell size typed before any set-up has finished is ignored.
    if (!GridReady) return;
    // A refused cell size leaves no done caption of an earlier run beside
    // the box, as a refused run does not.
    if (RunStatus r = ApplyCellSize(Grid, Text1.text()); !r) return RefuseRun(Label11, r.message);
    // ApplyCellSize has recomputed the grid's pixel counts from the new cell size.
    Label41.setCaption(NumberText(Grid.pixelx));
    Label42.setCaption(NumberText(Grid.pixely));
}

// ------------------------------------------------------------------ run

void OldmapRead::Command6_Click() {
    if (refuseWithoutImage()) return;
    // With fewer than four corners registered the click does nothing, without a message.
    if (CornerNo < 5) return;
    auto run = beginRun();
    if (!run) return;
    RunButtonScope busy(Command6, "実行中", "変換実行");
    RunLabel status(Label11, PercentText(0));
    OldmapRead1* s = settings();
    ProjectionOrigin origin;
    if (!s) {
        WarningBox(kOriginMissing);
        return;
    }
    // The origin is read again at run time, because its boxes may have changed since the set-up.
    if (RunStatus r = RunOrigin(s->block.Text1.text(), s->block.Text2.text(), origin); !r) {
        WarningBox(r.message);
        return;
    }
    if (!GridReady) {
        // The message says why the last set-up stopped.
        WarningBox(SetupMessage);
        return;
    }
    // The run works on copies taken now: what the window does meanwhile
    // does not reach it.
    CornerSampling sampling{firstFour(), origin, s->block.ellipsoid()};
    const std::string path = s->OutputPath();
    // The result goes to a file of its own: not the image, the corner list
    // or the view picture.
    if (RunStatus r = OutputTargetCheck(path, {s->ImagePath(), kPointListFile, kViewPictureFile}); !r) {
        WarningBox(r.message);
        return;
    }
    const std::string comment = "BMP file " + s->Text7.text();
    const RgbImage& image = view.image;  // never changes after the load
    if (Option2.value()) {
        CornerRasterSettings set{sampling, EdgePixels, Grid, Text1.text(), comment};
        // Label11 shows the run's progress through LabelFeedback.
        const CornerRasterResult r = FourCornerRaster(image, set, path, LabelFeedback(Label11));
        if (!r) {
            WarningBox(r.message);
            return;
        }
        // The raster's grid replaces the working grid, so later cell-size edits and runs start
        // from it.
        Grid = r.grid;
    }
    if (Option1.value()) {
        CornerPointSettings set{sampling, Text2.text(), Text4.text(), comment};
        if (RunStatus r = FourCornerPoints(image, set, path, LabelFeedback(Label11)); !r) {
            WarningBox(r.message);
            return;
        }
    }
    // The done text is reached only when the chosen output has been written.
    status.end(kDoneShort);
}

}  // namespace tv
