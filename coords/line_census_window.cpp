/*
 * Runs the census-line window: it reads a table of individuals and a vector file of lines, lets
 * the user pick three of the table's columns, and writes one point per individual. The constructor
 * sets the captions and wires the three arrow buttons to copy the name picked in List1 into Text1,
 * Text2 or Text3. Command1_Click fills table_, lines_ and List1. Command4_Click resolves the three
 * boxes against table_, which is empty before a read, then places the individuals along lines_ and
 * writes the point file.
 */
#include "coords/line_census_window.h"

#include <tuple>

#include "coords/line_census.h"
#include "coords/vector_or_table.h"
#include "core/file_common.h"
#include "kit/load.h"
#include "core/numform.h"
#include "core/variables.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "platform/run_button.h"
#include "platform/textfile.h"
#include "kit/label_feedback.h"
#include "kit/show_status.h"
#include "kit/run_write.h"

namespace tv {

namespace {
// Each of the two reads in Command1_Click gets its own work file name.
const char* const kTableWork = "temp1.tmp";
const char* const kLineWork = "temp2.tmp";
}  // namespace

LineCensus::LineCensus() : Form("LineCensus") {
    setCaption("ライン沿いの個体位置の座標化");
    Label1.setCaption("ライン沿いの個体位置の座標化");
    Label1.setFont(12, true);
    Label16.setCaption(
        "ライン（折れ線）沿いの距離と，ラインから左右に離れる距離から個体の地点の座標を計算します．横方向はライン進行方向"
        "右側が正です．結果は「地点ファイル名.point.csv」というベクトルファイルに入ります．");
    Label2.setCaption("ステップ１：　ファイル読み込み");
    Label3.setCaption("個体の地点ファイル");
    Label4.setCaption("（外部ファイル）");
    Label5.setCaption("地点ファイル名");
    Label6.setCaption("センサスライン");
    Label7.setCaption("(lineを含むベクトルファイル）");
    Label8.setCaption("ラインのファイル名");
    Label9.setCaption("ステップ２：　座標変数を選択");
    Label10.setCaption("個体の地点ファイルの属性変数（外部ファイル）");
    Label12.setCaption("センサスラインの軸方向水平距離");
    Label13.setCaption("ラインと垂直方向の水平距離");
    Label14.setCaption("センサスラインのライン名");
    Check100.setCaption("ベクトルのチェック省略");
    Command1.setCaption("ファイル読込");
    // The three arrow buttons share one caption, and each is bound below to its own text box.
    for (CommandButton* b : {&Command2, &Command3, &Command6}) b->setCaption("→");
    Command4.setCaption("実行");
    Command5.setCaption("終了");
    File1.setPattern("*.csv");
    File2.setPattern("*.csv");
    layout();

    TV_CLICKS(Command1, Command4, Command5)
    Command2.Click = [this] { PickToText(List1, Text1); };
    Command3.Click = [this] { PickToText(List1, Text2); };
    Command6.Click = [this] { PickToText(List1, Text3); };
}

void LineCensus::layout() {
    setSize(11280, 8600);
    Label1.move(120, 60, 6000, 360);
    Label16.move(120, 480, 10900, 560);
    Label2.move(120, 1140, 5000, 270);
    Label3.move(120, 1440, 2700, 270);
    Label4.move(120, 1720, 2700, 270);
    inColumn_.placeStacked(120, 2000, 2700, 1400, 1100);
    Label6.move(3000, 1440, 2700, 270);
    Label7.move(3000, 1720, 2700, 270);
    linesColumn_.placeStacked(3000, 2000, 2700, 1400, 1100);
    Check100.move(3000, 5680, 2700, 300);
    Command1.move(120, 5680, 1500, 420);
    Label18.move(120, 6200, 2700, 270);
    Label9.move(5900, 1140, 5000, 270);
    Label10.move(5900, 1440, 5100, 270);
    List1.move(5900, 1740, 2200, 4000);
    // Each label, button and box row takes 800 units from the top of List1: the label sits at y
    // and the button and box 300 lower. The rows start at 1740, 2540 and 3340, so the last box
    // ends at 3940, above Command4 at 4300.
    int y = 1740;
    for (auto [label, button, box] : {std::tuple{&Label12, &Command2, &Text1}, std::tuple{&Label13, &Command3, &Text2},
                                      std::tuple{&Label14, &Command6, &Text3}}) {
        label->move(8280, y, 2800, 270);
        button->move(8280, y + 300, 450, 300);
        box->move(8800, y + 300, 2280, 300);
        y += 800;
    }
    Command4.move(8280, 4300, 1500, 420);
    Label11.move(8280, 4820, 2800, 270);
    Command5.move(9880, 7600, 1200, 375);
}

void LineCensus::Form_Load() {
    for (TextBox* t : {&Text1, &Text2, &Text3}) t->setText("");
    Text7.setText("外部ファイル.csv");
    Text11.setText("センサスライン.csv");
    Label18.setCaption("");
    Label11.setCaption("");
    List1.clear();
    missvalue = "null";
    // The box that skips the vector checks starts ticked, and it is handed to the read in
    // Command1_Click.
    Check100.setValue(1);
}

void LineCensus::Command5_Click() { CloseTool(*this); }

void LineCensus::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    // The run's label goes with the files read before.
    FilesRead read(Command1, "ファイル読込", Label18, &Check100, missvalue, {&Label11}, {in_.path(), lines_in_.path()});
    if (!read) return;
    // The list is emptied before reading, so a failed read leaves no names from the earlier file.
    List1.clear();
    // Nothing of an earlier read stays once this one has begun.
    lines_.clear();
    // On any failure both data sets are emptied, so table_ and lines_ never come from different
    // reads and Command4_Click finds no variables.
    auto fail = [&] {
        table_.clear();
        lines_.clear();
        read.failWith("読込エラー");
    };
    // The table is read first, and a refused table stops the read before the line file is touched.
    if (ShowIfStopped(ReadIndividualsTable(read.lock, table_, in_.path(), kTableWork, read.options.progress)))
        return fail();
    // The missing-file warning uses the name typed in Text11 rather than the full path.
    if (!FileExists(lines_in_.path())) {
        WarningBox(CannotOpenMessage(Text11.text()));
        return fail();
    }
    if (ShowIfStopped(ReadVectorFile(read.lock, lines_, read.file(lines_in_.path(), kLineWork)))) return fail();
    for (int k = 1; k <= table_.valn(); ++k) List1.addItem(table_.valname(k));
    DropStaleChoices(List1);
    read.done();
    Label18.setCaption(kDoneWide);
}

