// The calculator windows when the file cannot be written at the end of a
// run: the data set no longer matches the file, so nothing counts as read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "attributes/raster_calc.h"
#include "attributes/vector_calc.h"
#include "platform/app.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

class CalcWindows : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        App::instance().registerForm<VectorCalc>("VectorCalc");
        App::instance().registerForm<RasterCalc>("RasterCalc");
    }
    static void write(const std::string& name, const std::string& text) {
        std::ofstream(name, std::ios::binary) << text;
    }
    // Replaces the file by a folder of the same name: it can no longer be
    // replaced by a write.
    static void block(const std::string& name) {
        fs::remove(name);
        fs::create_directory(name);
    }
    void press(Form& f, CommandButton& b) {
        Act(&f, [&b] { b.press(); });
    }
};

TEST_F(CalcWindows, VectorWriteThatFailsLeavesNothingRead) {
    write("a.csv", "vector\r\nc\r\na,type$,name$,NodeNum,x,y\r\n1,point,P1, 1 , 0 , 0 \r\n");
    auto* f = dynamic_cast<VectorCalc*>(App::instance().show("VectorCalc"));
    ASSERT_NE(f, nullptr);
    f->Text7.setText("a.csv");
    press(*f, f->Command2);
    ASSERT_EQ(f->List1.listCount(), 1);
    f->Text1.setText("b");
    f->Text2.setText("a");
    f->Option25.setValue(true);
    block("a.csv");
    messages.shown.clear();
    press(*f, f->Command4);
    ASSERT_FALSE(messages.shown.empty());  // the writer's message
    EXPECT_EQ(f->List1.listCount(), 0);
    EXPECT_EQ(f->data().valn(), 0);
    EXPECT_EQ(f->Label11.caption(), "処理中止");
    EXPECT_EQ(f->Command4.caption(), "演算実行");
    EXPECT_TRUE(f->Command4.enabled());
    EXPECT_TRUE(fs::is_directory("a.csv"));
    // A further run is refused until the file is read again.
    messages.shown.clear();
    press(*f, f->Command4);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "Tovelari: ファイルを読み込んでおいてください");
}

TEST_F(CalcWindows, RasterWriteThatFailsLeavesNothingRead) {
    write("u.csv", "raster\r\nu\r\nvariables, 1\r\nx, 1 , 0 , 1\r\ny, 1 , 0 , 1\r\na\r\n1\r\n");
    auto* f = dynamic_cast<RasterCalc*>(App::instance().show("RasterCalc"));
    ASSERT_NE(f, nullptr);
    f->Text7.setText("u.csv");
    press(*f, f->Command2);
    ASSERT_EQ(f->List1.listCount(), 1);
    f->Text1.setText("b");
    f->Text2.setText("2");
    f->Check1.setValue(1);
    f->Option25.setValue(true);
    block("u.csv");
    messages.shown.clear();
    press(*f, f->Command4);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(f->List1.listCount(), 0);
    EXPECT_EQ(f->u().valn(), 0);
    EXPECT_EQ(f->Label11.caption(), "処理中止");
    EXPECT_TRUE(f->Command4.enabled());
}

TEST_F(CalcWindows, DeletionBeforeARasterIsReadWritesNothing) {
    write("u.csv", "raster\r\nu\r\nvariables, 1\r\nx, 1 , 0 , 1\r\ny, 1 , 0 , 1\r\na\r\n1\r\n");
    auto* f = dynamic_cast<RasterCalc*>(App::instance().show("RasterCalc"));
    ASSERT_NE(f, nullptr);
    f->Text7.setText("u.csv");
    press(*f, f->Command12);  // an empty entry: nothing selected
    messages.shown.clear();
    press(*f, f->Command13);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "Tovelari: ファイルを読み込んでおいてください");
    std::ifstream in("u.csv", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "raster\r\nu\r\nvariables, 1\r\nx, 1 , 0 , 1\r\ny, 1 , 0 , 1\r\na\r\n1\r\n");
}

// What each slot's controls show after a read.
std::vector<std::string> SlotView(RasterCalc& f) {
    std::vector<std::string> v;
    for (ListBox* l : {&f.List1, &f.List2, &f.List3, &f.List4}) {
        std::string names;
        for (int i = 0; i < l->listCount(); ++i) names += l->list(i) + ";";
        v.push_back(names);
    }
    for (Label* l : {&f.Label5, &f.Label7, &f.Label9, &f.Label10, &f.Label12, &f.Label13, &f.Label14, &f.Label15,
                     &f.Label16, &f.Label17, &f.Label19, &f.Label20})
        v.push_back(l->caption());
    for (TextBox* t : {&f.Text1, &f.Text2, &f.Text3, &f.Text4}) v.push_back(t->text());
    for (CommandButton* b : {&f.Command1, &f.Command2, &f.Command3, &f.Command6, &f.Command7})
        v.push_back(b->caption() + (b->enabled() ? "" : " (off)"));
    return v;
}

