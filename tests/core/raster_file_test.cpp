#include "core/raster_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/field_reader.h"
#include "core/file_common.h"
#include "core/raster_data.h"
#include "core/raster_grid.h"
#include "core/read_file.h"
#include "platform/textfile.h"
#include "file_fixture.h"

namespace tv {
namespace {

using testing::Crlf;

class RasterFileTest : public testing::FileTest {
protected:
    // The file read as a read button reads it (core/read_file.h); 1 after a
    // failure.
    int Load(const std::string& file, RasterData& d) {
        WorkFileReadLock lock;
        FileReadOptions o;
        o.path = file;
        o.progress = Watching(progress);
        return Told(ReadRasterFile(lock, d, o)) == FileReadResult::Read ? 0 : 1;
    }
    std::vector<std::string> progress;
};

RasterData Small() {
    RasterData d;
    d.dimension({2, 3, 0, 30, 2, 0, 20});
    d.comment = "地形";
    d.setValname(1, "標高");
    d.setValname(2, "g");
    const char* v1[2][3] = {{"1", "", "2"}, {"null", "4.5", " 5"}};  // rows 1 (south) and 2
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 3; ++c) {
            d.setVal(1, r, c, v1[r - 1][c - 1]);
            d.setVal(2, r, c, std::to_string(r * 10 + c));
        }
    return d;
}

const std::vector<std::string> kSmallLines = {
    "raster",    "地形", "variables,  2 ", "x, 3 , 0 , 30 ", "y, 2 , 0 , 20 ", "標高", "null,4.5, 5,",
    "1,null,2,", "g",    "21,22,23,",      "11,12,13,",
};

TEST_F(RasterFileTest, WritesAndReadsBack) {
    RasterData d = Small();
    FileContext ctx;
    ctx.progress = Watching(progress);
    int erf = 1;
    erf = Told(RasterFileWrite("r.csv", d, ctx));
    EXPECT_EQ(erf, 0);
    EXPECT_EQ(ReadUtf8("r.csv"), Crlf(kSmallLines));
    EXPECT_EQ(progress, (std::vector<std::string>{"RasterWrite 0 %", "RasterWrite 25 %", "RasterWrite 50 %",
                                                  "RasterWrite 75 %"}));
    // The empty value became "null" in the data set as well.
    EXPECT_EQ(d.val(1, 1, 2), "null");

    progress.clear();
    RasterData r;
    ASSERT_EQ(Load("r.csv", r), 0);
    EXPECT_TRUE(Shown().empty());
    EXPECT_FALSE(Exists(kRasterLog));
    EXPECT_EQ(r.filetype, "raster");
    EXPECT_EQ(r.comment, "地形");
    EXPECT_EQ(r.valn(), 2);
    EXPECT_EQ(r.pixelx(), 3);
    EXPECT_EQ(r.pixely(), 2);
    EXPECT_EQ(r.xto, 30);
    EXPECT_EQ(r.valname(1), "標高");
    EXPECT_EQ(r.val(1, 2, 1), "null");
    EXPECT_EQ(r.val(1, 2, 3), "5");  // blanks around a field are dropped
    EXPECT_EQ(r.val(2, 1, 3), "13");
    EXPECT_EQ(progress, (std::vector<std::string>{" 0 %", " 25 %", " 50 %", " 75 %"}));

    // Write, trimmed copy, read and write again: the same bytes.
    ASSERT_TRUE(RasterFileWrite("first.csv", r, ctx));
    ASSERT_TRUE(TrimmedCopy(r, "t.csv", ctx));
    EXPECT_EQ(ReadUtf8("t.csv").find(",\r\n"), std::string::npos);
    RasterData t;
    ASSERT_EQ(Load("t.csv", t), 0);
    ASSERT_TRUE(RasterFileWrite("again.csv", t, ctx));
    EXPECT_EQ(ReadRaw("again.csv"), ReadRaw("first.csv"));
}

TEST_F(RasterFileTest, ExtentsAndMissingValues) {
    RasterData d;
    d.dimension({1, 100, 0, 1000, 1, -0.5, 1e15});
    for (int c = 1; c <= 100; ++c) d.setVal(1, 1, c, c % 2 ? "missing" : "7");
    d.setValname(1, "v");
    FileContext ctx;
    ctx.missvalue = "missing";
    ASSERT_EQ(Told(RasterFileWrite("r.csv", d, ctx)), 0);
    std::string text = ReadRaw("r.csv");
    EXPECT_NE(text.find("\r\nx, 100 , 0 , 1000 \r\ny, 1 ,-.5 , 1E+15 \r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nnull,7,null,7,"), std::string::npos);
}

// The values fill the grid as one sequence, whatever lines hold them, and
// nothing follows the last row but blank lines: values beyond the grid would
// be lost on the next write. The checker and the reader refuse a file whose
// values end early or run on alike, naming the variable and the row.
TEST_F(RasterFileTest, RowsAndCountsMustAgreeWithTheHeader) {
    const std::vector<std::string> head = {"raster", "c", "variables,1", "x,3,0,3", "y,2,0,2"};
    auto file = [&](std::vector<std::string> rest) {
        std::vector<std::string> lines = head;
        lines.insert(lines.end(), rest.begin(), rest.end());
        return Crlf(lines);
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;  // nullptr: read
    };
    const Case cases[] = {
        {"one row a line", file({"v", "1,2,3", "4,5,6"}), nullptr},
        {"blank lines at the end", file({"v", "1,2,3", "4,5,6"}) + "\r\n \r\n", nullptr},
        {"quoted line end inside a value", file({"v", "1,\"a\r\nb\",3", "4,5,6"}), nullptr},
        {"trailing commas", file({"v", "1,2,3,,", "4,5,6,"}), nullptr},
        {"values on the name line", file({"v,1,2", "3", "4,5,6"}), nullptr},
        {"short row", file({"v", "1,2", "3,4,5", "6"}), nullptr},
        {"long row", file({"v", "1,2,3", "4,5,6,7"}),
         "ラスタファイルに変数の数と解像度より多くの値があります（変数 1　行 1 の後）"},
        {"last row cut short", file({"v", "1,2,3", "4,5"}), "ラスタファイルが途中で終わっています（変数 1　行 1）"},
        {"rows beyond the count", file({"v", "1,2,3", "4,5,6", "7,8,9"}),
         "ラスタファイルに変数の数と解像度より多くの値があります（変数 1　行 1 の後）"},
        {"values without a variable", Crlf({"raster", "c", "variables,0", "x,1,0,1", "y,1,0,1", "5"}),
         "ラスタファイルに変数の数と解像度より多くの値があります"},
        {"negative variables", Crlf({"raster", "c", "variables,-1", "x,1,0,1", "y,1,0,1"}),
         "ラスタファイルの変数の数が正しくありません：-1"},
        {"negative x", Crlf({"raster", "c", "variables,1", "x,-2,0,2", "y,1,0,1", "v", "1,2"}),
         "ラスタファイルのｘの解像度が正しくありません：-2"},
        {"no rows", Crlf({"raster", "c", "variables,1", "x,2147483647,0,2", "y,0,0,1", "v"}),
         "ラスタファイルのｙの解像度が正しくありません：0"},
        {"no columns", Crlf({"raster", "c", "variables,1", "x,0,0,2", "y,2147483647,0,1", "v"}),
         "ラスタファイルのｘの解像度が正しくありません：0"},
        {"more values than bytes", Crlf({"raster", "c", "variables,1000", "x,2000000000,0,1", "y,2000000000,0,1", "v"}),
         "ラスタファイルが途中で終わっています"},
        {"grid too large without variables", Crlf({"raster", "c", "variables,0", "x,2147483647,0,1", "y,2,0,1"}),
         "ラスタファイルの解像度が大きすぎます： 2147483647 X 2"},
    };
    for (const Case& c : cases) {
        WriteRaw("t.csv", c.bytes);
        int erf = 0;
        erf = Told(filecomma("t.csv", "w.tmp"));
        ASSERT_EQ(erf, 0) << c.what;
        RasterSize s;
        messages.shown.clear();
        erf = Told(RasterFileSize("w.tmp", s, FileContext{}));
        EXPECT_EQ(erf, c.message ? 1 : 0) << c.what;
        EXPECT_EQ(Shown(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{}) << c.what;
        RasterData d;
        messages.shown.clear();
        erf = Told(RasterFileRead("w.tmp", d, FileContext{}));
        EXPECT_EQ(erf, c.message ? 1 : 0) << c.what;
        EXPECT_EQ(Shown(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{}) << c.what;
        if (!c.message) {
            EXPECT_EQ(d.val(1, 2, 1), "1") << c.what;
            EXPECT_EQ(d.val(1, 1, 3), "6") << c.what;
        }
    }
}

TEST_F(RasterFileTest, CheckerAndReaderDifferOnCapitals) {
    WriteRaw("t.csv", Crlf({"RASTER", "c", "VARIABLES, 1", "X, 1 ,0,1", "Y, 1 ,0,1", "v", "5"}));
    RasterSize s;
    int erf = 1;
    erf = Told(RasterFileSize("t.csv", s, FileContext{}));
    EXPECT_EQ(erf, 0);
    EXPECT_EQ(s.valn, 1);
    RasterData d;
    d.comment = "before";
    erf = Told(RasterFileRead("t.csv", d, FileContext{}));
    EXPECT_EQ(erf, 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"ファイルのタイプが正しくありません"});
    EXPECT_EQ(d.filetype, "RASTER");

    // The reader takes any keywords.
    messages.shown.clear();
    WriteRaw("t.csv", Crlf({"raster", "c", "vars, 1", "a, 1 ,0,1", "b, 1 ,0,1", "v", "5"}));
    erf = Told(RasterFileRead("t.csv", d, FileContext{}));
    EXPECT_EQ(erf, 0);
    EXPECT_EQ(d.val(1, 1, 1), "5");
}

TEST_F(RasterFileTest, CheckerFailuresKeepTheLog) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"type", Crlf({"vector", "c", "variables,1"}), "ファイルのタイプがrasterではありません"},
        {"empty file", "", "ファイルのタイプがrasterではありません"},
        {"variables keyword", Crlf({"raster", "c", "variable,1"}), "キーワードが違います　variables"},
        {"x keyword", Crlf({"raster", "c", "variables,1", "xx,1,0,1", "y,1,0,1"}), "キーワードが違います　x, y"},
        {"y keyword", Crlf({"raster", "c", "variables,1", "x,1,0,1", "x,1,0,1"}), "キーワードが違います　x, y"},
        {"valn not a number", Crlf({"raster", "c", "variables,abc"}),
         "ラスタファイルの変数の数が正しくありません：abc"},
        {"pixelx not whole", Crlf({"raster", "c", "variables,1", "x,2.5,0,1", "y,1,0,1"}),
         "ラスタファイルのｘの解像度が正しくありません：2.5"},
        {"extent not a number", Crlf({"raster", "c", "variables,1", "x,1,0,1", "y,1,,1"}),
         "ラスタファイルのｙの最小値が正しくありません："},
        {"header cut short", Crlf({"raster", "c", "variables,1", "x,1,0,1", "y,1"}),
         "ラスタファイルが途中で終わっています"},
        {"values cut short", Crlf({"raster", "c", "variables,1", "x,2,0,1", "y,3,0,1", "v", "1,2", "3"}),
         "ラスタファイルが途中で終わっています（変数 1　行 2）"},
        {"missing name", Crlf({"raster", "c", "variables,2", "x,1,0,1", "y,1,0,1", "v", "1"}),
         "ラスタファイルが途中で終わっています（変数 2　行 1）"},
    };
    for (const Case& c : cases) {
        messages.shown.clear();
        WriteRaw("t.csv", c.bytes);
        RasterSize s;
        int erf = 0;
        erf = Told(RasterFileSize("t.csv", s, FileContext{}));
        EXPECT_EQ(erf, 1) << c.what;
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message}) << c.what;
        ASSERT_TRUE(Exists(kRasterLog)) << c.what;
        std::string log = ReadUtf8(kRasterLog);
        EXPECT_EQ(log.substr(log.size() - std::string(c.message).size() - 2), std::string(c.message) + "\r\n")
            << c.what;
    }
}

