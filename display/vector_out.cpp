/*
 * Reads a display file (vector or raster) and an optional background raster, lets the user choose
 * which value columns give red, green, blue and draw order, and paints both layers into a BMP
 * picture, optionally with a raster CSV copy of it. Command1_Click fills the held layers through
 * readFiles, lists their value names and seeds the extent boxes and pixel size. Option clicks,
 * Check10 and leaving an extent, pixel-size or scale box recompute the output geometry through
 * sizecalc, which keeps it in geo_. Command4_Click needs a completed read first; runPicture checks
 * the boxes, caps the pixel count, builds RenderSettings that point at the held layers, then
 * renders and writes.
 */
#include "display/vector_out.h"

#include <cmath>
#include <optional>

#include "core/field_reader.h"
#include "core/file_common.h"
#include "kit/load.h"
#include "core/numform.h"
#include "core/raster_file.h"
#include "core/read_file.h"
#include "core/vector_file.h"
#include "core/bmp_write.h"
#include "kit/picture_window.h"
#include "display/render.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "core/feedback.h"
#include "platform/run_button.h"
#include "platform/textfile.h"
#include "kit/label_feedback.h"
#include "kit/show_status.h"
#include "kit/run_write.h"

namespace tv {

namespace {

// Work file names given to the reader: this one for the display file, the next for the background.
constexpr const char* kDisplayWork = "temp1.tmp";
constexpr const char* kBackgroundWork = "temp2.tmp";
// Holds six fields, one per line, in the order Text2, Text3, Text4, Text5, Text6, Text9;
// Command20_Click reads them back in that same order.
constexpr const char* kSettingsFile = "印刷範囲.sav.temp";
// Pictures are coarsened to hold at most this many pixels.
constexpr double kPixelCap = 20000000;

}  // namespace

// Lays out the controls, then sets the values that Form_Load does not reset; leaving any of the
// extent, pixel-size or scale boxes recomputes the output size label through sizecalc.
VectorOut::VectorOut() : Form("VectorOut") {
    setCaption("ベクトルとラスタの混合表示");
    setSize(15720, 9780);
    layout();

    // Designed values that the load handler leaves alone.
    Text1.setText("1");
    Text6.setText("10");
    Text9.setText("2500");
    Text2.setText("0");
    Text3.setText("1000");
    Text4.setText("0");
    Text5.setText("1000");
    Label33.setCaption("0 cm× 0 cm　0 pixel× 0 pixel  0dpi　0 MB");

    TV_CLICKS(Command1, Command4, Command5, Command19, Command20)
    Option1.Click = [this] { Option_Click(); };
    Option2.Click = [this] { Option_Click(); };
    Option3.Click = [this] { Option_Click(); };
    TV_CLICKS(Check10)
    for (TextBox* t : {&Text2, &Text3, &Text4, &Text5, &Text6, &Text9}) t->LostFocus = [this] { sizecalc(); };
}

void VectorOut::layout() {
    // Step 1: the files.
    Label1.move(120, 120, 4800, 255);
    Label1.setCaption("ステップ１：　ファイル読み込み");
    Label1.setFont(0, true);
    Label2.move(120, 480, 1500, 255);
    Label2.setCaption("表示するファイル");
    Label3.move(1700, 480, 3200, 255);
    Label3.setCaption("（ベクトルかラスタ・ファイル）");
    column1_.placeBeside(120, 780, 2300, 1520, 2380, 1350);
    File1.setPattern("*.csv");
    Label4.setCaption("表示ファイル名");
    Label5.move(120, 3120, 2300, 255);
    Label5.setCaption("背景のラスタ・ファイル");
    Label6.move(2520, 3120, 2400, 255);
    Label6.setCaption("(無指定時背景無)");
    column2_.placeBeside(120, 3420, 2300, 1520, 2380, 1350);
    File2.setPattern("*.csv");
    Label7.setCaption("背景ファイル名");
    Check100.move(120, 5760, 4800, 315);
    Check100.setCaption("ベクトルファイルのチェックを省略");
    Command1.move(120, 6180, 1800, 450);
    Command1.setCaption("ファイル読込");
    Label18.move(2040, 6280, 2880, 255);
    Label8.move(120, 6840, 4800, 2400);
    Label8.setCaption(
        "ベクトルファイルやラスタファイルをWindowsのBMP画像ファイルに保存します．印字紙面での大きさはBMPファイル"
        "のdpm値に指定されるので，手持ちの写真レタッチソフトでそのままプリンタに出力してください． 距離の単位"
        "はメートルを仮定しています．　凡例はpolygonなどを使って手書きしてください．");

    // Step 2: colours of the display layer.
    Label9.move(5160, 120, 5280, 255);
    Label9.setCaption("ステップ２：　出力設定");
    Label9.setFont(0, true);
    List1.move(5160, 480, 1800, 2100);
    // The order row exists only for the display layer; Text15 is hidden again by readFiles when
    // the display file is a raster.
    PickerRows(List1, {.left = 7080, .top = 480},
               {{Command7, Text12, Command6, "赤(R)→"},
                {Command9, Text13, Command8, "緑(G)→"},
                {Command11, Text14, Command10, "青(B)→"},
                {Command2, Text15, Command3, "重順→"}});
    // listNames ticks this box whenever it finds a red, green or blue column in the display layer.
    Check4.move(7080, 2040, 3360, 255);
    Check4.setCaption("色の輝度は絶対値(0-255)");
    Check6.move(7080, 2320, 3360, 255);
    Check6.setCaption("濃淡を反転（写真のネガの色）");
    // When ticked, readColour demands numbers in Text22 and Text23 as the lower and upper bounds.
    Check8.move(7080, 2620, 1980, 255);
    Check8.setCaption("値区間　下限-上限");
    Text22.move(9120, 2590, 640, 315);
    Text23.move(9800, 2590, 640, 315);

    // Colours of the background.
    List2.move(5160, 3060, 1800, 2100);
    // The background gets no order row, matching listNames passing no order box for it.
    PickerRows(List2, {.left = 7080, .top = 3060},
               {{Command12, Text16, Command13, "赤(R)→"},
                {Command14, Text17, Command15, "緑(G)→"},
                {Command16, Text18, Command17, "青(B)→"}});
    Check5.move(7080, 4260, 3360, 255);
    Check5.setCaption("色の輝度は絶対値(0-255)");
    Check7.move(7080, 4540, 3360, 255);
    Check7.setCaption("濃淡を反転");
    Check9.move(7080, 4840, 1980, 255);
    Check9.setCaption("値区間　下限-上限");
    Text24.move(9120, 4810, 640, 315);
    Text25.move(9800, 4810, 640, 315);

    Check1.move(5160, 5340, 1700, 255);
    Check1.setCaption("Polygonは輪郭");
    Check2.move(6960, 5340, 900, 255);
    Check2.setCaption("透過");
    Check3.move(7980, 5340, 2460, 255);
    Check3.setCaption("画像をcsv保存");
    Label10.move(5160, 5780, 800, 255);
    Label10.setCaption("地の色");
    Text19.move(6000, 5740, 600, 315);
    Text20.move(6660, 5740, 600, 315);
    Text21.move(7320, 5740, 600, 315);
    Label12.move(8000, 5780, 1000, 255);
    Label12.setCaption("(0-255)");

    // The output picture.
    column3_.placeBeside(5160, 6180, 2300, 1200, 2860, 1700);
    File3.setPattern("*.bmp");
    Label13.setCaption("出力画像ファイル名");
    Label14.move(5160, 8220, 5280, 255);
    Label14.setCaption("(.bmpファイル, bmp.csvファイル）");

    // Extent, pixel size, scale.
    Frame1.move(10620, 480, 4800, 720);
    Frame1.setCaption("出力する空間範囲");
    Option1.move(120, 300, 1500, 285);
    Option1.setCaption("表示ファイル");
    Option2.move(1700, 300, 1300, 285);
    Option2.setCaption("全体");
    Option3.move(3100, 300, 1300, 285);
    Option3.setCaption("背景");
    // Ticking this widens the extent boxes through applyMargin; unticking leaves them widened.
    Check10.move(10620, 1320, 1200, 255);
    Check10.setCaption("額縁");
    Label15.move(10620, 1760, 760, 255);
    Label15.setCaption("横(x)");
    Text2.move(11400, 1720, 1900, 315);
    Text3.move(13400, 1720, 1900, 315);
    Label16.move(10620, 2160, 760, 255);
    Label16.setCaption("縦(y)");
    Text4.move(11400, 2120, 1900, 315);
    Text5.move(13400, 2120, 1900, 315);
    Label17.move(10620, 2580, 4800, 255);
    Label17.setCaption("表示ファイルのデータ範囲");
    Label29.move(10620, 2880, 2100, 255);
    Label19.move(12780, 2880, 300, 255);
    Label19.setCaption("～");
    Label30.move(13140, 2880, 2100, 255);
    Label31.move(10620, 3180, 2100, 255);
    Label20.move(12780, 3180, 300, 255);
    Label20.setCaption("～");
    Label32.move(13140, 3180, 2100, 255);
    Label21.move(10620, 3640, 1200, 255);
    Label21.setCaption("画素サイズ");
    Text6.move(11900, 3600, 1500, 315);
    Label22.move(13440, 3640, 600, 255);
    Label22.setCaption("　　m");
    Label23.move(10620, 4060, 800, 255);
    Label23.setCaption("縮尺");
    Label24.move(11500, 4060, 300, 255);
    Label24.setCaption("１");
    Text9.move(11900, 4020, 1500, 315);
    Label25.move(10620, 4480, 1200, 255);
    Label25.setCaption("線の太さ");
    // The line width in pixels; runPicture turns it into the half width in ground units.
    Text1.move(11900, 4440, 1500, 315);
    Label26.move(13440, 4480, 600, 255);
    Label26.setCaption("pixel");
    Label27.move(10620, 4800, 4800, 255);
    Label27.setCaption("出力サイズ");
    // Two lines: sizes, resolution and bytes of a large picture.
    Label33.move(10620, 5100, 4800, 480);
    Command19.move(10620, 5620, 1200, 400);
    Command19.setCaption("保存");
    Command20.move(11940, 5620, 1200, 400);
    Command20.setCaption("読出");
    Command4.move(10620, 6220, 1800, 600);
    Command4.setCaption("実行");
    Label11.move(12540, 6400, 2880, 255);
    Command5.move(14100, 8700, 1320, 450);
    Command5.setCaption("終了");
}

// Resets names, colour choices and ticks to their starting state; the default ground colour is
// white, 255 in each channel.
void VectorOut::Form_Load() {
    Text7.setText("表示.csv");
    Text11.setText("");
    Text10.setText("画像１.bmp");
    for (TextBox* t : {&Text12, &Text13, &Text14, &Text15, &Text16, &Text17, &Text18}) t->setText("");
    for (Label* l : {&Label18, &Label11, &Label29, &Label30, &Label31, &Label32}) l->setCaption("");
    List1.clear();
    List2.clear();
    Check1.setValue(0);
    Check2.setValue(1);
    for (CheckBox* c : {&Check3, &Check4, &Check5, &Check6, &Check7, &Check10}) c->setValue(0);
    for (TextBox* t : {&Text19, &Text20, &Text21}) t->setText("255");
    for (TextBox* t : {&Text22, &Text23, &Text24, &Text25}) t->setText("");
    // Passed both to the readers and to the CSV copy writer as the missing-value text.
    missvalue = "null";
    Check100.setValue(1);
    // The output extent starts out as that of the display file.
    Option1.setValue(true);
}

// ------------------------------------------------------------ reading

void VectorOut::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    {
        // The picture's label goes with the files it was made from.
        ReadFrame frame(&Command1, "読込中", "ファイル読込", &Label18, {&List1, &List2}, {&Label11}, {trio1_.path()});
        // Returning here skips frame.done(), the name lists and the extent setup; a failed
        // readFiles has already emptied the held layers and the extent labels.
        if (!frame || !readFiles(frame.lock)) return;
        frame.done();
    }
    listNames();
    Label18.setCaption(kDoneCompleteWide);

