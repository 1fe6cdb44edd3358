/*
 * Runs the second and third steps of turning a BMP image into a raster, paired with the BmpRead1
 * window that names the image and the raster. Loading reads the image into `view`; a click on the
 * picture stores a pixel in slot PointNo of Point, and Command1 adds typed real coordinates to it
 * and advances PointNo, so points 1 to PointNo - 1 are registered. Points can be deleted, saved to
 * and loaded from kPointListFile. The fit (map or oblique camera, by ImageType) fills `fit`, the
 * range boxes give `grid`, and the conversion resamples the image and writes the raster. `ready`
 * gates every handler, and `erf` records the last failure.
 */
#include "mapimages/bmp_read.h"

#include "core/file_common.h"
#include "core/numform.h"
#include "core/raster_file.h"
#include "core/vector_file.h"
#include "kit/run_write.h"
#include "kit/close_pair.h"
#include "core/bmp_file_read.h"
#include "mapimages/bmp_read1.h"
#include "mapimages/bmp_resample.h"
#include "mapimages/map_marks.h"
#include "mapimages/map_messages.h"
#include "platform/app.h"
#include "core/feedback.h"
#include "platform/run_button.h"
#include "platform/textfile.h"
#include "kit/label_feedback.h"
#include "kit/show_status.h"

