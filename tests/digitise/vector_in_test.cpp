// The digitising settings window and the editor: estimates and counts, the
// confirmation of existing files, loading (columns, capacities, images),
// the pixel mapping, the figure limits and the save.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/numform.h"
#include "core/raster_data.h"
#include "core/vector_file.h"
#include "digitise/vector_in.h"
#include "digitise/vector_in1.h"
#include "digitise/vector_in_detail.h"
#include "platform/textfile.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << Utf8ToSjis(text);
}

TEST(VectorIn1Settings, MemoryEstimates) {
    struct Case {
        const char *a, *b, *c, *label;
    } cases[] = {
        {"2000", "300", "5", " 96"},     {"100000", "300", "5", " 4800"},  // the product passes 32 bits
        {"2000.9", "300.5", "5", " 96"}, {"abc", "300", "5", " 0"},
        {"3", "7", "1", " 0"},  // 672 / 10^6 cut to one decimal
        {"30", "70", "10", " .6"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberTextSingle(MemoryEstimateMB(c.a, c.b, c.c)), c.label) << c.a << " " << c.b << " " << c.c;
}

TEST(VectorIn1Settings, NameCountCountsEveryComma) {
    EXPECT_EQ(NameCountText("a, b, c"), " 3");
    EXPECT_EQ(NameCountText("a,"), " 2");
    EXPECT_EQ(NameCountText("\"a,b\""), " 2");
    EXPECT_EQ(NameCountText(""), " 1");
}

TEST(VectorIn1Settings, HeaderRulesOfTheConfirmation) {
    struct Case {
        const char* header;
        int valn;
    } cases[] = {
        {"a,b,type$,name$,NodeNum,x1,y1", 2},
        {"\"a,b,TYPE$,Name$,NodeNum\"", 2},
        {"a,subtype$,type$,name$,NodeNum", 0},  // subtype$ is taken for the type field
        {"a,subtype$,xname$,type$,name$", 1},
        {"type$,name$,NodeNum", 0},
        {"a,b,c", 0},
        {"\"a,b\",c,,type$,name$,NodeNum,xy1", 3},  // a quoted first name keeps its comma
        {"a,type$,nom$", 0},
    };
    for (const auto& c : cases) {
        std::string message;
        EXPECT_EQ(ConfirmHeaderValn(c.header, message), c.valn) << c.header;
        EXPECT_EQ(message.empty(), c.valn > 0) << c.header;
    }
}

TEST(VectorInImage, CellTextsToChannelBytes) {
    RasterData r;
    r.dimension(RasterSize{3, 4, 0, 4, 2, 0, 2});
    r.setValname(1, "r");
    r.setValname(2, "green");
    r.setValname(3, "b");
    const char* texts[] = {"12.7", "-3", "300", "null", "", "Null", "NULL", "abc"};
    for (int c = 1; c <= 4; ++c) {
        r.setVal(1, 1, c, texts[c - 1]);
        r.setVal(1, 2, c, texts[c + 3]);
        for (int v = 2; v <= 3; ++v) {
            r.setVal(v, 1, c, "1");
            r.setVal(v, 2, c, "2");
        }
    }
    RgbImage img;
    std::vector<std::string> shown;
    ASSERT_TRUE(BackgroundImage(r, img, Feedback([&](const std::string& t) { shown.push_back(t); })));
    // Four columns over two rows: half of them after the first row.
    EXPECT_EQ(shown, (std::vector<std::string>{"準備中（数分かかります）　背景画像 50%",
                                               "準備中（数分かかります）　背景画像 100%"}));
    const int want[2][4] = {{12, 0, 255, 0}, {0, 0, 0, 0}};
    for (int row = 1; row <= 2; ++row)
        for (int c = 1; c <= 4; ++c) EXPECT_EQ(img.at(c, row, 1), want[row - 1][c - 1]) << row << " " << c;
    EXPECT_EQ(img.at(1, 2, 2), 2);
    r.setValname(1, "Red");
    EXPECT_FALSE(BackgroundImage(r, img));
}

TEST(VectorInImage, CanvasSizes) {
    Screen s;
    int w = 0, h = 0;
    WhiteCanvasSize(s, w, h);
    EXPECT_EQ(w, 1103);
    EXPECT_EQ(h, 650);
    VectorData d;
    d.dimension(VectorSize{1, 0, 3, 0, 0, 0, 0});
    d.addFigure("point", "a");
    d.addPart("");
    d.addNode(100, 200);
    double xf = 0, xt = 0, yf = 0, yt = 0;
    FigureExtentImage(d, s, xf, xt, yf, yt, w, h);
    EXPECT_EQ(xf, -400);
    EXPECT_EQ(xt, 600);
    EXPECT_EQ(yf, -300);
    EXPECT_EQ(yt, 700);
    // Target 911 × 542: the smaller cell (1000 / 911) rules, so the height
    // comes out longer than its target.
    EXPECT_EQ(w, 911);
    EXPECT_EQ(h, 911);
    d.addFigure("point", "b");
    d.addPart("");
    d.addNode(200, 200);
    FigureExtentImage(d, s, xf, xt, yf, yt, w, h);
    EXPECT_DOUBLE_EQ(xf, 100 - 100 / std::sqrt(2.0));
    EXPECT_EQ(yf, -300);
}

TEST(VectorInRings, CrossingRules) {
    auto ring = [](std::vector<double> x, std::vector<double> y) { return FigurePart{"out", x, y}; };
    EXPECT_FALSE(RingsCross({ring({0, 4, 4, 0}, {0, 0, 4, 4})}));
    EXPECT_TRUE(RingsCross({ring({0, 4, 0, 4}, {0, 4, 4, 0})}));  // bow tie
    // A hole touching the outer ring at a vertex.
    EXPECT_TRUE(RingsCross({ring({0, 4, 4, 0}, {0, 0, 4, 4}), FigurePart{"in", {0, 2, 2}, {0, 1, 2}}}));
    EXPECT_FALSE(RingsCross({ring({0, 4, 4, 0}, {0, 0, 4, 4}), FigurePart{"in", {1, 2, 2}, {1, 1, 2}}}));
}

class VectorInSave : public testing::WindowTest {
protected:
    VectorData store(int valn) {
        VectorData d;
        d.dimension(VectorSize{valn, 0, 3, 0, 0, 0, 0});
        std::vector<std::string> h;
        for (int i = 1; i <= valn; ++i) h.push_back("v" + std::to_string(i));
        h.insert(h.end(), {"type$", "name$", "NodeNum"});
        d.setHeader(h, valn);
        d.comment = "c";
        return d;
    }
    std::vector<std::string> names(int valn) {
        std::vector<std::string> n;
        for (int i = 1; i <= valn; ++i) n.push_back("v" + std::to_string(i));
        n.insert(n.end(), {"", "", ""});
        return n;
    }
};

TEST_F(VectorInSave, HeaderWidthsAndNames) {
    // A new file of one attribute and a polygon of three nodes: maxline 10.
    VectorData d = store(1);
    d.addFigure("polygon", "p");
    d.addPart("out");
    for (double x : {0.0, 1.0, 0.5}) d.addNode(x, x + 0.25);
    d.setVal(1, 1, "null");
    auto n = names(1);
    int erf = 0;
    erf = Told(VectorFileWrite2("new.csv", d, n, 3005));
    ASSERT_EQ(erf, 0);
    EXPECT_EQ(SjisToUtf8(ReadAll("new.csv")),
              "vector\r\nc\r\nv1,type$,name$,NodeNum,xy1,xy2,xy3,xy4,xy5,xy6\r\n,polygon,p, 3 , 0 , .25 , 1 , 1.25 , "
              ".5 , .75 \r\n");
    EXPECT_EQ(d.val(1, 1), "");
    EXPECT_FALSE(FileExists("temp3.tmp"));

    // A file read from disk with two attributes: coordinate names from xy6;
    // an area of rings of 4 and 3 nodes needs 19 columns after the names.
    VectorData a = store(2);
    a.addFigure("area", "a");
    a.addPart("out");
    for (int k = 0; k < 4; ++k) a.addNode(k, k);
    a.addPart("in");
    for (int k = 0; k < 3; ++k) a.addNode(k, -k);
    auto m = names(2);
    erf = Told(VectorFileWrite2("old.csv", a, m, 0));
    ASSERT_EQ(m.size(), 2u + 2 + 19);
    EXPECT_EQ(m[5], "xy6");
    EXPECT_EQ(m.back(), "xy23");
}

TEST_F(VectorInSave, TheTargetLengthComesFromOpeningForAppending) {
    WriteRaw("old.csv", "vector\r\n");
    std::filesystem::create_directory("folder.csv");
    struct {
        const char* path;
        bool ok;
        long long length;
    } cases[] = {
        {"old.csv", true, 8},
        {"new.csv", true, 0},  // made empty on the way
        {"folder.csv", false, 0},
        {"no/such/folder/v.csv", false, 0},
    };
    for (const auto& c : cases) {
        long long length = -1;
        const RunStatus st = vector_in_detail::AppendTargetLength(c.path, length);
        EXPECT_EQ(st.ok, c.ok) << c.path;
        EXPECT_EQ(st.message, c.ok ? "" : CannotWriteMessage(c.path)) << c.path;
        EXPECT_EQ(length, c.length) << c.path;
    }
    EXPECT_EQ(ReadAll("old.csv"), "vector\r\n");
    EXPECT_TRUE(FileExists("new.csv"));
    // No name: one is asked for.
    long long length = -1;
    EXPECT_EQ(vector_in_detail::AppendTargetLength("", length).message, kNoOutputNameMessage);
}

// A value typed for a numeric attribute that stands for a number that is
// not finite is refused as the shared writer refuses it, and the file stays
// as it was; a text attribute keeps any text.
TEST_F(VectorInSave, AValueTheReadersRefuseStopsTheSave) {
    for (const char* typed : {"1e999", "-inf", "NaN"}) {
        WriteRaw("keep.csv", "vector\r\n");
        VectorData d = store(1);
        d.addFigure("point", "p");
        d.addPart("");
        d.addNode(5, 5);
        d.setVal(1, 1, typed);
        auto n = names(1);
        const RunStatus st = VectorFileWrite2("keep.csv", d, n, 0);
        EXPECT_EQ(st.message,
                  std::string("図形 1（p）のv1が数値になりません：") + typed +
                      "　値を直すか，文字として残すには変数名の末尾を $ にしてください．ファイルは書き出していません");
        EXPECT_EQ(ReadAll("keep.csv"), "vector\r\n");
        EXPECT_FALSE(FileExists("temp3.tmp"));
    }
    VectorData d = store(1);
    d.setValname(1, "v1$");
    d.addFigure("point", "p");
    d.addPart("");
    d.addNode(5, 5);
    d.setVal(1, 1, "nan");
    auto n = names(1);
    EXPECT_TRUE(VectorFileWrite2("text.csv", d, n, 0).ok);
}

TEST_F(VectorInSave, ACommentHoldingACommaStaysOneField) {
    VectorData d = store(1);
    d.comment = "survey, 2024";
    d.addFigure("point", "p");
    d.addPart("");
    d.addNode(5, 5);
    d.setVal(1, 1, "1");
    auto n = names(1);
    int erf = 0;
    erf = Told(VectorFileWrite2("comment.csv", d, n, 0));
    ASSERT_EQ(erf, 0);
    EXPECT_EQ(SjisToUtf8(ReadAll("comment.csv")),
              "vector\r\n\"survey, 2024\"\r\nv1,type$,name$,NodeNum,xy5,xy6\r\n1,point,p, 1 , 5 , 5 \r\n");
    VectorSize size;
    erf = Told(VectorFileSize("comment.csv", size, WindowFeedback()));
    ASSERT_EQ(erf, 0);
    VectorData back;
    erf = Told(VectorFileRead("comment.csv", back, size, FileContext{}));
    ASSERT_EQ(erf, 0);
    EXPECT_EQ(back.comment, "survey, 2024");
    EXPECT_EQ(back.objname(1), "p");
}

TEST_F(VectorInSave, AnEmptyStoreStillNamesTheCountColumn) {
    VectorData d = store(1);
    auto n = names(1);
    ASSERT_EQ(Told(VectorFileWrite2("empty.csv", d, n, 3005)), 0);
    EXPECT_EQ(SjisToUtf8(ReadAll("empty.csv")), "vector\r\nc\r\nv1,type$,name$,NodeNum\r\n");
}

// The editor over its settings window, without background.
class EditorTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        App::instance().registerForm<VectorIn1>("VectorIn1");
        App::instance().registerForm<VectorIn>("VectorIn");
        settings = Show<VectorIn1>("VectorIn1");
    }
    VectorIn* open(const std::string& file, const std::string& limit = "2000", const std::string& parts = "5") {
        Act(settings, [&] {
            settings->Text7.setText(file);
            settings->Text1.setText(limit);
            settings->Text4.setText(parts);
        });
        Press(settings->Command2);
        Press(settings->Command1);
        return App::instance().find<VectorIn>("VectorIn");
    }
    // A click at real (x, y): the mouse moved onto it through the view.
    void clickAt(VectorIn* e, double x, double y) {
        Act(e, [&] {
            e->MouseRealX = x;
            e->MouseRealY = y;
            e->Picture1_Click();
        });
    }
    VectorIn1* settings = nullptr;
};

