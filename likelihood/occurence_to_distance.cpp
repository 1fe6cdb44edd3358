/*
 * Builds the window for the first half of the distance likelihood method, which works on a table
 * of browsed and unbrowsed counts. The constructor sets the captions, fixes every position and
 * places the output column beside the input file slot. Command1 builds OccurrenceSettings from the
 * typed name, the picked or typed path and the direction check box. It then calls
 * OccurrenceToDistanceRun with feedback to four labels, adds the run's list to List1, and shows
 * DistToSpace only after a successful run. Command2 saves the list and Command4 closes the tool.
 */
#include "likelihood/occurence_to_distance.h"

#include "kit/label_feedback.h"
#include "kit/log_list.h"
#include "kit/run_write.h"
#include "likelihood/occurrence_distance.h"
#include "platform/app.h"
#include "platform/pickers.h"
#include "platform/run_button.h"

namespace tv {

OccurenceToDistance::OccurenceToDistance() : Form("OccurenceToDistance") {
    setCaption("頻度をもとにした尤度による傾度解析");
    Label1.setCaption("シカ食害調査の解析（distance likelihood method　の前半）");
    Label24.setCaption("頻度をもとにした尤度による傾度解析");
    Label16.setCaption(
        "食害されている植物個体数とされていない個体数を被食圧が異なる多地点で多種について数えた結果を元に，"
        "植物の嗜好性の差（方向付きの距離）を求めます．調査個体数は１地点１種あたり5～10個体程度を想定しています．"
        "調査地内のサブコドラートでの在・不在数を数えた植生解析などにも応用できます（場所と種の入替可能）．");
    Label18.setCaption("入力ファイル");
    Label19.setCaption("（外部ファイル）");
    Label8.setCaption("データファイル名");
    Label2.setCaption("種名$，サイト名$，　非食害個体数，　食害個体数      (文字列変数名にはsuffixで半角$が必要)");
    Label23.setCaption("最初の2変数名には$が必要");
    Label22.setCaption("入力ファイルの例");
    Label3.setCaption("種名$,  サイト名$, 不食数,  被食数　　　　　　（第1行は変数名）");
    Label13.setCaption("スダジイ, 椨川 ,   6,       10");
    Label21.setCaption("ルリミノキ, 宮浦,  　0,  　 5");
    Check1.setCaption("距離に方向性あり");
    Label20.setCaption("中間出力ファイル");
    Label4.setCaption("LikelihoodOnLogistic.csv");
    Label5.setCaption("標準ロジスティック曲線横軸上の尤度分布");
    Label9.setCaption("種，　地点，　尤度値．．．．（x　=　-10　～　+10)");
    Label7.setCaption("SpDistanceLikeliBySite.csv");
    Label10.setCaption("地点ごとの種間の距離の尤度分布");
    Label12.setCaption("地点，　種1，　種2，　尤度値．．．．(距離ｘ = -20 ～ +20)");
    Label15.setCaption("SpDistanceLikelihood.csv");
    Label14.setCaption("種間の距離の平均尤度分布");
    Label17.setCaption(
        "種1，　種2，　尤度値．．．．(有方向：　距離ｘ = -20 ～ +20；　　　無方向：　距離ｘ = 0 ～ +20)");
    Command1.setCaption("実行");
    Command2.setCaption("保存");
    Command4.setCaption("終了");

    setSize(13300, 9300);
    Label1.move(120, 120, 6100, 300);
    Label24.move(120, 480, 6100, 300);
    Label16.move(120, 840, 6100, 1700);
    Label18.move(120, 2640, 1600, 255);
    Label19.move(1800, 2640, 2400, 255);
    // The output column was built with in_ and Label8, and here it is placed beside that file
    // slot.
    column_.placeBeside(120, 2940, 2900, 1520, 3080, 1700);
    Label2.move(120, 5300, 6100, 480);
    Label23.move(120, 5840, 6100, 255);
    Label22.move(120, 6200, 6100, 255);
    Label3.move(240, 6480, 5980, 255);
    Label13.move(240, 6760, 5980, 255);
    Label21.move(240, 7040, 5980, 255);
    Check1.move(120, 7440, 3000, 300);
    Label20.move(6480, 120, 6600, 255);
    Label4.move(6480, 420, 2700, 255);
    Label5.move(9240, 420, 3860, 255);
    Label9.move(6600, 700, 6500, 255);
    Label7.move(6480, 1000, 2700, 255);
    Label10.move(9240, 1000, 3860, 255);
    Label12.move(6600, 1280, 6500, 255);
    Label15.move(6480, 1580, 2700, 255);
    Label14.move(9240, 1580, 3860, 255);
    Label17.move(6600, 1860, 6500, 480);
    Command1.move(6480, 2460, 1300, 400);
    Label11.move(7900, 2530, 2400, 255);
    Label6.move(10400, 2530, 2700, 255);
    Label25.move(6480, 2960, 3240, 255);
    Label26.move(9840, 2960, 3260, 255);
    List1.move(6480, 3300, 6620, 4300);
    Text2.move(6480, 7780, 4200, 300);
    Command2.move(10780, 7740, 1100, 375);
    Command4.move(12000, 7740, 1100, 375);

    TV_CLICKS(Command1, Command2, Command4)
}

void OccurenceToDistance::Form_Load() {
    Text1.setText("");
    Text2.setText("種間の距離.csv");
    // Directed distances are the default; Command1 treats a value of 1 as directed.
    Check1.setValue(1);
    List1.clear();
    // These are the status label and the three labels that show the site and species pair in work.
    for (Label* l : {&Label6, &Label11, &Label25, &Label26}) l->setCaption("");
}

void OccurenceToDistance::Command1_Click() {
    auto run = beginRun();
    if (!run) return;
    {
        RunButtonScope busy(Command1, "計算中", "実行");
        // A stopped run leaves no progress text in the label; the labels of
        // the record, site and pair in work go with the run however it ends.
        RunLabel status(Label11, "");
        // Clearing the list first means it holds only this run's lines, even when the run fails.
        List1.clear();
        OccurrenceSettings s;
        s.input = Text1.text();
        // The run reads from inputPath when it is set and uses the typed name in its messages and
        // in the list header.
        s.inputPath = in_.pickedOrTyped();
        s.directed = Check1.value() == 1;
        const OccurrenceResult r = OccurrenceToDistanceRun(s, LabelFeedback({&Label11, &Label6, &Label25, &Label26}));
        // These three labels are cleared however the run ends, so no stale site or pair stays on
        // screen.
        for (Label* l : {&Label6, &Label25, &Label26}) l->setCaption("");
        // The list is added even when the run fails, so the header and counts read before the stop
        // still show.
        AppendLog(List1, r.list);
        if (!r) {
            // Only the too-many-categories failure leaves text in the status label; any other
            // failure leaves it blank.
            if (r.tooManyCategories) status.end("カテゴリ過多");
            if (!r.message.empty()) WarningBox(r.message);
            return;
        }
        status.end("終了");
    }
    // The next window opens after the scope has closed, so the button and status label are already
    // restored.
    App::instance().show("DistToSpace");
}

void OccurenceToDistance::Command2_Click() {
    // "保存終了" appears only when LogListSave reports success.
    if (LogListSave(List1, Text2.text())) Label11.setCaption("保存終了");
}

void OccurenceToDistance::Command4_Click() { CloseTool(*this); }

}  // namespace tv
