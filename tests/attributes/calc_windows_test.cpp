// The calculator windows when the file cannot be written at the end of a
// run: the data set no longer matches the file, so nothing counts as read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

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
    void press(Form& f, CommandButton& b) { Act(&f, [&b] { b.press(); }); }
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

}  // namespace
}  // namespace tv