TEST_F(EditorTest, NewFileHeaderCanvasAndPixelMapping) {
    VectorIn* e = open("new.csv");
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->ready);
    EXPECT_EQ(e->newCoordNames, 3005);
    EXPECT_EQ(e->view.bmppixelx(), 1103);
    EXPECT_EQ(e->view.bmppixely(), 650);
    EXPECT_EQ(e->store.comment.substr(0, 14), "新規作成  ");
    int x = 0, y = 0;
    e->RealToPixel(e->xfrom, e->yfrom, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, e->view.tmppixely);
    EXPECT_EQ(settings->Label19.caption(), "準備完了");
    EXPECT_FALSE(e->Check100.visible());
}

TEST_F(EditorTest, AreaRingsAndTreePartsUnderThePartLimit) {
    VectorIn* e = open("parts.csv");
    Act(e, [&] { e->Option5.setValue(true); });
    clickAt(e, 1, 1);
    for (int ring = 2; ring <= 5; ++ring) {
        clickAt(e, 2, 1);
        clickAt(e, 2, 2);
        Press(e->Command9);
        clickAt(e, 1, 1);
    }
    EXPECT_EQ(e->input.noden(), 4);
    EXPECT_EQ(messages.shown.size(), 1u);
    Press(e->Command10);
    Act(e, [&] { e->Option4.setValue(true); });
    // A root of five nodes; a branch from the second node of branch 2 is
    // "connect  7".
    for (int k = 1; k <= 5; ++k) clickAt(e, 10 * k, 0);
    Press(e->Command7);
    clickAt(e, 20, 1);
    clickAt(e, 20, 10);
    Press(e->Command7);
    clickAt(e, 21, 11);
    EXPECT_EQ(e->input.parts.back().role, "connect  7");
    clickAt(e, 30, 10);
    for (int part = 4; part <= 5; ++part) {
        Press(e->Command7);
        clickAt(e, 0, 0);
        clickAt(e, 5, 5);
    }
    Press(e->Command7);
    clickAt(e, 0, 0);
    EXPECT_EQ(e->input.noden(), 5);
    EXPECT_EQ(e->StartPart, 1);
    EXPECT_EQ(messages.shown.size(), 2u);
}

