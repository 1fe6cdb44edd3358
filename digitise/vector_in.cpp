#include "digitise/vector_in.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_set>

#include "core/field_reader.h"
#include "core/file_common.h"
#include "core/numform.h"
#include "core/raster_data.h"
#include "core/raster_grid.h"
#include "core/read_file.h"
#include "core/vector_file.h"
#include "core/xross.h"
#include "digitise/vector_in1.h"
#include "platform/app.h"
#include "platform/textfile.h"
#include "platform/today.h"
#include "kit/label_feedback.h"
#include "kit/load.h"
#include "kit/show_status.h"

namespace tv {

namespace {

const char* const kVectorWork = "temp1.tmp";
const char* const kRasterWork = "temp2.tmp";
const char* const kTooMany = "図形数が多すぎます";
const char* const kTooManyParts = "複合図形中の単図形数が多すぎます";

constexpr std::uint32_t kMagenta = 0xFF00FF;      // 255, 0, 255
constexpr std::uint32_t kDarkMagenta = 0x990099;  // 153, 0, 153
constexpr std::uint32_t kCyan = 0xFFFF00;         // 0, 255, 255
constexpr std::uint32_t kDarkCyan = 0xAAAA00;     // 0, 170, 170

int RoundInt(double v) {
    const std::int64_t r = RoundHalfEvenInt(v);
    return static_cast<int>(std::clamp<std::int64_t>(r, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

// The names of a comma list by the field rules, exactly n of them (missing
// ones empty).
std::vector<std::string> Fields(const std::string& text, int n) {
    std::vector<std::string> f = SplitLine(text);
    f.resize(static_cast<std::size_t>(std::max(n, 0)));
    return f;
}

// A limit of the settings window: the whole part of its number, 0 when it is
// not a number or lies outside 1..2^31 - 1.
int LimitOf(const std::string& text) {
    double v = 0;
    if (!StrictNumber(text, v)) return 0;
    v = Int(v);
    if (!(v >= 1) || v > std::numeric_limits<int>::max()) return 0;
    return static_cast<int>(v);
}

int MinimumNodes(const std::string& type) {
    if (type == "point") return 1;
    if (type == "polygon" || type == "area") return 3;
    return 2;  // line, tree
}

std::string JoinValues(const VectorData& d, int k) {
    std::string s;
    for (int v = 1; v <= d.valn(); ++v) {
        if (v > 1) s += ", ";
        s += d.val(k, v);
    }
    return s;
}

}  // namespace

bool BackgroundImage(const RasterData& raster, RgbImage& image, const std::function<void(int)>& column) {
    int channel[3] = {0, 0, 0};
    for (int v = 1; v <= raster.valn(); ++v) {
        const std::string& n = raster.valname(v);
        if (n == "red" || n == "r") channel[0] = v;
        if (n == "green" || n == "g") channel[1] = v;
        if (n == "blue" || n == "b") channel[2] = v;
    }
    if (channel[0] == 0 || channel[1] == 0 || channel[2] == 0) return false;
    const int w = raster.pixelx(), h = raster.pixely();
    image.resize(w, h);
    std::vector<double> row(static_cast<std::size_t>(std::max(w, 0)));
    // Rows are converted whole (the cells lie row by row); the progress
    // steps through the columns' share as the rows advance.
    int shown = 0;
    for (int r = 1; r <= h; ++r) {
        const int k = static_cast<int>(static_cast<long long>(r) * w / std::max(h, 1));
        if (column && k > shown) {
            shown = k;
            column(k);
        }
        for (int c = 0; c < 3; ++c) {
            CellFault fault;
            ReadRasterRow(raster, channel[c], r, row, &fault);
            for (int x = 1; x <= w; ++x) {
                const double v = row[static_cast<std::size_t>(x - 1)];
                double b = IsMissingNumber(v) ? 0 : std::floor(v);
                if (b < 0) b = 0;
                if (b > 255) b = 255;
                image.at(x, r, c + 1) = static_cast<std::uint8_t>(b);
            }
        }
    }
    if (column && shown < w) column(w);
    return true;
}

void WhiteCanvasSize(const Screen& s, int& width, int& height) {
    const float tx = static_cast<float>(s.twipsPerPixelX), ty = static_cast<float>(s.twipsPerPixelY);
    width = RoundInt(s.width * 0.7 / static_cast<double>(tx) - 241);
    height = RoundInt(s.height * 0.7 / static_cast<double>(ty) - 106);
}

void FigureExtentImage(const VectorData& d, const Screen& s, double& xfrom, double& xto, double& yfrom,
                       double& yto, int& width, int& height) {
    double minx = std::numeric_limits<double>::infinity(), maxx = -minx, miny = minx, maxy = -minx;
    for (int j = 1; j <= d.objn(); ++j) {
        for (double x : d.figureX(j)) {
            minx = std::min(minx, x);
            maxx = std::max(maxx, x);
        }
        for (double y : d.figureY(j)) {
            miny = std::min(miny, y);
            maxy = std::max(maxy, y);
        }
    }
    if (!(minx <= maxx)) minx = maxx = 0;
    if (!(miny <= maxy)) miny = maxy = 0;
    const double sq = d.objn() == 1 ? std::sqrt(2.0) : std::sqrt(static_cast<double>(d.objn()));
    xfrom = minx - (maxx - minx) / sq;
    xto = maxx + (maxx - minx) / sq;
    yfrom = miny - (maxy - miny) / sq;
    yto = maxy + (maxy - miny) / sq;
    if (xfrom == xto) {
        xfrom -= 500;
        xto += 500;
    }
    if (yfrom == yto) {
        yfrom -= 500;
        yto += 500;
    }
    const float tx = static_cast<float>(s.twipsPerPixelX), ty = static_cast<float>(s.twipsPerPixelY);
    const int w0 = RoundInt(s.width * 0.6 / static_cast<double>(tx) - 241);
    const int h0 = RoundInt(s.height * 0.6 / static_cast<double>(ty) - 106);
    const double cell = std::min((xto - xfrom) / w0, (yto - yfrom) / h0);
    width = RoundInt((xto - xfrom) / cell);
    height = RoundInt((yto - yfrom) / cell);
}

bool RingsCross(const std::vector<FigurePart>& rings) {
    const std::size_t nr = rings.size();
    for (std::size_t j = 0; j < nr; ++j) {
        const auto& a = rings[j];
        const std::size_t na = a.x.size();
        for (std::size_t u = 0; u < na; ++u) {
            const std::size_t u2 = (u + 1) % na;
            for (std::size_t k = 0; k < nr; ++k) {
                const auto& c = rings[k];
                const std::size_t nc = c.x.size();
                for (std::size_t l = 0; l < nc; ++l) {
                    if (j == k && (l == u || (l + 1) % nc == u || (u + 1) % na == l)) continue;
                    const std::size_t l2 = (l + 1) % nc;
                    int hit = 0;
                    xross_line_line(hit, a.x[u], a.y[u], a.x[u2], a.y[u2], c.x[l], c.y[l], c.x[l2], c.y[l2]);
                    if (hit == 1) return true;
                }
            }
        }
    }
    return false;
}

RunStatus VectorFileWrite2(const std::string& filename, VectorData& d, std::vector<std::string>& names,
                           long long newCoordNames, const Feedback& feedback) {
    if (RunStatus refused = CheckWorkTarget(kTrimWork, filename); !refused) return refused;
    const int valn = d.valn();
    long long need = 0;
    for (int j = 1; j <= d.objn(); ++j) {
        const std::string_view type = d.objtype(j);
        long long n = 0;
        if (type == "area" || type == "tree") {
            n = 1;
            for (int i = 1; i <= d.noden(j); ++i) n += 2LL * d.Polygonnode(j, i) + 2;
        } else if (type == "point" || type == "line" || type == "polygon") {
            n = 2LL * (d.noden(j) >= 1 ? d.Polygonnode(j, 1) : 0) + 1;
        }
        need = std::max(need, n);
    }
    // The header always holds "NodeNum", so that a file without figures
    // still reads back.
    const long long maxline = std::max<long long>(need + valn + 2, valn + 3);
    names.resize(static_cast<std::size_t>(maxline));
    names[static_cast<std::size_t>(valn)] = "type$";
    names[static_cast<std::size_t>(valn) + 1] = "name$";
    names[static_cast<std::size_t>(valn) + 2] = "NodeNum";
    for (long long i = valn + 4; i <= maxline; ++i) {
        auto& n = names[static_cast<std::size_t>(i - 1)];
        if (n.empty() && i - valn - 3 <= newCoordNames) n = "xy" + std::to_string(i - valn - 3);
    }
    std::unordered_set<std::string> used;
    for (long long i = valn + 4; i <= maxline; ++i) used.insert(names[static_cast<std::size_t>(i - 1)]);
    for (long long i = valn + 4; i <= maxline; ++i) {
        auto& n = names[static_cast<std::size_t>(i - 1)];
        if (!n.empty()) continue;
        long long k = i;
        while (used.count("xy" + std::to_string(k))) ++k;
        n = "xy" + std::to_string(k);
        used.insert(n);
    }
    const std::string work = WorkPath(kTrimWork);
    TextWriter w;
    if (!w.open(work)) return RunStatus::Stop(CannotOpenMessage(work));
    w.writeLine(d.filetype);
    // The comment is read back as one field: one holding a comma goes in
    // quotes, as the shared writer writes it.
    w.writeLine(FieldText(d.comment));
    // Names are written as fields (a name holding a comma in quotes), so
    // that the header keeps one column per name.
    std::string line;
    for (const auto& n : names) AppendTextField(line, OneLine(n));
    w.writeLine(line);
    for (int j = 1; j <= d.objn(); ++j) {
        for (int v = 1; v <= valn; ++v)
            if (d.val(j, v) == "null") d.setVal(j, v, "");
        line.clear();
        AppendFigureRecord(line, d, j);
        w.writeLine(line);
        if (j % 256 == 0) feedback.yield();
    }
    if (!w.commit()) return RunStatus::Stop(CannotOpenMessage(work));
    return TrimmedCopy(work, filename, feedback);
}

// ------------------------------------------------------------------ window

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

    Picture1.MouseMove = [this](int, int, double x, double y) { Picture1_MouseMove(x, y); };
    TV_CLICKS(Picture1, Command1)
    Text1.KeyDown = [this](int& k, int) {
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
    view.extraSideTwips = gps.Frame4.width() + 120;
    Picture1.move(3420 + view.extraSideTwips, 0, 3000, 3000);
}

void VectorIn::setTypeOptions(bool on) {
    for (OptionButton* o : {&Option1, &Option2, &Option3, &Option4, &Option5}) o->setEnabled(on);
}

void VectorIn::focusValues() { Text1.setFocus(); }

void VectorIn::Form_Load() {
    if (!load()) abandon();
}

// A load that failed has told its reason: the editor closes again and the
// settings window, its progress line cleared, is ready for another try.
void VectorIn::abandon() {
    ready = false;
    disableInputsExcept(Command2);
    App& app = App::instance();
    if (VectorIn1* settings = app.find<VectorIn1>("VectorIn1")) settings->Label19.setCaption("");
    app.unload(*this);
}

bool VectorIn::load() {
    App& app = App::instance();
    VectorIn1* settings = app.find<VectorIn1>("VectorIn1");
    auto progress19 = [&](const std::string& text) {
        if (settings && app.find("VectorIn1") == settings) settings->Label19.setCaption(text);
    };
    // 1. Initial controls.
    view.Reset();
    Check100.setValue(settings ? settings->Check100.value() : 0);
    Unsaved = 0;
    setTypeOptions(false);
    gps.load();
    gps.Command12.setEnabled(app.hasForm("zahyoukei"));
    // 2. The settings.
    progress19("準備中（数分かかります）");
    DoEvents();
    settings = app.find<VectorIn1>("VectorIn1");
    std::string objText = "2000", nodeText = "300", partText = "5", countText = " 1";
    std::string background;
    VectorPath = JoinPath(".", "ベクトル図形.csv");
    if (settings) {
        objText = settings->Text1.text();
        nodeText = settings->Text3.text();
        partText = settings->Text4.text();
        NameList = settings->Text2.text();
        countText = settings->Label10.caption();
        VectorPath = settings->VectorPath();
        BackgroundPath = settings->BackgroundPath();
        background = settings->Text11.text();
    }
    setCaption("図形: " + background);
    missvalue = "null";
    Text1.setText("");
    Text2.setText("");
    Option1.setValue(true);
    List1.clear();
    NameCount = static_cast<int>(std::clamp(Int(LeadingNumber(countText)), 0.0, 1e6));
    Label14.setCaption(countText + "変数: " + NameList);
    ObjLimit = LimitOf(objText);
    NodeLimit = LimitOf(nodeText);
    PartLimit = LimitOf(partText);
    if (ObjLimit == 0 || NodeLimit == 0 || PartLimit == 0) {
        WarningBox("図形数，ノード数，単図形数の上限には1以上の整数を指定してください");
        erf = 1;
        return false;
    }
    WorkFileReadLock reading;
    if (!reading.ok()) {
        WarnReadBusy();
        erf = 1;
        return false;
    }
    // 3. New or existing.
    long long length = 0;
    if (std::FILE* f = std::fopen(VectorPath.c_str(), "ab")) {
        std::fseek(f, 0, SEEK_END);
        length = std::ftell(f);
        std::fclose(f);
    } else {
        WarningBox(CannotOpenMessage(VectorPath));
        erf = 1;
        return false;
    }
    const std::vector<std::string> chosen = Fields(NameList, NameCount);
    store.clear();
    store.dimension(VectorSize{NameCount, 0, 3, 0, 0, 0, 0});
    {
        std::vector<std::string> header = chosen;
        header.insert(header.end(), {"type$", "name$", "NodeNum"});
        store.setHeader(header, NameCount);
    }
    valname = chosen;
    if (length > 5) {
        // 4. Existing file.
        Label18.setCaption(PercentText(0));
        std::string first;
        ReadFirstField(VectorPath, first);
        if (first != "vector") {
            Label18.setCaption("新規ファイル");
            WarningBox("追記図形ファイルのタイプが正しくありません");
            erf = 1;
            return false;
        }
        VectorData file;
        FileReadOptions o;
        o.path = VectorPath;
        o.workFile = kVectorWork;
        o.missvalue = missvalue;
        o.skipFigureChecks = [this] { return Check100.value() == 1; };
        o.progress = LabelFeedback(Label18);
        if (ShowIfStopped(ReadVectorFile(reading, file, o))) {
            erf = 1;
            return false;
        }
        ObjCap = std::max(file.objn(), ObjLimit);
        PartCap = std::max(file.maxpolygon(), PartLimit);
        NodeCap = std::max(file.maxnode(), NodeLimit);
        // Each chosen name takes the values of the last file column of
        // exactly that name; other columns are dropped.
        std::vector<int> source(static_cast<std::size_t>(NameCount), 0);
        for (int i = 1; i <= NameCount; ++i)
            for (int j = 1; j <= file.valn(); ++j)
                if (file.valname(j) == chosen[static_cast<std::size_t>(i - 1)]) source[static_cast<std::size_t>(i - 1)] = j;
        for (int j = 1; j <= file.objn(); ++j) {
            const int k = store.addFigureFrom(file, j, false);
            for (int i = 1; i <= NameCount; ++i)
                if (int s = source[static_cast<std::size_t>(i - 1)]; s > 0) store.setVal(k, i, file.val(j, s));
        }
        store.filetype = file.filetype;
        store.comment = file.comment;
        newCoordNames = 0;
    } else {
        // 5. New file.
        Label18.setCaption("新規ファイル");
        store.filetype = "vector";
        store.comment = "新規作成  " + TodayText();
        ObjCap = ObjLimit;
        PartCap = PartLimit;
        NodeCap = NodeLimit;
        newCoordNames = static_cast<long long>(PartCap) * (2LL * NodeCap + 1);
    }
    valname.insert(valname.end(), {"type$", "name$", "NodeNum"});
    // 6. The list and the first name.
    ObjList();
    NameCounter = store.objn();
    NewObjName();
    progress19("準備中（数分かかります）　背景画像の読込");
    // 7. The image.
    auto columnProgress = [&](int k) {
        progress19("準備中（数分かかります）　背景画像" + NumberText(Int(static_cast<double>(k) / view.image.width() * 100)) + "%");
        DoEvents();
    };
    if (!BackgroundPath.empty()) {
        RasterData raster;
        FileReadOptions o;
        o.path = BackgroundPath;
        o.workFile = kRasterWork;
        o.missvalue = missvalue;
        o.progress = LabelFeedback(Label18);
        if (ShowIfStopped(ReadRasterFile(reading, raster, o))) {
            erf = 1;
            return false;
        }
        view.image.resize(raster.pixelx(), raster.pixely());
        if (!BackgroundImage(raster, view.image, columnProgress)) {
            view.image = RgbImage();
            WarningBox(
                "背景画像にはred,green,blueの変数が必要です．それ以外の普通のラスタファイルを背景にする場合は［BMP画像への出力］の"
                "オプションを用いて，出力画像に対応するred,green,blueを含んだラスタファイル（csv形式）を作成してください");
            erf = 1;
            return false;
        }
        xfrom = raster.xfrom;
        xto = raster.xto;
        yfrom = raster.yfrom;
        yto = raster.yto;
    } else {
        int w = 0, h = 0;
        if (store.objn() < 1) {
            WhiteCanvasSize(app.screen, w, h);
            xfrom = 0;
            xto = w;
            yfrom = 0;
            yto = h;
        } else {
            FigureExtentImage(store, app.screen, xfrom, xto, yfrom, yto, w, h);
        }
        RgbImage white(w, h);
        for (int x = 1; x <= w; ++x) {
            if (x == 1 || x == w || x % 64 == 0) columnProgress(x);
            for (int y = 1; y <= h; ++y) white.set(x, y, 255, 255, 255);
        }
        view.image = std::move(white);
    }
    if (view.image.width() < 1 || view.image.height() < 1) {
        WarningBox("背景画像の大きさが正しくありません");
        erf = 1;
        return false;
    }
    // 8. The first view.
    view.FirstView();
    // 9. Ready.
    progress19("準備完了");
    StartFigure = 1;
    StartPart = 1;
    setTypeOptions(true);
    Check100.setVisible(false);
    ready = true;
    return true;
}

void VectorIn::Form_Unload(int& cancel) {
    if (Unsaved == 1) {
        if (!QuestionBox("まだデータを保存していません．終了しますか？")) {
            cancel = 1;
            return;
        }
        App& app = App::instance();
        if (Form* s = app.find("VectorIn1")) app.unload(*s);
    }
    gps.close();
    if (FileExists(kViewPictureFile)) RemoveFile(kViewPictureFile);
}

void VectorIn::Command2_Click() { App::instance().unload(*this); }

// ------------------------------------------------------------------ view

void VectorIn::RealToPixel(double rrX, double rrY, int& ppX, int& ppY) const {
    const double p = view.prate;
    ppX = RoundInt(p * ((rrX - xfrom) * view.bmppixelx() / (xto - xfrom) -
                        (view.CenterBmpPixelX - view.tmppixelx / p / 2)));
    ppY = RoundInt(view.tmppixely - RoundHalfEven(p * ((rrY - yfrom) * view.bmppixely() / (yto - yfrom) -
                                                       (view.CenterBmpPixelY - view.tmppixely / p / 2))));
}

void VectorIn::Picture1_MouseMove(double x, double y) {
    if (!ready) return;
    view.MouseMove(x, y);
    MouseRealX = xfrom + (xto - xfrom) * view.MouseImageX / view.bmppixelx();
    MouseRealY = yfrom + (yto - yfrom) * view.MouseImageY / view.bmppixely();
    showRealPosition();
}

void VectorIn::showRealPosition() {
    Label23.setCaption(NumberTextSingle(static_cast<float>(MouseRealX)));
    Label24.setCaption(NumberTextSingle(static_cast<float>(MouseRealY)));
}

void VectorIn::GpsFix(double xx, double yy) {
    MouseRealX = xx;
    MouseRealY = yy;
    showRealPosition();
    Picture1_Click();
}

void VectorIn::PictureClickAt(double x, double y) {
    Picture1_MouseMove(x, y);
    Picture1_Click();
}

void VectorIn::cross(int x, int y, double d, std::uint32_t colour) {
    Picture1.line(RoundInt(x - d), y, RoundInt(x + d), y, colour);
    Picture1.line(x, RoundInt(y - d), x, RoundInt(y + d), colour);
}

// Draws parts of a figure: registered (magenta) or under input (cyan);
// `pending`: a new ring or branch is pending (every ring closed, no cross).
void VectorIn::drawParts(const std::vector<FigurePart>& parts, const std::string& type, bool registered,
                         bool pending) {
    const std::uint32_t plain = registered ? kMagenta : kCyan;
    const std::uint32_t hole = registered ? kDarkMagenta : kDarkCyan;
    const double d = view.tmppixelx / 90.0;
    auto pixel = [&](const FigurePart& p, std::size_t k, int& x, int& y) { RealToPixel(p.x[k], p.y[k], x, y); };
    const bool rings = type == "area" || type == "polygon";
    for (std::size_t j = 0; j < parts.size(); ++j) {
        const FigurePart& p = parts[j];
        const bool current = !registered && !pending && j + 1 == parts.size();
        std::uint32_t colour = plain;
        if (rings) {
            if (p.role == "in") colour = hole;
            else if (p.role != "out") return;  // a role no ring has: the drawing ends here
        }
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        for (std::size_t k = 0; k + 1 < p.x.size(); ++k) {
            pixel(p, k, x1, y1);
            pixel(p, k + 1, x2, y2);
            Picture1.line(x1, y1, x2, y2, colour);
        }
        if (rings && !current && !p.x.empty()) {
            pixel(p, p.x.size() - 1, x1, y1);
            pixel(p, 0, x2, y2);
            Picture1.line(x1, y1, x2, y2, colour);
        }
        if (current && !p.x.empty()) {
            pixel(p, p.x.size() - 1, x1, y1);
            cross(x1, y1, d, kCyan);
        }
    }
}

void VectorIn::PictureRedraw2() {
    view.ShowViewPicture();
    const double d = view.tmppixelx / 90.0;
    for (int i = 1; i <= store.objn(); ++i) {
        const std::string type(store.objtype(i));
        if (type == "point") {
            int x = 0, y = 0;
            RealToPixel(store.nodex(i, 1, 1), store.nodey(i, 1, 1), x, y);
            cross(x, y, d, kMagenta);
        } else if (type == "area" || type == "polygon" || type == "line" || type == "tree") {
            drawParts(store.geometry(i), type, true, false);
        } else {
            WarningBox("図形のタイプが正しくありません");
            erf = 1;
        }
    }
    if (StartFigure == 0 && !input.parts.empty()) {
        const std::string& type = input.type;
        if (StartPart == 1) {
            if (type == "area" || type == "tree") {
                drawParts(input.parts, type, false, true);
            } else {
                WarningBox("図形のタイプが正しくありません");
                erf = 1;
            }
        } else if (type == "point") {
            int x = 0, y = 0;
            RealToPixel(input.parts[0].x[0], input.parts[0].y[0], x, y);
            cross(x, y, d, kCyan);
        } else if (type == "area" || type == "polygon" || type == "line" || type == "tree") {
            drawParts(input.parts, type, false, false);
        }
    }
    Picture1.refresh();
}

// ------------------------------------------------------------------ input

void VectorIn::Text1_Change() {
    const auto commas = std::count(Text1.text().begin(), Text1.text().end(), ',');
    Label15.setCaption(NumberText(1.0 + static_cast<double>(commas)) + "個");
}

void VectorIn::Picture1_Click() {
    if (!ready) return;
    if (view.ImageMoveMode == 1) {
        view.PictureRecenter();
        return;
    }
    const double x = MouseRealX, y = MouseRealY;
    if (StartFigure == 1) {
        if (store.objn() >= ObjCap) {
            WarningBox(kTooMany);
            erf = 1;
            return;
        }
        std::string role;
        if (Option1.value()) input.type = "point";
        else if (Option2.value()) input.type = "line", role = "root ";
        else if (Option3.value()) input.type = "polygon", role = "out";
        else if (Option4.value()) input.type = "tree", role = "root";
        else input.type = "area", role = Check1.value() == 1 ? "in" : "out";
        input.parts.assign(1, FigurePart{role, {x}, {y}});
        Label4.setCaption(NumberText(1));
        Label5.setCaption(NumberText(1));
        setTypeOptions(false);
        StartFigure = 0;
        StartPart = 0;
        PictureRedraw2();
        Check1.setEnabled(false);
    } else if (StartPart == 1) {
        if (input.type == "area") {
            if (input.noden() + 1 >= PartLimit) {
                WarningBox(kTooManyParts);
                erf = 1;
                StartPart = 0;
                return;
            }
            input.parts.push_back(FigurePart{Check1.value() == 1 ? "in" : "out", {x}, {y}});
            Label5.setCaption(NumberText(input.noden()));
            Label4.setCaption(NumberText(1));
            StartFigure = 0;
            StartPart = 0;
            PictureRedraw2();
            Check1.setEnabled(false);
        } else if (input.type == "tree") {
            double best = 1e300, bx = 0, by = 0;
            long long n = 0, winner = 0;
            for (const FigurePart& p : input.parts)
                for (std::size_t k = 0; k < p.x.size(); ++k) {
                    ++n;
                    const double dist = std::sqrt((p.x[k] - x) * (p.x[k] - x) + (p.y[k] - y) * (p.y[k] - y));
                    if (dist < best) {
                        best = dist;
                        winner = n;
                        bx = p.x[k];
                        by = p.y[k];
                    }
                }
            if (input.noden() + 1 > PartLimit) {
                WarningBox(kTooManyParts);
                erf = 1;
                return;
            }
            input.parts.push_back(FigurePart{"connect " + NumberText(static_cast<double>(winner)), {bx}, {by}});
            Label5.setCaption(NumberText(input.noden()));
            Label4.setCaption(NumberText(1));
            StartFigure = 0;
            StartPart = 0;
            PictureRedraw2();
        } else {
            return;
        }
    } else {
        FigurePart& part = input.parts.back();
        if (input.type == "point") {
            part.x[0] = x;
            part.y[0] = y;
            PictureRedraw2();
        } else {
            if (static_cast<long long>(part.x.size()) + 1 > NodeLimit) {
                WarningBox("単図形のノードが多すぎます");
                erf = 1;
                return;
            }
            part.x.push_back(x);
            part.y.push_back(y);
            Label4.setCaption(NumberText(static_cast<double>(part.x.size())));
            PictureRedraw2();
        }
    }
    focusValues();
}

void VectorIn::Command1_Click() {
    if (!ready) return;
    if (!underInput()) {
        WarningBox("マウスをクリックして図形を入力してください");
        return;
    }
    if (StartFigure == 1 || input.parts.empty()) return;
    if (static_cast<int>(input.parts.back().x.size()) < MinimumNodes(input.type)) return;
    if (ObjLimit < store.objn() + 2) {
        WarningBox(kTooMany);
        erf = 1;
        return;
    }
    const std::string& values = Text1.text();
    if (1 + std::count(values.begin(), values.end(), ',') != NameCount) {
        WarningBox("属性変数の数があいません");
        return;
    }
    const std::string name = Text2.text();
    const int j = store.addFigure(input.type, name);
    for (const FigurePart& p : input.parts) {
        store.addPart(p.role);
        for (std::size_t k = 0; k < p.x.size(); ++k) store.addNode(p.x[k], p.y[k]);
    }
    const std::vector<std::string> v = Fields(values, NameCount);
    for (int k = 1; k <= NameCount; ++k) store.setVal(j, k, v[static_cast<std::size_t>(k - 1)]);
    const std::vector<FigurePart> rings = input.type == "area" || input.type == "polygon" ? input.parts
                                                                                          : std::vector<FigurePart>{};
    NewObjName();
    ObjList();
    StartFigure = 1;
    StartPart = 1;
    setTypeOptions(true);
    Check1.setEnabled(true);
    Check1.setValue(0);
    input.parts.clear();
    Label4.setCaption(" 0");
    Label5.setCaption(" 0");
    PictureRedraw2();
    focusValues();
    Unsaved = 1;
    for (int i = 1; i < j; ++i) {
        if (store.objname(i) != name) continue;
        WarningBox(NumberText(i) + "番目の " + std::string(store.objtype(i)) + " " + std::string(store.objname(i)) +
                   " と図形名が重複しています");
        break;
    }
    if (!rings.empty() && RingsCross(rings))
        WarningBox(std::string(store.objtype(j)) + " " + std::string(store.objname(j)) + " の辺が交叉しています");
}

void VectorIn::NewObjName() {
    std::unordered_set<std::string> names;
    for (int i = 1; i <= store.objn(); ++i) names.insert(std::string(store.objname(i)));
    std::string candidate;
    do {
        ++NameCounter;
        candidate = "図形" + std::to_string(NameCounter);
    } while (names.count(candidate));
    Text2.setText(candidate);
}

void VectorIn::ObjList() {
    List1.clear();
    for (int i = 1; i <= store.objn(); ++i) {
        std::string e = std::string(store.objtype(i)) + ", " + std::string(store.objname(i));
        for (int v = 1; v <= store.valn(); ++v) {
            e += ", ";
            e += store.val(i, v);
        }
        List1.addItem(e);
    }
    if (store.objn() > 0) List1.setListIndex(store.objn() - 1);
}

void VectorIn::Command9_Click() {
    if (!ready || StartFigure != 0 || input.type != "area" || input.parts.empty()) return;
    if (input.parts.back().x.size() < 3) return;
    StartPart = 1;
    Check1.setEnabled(true);
    PictureRedraw2();
}

void VectorIn::Command7_Click() {
    if (!ready || StartFigure != 0 || input.type != "tree" || input.parts.empty()) return;
    if (input.parts.back().x.size() < 2) return;
    StartPart = 1;
}

void VectorIn::Command10_Click() {
    if (!ready) return;
    StartFigure = 1;
    StartPart = 1;
    setTypeOptions(true);
    input.parts.clear();
    Label4.setCaption(" 0");
    Label5.setCaption(" 0");
    PictureRedraw2();
    focusValues();
}

void VectorIn::Command3_Click() {
    if (!ready || StartFigure == 1 || input.parts.empty()) return;
    FigurePart& part = input.parts.back();
    if (part.x.size() > 1) {
        part.x.pop_back();
        part.y.pop_back();
        StartFigure = 0;
        StartPart = 0;
    } else if (input.parts.size() == 1) {
        Command10_Click();
        return;
    } else {
        input.parts.pop_back();
        StartFigure = 0;
        StartPart = 0;
    }
    Label4.setCaption(NumberText(static_cast<double>(input.parts.back().x.size())));
    Label5.setCaption(NumberText(input.noden()));
    PictureRedraw2();
    focusValues();
}

void VectorIn::takeIntoSlot(int k, bool reversed) {
    input.type = std::string(store.objtype(k));
    input.parts = store.geometry(k);
    if (reversed)
        for (FigurePart& p : input.parts) {
            std::reverse(p.x.begin(), p.x.end());
            std::reverse(p.y.begin(), p.y.end());
        }
}

void VectorIn::Command11_Click() { copyFigure(false); }

void VectorIn::Command18_Click() { copyFigure(true); }

// The selected figure (1-based) about to become the figure under input, its
// values in the value box; 0, with a message where one is due, when nothing is
// selected, a figure is under input or the store is full.
int VectorIn::takeSelectedFigure(const char* underInputMessage) {
    if (!ready || List1.listIndex() < 0) return 0;
    if (underInput()) {
        WarningBox(underInputMessage);
        return 0;
    }
    if (store.objn() >= ObjCap) {
        WarningBox(kTooMany);
        erf = 1;
        return 0;
    }
    setTypeOptions(false);
    const int k = List1.listIndex() + 1;
    Text1.setText(JoinValues(store, k));
    return k;
}

// A copy of the selected figure, in its order or reversed, becomes the
// figure under input with a new name.
void VectorIn::copyFigure(bool reversed) {
    const int k = takeSelectedFigure("複写する前に入力途中の図形を登録してください");
    if (k == 0) return;
    NewObjName();
    takeIntoSlot(k, reversed);
    StartFigure = 0;
    StartPart = 0;
    ObjList();
    PictureRedraw2();
    focusValues();
}

void VectorIn::Command8_Click() {
    const int k = takeSelectedFigure("編集する前に入力途中の図形を登録してください");
    if (k == 0) return;
    Text2.setText(std::string(store.objname(k)));
    takeIntoSlot(k, false);
    std::vector<bool> keep(static_cast<std::size_t>(store.objn()), true);
    keep[static_cast<std::size_t>(k - 1)] = false;
    store.keepFigures(keep);
    StartFigure = 0;
    StartPart = 0;
    ObjList();
    PictureRedraw2();
    Unsaved = 1;
    focusValues();
}

void VectorIn::Command4_Click() {
    if (!ready) return;
    if (underInput()) {
        WarningBox("この操作を行う前に入力途中の図形を登録してください");
        return;
    }
    if (List1.listIndex() < 0) return;
    const int k = List1.listIndex() + 1;
    std::vector<bool> keep(static_cast<std::size_t>(store.objn()), true);
    keep[static_cast<std::size_t>(k - 1)] = false;
    store.keepFigures(keep);
    ObjList();
    PictureRedraw2();
    Unsaved = 1;
    focusValues();
}

void VectorIn::Command6_Click() {
    if (!ready) return;
    if (underInput()) {
        WarningBox("保存する前に入力途中の図形を登録してください");
        return;
    }
    auto run = beginRun();
    if (!run) return;
    if (!ShowIfStopped(VectorFileWrite2(VectorPath, store, valname, newCoordNames, WindowFeedback()))) Unsaved = 0;
}

}  // namespace tv