    // Any type other than vector is a raster here, since the reader's type check accepts only
    // those two.
    data_ = filetype_ == "vector" ? VectorDataExtent(vector_) : RasterDataExtent(raster_);
    Label29.setCaption(PlainText(data_.xmin));
    Label30.setCaption(PlainText(data_.xmax));
    Label31.setCaption(PlainText(data_.ymin));
    Label32.setCaption(PlainText(data_.ymax));

    // The margin must come after the extent rule, because applyMargin reads the boxes that
    // applyExtentRule has just filled.
    applyExtentRule();
    if (Check10.checked()) applyMargin();
    // For a vector file the default pixel is the mean of width/500 and height/500: x 0..1000 and y
    // 0..2000 give (2 + 4) / 2 = 3.
    double pixel = filetype_ == "vector" ? ((data_.ymax - data_.ymin) / 500 + (data_.xmax - data_.xmin) / 500) / 2
                                         : MeanCellSize(raster_);
    // The finer of the display and background cell sizes is used, but only when a background is
    // named and has been read.
    if (!Text11.text().empty() && bgRead_) {
        const double bgPixel = MeanCellSize(background_);
        if (bgPixel < pixel) pixel = bgPixel;
    }
    Text6.setText(NumberText(pixel));
    sizecalc();
}

