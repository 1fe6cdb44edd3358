// The batch windows as shown: their layout, the variable list cut after
// 65,536 names, and a run that finds a value it cannot use writing nothing.
#include <gtest/gtest.h>

#include <string>

#include "coords/batch_windows.h"
#include "coords/line_census_window.h"
#include "tests/support/layout_check.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

using testing::WindowTest;

// Registers the three batch forms under the class names that the tests pass to Show, after the
// base setup has run.
class BatchWindowsTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        App::instance().registerForm<IdoPoint>("IdoPoint");
        App::instance().registerForm<PubGrid>("PubGrid");
        App::instance().registerForm<LineCensus>("LineCensus");
    }
};

TEST_F(BatchWindowsTest, ControlsFitAndDoNotOverlap) {
    // Each form is shown in turn and its controls are checked against the window bounds and one
    // another.
    for (const char* cls : {"IdoPoint", "PubGrid", "LineCensus"}) {
        Form* f = Show(cls);
        ASSERT_NE(f, nullptr) << cls;
        testing::ExpectLayoutFits(*f);
    }
}

// Builds a CSV of 65,537 attribute names (v1 … v65537) with one row of 1s: all 65,537 names load
// as variables, while the list keeps the first 65,536 and puts "以下略" at zero-based index 65536, so
// its count is still 65,537.
TEST_F(BatchWindowsTest, VariableListCutAfter65536Names) {
    std::string header, row;
    for (int k = 1; k <= 65537; ++k) {
        // Only the first name goes without a leading comma.
        header += (k > 1 ? ",v" : "v") + std::to_string(k);
        row += k > 1 ? ",1" : "1";
    }
    WriteSjis("wide.csv", header + "\r\n" + row + "\r\n");
    auto* w = Show<IdoPoint>("IdoPoint");
    Act(w, [&] { w->Text7.setText("wide.csv"); });
    Press(w->Command2);
    EXPECT_EQ(w->data().valn(), 65537);
    ASSERT_EQ(w->List1.listCount(), 65537);
    EXPECT_EQ(w->List1.list(65535), "v65536");
    EXPECT_EQ(w->List1.list(65536), "以下略");
    EXPECT_EQ(w->Label18.caption(), "100% 終了");
}

TEST_F(BatchWindowsTest, VectorFilesKeepTheirFigures) {
    // A vector file: the "vector" line, the comment line "c", then a header whose rows give a
    // two-node line and a three-node polygon.
    WriteSjis("mixed.csv",
              "vector\r\nc\r\nlat,type$,name$,NodeNum,x1,y1,x2,y2,x3,y3\r\n"
              "35,line,L,2,0,0,1,1\r\n36,polygon,P,3,0,0,1,0,1,1\r\n");
    auto* w = Show<PubGrid>("PubGrid");
    Act(w, [&] { w->Text7.setText("mixed.csv"); });
    Press(w->Command2);
    ASSERT_EQ(w->data().objn(), 2);
    EXPECT_EQ(w->data().objtype(1), "line");
    EXPECT_EQ(w->data().Polygonnode(1, 1), 2);
    EXPECT_EQ(w->data().objtype(2), "polygon");
    EXPECT_EQ(w->data().Polygonnode(2, 1), 3);
    EXPECT_EQ(w->data().comment, "c");
    // Loading leaves no temp1.tmp behind.
    EXPECT_FALSE(Exists("temp1.tmp"));
}

TEST_F(BatchWindowsTest, UnusableValuesWriteNothing) {
    WriteSjis("pts.csv", "lat,lon,name\r\n35,139,A\r\n35度,139,B\r\n");
    auto* w = Show<IdoPoint>("IdoPoint");
    Act(w, [&] {
        w->Text7.setText("pts.csv");
        w->Text3.setText("lat");
        w->Text6.setText("lon");
        w->Text11.setText("out.csv");
    });
    // Command2 loads the file and Command1 runs the conversion; the order matters because the run
    // reads the loaded data.
    Press(w->Command2);
    Press(w->Command1);
    // The second row's latitude "35度" is no number, so the run stops with this one message, which
    // names the figure by its name value B.
    EXPECT_EQ(Shown(), std::vector<std::string>{"2番目の図形（B）の緯度の値が数値ではありません：35度"});
    EXPECT_FALSE(Exists("out.csv"));
    // After the refusal the run button is enabled again and shows its idle caption.
    EXPECT_TRUE(w->Command1.enabled());
    EXPECT_EQ(w->Command1.caption(), "変換実行");
}

}  // namespace
}  // namespace tv
