// The Pelunor window: its refusals of boxes, photo lists and photographs
// before anything is written, the reader's texts in this window, and a run
// whose result file and pictures are checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/bmp_file_read.h"
#include "core/bmp_write.h"
#include "instruments/pelunor.h"
#include "kit/picture_window.h"
#include "platform/app.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// A 40 × 30 photograph: sky (blue 200) in the upper half, canopy (blue 50)
// in the lower one.
std::string Photo() {
    RgbImage img(40, 30);
    for (int y = 1; y <= 30; ++y)
        for (int x = 1; x <= 40; ++x) img.set(x, y, 10, 20, y > 15 ? 200 : 50);
    return BmpBytes(img, 2835, 2835);
}

void Put32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}
void Put16(std::string& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}

class PelunorTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        App::instance().registerForm<Pelunor>("Pelunor");
        App::instance().registerForm<BMP>("BMP");
        w = Show<Pelunor>("Pelunor");
        ASSERT_NE(w, nullptr);
    }
    // The circle of the small photographs.
    void SmallCircle() {
        Type(w->Text3, "20");
        Type(w->Text4, "15");
        Type(w->Text5, "12");
        Type(w->Text6, "200");
    }
    static void Type(TextBox& box, const std::string& text) {
        Act(&box.form(), [&] { box.setText(text); });
    }
    Pelunor* w = nullptr;
};

TEST_F(PelunorTest, DefaultsAtLoad) {
    const Pelunor* fresh = w;
    EXPECT_EQ(fresh->Text1.text(), "PhotoFile.csv");
    EXPECT_EQ(fresh->Text2.text(), "PhotoLog.csv");
    EXPECT_EQ(fresh->Text3.text(), "632");
    EXPECT_EQ(fresh->Text4.text(), "451");
    EXPECT_EQ(fresh->Text5.text(), "430");
    EXPECT_EQ(fresh->Text6.text(), "10000");
    EXPECT_TRUE(fresh->Option1.value());
    EXPECT_EQ(fresh->Check1.value(), 0);
    EXPECT_EQ(fresh->List1.listCount(), 0);
}

// Every refusal before the run: a message naming what is wrong, no result
// file, nothing in the log.
TEST_F(PelunorTest, RefusedBeforeAnythingIsWritten) {
    WriteRaw("p1.bmp", Photo());
    WriteRaw("ok.csv", "p1.bmp,a\r\n");
    SmallCircle();
    struct Case {
        const char* what;
        std::function<void()> set;
        std::string list;  // written to "list.csv" when not empty
        const char* message;
    };
    const Case cases[] = {
        {"centre not a number", [&] { Type(w->Text3, "x"); }, "", "中心座標を半角の数値で入力してください"},
        {"radius empty", [&] { Type(w->Text5, ""); }, "", "半径を半角の数値で入力してください"},
        {"points not a number", [&] { Type(w->Text6, "many"); }, "", "読取点数を半角の数値で入力してください"},
        {"no points", [&] { Type(w->Text6, "0"); }, "", "読取点数は1以上にしてください"},
        {"too many points", [&] { Type(w->Text6, "1e8"); }, "", "読取点数は10000000以下にしてください"},
        {"no list", [&] { Type(w->Text1, "none.csv"); }, "", "画像ファイルのリストが開けません：none.csv"},
        {"empty list", [] {}, "\r\n", "画像ファイルのリストが空です：list.csv"},
        {"name without threshold", [] {}, "p1.bmp,a\r\np1.bmp\r\n",
         "画像ファイル p1.bmp の白黒閾値がリストにありません"},
        {"short name", [] {}, "ab,a\r\n", "画像ファイル名が短すぎます：ab"},
        {"threshold neither a nor a number", [] {}, "p1.bmp,b\r\n", "白黒閾値は a か数値にしてください：p1.bmp, b"},
        {"photograph missing", [] {}, "p1.bmp,3\r\nq.bmp,a\r\n", "画像ファイルがありません：q.bmp"},
        {"result over the list",
         [&] {
             Type(w->Text2, "ok.csv");
             Type(w->Text1, "ok.csv");
         },
         "", "書き出すファイルが読み込むファイルと同じです．別の名前にしてください：ok.csv"},
        {"result over a photograph",
         [&] {
             Type(w->Text2, "p1.bmp");
             Type(w->Text1, "ok.csv");
         },
         "", "書き出すファイルが読み込むファイルと同じです．別の名前にしてください：p1.bmp"},
    };
    for (const Case& c : cases) {
        messages.shown.clear();
        Type(w->Text1, "list.csv");
        Type(w->Text2, "PhotoLog.csv");
        Type(w->Text3, "20");
        Type(w->Text5, "12");
        Type(w->Text6, "200");
        if (!c.list.empty()) WriteRaw("list.csv", c.list);
        c.set();
        Press(w->Command1);
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message}) << c.what;
        EXPECT_FALSE(fs::exists("PhotoLog.csv")) << c.what;
        EXPECT_EQ(w->List1.listCount(), 0) << c.what;
        EXPECT_EQ(ReadRaw("p1.bmp"), Photo()) << c.what;
        EXPECT_TRUE(w->Command1.enabled()) << c.what;
    }
}