// Reads into local layers and commits them to the members only after the display read and any
// background read have both succeeded, so a failed second read leaves nothing half filled.
bool VectorOut::readFiles(const WorkFileReadLock& reading) {
    // Whatever happens below, nothing of an earlier reading stays behind to
    // be painted with the lists of this one.
    filetype_.clear();
    vector_.clear();
    raster_.clear();
    background_.clear();
    bgRead_ = false;
    for (Label* l : {&Label29, &Label30, &Label31, &Label32}) l->setCaption("");

    FileReadOptions o;
    o.missvalue = missvalue;
    o.progress = LabelFeedback(Label18);
    o.skipFigureChecks = SkipChecksOf(&Check100);
    o.path = trio1_.path();
    o.workFile = kDisplayWork;
    // Only a display file whose header gives vector or raster is accepted; any other header stops
    // the read with this message.
    o.typeRefusal = [](const std::string& first) -> std::optional<std::string> {
        if (first == "vector" || first == "raster") return std::nullopt;
        return "表示ファイルはvectorかrasterのみです．ヘッダーをチェックしてください";
    };
    VectorData vec;
    RasterData ras;
    std::string type;
    // A stopped read returns false with the held layers already emptied.
    if (ShowIfStopped(ReadVectorOrRasterFile(reading, vec, ras, o, type))) return false;
    if (type == "raster") {
        // A raster layer has no order; the box stays away while the window is open.
        Text15.setEnabled(false);
        Text15.setVisible(false);
    }
    const bool bgNamed = !Text11.text().empty();
    RasterData bg;
    if (bgNamed) {
        o.path = trio2_.path();
        o.workFile = kBackgroundWork;
        // The background read reuses the same options with its own path and work file, without the
        // display-file type check.
        o.typeRefusal = nullptr;
        if (ShowIfStopped(ReadRasterFile(reading, bg, o))) return false;
    }

    // bgExtent_ changes only when a background is read.
    filetype_ = type;
    vector_ = std::move(vec);
    raster_ = std::move(ras);
    if (bgNamed) {
        background_ = std::move(bg);
        bgRead_ = true;
        bgExtent_ = RasterDataExtent(background_);
    }
    return true;
}