void LineCensus::Command4_Click() {
    auto run = beginRun();
    if (!run) return;
    // A refusal leaves no caption of an earlier run in the label.
    RunLabel status(Label11, "");
    // Before any read the first box asks for the read.
    int along = 0, across = 0, name = 0;
    for (auto [box, column, variable] :
         {std::tuple{&Text1, &along, VariableBox{"軸方向の距離の変数", "センサスラインの軸方向水平距離"}},
          std::tuple{&Text2, &across, VariableBox{"垂直方向の距離の変数", "ラインと垂直方向の水平距離"}},
          std::tuple{&Text3, &name, VariableBox{"ライン名の変数", "センサスラインのライン名"}}})
        if (RunStatus r = NeededVariable(table_, box->text(), variable, *column); !r) return WarningBox(r.message);
    RunButtonScope busy(Command4, "実行中", "実行");
    Label11.setCaption(PercentText(0));
    CensusPlacement at;
    PlaceIndividuals(table_, lines_, along, across, name, at, LabelFeedback(Label11));
    // The output is placed in the table's directory (Dir1) under the table's file name, and it
    // carries the line file's comment.
    if (RunStatus r = WriteCensusPoints(CensusOutputPath(Dir1.path(), Text7.text()), table_, lines_.comment, at); !r)
        return WarningBox(r.message);
    // This is reached only when the write succeeded, so every earlier return leaves the label as
    // RunLabel set it.
    status.end();
}

}  // namespace tv
