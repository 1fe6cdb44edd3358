#include "digitise/vector_in.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_set>

#include "core/file_common.h"
#include "core/numform.h"
#include "core/raster_data.h"
#include "core/raster_grid.h"
#include "core/read_file.h"
#include "core/variables.h"
#include "core/vector_file.h"
#include "digitise/vector_in1.h"
#include "digitise/vector_in_detail.h"
#include "platform/app.h"
#include "platform/textfile.h"
#include "platform/today.h"
#include "kit/label_feedback.h"
#include "kit/load.h"
#include "kit/show_status.h"

namespace tv {

using vector_in_detail::Fields;

namespace {

const char* const kVectorWork = "temp1.tmp";
const char* const kRasterWork = "temp2.tmp";

// A limit of the settings window: the whole part of its number, 0 when it is
// not a number or lies outside 1..2^31 - 1.
int LimitOf(const std::string& text) {
    double v = 0;
    if (!StrictNumber(text, v)) return 0;
    v = Int(v);
    if (!(v >= 1) || v > std::numeric_limits<int>::max()) return 0;
    return static_cast<int>(v);
}

// The progress text of the background image at column k of w.
std::string ImageColumnText(int k, int w) {
    return "準備中（数分かかります）　背景画像" + NumberText(Int(static_cast<double>(k) / w * 100)) + "%";
}

}  // namespace

bool BackgroundImage(const RasterData& raster, RgbImage& image, const Feedback& feedback) {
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
    auto column = [&](int k) { feedback(ImageColumnText(k, w)); };
    for (int r = 1; r <= h; ++r) {
        const int k = static_cast<int>(static_cast<long long>(r) * w / std::max(h, 1));
        if (k > shown) {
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
    if (shown < w) column(w);
    return true;
}

RunStatus VectorFileWrite2(const std::string& filename, VectorData& d, std::vector<std::string>& names,
                           long long newCoordNames, const Feedback& feedback) {
    if (RunStatus refused = CheckWorkTarget(kTrimWork, filename); !refused) return refused;
    // Nothing the readers refuse: a value typed for a numeric variable that
    // stands for a number that is not finite ("1e999", "nan"), a coordinate
    // that is not a finite number.
    if (std::string fault = VectorWriteFault(d); !fault.empty()) return RunStatus::Stop(std::move(fault));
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
    if (!w.open(work)) return RunStatus::Stop(CannotWriteMessage(work));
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
    if (!w.commit()) return RunStatus::Stop(CannotWriteMessage(work));
    return TrimmedCopy(work, filename, feedback);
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
    // The progress line of the settings window, yielding as it shows.
    const Feedback window = WindowFeedback();
    const Feedback preparing([&](const std::string& text) {
        progress19(text);
        window.yield();
    });
    // 2. The settings.
    preparing("準備中（数分かかります）");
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
        WarningBox("図形数，ノード数，単図形数の上限には1以上の半角の整数を指定してください");
        erf = 1;
        return false;
    }
    // Each name as the file holds it: blanks a quoted name keeps at its ends
    // are dropped, as every read drops them.
    std::vector<std::string> chosen = Fields(NameList, NameCount);
    for (std::string& name : chosen) name = CheckNewVariableName(name, NameFile::Vector).name;
    // A name given twice would make two columns of one name: refused before
    // the file is touched.
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const NewVariableName n = CheckNewVariableName(chosen[i], NameFile::Vector, {chosen.data(), i});
        if (n.fault != NewNameFault::Repeated) continue;
        WarningBox(NewVariableNameMessage("属性変数名", n, NameFile::Vector));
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
    if (ShowIfStopped(vector_in_detail::AppendTargetLength(VectorPath, length))) {
        erf = 1;
        return false;
    }
    store.clear();
    store.dimension(VectorSize{NameCount, 0, 3, 0, 0, 0, 0});
    {
        std::vector<std::string> header = chosen;
        header.insert(header.end(), {"type$", "name$", "NodeNum"});
        store.setHeader(header, NameCount);
    }
    valname = chosen;
    // The file column each chosen name takes its values from; 0: a new one.
    std::vector<int> source(static_cast<std::size_t>(NameCount), 0);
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
        if (ShowIfStopped(ReadVectorFile(reading, file, o), Label18)) {
            erf = 1;
            return false;
        }
        ObjCap = std::max(file.objn(), ObjLimit);
        PartCap = std::max(file.maxpolygon(), PartLimit);
        NodeCap = std::max(file.maxnode(), NodeLimit);
        // Each chosen name takes the values of the last file column of
        // exactly that name; other columns are dropped.
        for (int i = 1; i <= NameCount; ++i)
            for (int j = 1; j <= file.valn(); ++j)
                if (file.valname(j) == chosen[static_cast<std::size_t>(i - 1)])
                    source[static_cast<std::size_t>(i - 1)] = j;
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
    // A new column's name that no reader would take back as it was typed.
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        if (source[i] != 0) continue;
        const NewVariableName n = CheckNewVariableName(chosen[i], NameFile::Vector);
        if (n.ok()) continue;
        WarningBox(NewVariableNameMessage("属性変数名", n, NameFile::Vector));
        erf = 1;
        return false;
    }
    valname.insert(valname.end(), {"type$", "name$", "NodeNum"});
    // 6. The list and the first name.
    ObjList();
    NameCounter = store.objn();
    NewObjName();
    progress19("準備中（数分かかります）　背景画像の読込");
    // 7. The image.
    if (!BackgroundPath.empty()) {
        RasterData raster;
        FileReadOptions o;
        o.path = BackgroundPath;
        o.workFile = kRasterWork;
        o.missvalue = missvalue;
        o.progress = LabelFeedback(Label18);
        if (ShowIfStopped(ReadRasterFile(reading, raster, o), Label18)) {
            erf = 1;
            return false;
        }
        view.image.resize(raster.pixelx(), raster.pixely());
        if (!BackgroundImage(raster, view.image, preparing)) {
            view.image = RgbImage();
            Label18.setCaption("");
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
            if (x == 1 || x == w || x % 64 == 0) preparing(ImageColumnText(x, w));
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

void VectorIn::Command6_Click() {
    if (!ready) return;
    if (underInput()) {
        WarningBox("保存する前に入力途中の図形を登録してください");
        return;
    }
    auto run = beginRun();
    if (!run) return;
    // The editor saves the figures back into the vector file it loaded.
    const WriteBackScope back(VectorPath);
    if (ShowIfStopped(VectorFileWrite2(VectorPath, store, valname, newCoordNames, WindowFeedback()))) return;
    Unsaved = 0;
    // The file exists now: the settings window no longer calls it new.
    if (VectorIn1* settings = App::instance().find<VectorIn1>("VectorIn1")) settings->FileSaved(VectorPath);
}

}  // namespace tv