TEST_F(RasterFileTest, CheckerLog) {
    WriteSjis("t.csv", Crlf({"raster", "説明", "variables, 2", "x, 3 , 0 , 30", "y, 2 , -5 , .5", "標高", ",1,2",
                             "3,4,5", "b", "null,1,1"}));
    RasterSize s;
    int erf = 0;
    FileContext ctx;
    ctx.missvalue = "欠損";
    erf = Told(RasterFileSize("t.csv", s, ctx));
    EXPECT_EQ(erf, 1);
    EXPECT_EQ(ReadUtf8(kRasterLog), Crlf({
                                        "Filename: t.csv",
                                        "File type: raster",
                                        "Comment: 説明",
                                        "変数の数:  2 ",
                                        "ｘの解像度:  3 　最小値:  0 　最大値:  30 ",
                                        "ｙの解像度:  2 　最小値: -5 　最大値:  .5 ",
                                        " 1番目の変数名: 標高",
                                        "y軸ならび順 2 　左端のpixel値: 欠損",
                                        "y軸ならび順 1 　左端のpixel値: 3",
                                        " 2番目の変数名: b",
                                        "y軸ならび順 2 　左端のpixel値: 欠損",
                                        "ラスタファイルが途中で終わっています（変数 2　行 1）",
                                    }));
}

