#include "attributes/vector_merge_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "attributes/vector_calc.h"
#include "core/vector_file.h"
#include "merge_fixtures.h"
#include "platform/app.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using testdata::Make;
using testdata::Point;
using V = std::vector<std::string>;

// The window in a folder of its own (its work files go to the current folder).
class VectorMergeWindowTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        App::instance().registerForm<VectorMerge>("VectorMerge");
        w_ = Show<VectorMerge>("VectorMerge");
        ASSERT_NE(w_, nullptr);
    }
    void act(const std::function<void()>& fn) { Act(w_, fn); }
    static void write(const std::string& name, VectorData d) {
        int erf = 0;
        erf = Told(VectorFileWrite(name, d, FileContext{}));
        ASSERT_EQ(erf, 0);
    }
    static std::string read(const std::string& name) {
        std::ifstream f(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

    VectorMerge* w_ = nullptr;
};

TEST_F(VectorMergeWindowTest, ListsOfFileOneStopAtTheLimit) {
    std::vector<testdata::Fig> figs;
    for (int i = 1; i <= 70000; ++i) figs.push_back(Point("F" + std::to_string(i), {std::to_string(i)}));
    write("big.csv", Make({"h"}, figs));
    act([&] {
        w_->Text7.setText("big.csv");
        w_->Text11.setText("big.csv");
        w_->Command1.press();
    });
    ASSERT_EQ(w_->List3.listCount(), VectorMerge::kListLimit + 1);
    EXPECT_EQ(w_->List3.list(VectorMerge::kListLimit), "以下略");
    EXPECT_EQ(w_->List3.list(VectorMerge::kListLimit - 1), "F65536");
    EXPECT_EQ(w_->List4.listCount(), 70000);
    EXPECT_EQ(w_->List6.listCount(), VectorMerge::kListLimit + 1);
    EXPECT_EQ(w_->structure().newobjn(), 140000);

    // The closing entry names nothing to rename.
    act([&] {
        w_->List6.setListIndex(VectorMerge::kListLimit);
        w_->List6.DblClick();
    });
    EXPECT_EQ(w_->Text12.text(), "");
    // A rename lists every merged name.
    act([&] {
        w_->List6.setListIndex(0);
        w_->List6.DblClick();
        w_->Text12.setText("first");
        w_->Command10.press();
    });
    EXPECT_EQ(w_->List6.listCount(), 140000);
    EXPECT_EQ(w_->List6.list(0), "first");
}

TEST_F(VectorMergeWindowTest, ClicksDuringARunDoNotChangeWhatItMerges) {
    write("f1.csv", Make({"h"}, {Point("A", {"1"}), Point("B", {"2"})}));
    write("f2.csv", Make({"h", "k"}, {Point("B", {"5", "7"}), Point("C", {"6", "8"})}));
    act([&] {
        w_->Text7.setText("f1.csv");
        w_->Text11.setText("f2.csv");
        w_->Command1.press();
        w_->Option7.setValue(true);
        w_->Check5.setValue(0);
        w_->Text10.setText("quiet.csv");
        w_->Command4.press();
    });
    ASSERT_EQ(w_->Label11.caption(), "100% 完了");

    // The same run while the user rebuilds the structure, fills the delete
    // list and presses the read and run buttons at its first yield.
    bool clicked = false;
    App::instance().setYieldHook([&] {
        if (clicked || !w_->running()) return;
        clicked = true;
        w_->Option6.setValue(true);
        w_->List6.setListIndex(0);
        w_->Command8.press();
        w_->Command1.press();
        w_->Command4.press();
    });
    act([&] {
        w_->Option7.setValue(true);
        w_->Text10.setText("busy.csv");
        w_->Command4.press();
    });
    App::instance().setYieldHook({});
    EXPECT_TRUE(clicked);
    EXPECT_EQ(read("busy.csv"), read("quiet.csv"));
    EXPECT_EQ(w_->structure().newvalname, (V{"h", "hi", "k"}));
    EXPECT_EQ(w_->List8.listCount(), 1);
    EXPECT_TRUE(w_->Command4.enabled());
}

// "全読込" leaves the structure that reading file 1 and then file 2 would
// leave, whichever read fails: a failed read of file 2 keeps the structure
// built after file 1's read (with the names of a file 2 read before). The
// label tells a failed read, not the read-complete caption.
TEST_F(VectorMergeWindowTest, ReadAllBuildsTheStructureOfTheReadsThatSucceed) {
    write("f1.csv", Make({"h"}, {Point("A", {"1"}), Point("B", {"2"})}));
    write("f2.csv", Make({"h", "k"}, {Point("B", {"5", "7"}), Point("C", {"6", "8"})}));
    struct Case {
        std::string file1, file2;
        V vars, figs;
        std::size_t warnings;
    };
    // File 2's data set stays held from one case to the next until a read
    // of it fails.
    const Case cases[] = {
        {"f1.csv", "missing.csv", {"h"}, {"A", "B"}, 1},
        {"f1.csv", "f2.csv", {"h", "k"}, {"A", "B", "C"}, 0},
        {"f1.csv", "missing.csv", {"h", "k"}, {"A", "B", "C"}, 1},
        {"missing.csv", "f2.csv", {"h", "k"}, {"B", "C"}, 1},
        {"f1.csv", "", {"h", "k"}, {"A", "B", "C"}, 0},
    };
    act([&] { w_->Option7.setValue(true); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file1 + " + " + c.file2);
        messages.shown.clear();
        act([&] {
            w_->Text7.setText(c.file1);
            w_->Text11.setText(c.file2);
            w_->Command1.press();
        });
        EXPECT_EQ(w_->structure().newvalname, c.vars);
        EXPECT_EQ(w_->structure().newobjname, c.figs);
        EXPECT_EQ(w_->List6.listCount(), static_cast<int>(c.figs.size()));
        EXPECT_EQ(messages.shown.size(), c.warnings);
        EXPECT_EQ(w_->Label18.caption(), c.warnings ? "読込エラー" : "100%　読込完了");
    }
}

// A read of the merge window while another window's read yields: the two
// would share the work file, so the merge window's read is refused and the
// other read ends with its own file.
TEST_F(VectorMergeWindowTest, ReadIsRefusedWhileAnotherWindowReads) {
    write("a.csv", Make({"v"}, {Point("P1", {"1"})}));
    write("b.csv", Make({"v"}, {Point("P1", {"999"})}));
    // b.csv ends in a figure that fails the check.
    std::ofstream("b.csv", std::ios::binary | std::ios::app) << "5,point,P2, 3 ,\r\n";
    App& app = App::instance();
    app.registerForm<VectorCalc>("VectorCalc");
    VectorCalc* calc = nullptr;
    app.dispatch(nullptr, [&] { calc = dynamic_cast<VectorCalc*>(app.show("VectorCalc")); });
    ASSERT_NE(calc, nullptr);
    act([&] { w_->Text7.setText("b.csv"); });
    app.dispatch(calc, [&] { calc->Text7.setText("a.csv"); });
    int yields = 0;
    app.setYieldHook([&] {
        if (yields++ == 0) act([&] { w_->Command2.press(); });
    });
    app.dispatch(calc, [&] { calc->Command2.press(); });
    app.setYieldHook({});
    ASSERT_GT(yields, 0);
    EXPECT_EQ(messages.shown, std::vector<std::string>{
                                  "Tovelari: 別のウィンドウでファイルを読込中です．終わってから読み込んでください"});
    ASSERT_EQ(calc->data().objn(), 1);
    EXPECT_EQ(calc->data().val(1, 1), "1");
    EXPECT_EQ(w_->List1.listCount(), 0);
    EXPECT_FALSE(fs::exists("temp1.tmp"));
    EXPECT_FALSE(fs::exists("VectorFileSize.log"));

    // Once the other read has ended, the merge window reads (and b.csv fails its check).
    messages.shown.clear();
    act([&] { w_->Command2.press(); });
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(w_->Label18.caption(), "読込エラー");
}

}  // namespace
}  // namespace tv
