#include "population/disp_sim2.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/read_file.h"
#include "population/spread_run.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

using Lines = std::vector<std::string>;

class DispSim2Test : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        App::instance().registerForm<DispSim2>("DispSim2");
        w = Show<DispSim2>("DispSim2");
        ASSERT_NE(w, nullptr);
        // Points 0.4 apart: with a = -10000, c = 5000 the spread takes one
        // patch a step whatever the draws.
        WriteSjis("chain.csv", testing::Crlf({"vector", "chain", "init,type$,name$,NodeNum,x1,y1", "1,point,p1,1,0,0",
                                              "0,point,p2,1,.4,0", "0,point,p3,1,.8,0"}));
        WriteSjis("other.csv", testing::Crlf({"vector", "other", "init,k,type$,name$,NodeNum,x1,y1",
                                              "0,5,point,q1,1,0,0", "1,6,point,q2,1,9,0"}));
    }
    void Set(TextBox& box, const std::string& text) {
        Act(w, [&] { box.setText(text); });
    }
    static Lines Items(const ListBox& l) {
        Lines v;
        for (int i = 0; i < l.listCount(); ++i) v.push_back(l.list(i));
        return v;
    }
    DispSim2* w = nullptr;
};

TEST_F(DispSim2Test, Defaults) {
    EXPECT_EQ(w->caption(), "複数経路による個体群の分布拡大シミュレーション");
    EXPECT_EQ(w->Text11.text(), "vector.csv");
    for (const TextBox* t : {&w->Text1, &w->Text2, &w->Text15, &w->Text14}) EXPECT_EQ(t->text(), "0");
    EXPECT_EQ(w->Text3.text(), "10");
    EXPECT_EQ(w->Text6.text(), "1");
    EXPECT_EQ(w->Text5.text(), "10");
    EXPECT_EQ(w->Text17.text(), "パラメータ・ファイル.csv");
    EXPECT_EQ(w->Text16.text(), "パラメータ計算用.csv");
    EXPECT_EQ(w->Text7.text(), "DispSim2.log.csv");
    EXPECT_TRUE(w->Option1.value());
    EXPECT_TRUE(w->Option8.value());
    EXPECT_TRUE(w->Check4.checked());
    EXPECT_TRUE(w->Check5.checked());
    EXPECT_TRUE(w->Check100.checked());
    EXPECT_FALSE(w->Check6.checked());
}

// The read lists the attributes, chooses the distance option by the matrix
// box, and reads the matrices; a matrix line with a wrong count is refused
// and the matrix is not held, while the habitat is.
TEST_F(DispSim2Test, Read) {
    WriteSjis("d.csv", testing::Crlf({",p1,p2,p3", "p1,0,1,2", "p2,1,0", "p3,2,1,0"}));
    WriteSjis("m.csv", testing::Crlf({",p1,p2", "p3,1,2"}));
    Set(w->Text11, "chain.csv");
    Set(w->Text10, "d.csv");
    Press(w->Command1);
    EXPECT_EQ(Items(w->List1), Lines{"init"});
    EXPECT_TRUE(w->Option6.value());
    EXPECT_EQ(
        Shown(),
        Lines{"図形行列ファイル d.csv の 3行目の値の数が 2個です．列見出しの図形の数（ 3個）と同じ数の値が必要です"});
    ASSERT_TRUE(w->inputs());
    EXPECT_EQ(w->inputs()->habitat.patches(), 3);
    EXPECT_FALSE(w->inputs()->distance);
    EXPECT_FALSE(Exists("temp1.tmp"));
    EXPECT_FALSE(Exists("temp2.tmp"));
    EXPECT_TRUE(Exists("tempA.tmp"));

    // Choosing "別ファイルから" without a matrix read: refused before the log.
    Act(w, [&] { w->List1.setListIndex(0); });
    Press(w->Command2);
    EXPECT_EQ(w->Text4.text(), "init");
    messages.shown.clear();
    Press(w->Command4);
    EXPECT_EQ(Shown(), Lines{"距離行列のファイルが読み込まれていません．ファイル名を入れて読込をやり直してください"});
    EXPECT_EQ(w->List2.listCount(), 0);

    WriteSjis("d.csv", testing::Crlf({",p1,p2,p3", "p1,0,1,2", "p2,1,0,1", "p3,2,1,0"}));
    Set(w->Text12, "m.csv");
    messages.shown.clear();
    Press(w->Command1);
    EXPECT_TRUE(Shown().empty());
    // The file read again still has the initial-state variable: it stays.
    EXPECT_EQ(w->Text4.text(), "init");
    ASSERT_TRUE(w->inputs()->distance);
    ASSERT_TRUE(w->inputs()->medium);
    EXPECT_EQ((*w->inputs()->distance)(2, 3), 1);
    EXPECT_EQ((*w->inputs()->medium)(3, 2), 2);
    EXPECT_EQ((*w->inputs()->medium)(1, 1), 0);

    // Without a matrix name the read chooses straight lines.
    Set(w->Text10, "");
    Press(w->Command1);
    EXPECT_TRUE(w->Option5.value());
    EXPECT_FALSE(w->inputs()->distance);
    // A file that is not a vector file is refused and nothing is held.
    Set(w->Text11, "d.csv");
    messages.shown.clear();
    Press(w->Command1);
    EXPECT_EQ(Shown(), Lines{"ファイルのタイプがvectorではありません"});
    EXPECT_EQ(w->List1.listCount(), 0);
    EXPECT_FALSE(w->inputs());
}