TEST_F(RasterFileTest, ZeroVariablesPass) {
    WriteRaw("t.csv", Crlf({"raster", "c", "variables, 0", "x, 10 , 0 , 1", "y, 10 , 0 , 1"}));
    RasterData d;
    ASSERT_EQ(Load("t.csv", d), 0);
    EXPECT_EQ(d.valn(), 0);
    EXPECT_EQ(d.pixelx(), 10);
    EXPECT_FALSE(Exists(kRasterLog));
}

TEST_F(RasterFileTest, WriterRefusesOtherTypes) {
    RasterData d = Small();
    d.filetype = "Raster";
    WriteRaw("r.csv", "keep");
    int erf = 0;
    erf = Told(RasterFileWrite("r.csv", d, FileContext{}));
    EXPECT_EQ(erf, 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"ファイルのタイプが正しくありません"});
    EXPECT_EQ(ReadRaw("r.csv"), "keep");
    messages.shown.clear();
    d.filetype = "raster";
    erf = Told(RasterFileWrite("no/folder/r.csv", d, FileContext{}));
    EXPECT_EQ(erf, 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{CannotWriteMessage("no/folder/r.csv")});
}

// Extents or values that hold no finite number are refused before the target
// is replaced, by the writer of texts and by the writer of number grids.
TEST_F(RasterFileTest, WritersRefuseWhatCannotBeReadBack) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::function<void(RasterData&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"xto overflowed", [&](RasterData& d) { d.xto = inf; },
         "ラスタの範囲が数値になりません：x, 0, Inf　y, 0, 20　ファイルは書き出していません"},
        {"yfrom NaN", [](RasterData& d) { d.yfrom = std::nan(""); },
         "ラスタの範囲が数値になりません：x, 0, 30　y, NaN, 20　ファイルは書き出していません"},
        {"cell Inf", [](RasterData& d) { d.setVal(2, 1, 3, "-Inf"); },
         "変数 2（g）　行 1　列 3 の値が数値になりません：-Inf　値を直すか，文字として残すには変数名の末尾を $ にしてください．ファイルは書き出していません"},
        {"cell NaN", [](RasterData& d) { d.setVal(1, 2, 1, " NaN"); },
         "変数 1（標高）　行 2　列 1 の値が数値になりません： NaN　値を直すか，文字として残すには変数名の末尾を $ にしてください．ファイルは書き出していません"},
    };
    for (const Case& c : cases) {
        messages.shown.clear();
        RasterData d = Small();
        c.spoil(d);
        WriteRaw("r.csv", "keep");
        EXPECT_EQ(Told(RasterFileWrite("r.csv", d, FileContext{})), 1) << c.name;
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message}) << c.name;
        EXPECT_EQ(ReadRaw("r.csv"), "keep") << c.name;
    }
    RasterSize size;
    size.pixelx = 1;
    size.pixely = 1;
    size.xto = 1;
    size.yfrom = -inf;
    size.yto = 1;
    RasterGrid g(1, 1);
    messages.shown.clear();
    EXPECT_EQ(Told(RasterGridFileWrite("r.csv", "c", size, {"v"}, {&g}, FileContext{})), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{
                           "ラスタの範囲が数値になりません：x, 0, 1　y,-Inf, 1　ファイルは書き出していません"});
    EXPECT_EQ(ReadRaw("r.csv"), "keep");
}

