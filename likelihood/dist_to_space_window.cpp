/*
 * The DistToSpace window turns its boxes into a DistToSpaceSettings and hands it to
 * DistToSpaceRun. Form_Load fills the default names and numbers. Text3_LostFocus keeps Check1 in
 * step with the dimension box, and Text4_Change keeps Label22 showing the likelihood map name.
 * Command1 runs the search, sending progress to Label11 and each pass's gain to Label25, then
 * appends the run's list to List1, which Command2 can save under Text2's name.
 */
#include "likelihood/dist_to_space_window.h"

#include "core/numform.h"
#include "core/uniform.h"
#include "kit/label_feedback.h"
#include "kit/log_list.h"
#include "kit/run_write.h"
#include "likelihood/dist_to_space.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "platform/run_button.h"

namespace tv {

DistToSpace::DistToSpace() : Form("DistToSpace") {
    setCaption("距離の尤度分布から地図を再構築");
    Label1.setCaption("サンプル間の距離の尤度分布から地図を再構築");
    Label27.setCaption("シカ食害調査の解析（distance likelihood method　の後半）");
    Label16.setCaption("相互の距離の尤度分布から空間を再構築します．１次元では有方向（マイナス側の距離）も可能です．");
    Label18.setCaption("入力ファイル");
    Label19.setCaption("（外部ファイル）");
    Label14.setCaption("サンプル間の距離の尤度分布");
    Label8.setCaption("データファイル名");
    Label20.setCaption("入力ファイルのフォーマット：");
    Label17.setCaption(
        "　　サンプル名1，　サンプル名2，　距離１，距離2，距離3，．．．．(第1行．距離は，最小値 ～ 最大値，まで均等な区間で与える)");
    Label12.setCaption("　　モクタチバナ，スダジイ，尤度値１，尤度値2，尤度値3，．．．．（上記に対応する尤度）");
    Label10.setCaption("　　スダジイ，クロバイ，尤度値１，尤度値2，尤度値3，．．．．（上記に対応する尤度）");
    Label2.setCaption(
        "第１行は変数名で，距離の値を数値で指定（たとえば　SpDistanceLikelihood.csv　など）．　距離が無方向の場合は，"
        "サンプル１→サンプル2　と　サンプル2→サンプル1　には同じものを入れる．通常の距離行列のようにふたつのサンプル間の"
        "距離の値がひとつ決まっている場合は，そこから離れるほど抵抗が大きくなるよう，ペナルティに応じて「尤度値」に相当する"
        "ものを小さくする．指定した距離範囲を超えると尤度ゼロとなるので全データの距離を網羅するように距離の値の範囲を固定する．"
        "なお　０＜尤度値<1.0，　「尤度値」の欠損値は-1とするが内部で一様分布に置き換える．サンプルの組み合わせがない場合も一様分布");
    Label4.setCaption("再構成する空間の次元数");
    Check1.setCaption("有方向の解析を行う（1次元の対応データのみ）");
    Label3.setCaption("座標計算の精度");
    Label24.setCaption("１／");
    Label13.setCaption("探索回数の上限");
    Label21.setCaption("尤度向上幅：　変数あたり");
    Label5.setCaption("出力ファイル");
    Label9.setCaption("出力ファイル名");
    Label7.setCaption("（ベクトルファイル）");
    Label23.setCaption("尤度マップ：");
    Label6.setCaption("ログファイル名");
    Command1.setCaption("実　行");
    Command2.setCaption("保存");
    Command4.setCaption("終了");

    setSize(13640, 10500);
    Label1.move(120, 120, 6500, 300);
    Label27.move(120, 460, 6500, 300);
    Label16.move(120, 800, 6500, 480);
    Label18.move(120, 1380, 1600, 255);
    Label19.move(1800, 1380, 2200, 255);
    Label14.move(4100, 1380, 2520, 255);
    inColumn_.placeBeside(120, 1680, 3000, 1320, 3380, 1700);
    Label20.move(120, 3820, 6500, 255);
    Label17.move(120, 4100, 6500, 480);
    Label12.move(120, 4620, 6500, 480);
    Label10.move(120, 5140, 6500, 480);
    Label2.move(120, 5700, 6500, 2700);
    Label4.move(6840, 120, 2700, 255);
    Text3.move(9600, 80, 800, 300);
    Check1.move(6840, 460, 6500, 300);
    Label3.move(6840, 860, 2000, 255);
    Label24.move(8900, 860, 600, 255);
    Text5.move(9600, 820, 1200, 300);
    Label13.move(6840, 1240, 2700, 255);
    Text6.move(9600, 1200, 1200, 300);
    Label21.move(6840, 1620, 2700, 255);
    Text7.move(9600, 1580, 1200, 300);
    Label5.move(6840, 2000, 1600, 255);
    Label7.move(8500, 2000, 2400, 255);
    outColumn_.placeBeside(6840, 2300, 3000, 1100, 3380, 1600);
    Label23.move(6840, 4220, 1600, 255);
    Label22.move(8500, 4220, 4840, 255);
    Command1.move(6840, 4600, 1400, 400);
    Label11.move(8340, 4670, 5000, 255);
    Label25.move(6840, 5080, 6500, 255);
    List1.move(6840, 5400, 6500, 3600);
    Label6.move(6840, 9160, 1600, 255);
    Text2.move(8500, 9120, 2200, 300);
    Command2.move(10800, 9080, 1100, 375);
    Command4.move(12000, 9080, 1340, 375);

    // Only Command1, Command2 and Command4 get click handlers; Text3's focus loss and Text4's
    // edits are hooked next, so Check1 and Label22 follow those boxes.
    TV_CLICKS(Command1, Command2, Command4)
    Text3.LostFocus = [this] { Text3_LostFocus(); };
    Text4.Change = [this] { Text4_Change(); };
}

void DistToSpace::Form_Load() {
    Text1.setText("SpDistanceLikelihood.csv");
    Text2.setText("reconstruction.csv");
    Text3.setText("1");
    Text4.setText("MapVector.csv");
    // Sets Label22 from the default name at once: LikelihoodMapName puts "Likelihood" before
    // "MapVector.csv", giving "LikelihoodMapVector.csv".
    Text4_Change();
    Text5.setText("1000");
    Text6.setText("10");
    Text7.setText("0.00001");
    // Ticked because the default dimension set just above is 1, which is the value Text3_LostFocus
    // ticks it for.
    Check1.setValue(1);
    List1.clear();
    Label11.setCaption("");
    Label25.setCaption("");
}

void DistToSpace::Text3_LostFocus() {
    double d = 0;
    // Check1 is ticked only when Text3 reads strictly as a number whose half-even rounding is 1.
    // For example, "1.4" ticks it, "1.5" rounds to 2 and "0.5" rounds to 0 and untick it, and text
    // that is not a number unticks it.
    Check1.setValue(StrictNumber(Text3.text(), d) && RoundHalfEven(d) == 1 ? 1 : 0);
}

void DistToSpace::Text4_Change() { Label22.setCaption(LikelihoodMapName(Text4.text())); }

void DistToSpace::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    RunButtonScope busy(Command1, "計算中", "実　行");
    // A refused or stopped run leaves no progress text in the labels.
    RunLabel status(Label11, "");
    List1.clear();
    DistToSpaceSettings s;
    // The boxes are checked before anything is read; a refusal shows its message, with List1
    // already emptied and no file touched.
    if (std::string m = DistToSpaceBoxes(Text3.text(), Text5.text(), Text6.text(), Text7.text(), s); !m.empty()) {
        WarningBox(m);
        return;
    }
    s.input = Text1.text();
    s.inputPath = in_.pickedOrTyped();
    // The run takes this only when D is 1, so a tick left over from another dimension has no
    // effect.
    s.directed = Check1.value() == 1;
    // The result goes into the folder its list shows, the likelihood map
    // beside it.
    s.vectorFile = outColumn_.path();
    s.mapFile = LikelihoodMapName(s.vectorFile);
    UniformSource uniform;
    // A new UniformSource each click; LabelFeedback maps channel 0 to Label11 and channel 1 to
    // Label25, in that order.
    const DistToSpaceResult r = DistToSpaceRun(s, uniform, LabelFeedback({&Label11, &Label25}));
    // The last pass's gain is cleared whatever the outcome, so it does not linger after the run.
    Label25.setCaption("");
    // The list is appended before the outcome is checked, so a refused run still shows the lines
    // it produced.
    AppendLog(List1, r.list);
    if (!r) {
        // Too many categories ends Label11 with that word; a stop with neither flag nor message
        // leaves the empty text set at the start.
        if (r.tooManyCategories) status.end("カテゴリ過多");
        if (!r.message.empty()) WarningBox(r.message);
        return;
    }
    status.end("終了");
}

void DistToSpace::Command2_Click() {
    // Label11 reports the save only when LogListSave says it succeeded.
    if (LogListSave(List1, Text2.text())) Label11.setCaption("保存終了");
}

void DistToSpace::Command4_Click() { CloseTool(*this); }

}  // namespace tv
