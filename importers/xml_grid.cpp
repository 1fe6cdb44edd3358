/*
 * Converts a GML grid coverage into a cell-grid file, in an order that Command1_Click keeps.
 * XmlTagScan copies the tuples to a work file and reports the corners and grid limits, and
 * XmlGridGeometry turns those into column and row limits. The origin block then picks a projection
 * from the corners' mean longitude, and XmlGridCorners checks reach and projects the corners into
 * the plane range. Last, XmlGridWrite loads the work file into a TextCells grid for WriteCellGrid.
 * Each step returns an empty string on success or a message that the form shows before it stops.
 */
#include "importers/xml_grid.h"

#include <cmath>

#include "core/coord_systems.h"
#include "core/field_reader.h"
#include "core/file_common.h"
#include "core/numform.h"
#include "core/projection.h"
#include "core/projection_reach.h"
#include "core/text_cells.h"
#include "importers/land_use_tiles.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "platform/run_button.h"
#include "platform/textfile.h"
#include "kit/run_write.h"
#include "kit/show_status.h"

namespace tv {

namespace {

// Width of a print zone in bytes; ZonePadded pads header names to the next multiple of it.
constexpr std::size_t kPrintZone = 14;

bool WholeNumber(const std::string& text, long long& v) {
    double d = 0;
    // Accepts only integral values of at most 1e9 in size, so 800 passes and 800.5 fails.
    if (!StrictNumber(text, d) || d != std::floor(d) || std::fabs(d) > 1e9) return false;
    v = static_cast<long long>(d);
    return true;
}

bool TwoNumbers(const std::string& text, double& a, double& b) {
    std::vector<double> v;
    // Exactly two blank-separated numbers, as in a GML corner read as latitude then longitude by
    // XmlGridGeometry.
    if (!NumberSplit(text, v) || v.size() != 2) return false;
    a = v[0];
    b = v[1];
    return true;
}

// Grid indices, rounded to whole numbers; beyond +-1e15 a double no longer
// holds every whole number and the sums of the limits would overflow.
bool TwoWhole(const std::string& text, long long& a, long long& b) {
    double x = 0, y = 0;
    // The negated <= test also rejects NaN, which fails every comparison. Rounding goes half to
    // even, so 2.5 becomes 2 and 3.5 becomes 4.
    if (!TwoNumbers(text, x, y) || !(std::fabs(x) <= 1e15) || !(std::fabs(y) <= 1e15)) return false;
    a = RoundHalfEvenInt(x);
    b = RoundHalfEvenInt(y);
    return true;
}

// The variable name padded with blanks to the next print zone, counted in
// bytes of the file's encoding.
std::string ZonePadded(const std::string& name) {
    // Length is taken after conversion to Shift JIS, where these kanji take two bytes each: "標高"
    // is 4 bytes and gets 10 blanks, reaching 14; "標高$" is 5 bytes and gets 9; a name of exactly
    // 14 bytes gets a full extra zone of 14.
    const std::size_t len = Utf8ToSjis(name).size();
    return name + std::string((len / kPrintZone + 1) * kPrintZone - len, ' ');
}

// Shared message for a work file that ends before every cell of the grid has a value.
const char* const kShort = "temp.txtのデータがグリッドの大きさに足りません";

}  // namespace

// Splits on single blanks inside the text with its outer blanks trimmed, so each extra blank gives
// an empty piece: "1  2" yields "1", "", "2". Empty or all-blank text gives one empty piece rather
// than none. Only the space character separates, so tabs stay inside pieces.
void WordSplit(const std::string& text, std::vector<std::string>& pieces) {
    pieces.clear();
    std::size_t a = text.find_first_not_of(' ');
    if (a == std::string::npos) {
        pieces.emplace_back();
        return;
    }
    std::size_t b = text.find_last_not_of(' ');
    std::size_t at = a;
    while (true) {
        std::size_t blank = text.find(' ', at);
        // The last piece ends at b, the last non-blank, so trailing blanks never make a piece.
        if (blank == std::string::npos || blank > b) {
            pieces.push_back(text.substr(at, b + 1 - at));
            return;
        }
        pieces.push_back(text.substr(at, blank - at));
        at = blank + 1;
    }
}

bool NumberSplit(const std::string& text, std::vector<double>& values) {
    std::vector<std::string> pieces;
    WordSplit(text, pieces);
    values.clear();
    for (const std::string& p : pieces) {
        double v = 0;
        // Stops at the first piece StrictNumber rejects, leaving values holding the numbers before
        // it.
        if (!StrictNumber(p, v)) return false;
        values.push_back(v);
    }
    return true;
}

std::string XmlGridCorners(XmlGridSettings& s, const ProjectionOrigin& origin, Ellipsoid ellipsoid) {
    // The lower corner is tested first so the message can name the corner that fails.
    const ProjectionReach reach(origin, ellipsoid);
    const XmlGridLimits& g = s.limits;
    const bool lowerHolds = reach.holds(g.lowerLat, g.lowerLon);
    if (!lowerHolds || !reach.holds(g.upperLat, g.upperLon)) {
        const NamedLongitude corners[2] = {{"gml:lowerCorner", g.lowerLon}, {"gml:upperCorner", g.upperLon}};
        // When the automatic zone for the corners' mean longitude gives another origin, the
        // message names one corner: the lower one if it fails, else the upper.
        if (!AutoZoneGivesSameOrigin(origin, MeanLongitude({g.lowerLon, g.upperLon}))) {
            const NamedLongitude& k = corners[lowerHolds ? 1 : 0];
            return ProjectionReachMessage(k.name, k.lon, reach.meridian());
        }
        // The automatic zone takes the meridian used from the two corners.
        LongitudeEnds ends(reach.meridian());
        // Each corner's index is its member number, so west().member and east().member pick the
        // corner names back out of corners.
        for (int k = 0; k < 2; ++k) ends.take(corners[k].lon, k);
        return ProjectionSpanMessage(corners[ends.west().member], corners[ends.east().member], reach.meridian());
    }
    const TransverseMercator tm = MakeProjection(origin, ellipsoid);
    // On success the plane range is written into s: the lower corner gives xfrom and yfrom, the
    // upper xto and yto; XmlGridWrite reads them later, so this call must come first.
    tm.project(g.lowerLat, g.lowerLon, s.xfrom, s.yfrom);
    tm.project(g.upperLat, g.upperLon, s.xto, s.yto);
    return {};
}

std::string XmlGridGeometry(const XmlScanResult& scan, const std::string& text8, const std::string& text10,
                            XmlGridLimits& g) {
    // Starting from default limits means a message part-way never leaves values from an earlier
    // file.
    g = XmlGridLimits{};
    if (!TwoNumbers(scan.lowerCorner, g.lowerLat, g.lowerLon))
        return "gml:lowerCornerの緯度と経度が読めません：" + scan.lowerCorner;
    if (!TwoNumbers(scan.upperCorner, g.upperLat, g.upperLon))
        return "gml:upperCornerの緯度と経度が読めません：" + scan.upperCorner;
    if (std::string m = FilePositionMessage("gml:lowerCorner", g.lowerLat, g.lowerLon); !m.empty()) return m;
    if (std::string m = FilePositionMessage("gml:upperCorner", g.upperLat, g.upperLon); !m.empty()) return m;
    // Filling either resolution box makes both required, each a whole number of at least 1.
    const bool boxes = !text8.empty() || !text10.empty();
    long long nx = 0, ny = 0;
    if (boxes && (!WholeNumber(text8, nx) || !WholeNumber(text10, ny) || nx < 1 || ny < 1))
        return "解像度（X, Y）は1以上の半角の整数で指定してください";
    const bool limits = !scan.low.empty() || !scan.high.empty();
    // With no gml:low or gml:high, the grid spans columns 1 to nx and rows 1 to ny from the
    // resolution boxes alone.
    if (!limits) {
        if (!boxes) return "グリッドの範囲（gml:low, gml:high）がありません．解像度を指定してください";
        g.firstCol = g.lowRow = 1;
        g.lastCol = g.pixelx = nx;
        g.topRow = g.pixely = ny;
        return {};
    }
    long long lx = 0, ly = 0, hx = 0, hy = 0;
    if (!TwoWhole(scan.low, lx, ly)) return "gml:lowが読めません：" + scan.low;
    if (!TwoWhole(scan.high, hx, hy)) return "gml:highが読めません：" + scan.high;
    // GML indices start at 0 and the limits at 1, so each index shifts by one; gml:startPoint,
    // when present, replaces gml:low for the first column and low row.
    g.firstCol = lx + 1;
    g.lowRow = ly + 1;
    if (scan.haveStartPoint) {
        if (!TwoWhole(scan.startPoint, lx, ly)) return "gml:startPointが読めません：" + scan.startPoint;
        g.firstCol = lx + 1;
        g.lowRow = ly + 1;
    }
    // The counts run from 1 to gml:high, not from the start. Low "0 0" and high "799 599" give
    // columns 1..800 and rows 1..600, with pixelx 800 and pixely 600. A startPoint of "10 20" then
    // moves firstCol to 11 and lowRow to 21, while pixelx stays 800.
    g.lastCol = g.pixelx = hx + 1;
    g.topRow = g.pixely = hy + 1;
    if (g.firstCol < 1 || g.lowRow < 1 || g.lastCol < g.firstCol || g.topRow < g.lowRow)
        return "グリッドの範囲が正しくありません：gml:low=" + scan.low + " gml:high=" + scan.high;
    // Filled resolution boxes must match these counts from gml:high, not the width of the
    // first-to-last span.
    if (boxes && (nx != g.pixelx || ny != g.pixely))
        return "解像度がファイルの列数 " + std::to_string(g.pixelx) + "，行数 " + std::to_string(g.pixely) +
               " と違います";
    return {};
}

std::string XmlGridWrite(const XmlGridSettings& s) {
    const XmlGridLimits& g = s.limits;
    // Only the selected span is held: firstCol 11 and lastCol 800 give 790 columns per row.
    const std::size_t cols = static_cast<std::size_t>(g.lastCol - g.firstCol + 1);
    const std::size_t rows = static_cast<std::size_t>(g.topRow - g.lowRow + 1);
    // The grid grows with the values read, never ahead of them: a grid the
    // work file cannot fill is told from its tuples, whatever gml:high claims.
    TextCells grid;  // row 0 is the top row
    const std::string work = JoinPath(s.workFolder, kXmlWorkFile);
    // Land-use work files hold one text line per grid row, read from the top row down; each line
    // must reach lastCol pieces, and the one-based pieces firstCol to lastCol are kept.
    if (s.kind == XmlDataKind::LandUse) {
        TextReader in;
        if (!in.open(work)) return "ファイルが開けません：temp.txt";
        std::string line;
        std::vector<std::string> pieces;
        for (std::size_t r = 0; r < rows; ++r) {
            if (!in.readLine(line)) return kShort;
            WordSplit(line, pieces);
            if (pieces.size() < static_cast<std::size_t>(g.lastCol))
                return "temp.txtの" + std::to_string(r + 1) + "行目が最後の列 " + std::to_string(g.lastCol) +
                       " に足りません";
            for (std::size_t c = 0; c < cols; ++c) grid.push_back(pieces[static_cast<std::size_t>(g.firstCol - 1) + c]);
        }
    } else {
        // Other kinds read the work file field by field: each cell calls skip and then next, and
        // if either fails before rows*cols values are read the run stops with kShort.
        FieldReader in;
        if (!in.open(work)) return "ファイルが開けません：temp.txt";
        std::string value;
        for (std::size_t r = 0; r < rows; ++r)
            for (std::size_t c = 0; c < cols; ++c) {
                if (!in.skip() || !in.next(value)) return kShort;
                grid.push_back(value);
            }
    }

    // Text values mark the variable with "$", as in "土地利用$".
    std::string var = s.kind == XmlDataKind::LandUse ? "土地利用" : "標高";
    if (s.textValues) var += "$";
    TextWriter out;
    if (!out.open(s.outputPath)) return CannotWriteMessage(s.outputPath);
    CellGridLayout layout;
    layout.kind = s.output;
    layout.comment = s.comment;
    // Only the raster header is written unpadded; the point and polygon grids get the zone-padded
    // name.
    layout.header = s.output == CellGridKind::Raster ? var : ZonePadded(var);
    layout.pixelx = g.pixelx;
    layout.pixely = g.pixely;
    layout.firstCol = g.firstCol;
    layout.lastCol = g.lastCol;
    layout.lowRow = g.lowRow;
    layout.topRow = g.topRow;
    layout.xfrom = s.xfrom;
    layout.xto = s.xto;
    layout.yfrom = s.yfrom;
    layout.yto = s.yto;
    // r * cols + c indexes the grid in the row-by-row order in which it was filled.
    if (std::string m =
            WriteCellGrid(out, layout, [&](std::size_t r, std::size_t c) { return grid.get(r * cols + c); });
        !m.empty())
        return m;
    // A write failure during the grid or a failed commit both give the cannot-write message.
    if (out.failed() || !out.commit()) return CannotWriteMessage(s.outputPath);
    return {};
}

// Sets every caption, file pattern and handler, then places the controls; Form_Load fills in the
// values afterwards.
XMLgrid::XMLgrid() : Form("XMLgrid") {
    setCaption("XMLメッシュデータを読込む");
    Label1.setCaption("XMLメッシュデータ(GML)の読込（ファイルごと）");
    Label1.setFont(12, true);
    Label2.setCaption(
        "土地利用（国交省100m）や標高（国土地理院10m）などのメッシュデータを読み込む．国土地理院の標高データのように日本語が"
        "含まれるXMLファイルはUTF-8からShift JISにコード変換しておく．土地利用は数値コードで読み込まれる．");
    Label4.setCaption("ＣＤ-ROMドライブ");
    Label5.setCaption("ステップ1 読み込むファイル");
    Label6.setCaption("読込ファイル名");
    Label7.setCaption("書き出すファイル");
    Label8.setCaption("書出ファイル名");
    Label9.setCaption("文脈１");
    Label10.setCaption("文脈２");
    Label11.setCaption("文脈３");
    Label12.setCaption("文脈４");
    Label13.setCaption("文脈５");
    Label14.setCaption("文脈６");
    Label15.setCaption("保存するタグ領域");
    Label16.setCaption("解像度（必要時）");
    Label19.setCaption("X");
    Label20.setCaption("Y");
    Label21.setCaption("座標系と原点");
    Label22.setCaption("原  点");
    Label23.setCaption("緯度（10進）");
    Label24.setCaption("経度（10進）");
    Label25.setCaption("度");
    Frame1.setCaption("データ");
    Option1.setCaption("土地利用");
    Option2.setCaption("標高(m)");
    Option3.setCaption("タグ領域");
    Frame2.setCaption("保存する値");
    Option9.setCaption("コードを数値で保存");
    Option10.setCaption("コードを文字列で保存");
    Frame3.setCaption("保存ファイルのタイプ");
    Option11.setCaption("ラスターファイル");
    Option12.setCaption("point格子");
    Option13.setCaption("正方形polygon格子");
    Check1.setCaption("ログ保存");
    Command1.setCaption("読込実行");
    Command5.setCaption("終了");
    block.Option1001.setCaption("日本測地系 TKY");
    block.Option1002.setCaption("世界測地系 JGD");
    File1.setPattern("*.xml");
    File2.setPattern("*.csv");

    TV_CLICKS(Option1, Option2)
    Text7.Change = [this] { Text7_Change(); };
    Dir1.Change = [this] { Dir1_Change(); };
    TV_CLICKS(Command1)
    Command5.Click = [this] { CloseTool(*this); };
    layout();
}

void XMLgrid::layout() {
    setSize(13200, 9600);
    Label1.move(120, 60, 9000, 400);
    Label2.move(120, 500, 12800, 540);
    Label4.move(120, 1140, 3600, 255);
    inColumn_.placeStackedLabelled(&Label5, 120, 1420, 3600, 1480, 1300);
    Label7.move(3840, 1140, 3150, 255);
    outColumn_.placeStackedLabelled(nullptr, 3840, 1420, 3150, 1480, 1300);
    Frame1.move(7080, 1140, 2280, 1300);
    Option1.move(120, 260, 1500, 300);
    Option2.move(120, 600, 1500, 300);
    Option3.move(120, 940, 1500, 300);
    Label9.move(9480, 1160, 1000, 255);
    Text1a.move(10560, 1120, 2480, 300);
    Label10.move(9480, 1500, 1000, 255);
    Text2a.move(10560, 1460, 2480, 300);
    Label11.move(9480, 1840, 1000, 255);
    Text3.move(10560, 1800, 2480, 300);
    Label12.move(9480, 2180, 1000, 255);
    Text4.move(10560, 2140, 2480, 300);
    Label13.move(9480, 2520, 1000, 255);
    Text5.move(10560, 2480, 2480, 300);
    Label14.move(9480, 2860, 1000, 255);
    Text6.move(10560, 2820, 2480, 300);
    Label15.move(9480, 3200, 2000, 255);
    Text9.move(10560, 3480, 2480, 300);
    Frame2.move(7080, 2560, 2280, 1000);
    Option9.move(100, 260, 2160, 300);
    Option10.move(100, 600, 2160, 300);
    Frame3.move(7080, 3680, 2280, 1300);
    Option11.move(100, 260, 2160, 300);
    Option12.move(100, 600, 2160, 300);
    Option13.move(100, 940, 2160, 300);
    Label16.move(9480, 3900, 2000, 255);
    Label19.move(9480, 4240, 300, 255);
    Text8.move(9800, 4200, 1000, 300);
    Label20.move(10920, 4240, 300, 255);
    Text10.move(11240, 4200, 1000, 300);
    Check1.move(9480, 4640, 1800, 300);
    Label21.move(120, 5660, 3600, 255);
    block.List2.move(120, 5940, 4800, 1500);
    block.Command3.move(5040, 6000, 500, 375);
    Label22.move(5640, 5660, 1200, 255);
    Label23.move(5640, 5980, 1300, 255);
    block.Text1.move(7000, 5940, 1660, 300);
    Label24.move(5640, 6320, 1300, 255);
    block.Text2.move(7000, 6280, 1660, 300);
    Label25.move(8700, 6320, 260, 255);
    block.Label17.move(5640, 6660, 7400, 1000);
    block.Frame1000.move(9000, 5600, 2400, 1000);
    block.Option1001.move(120, 260, 2100, 300);
    block.Option1002.move(120, 600, 2100, 300);
    Command1.move(120, 7700, 1500, 450);
    Label3.move(1740, 7800, 6000, 255);
    Command5.move(11600, 8500, 1200, 375);
}

void XMLgrid::setContext(XmlDataKind kind) {
    // Fills the six context boxes with the defaults for the kind and resets the tag box to
    // gml:tupleList.
    const std::array<std::string, 6> c = XmlContextDefaults(kind);
    TextBox* boxes[6] = {&Text1a, &Text2a, &Text3, &Text4, &Text5, &Text6};
    for (int k = 0; k < 6; ++k) boxes[k]->setText(c[static_cast<std::size_t>(k)]);
    Text9.setText("gml:tupleList");
}

void XMLgrid::Option1_Click() {
    // Land use switches the saved values to text codes, and elevation (below) switches them to
    // numbers.
    setContext(XmlDataKind::LandUse);
    Option10.setValue(true);
}

void XMLgrid::Option2_Click() {
    setContext(XmlDataKind::Elevation);
    Option9.setValue(true);
}

void XMLgrid::Text7_Change() {
    const std::string& t = Text7.text();
    // The output name is the file code text with ".csv" appended; a "tky" or "jgd" in it selects
    // the matching datum, with jgd tested second.
    Text11.setText(t + ".csv");
    if (t.find("tky") != std::string::npos) block.Option1001.setValue(true);
    if (t.find("jgd") != std::string::npos) block.Option1002.setValue(true);
}

void XMLgrid::Dir1_Change() {
    if (LudataDescend(Dir1)) return;  // the move ran this handler for the new folder
    File1.setPath(Dir1.path());
}

void XMLgrid::Form_Load() {
    Text7.setText("ファイルコード.xml");
    Text11.setText("グリッドデータ.csv");
    Text8.setText("");
    Text10.setText("");
    Option1.setValue(true);  // its click puts the land-use defaults into the boxes
    Label3.setCaption("");
    Option11.setValue(true);
    // This is set after Option1's click has chosen text values, so the form opens saving numbers.
    Option9.setValue(true);
    missvalue = "null";
    // Lists the starting folder's XML files through the same handler that a folder change uses.
    Dir1_Change();
    block.List2.clear();
    block.Option1002.setValue(true);
    block.Text1.setText("");
    block.Text2.setText("");
    block.Label17.setCaption("");
    // The origin block is loaded last, after its controls are reset, with GRS80 as its ellipsoid
    // argument.
    block.load(Ellipsoid::GRS80);
}

void XMLgrid::Command1_Click() {
    auto run = beginRun();
    // An empty result from beginRun ends the click without doing anything.
    if (!run) return;
    RunButtonScope busy(Command1, "変換中", "読込実行");
    Label3.setCaption("");
    XmlScanSettings scan;
    scan.xmlPath = in_.path();
    scan.outFolder = Dir2.path();
    scan.kind = Option1.value()   ? XmlDataKind::LandUse
                : Option2.value() ? XmlDataKind::Elevation
                                  : XmlDataKind::TagRegion;
    scan.context = {Text1a.text(), Text2a.text(), Text3.text(), Text4.text(), Text5.text(), Text6.text()};
    scan.tag = Text9.text();
    scan.log = Check1.checked();
    // The output is checked against the XML file only for the grid kinds.
    if (scan.kind != XmlDataKind::TagRegion && ShowIfStopped(OutputOverInput(out_.path(), {scan.xmlPath}))) return;
    XmlScanResult found = XmlTagScan(scan);
    if (!found.message.empty()) {
        WarningBox(found.message);
        return;
    }
    // A tag-region run ends after the scan, and the label points at temp.txt.
    if (scan.kind == XmlDataKind::TagRegion) {
        Label3.setCaption("タグ領域はtemp.txtファイルに保存されています");
        return;
    }
    XmlGridSettings s;
    if (std::string m = XmlGridGeometry(found, Text8.text(), Text10.text(), s.limits); !m.empty()) {
        WarningBox(m);
        return;
    }
    ProjectionOrigin origin;
    // block.setup gets the corners' mean longitude, so the geometry must already be read; a false
    // return ends the click without a message box here.
    if (!block.setup(MeanLongitude({s.limits.lowerLon, s.limits.upperLon}), origin)) return;
    if (std::string m = XmlGridCorners(s, origin, block.ellipsoid()); !m.empty()) {
        WarningBox(m);
        return;
    }
    s.workFolder = Dir2.path();
    s.outputPath = out_.path();
    // The output comment joins the file code text and the header that the scan found.
    s.comment = Text7.text() + found.header;
    s.kind = scan.kind;
    s.textValues = Option10.value();
    s.output = Option12.value()   ? CellGridKind::PointGrid
               : Option13.value() ? CellGridKind::SquarePolygons
                                  : CellGridKind::Raster;
    if (std::string m = XmlGridWrite(s); !m.empty()) {
        WarningBox(m);
        return;
    }
    Label3.setCaption(kDoneComplete);
}

}  // namespace tv