// Variables added on writing give the bytes of the data set to which they
// were added as texts, on one thread or several, with the window's missing
// value among the texts; the data set written from is left as it was.
TEST_F(RasterFileTest, AddedVariablesWriteAsTheExtendedDataSet) {
    RasterData d;
    d.dimension({1, 3, 0, 30, 40, 0, 400});
    d.comment = "c";
    d.setValname(1, "h");
    for (int r = 1; r <= 40; ++r)
        for (int c = 1; c <= 3; ++c) d.setVal(1, r, c, r == 7 && c == 2 ? "" : r == 9 ? "-1" : std::to_string(r * c));
    const auto text = [](int k, int r, int c) {
        return k == 1 ? std::to_string(r - c) + ".5" : (c == 2 ? "null" : "x");
    };
    const RasterRowMaker extra = [&](int k, int r, std::string& out) {
        for (int c = 1; c <= 3; ++c) out += text(k, r, c) + ",";
    };
    for (const char* missvalue : {"null", "-1"}) {
        FileContext ctx;
        ctx.missvalue = missvalue;
        RasterData whole = d;
        for (int k = 1; k <= 2; ++k) {
            const int v = whole.addVariable(k == 1 ? "half" : "mark");
            for (int r = 1; r <= 40; ++r)
                for (int c = 1; c <= 3; ++c) whole.setVal(v, r, c, text(k, r, c));
        }
        ASSERT_EQ(Told(RasterFileWrite("whole.csv", whole, ctx)), 0);
        ASSERT_EQ(Told(TrimmedCopy(whole, "whole_trimmed.csv", ctx)), 0);
        for (int threads : {1, 4}) {
            ASSERT_EQ(Told(RasterFileWriteWith("with.csv", d, {"half", "mark"}, extra, ctx, threads)), 0);
            EXPECT_EQ(ReadRaw("with.csv"), ReadRaw("whole.csv")) << missvalue << " " << threads;
            ASSERT_EQ(Told(TrimmedCopyWith(d, {"half", "mark"}, extra, "with_trimmed.csv", ctx, kTrimWork, threads)),
                      0);
            EXPECT_EQ(ReadRaw("with_trimmed.csv"), ReadRaw("whole_trimmed.csv")) << missvalue << " " << threads;
        }
        EXPECT_EQ(d.val(1, 7, 2), "");
    }
    // Two texts of no finite number in rows made on different threads: the
    // first in the file is named, and no file is left.
    d.setVal(1, 3, 1, " Inf");
    d.setVal(1, 30, 3, "-Inf");
    messages.shown.clear();
    RemoveFile("with.csv");
    EXPECT_EQ(Told(RasterFileWriteWith("with.csv", d, {"half", "mark"}, extra, FileContext{}, 4)), 1);
    EXPECT_EQ(
        Shown(),
        std::vector<std::string>{
            "変数 1（h）　行 30　列 3 の値が数値になりません：-Inf　値を直すか，文字として残すには変数名の末尾を $ にしてください．ファイルは書き出していません"});
    EXPECT_FALSE(FileExists("with.csv"));
    // The trimmed copy drops the trailing commas of every line, also within
    // quoted texts broken over lines, and never writes over the work file.
    d.setVal(1, 3, 1, "1");
    d.setVal(1, 30, 3, "2");
    d.comment = "a\rb,,\nc,";
    d.setValname(1, "h,");
    RasterData whole = d;
    const int v = whole.addVariable("half");
    for (int r = 1; r <= 40; ++r)
        for (int c = 1; c <= 3; ++c) whole.setVal(v, r, c, text(1, r, c));
    ASSERT_EQ(Told(TrimmedCopy(whole, "whole_trimmed.csv", FileContext{})), 0);
    ASSERT_EQ(Told(TrimmedCopyWith(d, {"half"}, extra, "with_trimmed.csv", FileContext{})), 0);
    EXPECT_EQ(ReadRaw("with_trimmed.csv"), ReadRaw("whole_trimmed.csv"));
    messages.shown.clear();
    EXPECT_EQ(Told(TrimmedCopyWith(d, {"half"}, extra, kTrimWork, FileContext{})), 1);
    EXPECT_EQ(Shown().size(), 1u);
}