TEST_F(EditorTest, TheFigureLimitHoldsOneFigureLess) {
    std::string text = "vector\r\nx\r\nvar1,type$,name$,NodeNum,x1,y1\r\n";
    for (int j = 1; j <= 1998; ++j) text += "1,point,p" + std::to_string(j) + ",1," + std::to_string(j) + ",0\r\n";
    WriteFile("many.csv", text);
    VectorIn* e = open("many.csv");
    ASSERT_TRUE(e->ready);
    EXPECT_EQ(e->ObjCap, 2000);
    clickAt(e, 5, 5);
    Act(e, [&] { e->Text1.setText("1"); });
    Press(e->Command1);
    EXPECT_EQ(e->store.objn(), 1999);
    clickAt(e, 6, 6);
    Press(e->Command1);
    EXPECT_EQ(e->store.objn(), 1999);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back(), "Tovelari: 図形数が多すぎます");
}

TEST_F(EditorTest, AFullStoreRefusesTheFirstClick) {
    // 5 figures and the limit 3: the store holds 5 and has no input slot.
    std::string text = "vector\r\nx\r\nvar1,type$,name$,NodeNum,x1,y1\r\n";
    for (int j = 1; j <= 5; ++j) text += "1,point,p" + std::to_string(j) + ",1," + std::to_string(j) + ",0\r\n";
    WriteFile("full.csv", text);
    VectorIn* e = open("full.csv", "3");
    ASSERT_TRUE(e->ready);
    EXPECT_EQ(e->ObjCap, 5);
    clickAt(e, 5, 5);
    EXPECT_EQ(e->StartFigure, 1);
    EXPECT_EQ(messages.shown.back(), "Tovelari: 図形数が多すぎます");
    Act(e, [&] { e->List1.setListIndex(0); });
    Press(e->Command11);
    Press(e->Command8);
    EXPECT_EQ(e->store.objn(), 5);
    EXPECT_EQ(e->StartFigure, 1);
}