// The reader's refusals in the order of the header's fields, each with this
// window's text; the run ends at the refused photograph, and the result file
// of the run before stays as it was.
TEST_F(PelunorTest, PhotographRefusalsInCheckOrder) {
    struct Case {
        const char* what;
        std::function<void(std::string&)> spoil;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"type", [](std::string& b) { b[0] = 'X'; }, {"ファイルがBMPではありませんでした"}},
        {"offset", [](std::string& b) { Put32(b, 10, 58); }, {"24bit色のBMPファイルではありません1"}},
        {"header size", [](std::string& b) { Put32(b, 14, 108); }, {"24bit色のBMPファイルではありません2"}},
        {"planes", [](std::string& b) { Put16(b, 26, 3); }, {"プレーン数が不適当です"}},
        {"bits", [](std::string& b) { Put16(b, 28, 8); }, {"色数が不適当です"}},
        {"compression", [](std::string& b) { Put32(b, 30, 1); }, {"圧縮あり"}},
        {"colours used", [](std::string& b) { Put32(b, 46, 2); }, {"色数が不適当1"}},
        {"important colours", [](std::string& b) { Put32(b, 50, 2); }, {"色数が不適当2"}},
        // Several faults: the first field's text only; the reserved field
        // warns first and the reading goes on to the refusal.
        {"offset and planes",
         [](std::string& b) { Put32(b, 10, 58), Put16(b, 26, 3); },
         {"24bit色のBMPファイルではありません1"}},
        {"reserved and compression",
         [](std::string& b) { Put32(b, 6, 1), Put32(b, 30, 1); },
         {"予約領域を使用", "圧縮あり"}},
    };
    SmallCircle();
    WriteRaw("p1.bmp", Photo());
    WriteRaw("PhotoFile.csv", "p1.bmp,100\r\nbad.bmp,a\r\np1.bmp,a\r\n");
    for (const Case& c : cases) {
        messages.shown.clear();
        std::string b = Photo();
        c.spoil(b);
        WriteRaw("bad.bmp", b);
        // The result file of an earlier run, which the refused photograph
        // leaves as it was.
        WriteRaw("PhotoLog.csv", "earlier run\r\n");
        Press(w->Command1);
        EXPECT_EQ(Shown(), c.shown) << c.what;
        EXPECT_EQ(ReadRaw("PhotoLog.csv"), "earlier run\r\n") << c.what;
        const int last = w->List1.listCount() - 1;
        EXPECT_EQ(w->List1.list(last - 1), "結果収納ファイルは元のままです：　PhotoLog.csv") << c.what;
        EXPECT_EQ(w->List1.list(last), "End") << c.what;
        EXPECT_TRUE(w->Command1.enabled()) << c.what;
    }
}

// Two photographs: the automatic threshold keeps the sky white (the split's
// own value is sky) and a fixed one of 255 gives 0 %; the pictures stay only
// with Check1, the picture window shows the last one under its photo's name.
TEST_F(PelunorTest, RunWritesResultsAndPictures) {
    SmallCircle();
    WriteRaw("p1.bmp", Photo());
    // Pairs of fields whatever the line ends.
    WriteRaw("PhotoFile.csv", "p1.bmp\r\na\r\n\"p1.bmp\" , 255\r\n");
    for (const int keep : {0, 1}) {
        messages.shown.clear();
        fs::remove("p1.-BW.bmp");
        Act(w, [&] { w->Check1.setValue(keep); });
        Press(w->Command1);
        EXPECT_EQ(Shown(), std::vector<std::string>{}) << keep;
        const std::string result = ReadUtf8("PhotoLog.csv");
        EXPECT_EQ(result.substr(0, result.find("\r\n")), "ファイル名, 白黒閾値, 相対光強度(%)");
        EXPECT_NE(result.find("\r\np1.bmp, 199 ,"), std::string::npos) << result;
        EXPECT_NE(result.find("\r\np1.bmp, 255 , 0 \r\n"), std::string::npos) << result;
        EXPECT_EQ(fs::exists("p1.-BW.bmp"), keep == 1);
        Form* bmp = App::instance().find("BMP");
        ASSERT_NE(bmp, nullptr);
        EXPECT_EQ(bmp->caption(), "p1.bmp");
    }
    // The kept picture: 640 wide, 480 high (640 × 30 / 40).
    BmpFileImage bw;
    bool reserved = false;
    ASSERT_EQ(ReadBmpFile("p1.-BW.bmp", bw, reserved), BmpCheck::Ok);
    EXPECT_EQ(bw.bmppixelx, 640);
    EXPECT_EQ(bw.bmppixely, 480);
    EXPECT_EQ(bw.dpmx, 2835);
}

}  // namespace
}  // namespace tv
