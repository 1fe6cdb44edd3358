/*
 * Converts one 10 m mesh land-use tile into a cell-grid text file, and runs the form that picks
 * the tile and the output. ParseLandUseTileName splits a tile name into prefix, region, period and
 * two file-code fields. LandUseTileExtent turns region and code into plane coordinates, and
 * CapitalFileCode maps capital-region coordinates back to a code. ConvertLandUseTile checks the
 * name and every cell code, builds a code-to-value table, and hands a layout and a per-cell lookup
 * to WriteCellGrid. Command1_Click fills the settings from the form before calling it, and
 * Command3 and Command4 build file names from the survey options.
 */
#include "importers/land_use.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "core/file_common.h"
#include "core/numform.h"
#include "importers/cell_grid_output.h"
#include "importers/land_use_tiles.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "platform/run_button.h"
#include "platform/textfile.h"
#include "kit/label_feedback.h"
#include "kit/run_write.h"

namespace tv {

namespace {

// Highest land-use code a cell may hold; the value table has one slot per code plus the unused
// slot 0.
constexpr int kNameTableSize = 100;
constexpr int kCodeNames = 16;

// ASCII-only upper-casing, so region letters compare without any locale.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Accepts exactly two ASCII digits, so "07" gives 7, while "7", "7a" or an empty field fail.
bool TwoDigits(const std::string& t, int& v) {
    if (t.size() != 2 || t[0] < '0' || t[0] > '9' || t[1] < '0' || t[1] > '9') return false;
    v = (t[0] - '0') * 10 + (t[1] - '0');
    return true;
}

// Values of codes 1 to 100 (index 0 unused).
std::string NameTable(const LandUseSettings& s, std::vector<std::string>& table) {
    // Resets all 101 slots to empty, so codes with no value write an empty text.
    table.assign(kNameTableSize + 1, std::string());
    if (!s.names) {
        for (int k = 1; k <= kCodeNames; ++k) table[static_cast<std::size_t>(k)] = NumberText(k);
        // Without names, codes 1 to 16 write their own number, 17 to 20 write "null", and 21 to
        // 100 stay empty.
        for (int k = 17; k <= 20; ++k) table[static_cast<std::size_t>(k)] = "null";
        return {};
    }
    // Names wanted but no use-list path: the table stays all empty and no message is returned.
    if (s.useListPath.empty()) return {};
    std::vector<std::string> names;
    if (std::string m = ReadUseList(s.useListPath, kCodeNames, names); !m.empty()) return m;
    // Only codes 1 to 16 take names from the list; the list reader is asked for exactly that many.
    for (int k = 1; k <= kCodeNames; ++k) table[static_cast<std::size_t>(k)] = names[static_cast<std::size_t>(k - 1)];
    return {};
}

}  // namespace

TileNameStatus ParseLandUseTileName(const std::string& name, LandUseTileName& out) {
    out = LandUseTileName{};
    std::size_t at = 0;
    // An optional leading N or n is stored as "N" and shifts every later field by one.
    if (!name.empty() && (name[0] == 'N' || name[0] == 'n')) {
        out.prefix = "N";
        at = 1;
    }
    // Reads past the end as '\0', which fails the region and period checks instead of indexing out
    // of range.
    const auto ch = [&](std::size_t i) { return i < name.size() ? name[i] : '\0'; };
    char r = ch(at);
    char R = Upper(r);
    if (R != 'S' && R != 'C' && R != 'K') return TileNameStatus::BadRegion;
    // The region is kept as written, so a lowercase letter stays lowercase in the variable name
    // and in the file names built from it.
    out.region = r;
    char p = ch(at + 1);
    if (p < '1' || p > '5') return TileNameStatus::BadPeriod;
    out.period = p;
    // Position at+2 is skipped; for "NS3_0512" the code fields are aa "05" and bb "12". A short
    // name gives short or empty fields, which TwoDigits rejects later. The region is already
    // stored when the period check fails, and Command1_Click relies on that.
    out.aa = name.size() > at + 3 ? name.substr(at + 3, 2) : std::string();
    out.bb = name.size() > at + 5 ? name.substr(at + 5, 2) : std::string();
    return TileNameStatus::Ok;
}

TileExtent LandUseTileExtent(char region, int aa, int bb) {
    TileExtent e;
    // Each tile is 4000 m in x and 3000 m in y; 'S' and any other letter take the default origin.
    // For S, aa 5 and bb 12, x runs from -32000 to -28000 and y from 12000 to 15000.
    switch (Upper(region)) {
        case 'C':
            e.xfrom = 4000.0 * bb - 80000;
            e.yto = -60000 - 3000.0 * aa;
            break;
        case 'K':
            e.xfrom = 4000.0 * bb - 120000;
            e.yto = -90000 - 3000.0 * aa;
            break;
        default:
            e.xfrom = 4000.0 * bb - 80000;
            e.yto = 30000 - 3000.0 * aa;
            break;
    }
    e.xto = e.xfrom + 4000;
    e.yfrom = e.yto - 3000;
    return e;
}

std::string CapitalFileCode(double x, double y) {
    // Undoes the default-region extent. For x -30000 and y 13500, the code is 10000 + 100 *
    // Int(5.5) + Int(12.5), which gives 10512 when Int drops the fraction.
    double code = 10000 + 100 * Int((30 - y / 1000) / 3) + Int((x / 1000 + 80) / 4);
    std::string t = PlainText(code);
    // The leading 10000 keeps zeros in the last four digits, so 10512 becomes "0512", that is aa
    // "05" and bb "12".
    return t.size() >= 4 ? t.substr(t.size() - 4) : t;
}

std::string ConvertLandUseTile(const LandUseSettings& s, const Feedback& progress) {
    const std::string file = FileNameOf(s.tilePath);
    int aa = 0, bb = 0;
    // Digit checks come first, so a bad code fails before any file is touched.
    if (!TwoDigits(s.name.aa, aa) || !TwoDigits(s.name.bb, bb))
        return "ファイル名のファイルコードが数字ではありません：" + s.tileName;
    std::vector<int> codes;
    // OutputOverInput checks the output path against the tile and use-list paths before anything
    // is read or written.
    if (RunStatus st = OutputOverInput(s.outputPath, {s.tilePath, s.useListPath}); !st) return st.message;
    progress("Read" + NumberText(0) + "%");
    if (std::string m = ReadLandUseTile(s.tilePath, codes); !m.empty()) return m;
    // Every code must lie in 1 to 100 before the table is used, so every lookup in the cell
    // callback stays within the table's 101 entries.
    for (std::size_t k = 0; k < codes.size(); ++k) {
        if (codes[k] < 1 || codes[k] > kNameTableSize) {
            // Flat index k is 0-based and row-major; the message gives the 1-based record k /
            // kTileColumns + 1 and column k % kTileColumns + 1.
            const long long rec = static_cast<long long>(k) / kTileColumns + 1,
                            col = static_cast<long long>(k) % kTileColumns + 1;
            return "土地利用コードが1から100の範囲にありません：" + file + "　行 " + std::to_string(rec) + "　列 " +
                   std::to_string(col);
        }
    }
    std::vector<std::string> table;
    if (std::string m = NameTable(s, table); !m.empty()) return m;

    const TileExtent e = LandUseTileExtent(s.name.region, aa, bb);
    // For example "LandUseS3", with "$" added when the cells hold land-use names instead of
    // numbers.
    std::string var = "LandUse";
    var += s.name.region;
    var += s.name.period;
    if (s.names) var += "$";
    const std::string comment = s.regionText + " " + s.periodText + " " + s.tileName;
    TextWriter out;
    if (!out.open(s.outputPath)) return CannotWriteMessage(s.outputPath);
    CellGridLayout g;
    g.kind = s.output;
    g.comment = comment;
    g.header = var;
    g.namePrefix = s.tileName;
    g.pixelx = g.lastCol = kTileColumns;
    g.pixely = g.topRow = kTileRows;
    g.xfrom = e.xfrom;
    g.xto = e.xto;
    g.yfrom = e.yfrom;
    g.yto = e.yto;
    // Record 1 of the tile is the top row.
    if (std::string m = WriteCellGrid(
            out, g,
            [&](std::size_t r, std::size_t c) -> std::string_view {
                // Row r and column c index the codes in record order, and each code picks its text
                // from the table.
                return table[static_cast<std::size_t>(codes[r * kTileColumns + c])];
            },
            progress);
        !m.empty())
        return m;
    // The file counts as written only when no write failed and the commit succeeds; otherwise the
    // same cannot-write message is returned.
    if (out.failed() || !out.commit()) return CannotWriteMessage(s.outputPath);
    return {};
}

LandUse::LandUse() : Form("LandUse") {
    setCaption("10mメッシュ土地利用図を読込む");
    Label1.setCaption("10mメッシュ土地利用データの読込（ファイルごと）");
    Label1.setFont(12, true);
    Label4.setCaption(
        "国土地理院「細密数値情報（10mメッシュ土地利用）」を読込みます．手元にＣＤがないので，ファイルコードと座標値の"
        "関係の動作確認ができたのは首都圏のみです．CD内の説明文とはｘ軸とｙ軸が逆になっている点に注意してください．"
        "ファイルコード地図はCD内にあります．画像で表示するには，「住宅地」というような土地利用名の文字列でなく，"
        "コードの数値を保存するのがおすすめです．");
    Label5.setCaption("ＣＤ-ROMドライブ");
    Label6.setCaption("読み込むファイル");
    Label7.setCaption("読込ファイル名");
    Label8.setCaption("書き出すファイル");
    Label9.setCaption("書出ファイル名");
    Label10.setCaption("ファイルコードから");
    Label11.setCaption("平面直角座標(首都圏)");
    Label12.setCaption("x 東へ");
    Label14.setCaption("y 北へ");
    Label15.setCaption("m");
    Label16.setCaption("m");
    Frame3.setCaption("保存する値");
    Option9.setCaption("コードの数値を保存");
    Option10.setCaption("土地利用名で保存");
    Frame4.setCaption("保存ファイルのタイプ");
    Option11.setCaption("ラスターファイル");
    Option12.setCaption("point格子");
    Option13.setCaption("正方形polygon格子");
    Command3.setCaption("←ファイル名生成");
    Command4.setCaption("←ファイル名生成");
    Check1.setCaption("ファイルコード地図を表示");
    Command1.setCaption("読込実行");
    Command5.setCaption("終了");
    File1.setPattern("*.TDU");
    File2.setPattern("*.csv");

    // Dir1 changes refresh the file list and may reload the file-code map; Command5 closes the
    // tool through CloseTool.
    Dir1.Change = [this] { Dir1_Change(); };
    File1.PathChange = [this] { File1_PathChange(); };
    TV_CLICKS(Command1, Command3, Command4)
    Command5.Click = [this] { CloseTool(*this); };
    layout();
}

void LandUse::layout() {
    setSize(12800, 9000);
    Label1.move(120, 60, 9000, 400);
    Label4.move(120, 500, 12200, 780);
    Label5.move(120, 1380, 3900, 255);
    inColumn_.placeStackedLabelled(&Label6, 120, 1660, 3900, 1480, 1300);
    Label13.move(120, 5800, 3900, 255);
    Label8.move(4200, 1380, 3900, 255);
    outColumn_.placeStackedLabelled(nullptr, 4200, 1660, 3900, 1480, 1300);
    Frame1.move(8280, 1380, 1980, 1300);
    Frame2.move(10380, 1380, 2100, 2000);
    survey_.place(1700, 1800);
    Frame3.move(8280, 2780, 2080, 1000);
    Option9.move(100, 260, 1960, 300);
    Option10.move(100, 600, 1960, 300);
    Frame4.move(8280, 3880, 2400, 1300);
    Option11.move(120, 260, 2100, 300);
    Option12.move(120, 600, 2100, 300);
    Option13.move(120, 940, 2100, 300);
    Label10.move(120, 6240, 2000, 255);
    Text5.move(2200, 6200, 1200, 300);
    Command3.move(3500, 6180, 1800, 360);
    Label11.move(120, 6700, 2400, 255);
    Label12.move(120, 7000, 800, 255);
    Text3.move(960, 6960, 1400, 300);
    Label15.move(2400, 7000, 300, 255);
    Label14.move(2800, 7000, 800, 255);
    Text4.move(3640, 6960, 1400, 300);
    Label16.move(5080, 7000, 300, 255);
    Command4.move(5500, 6940, 1800, 360);
    Check1.move(8280, 5400, 3000, 300);
    Picture1.move(8280, 5800, 4000, 1400);
    Command1.move(120, 7600, 1500, 450);
    Label3.move(1740, 7700, 3000, 255);
    Command5.move(11200, 8050, 1200, 375);
}

void LandUse::Form_Load() {
    Text7.setText("座標系地域時期_ファイルコード.TDU");
    Text11.setText("土地利用.csv");
    Text3.setText("");
    Text4.setText("");
    Text5.setText("");
    Label3.setCaption("");
    Label13.setCaption("");
    Check1.setValue(1);
    survey_.setDefaults();
    Option11.setValue(true);
    Option9.setValue(true);
    missvalue = "null";
    // Fills the file list for the starting folder and shows the map if the folder lies under
    // LUDATA.
    Dir1_Change();
}

void LandUse::Dir1_Change() {
    // When LudataDescend moves Dir1 to another folder, that move already ran this handler, so this
    // call stops.
    if (LudataDescend(Dir1)) return;  // the move ran this handler for the new folder
    File1.setPath(Dir1.path());
    File1_PathChange();
    const std::string& path = Dir1.path();
    std::size_t at = path.find("LUDATA");
    // The map is looked for only when the check box is on and the path contains "LUDATA"; its root
    // is the text before that.
    if (!Check1.checked() || at == std::string::npos) return;
    const std::string base = path.substr(0, at);
    // Tries a case-insensitive match first, then falls back to the plain joined path.
    std::string picture = FindFileNoCase(base, "README/IMAGES/filecode.gif");
    if (picture.empty()) picture = JoinPath(base, "README/IMAGES/filecode.gif");
    const bool shown = Picture1.loadPicture(picture);
    // A picture that fails to load still keeps its path, and placeMap sizes the box for an
    // unreadable map.
    if (!shown) Picture1.setPictureFile(picture);
    placeMap(shown);
}

void LandUse::placeMap(bool shown) {
    // The window grows by the map right of the controls, as far as the
    // screen lets it, and a larger map scrolls inside its box. For a map
    // that could not be read it takes 1200 x 900 pixels and some room more.
    constexpr int kLeft = 12600, kTop = 120, kMargin = 120;
    constexpr int kControlsWidth = 12800, kControlsHeight = 9000;
    const Screen& screen = App::instance().screen;
    const RgbSurface& map = Picture1.surface();
    const bool sized = shown && map.width > 0 && map.height > 0;
    const int mapWidth = map.width * screen.twipsPerPixelX, mapHeight = map.height * screen.twipsPerPixelY;
    // With 15 twips per pixel the fallback is 24000 by 15100 twips. A read map of 800 x 600 pixels
    // asks for 12600 + 12000 + 120 twips plus the frame.
    int wide = 1200 * screen.twipsPerPixelX + 6000, high = 900 * screen.twipsPerPixelY + 1600;
    if (sized) {
        wide = kLeft + mapWidth + kMargin + screen.frameTwipsX;
        high = kTop + mapHeight + kMargin + screen.frameTwipsY;
    }
    // On a screen too small for the controls the map still shows a corner.
    const int leastWide =
        kLeft + std::min(sized ? mapWidth : wide, 200 * screen.twipsPerPixelX) + kMargin + screen.frameTwipsX;
    const int leastHigh =
        kTop + std::min(sized ? mapHeight : high, 200 * screen.twipsPerPixelY) + kMargin + screen.frameTwipsY;
    // The window never shrinks below the controls, and it otherwise fits the screen.
    wide = std::max({kControlsWidth, leastWide, std::min(wide, screen.width)});
    high = std::max({kControlsHeight, leastHigh, std::min(high, screen.height)});
    setSize(wide, high);
    // The picture box fills the client area right of the controls; a read map caps it at the map's
    // own size.
    int w = std::max(0, wide - screen.frameTwipsX - kLeft - kMargin);
    int h = std::max(0, high - screen.frameTwipsY - kTop - kMargin);
    if (sized) {
        w = std::min(w, mapWidth);
        h = std::min(h, mapHeight);
    }
    Picture1.move(kLeft, kTop, w, h);
}

void LandUse::File1_PathChange() { DatumFromFileName(File1, Label13, DatumPrefix); }

void LandUse::Command3_Click() {
    // For prefix "N", region S, period 3 and code "0512", the stem is "NS3_0512".
    std::string stem = DatumPrefix + survey_.regionLetter() + survey_.periodDigit() + "_" + Text5.text();
    Text7.setText(stem + ".TDU");
    Text11.setText(stem + ".csv");
}

void LandUse::Command4_Click() {
    std::string code;
    // Only the capital-region option computes a code; any other region clears Text5 and the names
    // keep no code.
    if (Option1.value()) {
        // A box without a number names no place: the names stay as they were.
        double x = 0, y = 0;
        for (auto [box, v, name] : {std::tuple{&Text3, &x, "x 東へ"}, std::tuple{&Text4, &y, "y 北へ"}})
            if (!StrictNumber(box->text(), *v)) return WarningBox(NoNumberMessage(name));
        code = CapitalFileCode(x, y);
    }
    Text5.setText(code);
    Command3_Click();
}

void LandUse::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    // Shows 0% while the run lasts; status.end is reached only when the conversion succeeds.
    RunLabel status(Label3, PercentText(0));
    LandUseSettings s;
    s.tileName = Text7.text();
    TileNameStatus st = ParseLandUseTileName(s.tileName, s.name);
    // The prefix is taken even from a failed parse, where it is empty unless the name starts with
    // N.
    DatumPrefix = s.name.prefix;
    // A bad region returns without a warning, and a bad period returns only after the region
    // option is shown.
    if (st == TileNameStatus::BadRegion) return;
    switch (Upper(s.name.region)) {
        case 'S':
            Option1.setValue(true);
            s.regionText = "首都圏";
            break;
        case 'C':
            Option2.setValue(true);
            s.regionText = "中部圏";
            break;
        default:
            Option3.setValue(true);
            s.regionText = "関西圏";
            break;
    }
    if (st == TileNameStatus::BadPeriod) return;
    survey_.periods[static_cast<std::size_t>(s.name.period - '1')]->setValue(true);
    // Period digits 1 to 5 index the survey options 0 to 4; period 3 gives "第3期(1984)".
    s.periodText = std::string("第") + s.name.period + "期(" + std::to_string(1974 + 5 * (s.name.period - '1')) + ")";
    RunButtonScope busy(Command1, "変換中", "読込実行");
    // Looks for the typed name in the current folder case-insensitively, and falls back to the
    // picked file.
    s.tilePath = FindFileNoCase(Dir1.path(), s.tileName);
    if (s.tilePath.empty()) s.tilePath = in_.path();
    s.outputPath = out_.path();
    s.names = Option10.value();
    if (s.names) s.useListPath = UseListPath(Dir1.path());
    // Raster output is chosen unless the point or polygon option is set.
    s.output = Option12.value()   ? CellGridKind::PointGrid
               : Option13.value() ? CellGridKind::SquarePolygons
                                  : CellGridKind::Raster;
    // A returned message is shown and the status label keeps the last progress text.
    if (std::string m = ConvertLandUseTile(s, LabelFeedback(Label3)); !m.empty()) {
        WarningBox(m);
        return;
    }
    status.end(kDoneComplete);
}

}  // namespace tv