TEST_F(EditorTest, BadLimitsAndNewNamesNoReaderTakesBack) {
    // New columns named so that the file would not give them back: a name
    // holding a comma, one left empty (fewer names than counted), one of
    // full-width blanks, a structure column's name. Each is told, and the
    // editor closes again while the settings window stays ready.
    struct Case {
        const char* names;
        const char* message;
    };
    const Case cases[] = {
        {"\"a,b\"", "Tovelari: 「属性変数名」の変数名が不正です（図形構造の変数名，カンマ，引用符は使えません）：a,b"},
        {"a,,b", "Tovelari: 「属性変数名」に属性変数の名前を入れてください"},
        {"a, \u3000", "Tovelari: 「属性変数名」に属性変数の名前を入れてください"},
        {"a, X2", "Tovelari: 「属性変数名」の変数名が不正です（図形構造の変数名，カンマ，引用符は使えません）：X2"},
    };
    for (const Case& c : cases) {
        messages.shown.clear();
        Act(settings, [&] { settings->Text7.setText("names.csv"); });
        Press(settings->Command2);
        Act(settings, [&] { settings->Text2.setText(c.names); });
        Press(settings->Command1);
        EXPECT_EQ(App::instance().find<VectorIn>("VectorIn"), nullptr) << c.names;
        EXPECT_EQ(messages.shown, std::vector<std::string>{c.message}) << c.names;
        EXPECT_TRUE(settings->Command1.enabled()) << c.names;
    }
    // A limit that is not a number: told, and the editor closes again while
    // the settings window stays ready for another try.
    EXPECT_EQ(open("names.csv", "many"), nullptr);
    EXPECT_EQ(settings->Label19.caption(), "");
    EXPECT_TRUE(settings->Command1.enabled());
    EXPECT_FALSE(settings->running());
    VectorIn* again = open("names.csv");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->ready);
}