// Everything a read leaves: its messages, the header fields, the names and
// every cell.
std::string Dump(const std::string& message, const RasterData& d) {
    std::string out = message + "\n" + d.filetype + "\n" + d.comment + "\n";
    char ext[128];
    std::snprintf(ext, sizeof ext, "%.17g %.17g %.17g %.17g\n", d.xfrom, d.xto, d.yfrom, d.yto);
    out += ext;
    out += std::to_string(d.valn()) + " " + std::to_string(d.pixelx()) + " " + std::to_string(d.pixely()) + "\n";
    for (int v = 1; v <= d.valn(); ++v) {
        out += d.valname(v) + "\n";
        for (int r = d.pixely(); r >= 1; --r) {
            for (int c = 1; c <= d.pixelx(); ++c) {
                out += d.val(v, r, c);
                out += '|';
            }
            out += '\n';
        }
    }
    return out;
}

// The file read by both routes: the reader over the file as it stands, and
// the check and read in one pass over its trimmed copy.
std::string ReadBothWays(const std::string& file, const RasterReadLimits& limits) {
    std::string out;
    {
        FieldReader r;
        r.open(file);
        RasterData d;
        const std::string m = RasterReadText(r, d, FileContext{}, limits);
        out += Dump(m, d);
    }
    TrimmedFile t;
    t.open(file);
    FieldReader r;
    r.open(t);
    RasterData d;
    RasterSize size;
    std::string fault;
    const std::string m = RasterCheckReadText(r, file, size, d, fault, FileContext{}, limits);
    return out + "--\n" + Dump(m + "|" + fault, d);
}