void VectorOut::listNames() {
    // Adds each of the first count names to the list and places the recognised column names into
    // the matching name boxes.
    auto fill = [](const std::vector<std::string>& names, int count, ListBox& list, TextBox& red, TextBox& green,
                   TextBox& blue, TextBox* order, CheckBox& intensity) {
        auto take = [&list](TextBox& box, const std::string& n) {
            box.setText(n);
            NoteChoice(list, box);
        };
        for (int i = 0; i < count; ++i) {
            const std::string& n = names[static_cast<std::size_t>(i)];
            list.addItem(n);
            // A column named red, green or blue (in English or Japanese) is chosen automatically
            // and switches on absolute intensity; with columns x, red, order the red box gets red,
            // the order box gets order and the intensity box is ticked.
            if (n == "red" || n == "赤") {
                take(red, n);
                intensity.setValue(1);
            } else if (n == "green" || n == "緑") {
                take(green, n);
                intensity.setValue(1);
            } else if (n == "blue" || n == "青") {
                take(blue, n);
                intensity.setValue(1);
            } else if (order && n == "order") {
                take(*order, n);
            }
        }
        DropStaleChoices(list);
    };
    if (filetype_ == "vector") fill(vector_.valnames(), vector_.valn(), List1, Text12, Text13, Text14, &Text15, Check4);
    else fill(raster_.valnames(), raster_.valn(), List1, Text12, Text13, Text14, &Text15, Check4);
    // Without a read background, List2 gets no names, and only stale choices are dropped.
    if (bgRead_) fill(background_.valnames(), background_.valn(), List2, Text16, Text17, Text18, nullptr, Check5);
    else DropStaleChoices(List2);
}

