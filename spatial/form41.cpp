/*
 * Form41 reads a point file and a source file, then copies the picked source variables onto every
 * point as new point variables. The constructor places the controls and wires the buttons, and
 * Form_Load sets the defaults. Command1_Click reads both files into sets_ and fills the three
 * variable lists. Command4_Click runs only on what that last read left in sets_, so a read must
 * come first. It checks the picked variables and the record name, runs PointValues, and writes the
 * output back over the points file through TrimmedCopy.
 */
#include "spatial/form41.h"

#include "platform/run_button.h"
#include "core/numform.h"
#include "core/variables.h"
#include "core/vector_file.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "core/feedback.h"
#include "core/file_common.h"
#include "kit/load.h"
#include "kit/label_feedback.h"
#include "kit/show_status.h"
#include "kit/run_write.h"

namespace tv {

// Sizes and places are fixed numbers. The two OutputColumn members stack their file pickers in two
// columns side by side: points on the left at 120, source on the right at 5160.
Form41::Form41() : Form("Form41") {
    setCaption("Point地点の情報収集");
    setSize(10200, 9300);

    Label1.setCaption("point位置の属性の収集");
    Label1.move(120, 120, 9000, 300);

    pointsColumn_.placeStacked(120, 560, 4800, 960, 900);
    Label2.setCaption("地点ファイル名");

    sourceColumn_.placeStacked(5160, 560, 4800, 960, 900);
    Label3.setCaption("抽出元ファイル名");

    Command1.setCaption("ファイル読込");
    Command1.move(120, 3620, 1800, 420);
    Label18.move(2040, 3700, 2800, 255);
    Check100.setCaption("ベクトルのチェック省略");
    Check100.move(5160, 3660, 3000, 300);

    Label4.setCaption("抽出元ファイルの属性変数");
    Label4.move(120, 4240, 3000, 255);
    List1.move(120, 4520, 3000, 2400);
    Command2.setCaption("→");
    Command2.move(3240, 5000, 600, 360);
    Command3.setCaption("←");
    Command3.move(3240, 5500, 600, 360);
    Label6.setCaption("抽出する属性変数");
    Label6.move(3960, 4240, 2900, 255);
    List2.move(3960, 4520, 2900, 2400);
    Label5.setCaption("pointがすでに持っている属性変数");
    Label5.move(7000, 4240, 3000, 255);
    List3.move(7000, 4520, 3000, 2400);

    Label7.setCaption("抽出元のオブジェクト名を保存する変数名");
    Label7.move(120, 7080, 4800, 255);
    Text1.move(120, 7360, 3000, 300);
    Label12.setCaption("何も指定しなければ保存されない．　書式は");
    Label12.move(120, 7720, 4800, 255);
    Label13.setCaption("　ファイル名．オブジェクト名");
    Label13.move(120, 7980, 4800, 255);
    Label14.setCaption("ラスタ・データは");
    Label14.move(120, 8240, 4800, 255);
    Label15.setCaption("ファイル名．ｘﾋﾟｸｾﾙ．ｙピクセル");
    Label15.move(120, 8500, 4800, 255);

    Command4.setCaption("実行");
    Command4.move(5160, 7320, 1500, 420);
    Label11.move(6780, 7400, 2400, 255);
    Command5.setCaption("終了");
    Command5.move(8760, 8280, 1200, 420);

    // Command1 and Command4 are bound through the macro; the other buttons get lambdas here. →
    // moves a List1 pick into List2, ← removes the List2 pick, and a double click in either list
    // acts as the arrow beside it.
    TV_CLICKS(Command1, Command4)
    Command2.Click = [this] { PickToListUnique(List1, List2); };
    Command3.Click = [this] { RemoveFromList(List2); };
    DblClickForward(List1, Command2);
    DblClickForward(List2, Command3);
    Command5.Click = [this] { CloseTool(*this); };
}

// missvalue "null" is used both for reading and for the written output. Check100 starts ticked, so
// the vector checks are skipped unless the user clears it.
void Form41::Form_Load() {
    missvalue = "null";
    Text7.setText("Point.csv");
    Text11.setText("Env.csv");
    Text1.setText("");
    Label18.setCaption("");
    Label11.setCaption("");
    List1.clear();
    List2.clear();
    List3.clear();
    Check100.setValue(1);
}

// beginRun gives a falsy guard when a run may not start now; the guard lasts until the handler
// returns. The source is read with the work file temp2.tmp and the points with temp1.tmp.
void Form41::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    TwoFileReadRequest read =
        TwoFileRequest(source_, points_, Command1, Label18, {List1, List2, List3}, Check100, missvalue);
    read.files.sourceWork = "temp2.tmp";
    read.files.regionWork = "temp1.tmp";
    ReadButton(sets_, read, {&Label11});
}

void Form41::Command4_Click() {
    auto run = beginRun();
    if (!run) return;
    // A refusal leaves no caption of an earlier run in the label.
    RunLabel status(Label11);
    // These copies are what the run measures: the files of the last read, not whatever the file
    // boxes name now. Only the write target below comes from points_.
    const SpatialSet source = sets_.source;
    const std::shared_ptr<const VectorData> points = sets_.region.vector;
    const std::string readFrom = sets_.regionPath;
    // Nothing read (or the last read failed): every file stays as it is.
    if (!source.present() || !points) return WarningBox(kReadFirstMessage);
    // Without a picked variable the run has nothing to collect: the point
    // file would be written back as it was, or with a record of no source.
    if (List2.listCount() == 0) {
        WarningBox(ChooseVariableMessage("抽出する変数", "抽出する属性変数"));
        return;
    }
    PointValuesSettings s;
    for (int i = 0; i < List2.listCount(); ++i) s.variables.push_back(List2.list(i));
    // The typed record name is normalised and written back into the box, so the check and the run
    // both see the shown text. The check is given the picked variables and the point file's
    // existing attribute names. A non-empty message refuses the run before anything is written.
    Text1.setText(RecordVariableName(Text1.text()));
    if (std::string m = RecordVariableMessage(Text1.text(), s.variables, AttributeNames(*points)); !m.empty()) {
        WarningBox(m);
        return;
    }
    // From here the run button reads 実行中, with 実行 given for after.
    RunButtonScope busy(Command4, "実行中", "実行");
    s.recordName = Text1.text();
    // The source name comes from the box's current text, which can differ from the file that was
    // read.
    s.sourceName = Text11.text();
    s.missvalue = missvalue;
    PointValuesResult r = PointValues(source, *points, s, LabelFeedback(Label11));
    // An empty message means the feedback asked to stop, so the run ends silently.
    if (!r.ok) {
        if (!r.message.empty()) WarningBox(r.message);
        return;
    }
    FileContext ctx;
    ctx.missvalue = missvalue;
    ctx.progress = WindowFeedback();
    // The results go back into the points file read, under the name the
    // box shows now.
    const WriteBackScope back(readFrom);
    // ShowIfStopped is true when the write did not complete. status.end() is reached only after a
    // full write.
    if (ShowIfStopped(TrimmedCopy(r.output, points_.path(), ctx))) return;
    status.end();
}

}  // namespace tv
