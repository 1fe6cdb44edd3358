/*
 * Drives the geometry-measure window. The constructor captions and places the controls, and
 * Form_Load sets the defaults. The run button checks the choice and the file kind, reads the
 * vector file afresh, adds the ticked measures through AddFigureMeasures and writes the data back
 * over the same file. choice() turns the check boxes into the MeasureChoice used by both the
 * empty-choice refusal and the measuring. A refused or failed run returns before the write, so the
 * file is left as it was.
 */
#include "shapes/zukeikika.h"

#include "platform/run_button.h"
#include "core/file_common.h"
#include "kit/load.h"
#include "core/numform.h"
#include "core/vector_file.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "core/feedback.h"
#include "platform/textfile.h"
#include "shapes/measure_run.h"
#include "kit/label_feedback.h"
#include "kit/show_status.h"
#include "kit/run_write.h"

namespace tv {

Zukeikika::Zukeikika() : Form("Zukeikika") {
    setCaption("図形の幾何特性");
    Label1.setCaption("図形の幾何特性を求める");
    Label16.setCaption("面積や周囲長などの幾何特性を計算して属性として保存します．");
    Label8.setCaption("計算対象のベクトルファイル");
    Label13.setCaption("(point,line,polygon,areaなどを含むもの）");
    Label7.setCaption("ファイル名");
    Label2.setCaption("地点（point）の座標値を属性変数に変換するときには重心を計算します．");
    Check1.setCaption("面積 (Area)");
    Check2.setCaption("周囲長・片道ライン長 (Perimeter)");
    Check3.setCaption("最大長と，それに直交する長さ　　　 (Width, Height)");
    Check4.setCaption("最大内接円直径　[1/100精度の概算] (Inscribe,Ix,Iy)");
    Check8.setCaption("最小外接円直径　[1/100精度の概算]       （Circum,Cx,Cy）");
    Check5.setCaption("形状指数（等面積の円の周囲長との比） (FormIndex)");
    Check6.setCaption("右限，左限，上限，下限，範囲中点 (MaxX,MinX,MaxY,MinY,MidX,MidY)");
    Check7.setCaption("重心　[1/100精度の概算]             (CenterX, CenterY)");
    Check100.setCaption("ベクトルファイルのチェックを省略");
    Command4.setCaption("実行");
    Command5.setCaption("終了");
    File2.setPattern("*.csv");
    TV_CLICKS(Command4, Command5)
    layout();
}

void Zukeikika::layout() {
    setSize(12600, 7600);
    Label1.move(120, 60, 6000, 360);
    Label16.move(120, 480, 12000, 270);
    Label8.move(120, 900, 3600, 270);
    Label13.move(120, 1180, 3600, 270);
    column_.placeName(120, column_.placeStackedLists(120, 1460, 3600, 1960, 2000) + 40, 3600, 1000);
    int y = 900;
    // The eight boxes stack 400 apart from y 900, and every control below them is placed from y,
    // so adding a box moves them all down.
    for (CheckBox* c : {&Check1, &Check2, &Check3, &Check4, &Check8, &Check5, &Check6, &Check7}) {
        c->move(4000, y, 8400, 300);
        y += 400;
    }
    Label2.move(4000, y + 60, 8400, 270);
    Check100.move(4000, y + 460, 3600, 300);
    Command4.move(4000, y + 900, 1500, 450);
    Label18.move(5640, y + 980, 3000, 270);
    Command5.move(11300, 6700, 1000, 375);
}

void Zukeikika::Form_Load() {
    missvalue = "null";
    Text11.setText("vector.csv");
    // At first only Area is ticked, and the file check is skipped.
    Check1.setValue(1);
    for (CheckBox* c : {&Check2, &Check3, &Check4, &Check5, &Check6, &Check7, &Check8}) c->setValue(0);
    Check100.setValue(1);
    Label18.setCaption("");
}

void Zukeikika::Command5_Click() { CloseTool(*this); }

MeasureChoice Zukeikika::choice() const {
    MeasureChoice c;
    // Box numbers don't follow screen order: Check8 is the circumscribed circle and Check5 the
    // form index, as their captions say.
    c.area = Check1.checked();
    c.perimeter = Check2.checked();
    c.chord = Check3.checked();
    c.inscribe = Check4.checked();
    c.circum = Check8.checked();
    c.formIndex = Check5.checked();
    c.extents = Check6.checked();
    c.centre = Check7.checked();
    return c;
}

void Zukeikika::Command4_Click() {
    auto run = beginRun();
    if (!run) return;
    RunButtonScope busy(Command4, "実行中", "実行");
    RunLabel status(Label18);
    // A run that has nothing to measure says why and leaves the file alone.
    const MeasureChoice c = choice();
    if (MeasureNames(c).empty()) {
        WarningBox(kNoMeasureMessage);
        return;
    }
    const std::string folder = Dir2.path(), name = Text11.text(), path = JoinPath(folder, name);
    std::string first;
    // Reads only the first field, to learn the file's kind before the full read.
    if (!ReadFirstField(path, first)) {
        WarningBox(CannotOpenMessage(name));
        return;
    }
    // Only vector files have figures to measure.
    if (first != "vector") {
        WarningBox(NotAVectorFileMessage(path, name));
        return;
    }
    VectorData d;
    // A failed read returns here with nothing written.
    if (!ReadButton(d, SlotLoadRequest(trio2_, Label18, "temp2.tmp", &Check100, missvalue))) return;
    MeasureResult r = AddFigureMeasures(d, c, missvalue, LabelFeedback(Label18));
    // A failure that carries no message ends without a warning.
    if (!r.ok) {
        if (!r.message.empty()) WarningBox(r.message);
        return;
    }
    FileContext ctx;
    ctx.missvalue = missvalue;
    ctx.progress = WindowFeedback();
    // The measures go back into the file read.
    const WriteBackScope back(path);
    // The trimmed copy goes over path; a stopped write returns before status.end, so the status
    // label is not marked finished.
    if (ShowIfStopped(TrimmedCopy(d, path, ctx))) return;
    status.end();
}

}  // namespace tv