// ------------------------------------------------------------ extent and size

void VectorOut::applyExtentRule() {
    // Option2 takes the union of both extents, Option3 the background's, and anything else the
    // display file's.
    ExtentSource option = Option2.value()   ? ExtentSource::Union
                          : Option3.value() ? ExtentSource::Background
                                            : ExtentSource::Display;
    // Whether a background counts is decided by its name box alone, not by whether it was read.
    const Extent e = ChooseExtent(option, !Text11.text().empty(), data_, bgExtent_);
    Text2.setText(PlainText(e.xmin));
    Text3.setText(PlainText(e.xmax));
    Text4.setText(PlainText(e.ymin));
    Text5.setText(PlainText(e.ymax));
}

void VectorOut::applyMargin() {
    Extent e;
    if (!StrictNumber(Text2.text(), e.xmin) || !StrictNumber(Text3.text(), e.xmax) ||
        !StrictNumber(Text4.text(), e.ymin) || !StrictNumber(Text5.text(), e.ymax))
        return;  // a box that holds no number is left for the user to mend
    e = WidenByMargin(e);
    Text2.setText(NumberText(e.xmin));
    Text3.setText(NumberText(e.xmax));
    Text4.setText(NumberText(e.ymin));
    Text5.setText(NumberText(e.ymax));
}

void VectorOut::Option_Click() {
    letEventsThrough();
    // Choosing an extent source overwrites any edited extent boxes, so the margin is applied again
    // afterwards when the frame is ticked.
    applyExtentRule();
    if (Check10.checked()) applyMargin();
    sizecalc();
}

void VectorOut::Check10_Click() {
    // Unticking does not shrink the extent back; the boxes keep their widened values until an
    // option is clicked again.
    if (Check10.checked()) applyMargin();
    sizecalc();
}