namespace tv {

namespace {

// Warnings for a coordinate or ground height that is not a number, and for a conversion started
// after BmpRead1 is gone.
const char* const kBadCoordinate = "座標は半角の数値で入力してください";
const char* const kBadHeight = "地表の高さは半角の数値で入力してください";
const char* const kNoSettings = "ステップ１のウィンドウが閉じられています";

}  // namespace

BmpRead::BmpRead() : Form("BmpRead") {
    setCaption("BMP画像の変換");
    Label1.setCaption("ＢＭＰ画像ファイルをラスタファイルに");
    Label7.setCaption("ＢＭＰ：");
    Label8.setCaption("ラスタ：");
    Label2.setCaption("ステップ２：コントロールポイント");
    Label3.setCaption(
        "座標が既知の地点をマウスでクリックし，実際の座標をキーボードから入れます．「地図など」では２次元座標(x,y)"
        "が３点以上，「斜め写真」では３次元座標が５点以上ほしい．");
    Label4.setCaption("Point 1");
    Label5.setCaption("横(x)");
    Label6.setCaption("縦(y)");
    Label13.setCaption("高度(z)");
    Label14.setCaption("地表高");
    Command1.setCaption("地点を登録");
    Command4.setCaption("削除");
    Command3.setCaption("保存");
    Command8.setCaption("読込");
    Command9.setCaption("直接");
    Frame2.setCaption("画像のタイプ");
    Option6.setCaption("地図・航空写真");
    Option7.setCaption("斜写真");
    Label12.setCaption("ステップ３：　ファイル変換");
    Check1.setCaption("座標ゆらぎ");
    Command7.setCaption("変換式決定");
    Frame3.setCaption("読取範囲");
    Option8.setCaption("内側");
    Option9.setCaption("外側");
    Label15.setCaption("x");
    Label16.setCaption("y");
    Label17.setCaption("セル(m)");
    Frame1.setCaption("変換時の画素のあつかい");
    Option1.setCaption("間引");
    Option2.setCaption("平均");
    Option3.setCaption("最頻");
    Option4.setCaption("最大");
    Option5.setCaption("最小");
    Command6.setCaption("変換実行");
    Label10.setCaption("表示倍率(%)");
    Command5.setCaption("拡大縮小");
    Command15.setCaption("画像移動モードへ");
    Command2.setCaption("終了");

    Picture1.MouseMove = [this](int, int, double x, double y) { Picture1_MouseMove(x, y); };
    TV_CLICKS(Picture1, Command1, Command4, Command3, Command8, Command9, Command7, Command6, Command5)
    Text7.KeyDown = [this](int& k, int) {
        // Key codes 13 and 40 in the zoom box apply the zoom, as Command5 does.
        if (k == 13 || k == 40) Command5_Click();
    };
    Command15.Click = [this] { view.ImageMoveToggle(); };
    TV_CLICKS(Command2)
    Option6.GotFocus = [this] { Option6_GotFocus(); };
    Option7.GotFocus = [this] { Option7_GotFocus(); };
    Option8.GotFocus = [this] { Option8_GotFocus(); };
    Option9.GotFocus = [this] { Option9_GotFocus(); };
    // Leaving any of the four range boxes or the cell box recomputes the grid and its caption.
    for (TextBox* t : {&Text2, &Text3, &Text4, &Text5, &Text6}) t->LostFocus = [this] { RangeBox_LostFocus(); };
    layout();
}

namespace {
// The height of the window that holds the whole column of controls.
constexpr int kColumnHeight = 10800;
}  // namespace

void BmpRead::layout() {
    // The column of controls left of the picture is taller than the least
    // height of a picture view.
    view.leastHeightTwips = kColumnHeight;
    // The controls stand in a column left of the picture (241 display pixels
    // beside it); the zoom row stands under the picture and moves with it.
    setSize(10950, kColumnHeight);
    Label1.move(60, 60, 3360, 255);
    // The picture's and the raster's names take a row of two lines each.
    Label7.move(60, 320, 3360, 420);
    Label8.move(60, 740, 3360, 420);
    Label2.move(60, 1160, 3360, 240);
    Label3.move(60, 1410, 3360, 1050);
    // The picture's size beside the point's number has room for five
    // digits each way: "( 10000 X 10000)".
    Label4.move(60, 2510, 780, 255);
    Label26.move(860, 2510, 1500, 255);
    Command1.move(2400, 2470, 1020, 330);
    Label5.move(60, 2890, 560, 255);
    Text8.move(620, 2860, 1060, 300);
    Label6.move(1760, 2890, 560, 255);
    Text9.move(2320, 2860, 1100, 300);
    Label13.move(60, 3250, 700, 255);
    Text10.move(760, 3220, 920, 300);
    Label14.move(1760, 3250, 600, 255);
    Text1.move(2360, 3220, 1060, 300);
    List1.move(60, 3580, 2500, 1300);
    Command4.move(2620, 3580, 800, 300);
    Command3.move(2620, 3910, 800, 300);
    Command8.move(2620, 4240, 800, 300);
    Command9.move(2620, 4570, 800, 300);
    Frame2.move(60, 4940, 3360, 560);
    Option6.move(120, 220, 1900, 280);
    Option7.move(2100, 220, 1160, 280);
    Label12.move(60, 5560, 3360, 255);
    Check1.move(60, 5860, 1500, 300);
    Command7.move(1620, 5840, 1800, 330);
    Label21.move(60, 6210, 3360, 480);
    // The range boxes take a whole row each: a corner of the range may be
    // a number of all its digits.
    Frame3.move(60, 6740, 3360, 560);
    Option8.move(100, 220, 1500, 280);
    Option9.move(1700, 220, 1500, 280);
    Label15.move(60, 7370, 300, 255);
    Text2.move(400, 7340, 3020, 300);
    Text3.move(400, 7680, 3020, 300);
    Label16.move(60, 8050, 300, 255);
    Text4.move(400, 8020, 3020, 300);
    Text5.move(400, 8360, 3020, 300);
    Label17.move(60, 8730, 700, 255);
    Text6.move(820, 8700, 2600, 300);
    Label29.move(60, 9060, 3360, 255);
    Frame1.move(60, 9360, 2300, 860);
    Option1.move(100, 220, 700, 280);
    Option2.move(800, 220, 700, 280);
    Option3.move(1500, 220, 700, 280);
    Option4.move(100, 540, 700, 280);
    Option5.move(800, 540, 700, 280);
    Command6.move(2420, 9400, 1000, 330);
    Label11.move(2420, 9760, 1000, 480);
    Picture1.move(3420, 0, 6000, 6000);
    placeZoomRow();
}

// Places the zoom row from the picture's bottom-left corner, 30 below it; it is called after each
// redraw, since the picture may have moved. With the picture at (3420, 0) and 6000 high, y is 6030
// and Label10 goes to (3480, 6070).
void BmpRead::placeZoomRow() {
    const int x = Picture1.left(), y = Picture1.top() + Picture1.height() + 30;
    Label10.move(x + 60, y + 40, 1100, 255);
    Text7.move(x + 1200, y, 700, 300);
    Command5.move(x + 1960, y - 15, 1100, 330);
    Command15.move(x + 3120, y - 15, 1900, 330);
    Label18.move(x + 5080, y + 40, 900, 255);
    Label23.move(x + 60, y + 400, 900, 255);
    Label24.move(x + 1000, y + 400, 900, 255);
    Command2.move(x + 3120, y + 345, 1000, 330);
}

// Clearing ready turns every handler into a no-op, and abandoning_ keeps Form_Unload from closing
// BmpRead1 or removing the view picture.
void BmpRead::abandon() {
    ready = false;
    abandoning_ = true;
    App::instance().unload(*this);
}

void BmpRead::Form_Load() {
    App& app = App::instance();
    view.Reset();
    BmpRead1* settings = app.find<BmpRead1>("BmpRead1");
    // Without the BmpRead1 window, default names are used and the image is looked for in the
    // current folder.
    const std::string name = settings ? settings->Text7.text() : std::string("入力画像.bmp");
    const std::string raster = settings ? settings->Text11.text() : std::string("raster.csv");
    const std::string path = settings ? settings->ImagePath() : JoinPath(".", name);
    BmpFileImage bmp;
    erf = ShowIfStopped(BmpFileRead(path, bmp, WindowFeedback())) ? 1 : 0;
    // The window is abandoned when the read stopped or when the form the app finds under "BmpRead"
    // is not this one.
    if (erf == 1 || app.find("BmpRead") != this) {
        abandon();
        return;
    }
    view.image = std::move(bmp.image);
    view.dpmx = bmp.dpmx;
    view.dpmy = bmp.dpmy;
    Text7.setText(NumberText(view.prate * 100));
    Label7.setCaption("BMP: " + name);
    Label8.setCaption("ラスタ: " + raster);
    Label26.setCaption("(" + NumberText(view.bmppixelx()) + " X" + NumberText(view.bmppixely()) + ")");
    Option9.setValue(true);
    missvalue = "null";
    PointNo = 1;
    // Point has kMaxControlPoints slots; PointNo is the number of the next point, so slots 1 to
    // PointNo - 1 hold the registered ones.
    Point.assign(kMaxControlPoints, ControlPoint{});
    Check1.setValue(0);
    List1.clear();
    Text10.setText("");
    Text8.setText("");
    Text9.setText("");
    // The range starts as 0 to 1000 both ways with a cell of 1 until a map fit fills the boxes.
    Text2.setText("0");
    Text3.setText("1000");
    Text4.setText("0");
    Text5.setText("1000");
    Text6.setText("1");
    Label21.setCaption("");
    Label29.setCaption("");
    Label11.setCaption("");
    Option2.setValue(true);
    // Conversion and fitting stay off until enough points are registered and a fit succeeds.
    Command6.setEnabled(false);
    Command7.setEnabled(false);
    Option6.setValue(true);
    setImageType(0);
    // ready is set only after the image and all controls are in place, so handlers fired during
    // loading do nothing.
    ready = true;
    view.FirstView();
}

void BmpRead::Form_Unload(int&) {
    App& app = App::instance();
    // An abandoned window leaves BmpRead1 and the view picture file alone; otherwise closing this
    // window closes its settings window too.
    if (abandoning_) return;
    if (Form* settings = app.find("BmpRead1")) app.unload(*settings);
    RemoveWorkFile(kViewPictureFile);
}

void BmpRead::Command2_Click() { ClosePairViewer(*this, "BmpRead1"); }

// ------------------------------------------------------------------ view

void BmpRead::PictureRedraw() {
    // Marks only the registered points; a clicked pixel not yet registered is drawn by
    // Picture1_Click after this redraw.
    std::vector<ImagePosition> marks;
    marks.reserve(static_cast<std::size_t>(PointNo - 1));
    for (int i = 1; i < PointNo; ++i) marks.push_back({Point[i - 1].pixelX, Point[i - 1].pixelY});
    tv::PictureRedraw(view, Picture1, marks);
    placeZoomRow();
}

void BmpRead::Command5_Click() {
    if (!ready) return;
    // The zoom is applied and the picture redrawn, which also places the zoom row under the
    // resized picture.
    view.ZoomApply();
    PictureRedraw();
}

void BmpRead::Picture1_MouseMove(double x, double y) {
    if (!ready) return;
    MouseCoordReadout(view, x, y, Label23, Label24);
}

void BmpRead::PictureClickAt(double x, double y) {
    // The move is handled first, so the readout matches the click point before the click is taken.
    Picture1_MouseMove(x, y);
    Picture1_Click();
}

// ------------------------------------------------------------------ points

void BmpRead::Picture1_Click() {
    if (!ready) return;
    // In image-move mode a click recenters the picture and stores no point.
    if (view.ImageMoveMode == 1) {
        view.PictureRecenter();
        return;
    }
    if (PointNo > kMaxControlPoints) {
        WarningBox(kTooManyPoints);
        erf = 1;
        return;
    }
    // Clicking again before registering overwrites the pixel of the same slot; PointNo only
    // advances in Command1.
    ControlPoint& p = Point[PointNo - 1];
    p.pixelX = view.MouseImageX;
    p.pixelY = view.MouseImageY;
    Label4.setCaption("Point" + NumberText(PointNo));
    PictureRedraw();
    DrawMark(Picture1, view.frame(), {p.pixelX, p.pixelY}, kMarkCyan);
    Picture1.refresh();
    Text8.setText("");
    Text9.setText("");
    Text8.setFocus();
}

// PointNo - 1 points are registered, so the fit needs at least 3 for a map and 5 for an oblique
// photo: with 3 registered, PointNo is 4, which is > 3 for a map.
void BmpRead::fitButtonRule() { Command7.setEnabled(PointNo > (ImageType == 0 ? 3 : 5)); }

void BmpRead::Command1_Click() {
    if (!ready) return;
    auto run = beginRun();
    if (!run) return;
    const bool oblique = ImageType == 1;
    // Empty boxes end the registration without a warning; an oblique photo also needs z.
    if (Text8.text().empty() || Text9.text().empty() || (oblique && Text10.text().empty())) return;
    if (PointNo > kMaxControlPoints) {
        WarningBox(kTooManyPoints);
        erf = 1;
        return;
    }
    double x = 0, y = 0, z = 0;
    if (!StrictNumber(Text8.text(), x) || !StrictNumber(Text9.text(), y) ||
        (oblique && !StrictNumber(Text10.text(), z))) {
        WarningBox(kBadCoordinate);
        erf = 1;
        return;
    }
    // The real coordinates go into the slot of the last click; registering without a new click
    // keeps whatever pixel that slot holds.
    ControlPoint& p = Point[PointNo - 1];
    p.realX = x;
    p.realY = y;
    if (oblique) p.realZ = z;
    std::string item = "Point" + NumberText(PointNo) + ": " + Text8.text() + ", " + Text9.text();
    if (oblique) item += ", " + Text10.text();
    List1.addItem(item);
    List1.setTopIndex(List1.listCount() - 1);
    Text8.setText("");
    Text9.setText("");
    if (oblique) Text10.setText("");
    ++PointNo;
    Label4.setCaption("Point" + NumberText(PointNo));
    PictureRedraw();
    fitButtonRule();
    // After the first point the image type is locked; it unlocks when deletion empties the list.
    Option6.setEnabled(false);
    Option7.setEnabled(false);
}

// Formats registered point i (counted from 1) from the stored real coordinates, adding z only for
// an oblique photo.
std::string BmpRead::entry(int i, const char* separator) const {
    const ControlPoint& p = Point[i - 1];
    std::string s = "Point" + NumberText(i) + ": " + NumberText(p.realX) + separator + NumberText(p.realY);
    if (ImageType == 1) s += separator + NumberText(p.realZ);
    return s;
}

void BmpRead::Command4_Click() {
    if (!ready) return;
    auto run = beginRun();
    if (!run) return;
    // List row s - 1 shows point s; with no selection or a row past the points, nothing changes.
    const int s = List1.listIndex() + 1;
    if (s < 1 || s >= PointNo) return;
    // Later rows move up; row PointNo - 1 keeps the former last point, the
    // position a registration without a click takes.
    for (int i = s; i < PointNo - 1; ++i) Point[i - 1] = Point[i];
    // With 4 points (PointNo 5) and point 2 deleted, slots 2 and 3 take points 3 and 4, PointNo
    // becomes 4, and slot 4 still holds point 4.
    --PointNo;
    List1.clear();
    // The list is rebuilt from the stored numbers, so entries show as NumberText formats them
    // rather than as typed.
    for (int i = 1; i < PointNo; ++i) List1.addItem(entry(i, ","));
    fitButtonRule();
    Text8.setText("");
    Text9.setText("");
    Label4.setCaption("Point" + NumberText(PointNo));
    PictureRedraw();
    if (PointNo == 1) {
        Option6.setEnabled(true);
        Option7.setEnabled(true);
    }
    // The earlier fit no longer matches the points, so conversion waits for a new fit.
    Command6.setEnabled(false);
}

std::vector<ControlPoint> BmpRead::registered() const {
    // A copy of slots 1 to PointNo - 1, the registered points.
    return std::vector<ControlPoint>(Point.begin(), Point.begin() + (PointNo - 1));
}

void BmpRead::Command3_Click() {
    if (!ready) return;
    PointList list;
    list.ImageType = ImageType;
    list.points = registered();
    // Stores the image type with the points, so loading restores the type as well.
    if (!WritePointList(kPointListFile, list)) {
        WarningBox(StartFolderWriteMessage(kPointListFile));
        erf = 1;
    }
}

void BmpRead::loadList() {
    PointList list;
    const RunStatus r = ReadPointList(kPointListFile, list);
    if (!r) {
        // A list that cannot be read leaves the window as it was.
        if (!r.message.empty()) WarningBox(r.message);
        erf = 1;
        return;
    }
    List1.clear();
    Command7.setEnabled(false);
    Command6.setEnabled(false);
    ImageType = list.ImageType;
    // PointNo follows the list's count; slots after it keep their earlier contents.
    PointNo = static_cast<int>(list.points.size()) + 1;
    for (std::size_t i = 0; i < list.points.size(); ++i) {
        Point[i] = list.points[i];
        // Map lists carry no height, so z is zeroed.
        if (ImageType == 0) Point[i].realZ = 0;
        List1.addItem(entry(static_cast<int>(i) + 1, ", "));
    }
    fitButtonRule();
    (ImageType == 0 ? Option6 : Option7).setValue(true);
    Option6.setEnabled(false);
    Option7.setEnabled(false);
    Text10.setEnabled(ImageType == 1);
    Text10.setVisible(ImageType == 1);
    Text1.setEnabled(ImageType == 1);
    Text1.setVisible(ImageType == 1);
    Label13.setVisible(ImageType == 1);
    Label14.setVisible(ImageType == 1);
    Text8.setText("");
    Text9.setText("");
    Label4.setCaption("Point" + NumberText(PointNo));
    PictureRedraw();
}

void BmpRead::Command8_Click() {
    if (!ready) return;
    auto run = beginRun();
    if (!run) return;
    loadList();
}

void BmpRead::Command9_Click() {
    if (!ready) return;
    auto run = beginRun();
    if (!run) return;
    // Writes the list from the direct entry, then loads and fits it in one go.
    if (!WriteDirectPointList(kPointListFile)) {
        WarningBox(StartFolderWriteMessage(kPointListFile));
        erf = 1;
        return;
    }
    // erf is cleared so that only this load's failure stops the fit.
    erf = 0;
    loadList();
    if (erf == 1) return;
    runFit();
}

// ------------------------------------------------------------------ options

void BmpRead::setImageType(int type) {
    ImageType = type;
    const bool oblique = type == 1;
    // The height and ground-height boxes exist only for an oblique photo, and the inner/outer
    // range choice only for a map.
    for (Control* c : std::initializer_list<Control*>{&Text10, &Text1}) {
        c->setEnabled(oblique);
        c->setVisible(oblique);
    }
    Label13.setVisible(oblique);
    Label14.setVisible(oblique);
    Option8.setEnabled(!oblique);
    Option9.setEnabled(!oblique);
}

void BmpRead::Option6_GotFocus() {
    if (ready) setImageType(0);
}

void BmpRead::Option7_GotFocus() {
    if (ready) setImageType(1);
}

void BmpRead::Option8_GotFocus() {
    // Before any map fit there is no footprint: the boxes stay.
    if (!ready || !fit.footprint) return;
    // The inner range takes footprint corners 1 and 2, converted to real coordinates; Option9 uses
    // corners 0 and 3.
    Text2.setText(NumberText(fit.toRealX(fit.FootprintX[1])));
    Text3.setText(NumberText(fit.toRealX(fit.FootprintX[2])));
    Text4.setText(NumberText(fit.toRealY(fit.FootprintY[1])));
    Text5.setText(NumberText(fit.toRealY(fit.FootprintY[2])));
}

void BmpRead::Option9_GotFocus() {
    if (!ready || !fit.footprint) return;
    Text2.setText(NumberText(fit.toRealX(fit.FootprintX[0])));
    Text3.setText(NumberText(fit.toRealX(fit.FootprintX[3])));
    Text4.setText(NumberText(fit.toRealY(fit.FootprintY[0])));
    Text5.setText(NumberText(fit.toRealY(fit.FootprintY[3])));
}

bool BmpRead::readGrid() {
    // The four range boxes and the cell box; grid and Label29 change only when readSizecalc
    // accepts them, else the earlier grid stays.
    const std::string boxes[5] = {Text2.text(), Text3.text(), Text4.text(), Text5.text(), Text6.text()};
    OutputGrid g;
    if (!readSizecalc(boxes, fit, g)) return false;
    grid = g;
    Label29.setCaption(GridSizeText(grid));
    return true;
}

void BmpRead::RangeBox_LostFocus() {
    if (ready) readGrid();
}

// ------------------------------------------------------------------ fit and run

void BmpRead::runFit() {
    // The fit works on a copy of the points: the list stays as it is.
    const std::vector<ControlPoint> points = registered();
    // Command7 stays off while fitting and comes back together with Command6 only on success;
    // after a failure it stays off until a registration, deletion or load enables it again.
    Command7.setEnabled(false);
    const Feedback progress = LabelFeedback(Label21);
    if (ImageType == 0) {
        MapFitSettings s;
        s.bmppixelx = view.bmppixelx();
        s.bmppixely = view.bmppixely();
        // Check1 is read through a callable, so the fit sees its state at the moment it asks.
        s.jitter = [this] { return Check1.value() == 1; };
        s.inner = Option8.value();
        const MapFitResult r = MapFit(points, fit, s, progress);
        // A refused fit leaves no caption of an earlier fit in its label.
        if (ShowIfStopped(r, Label21)) {
            erf = 1;
            return;
        }
        fit = r.state;
        TextBox* boxes[5] = {&Text2, &Text3, &Text4, &Text5, &Text6};
        // A map fit returns text for all five range boxes; readGrid then rebuilds the grid from
        // them.
        for (int k = 0; k < 5; ++k) boxes[k]->setText(r.boxes[k]);
        readGrid();
        if (!r.logMessage.empty()) WarningBox(r.logMessage);
    } else {
        CameraFitSettings s;
        s.bmppixelx = view.bmppixelx();
        s.bmppixely = view.bmppixely();
        // An oblique fit leaves the range boxes and the grid as they were.
        const CameraFitResult r = CameraFit(points, fit, s, progress);
        if (ShowIfStopped(r, Label21)) {
            erf = 1;
            return;
        }
        fit = r.state;
        if (!r.logMessage.empty()) WarningBox(r.logMessage);
    }
    Command6.setEnabled(true);
    Command7.setEnabled(true);
}

void BmpRead::Command7_Click() {
    if (!ready) return;
    auto run = beginRun();
    if (!run) return;
    // erf is cleared so that a successful fit leaves it at 0.
    erf = 0;
    runFit();
}

void BmpRead::Command6_Click() {
    if (!ready) return;
    auto run = beginRun();
    if (!run) return;
    RunButtonScope busy(Command6, "実行中", "変換実行");
    RunLabel status(Label11);
    BmpRead1* settings = App::instance().find<BmpRead1>("BmpRead1");
    // The raster's path and the comment come from BmpRead1, so that window must still be open.
    if (!settings) {
        WarningBox(kNoSettings);
        return;
    }
    if (!readGrid()) return;
    BmpResampleSettings s;
    s.grid = grid;
    s.imageType = ImageType;
    if (ImageType == 1) {
        // An empty ground height counts as 0 and is written back into the box.
        if (Text1.text().empty()) Text1.setText("0");
        double height = 0;
        if (!StrictNumber(Text1.text(), height)) {
            WarningBox(kBadHeight);
            return;
        }
        // The ground height is converted into the fit's frame for the resampler.
        s.groundZ = fit.toFrameZ(height);
    }
    // The upper range boxes are rewritten from the grid's xto and yto, converted back to real
    // coordinates.
    Text3.setText(NumberText(fit.toRealX(grid.xto)));
    Text5.setText(NumberText(fit.toRealY(grid.yto)));
    // With none of Option1 to Option4 set, Min is used.
    s.method = Option1.value()   ? ResampleMethod::Thin
               : Option2.value() ? ResampleMethod::Mean
               : Option3.value() ? ResampleMethod::Mode
               : Option4.value() ? ResampleMethod::Max
                                 : ResampleMethod::Min;
    s.comment = "BMP file " + settings->Text7.text();
    const std::string path = settings->RasterPath();
    // The raster goes to a file of its own: not the image, the control-point
    // list or the view picture.
    if (ShowIfStopped(OutputTargetCheck(path, {settings->ImagePath(), kPointListFile, kViewPictureFile}))) {
        erf = 1;
        return;
    }
    ResampledImage data;
    const Feedback progress = LabelFeedback(Label11);
    // The resampled data is written only when resampling succeeds; a refusal with an empty message
    // shows nothing.
    const RunStatus r = ResampleGrids(view.image, fit, s, data, progress);
    if (!r) {
        if (!r.message.empty()) WarningBox(r.message);
        return;
    }
    FileContext ctx;
    ctx.missvalue = missvalue;
    ctx.progress = progress;
    // The status label ends with the completion text only when the write went through.
    erf = ShowIfStopped(ResampledFileWrite(path, data, ctx)) ? 1 : 0;
    if (erf == 0) status.end("100 %　 変換修了");
}

}  // namespace tv