TEST_F(CalcWindows, AFileInSeveralSlotsReadsAsIfEachSlotReadIt) {
    const std::string grid =
        "raster\r\ng\r\nvariables, 2\r\nx, 2 , 0 , 2\r\ny, 1 , 0 , 1\r\na\r\n1,90,\r\nb\r\n10,null,\r\n";
    write("g.csv", grid);
    write("c.csv", "raster\r\nc\r\nvariables, 1\r\nx, 1 , 0 , 2\r\ny, 1 , 0 , 1\r\nk\r\n5,\r\n");
    write("bad.csv", "raster\r\nbad\r\nvariables, 1\r\nx, 2 , 0 , 2\r\ny, 1 , 0 , 1\r\na\r\n1,\r\n");
    struct Case {
        const char* u;
        const char* v;
        const char* w;
        const char* s;
    };
    const Case cases[] = {
        {"g.csv", "c.csv", "g.csv", "g.csv"},
        {"g.csv", "g.csv", "g.csv", "g.csv"},
        {"c.csv", "g.csv", "c.csv", "g.csv"},
        {"bad.csv", "g.csv", "bad.csv", "bad.csv"},  // each slot tells its own failure
        {"g.csv", "", "missing.csv", "g.csv"},
    };
    auto* f = dynamic_cast<RasterCalc*>(App::instance().show("RasterCalc"));
    ASSERT_NE(f, nullptr);
    // The window as opened, with the case's four files named.
    const auto openWith = [&](const Case& c) {
        Act(f, [f] { f->Form_Load(); });
        f->Text7.setText(c.u);
        f->Text11.setText(c.v);
        f->Text10.setText(c.w);
        f->Text12.setText(c.s);
        messages.shown.clear();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.u) + " " + c.v + " " + c.w + " " + c.s);
        // One button at a time, in the order the read of all takes them.
        openWith(c);
        for (CommandButton* b : {&f->Command2, &f->Command3, &f->Command6, &f->Command7})
            if (b != &f->Command3 || *c.v) press(*f, *b);
        const std::vector<std::string> oneByOne = SlotView(*f);
        const std::vector<std::string> toldOneByOne = messages.shown;
        openWith(c);
        press(*f, f->Command1);
        EXPECT_EQ(SlotView(*f), oneByOne);
        EXPECT_EQ(messages.shown, toldOneByOne);
    }
}

TEST_F(CalcWindows, SlotsReadFromOneFileKeepTheValuesRead) {
    // a = a + b where a < 50, with u, v, w and s one file read once, run
    // twice without reading again: v, w and s keep the values read, so the
    // second run gives what the first gave.
    write("g.csv",
          "raster\r\ng\r\nvariables, 2\r\nx, 3 , 0 , 3\r\ny, 1 , 0 , 1\r\na\r\n1,90,3,\r\nb\r\n10,5,null,\r\n");
    auto* f = dynamic_cast<RasterCalc*>(App::instance().show("RasterCalc"));
    ASSERT_NE(f, nullptr);
    for (TextBox* t : {&f->Text7, &f->Text11, &f->Text10, &f->Text12}) t->setText("g.csv");
    f->Check3.setValue(0);
    press(*f, f->Command1);
    f->Text1.setText("a");
    f->Text2.setText("a");
    f->Text3.setText("b");
    f->Text4.setText("a");
    f->Option3.setValue(true);
    f->condition.Option21.setValue(true);
    f->condition.Text5.setText("50");
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        messages.shown.clear();
        press(*f, f->Command4);
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_EQ(f->Label11.caption(), "100% 完了");
        std::ifstream in("g.csv", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("\r\na\r\n 11,90,null,\r\nb\r\n10,5,null,\r\n"), std::string::npos) << text;
        EXPECT_EQ(f->u().val(1, 1, 1), "11");
    }
    // Deleting b from u leaves w's b.
    f->List1.setListIndex(1);
    press(*f, f->Command12);
    press(*f, f->Command13);
    EXPECT_EQ(f->u().valn(), 1);
    f->Text1.setText("a");  // emptied by u's read after the deletion
    messages.shown.clear();
    press(*f, f->Command4);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(f->u().val(1, 1, 1), "11");
}

}  // namespace
}  // namespace tv