// A read that reads nothing, refused while another window reads or given
// no file name, holds nothing and leaves no figure of the read before in its
// label.
TEST_F(DispSim2Test, AReadThatReadsNothingShowsNoEarlierFigure) {
    for (bool busy : {true, false}) {
        SCOPED_TRACE(busy ? "another window reads" : "no file name");
        Set(w->Text11, "chain.csv");
        Press(w->Command1);
        ASSERT_NE(w->Label18.caption(), "");
        ASSERT_TRUE(w->inputs());
        messages.shown.clear();
        if (busy) {
            WorkFileReadLock other;
            ASSERT_TRUE(other.ok());
            Press(w->Command1);
        } else {
            Set(w->Text11, "");
            Press(w->Command1);
        }
        EXPECT_EQ(Shown(), busy ? Lines{kReadBusyMessage} : Lines{});
        EXPECT_EQ(w->Label18.caption(), "");
        EXPECT_EQ(w->List1.listCount(), 0);
        EXPECT_FALSE(w->inputs());
    }
}

// A read keeps the initial-state variable when the file read has it and
// empties it otherwise; a run with an empty box says which box to fill and
// leaves the label empty.
TEST_F(DispSim2Test, AReadKeepsTheInitialVariableAndAnEmptyBoxIsTold) {
    Set(w->Text11, "chain.csv");
    Press(w->Command1);
    Act(w, [&] { w->List1.setListIndex(0); });
    Press(w->Command2);
    Set(w->Text11, "other.csv");
    Press(w->Command1);
    EXPECT_EQ(w->Text4.text(), "init");
    WriteSjis("third.csv", testing::Crlf({"vector", "third", "occ,type$,name$,NodeNum,x1,y1", "1,point,a,1,0,0"}));
    Set(w->Text11, "third.csv");
    Press(w->Command1);
    EXPECT_EQ(w->Text4.text(), "");
    struct Case {
        const char* what;
        std::function<void()> change;
        std::string message;
    };
    const Case cases[] = {
        {"initial", [] {}, kEmptySpreadInitialMessage},
        {"c",
         [&] {
             w->Text4.setText("occ");
             w->Text15.setText("");
         },
         EmptyKernelParameterMessage("c")},
        {"fixed extinction",
         [&] {
             w->Text15.setText("0");
             w->Option3.setValue(true);
             w->Text8.setText("2");
         },
         kFixedExtinctionRangeMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.shown.clear();
        Act(w, [&] {
            c.change();
            w->Label17.setCaption("100% 終了");
        });
        Press(w->Command4);
        EXPECT_EQ(Shown(), Lines{c.message});
        EXPECT_EQ(w->Label17.caption(), "");
        EXPECT_EQ(w->List2.listCount(), 0);
    }
}

// A run reads its settings and its data sets once, at its start: the user
// changing boxes, reading another file and pressing run again during its
// yields changes nothing of it; the file written is the one the boxes name
// when it ends.
TEST_F(DispSim2Test, RunKeepsWhatItStartedWith) {
    Set(w->Text11, "chain.csv");
    Press(w->Command1);
    Set(w->Text4, "init");
    Set(w->Text1, "-10000");
    Set(w->Text15, "5000");
    Set(w->Text3, "2");
    Set(w->Text5, "1");
    bool changed = false;
    App::instance().setYieldHook([&] {
        if (changed || !w->running()) return;
        changed = true;
        w->Text3.setText("7");
        w->Text4.setText("k");
        w->Text11.setText("out.csv");
        w->Text11.setText("other.csv");
        w->Command1.press();
        w->Command4.press();
        WriteSjis("chain.csv", "changed");
        w->Text11.setText("out.csv");
    });
    Press(w->Command4);
    App::instance().setYieldHook({});
    EXPECT_TRUE(changed);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(
        ReadUtf8("out.csv"),
        testing::Crlf(
            {"vector", "chain", "init,初期分布,ステップ1_全繰返の平均,ステップ2_全繰返の平均,type$,name$,NodeNum,x1,y1",
             "1,1,1,1,point,p1, 1 , 0 , 0 ", "0,0,1,1,point,p2, 1 , .4 , 0 ", "0,0,0,1,point,p3, 1 , .8 , 0 "}));
    EXPECT_EQ(ReadUtf8("chain.csv"), "changed");
    EXPECT_EQ(Items(w->List2).back(), " 2ステップ, , 3");
    EXPECT_EQ(w->Label17.caption(), "100% 終了");
    EXPECT_EQ(w->Command4.caption(), "実行");
    EXPECT_TRUE(w->Command4.enabled());
    // The read pressed during the run did nothing.
    EXPECT_EQ(Items(w->List1), Lines{"init"});
}

// The estimation-data mode: the boxes show "1", the log is empty and the
// habitat file stays as it was.
TEST_F(DispSim2Test, EstimationMode) {
    Set(w->Text11, "chain.csv");
    Press(w->Command1);
    Set(w->Text4, "init");
    Act(w, [&] { w->Check1.setValue(1); });
    Set(w->Text16, "est.csv");
    const std::string before = ReadRaw("chain.csv");
    Press(w->Command4);
    for (const TextBox* t : {&w->Text1, &w->Text2, &w->Text15, &w->Text14, &w->Text3, &w->Text6, &w->Text5})
        EXPECT_EQ(t->text(), "1");
    EXPECT_EQ(w->List2.listCount(), 0);
    EXPECT_EQ(ReadRaw("chain.csv"), before);
    EXPECT_EQ(Shown(),
              Lines{"パラメータ計算用のファイルを作成しました．Excelなどで開いて次ステップ在不在状態（従属変数）は"
                    "自分でコピーし，別の統計ソフトで統計回帰を行ってください．"});
    EXPECT_EQ(w->Label17.caption(), "終了");
    EXPECT_TRUE(Exists("est.csv"));
}

// The parameters kept in "tmpParamList.txt" and taken back; a list that is
// missing or short is told and changes nothing.
TEST_F(DispSim2Test, ParameterStore) {
    Set(w->Text1, "-1.5");
    Set(w->Text2, "2");
    Set(w->Text15, "3");
    Set(w->Text14, "4e-3");
    Press(w->Command8);
    EXPECT_EQ(ReadUtf8("tmpParamList.txt"), testing::Crlf({"-1.5", "2", "3", "4e-3"}));
    for (TextBox* t : {&w->Text1, &w->Text2, &w->Text15, &w->Text14}) Set(*t, "9");
    Press(w->Command9);
    EXPECT_EQ(w->Text1.text(), "-1.5");
    EXPECT_EQ(w->Text14.text(), "4e-3");
    WriteSjis("tmpParamList.txt", testing::Crlf({"1", "2", "3"}));
    Press(w->Command9);
    EXPECT_EQ(Shown(), Lines{"tmpParamList.txt にパラメータが４個ありません"});
    EXPECT_EQ(w->Text1.text(), "-1.5");
}

}  // namespace
}  // namespace tv
