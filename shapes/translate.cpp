/*
 * The window that shifts, turns or rescales a whole vector or raster file and writes it back to
 * the same path. The constructor sets the captions and lays out the controls, and Form_Load sets
 * the starting values. Command4_Click gathers the boxes into a MoveJob and refuses missing or bad
 * numbers and a missing file name. It then reads the file's first field to tell vector from
 * raster, loads the file through the file slot, moves it, appends a note of the move to its
 * comment and writes it over the file it read. Every refusal returns before the write, so the file
 * stays as it was.
 */
#include "shapes/translate.h"

#include "platform/run_button.h"
#include "core/file_common.h"
#include "kit/load.h"
#include "core/numform.h"
#include "core/raster_file.h"
#include "core/vector_file.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "core/feedback.h"
#include "platform/textfile.h"
#include "shapes/whole_file_moves.h"
#include "kit/label_feedback.h"
#include "kit/show_status.h"
#include "kit/run_write.h"

namespace tv {

namespace {
// Name of the work file passed to both loaders.
constexpr const char* kWork = "temp2.tmp";
constexpr const char* kWrongType = "ファイルのタイプが違います";
}  // namespace

Translate::Translate() : Form("Translate") {
    setCaption("平行移動と回転");
    Label9.setCaption("座標軸の平行移動と回転");
    Label10.setCaption(
        "座標軸の回転と移動を行い，元のファイルに書き戻します．ラスタファイルの回転でセルのｘ方向とｙ方向のサイズが違う場合は細かな方を縦横の両方に使います．");
    Label1.setCaption("移動や回転を行うファイル");
    Label2.setCaption("（ベクトルファイルとラスタファイル）");
    Label3.setCaption("ファイル名");
    Option1.setCaption("座標軸の平行移動");
    Label4.setCaption("新しい座標系の上での，旧座標系の原点の位置");
    Option2.setCaption("座標軸の回転");
    Label5.setCaption("新しい座標系のｙ軸と旧座標系のｙ軸のなす角度．新しいｙ軸から時計回り．");
    Label6.setCaption("度");
    Label7.setCaption("回転の中心の座標");
    Option3.setCaption("距離の単位の変更（m, kmなど）");
    Label8.setCaption("新しい単位系での距離 1.0 に相当する旧単位での距離");
    for (Label* l : {&Label12, &Label14}) l->setCaption("ｘ");
    for (Label* l : {&Label13, &Label15}) l->setCaption("ｙ");
    Check100.setCaption("ベクトルファイルのチェックを省略");
    Command4.setCaption("実行");
    Command5.setCaption("終了");
    TV_CLICKS(Command4, Command5)
    layout();
}

void Translate::layout() {
    setSize(10200, 7800);
    Label9.move(120, 60, 6000, 360);
    Label10.move(120, 480, 9800, 540);
    Label1.move(120, 1140, 3600, 270);
    Label2.move(120, 1420, 3600, 270);
    // The name box goes 40 units below the y that placeStackedLists returns for the stacked file
    // lists.
    column_.placeName(120, column_.placeStackedLists(120, 1700, 3600, 1960, 2000) + 40, 3600, 1000);

    Option1.move(4000, 1140, 4000, 300);
    Label4.move(4300, 1460, 5700, 270);
    Label12.move(4300, 1800, 300, 270);
    Text1.move(4620, 1760, 1800, 300);
    Label13.move(6600, 1800, 300, 270);
    Text2.move(6920, 1760, 1800, 300);

    Option2.move(4000, 2300, 4000, 300);
    Label5.move(4300, 2620, 5700, 540);
    Text3.move(4620, 3180, 1800, 300);
    Label6.move(6500, 3220, 400, 270);
    Label7.move(4300, 3540, 3000, 270);
    Label14.move(4300, 3880, 300, 270);
    Text5.move(4620, 3840, 1800, 300);
    Label15.move(6600, 3880, 300, 270);
    Text6.move(6920, 3840, 1800, 300);

    Option3.move(4000, 4380, 4200, 300);
    Label8.move(4300, 4700, 5700, 270);
    Text4.move(4620, 5020, 1800, 300);

    Check100.move(4000, 5600, 3600, 300);
    Command4.move(4000, 6060, 1500, 450);
    Label18.move(5640, 6140, 2400, 270);
    Label11.move(4000, 6600, 4000, 270);
    Command5.move(8900, 6900, 1000, 375);
}

void Translate::Form_Load() {
    // "null" is the missing-value text handed to the loaders and to the writer.
    missvalue = "null";
    Text11.setText("ファイル.csv");
    Option1.setValue(true);
    for (TextBox* t : {&Text1, &Text2, &Text3, &Text4}) t->setText("");
    Text5.setText("0");
    Text6.setText("0");
    // The vector file check starts out skipped.
    Check100.setValue(1);
    Label18.setCaption("");
    Label11.setCaption("");
}

void Translate::Command5_Click() { CloseTool(*this); }

MoveJob Translate::job() const {
    MoveJob j;
    // Rotation wins when Option2 is on, then scaling; with neither on, the job is a shift.
    j.kind = Option2.value() ? MoveKind::Rotate : Option3.value() ? MoveKind::Scale : MoveKind::Shift;
    j.dx = Text1.text();
    j.dy = Text2.text();
    j.angle = Text3.text();
    j.cx = Text5.text();
    j.cy = Text6.text();
    j.unit = Text4.text();
    return j;
}

void Translate::Command4_Click() {
    auto run = beginRun();
    if (!run) return;
    const MoveJob j = job();
    RunButtonScope busy(Command4, "実行中", "実行");
    RunLabel status(Label18, PercentText(0));
    auto refuse = [](const std::string& m) { WarningBox(m); };
    // A run that lacks a number of its move, or the file, says which.
    if (std::string m = MoveBoxMissing(j); !m.empty()) return refuse(m);
    // The file name is checked after the move's numbers, so a run that lacks both reports the
    // number first.
    if (Text11.text().empty())
        return refuse("移動や回転を行うファイルを選んでください（ファイルリストで選ぶか，ファイル名を入れます）");
    MoveParams p;
    if (std::string m = ReadMove(j, p); !m.empty()) return refuse(m);
    // A factor of zero is refused here, even though ReadMove accepted its text.
    if (p.kind == MoveKind::Scale && p.unit == 0) return refuse("倍率が不正です");
    const std::string folder = Dir2.path(), name = Text11.text(), path = JoinPath(folder, name);
    std::string first;
    // The first field of the file chooses the branch below: "vector", "raster", or a refusal for
    // anything else.
    if (!ReadFirstField(path, first)) return refuse(CannotOpenMessage(name));
    FileContext ctx;
    ctx.missvalue = missvalue;
    ctx.progress = WindowFeedback();
    RunStatus written;
    // The moved figures or grid go back into the file read.
    const WriteBackScope back(path);
    if (first == "vector") {
        VectorData d;
        if (!ReadButton(d, SlotLoadRequest(trio2_, Label18, kWork, &Check100, missvalue))) return refuse(kWrongType);
        MoveVector(d, p, LabelFeedback(Label18));
        d.comment += MoveComment(p);
        written = TrimmedCopy(d, path, ctx);
    } else if (first == "raster") {
        RasterData d;
        if (!ReadButton(d, SlotRasterRequest(trio2_, Label18, kWork, missvalue))) return refuse(kWrongType);
        // A raster move that fails returns its own message before anything is written.
        if (std::string m = MoveRaster(d, p); !m.empty()) return refuse(m);
        d.comment += MoveComment(p);
        written = RasterFileWrite(path, d, ctx);
    } else {
        return refuse(kWrongType);
    }
    // A refused or failed write leaves the label empty.
    if (ShowIfStopped(written)) return;
    // Success shows the short done text and clears Label11.
    status.end(kDoneShort);
    Label11.setCaption("");
}

}  // namespace tv
