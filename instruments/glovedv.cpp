/*
 * Reads and checks the division settings, divides the sky into equal-area cells and writes their
 * outlines to the vector file. It also returns one list line per cell for the window. The window
 * clears the previous results before each run, fills the list only from a completed run, and saves
 * the list as the direction file.
 */
#include "instruments/glovedv.h"

#include <cmath>

#include "core/file_common.h"
#include "core/numform.h"
#include "instruments/sky_division.h"
#include "kit/label_feedback.h"
#include "kit/log_list.h"
#include "kit/show_status.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "platform/textfile.h"

namespace tv {

namespace {

// Larger divisions would only fill memory with list lines.
constexpr double kMostCells = 10000000;

}  // namespace

// Checks in order: count is a number, rounded half to even, at least 1, at most kMostCells; radius
// is a positive number; area in range; path not empty. E.g. "2.5" becomes 2 and "0.4" rounds to 0
// and is refused.
RunStatus ReadGlovedvSettings(const std::string& cells, const std::string& radius, const std::string& vectorPath,
                              GlovedvSettings& s) {
    double n = 0, r = 0;
    if (!StrictNumber(cells, n)) return RunStatus::Stop("分割数を半角の数値で入力してください");
    n = RoundHalfEven(n);
    if (n < 1) return RunStatus::Stop("分割数は1以上にしてください");
    if (n > kMostCells) return RunStatus::Stop("分割数が大きすぎます");
    // The negated comparison also refuses a NaN radius.
    if (!StrictNumber(radius, r) || !(r > 0)) return RunStatus::Stop("球の半径は正の半角の数値で入力してください");
    if (!SkyDivisionInRange(static_cast<std::int64_t>(n), r, kGlovedvPi))
        return RunStatus::Stop("球の半径 " + PlainText(r) + " では領域の面積が数値の範囲を外れます");
    if (vectorPath.empty()) return RunStatus::Stop("保存vectorファイル名を入力してください");
    s.n = static_cast<std::int64_t>(n);
    s.radius = r;
    s.vectorPath = vectorPath;
    return RunStatus::Done();
}

GlovedvResult GlovedvRun(const GlovedvSettings& s, const Feedback& feedback) {
    GlovedvResult res;
    // The target is checked before it is opened for writing, so a refused target is never touched.
    if (RunStatus refused = OutputTargetCheck(s.vectorPath); !refused) {
        res.ok = false;
        res.message = refused.message;
        return res;
    }
    TextWriter out;
    if (!out.open(s.vectorPath)) {
        res.ok = false;
        res.message = CannotWriteMessage(s.vectorPath);
        return res;
    }
    // Three header lines: the tag, the count and radius, and the column names.
    out.writeLine("vector");
    out.writeLine("分割数" + NumberPrint(static_cast<double>(s.n)) + "　球半径" + NumberPrint(s.radius));
    out.writeLine("領域中心垂直角（天頂から）, 領域中心方位角, 面積,type$,name$,NodeNum,x1,y1,x2,y2,x3,y3,x4,y4　");
    std::string line;
    // The callback reports the running count of cells to the feedback.
    const std::vector<SkyCell> cells = DivideSky(s.n, s.radius, kGlovedvPi, [&](std::int64_t count) {
        feedback(NumberText(static_cast<double>(count)) + " 個");
    });
    res.listLines.reserve(cells.size());
    for (const SkyCell& c : cells) {
        line.clear();
        AppendNumberText(line, c.ac);
        line += ", ";
        // Elevation is 90 minus the zenith angle; e.g. zc 30 lists 60.
        AppendNumberText(line, 90 - c.zc);
        line += ", ";
        AppendNumberText(line, c.area);
        res.listLines.push_back(line);

        line.clear();
        // The vector record keeps the zenith angle, not the elevation, with the name ring-cell and
        // four nodes.
        AppendNumberPrint(line, c.zc);
        line += ", ";
        AppendNumberPrint(line, c.ac);
        line += ", ";
        AppendNumberPrint(line, c.area);
        line += ", polygon,";
        AppendNumberText(line, c.ring);
        line += "-" + PlainText(c.cell) + " ,4,";
        // The four corners (aw, eu), (aw, el), (ae, el), (ae, eu) outline the cell in the
        // azimuth/elevation plane.
        const double xy[8] = {c.aw, c.eu, c.aw, c.el, c.ae, c.el, c.ae, c.eu};
        for (int i = 0; i < 8; ++i) {
            if (i > 0) line += ", ";
            AppendNumberPrint(line, xy[i]);
        }
        out.writeLine(line);
    }
    // A failed commit clears the list lines, so the window cannot list or save cells whose vector
    // file was not written.
    if (!out.commit()) {
        res.listLines.clear();
        res.ok = false;
        res.message = CannotWriteMessage(s.vectorPath);
    }
    return res;
}

glovedv::glovedv() : Form("glovedv") {
    setCaption("天球の領域分割");
    setSize(11400, 7300);
    Label1.setCaption("天球を等面積の領域に分割する");
    Label1.move(240, 120, 4800, 360);
    Label2.setCaption(
        "方位角と俯角（度）で表現した2次元のvectorファイルが作成される．社会の教科書のメルカトル図法の世界地図と似た表現になる．領域の中心方向と代表面積は右のリストに表示される．");
    Label2.move(240, 600, 4800, 1500);
    Label4.setCaption("分割数");
    Label4.move(240, 2340, 1800, 300);
    Text1.move(2160, 2300, 1500, 300);
    Label5.setCaption("球の半径");
    Label5.move(240, 2820, 1800, 300);
    Text2.move(2160, 2780, 1500, 300);
    Label7.setCaption("保存vectorファイル名");
    Label7.move(240, 3300, 4800, 300);
    Text4.move(240, 3600, 4800, 300);
    Command1.setCaption("実行");
    Command1.move(240, 4200, 1500, 450);
    Label3.move(1920, 4300, 3120, 300);
    Label6.setCaption("中心方位（度），中心仰角（度），代表面積（半径１のときステラジアン）");
    Label6.move(5280, 120, 5880, 600);
    List1.move(5280, 780, 5880, 4680);
    Label8.setCaption("ファイル名");
    Label8.move(5280, 5640, 1200, 300);
    Text3.move(6540, 5600, 3000, 300);
    Command3.setCaption("保存");
    Command3.move(9720, 5560, 1440, 375);
    Command2.setCaption("終　了");
    Command2.move(9720, 6240, 1440, 450);
    TV_CLICKS(Command1, Command3, Command2)
}

void glovedv::Form_Load() {
    Text1.setText("50");
    Text2.setText("1");
    Text3.setText("球面分割.csv");
    Text4.setText("天球分割_経緯度vector.csv");
    List1.clear();
    Label3.setCaption("");
}

void glovedv::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    // A refused or failed run leaves neither the list of an earlier one, which
    // "保存" would save as this one's, nor its count.
    List1.clear();
    Label3.setCaption("");
    GlovedvSettings s;
    if (RunStatus r = ReadGlovedvSettings(Text1.text(), Text2.text(), Text4.text(), s); !r) {
        WarningBox(r.message);
        return;
    }
    GlovedvResult r = GlovedvRun(s, LabelFeedback(Label3));
    // A stopped run shows its message in Label3 and leaves the list empty.
    if (ShowIfStopped(r, Label3)) return;
    AppendLog(List1, r.listLines);
}

void glovedv::Command3_Click() {
    // The saved confirmation shows only when the save succeeds.
    if (LogListSave(List1, Text3.text())) Label3.setCaption("保存終了");
}

void glovedv::Command2_Click() { CloseTool(*this); }

}  // namespace tv
