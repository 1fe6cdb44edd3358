#include "invasion/assignment_window.h"

#include <gtest/gtest.h>

#include "tests/support/window_test.h"

namespace tv {
namespace {

const char* const kData =
    "vector\r\nc\r\nA,B,up,lo,kind$,type$,name$,NodeNum,x1,y1\r\n"
    "3,1,1,1,x,point,P1, 1 , 0 , 0 \r\n1,3,1,1,y,point,P2, 1 , 1 , 0 \r\n";

class AssignmentWindowTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        App::instance().registerForm<assignment>("assignment");
        w = Show<assignment>("assignment");
        ASSERT_NE(w, nullptr);
        WriteSjis("vector.csv", kData);
        WriteSjis("変数ウェイトvector.csv",
                  "vector\r\nw\r\nB,A,type$,name$,NodeNum,x1,y1\r\n2,1,point,w, 1 , 0 , 0 \r\n");
    }
    void Read() { Press(w->Command1); }
    void Choose(ListBox& list, const std::string& name, CommandButton& button) {
        Act(w, [&] { list.setListIndex(list.find(name)); });
        Press(button);
    }
    std::vector<std::string> Items(const ListBox& l) {
        std::vector<std::string> v;
        for (int i = 0; i < l.listCount(); ++i) v.push_back(l.list(i));
        return v;
    }
    assignment* w = nullptr;
};

TEST_F(AssignmentWindowTest, Defaults) {
    EXPECT_EQ(w->Text7.text(), "vector.csv");
    EXPECT_EQ(w->Text4.text(), "変数ウェイトvector.csv");
    EXPECT_EQ(w->Text3.text(), "assign.csv");
    EXPECT_TRUE(w->Option5.value());
    EXPECT_TRUE(w->Option7.value());
    EXPECT_TRUE(w->Check1.checked() && w->Check2.checked() && w->Check100.checked());
    EXPECT_FALSE(w->Check3.checked() || w->Check4.checked());
    EXPECT_EQ(w->Text9.text(), "10");
    EXPECT_EQ(w->Command4.caption(), "実　行");
}

TEST_F(AssignmentWindowTest, BoundPickers) {
    Read();
    EXPECT_EQ(w->Label18.caption(), "100 % 完了");
    EXPECT_EQ(Items(w->List1), (std::vector<std::string>{"A", "B", "up", "lo", "kind$"}));
    Choose(w->List1, "up", w->Command7);
    Choose(w->List1, "kind$", w->Command9);  // a text variable is refused
    EXPECT_EQ(w->Text2.text(), "");
    // A new pick replaces the name, which does not go back to the list.
    Choose(w->List1, "lo", w->Command7);
    EXPECT_EQ(w->Text1.text(), "lo");
    EXPECT_EQ(Items(w->List1), (std::vector<std::string>{"A", "B", "kind$"}));
    Press(w->Command8);
    EXPECT_EQ(w->Text1.text(), "");
    EXPECT_EQ(Items(w->List1), (std::vector<std::string>{"A", "B", "kind$", "lo"}));
    Press(w->Command8);  // an empty box gives nothing back
    EXPECT_EQ(w->List1.listCount(), 4);
    // The individuals: "→", "←" and the double-clicks.
    Choose(w->List1, "B", w->Command2);
    Act(w, [&] { w->List1.setListIndex(w->List1.find("A")); });
    Act(w, [&] { w->List1.DblClick(); });
    EXPECT_EQ(Items(w->List2), (std::vector<std::string>{"B", "A"}));
    Act(w, [&] { w->List2.setListIndex(0); });
    Act(w, [&] { w->List2.DblClick(); });
    EXPECT_EQ(Items(w->List2), (std::vector<std::string>{"A"}));
    // A new read empties both lists and keeps the bound boxes.
    Choose(w->List1, "lo", w->Command9);
    Read();
    EXPECT_EQ(w->List2.listCount(), 0);
    EXPECT_EQ(w->Text2.text(), "lo");
}

TEST_F(AssignmentWindowTest, WeightFileReadOnlyWithCheck1) {
    Act(w, [&] { w->Text4.setText("none.csv"); });
    Read();
    // The data file's names are listed before the weight file fails.
    EXPECT_EQ(w->List1.listCount(), 5);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(w->Command1.caption(), "ファイル読込");
    Act(w, [&] { w->Check1.setValue(0); });
    Read();
    EXPECT_EQ(Shown().size(), 1u);
    EXPECT_EQ(w->Label18.caption(), "100 % 完了");
}

// The run reads its settings once and works on the data sets of the read
// before it: a read pressed while it yields does nothing.
TEST_F(AssignmentWindowTest, RunKeepsItsSettingsAndData) {
    Act(w, [&] { w->Check1.setValue(0); });
    Read();
    Choose(w->List1, "A", w->Command2);
    Choose(w->List1, "B", w->Command2);
    Choose(w->List1, "up", w->Command7);
    Choose(w->List1, "lo", w->Command9);
    Act(w, [&] { w->Option1.setValue(true); });
    WriteSjis("vector.csv", "vector\r\nc\r\nQ,type$,name$,NodeNum,x1,y1\r\n1,point,P9, 1 , 0 , 0 \r\n");
    bool once = false;
    App::instance().setYieldHook([&] {
        if (once) return;
        once = true;
        w->Command1.press();
        w->Option6.setValue(true);
        w->Text1.setText("nothing");
        w->List2.clear();
    });
    Press(w->Command4);
    App::instance().setYieldHook({});
    EXPECT_TRUE(once);
    EXPECT_EQ(w->Label11.caption(), "100% 終了");
    EXPECT_EQ(w->Command4.caption(), "実行");
    ASSERT_GT(w->List3.listCount(), 4);
    EXPECT_EQ(w->List3.list(w->List3.listCount() - 3), "P2, B");
    EXPECT_EQ(Items(w->List1), (std::vector<std::string>{"kind$"}));  // the read did not run
}

TEST_F(AssignmentWindowTest, RefusalsShowAbnormalEnd) {
    Act(w, [&] { w->Check1.setValue(0); });
    Read();
    Press(w->Command4);  // no individual chosen
    EXPECT_EQ(Shown(), (std::vector<std::string>{"計算に使う属性変数（個体）を選んでください"}));
    EXPECT_EQ(w->Label11.caption(), "異常終了");
    EXPECT_EQ(w->Command4.caption(), "実行");
    EXPECT_TRUE(w->Command4.enabled());
    // A missing bound variable: the message names its box, no log.
    Choose(w->List1, "A", w->Command2);
    Choose(w->List1, "B", w->Command2);
    Act(w, [&] { w->Text1.setText("up"); });
    Press(w->Command4);
    EXPECT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Shown().back(), "下限配属数の変数を選んでください");
    EXPECT_EQ(w->Label11.caption(), "異常終了");
    EXPECT_EQ(w->List3.listCount(), 0);
}

}  // namespace
}  // namespace tv