bool VectorOut::sizecalc() {
    // SizeCalc writes the output geometry into geo_; the reason for a failure is kept in sizeWhy_
    // for runPicture's warnings.
    SizeCalcResult r =
        SizeCalc(Text2.text(), Text3.text(), Text4.text(), Text5.text(), Text6.text(), Text9.text(), geo_);
    sizeWhy_ = r.why;
    // The label is rewritten only when SizeCalc reports a change.
    if (r.labelChanged) Label33.setCaption(r.label);
    // Only an erf of 1 counts as failure; any other value means a usable size.
    return r.erf != 1;
}

// ------------------------------------------------------------ settings file

void VectorOut::Command19_Click() {
    TextWriter out(kSettingsFile);
    // Each box in its field form, so that a text with a comma reads back whole.
    for (TextBox* t : {&Text2, &Text3, &Text4, &Text5, &Text6, &Text9}) out.writeLine(FieldText(t->text()));
    // A failed commit only warns; the boxes themselves are untouched.
    if (!out.commit()) WarningBox(StartFolderWriteMessage(kSettingsFile));
}

void VectorOut::Command20_Click() {
    FieldReader in;
    if (!in.open(kSettingsFile)) {
        WarningBox(std::string(kSettingsFile) + " がありません．先に「保存」で範囲を保存してください");
        return;
    }
    // Fields are gathered first, so a missing file or a short file leaves every box as it was.
    std::string f[6];
    for (std::string& v : f) {
        if (!in.next(v)) {
            WarningBox(std::string(kSettingsFile) + " の値が足りません（6個必要です）");
            return;
        }
    }
    TextBox* boxes[] = {&Text2, &Text3, &Text4, &Text5, &Text6, &Text9};
    for (int i = 0; i < 6; ++i) boxes[i]->setText(f[i]);
    // The restored values take effect in the size label only through this recomputation.
    sizecalc();
}

// ------------------------------------------------------------ run

bool VectorOut::boxNumber(const TextBox& box, const std::string& what, double& v) {
    // Warns with the field's name and returns false when the box does not hold a strict number.
    if (StrictNumber(box.text(), v)) return true;
    WarningBox(what + "に半角の数値を入れてください");
    return false;
}

bool VectorOut::readColour(LayerColour& c, const std::array<TextBox*, 3>& names, const CheckBox& intensity,
                           const CheckBox& invert, const CheckBox& interval, const TextBox& lower,
                           const TextBox& upper) {
    // The three column names are copied as typed; an empty box is passed on as an empty name.
    c.names = {names[0]->text(), names[1]->text(), names[2]->text()};
    c.intensity = intensity.checked();
    c.invert = invert.checked();
    c.interval = interval.checked();
    // Bounds are read only when the interval is ticked; because of the short circuit, a bad lower
    // bound warns once and the upper bound is never read.
    return !c.interval || (boxNumber(lower, "値区間", c.lower) && boxNumber(upper, "値区間", c.upper));
}

void VectorOut::Command4_Click() {
    auto run = beginRun();
    if (!run) return;
    RunLabel status(Label11);
    bool done = false;
    {
        // The button is restored when this scope ends, before the status label is finished.
        RunButtonScope busy(Command4, "実行中", "実行");
        done = runPicture();
    }
    // A picture that could not be written says so; a refusal leaves the
    // label empty.
    if (done) status.end("終了");
    else if (Label11.caption() == "処理中止") status.end("処理中止");
}