// Rows whose line holds just the values are read straight from the line;
// every other row value by value. Mixed in any way, they give what the
// value-by-value read gives: cells, messages and all.
TEST_F(RasterFileTest, RowsReadFromTheirLinesAsValueByValue) {
    // Two variables of six rows of four values; `rows` replaces the rows
    // given (variable, row from the top: 0-5) and `tail` follows the grid.
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::string>> rows;  // index v * 6 + row
        std::string tail;
        const char* eol = "\r\n";
        int px = 4;
    };
    const std::string sjis = Utf8ToSjis("あ,ｱ,漢字,ｱｲｳ");  // 2, 1, 4 and 3 bytes
    const Case cases[] = {
        {"plain", {}, ""},
        {"missing values", {{1, "null,,7,null"}, {8, ",,,"}}, ""},
        {"long values", {{2, "12.5,1000,-0.25,null"}, {9, "1,22,333,4444"}}, ""},
        {"Shift_JIS values", {{3, sjis}, {10, "1," + Utf8ToSjis("ｱ") + ",3,4"}}, ""},
        {"near null", {{0, "nul,nulls,NULL,nuLL"}, {7, "\x80,\x80\x80\x80,a\xff,\xfe"}}, ""},
        {"blanks", {{2, " 1,2\t, 3 ,null "}, {6, "\t,  , x,y"}}, ""},
        {"quoted values", {{1, "\"1\",2,\"3,4\",5"}, {4, "\"a\"b,\" c \",,\"\""}}, ""},
        {"quoted line end", {{4, "1,\"a\r\nb\",3,4"}}, ""},
        {"trailing commas", {{1, "1,2,3,4,"}, {7, "1,2,3,4,,,"}}, ""},
        {"LF line ends", {}, "", "\n"},
        {"CR line ends", {}, "", "\r"},
        {"a lone CR in a row", {{9, "1,2\r3,4,5"}}, ""},
        {"a lone CR splitting a row", {{2, "1,2\r3,4"}}, ""},
        {"a lone LF in a row", {{8, "1,2\n3,4"}}, ""},
        {"too few values", {{8, "1,2,3"}}, ""},
        {"too many values", {{3, "1,2,3,4,5"}}, ""},
        {"many too many values", {{9, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20"}}, ""},
        {"values on a name line", {}, ""},
        {"extra values after the grid", {}, "1,2\r\n"},
        {"blank lines after the grid", {}, "\r\n\r\n"},
        {"one column", {{1, ""}, {2, "null"}, {3, "123"}, {4, "1234"}}, "", "\r\n", 1},
        {"long lines", {}, "", "\r\n", 9000},
    };
    for (const Case& c : cases) {
        const int py = 6;
        std::string text = "raster\r\nc\r\nvariables,2\r\nx," + std::to_string(c.px) + ",0,1\r\ny,6,0,1\r\n";
        for (int v = 0; v < 2; ++v) {
            text += std::string(v == 1 && std::string(c.what) == "values on a name line" ? "b,1" : "b") + c.eol;
            for (int row = 0; row < py; ++row) {
                std::string line;
                for (int col = 0; col < c.px; ++col)
                    line += (col ? "," : "") + std::to_string((v * 31 + row * 7 + col * 3) % (col % 3 == 0 ? 10 : 256));
                for (const auto& [at, given] : c.rows)
                    if (at == v * py + row) line = given;
                text += line + c.eol;
            }
        }
        text += c.tail;
        WriteRaw("t.csv", text);
        const std::string byValue = ReadBothWays("t.csv", RasterReadLimits{false});
        EXPECT_EQ(ReadBothWays("t.csv", RasterReadLimits{}), byValue) << c.what;
        // The same text cut short anywhere in its last rows.
        for (std::size_t cut = text.size() - std::min<std::size_t>(text.size(), 40); cut < text.size(); cut += 3) {
            WriteRaw("t.csv", text.substr(0, cut));
            EXPECT_EQ(ReadBothWays("t.csv", RasterReadLimits{}), ReadBothWays("t.csv", RasterReadLimits{false}))
                << c.what << " cut at " << cut;
        }
    }
    // What the cases read, told plainly for a few of them.
    WriteRaw("t.csv", "raster\r\nc\r\nvariables,1\r\nx,4,0,1\r\ny,2,0,1\r\nv\r\n1,,12.5,null\r\n" + sjis +
                          "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    RasterData d;
    ASSERT_EQ(Load("t.csv", d), 0);
    const std::vector<std::string> want = {"1", "null", "12.5", "null", "あ", "ｱ", "漢字", "ｱｲｳ"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(d.val(1, 2 - i / 4, 1 + i % 4), want[static_cast<std::size_t>(i)]) << i;
}

// A grid larger than the reader's buffer: rows straddle its refills, and a
// fault lies late in the file.
TEST_F(RasterFileTest, LargeGridsReadFromTheirLinesAsValueByValue) {
    const int px = 300, py = 1200;
    std::string text = "raster\r\nc\r\nvariables,2\r\nx,300,0,1\r\ny,1200,0,1\r\n";
    unsigned seed = 7;
    const std::string sjis = Utf8ToSjis("値");
    for (int v = 1; v <= 2; ++v) {
        text += "v" + std::to_string(v) + "\r\n";
        for (int row = 0; row < py; ++row) {
            for (int col = 0; col < px; ++col) {
                seed = seed * 1103515245u + 12345u;
                const unsigned k = (seed >> 16) % 1000;
                if (col) text += ',';
                if (k < 10) text += "null";
                else if (k < 20) text += "";
                else if (k < 25) text += std::to_string(k) + ".125";
                else if (k < 27) text += sjis;
                else text += std::to_string(k % 256);
            }
            text += "\r\n";
        }
    }
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::size_t late = text.size() - 20000;
    const std::size_t lineStart = text.rfind("\r\n", late) + 2;
    const Case cases[] = {
        {"reads", text},
        {"a short row late", text.substr(0, lineStart) + "1,2\r\n" + text.substr(lineStart)},
        {"a quoted row late", text.substr(0, lineStart) + "\"" + text.substr(lineStart)},
        // A row over two lines: the rows after it stand one line later.
        {"a quoted line end late", text.substr(0, lineStart) + "\"1\r\n2\"" + text.substr(text.find(',', lineStart))},
        {"cut short late", text.substr(0, late)},
        {"values after the grid", text + "5\r\n"},
    };
    for (const Case& c : cases) {
        WriteRaw("t.csv", c.bytes);
        EXPECT_EQ(ReadBothWays("t.csv", RasterReadLimits{}), ReadBothWays("t.csv", RasterReadLimits{false})) << c.what;
    }
}

// The values of a raster file are one sequence of fields: however they are
// spread over lines, the names among them included, every reader takes the
// same grid (the checker, the reader, the check and read in one pass, the
// read in slices, which leaves what it does not take to the stream, the
// window's read and a window's own streamed loop). A file whose fields end
// before the declared count, or that holds more, is refused by each with the
// message that names where.
TEST_F(RasterFileTest, ValuesReadAsOneSequenceWhateverTheirLines) {
    const std::vector<std::string> head = {"raster", "c", "variables,2", "x,3,0,3", "y,2,0,2"};
    const char* kCutShort21 = "ラスタファイルが途中で終わっています（変数 2　行 1）";
    const char* kCutShort22 = "ラスタファイルが途中で終わっています（変数 2　行 2）";
    const char* kTooMany = "ラスタファイルに変数の数と解像度より多くの値があります（変数 2　行 1 の後）";
    struct Case {
        const char* what;
        std::vector<std::string> lines;  // after the header
        const char* message;             // nullptr: read
    };
    const Case cases[] = {
        {"one row a line", {"a", "1,2,3", "4,5,6", "b", "7,8,9", "10,11,12"}, nullptr},
        {"a variable on one line", {"a", "1,2,3,4,5,6", "b", "7,8,9,10,11,12"}, nullptr},
        {"lines of 2 and 4", {"a", "1,2", "3,4,5,6", "b", "7,8", "9,10,11,12"}, nullptr},
        {"lines of 2 and 4 with the writer's commas", {"a", "1,2,", "3,4,5,6,", "b", "7,8,", "9,10,11,12,"}, nullptr},
        {"each value on its own line",
         {"a", "1", "2", "3", "4", "5", "6", "b", "7", "8", "9", "10", "11", "12"},
         nullptr},
        {"ragged lines", {"a", "1", "2,3,4,5", "6", "b", "7,8,9,10,11", "12", "", ""}, nullptr},
        {"names among the values", {"a,1,2", "3,4,5,6,b,7", "8,9,10,11,12"}, nullptr},
        {"all on one line", {"a,1,2,3,4,5,6,b,7,8,9,10,11,12"}, nullptr},
        {"too few fields", {"a", "1,2", "3,4,5,6", "b", "7,8", "9,10,11"}, kCutShort21},
        {"too few on one line", {"a,1,2,3,4,5,6,b,7,8"}, kCutShort22},
        {"a name missing", {"a,1,2,3,4,5,6"}, kCutShort22},
        {"too many fields", {"a", "1,2", "3,4,5,6", "b", "7,8", "9,10,11,12,13"}, kTooMany},
        {"too many on one line", {"a,1,2,3,4,5,6,b,7,8,9,10,11,12,13,14"}, kTooMany},
    };
    RasterData want;
    want.dimension({2, 3, 0, 3, 2, 0, 2});
    want.comment = "c";
    want.setValname(1, "a");
    want.setValname(2, "b");
    for (int v = 1; v <= 2; ++v)
        for (int i = 0; i < 6; ++i) want.setVal(v, 2 - i / 3, 1 + i % 3, std::to_string((v - 1) * 6 + i + 1));
    const std::vector<std::string> wantFields = {"a", "1", "2", "3", "4",  "5",  "6",
                                                 "b", "7", "8", "9", "10", "11", "12"};
    for (const Case& c : cases) {
        std::vector<std::string> lines = head;
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        WriteRaw("t.csv", Crlf(lines));
        const std::vector<std::string> told =
            c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{};
        // The checker and the reader over the trimmed copy.
        ASSERT_EQ(Told(filecomma("t.csv", "w.tmp")), 0) << c.what;
        messages.shown.clear();
        RasterSize s;
        EXPECT_EQ(Told(RasterFileSize("w.tmp", s, FileContext{})), c.message ? 1 : 0) << c.what;
        EXPECT_EQ(Shown(), told) << c.what;
        EXPECT_EQ(Exists(kRasterLog), c.message != nullptr) << c.what;
        messages.shown.clear();
        RasterData d;
        EXPECT_EQ(Told(RasterFileRead("w.tmp", d, FileContext{})), c.message ? 1 : 0) << c.what;
        EXPECT_EQ(Shown(), told) << c.what;
        if (!c.message) {
            EXPECT_EQ(Dump("", d), Dump("", want)) << c.what;
        }
        // The check and read in one pass, rows straight from their lines or
        // value by value.
        const std::string wantBoth = c.message ? "" : Dump("", want) + "--\n" + Dump("|", want);
        for (const bool plain : {true, false}) {
            const std::string both = ReadBothWays("w.tmp", RasterReadLimits{plain});
            if (c.message) {
                // Each way names the place.
                const std::size_t first = both.find(c.message);
                EXPECT_NE(first, std::string::npos) << c.what << " " << plain;
                EXPECT_NE(both.find(c.message, first + 1), std::string::npos) << c.what << " " << plain;
            } else {
                EXPECT_EQ(both, wantBoth) << c.what << " " << plain;
            }
        }
        // The slices take only one row a line; whatever they take is the grid.
        for (const long long slice : {1LL, 37LL, 1LL << 30}) {
            RasterData sliced;
            RasterSize size;
            const bool taken = RasterCheckReadSlices("t.csv", sliced, size, FileContext{}, slice, 2);
            if (taken) {
                EXPECT_EQ(Dump("", sliced), Dump("", want)) << c.what << " " << slice;
            }
            EXPECT_EQ(taken, std::string(c.what) == "one row a line") << c.what << " " << slice;
        }
        // The window's read.
        messages.shown.clear();
        RasterData read;
        EXPECT_EQ(Load("t.csv", read), c.message ? 1 : 0) << c.what;
        EXPECT_EQ(Shown(), told) << c.what;
        if (!c.message) {
            EXPECT_EQ(Dump("", read), Dump("", want)) << c.what;
        }
        // A window's own loop over the checked copy, field by field.
        messages.shown.clear();
        std::vector<std::string> fields;
        WorkFileReadLock lock;
        FileReadOptions o;
        o.path = "t.csv";
        const FileReadResult streamed = Told(StreamRasterFile(lock, o, [&](FieldReader& r, const RasterSize& size) {
            std::string f;
            for (int i = 0; i < 12; ++i) r.next(f);  // the header
            for (int i = 0; i < size.valn * (1 + size.pixelx * size.pixely) && r.next(f); ++i) fields.push_back(f);
            return RunStatus::Done();
        }));
        EXPECT_EQ(streamed, c.message ? FileReadResult::CheckFailed : FileReadResult::Read) << c.what;
        EXPECT_EQ(Shown(), told) << c.what;
        EXPECT_EQ(fields, c.message ? std::vector<std::string>{} : wantFields) << c.what;
    }
    // The checker's log takes the first value of each row as the sequence
    // gives it, wherever its line starts, up to the row where the fields end.
    WriteRaw("t.csv",
             Crlf({"raster", "c", "variables,2", "x,3,0,3", "y,2,0,2", "a", "1,2", "3,4,5,6", "b", "7,8", "9,10,11"}));
    RasterSize s;
    EXPECT_EQ(Told(RasterFileSize("t.csv", s, FileContext{})), 1);
    EXPECT_EQ(ReadUtf8(kRasterLog), Crlf({
                                        "Filename: t.csv",
                                        "File type: raster",
                                        "Comment: c",
                                        "変数の数:  2 ",
                                        "ｘの解像度:  3 　最小値:  0 　最大値:  3 ",
                                        "ｙの解像度:  2 　最小値:  0 　最大値:  2 ",
                                        " 1番目の変数名: a",
                                        "y軸ならび順 2 　左端のpixel値: 1",
                                        "y軸ならび順 1 　左端のpixel値: 4",
                                        " 2番目の変数名: b",
                                        "y軸ならび順 2 　左端のpixel値: 7",
                                        "y軸ならび順 1 　左端のpixel値: 10",
                                        kCutShort21,
                                    }));
}

// Grids of as many distinct values as the 2-byte cells hold and of one or
// two more (the cells widen at the first value past their room, in the
// middle of a row), read by every route: each cell as the file has it.
TEST_F(RasterFileTest, GridsReadAcrossTheWideningOfTheirCells) {
    const int px = 300, py = 230;
    const std::string sjis = Utf8ToSjis("値");
    // Value t: 0 an empty field ("null"), 2 Shift_JIS, the others short and
    // long number texts.
    const auto value = [&](int t) -> std::string {
        if (t == 0) return "";
        if (t == 2) return sjis;
        if (t % 3 == 1) return std::to_string(t) + ".125";
        return std::to_string(t);
    };
    const auto read = [&](int t) -> std::string {
        if (t == 0) return "null";
        if (t == 2) return "値";
        return value(t);
    };
    // The dictionary also holds the empty text of fresh cells: 65,535 distinct
    // values fill it.
    for (const int distinct : {65535, 65536, 65537}) {
        std::string text = "raster\r\nc\r\nvariables,1\r\nx,300,0,1\r\ny,230,0,1\r\nv\r\n";
        for (int i = 0; i < px * py; ++i) {
            text += value(i < distinct ? i : i % 1000);
            text += (i + 1) % px == 0 ? "\r\n" : ",";
        }
        WriteRaw("t.csv", text);
        for (const bool plain : {true, false}) {
            for (const bool checked : {false, true}) {
                TrimmedFile trimmed;
                FieldReader r;
                RasterData d;
                std::string m;
                if (checked) {
                    trimmed.open("t.csv");
                    r.open(trimmed);
                    RasterSize size;
                    std::string fault;
                    m = RasterCheckReadText(r, "t.csv", size, d, fault, FileContext{}, RasterReadLimits{plain});
                    m += fault;
                } else {
                    r.open("t.csv");
                    m = RasterReadText(r, d, FileContext{}, RasterReadLimits{plain});
                }
                const std::string what =
                    std::to_string(distinct) + (plain ? " plain" : " value by value") + (checked ? " checked" : "");
                ASSERT_EQ(m, "") << what;
                EXPECT_EQ(d.cells().wide(), distinct > 65535) << what;
                int wrong = 0;
                for (int i = 0; i < px * py; ++i)
                    if (d.val(1, py - i / px, i % px + 1) != read(i < distinct ? i : i % 1000)) ++wrong;
                EXPECT_EQ(wrong, 0) << what;
            }
        }
    }
}

// A grid whose first rows already hold many distinct values (an elevation
// grid) takes 4-byte cells early; a grid of few classes keeps 2-byte cells.
// Either way each cell reads as the file has it.
TEST_F(RasterFileTest, CellsWidenEarlyOnlyForGridsBoundPastTheirRoom) {
    const int px = 2000, py = 200;
    struct Case {
        const char* what;
        int classes;  // 0: every cell its own value
        bool wide;
    };
    for (const Case& c : {Case{"all distinct", 0, true}, Case{"300 classes", 300, false}}) {
        const auto value = [&](int i) { return std::to_string(c.classes ? i % c.classes : i) + ".5"; };
        std::string text = "raster\r\nc\r\nvariables,1\r\nx,2000,0,1\r\ny,200,0,1\r\nv\r\n";
        for (int i = 0; i < px * py; ++i) {
            text += value(i);
            text += (i + 1) % px == 0 ? "\r\n" : ",";
        }
        WriteRaw("t.csv", text);
        FieldReader r;
        r.open("t.csv");
        RasterData d;
        ASSERT_EQ(RasterReadText(r, d, FileContext{}, RasterReadLimits{true}), "") << c.what;
        EXPECT_EQ(d.cells().wide(), c.wide) << c.what;
        int wrong = 0;
        for (int i = 0; i < px * py; ++i)
            if (d.val(1, py - i / px, i % px + 1) != value(i)) ++wrong;
        EXPECT_EQ(wrong, 0) << c.what;
    }
}

TEST(RasterGridTest, CentresAndCells) {
    RasterData d;
    d.dimension({1, 100, 0, 1000, 50, 200, 700});
    EXPECT_EQ(d.cellWidth(), 10);
    EXPECT_EQ(d.centreX(1), 5);
    EXPECT_EQ(d.centreX(100), 995);
    EXPECT_EQ(d.centreY(1), 205);
    struct Case {
        double x;
        long long col;
    };
    // A point on a border belongs to the higher-numbered cell.
    const Case cases[] = {{0, 1}, {9.99, 1}, {10, 2}, {995, 100}, {1000, 101}, {-0.01, 0}, {-10, 0}, {-10.01, -1}};
    for (const Case& c : cases) EXPECT_EQ(d.columnOf(c.x), c.col) << c.x;
    EXPECT_EQ(d.rowOf(200), 1);
    EXPECT_EQ(d.rowOf(699.9), 50);
    EXPECT_TRUE(d.onGrid(100, 50));
    EXPECT_FALSE(d.onGrid(101, 50));
    EXPECT_FALSE(d.onGrid(1, 0));
    double v = 0;
    d.setVal(1, 3, 4, " 2.5 ");
    EXPECT_TRUE(d.number(1, 3, 4, v));
    EXPECT_EQ(v, 2.5);
    d.setVal(1, 3, 4, "null");
    EXPECT_FALSE(d.number(1, 3, 4, v));
    const int k = d.addVariable("new", "0");
    EXPECT_EQ(k, 2);
    EXPECT_EQ(d.val(2, 50, 100), "0");
    d.removeVariable(1);
    EXPECT_EQ(d.valname(1), "new");
}

}  // namespace
}  // namespace tv