TEST_F(EditorTest, ANameHoldingACommaSurvivesSaveAndReload) {
    // A file whose first variable holds a comma: the confirmation lists the
    // names so that the editor takes them apart again into the same two, and
    // the saved header keeps one column per name.
    WriteFile("comma.csv", "vector\r\nc\r\n\"a,b\",c,type$,name$,NodeNum,x,y\r\n1,2,point,p, 1 , 1 , 1 \r\n");
    Act(settings, [&] { settings->Text7.setText("comma.csv"); });
    Press(settings->Command2);
    EXPECT_EQ(settings->Text2.text(), "\"a,b\", c");
    EXPECT_EQ(settings->Label10.caption(), " 2");
    Press(settings->Command1);
    VectorIn* e = App::instance().find<VectorIn>("VectorIn");
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->ready);
    clickAt(e, 5, 5);
    Act(e, [&] { e->Text1.setText("\"x y\", 2"); });
    Press(e->Command1);
    Press(e->Command6);
    ASSERT_EQ(e->Unsaved, 0);
    EXPECT_NE(SjisToUtf8(ReadAll("comma.csv")).find("\r\n\"a,b\",c,type$,name$,NodeNum,"), std::string::npos);
    Press(e->Command2);
    Press(settings->Command2);
    ASSERT_TRUE(messages.shown.empty()) << messages.shown.front();
    EXPECT_EQ(settings->Text2.text(), "\"a,b\", c");
    Press(settings->Command1);
    e = App::instance().find<VectorIn>("VectorIn");
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->ready);
    ASSERT_EQ(e->store.objn(), 2);
    EXPECT_EQ(e->store.val(2, 1), "x y");
    EXPECT_EQ(e->store.val(2, 2), "2");
}

}  // namespace
}  // namespace tv