bool VectorOut::runPicture() {
    // Without a display file read there is nothing to paint but the ground;
    // the extent boxes are not looked at before a read has set them.
    if (filetype_.empty()) {
        WarningBox(kReadFirstMessage);
        return false;
    }
    // Boxes that hold text but no number are told; empty ones leave sizecalc
    // without a picture and without a word.
    double v = 0;
    const std::pair<TextBox*, const char*> extentBoxes[] = {{&Text2, "出力する空間範囲"}, {&Text3, "出力する空間範囲"},
                                                            {&Text4, "出力する空間範囲"}, {&Text5, "出力する空間範囲"},
                                                            {&Text6, "画素サイズ"},       {&Text9, "縮尺"}};
    // Empty boxes are skipped here; sizecalc deals with them.
    for (const auto& [box, what] : extentBoxes)
        if (!box->text().empty() && !boxNumber(*box, what, v)) return false;

    const char* tooSmall = "出力範囲が1画素に満たないか，範囲の上限が下限より小さくなっています";
    if (!sizecalc()) {
        // An empty box and a pixel size or scale of 0 end the run without a
        // word; an x width of 0 is an extent under one pixel.
        if (sizeWhy_ == SizeCalcResult::Why::TooLarge) WarningBox("画素サイズが小さすぎます");
        if (sizeWhy_ == SizeCalcResult::Why::ZeroWidth) WarningBox(tooSmall);
        return false;
    }
    // The output counts as too small when either side has fewer than one pixel or when an upper
    // bound is not above its lower bound.
    auto underOnePixel = [this] {
        return geo_.outpixelx < 1 || geo_.outpixely < 1 || !(geo_.outxto > geo_.outxfrom) ||
               !(geo_.outyto > geo_.outyfrom);
    };
    if (underOnePixel()) {
        WarningBox(tooSmall);
        return false;
    }
    // Pixel cap: the pixel size grows until the picture holds at most
    // 20,000,000 pixels (one step does it but for the rounding of the text).
    for (int step = 0; step < 4; ++step) {
        const double n = static_cast<double>(geo_.outpixelx) * static_cast<double>(geo_.outpixely);
        if (n <= kPixelCap) break;
        double p = 0;
        StrictNumber(Text6.text(), p);
        // The pixel size grows by the square root of the excess: 80,000,000 pixels with a pixel of
        // 10 give 10 × √4 = 20, halving each side to about 20,000,000.
        Text6.setText(PlainText(p * std::sqrt(n / kPixelCap)));
        if (!sizecalc() || underOnePixel()) {
            WarningBox(tooSmall);
            return false;
        }
    }
    // If four steps still leave the picture over the cap, the run is refused.
    if (static_cast<double>(geo_.outpixelx) * static_cast<double>(geo_.outpixely) > kPixelCap) {
        WarningBox("画像が大きすぎます．画素サイズを大きくしてください");
        return false;
    }
    // The upper-bound boxes show the bounds that SizeCalc computed in geo_.
    Text3.setText(NumberText(geo_.outxto));
    Text5.setText(NumberText(geo_.outyto));

    RenderSettings s;
    s.outxfrom = geo_.outxfrom;
    s.outxto = geo_.outxto;
    s.outyfrom = geo_.outyfrom;
    s.outyto = geo_.outyto;
    s.outpixelx = static_cast<int>(geo_.outpixelx);
    s.outpixely = static_cast<int>(geo_.outpixely);
    double width = 0, pixel = 0;
    if (!boxNumber(Text1, "線の太さ", width) || !boxNumber(Text6, "画素サイズ", pixel)) return false;
    // With a width of 1 and a pixel of 10 the half width is 10 / 1.999 × √2, about 7.07.
    s.halfwidth = width * pixel / 1.999 * std::sqrt(2.0);

    // Empty ground boxes become 0 rather than being refused.
    for (TextBox* t : {&Text19, &Text20, &Text21})
        if (t->text().empty()) t->setText("0");
    TextBox* ground[] = {&Text19, &Text20, &Text21};
    for (int c = 0; c < 3; ++c) {
        if (!boxNumber(*ground[c], "地の色", v)) return false;
        v = Int(v);
        // Each channel is clamped to 0..255: 300 becomes 255 and -4 becomes 0.
        s.ground[static_cast<std::size_t>(c)] = v > 255 ? 255 : v < 0 ? 0 : static_cast<int>(v);
    }

    // The background colours are read and checked even when no background is named.
    if (!readColour(s.colour, {&Text12, &Text13, &Text14}, Check4, Check6, Check8, Text22, Text23) ||
        !readColour(s.bgColour, {&Text16, &Text17, &Text18}, Check5, Check7, Check9, Text24, Text25))
        return false;

    // Order applies only to a vector display layer; a raster layer is passed without it.
    if (filetype_ == "vector") {
        s.vector = &vector_;
        s.order = Text15.text();
    } else if (filetype_ == "raster") {
        s.raster = &raster_;
    }
    s.backgroundNamed = !Text11.text().empty();
    s.background = bgRead_ ? &background_ : nullptr;
    if (s.backgroundNamed && !bgRead_) {
        // A named background that could not be read paints no picture.
        WarningBox("背景ファイルが読み込まれていません．「ファイル読込」で読み込んでください");
        return false;
    }
    s.outline = Check1.checked();
    s.transparent = Check2.checked();
    s.missvalue = missvalue;

    const std::string picture = trio3_.path();
    // The picture path comes from trio3_, but it is the name box Text10 that must not be empty.
    if (Text10.text().empty()) {
        WarningBox("出力画像ファイル名を入れてください");
        return false;
    }
    // The picture and its raster copy never replace a file the run reads.
    for (const std::string& input : {trio1_.path(), s.backgroundNamed ? trio2_.path() : std::string()}) {
        if (input.empty()) continue;
        // The CSV copy is named after the picture: 画像１.bmp gets 画像１.bmp.csv.
        for (const std::string& out : {picture, Check3.checked() ? picture + ".csv" : std::string()})
            if (!out.empty() && SameFile(out, input)) {
                WarningBox(ReadFileOutputMessage(out, input));
                return false;
            }
    }

    // The same label feedback serves the renderer and the CSV copy writer.
    Feedback label = LabelFeedback(Label11);
    RenderResult r = RenderLayers(s, label);
    if (!r.ok) {
        // A failed render with no message ends the run without a warning.
        if (!r.message.empty()) WarningBox(r.message);
        return false;
    }

    // The raster copy is written in full first and replaces its file only
    // together with the picture: both or neither.
    TextWriter copyOut;
    if (Check3.checked()) {
        RasterData copy;
        PictureRaster(r.image, s, "View of " + Text7.text() + " & " + Text11.text(), copy);
        FileContext ctx;
        ctx.missvalue = missvalue;
        ctx.progress = label;
        // The status starts as stopped, so a copy file that cannot be opened reports that it
        // cannot be written.
        RunStatus copied = RunStatus::Stop(CannotWriteMessage(picture + ".csv"));
        if (copyOut.open(picture + ".csv")) copied = RasterFileWriteTo(copyOut, copy, ctx);
        if (copied && !copyOut.flush()) copied = RunStatus::Stop(CannotWriteMessage(picture + ".csv"));
        // A failed copy is abandoned; the stop label tells Command4_Click to show that the run was
        // stopped.
        if (!copied) {
            copyOut.abandon();
            WarningBox(copied.message);
            Label11.setCaption("処理中止");
            return false;
        }
    }

    // BmpWrite gets the copy writer so it can commit the copy together with the picture;
    // geo_.outdpm is used for both axes.
    if (ShowIfStopped(BmpWrite(picture, s.outpixelx, s.outpixely, static_cast<int>(geo_.outdpm),
                               static_cast<int>(geo_.outdpm), r.image, Check3.checked() ? &copyOut : nullptr))) {
        Label11.setCaption("処理中止");
        return false;
    }
    // The finished picture is shown with its pixel size.
    ShowPictureWindow(picture, s.outpixelx, s.outpixely);
    return true;
}

// Closes the form through CloseTool.
void VectorOut::Command5_Click() { CloseTool(*this); }

}  // namespace tv
